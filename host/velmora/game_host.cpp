#include "host/velmora/game_host.h"

#ifdef VELMORA_WITH_GAME

#include "engine/jni/jni_helper.h"
#include "game/bridge/AndroidJNI.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/bridge/GoogleAnalytics.h"

namespace velmora {

namespace {

// Takes the place of the Java side. With a VM running, events go through the same JNI functions
// Java would call; with none there is no JNIEnv to pass, so the plain velmora_ functions are
// called instead.
class GameHost : public HostSide {
 public:
  void start(int width, int height) override {
    // What a Java host does: load the library (JNI_OnLoad with its VM, or none), then call the
    // start hook once the drawing surface exists.
    JNI_OnLoad(vexel::JniHelper::getJavaVM(), nullptr);
    width_ = width;
    height_ = height;
    Java_org_vexel_lib_VexelRenderer_nativeInit(vexel::JniHelper::getEnv(), nullptr, width, height);
  }

  void surfaceLost() override {
    // The host's surface was recreated: the start hook runs again and takes its second branch.
    Java_org_vexel_lib_VexelRenderer_nativeInit(vexel::JniHelper::getEnv(), nullptr, width_, height_);
  }

  void banner(const std::string& text) override {
    if (JNIEnv* env = vexel::JniHelper::getEnv()) {
      jstring value = vexel::JniHelper::newStringUTF(env, text);
      Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView(env, nullptr, value);
      // Deleted by hand: no return to Java follows here that would release the reference, so
      // repeated banners would pile them up.
      if (value) env->DeleteLocalRef(value);
      return;
    }
    velmora_banner_text(text.c_str());
  }

  void adReady() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv())
      return Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(env, nullptr);
    velmora_ad_ready();
  }

  void adShown() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv())
      return Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(env, nullptr);
    velmora_ad_shown();
  }

  void shareDone() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv())
      return Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(env, nullptr);
    velmora_share_done();
  }

 private:
  int width_ = 0, height_ = 0;
};

}  // namespace

bool haveGame() { return true; }
std::unique_ptr<HostSide> makeGameHost() { return std::make_unique<GameHost>(); }
bool setGameAnalyticsEndpoint(const std::string& url) {
  setAnalyticsEndpoint(url);
  return true;
}

}  // namespace velmora

#else

namespace velmora {
// Lets callers link and ask the same questions in a build with no game; the host is then null.
bool haveGame() { return false; }
std::unique_ptr<HostSide> makeGameHost() { return nullptr; }
bool setGameAnalyticsEndpoint(const std::string&) { return false; }
}  // namespace velmora

#endif

#if defined(VELMORA_WITH_GAME) && defined(VELMORA_HAVE_JAVA_HOST) && defined(VELMORA_GAME_LIBRARY)

#include <cstdarg>
#include <cstdio>

#include "host/velmora/options.h"
#include "host/velmora/stats.h"

namespace velmora {

namespace {

// JNI looks classes up with slashes, not dots.
constexpr const char* kDesktopHost = "org/vexel/lib/DesktopHost";

// Static methods of org.vexel.lib.DesktopHost, called on this thread (the drawing thread).
class JavaHost : public HostSide {
 public:
  // class_ is null if init() failed before finding the class, and then there is nothing to undo.
  // Otherwise the trace is ended here unless finish() was already called, and the class is
  // released last because finish() still needs it.
  ~JavaHost() override {
    if (!class_) return;
    if (!finished_) finish(nullptr);
    if (JNIEnv* env = vexel::JniHelper::getEnv()) env->DeleteGlobalRef(class_);
  }

  bool finish(std::string* error) override {
    // Set before anything can fail, so the destructor does not try a second time after an error.
    finished_ = true;
    JNIEnv* env = vexel::JniHelper::getEnv();
    jmethodID id = method("finish", "()Z");
    if (!env || !id) return setError(error, "DesktopHost.finish is missing: the trace may be incomplete");
    const jboolean ok = env->CallStaticBooleanMethod(class_, id);
    if (clearException("finish") || !ok)
      return setError(error, "writing the trace failed (the library's message is above)");
    return true;
  }

