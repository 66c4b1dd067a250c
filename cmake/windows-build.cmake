# Windows builds: a small, static, stripped tallow.exe.
# No exceptions, unwind tables or run-time type information in the engine: every failure is a
# status, and nothing asks a type at run time (mingw emits a type's typeinfo wherever a test
# program needs it, so the test programs still link).
# Neither functions nor data get a section each; the link keeps or drops whole files. A section
# per function is aligned to 4 bytes, and that padding cost more than the few functions nothing
# calls; a section per object made mingw's GCC write every zero-initialised global into the file
# (.data$name) instead of giving it room in .bss.
# -Oz: what takes fewer bytes wins over what runs faster; the time of an install goes to the
# system's file calls, not to this code.
# Every layer's library (cmake/layers.cmake) is compiled so.
foreach(layer IN LISTS TALLOW_LAYERS)
  target_compile_options(${layer}_layer PRIVATE -Oz -fno-function-sections -fno-data-sections
    -fno-rtti -fno-exceptions -fno-asynchronous-unwind-tables -fno-threadsafe-statics)
  # Windows keeps the i686 stack aligned to 4 bytes only; code that assumed 16 (the compiler's
  # default) padded its frames for nothing.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(${layer}_layer PRIVATE -mpreferred-stack-boundary=2)
  endif()
endforeach()
# The platform library is below every layer: what it declares public reaches them all.
target_compile_definitions(platform_layer PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX __USE_MINGW_ANSI_STDIO=0
  _WIN32_WINNT=0x0501 WINVER=0x0501)
# Only DLLs that Windows always takes from the system directory are imported; winmm and lz32
# are loaded at first use (platform/win32/system_dlls.h).
target_link_libraries(platform_layer PUBLIC user32 gdi32 advapi32 shell32 ole32 kernel32)

# tallow_installer_build() and tallow_add_installer(): the installer with a product's own
# resources (dialog templates).
include(${CMAKE_CURRENT_LIST_DIR}/tallow-installer.cmake)

# tallow_exe(<target> <rc file>): the installer with the given resources.
function(tallow_exe target rcfile)
  add_executable(${target} WIN32 ${rcfile})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
  tallow_installer_build(${target})
endfunction()

tallow_exe(tallow ${CMAKE_SOURCE_DIR}/resources/tallow.rc)
# The same installer with string resources 1 and 2, for the end-to-end tests.
tallow_exe(tallow_strings ${CMAKE_SOURCE_DIR}/resources/test/strings.rc)
tallow_resources_depend(${CMAKE_SOURCE_DIR}/resources/tallow.rc
  ${CMAKE_SOURCE_DIR}/resources/test/strings.rc)

# tallow-res: adds a product's compiled resources (dialog templates) to a copy of tallow.exe.
# It narrows its DLL search as tallow.exe does (dll_loading) and quotes windres' arguments.
add_executable(tallow-res tools/tallow_res/main.cpp tools/tallow_res/res_file.cpp
  platform/command_line.cpp platform/win32/dll_loading.cpp)
target_include_directories(tallow-res PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(tallow-res PRIVATE -static)
