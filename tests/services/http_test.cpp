// Web client against a local server: the kinds of reply, the target kept alive, the bounded
// queue, shutdown with transfers in flight, and a soak of 10,000 requests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/thread_queue.h"
#include "engine/network/http_client.h"
#include "tests/services/test_files.h"
#include "tests/services/test_http_server.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

using Clock = std::chrono::steady_clock;

// gcc says so with __SANITIZE_*__, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXEL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(VEXEL_TEST_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Reply {
  std::string tag;
  long code = -1;
  bool ok = false;
  std::string data;
  std::string error;
  std::thread::id thread;
};

// A callback target that counts the live instances, standing in for a screen's layer.
class Target : public Ref {
 public:
  Target() { ++alive; }
  ~Target() override { --alive; }
  static int alive;
};
int Target::alive = 0;

// A transfer timeout that a reply from the local test server never reaches, however busy the
// machine: longer than ctest's own limit for one test, so only a timeout a test sets itself
// can end a transfer early.
constexpr std::chrono::milliseconds kGenerous(std::chrono::minutes(10));

// How long a wait for the worker threads may take before it is reported as a hang. No check
// of speed: a wait ends on the event it waits for, this only turns a hang into a failure with
// a message before ctest's 300 s limit kills the test without one.
constexpr std::chrono::seconds kHangLimit(240);

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpClient::destroyInstance();
    h_ = std::make_unique<test::Harness>();
    client_ = HttpClient::getInstance();
    HttpClientSettings s;
    // Generous: a timeout is only what a test expects where it sets a short one itself, and
    // a loaded machine must not turn a reply into a timeout.
    s.connectTimeout = kGenerous;
    s.totalTimeout = kGenerous;
    client_->setSettings(s);
    baselineRefs_ = Ref::liveObjects();
  }
  void TearDown() override {
    HttpClient::destroyInstance();
    h_.reset();
  }

  void get(const std::string& url, const std::string& tag, Ref* target = nullptr) {
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setTag(tag);
    request->setResponseCallback(target, [this](HttpClient*, HttpResponse* r) {
      Reply rep;
      rep.tag = r->getHttpRequest()->getTag();
      rep.code = r->getResponseCode();
      rep.ok = r->isSucceed();
      rep.data.assign(r->getResponseData()->begin(), r->getResponseData()->end());
      rep.error = r->getErrorBuffer();
      rep.thread = std::this_thread::get_id();
      replies_.push_back(rep);
    });
    client_->send(request);
    request->release();
  }

  // Runs frames until `done`. Replies come from worker threads through the drawing-thread
  // queue, so between frames this waits for the queue to hold work (a reply, or the refusal a
  // full queue posts) rather than for a time; `done` is checked after every frame.
  template <class F>
  ::testing::AssertionResult pumpUntil(F done) {
    const auto limit = Clock::now() + kHangLimit;
    while (!done()) {
      if (Clock::now() > limit)
        return ::testing::AssertionFailure()
               << "hang: still waiting after " << kHangLimit.count() << " s with " << replies_.size() << " replies, "
               << HttpClient::requestsInFlight() << " requests in flight";
      while (DrawThreadQueue::instance().pending() == 0 && !done() && Clock::now() <= limit)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      h_->frames(1);
    }
    return ::testing::AssertionSuccess();
  }
  const Reply* reply(const std::string& tag) const {
    for (const auto& r : replies_)
      if (r.tag == tag) return &r;
    return nullptr;
  }

  test::TestHttpServer server_;
  std::unique_ptr<test::Harness> h_;
  HttpClient* client_ = nullptr;
  std::vector<Reply> replies_;
  std::size_t baselineRefs_ = 0;
};

