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
  for (const auto& p : spots) {
    for (int i = 0; i < 7; ++i) {
      s += "move " + std::to_string(p[0] + (i % 2 ? -6 : 6)) + " " + std::to_string(p[1]) + "\n";
      s += "wait 0.1\n";
    }
  }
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
