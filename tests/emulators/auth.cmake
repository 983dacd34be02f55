# The cloud sign-in emulator, started once per test run as the fixture "auth_emulator" (start_auth.sh writes its
# port to auth-emulator/port in the build tree; stop_auth.sh ends it). Every test whose suite name contains
# "AuthEmulator" requires the fixture, so `ctest -R <such a test>` starts the emulator by itself.
set(POS_AUTH_EMULATOR_STATE_DIR "${CMAKE_CURRENT_BINARY_DIR}/auth-emulator")

add_test(NAME auth_emulator_start
         COMMAND bash "${PROJECT_SOURCE_DIR}/tools/emulators/start_auth.sh" "${POS_AUTH_EMULATOR_STATE_DIR}")
set_tests_properties(auth_emulator_start PROPERTIES FIXTURES_SETUP auth_emulator TIMEOUT 120)
add_test(NAME auth_emulator_stop
         COMMAND bash "${PROJECT_SOURCE_DIR}/tools/emulators/stop_auth.sh" "${POS_AUTH_EMULATOR_STATE_DIR}")
set_tests_properties(auth_emulator_stop PROPERTIES FIXTURES_CLEANUP auth_emulator TIMEOUT 60)

set(POS_AUTH_EMULATOR_TARGETS api_tests platform_tests platform_secret_tests shell_tests ${POS_FEATURE_TEST_TARGETS}
                               sandbox_tests sandbox_road_tests sandbox_contract_tests e2e_tests)

# The tests are discovered when CTest runs, so the fixture is attached then, by a script CTest includes after the
# discovered tests (it sees each executable's <target>_TESTS list).
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/auth_emulator_fixture.cmake"
     "set(POS_AUTH_EMULATOR_TARGETS \"${POS_AUTH_EMULATOR_TARGETS}\")\n"
     "set(POS_FIRESTORE_FIXTURE_TARGETS \"shell_tests;${POS_FEATURE_TEST_TARGETS};sandbox_tests;sandbox_road_tests;sandbox_contract_tests;e2e_tests\")\n"
     "include(\"${CMAKE_CURRENT_SOURCE_DIR}/emulators/auth_fixture_tests.cmake\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/auth_emulator_fixture.cmake")
