// Where files go: the XDG rules for the per-user folder, FileUtils asking the platform for the
// app's folder, and the fallback when nothing is known.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/file_utils.h"
#include "engine/desktop/desktop.h"

namespace vexel::desktop {
namespace {

// The rows walk the fallback order: an absolute XDG value wins, otherwise an absolute home gets
// "/.local/share" appended, otherwise the result is empty. A null stands for an unset variable.
TEST(XdgFolders, DataHomeThenHomeAbsoluteOnly) {
  struct Case {
    const char* app;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"game", "/x/data", "/home/p", "/x/data/game"},
      {"game", nullptr, "/home/p", "/home/p/.local/share/game"},
      {"game", "", "/home/p", "/home/p/.local/share/game"},
      {"game", "relative", "/home/p", "/home/p/.local/share/game"},  // relative values are ignored
      {"game", "relative", nullptr, ""},
      {"game", nullptr, "also/relative", ""},
      {"", "/x/data", "/home/p", ""},  // no app name, no folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(XdgFolders::folderFor(c.app, c.xdg, c.home), c.expected)
        << c.app << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// Joins strings and creates nothing, so a folder found on disk afterwards was made by FileUtils.
class FixedFolders : public platform::Folders {
 public:
  explicit FixedFolders(std::string base) : base_(std::move(base)) {}
  std::string writableFolder(const std::string& app) const override { return base_ + "/" + app; }

 private:
  std::string base_;
};

// The backends and FileUtils are shared by the whole process, so each test swaps in its own folder
// backend and TearDown puts the state back.
class WritableFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::backends();
    // Process id plus fixture address keeps test processes running side by side out of each
    // other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("vexel-folders-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(dir_);
    // Changing one member of a copy leaves the other backends as they were.
    platform::Backends b = saved_;
    b.folders = std::make_shared<FixedFolders>(dir_.string());
    platform::setBackends(b);
    fu_.setWritablePath("");
  }
  void TearDown() override {
    platform::setBackends(saved_);
    fu_.setAppName("");
    fu_.setWritablePath("");
    std::filesystem::remove_all(dir_);
  }
  FileUtils& fu_ = FileUtils::instance();
  platform::Backends saved_;
  std::filesystem::path dir_;
};

TEST_F(WritableFolderTest, TheAppNameGivesThePlatformFolderWhichIsCreated) {
  fu_.setAppName("some-app");
  const std::string path = fu_.getWritablePath();
  EXPECT_EQ(path, dir_.string() + "/some-app/");
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(WritableFolderTest, AFolderSetByTheHostWins) {
  fu_.setAppName("some-app");
  fu_.setWritablePath((dir_ / "chosen").string());
  EXPECT_EQ(fu_.getWritablePath(), (dir_ / "chosen").string() + "/");
  // The app's platform folder is not even created when the host has chosen one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "some-app"));
}

TEST_F(WritableFolderTest, WithoutAUsableNameOrBackendFilesGoToTheWorkingFolder) {
  // The fake backend would accept these names and join them to its base, so "./" here shows that
  // FileUtils itself turns them down.
  for (const char* name : {"", "../escape", "a/b"}) {
    fu_.setAppName(name);
    EXPECT_EQ(fu_.getWritablePath(), "./") << name;
  }
  fu_.setAppName("some-app");
  platform::Backends none = saved_;
  none.folders = nullptr;
  platform::setBackends(none);
  EXPECT_EQ(fu_.getWritablePath(), "./");
  // SetUp removed this folder and did not recreate it, so its absence shows that none of the calls
  // above made one.
  EXPECT_FALSE(std::filesystem::exists(dir_));
}

}  // namespace
}  // namespace vexel::desktop
