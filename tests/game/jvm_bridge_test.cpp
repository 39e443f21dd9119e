// The bridge against the real Java host classes in an embedded JVM: every request finds its
// method with exactly the signature the host declares and delivers its argument; the host's
// callbacks arrive from Java-attached threads while frames run. ctest runs each case in its
// own process (one JVM per process).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/jni/embedded_jvm.h"
#include "engine/jni/jni_helper.h"
#include "game/app/SceneLayer.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/bridge/GoogleAnalytics.h"
#include "game/bridge/demoClass.h"
#include "game/start/GameApplication.h"
#include "tests/game/app_support.h"

using gametest::AppTest;
using vexel::JniHelper;

// Sanitizer settings for a process that hosts a JVM: the VM's own allocations are not ours to
// report, it handles SIGSEGV itself, and it synchronises through primitives ThreadSanitizer
// cannot see (only reports with a frame inside libjvm are dropped).
extern "C" const char* __asan_default_options() { return "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __tsan_default_options() { return "report_signal_unsafe=0"; }
extern "C" const char* __tsan_default_suppressions() { return "race:libjvm.so\n"; }

namespace {

// Starts a fresh VM on top of the usual app setup. The Java side keeps its own record of calls, so
// a test sends a request through the bridge and then asks HostLog what arrived, instead of
// trusting what the native side believes it sent.
class JvmBridgeTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    std::string error;
    // With -Xcheck:jni the VM itself checks the arguments and state of JNI calls. A failed ASSERT
    // in SetUp makes gtest skip the test body, so no test runs without a VM.
    ASSERT_TRUE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR), &error, {"-Xcheck:jni"})) << error;
    JNIEnv* env = JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    // Empties the record, so that a call made during startup cannot pass for the one a test
    // expects.
    hostLog("clear", "()V");
  }
  // Calls a static method of the host's call record.
  std::string hostLog(const char* method, const char* sig) {
    // The signature selects the kind of call: exactly "()V" runs a void method and yields an empty
    // string, while a signature of another kind is treated as a method without arguments that
    // returns a String.
    JNIEnv* env = JniHelper::getEnv();
    jclass cls = JniHelper::findClass(env, "org/vexel/lib/HostLog");
    // No expected entry equals this text, so a host jar without the class shows up by name in the
    // failure message.
    if (!cls) return "<no HostLog>";
    jmethodID m = env->GetStaticMethodID(cls, method, sig);
    std::string out;
    if (m && std::string(sig) == "()V") {
      env->CallStaticVoidMethod(cls, m);
      JniHelper::checkException(env, "HostLog");
    } else if (m) {
      auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
      // After a Java exception the returned reference has no usable value, so the text is read
      // only once the exception check has come back clear.
      if (!JniHelper::checkException(env, "HostLog")) out = JniHelper::jstring2string(env, s);
      if (s) env->DeleteLocalRef(s);
    }
    // This thread runs native code with no Java method to return to, so local references stay
    // alive until they are deleted by hand.
    env->DeleteLocalRef(cls);
    return out;
  }
  std::string lastHostCall() { return hostLog("last", "()Ljava/lang/String;"); }
};

TEST_F(JvmBridgeTest, EveryRequestReachesItsHostMethod) {
  JavaVM* vm = JniHelper::getJavaVM();
  ASSERT_NE(vm, nullptr);
  // The test calls the load hook itself, in the place of a VM loading a library.
  EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_4);
  EXPECT_EQ(JniHelper::getJavaVM(), vm) << "the VM is handed to the bridge";
  GameApplication app;
  // The lambdas capture nothing and so convert to plain function pointers. The expected text holds
  // class, method and arguments, so My_LanguageCodeIs(54) passes only if the host saw
  // "call_multilang(54)".
  const struct {
    void (*call)();
    const char* hostEntry;  // the host's record of the call it received last
  } cases[] = {
      {[] { demoClass::getInstance(); }, "com/norvane/velmora/velmora.getInstance()"},
      {[] { demoClass::OrvPromotion_ShowMoreButton(); }, "com/norvane/velmora/velmora.showMore()"},
      {[] { demoClass::OrvPromotion_HideMoreButton(); }, "com/norvane/velmora/velmora.hideMore()"},
      {[] { demoClass::OrvPromotion_ShowHomeScreenPopup(true); }, "com/norvane/velmora/velmora.mainScreenTrue()"},
      {[] { demoClass::OrvPromotion_ShowHomeScreenPopup(false); }, "com/norvane/velmora/velmora.mainScreenFalse()"},
      {[] { demoClass::My_LanguageCodeIs(54); }, "com/norvane/velmora/velmora.call_multilang(54)"},
      {[] { demoClass::My_LanguageCodeIs(2); }, "com/norvane/velmora/velmora.call_multilang(2)"},
      {[] { demoClass::Open_Share_Sheet(); },
       "com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI(Image_Save.png)"},
      {[] { demoClass::ShowFullScreenAd(); }, "org/vexel/lib/VexelActivity.showInterstitialAd()"},
      {[] { demoClass::Show_Banner(); }, "com/norvane/velmora/velmora.adshow()"},
      {[] { demoClass::Hide_Banner(); }, "com/norvane/velmora/velmora.adhide()"},
      {[] { demoClass::setMultiTouchOn(true); }, "org/vexel/lib/VexelGLSurfaceView.multitouchon()"},
      {[] { demoClass::setMultiTouchOn(false); }, "org/vexel/lib/VexelGLSurfaceView.multitouchoff()"},
      {[] { demoClass::saveToGallry("/tmp/ü.png"); },
       "com/tallowmere/vexel/jni/AndroidJNI.SaveImageToGallery(/tmp/ü.png)"},
      {[] { demoClass::ShowAdColonyAd(); }, "org/vexel/lib/PellamyActivityWithoutMoreRate.showAdColonyVideoAd()"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni(true); },
       "org/vexel/lib/VexelGoogleAnalytics.setTrackUncaughtExceptions(true)"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni(30); },
       "org/vexel/lib/VexelGoogleAnalytics.setDispatchInterval(30)"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni("UA-9"); },
       "org/vexel/lib/VexelGoogleAnalytics.setTrackerWithTrackingId(UA-9)"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni("Main"); },
       "org/vexel/lib/VexelGoogleAnalytics.sendScreen(Main)"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni("c", "a", "l", 7); },
       "org/vexel/lib/VexelGoogleAnalytics.sendEvent(c,a,l,7)"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni(3, "v"); },
       "org/vexel/lib/VexelGoogleAnalytics.setCustomDimension(3,v)"},
  };
  for (const auto& c : cases) {
    // The trace checks below must see the events of this case alone.
    h().clearTrace();
    // The counter keeps growing across cases, so it is compared with its value before the call,
    // not with zero.
    const uint64_t missingBefore = JniHelper::callsMissing();
    c.call();
    EXPECT_EQ(lastHostCall(), c.hostEntry);
    EXPECT_EQ(JniHelper::callsMissing(), missingBefore) << c.hostEntry;
    // This loop also passes when there are no java events at all. The proof that the call arrived
    // is the comparison with lastHostCall above.
    for (const auto& e : eventsOf("java")) EXPECT_NE(e.find("-> ok"), std::string::npos) << e;
    EXPECT_TRUE(eventsOf("log").empty()) << c.hostEntry;
  }
}

