// Native methods of the host renderer class org.vexel.lib.VexelRenderer that belong to the
// engine: they drive the frame loop, input and the application lifecycle. The start hook
// (nativeInit) is the game's; it creates the application and the first scene.
//
// All of them must be called on the drawing thread (the renderer's thread): the Java
// VexelRenderer queues touches, the back key and pause/resume from other threads and runs them
// on its drawing thread before each frame, the way a GL surface view queues events.
//
//   static native void    nativeRender()                          one frame (Director::mainLoop)
//   static native void    nativeSetDrawScene(boolean on)          whether frames draw the scene
//                         (Director::setDrawScene; default on)
//   static native boolean nativeLastFrameDrewScene()              the last frame drew the scene
//   static native boolean nativeDrawScene()                       draws without moving time
//   static native double  nativeGameTime()                        game seconds of the clock
//   static native void    nativeTouchesBegin(int id, float x, float y)   a finger goes down
//   static native void    nativeTouchesMove(int[] ids, float[] xs, float[] ys)  fingers moved
//   static native void    nativeTouchesEnd(int id, float x, float y)     a finger goes up
//   static native void    nativeTouchesCancel(int[] ids, float[] xs, float[] ys)
//   static native boolean nativeKeyBack()                          the back key; true = handled
//   static native void    nativeOnPause()                          Application: enter background
//   static native void    nativeOnResume()                         Application: enter foreground
//
// Coordinates are view coordinates in pixels of the drawing surface, origin top left.

#include <jni.h>

#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"

namespace vexel::jni::detail {
void keepHostNatives() {}
}  // namespace vexel::jni::detail

namespace {

using Touches = std::vector<std::pair<int, vexel::Vec2>>;

// Reads parallel id / x / y arrays; garbage from the host (null or unequal arrays) gives none.
Touches readTouches(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
  Touches out;
  if (!env || !ids || !xs || !ys) {
    vexel::warn("host: touch arrays missing");
    return out;
  }
  const jsize n = env->GetArrayLength(ids);
  if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
    vexel::warn("host: touch arrays of different lengths");
    return out;
  }
  const size_t count = size_t(n);
  std::vector<jint> id(count);
  std::vector<jfloat> x(count), y(count);
  if (n > 0) {
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
  }
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return out;
  }
  for (size_t i = 0; i < count; ++i) out.emplace_back(int(id[i]), vexel::Vec2(x[i], y[i]));
  return out;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeRender(JNIEnv*, jclass) {
  vexel::Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeSetDrawScene(JNIEnv*, jclass, jboolean on) {
  vexel::Director::getInstance()->setDrawScene(on == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_org_vexel_lib_VexelRenderer_nativeLastFrameDrewScene(JNIEnv*, jclass) {
  return vexel::Director::getInstance()->lastFrameDrewScene() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_vexel_lib_VexelRenderer_nativeDrawScene(JNIEnv*, jclass) {
  return vexel::Director::getInstance()->drawScene() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jdouble JNICALL Java_org_vexel_lib_VexelRenderer_nativeGameTime(JNIEnv*, jclass) {
  return jdouble(vexel::Director::getInstance()->getTotalTime());
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x,
                                                                           jfloat y) {
  vexel::Director::getInstance()->handleTouchesBegin({{int(id), vexel::Vec2(x, y)}});
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
  vexel::Director::getInstance()->handleTouchesEnd({{int(id), vexel::Vec2(x, y)}});
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                          jfloatArray xs, jfloatArray ys) {
  Touches t = readTouches(env, ids, xs, ys);
  if (!t.empty()) vexel::Director::getInstance()->handleTouchesMove(t);
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                            jfloatArray xs, jfloatArray ys) {
  Touches t = readTouches(env, ids, xs, ys);
  if (!t.empty()) vexel::Director::getInstance()->handleTouchesCancel(t);
}

JNIEXPORT jboolean JNICALL Java_org_vexel_lib_VexelRenderer_nativeKeyBack(JNIEnv*, jclass) {
  vexel::Director::getInstance()->handleBackKey();
  return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeOnPause(JNIEnv*, jclass) {
  if (vexel::Application* app = vexel::Application::getInstance())
    app->applicationDidEnterBackground();
  else
    vexel::warn("host: pause before the application exists");
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeOnResume(JNIEnv*, jclass) {
  if (vexel::Application* app = vexel::Application::getInstance())
    app->applicationWillEnterForeground();
  else
    vexel::warn("host: resume before the application exists");
}

}  // extern "C"
