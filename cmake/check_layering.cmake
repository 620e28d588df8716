# Checks that the folders of src/ keep one order: no source file includes a folder above its own,
# and no include climbs out of its folder with "..". Run as:
#   cmake -DSRC=<source dir>/src -P check_layering.cmake
#
# The order, bottom first. A folder may include itself and every folder below it, never one
# above; since the order is strict, no two folders can include each other, directly or through
# a third. Inside src/tiltmoss each subfolder is a layer of its own, and the files directly in
# src/tiltmoss (the root and facade) stand above them all. Elsewhere a folder is a top-level
# folder of src/ with everything under it (src/engine/headless belongs to engine).
set(layer_order
  engine
  tiltmoss/core tiltmoss/ui tiltmoss/online tiltmoss/progress tiltmoss/ads tiltmoss
  common game screens map main app
  desktop)

if(NOT SRC)
  message(FATAL_ERROR "check_layering: pass -DSRC=<source dir>/src")
endif()

# The layer of a path relative to src/ (a source file's or an include's); "" for a path whose
# first folder is not one of the order's (a library's header).
function(layer_of path out)
  string(REGEX MATCH "^[^/]+/" top "${path}")
  string(REGEX REPLACE "/$" "" top "${top}")
  set(layer "${top}")
  if(top STREQUAL "tiltmoss")
    if(path MATCHES "^tiltmoss/([^/]+)/")
      set(layer "tiltmoss/${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(failures 0)
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
foreach(rel IN LISTS files)
  layer_of("${rel}" own)
  list(FIND layer_order "${own}" own_rank)
  if(own_rank EQUAL -1)
    message(SEND_ERROR "src/${rel}: its folder src/${own} has no place in the layer order (cmake/check_layering.cmake)")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(STRINGS "${SRC}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" inc "${line}")
    if(inc MATCHES "(^|/)\\.\\.(/|$)")
      message(SEND_ERROR "src/${rel}: include \"${inc}\" climbs out of its folder")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    layer_of("${inc}" target)
    list(FIND layer_order "${target}" target_rank)
    if(target_rank GREATER own_rank)
      message(SEND_ERROR "src/${rel}: include \"${inc}\" runs upward (src/${own} is below src/${target})")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "check_layering: ${failures} include(s) or folder(s) out of order")
endif()
list(JOIN layer_order " < " order_text)
message(STATUS "check_layering: every include runs downward: ${order_text}")
