# Runs the layering check (cmake/check_layering.cmake) on a small tree with planted faults and
# checks that it reports each of them and nothing else. Run as:
#   cmake -DCHECK=<check_layering.cmake> -DTREE=<this folder>/src -P layering_check_test.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${TREE} -P "${CHECK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake wraps its error messages: one space for every run of white space.
string(REGEX REPLACE "[ \t\r\n]+" " " report "${out} ${err}")

set(expected
  "src/tiltmoss/core/c.h: include \"tiltmoss/tiltmoss_public.h\" runs upward (src/tiltmoss/core is below src/tiltmoss)"
  "src/tiltmoss/online/o.h: include \"tiltmoss/ads/a.h\" runs upward (src/tiltmoss/online is below src/tiltmoss/ads)"
  "src/screens/s.h: include \"app/r.h\" runs upward (src/screens is below src/app)"
  "src/tiltmoss/extra/x.h: its folder src/tiltmoss/extra has no place in the layer order"
  "src/game/g.h: include \"../common/h.h\" climbs out of its folder"
  "check_layering: 5 include(s) or folder(s) out of order")
set(missing 0)
if(rc EQUAL 0)
  message(SEND_ERROR "the check passed a tree with faults")
  set(missing 1)
endif()
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "not reported: ${line}")
    set(missing 1)
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the check's report was:\n${out}${err}")
endif()
