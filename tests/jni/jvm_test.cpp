// The bridge against a real JVM embedded in this process (one JVM per process: every test
// starts it if it is not running yet, so the suite works both as one process and as one
// process per test). The VM runs with -Xcheck:jni; its warnings are collected and every test
// checks that there were none.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/embedded_jvm.h"
#include "engine/jni/jni_helper.h"
#include "tests/jni/local_ref_probe.h"

using vexel::JniArg;
using vexel::JniHelper;
using vexel::JniLocalRef;
using vexel::JniMethodInfo;
using vexel::Trace;

namespace {

constexpr const char* kActivity = "com/norvane/velmora/velmora";
constexpr const char* kActivitySig = "()Lcom/norvane/velmora/velmora;";
constexpr const char* kHostLog = "org/vexel/lib/HostLog";
constexpr const char* kProbe = "vexeltest/Probe";
constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";

std::mutex g_vmOutputMutex;
std::string g_vmOutput;

void collectVmOutput(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_vmOutputMutex);
  g_vmOutput += text;
}

std::string vmOutput() {
  std::lock_guard<std::mutex> lock(g_vmOutputMutex);
  return g_vmOutput;
}

// Reads a String-returning static method without going through the call API (no trace).
std::string callString(const char* cls, const char* method, const char* sig, JniArg arg = JniArg("")) {
  JniLocalRef r = sig == std::string("()Ljava/lang/String;") ? JniHelper::callStaticObject(cls, method, sig)
                                                             : JniHelper::callStaticObject(cls, method, sig, {arg});
  return r ? JniHelper::jstring2string(static_cast<jstring>(r.get())) : std::string("<null>");
}

class JvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vexel::jni::setEmbeddedJvmOutputHook(&collectVmOutput);
    std::string error;
    ASSERT_TRUE(vexel::jni::startEmbeddedJvm(std::string(VELMORA_HOST_JAR) + ":" + VELMORA_JNI_TEST_JAR, &error,
                                             {"-Xcheck:jni"}))
        << error;
    env_ = JniHelper::getEnv();
    ASSERT_NE(env_, nullptr);
    JniHelper::callStaticVoid(kHostLog, "clear", "()V");
    Trace::instance().setCapture(true);
    Trace::instance().clearCaptured();
    outputBefore_ = vmOutput().size();
  }
  void TearDown() override {
    EXPECT_FALSE(env_ && env_->ExceptionCheck()) << "an exception was left pending";
    const std::string out = vmOutput().substr(outputBefore_);
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << "the JVM reported:\n" << out;
    Trace::instance().setCapture(false);
  }

  static std::string lastHostCall() { return callString(kHostLog, "last", "()Ljava/lang/String;"); }
  static int hostCalls() { return JniHelper::callStaticInt(kHostLog, "count", "()I", -1); }
  std::vector<std::string> javaEvents() const {
    std::vector<std::string> out;
    for (const std::string& line : Trace::instance().captured()) {
      const size_t sp = line.find(' ');
      if (sp != std::string::npos && line.compare(sp + 1, 5, "java ") == 0) out.push_back(line.substr(sp + 1));
    }
    return out;
  }

  JNIEnv* env_ = nullptr;
  size_t outputBefore_ = 0;
};

struct LookupCase {
  const char* cls;
  const char* method;
  const char* sig;
  bool isStatic;
  bool found;
};

