#pragma once
// The native methods the Java host calls, exported under the JNI naming rule. Only the bridge
// and hosts that embed a Java VM include this (it brings in the JNI types).
//
//   JNI_OnLoad                                   hands the VM to vexel::JniHelper, returns 1.4
//   Java_org_vexel_lib_VexelRenderer_nativeInit  the start hook (surface created)
//   Java_com_tallowmere_vexel_jni_AndroidJNI_*   the four host callbacks (AndroidJNI.h)
//   Java_org_vexel_lib_VexelGoogleAnalytics_*    the six tracker functions (GoogleAnalytics.h)
//
// The library is compiled with hidden visibility and linked with bridge/libvelmora.map, which
// keeps JNI_OnLoad and Java_* global and every other symbol local; the engine's own natives
// (engine/jni/host_natives.cpp, host_engine.cpp) are exported the same way.

#include "engine/jni/jni_helper.h"

#define VELMORA_EXPORT __attribute__((visibility("default")))

extern "C" {
VELMORA_EXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved);
VELMORA_EXPORT void Java_org_vexel_lib_VexelRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width, jint height);

VELMORA_EXPORT void Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView(JNIEnv* env, jclass cls, jstring value);
VELMORA_EXPORT void Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(JNIEnv* env, jclass cls);
VELMORA_EXPORT void Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(JNIEnv* env, jclass cls);
VELMORA_EXPORT void Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(JNIEnv* env, jclass cls);
}