TEST_F(HttpTest, EveryKindOfReplyArrivesOnceOnTheDrawingThread) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::TestHttpServer::closedPort()) + "/ok";
  const std::string https = "https://127.0.0.1:" + std::to_string(server_.port()) + "/ok";
  struct Case {
    std::string tag, url;
    long code;
    bool ok;
    std::string data, error;
  };
  const std::vector<Case> cases = {
      {"ok", server_.url("/ok"), 200, true, "hello", ""},
      {"404", server_.url("/status/404"), 404, false, "status 404", "HTTP status 404"},
      {"500", server_.url("/status/500"), 500, false, "status 500", "HTTP status 500"},
      {"refused", refused, 0, false, "", "connect"},
      {"stall", server_.url("/stall"), 0, false, "", "timed out"},  // sent last, with a short timeout
      {"huge", server_.url("/huge"), 0, false, "", "reply larger than 1048576 bytes"},
      {"huge-stream", server_.url("/huge-stream"), 0, false, "", "reply larger than 1048576 bytes"},
      {"garbage", server_.url("/garbage"), 0, false, "", ""},
      {"closed", server_.url("/close"), 0, false, "", "mpty reply"},
      {"tls", https, 0, false, "", "SSL"},
      {"ftp", "ftp://127.0.0.1/file", 0, false, "", "only http:// and https://"},
      {"not a url", "no scheme at all", 0, false, "", "only http:// and https://"},
  };
  h_->clearTrace();
  for (const auto& c : cases)
    if (c.tag != "stall") get(c.url, c.tag);
  EXPECT_TRUE(replies_.empty()) << "no callback may run inside send()";
  EXPECT_EQ(HttpClient::requestsInFlight(), cases.size() - 1);
  ASSERT_TRUE(pumpUntil([&] { return replies_.size() >= cases.size() - 1; }));
  // The stalled request is the one whose timeout is under test: a short one, set for it alone.
  HttpClientSettings s = client_->getSettings();
  s.totalTimeout = std::chrono::milliseconds(300);
  client_->setSettings(s);
  get(server_.url("/stall"), "stall");
  ASSERT_TRUE(pumpUntil([&] { return replies_.size() >= cases.size(); }));
  h_->frames(3);
  EXPECT_EQ(replies_.size(), cases.size());
  EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const Reply* r = reply(c.tag);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(r->ok, c.ok);
    EXPECT_EQ(r->data, c.data);
    if (c.ok) {
      EXPECT_EQ(r->error, "");
    } else {
      EXPECT_FALSE(r->error.empty());
      EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
    }
    EXPECT_EQ(r->thread, std::this_thread::get_id());
    EXPECT_TRUE(h_->traced("http GET " + c.url + " tag=\"" + c.tag + "\""));
    EXPECT_TRUE(h_->traced("http reply " + std::to_string(c.code) + " tag=\"" + c.tag + "\""));
  }
  EXPECT_EQ(server_.requestsFor("/ok"), 1);
}

TEST_F(HttpTest, TheRequestKeepsItsTargetUntilTheReplyIsDelivered) {
  auto* target = new Target();
  int aliveInCallback = -1;
  auto* request = new HttpRequest();
  request->setUrl(server_.url("/ok"));
  request->setTag("kept");
  request->setResponseCallback(target, [&](HttpClient*, HttpResponse* r) {
    aliveInCallback = Target::alive;
    EXPECT_EQ(r->getHttpRequest()->getTarget(), target);
  });
  client_->send(request);
  request->release();
  target->release();  // the screen went away
  EXPECT_EQ(Target::alive, 1);
  ASSERT_TRUE(pumpUntil([&] { return aliveInCallback != -1; }));
  EXPECT_EQ(aliveInCallback, 1);
  h_->frames(1);
  EXPECT_EQ(Target::alive, 0);
  EXPECT_EQ(Ref::liveObjects(), baselineRefs_);
}

TEST_F(HttpTest, AFullQueueRefusesAtOnceWithoutBlocking) {
  HttpClientSettings s = client_->getSettings();
  s.maxPending = 4;
  s.totalTimeout = std::chrono::milliseconds(300);
  client_->setSettings(s);
  for (int i = 0; i < 10; ++i) get(server_.url("/stall"), "s" + std::to_string(i));
  // A send that waited for room would only return once a stalled request timed out, and would
  // then take the request: a blocking client shows up here as requests s4..s9 missing from the
  // first frame's replies, or answered with a timeout instead of a refusal.
  h_->frames(1);
  // On a busy machine an accepted request's short timeout may already have run out before
  // this frame: it is then answered in the same frame, as a timeout. Whatever the timing, the
  // six refusals are all there, and the accepted ones still in flight make up the rest.
  int early = 0;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("s" + std::to_string(i));
    const Reply* r = reply("s" + std::to_string(i));
    if (i >= 4) {
      ASSERT_NE(r, nullptr) << "the refused requests are answered at the next frame";
      EXPECT_NE(r->error.find("request queue full"), std::string::npos) << r->error;
    } else if (r) {
      ++early;
      EXPECT_NE(r->error.find("timed out"), std::string::npos) << r->error;
    }
    if (r) {
      EXPECT_EQ(r->code, 0);
    }
  }
  EXPECT_EQ(replies_.size(), std::size_t(6 + early));
  EXPECT_EQ(HttpClient::requestsInFlight(), std::size_t(4 - early));
  ASSERT_TRUE(pumpUntil([&] { return replies_.size() == 10; }));
  for (int i = 0; i < 4; ++i) EXPECT_NE(reply("s" + std::to_string(i))->error.find("timed out"), std::string::npos);
  // Room again once the stalled ones are answered.
  s.totalTimeout = kGenerous;
  client_->setSettings(s);
  get(server_.url("/ok"), "after");
  ASSERT_TRUE(pumpUntil([&] { return reply("after") != nullptr; }));
  EXPECT_EQ(reply("after")->code, 200);
}