  // Finds the class, has it load the library, then configures it, in that order. Each step reports
  // its own reason and stops the rest; what was acquired up to then is released by the destructor.
  bool init(const JavaHostSettings& s, std::string* error) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    if (!env) return setError(error, "no Java VM is running");
    jclass local = vexel::JniHelper::findClass(env, kDesktopHost);
    if (!local) return setError(error, std::string("class ") + kDesktopHost + " not on the class path");
    // A local reference is good only for this thread and the current native frame, while class_ is
    // used by every later call, so it is made global.
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);

    jmethodID load = method("load", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!load) return setError(error, "DesktopHost.load missing");
    // An empty or null answer means loaded, other text is the reason for failure. If Java threw,
    // the result is null and `why` is empty as well, so the exception has to be checked too.
    const std::string why = string(env->CallStaticObjectMethod(class_, load, jstr(s.library)));
    if (clearException("load") || !why.empty()) return setError(error, "cannot load " + s.library + ": " + why);

    jmethodID configure =
        method("configure", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;JDLjava/lang/String;Z)Z");
    if (!configure) return setError(error, "DesktopHost.configure missing");
    // These arguments travel as C varargs, which nothing checks against the signature: the order
    // and the casts to jlong (J), jdouble (D) and jboolean (Z) must match it exactly. The strings
    // from jstr() are released by the clearException() that follows.
    const jboolean ok =
        env->CallStaticBooleanMethod(class_, configure, jstr(s.assets), jstr(s.writable), jstr(s.language),
                                     jlong(s.seed), jdouble(s.fixedStep), jstr(s.trace), jboolean(s.verbose));
    if (clearException("configure") || !ok) return setError(error, "cannot write the trace to " + s.trace);
    return true;
  }

  void start(int width, int height) override {
    width_ = width;
    height_ = height;
    call("surfaceCreated", "(II)V", jint(width), jint(height));
  }
  // First half of a surface loss; surfaceLost() is the second and announces a new surface of the
  // remembered size.
  void beforeSurfaceLoss() override { call("surfaceDestroyed", "()V"); }
  void surfaceLost() override { call("surfaceCreated", "(II)V", jint(width_), jint(height_)); }
  // The library's engine has the same draw switch as this program's director: a frame that no
  // `shot` reads skips drawing the scene; everything else in it runs as before.
  bool frame(bool drawScene) override {
    // False also when the method is missing or threw, so such a frame is counted as run but not as
    // drawn.
    lastDrew_ = callBoolean("drawFrame", "(Z)Z", jboolean(drawScene));
    ++frames_;
    return lastDrew_;
  }
  bool lastFrameDrewScene() override { return lastDrew_; }
  uint64_t framesRun() override { return frames_; }
  bool drawNow() override {
    // A failed draw leaves lastDrew_ as the last frame set it, and success does not count as
    // another frame.
    if (!callBoolean("drawNow", "()Z")) return false;
    lastDrew_ = true;
    return true;
  }
  // The game clock of the library's engine (this program's own stays at zero).
  double gameTime() override {
    JNIEnv* env = vexel::JniHelper::getEnv();
    jmethodID id = method("gameTime", "()D");
    if (!env || !id) return 0;
    const jdouble t = env->CallStaticDoubleMethod(class_, id);
    return clearException("gameTime") ? 0 : double(t);
  }
  void touchesBegin(const Touches& t) override { touches("touchBegin", t); }
  void touchesMove(const Touches& t) override { touches("touchMove", t); }
  void touchesEnd(const Touches& t) override { touches("touchEnd", t); }
  void backKey() override { call("backKey", "()V"); }
  void background() override { call("pause", "()V"); }
  void foreground() override { call("resume", "()V"); }
  void banner(const std::string& text) override { call("banner", "(Ljava/lang/String;)V", jstr(text)); }
  void adReady() override { call("adReady", "()V"); }
  void adShown() override { call("adShown", "()V"); }
  void shareDone() override { call("shareDone", "()V"); }

