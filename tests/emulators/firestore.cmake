# The document database's local emulator: started once per test run by a setup test and stopped by a cleanup test
# (a CTest fixture). The tests that need it live in tests/platform_firestore/, one executable whose tests all
# require the fixture; they read the emulator's port from a file and each uses its own project id.

set(POS_FIRESTORE_EMULATOR "/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator"
    CACHE FILEPATH "Launcher of the Cloud Firestore emulator")
set(POS_FIRESTORE_STATE_DIR "${CMAKE_CURRENT_BINARY_DIR}/firestore-emulator")
set(POS_FIRESTORE_SCRIPT "${PROJECT_SOURCE_DIR}/tools/emulators/firestore_emulator.sh")

add_test(NAME firestore_emulator_start
         COMMAND bash "${POS_FIRESTORE_SCRIPT}" start "${POS_FIRESTORE_STATE_DIR}" "${POS_FIRESTORE_EMULATOR}")
set_tests_properties(firestore_emulator_start PROPERTIES FIXTURES_SETUP firestore_emulator TIMEOUT 180 LABELS emulator)
add_test(NAME firestore_emulator_stop COMMAND bash "${POS_FIRESTORE_SCRIPT}" stop "${POS_FIRESTORE_STATE_DIR}")
set_tests_properties(firestore_emulator_stop PROPERTIES FIXTURES_CLEANUP firestore_emulator TIMEOUT 60 LABELS emulator)

file(GLOB POS_FIRESTORE_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../platform_firestore/*.cpp")
if(POS_FIRESTORE_TEST_SOURCES)
  add_executable(platform_firestore_tests ${POS_FIRESTORE_TEST_SOURCES})
  target_link_libraries(platform_firestore_tests PRIVATE pos_test_support pos_platform)
  pos_warnings(platform_firestore_tests)
  pos_use_pch(platform_firestore_tests test)
  gtest_discover_tests(platform_firestore_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED firestore_emulator
                                  LABELS emulator)
endif()