TEST_F(JvmTest, LookupsFindWhatExistsAndNothingElse) {
  const LookupCase cases[] = {
      {kActivity, "getInstance", kActivitySig, true, true},
      {kActivity, "mainScreenFalse", kActivitySig, true, true},
      {kActivity, "call_multilang", kStringToVoid, true, true},
      {kActivity, "adshow", "()V", false, true},
      {"com/tallowmere/vexel/jni/AndroidJNI", "SaveImageAndroidJNI", kStringToVoid, true, true},
      {"org/vexel/lib/VexelGoogleAnalytics", "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
       true, true},
      {"org/vexel/lib/VexelGoogleAnalytics", "setTrackUncaughtExceptions", "(Z)V", true, true},
      // missing class, missing method, wrong signatures, static/instance mix-ups
      {"com/norvane/velmora/NoSuchClass", "getInstance", kActivitySig, true, false},
      {kActivity, "noSuchMethod", "()V", true, false},
      {kActivity, "call_multilang", "()V", true, false},
      {kActivity, "call_multilang", "(I)V", true, false},
      {kActivity, "getInstance", "()V", true, false},
      {kActivity, "adshow", "()V", true, false},
      {kActivity, "getInstance", kActivitySig, false, false},
      {"org/vexel/lib/VexelGoogleAnalytics", "setDispatchInterval", "(J)V", true, false},
  };
  for (const LookupCase& c : cases) {
    JniMethodInfo info;
    const bool found = c.isStatic ? JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.sig)
                                  : JniHelper::getMethodInfo(info, c.cls, c.method, c.sig);
    EXPECT_EQ(found, c.found) << c.cls << "." << c.method << " " << c.sig;
    EXPECT_FALSE(env_->ExceptionCheck()) << c.cls << "." << c.method;
    if (found) {
      EXPECT_EQ(info.env, env_);
      EXPECT_NE(info.classID, nullptr);
      EXPECT_NE(info.methodID, nullptr);
      JniHelper::releaseMethodInfo(info);
    } else {
      EXPECT_EQ(info.classID, nullptr);
    }
  }
}

TEST_F(JvmTest, CallsReachJavaAndAreTraced) {
  EXPECT_TRUE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, "54"));
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.call_multilang(54)");
  EXPECT_TRUE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, std::to_string(2)));
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.call_multilang(2)");
  // Exactly the two characters arrived, no terminator or padding.
  EXPECT_EQ(JniHelper::callStaticInt(kProbe, "length", "(Ljava/lang/String;)I", -1, {"54"}), 2);

  // Object-returning statics: the result is released by the holder.
  EXPECT_TRUE(JniHelper::callStaticObject(kActivity, "mainScreenFalse", kActivitySig));
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.mainScreenFalse()");
  // Static then instance call on the returned object.
  if (JniLocalRef ad = JniHelper::callStaticObject(kActivity, "getAd", kActivitySig)) {
    EXPECT_TRUE(JniHelper::callVoid(ad.get(), kActivity, "adshow", "()V"));
  } else {
    ADD_FAILURE() << "getAd returned nothing";
  }
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.adshow()");
  EXPECT_TRUE(JniHelper::callStaticVoid("org/vexel/lib/VexelGoogleAnalytics", "sendEvent",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", "ui", "tap",
                                        "play", 3));
  EXPECT_EQ(lastHostCall(), "org/vexel/lib/VexelGoogleAnalytics.sendEvent(ui,tap,play,3)");
  EXPECT_TRUE(
      JniHelper::callStaticVoid("org/vexel/lib/VexelGoogleAnalytics", "setTrackUncaughtExceptions", "(Z)V", false));
  EXPECT_EQ(lastHostCall(), "org/vexel/lib/VexelGoogleAnalytics.setTrackUncaughtExceptions(false)");

  // Missing ones are not made.
  const int before = hostCalls();
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "mainScreenTrue", "(Z)V", true));
  EXPECT_FALSE(JniHelper::callStaticVoid("org/vexel/lib/NoSuchClass", "showInterstitialAd", "()V"));
  EXPECT_FALSE(JniHelper::callStaticObject(kActivity, "noSuchMethod", kActivitySig));
  EXPECT_EQ(hostCalls(), before);

  const std::vector<std::string> expected = {
      "java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V \"54\" -> ok",
      "java com/norvane/velmora/velmora.call_multilang (Ljava/lang/String;)V \"2\" -> ok",
      "java com/norvane/velmora/velmora.mainScreenFalse ()Lcom/norvane/velmora/velmora; - -> ok",
      "java com/norvane/velmora/velmora.getAd ()Lcom/norvane/velmora/velmora; - -> ok",
      "java com/norvane/velmora/velmora.adshow ()V - -> ok",
      "java org/vexel/lib/VexelGoogleAnalytics.sendEvent "
      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V \"ui\",\"tap\",\"play\",3 -> ok",
      "java org/vexel/lib/VexelGoogleAnalytics.setTrackUncaughtExceptions (Z)V false -> ok",
      "java com/norvane/velmora/velmora.mainScreenTrue (Z)V true -> missing",
      "java org/vexel/lib/NoSuchClass.showInterstitialAd ()V - -> missing",
      "java com/norvane/velmora/velmora.noSuchMethod ()Lcom/norvane/velmora/velmora; - -> missing",
  };
  std::vector<std::string> got;
  for (const std::string& e : javaEvents())
    if (e.find("HostLog") == std::string::npos && e.find("vexeltest") == std::string::npos) got.push_back(e);
  EXPECT_EQ(got, expected);
}

