// The web client over a platform transport that is not the network: what it hands the
// transport, how transport results become replies, no transport at all, and shutdown cancelling
// a transfer that would otherwise never end.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/network/http_client.h"
#include "engine/platform/platform.h"
#include "tests/support/harness.h"

namespace vexel {
namespace {

// Answers from a table by URL; "/block" waits until the client cancels it.
class FakeTransport : public platform::HttpTransport {
 public:
  platform::HttpResult perform(const platform::HttpTransfer& t, const std::atomic<bool>& cancel) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(t);
      started.notify_all();
    }
    platform::HttpResult r;
    if (t.url.find("/block") != std::string::npos) {
      std::unique_lock<std::mutex> lock(mutex);
      ++blocked;
      started.notify_all();
      // Woken by the client's shutdown: the flag is polled as a real transport would.
      while (!cancel.load()) started.wait_for(lock, std::chrono::milliseconds(5));
      ++cancelled;
      r.error = "cancelled";
      return r;
    }
    if (t.url.find("/ok") != std::string::npos) {
      r.completed = true;
      r.status = 200;
      r.body = {'h', 'i'};
    } else if (t.url.find("/missing") != std::string::npos) {
      r.completed = true;
      r.status = 404;
      r.body = {'n', 'o'};
    } else if (t.url.find("/big") != std::string::npos) {
      r.tooBig = true;
      r.body = {'x'};  // partial data never reaches the reply
    } else if (t.url.find("/silent") != std::string::npos) {
      // failed without saying why
    } else {
      r.error = "Could not connect";
    }
    return r;
  }
  std::mutex mutex;
  std::condition_variable started;
  std::vector<platform::HttpTransfer> seen;
  int blocked = 0, cancelled = 0;
};

struct Reply {
  std::string tag;
  long code = -1;
  bool ok = false;
  std::string data, error;
};

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::backends();
    platform::Backends b = saved_;
    b.http = transport_;
    platform::setBackends(b);
    HttpClient::destroyInstance();
    h_ = std::make_unique<test::Harness>();
  }
  void TearDown() override {
    HttpClient::destroyInstance();
    h_.reset();
    platform::setBackends(saved_);
  }
  void get(const std::string& url, const std::string& tag) {
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback(nullptr, [this](HttpClient*, HttpResponse* r) {
      replies_.push_back(Reply{r->getHttpRequest()->getTag(), r->getResponseCode(), r->isSucceed(),
                               std::string(r->getResponseData()->begin(), r->getResponseData()->end()),
                               r->getErrorBuffer()});
    });
    HttpClient::getInstance()->send(request);
    request->release();
  }
  // Frames until `n` replies arrived; the fake answers at once, so a few frames suffice, but
  // the workers are threads: wait for them without a clock by pumping on the condition.
  void pumpReplies(std::size_t n) {
    for (int i = 0; i < 100000 && replies_.size() < n; ++i) {
      h_->frames(1);
      std::this_thread::yield();
    }
  }
  const Reply* reply(const std::string& tag) const {
    for (const auto& r : replies_)
      if (r.tag == tag) return &r;
    return nullptr;
  }

  std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
  platform::Backends saved_;
  std::unique_ptr<test::Harness> h_;
  std::vector<Reply> replies_;
};

TEST_F(HttpTransportTest, TransportResultsBecomeReplies) {
  struct Case {
    const char* path;
    long code;
    bool ok;
    const char* data;
    const char* error;
  } cases[] = {
      {"/ok", 200, true, "hi", ""},
      {"/missing", 404, false, "no", "HTTP status 404"},
      {"/big", 0, false, "", "reply larger than 1048576 bytes"},
      {"/refused", 0, false, "", "Could not connect"},
      {"/silent", 0, false, "", "transfer failed"},
  };
  for (const Case& c : cases) get(std::string("http://host") + c.path, c.path);
  pumpReplies(std::size(cases));
  ASSERT_EQ(replies_.size(), std::size(cases));
  for (const Case& c : cases) {
    const Reply* r = reply(c.path);
    ASSERT_NE(r, nullptr) << c.path;
    EXPECT_EQ(r->code, c.code) << c.path;
    EXPECT_EQ(r->ok, c.ok) << c.path;
    EXPECT_EQ(r->data, c.data) << c.path;
    EXPECT_EQ(r->error, c.error) << c.path;
  }
}

TEST_F(HttpTransportTest, TheTransferCarriesTheClientSettings) {
  HttpClientSettings s;
  s.connectTimeout = std::chrono::milliseconds(1234);
  s.totalTimeout = std::chrono::milliseconds(5678);
  s.maxReplyBytes = 99;
  s.caFile = "/etc/some-ca.pem";
  HttpClient::getInstance()->setSettings(s);
  get("https://host/ok", "t");
  get("ftp://host/ok", "refused by the client");  // never reaches the transport
  pumpReplies(2);
  ASSERT_EQ(replies_.size(), 2u);
  std::lock_guard<std::mutex> lock(transport_->mutex);
  ASSERT_EQ(transport_->seen.size(), 1u);
  const platform::HttpTransfer& t = transport_->seen[0];
  EXPECT_EQ(t.url, "https://host/ok");
  EXPECT_EQ(t.connectTimeout.count(), 1234);
  EXPECT_EQ(t.totalTimeout.count(), 5678);
  EXPECT_EQ(t.maxReplyBytes, 99u);
  EXPECT_EQ(t.caFile, "/etc/some-ca.pem");
}

TEST_F(HttpTransportTest, WithoutATransportEveryRequestGetsAnErrorReply) {
  platform::Backends none = saved_;
  none.http = nullptr;
  platform::setBackends(none);
  get("http://host/ok", "a");
  get("http://host/ok", "b");
  h_->frames(1);
  ASSERT_EQ(replies_.size(), 2u);
  for (const Reply& r : replies_) {
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no HTTP transport on this platform");
  }
  EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
}

TEST_F(HttpTransportTest, ShutdownCancelsTransfersTheTransportIsRunning) {
  HttpClientSettings s;
  s.maxParallel = 3;
  HttpClient::getInstance()->setSettings(s);
  for (int i = 0; i < 5; ++i) get("http://host/block", "b" + std::to_string(i));
  {
    // Three workers at most: three transfers start, two stay queued.
    std::unique_lock<std::mutex> lock(transport_->mutex);
    transport_->started.wait(lock, [&] { return transport_->blocked == 3; });
  }
  EXPECT_EQ(HttpClient::requestsInFlight(), 5u);
  HttpClient::destroyInstance();  // returns only once every worker has stopped
  std::lock_guard<std::mutex> lock(transport_->mutex);
  EXPECT_EQ(transport_->blocked, 3);
  EXPECT_EQ(transport_->cancelled, 3);
  EXPECT_EQ(HttpClient::requestsInFlight(), 0u);
  h_->frames(2);
  EXPECT_TRUE(replies_.empty()) << "nothing is delivered after shutdown";
}

}  // namespace
}  // namespace vexel
