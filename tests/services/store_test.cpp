// Key-value store: round trips, damaged files, and flushes cut short by SIGKILL.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/thread_queue.h"
#include "engine/store/user_default.h"
#include "tests/services/test_files.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefault::destroyInstance();
    FileUtils::instance().setWritablePath(dir_.path());
    Trace::instance().clearCaptured();
    Trace::instance().setCapture(true);
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    Trace::instance().setCapture(false);
    Trace::instance().clearCaptured();
  }
  std::string storePath() const { return dir_.file(UserDefault::kFileName); }
  bool traced(const std::string& tail) const {
    for (const auto& line : Trace::instance().captured())
      if (line.size() >= tail.size() && line.compare(line.find(' ') + 1, std::string::npos, tail) == 0) return true;
    return false;
  }
  test::TempDir dir_;
};

TEST_F(StoreTest, ValuesSurviveAFlushAndAReload) {
  auto* s = UserDefault::getInstance();
  EXPECT_FALSE(s->getBoolForKey("IsLocalAppLanguage"));
  EXPECT_EQ(s->getIntegerForKey("MyMultiLanguageID"), 0);
  EXPECT_EQ(s->getIntegerForKey("MyMultiLanguageID", 7), 7);
  s->setBoolForKey("IsLocalAppLanguage", true);
  s->setIntegerForKey("MyMultiLanguageID", 54);
  s->setIntegerForKey("negative", -2147483647 - 1);
  s->setBoolForKey("isAdColonyAdAvailable", false);
  EXPECT_TRUE(s->flush());
  UserDefault::destroyInstance();

  s = UserDefault::getInstance();
  EXPECT_FALSE(s->loadedFromDamagedFile());
  EXPECT_TRUE(s->getBoolForKey("IsLocalAppLanguage"));
  EXPECT_EQ(s->getIntegerForKey("MyMultiLanguageID"), 54);
  EXPECT_EQ(s->getIntegerForKey("negative"), -2147483647 - 1);
  EXPECT_TRUE(s->hasKey("isAdColonyAdAvailable"));
  EXPECT_FALSE(s->getBoolForKey("isAdColonyAdAvailable", true));
  EXPECT_TRUE(traced("store bool IsLocalAppLanguage=true"));
  EXPECT_TRUE(traced("store int MyMultiLanguageID=54"));
  EXPECT_TRUE(traced("store bool isAdColonyAdAvailable=false"));
  EXPECT_TRUE(traced("store flush"));
}

TEST_F(StoreTest, UnflushedChangesAreWrittenWhenTheStoreCloses) {
  UserDefault::getInstance()->setIntegerForKey("k", 3);
  UserDefault::destroyInstance();
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k"), 3);
}

TEST(StoreFormat, AnyKeyRoundTrips) {
  UserDefault::Entries in;
  in["plain_Key.1-x"] = {'i', 42};
  in["with space"] = {'b', 1};
  in["line\nbreak %41 and \"quotes\""] = {'i', -5};
  in[""] = {'b', 0};
  in["\xE4\xB8\xAD\xE6\x96\x87"] = {'i', 2147483647};
  const std::string text = UserDefault::encode(in);
  UserDefault::Entries out;
  std::string error;
  ASSERT_TRUE(UserDefault::decode(text, out, &error)) << error;
  EXPECT_EQ(in, out);
}

// The checksum catches every change of a single byte, wherever it is.
TEST(StoreFormat, EverySingleByteChangeIsDetected) {
  UserDefault::Entries entries{{"IsLocalAppLanguage", {'b', 1}}, {"MyMultiLanguageID", {'i', 54}}, {"x y", {'i', -7}}};
  const std::string good = UserDefault::encode(entries);
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int delta : {1, 0x20, 0x80}) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ delta);
      UserDefault::Entries out;
      EXPECT_FALSE(UserDefault::decode(damaged, out)) << "byte " << at << " ^ " << delta;
      EXPECT_TRUE(out.empty());
    }
  }
}

// The CRC-32 of the trailer, computed bit by bit as the store always has (reflected polynomial
// 0xEDB88320, all ones in and out): the values in files already on players' devices.
uint32_t referenceCrc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// The trailer's checksum covers every byte before it and keeps its historical values, and a file
// written by an earlier build loads.
TEST(StoreFormat, TrailerChecksumKeepsItsValues) {
  EXPECT_EQ(referenceCrc32("123456789"), 0xCBF43926u);  // the reference itself is CRC-32
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  const std::vector<UserDefault::Entries> tables = {
      {},
      {{"IsLocalAppLanguage", {'b', 1}}, {"MyMultiLanguageID", {'i', 19}}},
      {{allBytes, {'i', -2147483647 - 1}}, {"", {'b', 0}}, {"x y", {'i', 2147483647}}},
      [] {
        UserDefault::Entries many;
        for (int i = 0; i < 500; ++i) many["key" + std::to_string(i)] = {'i', i * 7919};
        return many;
      }(),
  };
  for (const auto& entries : tables) {
    const std::string text = UserDefault::encode(entries);
    SCOPED_TRACE(text.substr(0, 60));
    const std::size_t trailer = text.rfind("end ");
    ASSERT_NE(trailer, std::string::npos);
    char expected[32];
    std::snprintf(expected, sizeof expected, "end %zu %08x\n", entries.size(), referenceCrc32(text.substr(0, trailer)));
    EXPECT_EQ(text.substr(trailer), expected);
  }

  // Exactly as an earlier build wrote it after the player picked a language.
  const std::string older = "VEXEL-STORE 1\nb IsLocalAppLanguage 1\ni MyMultiLanguageID 19\nend 2 5aa0c1d0\n";
  UserDefault::Entries out;
  std::string error;
  ASSERT_TRUE(UserDefault::decode(older, out, &error)) << error;
  EXPECT_EQ(out, (UserDefault::Entries{{"IsLocalAppLanguage", {'b', 1}}, {"MyMultiLanguageID", {'i', 19}}}));
  EXPECT_EQ(UserDefault::encode(out), older);
}

