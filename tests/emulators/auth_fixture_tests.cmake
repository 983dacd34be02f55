# Included by CTest after the discovered tests: the tests of the sign-in emulator's suites require its fixture.
foreach(target IN LISTS POS_AUTH_EMULATOR_TARGETS)
  foreach(test IN LISTS ${target}_TESTS)
    if(test MATCHES "AuthEmulator")
      set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED auth_emulator)
    endif()
  endforeach()
endforeach()
