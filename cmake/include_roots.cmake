# Include roots, one a layer. Every include is spelled from the repository root ("engine/...",
# "game/..."), but a layer's targets do not get the repository root: they get a folder of links
# to the source folders that layer may use, so an include across the layering does not compile.
#
#   VELMORA_ENGINE_ROOT   engine/<every engine folder but desktop>: the portable engine
#   VELMORA_DESKTOP_ROOT  engine/desktop: the desktop backends, for desktop programs only
#   VELMORA_GAME_ROOT     game: the game (which also gets the engine root through vexel)
#
# The host, the tests, the benchmarks and the fuzz targets see every layer and use the
# repository root itself. tests/layers/check_layers.py checks the same rules on the sources.

set(VELMORA_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")
set(VELMORA_ENGINE_ROOT "${VELMORA_INCLUDE_ROOTS}/engine")
set(VELMORA_DESKTOP_ROOT "${VELMORA_INCLUDE_ROOTS}/desktop")
set(VELMORA_GAME_ROOT "${VELMORA_INCLUDE_ROOTS}/game")

# velmora_link_into(ROOT REL...): ROOT/REL becomes a link to the source folder REL.
function(velmora_link_into root)
  foreach(rel ${ARGN})
    set(link "${root}/${rel}")
    set(target "${CMAKE_SOURCE_DIR}/${rel}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" old)
      if(old STREQUAL target)
        continue()
      endif()
      file(REMOVE "${link}")
    elseif(EXISTS "${link}")
      message(FATAL_ERROR "include roots: ${link} is not a link; remove it and configure again")
    endif()
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  endforeach()
endfunction()

file(GLOB _velmora_engine_dirs LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/engine/*")
set(_velmora_portable_dirs "")
foreach(dir ${_velmora_engine_dirs})
  if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}" AND NOT dir STREQUAL "engine/desktop")
    list(APPEND _velmora_portable_dirs "${dir}")
  endif()
endforeach()
velmora_link_into("${VELMORA_ENGINE_ROOT}" ${_velmora_portable_dirs})
if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/engine/desktop")
  velmora_link_into("${VELMORA_DESKTOP_ROOT}" engine/desktop)
endif()
if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/game")
  velmora_link_into("${VELMORA_GAME_ROOT}" game)
endif()
