# The engine: a static library per layer, <layer>_layer, linked to the layers layers.txt says it
# may use, so that a call running upward has nothing to link against. A layer's host/ or win32/
# folder is the platform alternative compiled into it, except app's: app/host and app/win32 are
# the programs (tallow-run, tallow.exe) and are built by the files that make them.
set(TALLOW_LAYERS platform regpath script journal actions registry dialogs dispatch app)

file(STRINGS ${CMAKE_SOURCE_DIR}/layers.txt layer_rules REGEX "^[a-z_]+:")
foreach(layer IN LISTS TALLOW_LAYERS)
  set(uses)
  set(found FALSE)
  foreach(rule IN LISTS layer_rules)
    if(rule MATCHES "^${layer}:(.*)$")
      separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_1}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "layers.txt has no line for the layer ${layer}")
  endif()

  set(globs ${layer}/*.cpp)
  if(NOT layer STREQUAL "app")
    list(APPEND globs ${layer}/${TALLOW_PLATFORM}/*.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${layer}_layer STATIC ${sources})
  target_include_directories(${layer}_layer PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(use IN LISTS uses)
    # A named alternative (platform/host) allows an include, not a library.
    if(NOT use MATCHES "/")
      target_link_libraries(${layer}_layer PUBLIC ${use}_layer)
    endif()
  endforeach()
endforeach()

# The whole engine under its name from before the split, for build files that still use it.
add_library(tallow_core ALIAS app_layer)
