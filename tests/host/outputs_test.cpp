// The temporary writable folder of scripted runs: private, fresh each time, removed whole.

#include "host/velmora/outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora-tmpfolder-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(TemporaryFolderTest, IsPrivateFreshAndRemovedWithWhatItHolds) {
  // Something outside the folder that a link inside it points at: it must survive the removal.
  const fs::path outside = root_ / "keep.txt";
  std::ofstream(outside) << "precious";
  std::string first;
  {
    TemporaryFolder a, b;
    std::string error;
    ASSERT_TRUE(a.create(root_.c_str(), "velmora-writable-", error)) << error;
    ASSERT_TRUE(b.create(root_.c_str(), "velmora-writable-", error)) << error;
    first = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(fs::path(a.path()).parent_path(), root_);
    EXPECT_EQ(fs::path(a.path()).filename().string().rfind("velmora-writable-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "only this user may enter it";
    EXPECT_TRUE(fs::is_empty(a.path()));
    fs::create_directories(fs::path(a.path()) / "sub");
    std::ofstream(fs::path(a.path()) / "sub" / "UserDefault.store") << "x";
    fs::create_symlink(outside, fs::path(a.path()) / "link");
  }
  EXPECT_FALSE(fs::exists(first));
  std::ifstream in(outside);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
}

// $TMPDIR is used only when it is an absolute path to a folder; otherwise /tmp.
TEST_F(TemporaryFolderTest, FallsBackToTmpForAnUnusableTmpdir) {
  std::ofstream(root_ / "a-file") << "x";
  const std::string file = (root_ / "a-file").string(), missing = (root_ / "missing").string();
  for (const char* tmpDir : {static_cast<const char*>(nullptr), "", "relative/dir", file.c_str(), missing.c_str()}) {
    SCOPED_TRACE(tmpDir ? tmpDir : "(unset)");
    TemporaryFolder t;
    std::string error;
    ASSERT_TRUE(t.create(tmpDir, "velmora-writable-test-", error)) << error;
    EXPECT_EQ(fs::path(t.path()).parent_path(), fs::path("/tmp"));
  }
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(TemporaryFolderTest, AFolderThatCannotBeMadeIsAnError) {
  TemporaryFolder t;
  std::string error;
  // mkdtemp fails: the name leads into a folder that does not exist.
  EXPECT_FALSE(t.create(root_.c_str(), "no/such/velmora-writable-", error));
  EXPECT_NE(error.find("cannot create a temporary folder in " + root_.string()), std::string::npos) << error;
  EXPECT_TRUE(t.path().empty());
}

}  // namespace
}  // namespace velmora
