# Windows test programs, run by ctest through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The i686 build is tested in the 32-bit Wine lane that scripts/setup-wine32 makes: its test
# programs run under qemu-i386, and the win64 build's end-to-end driver runs through the lane's
# copy of the 64-bit loader, which starts the 32-bit installer under qemu-i386 too. The lane's
# tests carry the suffix _win32, so that a failure names the build.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TALLOW_WINE32_LANE ${CMAKE_SOURCE_DIR}/build/wine32 CACHE PATH
    "The 32-bit Wine lane made by scripts/setup-wine32")
  set(TALLOW_WIN64_BUILD ${CMAKE_SOURCE_DIR}/build/win64 CACHE PATH
    "The win64 build tree whose end-to-end driver tests this build's installer")
  set(TALLOW_WINE64 ${TALLOW_WINE32_LANE}/usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLOW_WINE32_LANE}/usr/lib/wine/wine)
  set(TALLOW_TEST_SUFFIX _win32)
else()
  set(TALLOW_WINE64 /usr/lib/wine/wine64)
  set(TALLOW_TEST_SUFFIX "")
endif()

# One Wine prefix for the whole run, inside the build tree, with one persistent server.
set(TALLOW_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TALLOW_WINE_ENV "WINEPREFIX=${TALLOW_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
add_test(NAME wine_prefix_up
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/prefix-up.sh ${TALLOW_WINEPREFIX} ${TALLOW_WINE64})
set_tests_properties(wine_prefix_up PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine_prefix_down COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/prefix-down.sh ${TALLOW_WINEPREFIX})
set_tests_properties(wine_prefix_down PROPERTIES FIXTURES_CLEANUP wine)

# tallow_wine_test(<name> <sources...>): a GoogleTest program run under Wine.
function(tallow_wine_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE app_layer gtest gtest_main)
  target_link_options(${name} PRIVATE -static)
  target_compile_definitions(${name} PRIVATE TALLOW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # Through run-logged.sh: Wine's console host must not hold ctest's pipe after the program.
  add_test(NAME ${name}${TALLOW_TEST_SUFFIX} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/run-logged.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  set_tests_properties(${name}${TALLOW_TEST_SUFFIX} PROPERTIES
    FIXTURES_REQUIRED wine ENVIRONMENT "${TALLOW_WINE_ENV}")
endfunction()

file(GLOB WIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win64/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win64/*.rc)
if(WIN_TEST_SOURCES)
  tallow_wine_test(win_platform_tests ${WIN_TEST_SOURCES})
  tallow_resources_depend(${CMAKE_CURRENT_SOURCE_DIR}/win64/test_resources.rc)
endif()

# tallow.exe started without a display, under the Wine of this build's lane: an unattended run
# that cannot make its window fails.
add_test(NAME no_display${TALLOW_TEST_SUFFIX}
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/no-display.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:tallow>)
set_tests_properties(no_display${TALLOW_TEST_SUFFIX} PROPERTIES
  FIXTURES_REQUIRED wine ENVIRONMENT "${TALLOW_WINE_ENV}")

file(GLOB E2E_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*.cpp)
if(E2E_TEST_SOURCES AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  tallow_wine_test(e2e_tests ${E2E_TEST_SOURCES})
  # The end-to-end tests start the installers they find beside themselves.
  set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(e2e_tests tallow)
  if(TARGET tallow_strings)
    add_dependencies(e2e_tests tallow_strings)
  endif()
  # Each installer run is capped by the tests themselves; this only stops a wedged Wine.
  set_tests_properties(e2e_tests PROPERTIES TIMEOUT 900)
elseif(E2E_TEST_SOURCES)
  # The win64 build's driver against this build's installers; the helper programs the tests
  # start or copy are this build's too (target e2e_tests collects them).
  add_custom_target(e2e_tests ALL)
  add_dependencies(e2e_tests tallow tallow_strings)
  string(REPLACE "/" "\\" TALLOW_E2E_PROGRAMS "Z:${CMAKE_BINARY_DIR}")
  add_test(NAME e2e_tests_win32 COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/run-logged.sh
    ${TALLOW_WINE64} ${TALLOW_WIN64_BUILD}/e2e_tests.exe)
  # Under emulation an install killed and uninstalled costs several times as much: the
  # journal's kill test makes fewer kills in this lane.
  set_tests_properties(e2e_tests_win32 PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 1800
    ENVIRONMENT "${TALLOW_WINE_ENV};TALLOW_E2E_PROGRAMS=${TALLOW_E2E_PROGRAMS};TALLOW_E2E_KILLS=8")
endif()
if(E2E_TEST_SOURCES)
  # A program for the launching tests to start: it records its arguments and directory.
  add_executable(record_args WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/helper/record_args.cpp)
  set_target_properties(record_args PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(record_args PRIVATE -static)
  add_dependencies(e2e_tests record_args)
  # For the font tests: the face a program started after an install gets for a face name.
  add_executable(font_face ${CMAKE_CURRENT_SOURCE_DIR}/e2e/helper/font_face.cpp)
  set_target_properties(font_face PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(font_face PRIVATE -static)
  add_dependencies(e2e_tests font_face)
  # For the DLL-planting tests, which copy them into scratch directories only: a DLL that leaves
  # a marker when it is loaded, and a program that loads DLLs the ways the installer does.
  add_library(dll_marker SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/helper/dll_marker.cpp)
  set_target_properties(dll_marker PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Undecorated export names, as the system DLLs have them in 32-bit builds too.
  target_link_options(dll_marker PRIVATE -static -Wl,--kill-at)
  add_executable(system_dll_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/helper/system_dll_probe.cpp)
  set_target_properties(system_dll_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(system_dll_probe PRIVATE platform_layer)
  target_link_options(system_dll_probe PRIVATE -static)
  add_dependencies(e2e_tests dll_marker system_dll_probe)
  # For the dialog tests: the installer with a product page that has a text field.
  tallow_add_installer(tallow_dialogs RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/e2e/helper/page.rc)
  set_target_properties(tallow_dialogs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(e2e_tests tallow_dialogs)
  # For the unattended tests: the sample installer of examples/, recorded and replayed.
  if(TARGET tallow-sample)
    add_dependencies(e2e_tests tallow-sample)
  endif()
  # For the driver's own tests (e2e/sample_driver_test.cpp), and the tools' imports.
  if(TARGET sample-driver)
    add_dependencies(e2e_tests sample-driver)
  endif()
  add_dependencies(e2e_tests tallow-check)
endif()
if(E2E_TEST_SOURCES)
  include(${CMAKE_SOURCE_DIR}/tests/e2e/setup/setup-tests.cmake)
endif()