TEST_F(JvmTest, ArgumentsThatDoNotFitTheSignatureAreNotPassed) {
  const int before = hostCalls();
  // An int where a String is expected would crash the VM if passed; it must be refused.
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, 54));
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid));
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, "a", "b"));
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "call_multilang", "(Ljava/lang/String;", "a"));
  // A void call of an object-returning method.
  EXPECT_FALSE(JniHelper::callStaticVoid(kActivity, "getInstance", kActivitySig));
  EXPECT_EQ(hostCalls(), before);
}

TEST_F(JvmTest, StringsSurviveBothDirections) {
  struct Case {
    std::string utf8;
    const char* codePoints;  // as Java sees them
  };
  const Case cases[] = {
      {"", ""},
      {"54", "35 34"},
      {"caf\xC3\xA9", "63 61 66 e9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "4e2d 6587"},
      {"\xF0\x9F\x98\x80", "1f600"},  // outside the BMP: one code point
      {"a\xF0\x9F\x92\x84"
       "b",
       "61 1f484 62"},
      {std::string("a\0b", 3), "61 0 62"},  // embedded NUL kept
      {"\xFF"
       "x",
       "fffd 78"},                         // invalid byte replaced, not dropped
      {"\xED\xA0\x80", "fffd fffd fffd"},  // an encoded surrogate is not valid UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callString(kProbe, "codePoints", "(Ljava/lang/String;)Ljava/lang/String;", JniArg(c.utf8)), c.codePoints)
        << Trace::quote(c.utf8);
    jstring s = JniHelper::newStringUTF(env_, c.utf8);
    ASSERT_NE(s, nullptr);
    const std::string back = JniHelper::jstring2string(env_, s);
    env_->DeleteLocalRef(s);
    if (std::string(c.codePoints).find("fffd") == std::string::npos) {
      EXPECT_EQ(back, c.utf8);
    }
  }
  EXPECT_EQ(callString(kProbe, "sample", "()Ljava/lang/String;"), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(JniHelper::jstring2string(env_, nullptr), "");
}

TEST_F(JvmTest, JavaExceptionsAreClearedAndLogged) {
  JniHelper::callStaticVoid(kHostLog, "failOn", kStringToVoid, "call_multilang");
  JniHelper::callStaticVoid(kHostLog, "failOn", kStringToVoid, "getInstance");
  Trace::instance().clearCaptured();

  EXPECT_TRUE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, "13"));
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_FALSE(JniHelper::callStaticObject(kActivity, "getInstance", kActivitySig));
  EXPECT_FALSE(env_->ExceptionCheck());
  // The bridge keeps working after the failures.
  EXPECT_TRUE(JniHelper::callStaticObject(kActivity, "showMore", kActivitySig));
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.showMore()");

  int logged = 0;
  for (const std::string& w : Trace::instance().capturedWarnings())
    if (w.find("threw") != std::string::npos && w.find("failed on purpose") != std::string::npos) ++logged;
  EXPECT_EQ(logged, 2);
  JniHelper::callStaticVoid(kHostLog, "clear", "()V");

  // An exception left pending by raw JNI code elsewhere is cleared (and logged) before the next
  // lookup instead of breaking it.
  jclass iae = env_->FindClass("java/lang/IllegalStateException");
  ASSERT_NE(iae, nullptr);
  env_->ThrowNew(iae, "left behind");
  env_->DeleteLocalRef(iae);
  ASSERT_TRUE(env_->ExceptionCheck());
  EXPECT_TRUE(JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, "7"));
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_EQ(lastHostCall(), "com/norvane/velmora/velmora.call_multilang(7)");
  bool reported = false;
  for (const std::string& w : Trace::instance().capturedWarnings())
    reported = reported || w.find("left behind") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(JvmTest, LocalReferencesDoNotAccumulate) {
  // Every kind of call the bridge makes, 10,000 times: after each round the thread holds no
  // more local references than before it (counted by the probe from what the JNI functions
  // hand out and take back), and -Xcheck:jni, where its JDK reports it, saw no frame overflow.
  jnitest::LocalRefProbe probe(env_);
  ASSERT_EQ(env_->PushLocalFrame(16), 0);
  int leakingRounds = 0, firstLeak = -1;
  long most = 0;
  for (int i = 0; i < 10000; ++i) {
    JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, std::to_string(i % 55));
    JniHelper::callStaticObject(kActivity, "hideMore", kActivitySig);
    if (JniLocalRef ad = JniHelper::callStaticObject(kActivity, "getAd", kActivitySig)) {
      most = std::max(most, probe.live());
      JniHelper::callVoid(ad.get(), kActivity, "adhide", "()V");
    }
    JniHelper::callStaticVoid(kActivity, "missingMethod", "()V");
    JniHelper::callStaticVoid("com/norvane/velmora/Missing", "x", "()V");
    JniHelper::callStaticInt(kProbe, "length", "(Ljava/lang/String;)I", -1, {"abc"});
    callString(kProbe, "sample", "()Ljava/lang/String;");
    if (i % 1000 == 999) JniHelper::callStaticVoid(kHostLog, "clear", "()V");
    if (probe.live() != 0) {
      ++leakingRounds;
      if (firstLeak < 0) firstLeak = i;
    }
  }
  EXPECT_EQ(leakingRounds, 0) << "first at round " << firstLeak << ", " << probe.live() << " references held";
  EXPECT_GE(most, 1) << "the probe saw the one reference held on purpose";
  env_->PopLocalFrame(nullptr);
  EXPECT_EQ(probe.openFrames(), 0u);
  const std::string out = vmOutput().substr(outputBefore_);
  EXPECT_EQ(out.find("local refs"), std::string::npos) << out;
}

