# setup.exe under Wine: the fixture packs the setup.exe files the end-to-end tests run
# (pack-setups.sh) with the host build's tallow-pack, which scripts/test builds first, and this
# build's stub and installers.
set(TALLOW_PACK ${CMAKE_SOURCE_DIR}/build/host/tallow-pack)
add_test(NAME setup_files${TALLOW_TEST_SUFFIX}
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pack-setups.sh ${TALLOW_PACK} ${CMAKE_BINARY_DIR}
    ${CMAKE_SOURCE_DIR})
set_tests_properties(setup_files${TALLOW_TEST_SUFFIX} PROPERTIES FIXTURES_SETUP setup_files)
set_property(TEST e2e_tests${TALLOW_TEST_SUFFIX} APPEND PROPERTY FIXTURES_REQUIRED setup_files)
add_dependencies(e2e_tests tallow-stub)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # The tests seal a changed cabinet again as the packer would.
  target_link_libraries(e2e_tests PRIVATE pack_format)
endif()