  // Fetches the counters from the library, formats them here and sends the text back, so that the
  // line lands in the library's own trace.
  void traceStats() override {
    JNIEnv* env = vexel::JniHelper::getEnv();
    jmethodID id = method("stats", "()[J");
    if (!env || !id) return;
    auto array = static_cast<jlongArray>(env->CallStaticObjectMethod(class_, id));
    // Fewer than five entries would make the copy below throw in Java. The order is fixed: nodes,
    // textures, texture bytes, effects, requests.
    if (clearException("stats") || !array || env->GetArrayLength(array) < 5) {
      std::fprintf(stderr, "velmora: --java-host: the library gave no stats\n");
      if (array) env->DeleteLocalRef(array);
      return;
    }
    jlong v[5] = {};
    env->GetLongArrayRegion(array, 0, 5, v);
    env->DeleteLocalRef(array);
    Stats st;
    st.nodes = std::size_t(v[0]);
    st.textures = std::size_t(v[1]);
    st.textureBytes = std::size_t(v[2]);
    st.effects = std::size_t(v[3]);
    st.requests = std::size_t(v[4]);
    st.rssKb = residentKb();  // the same process
    call("traceEvent", "(Ljava/lang/String;Ljava/lang/String;)V", jstr("stats"), jstr(formatStats(st)));
  }

 private:
  uint64_t frames_ = 0;
  bool lastDrew_ = false;
  bool finished_ = false;

  // The result is always false, so a failing path can store its message and return in one
  // statement.
  static bool setError(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
  }

  // Looks the method up anew on each call. Null means no VM, no class or no such method, and
  // callers must test for it.
  jmethodID method(const char* name, const char* sig) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    if (!env || !class_) return nullptr;
    jmethodID id = env->GetStaticMethodID(class_, name, sig);
    if (!id) {
      // A failed lookup leaves a Java exception pending, and most JNI functions must not be called
      // until it is cleared.
      env->ExceptionClear();
      std::fprintf(stderr, "velmora: --java-host: DesktopHost.%s%s missing\n", name, sig);
    }
    return id;
  }

  // A local reference to a Java string, released when the current call is over.
  jstring jstr(const std::string& text) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    jstring s = env ? vexel::JniHelper::newStringUTF(env, text) : nullptr;
    // Remembered here so that callers can create strings inside an argument list and never delete
    // them; releaseLocals() does it after the call.
    if (s) locals_.push_back(s);
    return s;
  }

  // Takes over `value`, which must be a Java string or null: it is copied, then deleted, and the
  // argument strings of the call go with it. Null gives an empty string.
  std::string string(jobject value) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    std::string out = value ? vexel::JniHelper::jstring2string(env, static_cast<jstring>(value)) : std::string();
    if (value) env->DeleteLocalRef(value);
    releaseLocals();
    return out;
  }

  void releaseLocals() {
    if (JNIEnv* env = vexel::JniHelper::getEnv())
      for (jstring s : locals_) env->DeleteLocalRef(s);
    locals_.clear();
  }

  // Ends every Java call, whether or not it threw, because the argument strings are released here.
  // That may come before the check, as JNI allows deleting local references while an exception is
  // pending. True means the call threw and its result must not be used.
  bool clearException(const char* what) {
    releaseLocals();
    JNIEnv* env = vexel::JniHelper::getEnv();
    if (!env || !env->ExceptionCheck()) return false;
    std::fprintf(stderr, "velmora: --java-host: DesktopHost.%s threw:\n", what);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
  }

  // `sig` alone tells JNI how to read the variable arguments, so each caller casts to the exact
  // JNI type it names.
  void call(const char* name, const char* sig, ...) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    jmethodID id = method(name, sig);
    if (!env || !id) {
      // The caller's jstr() arguments were created before this body began, so they have to be
      // released on this way out too.
      releaseLocals();
      return;
    }
    va_list args;
    va_start(args, sig);
    env->CallStaticVoidMethodV(class_, id, args);
    va_end(args);
    clearException(name);
  }

  bool callBoolean(const char* name, const char* sig, ...) {
    JNIEnv* env = vexel::JniHelper::getEnv();
    jmethodID id = method(name, sig);
    if (!env || !id) {
      releaseLocals();
      return false;
    }
    va_list args;
    va_start(args, sig);
    const jboolean result = env->CallStaticBooleanMethodV(class_, id, args);
    va_end(args);
    // The exception is tested first, since the returned value means nothing after a throw.
    return !clearException(name) && result == JNI_TRUE;
  }

  void touches(const char* name, const Touches& list) {
    // One Java call per finger, so an event with two touches arrives there as two events.
    for (const auto& [id, p] : list) call(name, "(IFF)V", jint(id), jfloat(p.x), jfloat(p.y));
  }

  // Global reference, null until init() has found the class.
  jclass class_ = nullptr;
  std::vector<jstring> locals_;
  int width_ = 0, height_ = 0;
};

}  // namespace