TEST_F(JvmBridgeTest, RepeatedRequestsLeaveNoLocalReferencesBehind) {
  JNIEnv* env = JniHelper::getEnv();
  // A local frame of 16: leaked local references would overflow it under -Xcheck:jni's counting.
  ASSERT_EQ(env->PushLocalFrame(16), 0);
  // 2000 rounds of three requests make 6000 calls, so even one reference leaked per call would far
  // exceed the frame's 16. The language code cycles through 0 to 54.
  for (int i = 0; i < 2000; ++i) {
    demoClass::OrvPromotion_ShowMoreButton();
    demoClass::My_LanguageCodeIs(i % 55);
    demoClass::Show_Banner();
  }
  // Pairs with the PushLocalFrame above. The null argument means that no reference is carried over
  // to the outer frame.
  env->PopLocalFrame(nullptr);
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.adshow()");
  EXPECT_FALSE(env->ExceptionCheck());
}

// Stands in for a screen that reads the banner scale: once per frame it takes a pending value, if
// there is one, and counts those outside the expected range.
class Watcher : public SceneLayer<Watcher> {
 public:
  bool init() override {
    if (!GameLayer::init()) return false;
    scheduleUpdate();
    return true;
  }
  void update(float) override {
    float v = 0;
    if (takeBannerScale(&v)) {
      ++taken;
      // The threads send 10 to 59, yet 11 to 60 is accepted, so a 10 passed on unchanged would
      // count as bad. The negated form also catches NaN, which fails both comparisons.
      if (!(v >= 11 && v <= 60)) ++bad;
    }
  }
  std::atomic<int> taken{0};
  int bad = 0;

 protected:
  // Lets the base template reach the protected constructor.
  friend class SceneLayer<Watcher>;
  Watcher() = default;
};

TEST_F(JvmBridgeTest, CallbacksFromJavaThreadsWhileFramesRun) {
  Watcher* w = Watcher::create();
  h().run(w);
  std::atomic<int> finished{0};
  constexpr int kThreads = 3, kCalls = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread index is captured by value because the loop changes it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      JNIEnv* env = JniHelper::getEnv();  // attaches this thread to the VM: a Java thread now
      ASSERT_NE(env, nullptr);
      jclass cls = JniHelper::findClass(env, "com/tallowmere/vexel/jni/AndroidJNI");
      for (int i = 0; i < kCalls; ++i) {
        // The offset by t makes the threads send different numbers at the same step: for i = 49,
        // thread 0 sends 59 and thread 2 sends 11.
        jstring text = JniHelper::newStringUTF(env, std::to_string(10 + (i + t) % 50));
        Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView(env, cls, text);
        env->DeleteLocalRef(text);
        // With 300 calls this fires at i = 0, 60, 120, 180 and 240, and the next line at 30, 90,
        // 150, 210 and 270, five times each. The share callback fires at 0, 100 and 200.
        if (i % 60 == 0) Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(env, cls);
        if (i % 60 == 30) Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(env, cls);
        if (i % 100 == 0) Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(env, cls);
      }
      if (cls) env->DeleteLocalRef(cls);
      ++finished;
    });
  }
  while (finished < kThreads) h().frames(1);
  for (auto& th : threads) th.join();
  // A callback may land after the last frame of the loop, so further frames run to deliver what is
  // still waiting.
  h().frames(2);
  // How many scales are taken depends on how the calls fall between frames, so the test asks for
  // at least one and not for all 900.
  EXPECT_GT(w->taken.load(), 0);
  EXPECT_EQ(w->bad, 0);
  EXPECT_FALSE(IsScaleWithAnimation.load());
  // Unlike the scales, these must arrive without loss or merging: 3 threads times 5 gives 15 boxes
  // of each kind, and 3 times 3 gives 9 log lines.
  EXPECT_EQ(countOf("msgbox \"AdColony ad Available\" \"AdColony ad Available\""), kThreads * 5);
  EXPECT_EQ(countOf("msgbox \"AdColony Video Compelte\" \"AdColony Video Compelte\""), kThreads * 5);
  EXPECT_EQ(countOf("log \"Sharing Done\""), kThreads * 3);
}

}  // namespace
