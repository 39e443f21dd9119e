// Replacing a file atomically: whatever is planted in the folder (a symlink at the old fixed
// temporary name, a symlink at the target, files that look like temporaries) never gets
// written through, a failed write leaves the old file and no temporary behind, and the new
// file's mode follows the umask. Temporaries of writers that died go at the next write, those
// of live writers stay. OutputFile: a file written in pieces appears only when committed (a
// live one at its first flush, then growing in place), and streams (a device, stdout) report
// their failed writes.

#include "engine/base/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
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

// A process id that is certainly not running: a child that has exited and been reaped.
pid_t endedPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::string temporaryName(const std::string& base, long pid, const char* hex = "0123456789ab") {
  char name[256];
  std::snprintf(name, sizeof name, "%s.tmp-%ld-%s", base.c_str(), pid, hex);
  return name;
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
    if (std::string(c.linkName) != "data.bin") {
      EXPECT_TRUE(isSymlink(dir.file(c.linkName))) << "left alone";
    }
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
  std::string why;
  bool ok = true;
  ASSERT_TRUE(test::withFileSizeLimit(
      4, [&] { ok = writeFileAtomically(target, std::string("much longer than four bytes"), &why); }));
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

TEST(AtomicFile, TemporariesOfEndedWritersGoAtTheNextWriteAndNothingElse) {
  test::TempDir dir, outside;
  const pid_t ended = endedPid();
  const std::string target = dir.file("store");
  test::writeText(outside.file("victim"), "precious");
  struct Planted {
    std::string name;
    bool removed;
    const char* why;
  };
  const std::vector<Planted> planted = {
      {temporaryName("store", ended), true, "a writer that has ended"},
      {temporaryName("store", ::getppid()), false, "a live writer (another process)"},
      {temporaryName("store", ::getpid()), false, "this process's own (a write on another thread)"},
      {temporaryName("other", ended), false, "another target's"},
      {temporaryName("store", ended, "0123456789a"), false, "not a name this code makes (11 digits)"},
      {temporaryName("store", ended, "0123456789AB"), false, "not a name this code makes (upper case)"},
      {temporaryName("store", ended) + "x", false, "not a name this code makes (suffix)"},
      {"store.tmp-0123456789ab", false, "no process id: of unknown origin"},
      {"store.tmp", false, "no process id: of unknown origin"},
      {"store.bad", false, "not a temporary"},
  };
  for (const Planted& p : planted) test::writeText(dir.file(p.name), "x");
  const std::string link = temporaryName("store", ended, "00000000000f");
  ASSERT_EQ(::symlink(outside.file("victim").c_str(), dir.file(link).c_str()), 0);
  const std::string folder = temporaryName("store", ended, "0000000000ff");
  ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);

  std::string why;
  ASSERT_TRUE(writeFileAtomically(target, std::string("new"), &why)) << why;
  for (const Planted& p : planted) EXPECT_EQ(test::fileExists(dir.file(p.name)), !p.removed) << p.why;
  EXPECT_TRUE(isSymlink(dir.file(link))) << "only regular files are removed";
  EXPECT_EQ(test::readText(outside.file("victim")), "precious");
  struct stat st {};
  EXPECT_EQ(::stat(dir.file(folder).c_str(), &st), 0) << "only regular files are removed";
  EXPECT_EQ(removeStaleTemporaries(target), 0) << "nothing left to remove";

  // An OutputFile's open cleans up the same way, before its own temporary exists.
  test::writeText(dir.file(temporaryName("store", ended, "aaaaaaaaaaaa")), "x");
  OutputFile out;
  ASSERT_TRUE(out.open(target, {}, &why)) << why;
  EXPECT_FALSE(test::fileExists(dir.file(temporaryName("store", ended, "aaaaaaaaaaaa"))));
}

TEST(OutputFile, APieceByPieceFileAppearsOnlyWhenCommitted) {
  test::TempDir dir, outside;
  const std::string victim = outside.file("victim");
  test::writeText(victim, "precious");
  const std::string target = dir.file("trace.txt");
  ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);

  AtomicWriteOptions options;
  options.durable = false;
  std::string why;
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target, options, &why)) << why;
    EXPECT_FALSE(out.streaming());
    const std::string big(300000, 'b');  // more than the buffer holds
    EXPECT_TRUE(out.write(std::string("HEAD")));
    EXPECT_TRUE(out.write(big));
    EXPECT_TRUE(out.write(std::string("tail")));
    EXPECT_TRUE(out.writeAt(0, "head", 4));
    EXPECT_TRUE(isSymlink(target)) << "nothing replaced before commit";
    EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "the link and the temporary file";
    ASSERT_TRUE(out.commit(&why)) << why;
    EXPECT_EQ(test::readText(target), "head" + big + "tail");
  }
  EXPECT_FALSE(isSymlink(target)) << "the link is replaced, not written through";
  EXPECT_EQ(test::readText(victim), "precious");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"trace.txt"});

  // Discarded (or destroyed uncommitted): the old file stays, the temporary goes.
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target, options, &why)) << why;
    out.write(std::string("never seen"));
  }
  EXPECT_EQ(test::readText(target).substr(0, 4), "head");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"trace.txt"});
}

