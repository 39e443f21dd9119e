# What libvelmora.so shows a loader (tests/game/check_library.py), included by tests/game and, in
# a library-only build, by the top-level CMakeLists.txt:
#   game_library_exports  its dynamic symbols are exactly JNI_OnLoad, the natives the host
#                         classes in host/java declare and the six tracker functions
#   game_library_needed   its NEEDED entries are all portable (no SDL, curl, X11, Wayland, EGL):
#                         the desktop backends live in vexel_desktop, which only programs link.
#                         An Android build may need only the platform's libraries (--android).
#   game_library_checker  the checks themselves on made-up tool output
# The tools are this build's binutils (a cross build's own nm and readelf).
if(NOT TARGET velmora_game)
  return()
endif()
set(_check_library ${CMAKE_CURRENT_LIST_DIR}/check_library.py)
add_test(NAME game_library_exports
  COMMAND ${VELMORA_PYTHON} ${_check_library} symbols $<TARGET_FILE:velmora_game> ${CMAKE_SOURCE_DIR}/host/java
          Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni
          Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni
          Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni
          Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni
          Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni
          Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni)
set(_needed_mode "")
if(ANDROID)
  set(_needed_mode --android)
elseif(VELMORA_ASAN OR VELMORA_TSAN)
  set(_needed_mode --sanitized)  # the sanitizer runtimes are NEEDED by every binary of such a build
endif()
add_test(NAME game_library_needed
         COMMAND ${VELMORA_PYTHON} ${_check_library} needed $<TARGET_FILE:velmora_game> ${_needed_mode})
add_test(NAME game_library_checker COMMAND ${VELMORA_PYTHON} ${_check_library} selftest)
set_tests_properties(game_library_exports game_library_needed PROPERTIES
                     ENVIRONMENT "NM=${CMAKE_NM};READELF=${CMAKE_READELF}")
