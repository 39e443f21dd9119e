#include "host/velmora/game_host.h"

#ifdef VELMORA_WITH_GAME

#include "engine/jni/jni_helper.h"
#include "game/bridge/AndroidJNI.h"
#include "game/bridge/AndroidJNI_exports.h"
#include "game/bridge/GoogleAnalytics.h"

namespace velmora {

namespace {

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
      if (value) env->DeleteLocalRef(value);
      return;
    }
    velmora_banner_text(text.c_str());
  }

  void adReady() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv()) return Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(env, nullptr);
    velmora_ad_ready();
  }

  void adShown() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv()) return Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(env, nullptr);
    velmora_ad_shown();
  }

  void shareDone() override {
    if (JNIEnv* env = vexel::JniHelper::getEnv()) return Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(env, nullptr);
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
bool haveGame() { return false; }
std::unique_ptr<HostSide> makeGameHost() { return nullptr; }
bool setGameAnalyticsEndpoint(const std::string&) { return false; }
}  // namespace velmora

#endif

namespace velmora {

// Splash, main screen, character selection, level selection, with a picture of each. The
// splash lasts a single frame; each tap comes after the screen has switched its input on (main
// screen 1.5 s, character selection 2 s after its transition began, level selection 1.5 s).
const char* const kGameDemoScript = R"(# Built-in walk through the menu screens.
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
)";

}  // namespace velmora
