# Checks that the game's shared library exports every native entry point a Java host calls.
# Run as: cmake -DLIB=<libvelmora.so> -DNM=<nm> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
set(required
  JNI_OnLoad
  Java_org_vexel_lib_VexelRenderer_nativeInit
  Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView
  Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable
  Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown
  Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback
  Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni
  Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni
  Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni
  Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni
  Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni
  Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni
  Java_org_vexel_lib_VexelRenderer_nativeRender
  Java_org_vexel_lib_VexelRenderer_nativeTouchesBegin
  Java_org_vexel_lib_VexelRenderer_nativeTouchesMove
  Java_org_vexel_lib_VexelRenderer_nativeTouchesEnd
  Java_org_vexel_lib_VexelRenderer_nativeTouchesCancel
  Java_org_vexel_lib_VexelRenderer_nativeKeyBack
  Java_org_vexel_lib_VexelRenderer_nativeOnPause
  Java_org_vexel_lib_VexelRenderer_nativeOnResume
  velmora_banner_text
  velmora_ad_ready
  velmora_ad_shown
  velmora_share_done)
set(missing "")
foreach(s ${required})
  if(NOT symbols MATCHES " T ${s}\n")
    list(APPEND missing ${s})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported from ${LIB}: ${missing}")
endif()
list(LENGTH required n)
message(STATUS "all ${n} entry points exported")
