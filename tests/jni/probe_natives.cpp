// libvexel_jni_probe.so: a stand-in for a game library, loaded by the Java-side bridge test with
// System.load(). It carries JNI_OnLoad and a start hook like the game does, a layer and an
// application that count what the engine's host natives deliver, and natives of
// vexeltest.Probe that post work to the drawing thread which then calls back into Java.

#include <jni.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>

#include "engine/base/thread_queue.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/jni/jni_helper.h"
#include "engine/scene/layer.h"

namespace {

std::atomic<int> g_began{0}, g_moved{0}, g_ended{0}, g_back{0}, g_pauses{0}, g_resumes{0};
std::atomic<long long> g_drawThread{0};

long long threadId() { return static_cast<long long>(pthread_self()); }

class ProbeLayer : public vexel::Layer {
 public:
  static ProbeLayer* create() {
    auto* l = new ProbeLayer();
    l->init();
    l->setTouchEnabled(true);
    l->setKeypadEnabled(true);
    l->autorelease();
    return l;
  }
  void onTouchesBegan(const vexel::TouchList& t, vexel::Event*) override { g_began += int(t.size()); }
  void onTouchesMoved(const vexel::TouchList& t, vexel::Event*) override { g_moved += int(t.size()); }
  void onTouchesEnded(const vexel::TouchList& t, vexel::Event*) override { g_ended += int(t.size()); }
  void keyBackClicked() override { ++g_back; }
};

class ProbeApplication : public vexel::Application {
 public:
  bool applicationDidFinishLaunching() override {
    auto* scene = vexel::Scene::create();
    scene->addChild(ProbeLayer::create());
    vexel::Director::getInstance()->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override {
    ++g_pauses;
    vexel::Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    ++g_resumes;
    vexel::Director::getInstance()->startAnimation();
  }
};

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  vexel::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_4;
}

// The probe draws nothing: the surface handed over before the start hook is only checked to be
// on the same (drawing) thread.
JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeSurfaceCreated(JNIEnv*, jclass, jint, jint) {
  g_drawThread = threadId();
}

JNIEXPORT void JNICALL Java_org_vexel_lib_VexelRenderer_nativeInit(JNIEnv*, jobject, jint w, jint h) {
  if (g_drawThread != threadId()) std::fprintf(stderr, "FAILED: the start hook ran off the surface's thread\n");
  g_drawThread = threadId();
  auto* director = vexel::Director::getInstance();
  if (!director->hasOpenGLView()) {
    director->getOpenGLView()->setFrameSize(float(w), float(h));
    director->setOpenGLView(director->getOpenGLView());
    static ProbeApplication* app = new ProbeApplication();
    app->run();
  }
}

JNIEXPORT void JNICALL Java_vexeltest_Probe_post(JNIEnv*, jclass, jint thread, jint seq) {
  vexel::DrawThreadQueue::instance().post([thread, seq] {
    vexel::JniHelper::callStaticVoid("vexeltest/Probe", "delivered", "(II)V", int(thread), int(seq));
  });
}

JNIEXPORT jboolean JNICALL Java_vexeltest_Probe_callDirect(JNIEnv*, jclass, jstring text) {
  const std::string s = vexel::JniHelper::jstring2string(text);
  return vexel::JniHelper::callStaticVoid("com/norvane/velmora/velmora", "call_multilang", "(Ljava/lang/String;)V", s)
             ? JNI_TRUE
             : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_vexeltest_Probe_touchesBegan(JNIEnv*, jclass) { return g_began; }
JNIEXPORT jint JNICALL Java_vexeltest_Probe_touchesMoved(JNIEnv*, jclass) { return g_moved; }
JNIEXPORT jint JNICALL Java_vexeltest_Probe_touchesEnded(JNIEnv*, jclass) { return g_ended; }
JNIEXPORT jint JNICALL Java_vexeltest_Probe_backKeys(JNIEnv*, jclass) { return g_back; }
JNIEXPORT jint JNICALL Java_vexeltest_Probe_pauses(JNIEnv*, jclass) { return g_pauses; }
JNIEXPORT jint JNICALL Java_vexeltest_Probe_resumes(JNIEnv*, jclass) { return g_resumes; }
JNIEXPORT jlong JNICALL Java_vexeltest_Probe_frames(JNIEnv*, jclass) {
  return jlong(vexel::Director::getInstance()->getFrameCount());
}
JNIEXPORT jlong JNICALL Java_vexeltest_Probe_drawThreadId(JNIEnv*, jclass) { return g_drawThread.load(); }
JNIEXPORT jlong JNICALL Java_vexeltest_Probe_callerThreadId(JNIEnv*, jclass) { return threadId(); }

}  // extern "C"
