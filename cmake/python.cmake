# The one Python of the build: the asset generator, every test that runs a Python checker (and
# the shell tests, as $VELMORA_PYTHON) and the commands in the docs use the same interpreter,
# Debian's /usr/bin/python3, where scripts/setup installs python3-pil. A python3 found first on
# PATH (a virtual environment, a hand-built one) may lack PIL, so nothing looks it up on PATH.
set(VELMORA_PYTHON /usr/bin/python3 CACHE FILEPATH
    "The Python 3 that generates the assets and runs the test checkers (needs PIL)")
if(NOT EXISTS "${VELMORA_PYTHON}")
  message(FATAL_ERROR "VELMORA_PYTHON=${VELMORA_PYTHON} does not exist: install python3 and python3-pil "
                      "(bash scripts/setup) or configure with -DVELMORA_PYTHON=/path/to/python3")
endif()
# A library-only build runs only the library checks, which need no PIL.
if(NOT VELMORA_LIBRARY_ONLY)
  execute_process(COMMAND "${VELMORA_PYTHON}" -c "import PIL" RESULT_VARIABLE _velmora_pil OUTPUT_QUIET ERROR_QUIET)
  if(NOT _velmora_pil EQUAL 0)
    message(FATAL_ERROR "VELMORA_PYTHON=${VELMORA_PYTHON} cannot import PIL, which the asset kit and the "
                        "picture checks need: install python3-pil (bash scripts/setup) or configure with "
                        "-DVELMORA_PYTHON=/path/to/a/python3/with/PIL")
  endif()
endif()
