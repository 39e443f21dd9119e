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
    harness_.reset();
    vexel::AudioEngine::destroyInstance();
    vexel::UserDefault::destroyInstance();
    resetAllGlobals();
  }

  vexel::test::Harness& h() { return *harness_; }
  // Trace events (without time stamps) of one kind, e.g. "java".
  std::vector<std::string> eventsOf(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : harness_->events())
      if (e.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(e);
    return out;
  }
  // Time stamp of the first trace line whose event (after the time) equals `event`; -1 if none.
  double timeOf(const std::string& event) const {
    for (const auto& line : harness_->trace()) {
      auto sp = line.find(' ');
      if (sp != std::string::npos && line.substr(sp + 1) == event) return std::stod(line.substr(0, sp));
    }
    return -1;
  }
  int countOf(const std::string& event) const {
    int n = 0;
    for (const auto& e : harness_->events()) n += e == event;
    return n;
  }

  TempDir assets;
  TempDir writable;
  std::unique_ptr<vexel::test::Harness> harness_;
};

}  // namespace gametest