// Every damaged file reads as an empty store with a warning, is moved aside, and is replaced by
// a good file at the next flush.
TEST_F(StoreTest, DamagedFilesReadAsEmptyAndAreReplacedAtFlush) {
  UserDefault::Entries entries{{"IsLocalAppLanguage", {'b', 1}}, {"MyMultiLanguageID", {'i', 54}}};
  const std::string good = UserDefault::encode(entries);
  std::vector<std::pair<std::string, std::string>> cases = {
      {"garbage", "\x01\x02 this is not a store \xff\n"},
      {"empty", ""},
      {"header only", "VEXEL-STORE 1\n"},
      {"bit flip in a value",
       [&] {
         std::string t = good;
         t[t.find("54")] = '5' + 1;
         return t;
       }()},
      {"entry appended after the trailer", good + "i extra 1\n"},
      {"wrong count",
       [&] {
         std::string t = good;
         t[t.rfind("end 2")] = 'e';
         t.replace(t.rfind("end 2"), 5, "end 3");
         return t;
       }()},
  };
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    cases.push_back({"truncated to " + std::to_string(cut), good.substr(0, cut)});

  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    UserDefault::destroyInstance();
    Trace::instance().clearCaptured();
    std::remove((storePath() + ".bad").c_str());
    test::writeText(storePath(), text);
    auto* s = UserDefault::getInstance();
    EXPECT_TRUE(s->loadedFromDamagedFile());
    EXPECT_FALSE(s->getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(s->getIntegerForKey("MyMultiLanguageID"), 0);
    EXPECT_FALSE(Trace::instance().capturedWarnings().empty());
    EXPECT_EQ(test::readText(storePath() + ".bad"), text) << "the damaged file is kept aside";
    s->setIntegerForKey("after", 1);
    ASSERT_TRUE(s->flush());
    UserDefault::Entries back;
    std::string error;
    ASSERT_TRUE(UserDefault::readFile(storePath(), back, &error)) << error;
    EXPECT_EQ(back.size(), 1u);
    EXPECT_EQ(back["after"].value, 1);
  }
}

TEST_F(StoreTest, AFailedFlushKeepsTheValuesAndTheOldFile) {
  auto* s = UserDefault::getInstance();
  s->setIntegerForKey("k", 1);
  ASSERT_TRUE(s->flush());
  const std::string before = test::readText(storePath());
  // A file size limit makes the write fail (also for root, whom permissions do not stop).
  bool flushed = true;
  ASSERT_TRUE(test::withFileSizeLimit(1, [&] {
    s->setIntegerForKey("k", 2);
    flushed = s->flush();
  }));
  EXPECT_FALSE(flushed);
  EXPECT_TRUE(traced("store flush failed")) << "the trace says the values were not saved";
  EXPECT_EQ(test::readText(storePath()), before);
  EXPECT_EQ(s->getIntegerForKey("k"), 2);
  Trace::instance().clearCaptured();
  EXPECT_TRUE(s->flush());
  EXPECT_TRUE(traced("store flush"));
  EXPECT_FALSE(traced("store flush failed"));
  UserDefault::destroyInstance();
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k"), 2);
}

TEST_F(StoreTest, ALinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
  test::TempDir outside;
  const std::string victim = outside.file("victim");
  test::writeText(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), (storePath() + ".tmp").c_str()), 0);
  auto* s = UserDefault::getInstance();
  s->setIntegerForKey("k", 7);
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(test::readText(victim), "precious");
  UserDefault::Entries back;
  std::string error;
  ASSERT_TRUE(UserDefault::readFile(storePath(), back, &error)) << error;
  EXPECT_EQ(back["k"].value, 7);
}

