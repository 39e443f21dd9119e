#pragma once
// Fixture of the menu-screen tests: a fresh director on the fixed clock, the quiet audio
// backend, a temporary writable folder (the store file lives there), every game global at its
// process-start value and the design size set as the launch sets it.
//
// Assets: the generated asset kit (VELMORA_ASSET_DIR) when it has been built; otherwise a
// temporary folder with a plain 64 x 64 picture for every picture the menus name (768 x 1024
// for the full-screen ones) and short
// WAV sounds under the menus' sound names, so the same tests run either way. Tests never rely
// on picture sizes: where a hit test needs one, the test gives the node a known content size.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/store/user_default.h"
#include "game/app/MultiLanguage.h"
#include "game/app/globals.h"
#include "game/bridge/GoogleAnalytics.h"
#include "game/start/GameApplication.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace screentest {

using TempDir = vexel::test::TempDir;

using vexel::test::wavBytes;

inline bool writePicture(const std::string& path, int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0xff);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = unsigned(w);
  img.height = unsigned(h);
  img.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Every picture the menu screens name, and the levels' backgrounds.
inline std::vector<std::string> menuPictures() {
  std::vector<std::string> v = {"Default.png",
                                "RoundFadeTransition.png",
                                "Main_bg.png",
                                "Main_Play-back.png",
                                "Main_play.png",
                                "Main_multi.png",
                                "Main_soudnon.png",
                                "Main_soudnof.png",
                                "Main_micon.png",
                                "Main_micof.png",
                                "Complete_PopupBg.png",
                                "PopUp_Box.png",
                                "PopUp_Close.png",
                                "Level_BG_Ipad.png",
                                "previous_button.png",
                                "Main_English.png",
                                "Main_English1.png",
                                "Main_English2.png",
                                "Main_English3.png",
                                "Arabic.png",
                                "German.png",
                                "Spanish.png",
                                "French.png",
                                "Hindi.png",
                                "Japanese.png",
                                "Korean.png",
                                "Dutch.png",
                                "Russian.png",
                                "Chinese(Simplified).png",
                                "Spa_View_I_Pad.png",
                                "P3_background.png",
                                "dresss_up_I_Pad.png"};
  for (const char* g : {"Rachel", "Kaylee", "Kara", "Sarah"})
    for (int f = 1; f <= 2; ++f) v.push_back(std::string(g) + "_CH" + std::to_string(f) + ".png");
  for (int c = 1; c <= 4; ++c)
    for (int l = 1; l <= 3; ++l) v.push_back("LevelScreenChr_" + std::to_string(c) + "_" + std::to_string(l) + ".png");
  for (int i = 0; i <= 10; ++i) v.push_back("Language_" + std::to_string(i) + ".png");
  return v;
}

// Pictures that fill the design area (backgrounds, the popup's touch guard).
inline bool fullScreenPicture(const std::string& name) {
  for (const char* f : {"Default.png", "Main_bg.png", "Complete_PopupBg.png", "Level_BG_Ipad.png", "Spa_View_I_Pad.png",
                        "P3_background.png", "dresss_up_I_Pad.png"})
    if (name == f) return true;
  return false;
}

inline const char* const kMenuSounds[] = {"Other button.mp3", "PARTICLE 1.mp3", "velmora.mp3", "main screen.mp3"};

inline bool realAssetsPresent() {
#ifdef VELMORA_ASSET_DIR
  return std::filesystem::exists(std::string(VELMORA_ASSET_DIR) + "/Main_bg.png") &&
         std::filesystem::exists(std::string(VELMORA_ASSET_DIR) + "/Other button.mp3");
#else
  return false;
#endif
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<vexel::test::Harness>();
    // The application object (not launched): the screens reach it for the full-screen ad.
    app_ = std::make_unique<GameApplication>();
    vexel::AudioEngine::useDevice(nullptr);
    vexel::UserDefault::destroyInstance();
    if (realAssetsPresent()) {
      vexel::FileUtils::instance().setAssetRoot(VELMORA_ASSET_DIR);
    } else {
      for (const auto& p : menuPictures()) {
        const bool full = fullScreenPicture(p);
        writePicture(ownAssets_.file(p), full ? 768 : 64, full ? 1024 : 64);
      }
      for (const char* s : kMenuSounds) {
        std::ofstream out(ownAssets_.file(s), std::ios::binary);
        out << wavBytes(0.5);
      }
      vexel::FileUtils::instance().setAssetRoot(ownAssets_.path());
    }
    vexel::FileUtils::instance().setWritablePath(writable.path());
    vexel::Application::setCurrentLanguageCode("en");
    resetAllGlobals();
    resetMultiLanguageLog();
    resetAnalyticsEndpoint();
    My_ScreenSize = vexel::Size(768, 1024);
    LanguageID = 13;
  }
  void TearDown() override {
    harness_.reset();  // stops the engine context: the audio engine and the store go with it
    app_.reset();
    resetAllGlobals();
  }

  vexel::test::Harness& h() { return *harness_; }

  // Runs a new scene of screen class T and returns its layer (the scene has entered).
  template <class T>
  T* start() {
    vexel::Scene* s = T::scene();
    h().run(s);
    return layerOf<T>();
  }
  // The running scene's first layer as T (null when it is not a T).
  template <class T>
  T* layerOf() const {
    vexel::Scene* s = vexel::Director::getInstance()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(s->getChildren().front());
  }
  std::string runningName() const {
    vexel::Scene* s = vexel::Director::getInstance()->getRunningScene();
    return s ? s->contentName() : "";
  }

  // Trace queries: see tests/support/harness.h.
  std::vector<std::string> eventsOf(const std::string& kind) const { return harness_->eventsOf(kind); }
  double timeOf(const std::string& event) const { return harness_->timeOf(event); }
  int countOf(const std::string& event) const { return harness_->countOf(event); }
  bool traced(const std::string& e) const { return harness_->traced(e); }
  int countPrefix(const std::string& prefix) const { return harness_->countPrefix(prefix); }
  int indexOf(const std::string& event, int from = 0) const { return harness_->indexOf(event, from); }
  // Effects sounding now (playing and not muted) that play `file`.
  static int audible(const std::string& file) {
    int n = 0;
    for (const auto& e : vexel::AudioEngine::getInstance()->getPlayingEffects())
      n += e.file == file && !e.paused && e.volume > 0;
    return n;
  }
  static std::string java(const char* cls, const char* method, const char* sig, const char* args = "-") {
    return std::string("java ") + cls + "." + method + " " + sig + " " + args + " -> missing";
  }
  static std::string promo(const char* method, const char* args = "-") {
    return java("com/norvane/velmora/velmora", method, "()Lcom/norvane/velmora/velmora;", args);
  }
  // Advances to `seconds` after the scene entered (entered = `since`).
  void advanceTo(double seconds, double since = 0) {
    const double now = vexel::Director::getInstance()->getTotalTime() - since;
    if (seconds > now) h().advance(seconds - now);
  }

  TempDir writable;
  TempDir ownAssets_;
  std::unique_ptr<vexel::test::Harness> harness_;
  std::unique_ptr<GameApplication> app_;
};

}  // namespace screentest