TEST_F(HttpTest, ShutdownWithTransfersInFlightIsPromptAndReleasesEverything) {
  HttpClientSettings s = client_->getSettings();
  s.totalTimeout = kGenerous;
  s.maxParallel = 8;
  client_->setSettings(s);
  for (int i = 0; i < 30; ++i) {
    auto* target = new Target();
    get(server_.url("/stall"), "s" + std::to_string(i), target);
    target->release();
  }
  ASSERT_TRUE(pumpUntil([&] { return server_.openConnections() >= 8; }));
  EXPECT_EQ(Target::alive, 30);
  // Prompt means not waiting for the transfers: their timeout is longer than ctest lets the
  // test run, so a shutdown that waited for them ends as a timeout of this test. The time
  // taken is printed, not asserted: it depends on the machine's load.
  std::printf("[ shutdown ] destroying the client with 30 requests in flight\n");
  std::fflush(stdout);
  const auto t0 = Clock::now();
  HttpClient::destroyInstance();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::printf("[ shutdown ] 30 requests in flight (8 transferring): %.1f ms\n", ms);
  EXPECT_EQ(Target::alive, 0);
  EXPECT_TRUE(replies_.empty());
  EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
  h_->frames(2);  // delivery tasks left in the drawing-thread queue find no client
  EXPECT_TRUE(replies_.empty());
  EXPECT_EQ(Ref::liveObjects(), baselineRefs_);
  // A new client works as before.
  client_ = HttpClient::getInstance();
  get(server_.url("/ok"), "again");
  ASSERT_TRUE(pumpUntil([&] { return !replies_.empty(); }));
  EXPECT_EQ(replies_[0].code, 200);
}

TEST_F(HttpTest, OfflineClientAnswersEveryRequestAtTheNextFrame) {
  client_->setOffline(true);
  get(server_.url("/ok"), "a");
  get(server_.url("/ok"), "b");
  EXPECT_TRUE(replies_.empty());
  h_->frames(1);
  ASSERT_EQ(replies_.size(), 2u);
  EXPECT_EQ(replies_[0].tag, "a");
  EXPECT_EQ(replies_[0].code, 0);
  EXPECT_EQ(replies_[0].error, "network disabled");
  EXPECT_EQ(server_.connections(), 0);
}