// An installed runner (bin/velmora) loads the library installed beside it (lib/libvelmora.so);
// a runner in the build tree loads the build's.
std::string gameLibraryPath() { return installedOrBuild(executablePath(), "lib/libvelmora.so", VELMORA_GAME_LIBRARY); }

std::unique_ptr<HostSide> makeJavaHost(const JavaHostSettings& settings, std::string* error) {
  auto host = std::make_unique<JavaHost>();
  // Dropping a host that is only partly set up is fine, as its destructor handles each stage
  // init() can stop at.
  if (!host->init(settings, error)) return nullptr;
  return host;
}

}  // namespace velmora

#else

namespace velmora {
std::string gameLibraryPath() { return ""; }
std::unique_ptr<HostSide> makeJavaHost(const JavaHostSettings&, std::string* error) {
  if (error) *error = "this build cannot play the game through a Java host (no game library or no JVM)";
  return nullptr;
}
}  // namespace velmora

#endif

namespace velmora {

// The built-in tour: the menu screens, then one level after another with a picture at each
// step. Each tap comes after its screen has switched input on (main screen 1.5 s, character
// selection 2 s after its transition began, level selection 1.5 s, the Spa 3.0 s and the other
// levels 2.0 s after they are built; a level change fades for 1.5 s).
std::string gameDemoScript() {
  std::string s = R"(# Built-in tour: the menu screens, then the Spa, the make-up and the dress-up.
wait 0.02
shot splash.png
wait 3
shot main-screen.png
stats
# the play button
tap 385 195
wait 4
shot character-selection.png
# the first girl's tap area
tap 391 792
wait 3
shot level-selection.png
stats
# the Spa picture
tap 385 735
wait 3.5
shot spa.png
# the sponge from the tool panel, rubbed over the face: the level takes one spot every half
# second, so the finger stays on each spot for 0.7 s, moving a little
down 215 75
wait 0.4
)";
  // Spots the foam covers, in design units.
  const int spots[][2] = {{318, 401}, {463, 386}, {539, 503}, {408, 607}, {330, 671}, {441, 462}, {260, 525}};
  // Seven moves of 0.1 s make the 0.7 s on each spot, longer than the half second between foam
  // steps. The x swings by 6 either way: 318 gives 324, 312, 324 and so on.
  for (const auto& p : spots) {
    for (int i = 0; i < 7; ++i) {
      s += "move " + std::to_string(p[0] + (i % 2 ? -6 : 6)) + " " + std::to_string(p[1]) + "\n";
      s += "wait 0.1\n";
    }
  }
  // The finger lifts at 254, one more swing left of the last spot (260 - 6), so a change to the
  // end of `spots` belongs here as well. The waits of 3.7 s after a level change cover the 1.5 s
  // fade and the 2.0 s before input, with 0.2 s to spare.
  s += R"(up 254 525
wait 0.5
shot spa-foam.png
# the setting panel's next button: the make-up level
tap 713 969
wait 3.7
shot makeup.png
# hair style 2, then lipstick 3
tap 706 520
wait 0.6
tap 616 130
wait 0.9
tap 710 493
wait 1.0
shot makeup-done.png
stats
# next again: the dress-up level, wearing that make-up
tap 713 969
wait 3.7
shot dressup.png
# a handbag from the first category, then a gown from the third
tap 702 652
wait 1.0
tap 58 250
wait 1.0
tap 702 502
wait 1.0
shot dressup-dressed.png
# done, then the level's own share button takes the photo
tap 711 860
wait 1.5
shot dressup-done.png
tap 140 969
wait 1.6
shot dressup-shared.png
stats
)";
  return s;
}

}  // namespace velmora