TEST(OutputFile, ALiveFileIsInPlaceFromItsFirstFlush) {
  // A live file: the target stays as it was until the first flush with bytes, is replaced then
  // (a planted link too, never written through) and from then on holds every flushed byte,
  // whether the writer commits, discards or simply stops.
  enum class End { Commit, Discard, Abandon };
  for (const End end : {End::Commit, End::Discard, End::Abandon}) {
    test::TempDir dir, outside;
    const std::string victim = outside.file("victim");
    test::writeText(victim, "precious");
    const std::string target = dir.file("trace.txt");
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
    AtomicWriteOptions options;
    options.durable = false;
    options.live = true;
    std::string why;
    auto out = std::make_unique<OutputFile>();
    ASSERT_TRUE(out->open(target, options, &why)) << why;
    EXPECT_TRUE(out->flush()) << "nothing to write yet";
    EXPECT_TRUE(isSymlink(target)) << "an empty flush replaces nothing";
    out->write(std::string("frame 1\n"));
    EXPECT_TRUE(isSymlink(target)) << "buffered bytes replace nothing";
    ASSERT_TRUE(out->flush());
    EXPECT_TRUE(out->published());
    EXPECT_FALSE(isSymlink(target));
    EXPECT_EQ(test::readText(target), "frame 1\n");
    out->write(std::string("frame 2\n"));
    EXPECT_EQ(test::readText(target), "frame 1\n") << "the second frame is not flushed yet";
    ASSERT_TRUE(out->flush());
    EXPECT_EQ(test::readText(target), "frame 1\nframe 2\n");
    out->write(std::string("tail\n"));
    switch (end) {
      case End::Commit:
        EXPECT_TRUE(out->commit(&why)) << why;
        EXPECT_EQ(test::readText(target), "frame 1\nframe 2\ntail\n");
        break;
      case End::Discard:
        out->discard();
        EXPECT_EQ(test::readText(target), "frame 1\nframe 2\n") << "flushed frames stay";
        break;
      case End::Abandon:
        out.reset();
        EXPECT_EQ(test::readText(target), "frame 1\nframe 2\n") << "flushed frames stay";
        break;
    }
    EXPECT_EQ(test::readText(victim), "precious");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"trace.txt"}) << "no temporary left";
  }
}

TEST(OutputFile, ALiveFileThatNeverFlushedLeavesTheTargetAlone) {
  test::TempDir dir;
  const std::string target = dir.file("trace.txt");
  test::writeText(target, "old run");
  AtomicWriteOptions options;
  options.live = true;
  std::string why;
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target, options, &why)) << why;
    out.write(std::string("never flushed"));
    out.discard();
  }
  EXPECT_EQ(test::readText(target), "old run");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"trace.txt"});
  // Committed without a flush of its own: put in place complete, as any replacement.
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target, options, &why)) << why;
    out.write(std::string("whole"));
    ASSERT_TRUE(out.commit(&why)) << why;
  }
  EXPECT_EQ(test::readText(target), "whole");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"trace.txt"});
}

TEST(OutputFile, FailedWritesAreReportedAtCommit) {
  test::TempDir dir;
  std::string why;
  // A stream: each write goes to the device, and its failure is the commit's.
  {
    OutputFile out;
    ASSERT_TRUE(out.open("/dev/full", {}, &why)) << why;
    EXPECT_TRUE(out.streaming());
    out.write(std::string("line\n"));
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(out.commit(&why));
    EXPECT_EQ(why, "write: No space left on device");
  }
  {
    OutputFile out;
    ASSERT_TRUE(out.open("/dev/null", {}, &why)) << why;
    EXPECT_TRUE(out.streaming());
    EXPECT_FALSE(out.writeAt(0, "x", 1)) << "a stream cannot be rewritten";
    out.write(std::string("fine"));
    EXPECT_TRUE(out.commit(&why)) << why;
  }
  // A replacement that runs out of room keeps the old file and leaves no temporary.
  const std::string target = dir.file("out.wav");
  test::writeText(target, "old");
  ASSERT_TRUE(test::withFileSizeLimit(1000, [&] {
    OutputFile out;
    ASSERT_TRUE(out.open(target, {}, &why)) << why;
    EXPECT_TRUE(out.write(std::string(800, 'a')));  // buffered
    out.write(std::string(100000, 'b'));
    EXPECT_FALSE(out.commit(&why));
    EXPECT_EQ(why.rfind("write temporary file: ", 0), 0u) << why;
  }));
  EXPECT_EQ(test::readText(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.wav"});
  // A folder that does not exist.
  OutputFile out;
  EXPECT_FALSE(out.open(dir.file("no/such/file"), {}, &why));
  EXPECT_EQ(why, "create temporary file: No such file or directory");
}

}  // namespace
}  // namespace vexel