TEST_F(JvmTest, TheLocalReferenceProbeSeesLeaksWhateverTheJdkSays) {
  // The instrument of the test above, on deliberate leaks of each way a reference is made.
  jnitest::LocalRefProbe probe(env_);
  // Capacity for all of them, so that no JDK's -Xcheck:jni has anything to say.
  ASSERT_EQ(env_->PushLocalFrame(256), 0);
  for (int i = 0; i < 100; ++i) JniHelper::newStringUTF(env_, "leak");
  EXPECT_EQ(probe.live(), 100);
  jclass cls = env_->FindClass(kActivity);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(probe.live(), 101);
  jobject self = env_->CallStaticObjectMethod(cls, env_->GetStaticMethodID(cls, "getInstance", kActivitySig));
  ASSERT_FALSE(env_->ExceptionCheck());
  EXPECT_EQ(probe.live(), self ? 102 : 101);
  jintArray ints = env_->NewIntArray(3);
  EXPECT_EQ(probe.live(), self ? 103 : 102);
  env_->DeleteLocalRef(ints);
  env_->DeleteLocalRef(cls);
  EXPECT_EQ(probe.live(), self ? 101 : 100);
  // A JniLocalRef gives its reference back; a null result counts nothing.
  { JniLocalRef r = JniHelper::callStaticObject(kActivity, "hideMore", kActivitySig); }
  EXPECT_EQ(env_->FindClass("com/norvane/velmora/NoSuchClass"), nullptr);
  env_->ExceptionClear();
  EXPECT_EQ(probe.live(), self ? 101 : 100);

  // Frames: a nested frame's references go with it, its result lands in the frame below.
  ASSERT_EQ(env_->PushLocalFrame(8), 0);
  EXPECT_EQ(probe.openFrames(), 2u);
  jstring kept = JniHelper::newStringUTF(env_, "kept");
  JniHelper::newStringUTF(env_, "dropped");
  EXPECT_EQ(probe.live(), (self ? 101 : 100) + 2);
  jobject out = env_->PopLocalFrame(kept);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(probe.live(), (self ? 101 : 100) + 1);
  env_->PopLocalFrame(nullptr);
  EXPECT_EQ(probe.live(), 0);
  EXPECT_EQ(probe.openFrames(), 0u);
}