// A child process flushes state after state; the parent kills it at random moments. The file
// must always hold a complete state: the last one the child reported done, or the one it was
// writing when it died. States differ in size so a torn write could not pass for a good one.
// The temporary file a killed child leaves is removed by the next child's first flush, so
// leftovers never pile up: at most the last killed child's one is there.
TEST_F(StoreTest, SigkillDuringFlushesNeverLeavesAPartialState) {
  std::mt19937 rng(12345);
  const int kRounds = 300;
  int64_t confirmed = 0;  // last state the file is known to hold
  int newerThanReported = 0, progressed = 0;
  double flushUs = 1500;  // running estimate of one flush
  auto checkState = [](const UserDefault::Entries& e, int64_t counter) {
    if (counter == 0) return e.empty();
    auto get = [&](const std::string& k) {
      auto it = e.find(k);
      return it == e.end() ? INT64_MIN : it->second.value;
    };
    if (get("a") != counter * 7 || get("b") != counter % 2) return false;
    for (int j = 0; j < 40; ++j) {
      const bool present = e.count("pad" + std::to_string(j)) != 0;
      if (present != (j < counter % 40)) return false;
    }
    return true;
  };

  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Trace::instance().setCapture(false);
      UserDefault::destroyInstance();
      auto* s = UserDefault::getInstance();
      const int64_t ready = -1;
      if (::write(fds[1], &ready, sizeof ready) != sizeof ready) ::_exit(4);
      for (int64_t i = s->getIntegerForKey("counter") + 1;; ++i) {
        s->setIntegerForKey("counter", int(i));
        s->setIntegerForKey("a", int(i * 7));
        s->setBoolForKey("b", i % 2);
        for (int j = 0; j < 40; ++j) {
          const std::string key = "pad" + std::to_string(j);
          if (j < i % 40) {
            s->setIntegerForKey(key.c_str(), j);
          } else {
            s->deleteValueForKey(key.c_str());
          }
        }
        if (!s->flush()) ::_exit(3);
        if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
      }
    }
    ::close(fds[1]);
    int64_t first = 0;  // the child is loaded and about to flush: kill it from now on
    ASSERT_EQ(::read(fds[0], &first, sizeof first), ssize_t(sizeof first));
    ASSERT_EQ(first, -1);
    // Kill within about three flushes, whatever a flush costs on this machine (sanitizers,
    // slow disks): the estimate follows the flushes seen so far.
    const int delayUs = std::uniform_int_distribution<int>(0, int(3 * flushUs))(rng);
    const auto killedAfter = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited by itself with " << WEXITSTATUS(status);
    const double livedUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - killedAfter).count();
    int64_t reported = confirmed, v;
    while (::read(fds[0], &v, sizeof v) == sizeof v) reported = v;
    ::close(fds[0]);
    if (reported > confirmed) flushUs = 0.8 * flushUs + 0.2 * (livedUs / double(reported - confirmed));

    UserDefault::Entries e;
    std::string error;
    int64_t counter = 0;
    if (test::fileExists(storePath())) {
      ASSERT_TRUE(UserDefault::readFile(storePath(), e, &error)) << "round " << round << ": " << error;
      counter = e.count("counter") ? e["counter"].value : 0;
    }
    ASSERT_TRUE(counter == reported || counter == reported + 1)
        << "round " << round << ": file holds " << counter << ", child reported " << reported;
    ASSERT_TRUE(checkState(e, counter)) << "round " << round << ": state " << counter << " is not complete";
    int temporaries = 0;
    if (DIR* d = ::opendir(dir_.path().c_str())) {
      const std::string prefix = std::string(UserDefault::kFileName) + ".tmp-";
      while (dirent* entry = ::readdir(d)) temporaries += std::string(entry->d_name).rfind(prefix, 0) == 0;
      ::closedir(d);
    }
    ASSERT_LE(temporaries, 1) << "round " << round << ": temporary files of killed writers pile up";
    if (counter == reported + 1) ++newerThanReported;
    if (counter > confirmed) ++progressed;
    confirmed = counter;
  }
  std::printf(
      "[ crash    ] %d kills, %d with progress, %d caught between rename and report, final state %lld, "
      "one flush about %.0f us\n",
      kRounds, progressed, newerThanReported, static_cast<long long>(confirmed), flushUs);
  EXPECT_GT(progressed, kRounds / 3) << "the kills should mostly land after some flushes";
}

// Callers on other threads hand their store work to the drawing thread; stray direct calls
// from other threads are still safe (run under TSan).
TEST_F(StoreTest, OtherThreadsPostToTheDrawingThread) {
  test::Harness h;
  auto* s = UserDefault::getInstance();
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        DrawThreadQueue::instance().post(
            [t, i] { UserDefault::getInstance()->setIntegerForKey(("posted" + std::to_string(t)).c_str(), i); });
        s->setIntegerForKey(("direct" + std::to_string(t)).c_str(), i);  // guarded by the store's mutex
      }
    });
  }
  go = true;
  for (int f = 0; f < 50; ++f) {
    h.frames(1);
    s->getIntegerForKey("direct0");
  }
  for (auto& th : threads) th.join();
  h.frames(1);
  ASSERT_TRUE(s->flush());
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(s->getIntegerForKey(("posted" + std::to_string(t)).c_str()), 199);
    EXPECT_EQ(s->getIntegerForKey(("direct" + std::to_string(t)).c_str()), 199);
  }
}

}  // namespace
}  // namespace vexel
