#pragma once
// Shared fixture of the application-core and bridge tests: a fresh director on the fixed
// clock (tests/support/harness.h), a temporary asset folder and a temporary writable folder
// (the store file lives there), the quiet audio backend, and every game global back at its
// process-start value.

#include <gtest/gtest.h>

#include <cstdint>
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
#include "engine/store/user_default.h"
#include "game/app/MultiLanguage.h"
#include "game/app/globals.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace gametest {

using TempDir = vexel::test::TempDir;

using vexel::test::wavBytes;

// A MultiLanguage.plist: each key maps to `count` strings "<key>#<id>".
inline std::string dictionaryPlist(const std::vector<std::pair<std::string, int>>& keys) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, count] : keys) {
    s += "  <key>" + key + "</key>\n  <array>\n";
    for (int i = 0; i < count; ++i) s += "    <string>" + key + "#" + std::to_string(i) + "</string>\n";
    s += "  </array>\n";
  }
  s += "</dict>\n</plist>\n";
  return s;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<vexel::test::Harness>();
    vexel::AudioEngine::useDevice(nullptr);
    vexel::UserDefault::destroyInstance();
    vexel::FileUtils::instance().setAssetRoot(assets.path());
    vexel::FileUtils::instance().setWritablePath(writable.path());
    vexel::Application::setCurrentLanguageCode("en");
    resetAllGlobals();
    resetMultiLanguageLog();
    My_ScreenSize = vexel::Size(768, 1024);
  }
  void TearDown() override {
    harness_.reset();  // stops the engine context: the audio engine and the store go with it
    resetAllGlobals();
  }

  vexel::test::Harness& h() { return *harness_; }
  // Trace queries: see tests/support/harness.h.
  std::vector<std::string> eventsOf(const std::string& kind) const { return harness_->eventsOf(kind); }
  double timeOf(const std::string& event) const { return harness_->timeOf(event); }
  int countOf(const std::string& event) const { return harness_->countOf(event); }

  TempDir assets;
  TempDir writable;
  std::unique_ptr<vexel::test::Harness> harness_;
};

}  // namespace gametest