TEST_F(JvmTest, NativeThreadsAttachAndDetach) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 500;
  std::atomic<int> wasDetached{0}, sawOwnEnv{0}, made{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      JNIEnv* probe = nullptr;
      if (JniHelper::getJavaVM()->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6) == JNI_EDETACHED)
        ++wasDetached;
      JNIEnv* env = JniHelper::getEnv();
      if (env && env != env_) ++sawOwnEnv;
      for (int i = 0; i < kCalls; ++i)
        if (JniHelper::callStaticVoid(kActivity, "call_multilang", kStringToVoid, "t" + std::to_string(t))) ++made;
      // Lookups through the captured class loader work here too.
      JniMethodInfo info;
      if (JniHelper::getStaticMethodInfo(info, kProbe, "length", "(Ljava/lang/String;)I"))
        JniHelper::releaseMethodInfo(info);
      else
        made = -1000000;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wasDetached.load(), kThreads);
  EXPECT_EQ(sawOwnEnv.load(), kThreads);
  EXPECT_EQ(made.load(), kThreads * kCalls);
  EXPECT_EQ(hostCalls(), kThreads * kCalls);
  for (int t = 0; t < kThreads; ++t) {
    const std::string entry = "com/norvane/velmora/velmora.call_multilang(t" + std::to_string(t) + ")";
    EXPECT_EQ(JniHelper::callStaticInt(kHostLog, "countOf", "(Ljava/lang/String;)I", -1, {entry}), kCalls);
  }
  // The threads ended: the VM no longer lists them.
  EXPECT_EQ(JniHelper::callStaticInt(kProbe, "threadsNamed", "(Ljava/lang/String;)I", -1, {"vexel-native"}), 0);
}

TEST_F(JvmTest, LookupsUseTheCapturedClassLoaderOnEveryThread) {
  // A loader over a jar that is not on the class path, as an application's loader would be.
  jobject loader = nullptr;
  {
    jclass fileClass = env_->FindClass("java/io/File");
    jclass uriClass = env_->FindClass("java/net/URI");
    jclass urlClass = env_->FindClass("java/net/URL");
    jclass loaderClass = env_->FindClass("java/net/URLClassLoader");
    ASSERT_TRUE(fileClass && uriClass && urlClass && loaderClass);
    // Checked JNI wants an exception check after every call that can throw.
    auto ok = [&] { return !env_->ExceptionCheck(); };
    jstring path = JniHelper::newStringUTF(env_, VELMORA_JNI_HIDDEN_JAR);
    jobject file = env_->NewObject(fileClass, env_->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"), path);
    ASSERT_TRUE(ok() && file);
    jobject uri = env_->CallObjectMethod(file, env_->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
    ASSERT_TRUE(ok() && uri);
    jobject url = env_->CallObjectMethod(uri, env_->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
    ASSERT_TRUE(ok() && url);
    jobjectArray urls = env_->NewObjectArray(1, urlClass, url);
    ASSERT_TRUE(ok() && urls);
    loader = env_->NewObject(loaderClass, env_->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
    ASSERT_TRUE(ok());
    for (jobject o :
         {static_cast<jobject>(path), file, uri, url, static_cast<jobject>(urls), static_cast<jobject>(fileClass),
          static_cast<jobject>(uriClass), static_cast<jobject>(urlClass), static_cast<jobject>(loaderClass)})
      env_->DeleteLocalRef(o);
  }
  ASSERT_NE(loader, nullptr);

  auto answerFromAnotherThread = [] {
    int answer = -1;
    std::thread([&] { answer = JniHelper::callStaticInt("vexelhidden/Hidden", "answer", "()I", -1); }).join();
    return answer;
  };
  // With the system loader captured at start-up the class is out of reach.
  EXPECT_EQ(answerFromAnotherThread(), -1);
  JniHelper::setClassLoader(env_, loader);
  EXPECT_EQ(answerFromAnotherThread(), 42);
  EXPECT_EQ(JniHelper::callStaticInt("vexelhidden/Hidden", "answer", "()I", -1), 42);
  // Classes of the parent loader are still found through it.
  EXPECT_TRUE(JniHelper::callStaticObject(kActivity, "hideMore", kActivitySig));

  // Back to the start-up loader.
  jclass loaderBase = env_->FindClass("java/lang/ClassLoader");
  jobject system = env_->CallStaticObjectMethod(
      loaderBase, env_->GetStaticMethodID(loaderBase, "getSystemClassLoader", "()Ljava/lang/ClassLoader;"));
  ASSERT_FALSE(env_->ExceptionCheck());
  JniHelper::setClassLoader(env_, system);
  env_->DeleteLocalRef(system);
  env_->DeleteLocalRef(loaderBase);
  env_->DeleteLocalRef(loader);
  EXPECT_EQ(answerFromAnotherThread(), -1);
}

}  // namespace
