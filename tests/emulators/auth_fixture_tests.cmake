# Included by CTest after the discovered tests: the tests of the sign-in emulator's suites require its fixture, on
# top of the document database's for the executables that need both (CTest scripts can't read a property back).
foreach(target IN LISTS POS_AUTH_EMULATOR_TARGETS)
  set(required auth_emulator)
  # CTest scripts run without the newer policies, so no IN_LIST here.
  list(FIND POS_FIRESTORE_FIXTURE_TARGETS "${target}" firestore_index)
  if(firestore_index GREATER -1)
    list(APPEND required firestore_emulator)
  endif()
  foreach(test IN LISTS ${target}_TESTS)
    if(test MATCHES "AuthEmulator")
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED "${required}")
    endif()
  endforeach()
endforeach()
