# Compiles one-line probe files with the include folders a layer's targets really get and
# checks that the include roots let through what the layer may use and refuse the rest.
#   cmake -DCXX=... -DENGINE_DIRS=a|b -DGAME_DIRS=a|b -DDESKTOP_DIRS=a|b -DWORK=dir -P include_roots_probe.cmake
# A refused include must fail for not being found (not for some other error), and every
# layer's allowed include must compile, so a broken compiler command cannot pass as a refusal.

foreach(var CXX ENGINE_DIRS GAME_DIRS DESKTOP_DIRS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "include_roots_probe: ${var} not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# layer|header|expected (ok: compiles, refused: the header is not found)
set(cases
  "engine|engine/base/geometry.h|ok"
  "engine|engine/director/clock.h|ok"
  "engine|game/app/globals.h|refused"
  "engine|host/velmora/options.h|refused"
  "engine|engine/desktop/desktop.h|refused"
  "engine|tests/support/harness.h|refused"
  "game|engine/base/geometry.h|ok"
  "game|game/app/globals.h|ok"
  "game|host/velmora/options.h|refused"
  "game|engine/desktop/desktop.h|refused"
  "desktop|engine/desktop/window_fit.h|ok"
  "desktop|game/app/globals.h|refused")

set(failures 0)
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 layer)
  list(GET parts 1 header)
  list(GET parts 2 expected)
  string(TOUPPER "${layer}" up)
  string(REPLACE "|" ";" dirs "${${up}_DIRS}")
  set(flags "")
  foreach(d ${dirs})
    list(APPEND flags "-I${d}")
  endforeach()
  math(EXPR n "${n} + 1")
  set(probe "${WORK}/probe${n}.cpp")
  file(WRITE "${probe}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${flags} "${probe}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok" AND NOT rc EQUAL 0)
    message("FAIL: ${layer} cannot include ${header}:\n${out}")
    math(EXPR failures "${failures} + 1")
  elseif(expected STREQUAL "refused")
    if(rc EQUAL 0)
      message("FAIL: ${layer} compiles an include of ${header}")
      math(EXPR failures "${failures} + 1")
    elseif(NOT out MATCHES "No such file|file not found")
      message("FAIL: ${layer} including ${header} failed for another reason:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "include roots: ${failures} of ${n} probes wrong")
endif()
message("include roots: ${n} probes as expected")
