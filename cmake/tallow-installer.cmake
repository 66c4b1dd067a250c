# tallow_add_installer(<target> RESOURCES <file.rc>...)
#
# Builds the installer <target>.exe from tallow's own sources and resources (icon, language
# chooser, manifest) plus a product's resource scripts, typically its dialog templates. The
# product's .rc files are compiled with tallow's source directory and each file's own directory
# on the include path; they must not define the resources tallow already has (icon 1, the
# template LANGUAGE_, manifest 1): the linker only reports such a duplicate ("duplicate leaf")
# and keeps one of the two. Windows builds only.
set(TALLOW_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. CACHE INTERNAL "")

# tallow_resources_depend(<file.rc>...): windres reads the files a resource script names and no
# build tool sees them, so a script that includes tallow's resources is compiled again when
# they change (else an incremental build keeps an installer or test without the new manifest).
# Source properties belong to the directory that sets them: call it where the script is used.
function(tallow_resources_depend)
  set(root ${TALLOW_SOURCE_ROOT}/resources)
  set_source_files_properties(${ARGN} PROPERTIES OBJECT_DEPENDS
    "${root}/tallow.rc;${root}/tallow.manifest;${root}/tallow.ico")
endfunction()

# tallow_installer_build(<target>): how every installer executable is compiled and linked, small
# and static.
#
# Not link-time optimisation: it made the i686 installer some 5 KB smaller, but binutils 2.40's
# ld crashes (segmentation fault while it writes the base relocations) on such links without the
# C runtime's start-up files, depending on which runtime objects the link happens to pull in; it
# crashed for every x86_64 link and for the i686 link once a formatting call went away.
function(tallow_installer_build target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Os -fno-function-sections
    -fno-data-sections -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-threadsafe-statics>)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # As the engine (windows-build.cmake): Windows aligns the i686 stack to 4 bytes only.
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-mpreferred-stack-boundary=2>)
  endif()
  target_link_libraries(${target} PRIVATE tallow_core)
  # The installer's own process entry (app/win32/process_start.cpp) replaces the C runtime's
  # start-up files. Nothing then applies run-time relocations, so data a DLL exports may not be
  # reached through them (auto-import): such a reference fails the link.
  target_link_options(${target} PRIVATE -static -s -nostartfiles -Wl,--gc-sections
    -Wl,--disable-auto-import -Wl,-Map=$<TARGET_FILE_DIR:${target}>/${target}.map)
endfunction()

function(tallow_add_installer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "RESOURCES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tallow_add_installer: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT WIN32)
    message(FATAL_ERROR "tallow_add_installer: ${target} needs a Windows (mingw-w64) build")
  endif()
  set(root ${TALLOW_SOURCE_ROOT})
  file(GLOB main_sources CONFIGURE_DEPENDS ${root}/app/win32/*.cpp)
  set(rc_files)
  set(rc_dirs)
  foreach(rc IN LISTS ARG_RESOURCES)
    get_filename_component(rc ${rc} ABSOLUTE)
    get_filename_component(rc_dir ${rc} DIRECTORY)
    list(APPEND rc_files ${rc})
    list(APPEND rc_dirs ${rc_dir})
  endforeach()
  list(REMOVE_DUPLICATES rc_dirs)
  add_executable(${target} WIN32 ${main_sources} ${root}/resources/tallow.rc ${rc_files})
  tallow_resources_depend(${root}/resources/tallow.rc)
  # A resource script sees its own directory for the files it names (icons, bitmaps).
  set_source_files_properties(${rc_files} PROPERTIES INCLUDE_DIRECTORIES "${rc_dirs}")
  tallow_installer_build(${target})
endfunction()