// An HTTPS server with a self-signed certificate for 127.0.0.1 (openssl makes the certificate,
// python3's ssl module serves). Skips the test when either tool is missing.
class TlsServer {
 public:
  explicit TlsServer(const test::TempDir& dir) {
    cert_ = dir.file("cert.pem");
    const std::string key = dir.file("key.pem");
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert_ + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      noCert_ = true;
      return;
    }
    const std::string script = dir.file("tls_server.py");
    test::writeText(script,
                    "import http.server, ssl, sys\n"
                    "class H(http.server.BaseHTTPRequestHandler):\n"
                    "    def do_GET(self):\n"
                    "        b = b'secure hello'\n"
                    "        self.send_response(200)\n"
                    "        self.send_header('Content-Length', str(len(b)))\n"
                    "        self.end_headers()\n"
                    "        self.wfile.write(b)\n"
                    "    def log_message(self, *a): pass\n"
                    "srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
                    "srv.handle_error = lambda *a: None\n"
                    "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                    "ctx.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                    "srv.socket = ctx.wrap_socket(srv.socket, server_side=True)\n"
                    "open(sys.argv[3] + '.tmp', 'w').write('%d\\n' % srv.server_address[1])\n"
                    "import os; os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
                    "srv.serve_forever()\n");
    const std::string portFile = dir.file("tls_port.txt");
    log_ = dir.file("tls_server.log");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, 2);
      ::execlp("python3", "python3", script.c_str(), cert_.c_str(), key.c_str(), portFile.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The port file appears once the server listens. Waited for without a time limit of its
    // own: the wait ends when the file is written or when the server exits (a missing python3,
    // a certificate it cannot load); only a hang is cut short.
    const auto limit = Clock::now() + kHangLimit;
    while (port_ == 0) {
      const std::string text = test::readText(portFile);
      if (!text.empty() && text.back() == '\n') {
        port_ = std::atoi(text.c_str());
        break;
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitedWith_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (Clock::now() > limit) {
        exitedWith_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TlsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return port_ > 0; }
  // No server: openssl or python3 is missing (skip), or the server failed to start (a fault).
  bool toolsMissing() const { return noCert_ || exitedWith_ == 127; }
  std::string why() const {
    return exitedWith_ == -1 ? "the server did not listen within " + std::to_string(kHangLimit.count()) + " s"
                             : "the server exited with " + std::to_string(exitedWith_) + ": " + log();
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& cert() const { return cert_; }
  std::string log() const { return test::readText(log_); }

 private:
  std::string cert_;
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool noCert_ = false;
  int exitedWith_ = 0;
};

TEST_F(HttpTest, TlsPeersAreVerified) {
  test::TempDir dir;
  TlsServer tls(dir);
  if (tls.toolsMissing()) GTEST_SKIP() << "needs openssl and python3";
  ASSERT_TRUE(tls.ok()) << tls.why();
  HttpClientSettings s = client_->getSettings();
  client_->setSettings(s);
  get(tls.url("/a"), "untrusted");
  ASSERT_TRUE(pumpUntil([&] { return replies_.size() == 1; }));
  EXPECT_EQ(replies_[0].code, 0);
  EXPECT_NE(replies_[0].error.find("certificate"), std::string::npos) << replies_[0].error << "\n" << tls.log();

  s.caFile = tls.cert();  // trust this certificate: the same server now answers
  client_->setSettings(s);
  get(tls.url("/b"), "trusted");
  ASSERT_TRUE(pumpUntil([&] { return replies_.size() == 2; }));
  EXPECT_EQ(replies_[1].code, 200) << replies_[1].error;
  EXPECT_TRUE(replies_[1].ok);
  EXPECT_EQ(replies_[1].data, "secure hello");
}

double threadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

long residentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 10,000 requests against a server that sometimes stalls, fails or hangs up, plus refused
// connections and bursts past the queue bound: every request gets exactly one reply, memory
// stays flat and the frames are not held up by the network.
TEST_F(HttpTest, SoakOfTenThousandRequests) {
  Trace::instance().setCapture(false);  // 20,000 captured lines would look like a leak
  HttpClientSettings s = client_->getSettings();
  s.connectTimeout = std::chrono::milliseconds(500);
  s.totalTimeout = std::chrono::milliseconds(250);
  s.maxParallel = 16;
  client_->setSettings(s);
  const int kTotal = 10000;
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::TestHttpServer::closedPort()) + "/mix/1";

  std::vector<int> count(kTotal, 0);
  std::vector<std::string> kindOf(kTotal);
  std::map<std::string, int> kinds;
  int delivered = 0;
  auto send = [&](int i) {
    auto* request = new HttpRequest();
    request->setUrl(i % 40 == 5 ? refused : server_.url("/mix/" + std::to_string(i)));
    request->setTag(std::to_string(i));
    request->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse* r) {
      const int i = std::atoi(r->getHttpRequest()->getTag());
      ++count[std::size_t(i)];
      ++delivered;
      std::string kind = std::to_string(r->getResponseCode());
      if (r->getResponseCode() == 0) {
        const std::string e = r->getErrorBuffer();
        kind = e.find("queue full") != std::string::npos   ? "0 queue full"
               : e.find("timed out") != std::string::npos  ? "0 timeout"
               : e.find("onnect") != std::string::npos     ? "0 refused"
               : e.find("mpty reply") != std::string::npos ? "0 hung up"
                                                           : "0 " + e;
      }
      ++kinds[kind];
      kindOf[std::size_t(i)] = kind;
    });
    client_->send(request);
    request->release();
  };

  std::vector<double> frameMs, frameCpuMs;
  frameMs.reserve(200000);  // reserved up front: the test's own records must not look like growth
  frameCpuMs.reserve(200000);
  long rssWarm = 0, rssMid = 0;
  int sent = 0, frame = 0;
  const auto start = Clock::now();
  while (delivered < kTotal) {
    ASSERT_LT(Clock::now() - start, kHangLimit) << "hang: only " << delivered << " of " << kTotal << " replies";
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    ++frame;
    // Keep the queue near its bound; every 300th frame a burst runs past it.
    const int burst = frame % 300 == 0 ? 80 : 0;
    for (int k = 0; sent < kTotal && (HttpClient::requestsInFlight() < 48 || k < burst) && k < std::max(16, burst); ++k)
      send(sent++);
    h_->frames(1);
    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    frameCpuMs.push_back(threadCpuMs() - cpu0);
    if (!rssWarm && delivered >= 1000) rssWarm = residentKb();
    if (!rssMid && delivered >= 5000) rssMid = residentKb();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  h_->frames(2);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long rssEnd = residentKb();

  int once = 0;
  for (int c : count) once += c == 1;
  EXPECT_EQ(once, kTotal) << "every request exactly one reply";
  EXPECT_EQ(delivered, kTotal);
  EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
  EXPECT_EQ(Ref::liveObjects(), baselineRefs_);

  const std::size_t worst = std::size_t(std::max_element(frameMs.begin(), frameMs.end()) - frameMs.begin());
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  const double maxMs = sorted.back();
  const double p99 = sorted[sorted.size() * 99 / 100];
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
  const int over2 = int(std::count_if(sorted.begin(), sorted.end(), [](double v) { return v > 2.0; }));
  std::printf(
      "[ soak     ] %d requests in %.1f s over %zu frames; frame work mean %.3f ms, p99 %.3f ms, max %.3f ms, "
      "%d frames over 2 ms (the slowest is frame %zu)\n",
      kTotal, seconds, frameMs.size(), mean, p99, maxMs, over2, worst + 1);
  std::printf("[ soak     ] drawing-thread CPU time per frame: max %.3f ms (wall time above includes preemption)\n",
              *std::max_element(frameCpuMs.begin(), frameCpuMs.end()));
  std::printf(
      "[ soak     ] resident memory %ld kB after 1,000 replies, %ld kB after 5,000, %ld kB at the end (%+ld kB)\n",
      rssWarm, rssMid, rssEnd, rssEnd - rssWarm);
  for (const auto& [k, n] : kinds) std::printf("[ soak     ]   %-14s %5d\n", k.c_str(), n);
  // What the client promises for each request, whatever the load: the reply the server chose
  // for it (test_http_server.cpp's /mix/N), or a named refusal (queue full) or timeout. How
  // many replies are which depends on how fast the machine is, so no share is asserted.
  auto planned = [&](int i) -> std::string {
    if (i % 40 == 5) return "0 refused";
    if (i % 50 == 0) return "0 timeout";
    if (i % 10 == 3) return "500";
    if (i % 25 == 7) return "0 hung up";
    return "200";
  };
  int unexpected = 0;
  for (int i = 0; i < kTotal; ++i) {
    const std::string& got = kindOf[std::size_t(i)];
    const std::string want = planned(i);
    const bool ok = got == want || got == "0 queue full" || got == "0 timeout" ||
                    // a hang-up may also be seen as a reset connection: any named error
                    (want == "0 hung up" && got.size() > 2 && got.rfind("0 ", 0) == 0);
    if (!ok && ++unexpected <= 10) ADD_FAILURE() << "request " << i << ": " << got << ", expected " << want;
  }
  EXPECT_EQ(unexpected, 0);
  // The stalled requests can only end by timing out, and every burst runs past the queue's bound.
  EXPECT_GT(kinds["0 timeout"], 0);
  EXPECT_GT(kinds["0 queue full"], 0);
  // The goal is 2 ms of frame work (see the printed wall-time figures, which depend on the
  // machine's load and are not asserted). A client doing transfer work on the drawing thread
  // shows in that thread's CPU time.
  EXPECT_LT(*std::max_element(frameCpuMs.begin(), frameCpuMs.end()), kSanitized ? 100.0 : 25.0);
  if (!kSanitized) {
    EXPECT_LT(rssEnd - rssWarm, 2 * 1024) << "resident memory grew";
  }
}

}  // namespace
}  // namespace vexel
