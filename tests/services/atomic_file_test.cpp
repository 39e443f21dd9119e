// Replacing a file atomically: whatever is planted in the folder (a symlink at the old fixed
// temporary name, a symlink at the target, files that look like temporaries) never gets
// written through, a failed write leaves the old file and no temporary behind, and the new
// file's mode follows the umask.

#include "engine/base/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/services/test_files.h"

namespace vexel {
namespace {

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(AtomicFile, PlantedLinksAreNeverWrittenThrough) {
  // Each case plants a symlink at `linkName` (relative to the folder) pointing to a victim file
  // outside it; the write must succeed and leave the victim as it was.
  struct Case {
    const char* what;
    const char* linkName;
    bool targetExists;
  };
  const Case cases[] = {
      {"a link at the old fixed temporary name", "data.bin.tmp", true},
      {"the same with no target yet", "data.bin.tmp", false},
      {"a link at the target itself", "data.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir outside, dir;
    const std::string victim = outside.file("victim.txt");
    test::writeText(victim, "precious");
    const std::string target = dir.file("data.bin");
    if (c.targetExists) test::writeText(target, "old");
    ASSERT_EQ(::symlink(victim.c_str(), dir.file(c.linkName).c_str()), 0);

    std::string why;
    ASSERT_TRUE(writeFileAtomically(target, std::string("new content"), &why)) << why;
    EXPECT_EQ(test::readText(victim), "precious");
    EXPECT_EQ(test::readText(target), "new content");
    EXPECT_FALSE(isSymlink(target)) << "the target is a file of its own now";
    if (std::string(c.linkName) != "data.bin") EXPECT_TRUE(isSymlink(dir.file(c.linkName))) << "left alone";
  }
}

TEST(AtomicFile, LeavesNoTemporaryAndReplacesTheWholeFile) {
  test::TempDir dir;
  const std::string target = dir.file("store");
  const std::string big(200000, 'x');
  for (const std::string& text : {std::string("first, longer content"), std::string("2nd"), big, std::string()}) {
    std::string why;
    ASSERT_TRUE(writeFileAtomically(target, text, &why)) << why;
    EXPECT_EQ(test::readText(target), text);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"store"});
  }
  const mode_t old = ::umask(027);
  ASSERT_TRUE(writeFileAtomically(target, std::string("m")));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndCleansUp) {
  test::TempDir dir;
  const std::string target = dir.file("store");
  test::writeText(target, "old");

  // A file size limit makes the write itself fail, also for root.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &before);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string why;
  const bool ok = writeFileAtomically(target, std::string("much longer than four bytes"), &why);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(why.rfind("write temporary file: ", 0), 0u) << why;
  EXPECT_EQ(test::readText(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"store"});

  // A folder that does not exist: nothing to create the temporary file in.
  EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/file"), std::string("x"), &why));
  EXPECT_EQ(why, "create temporary file: No such file or directory");
  // A folder at the target: the rename fails and the temporary file goes.
  ASSERT_EQ(::mkdir(dir.file("adir").c_str(), 0755), 0);
  EXPECT_FALSE(writeFileAtomically(dir.file("adir"), std::string("x"), &why));
  EXPECT_EQ(why.rfind("rename: ", 0), 0u) << why;
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"adir", "store"}));
}

}  // namespace
}  // namespace vexel
