// The screen hit: its exact query against a local server, the reply logging, the empty
// endpoint (nothing sent) and the layer kept alive by the request in flight.

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/thread_queue.h"
#include "engine/network/http_client.h"
#include "game/bridge/GoogleAnalytics.h"
#include "tests/game/app_support.h"
#include "tests/game/local_http_server.h"

using gametest::AppTest;

namespace {

class AnalyticsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    screen = vexel::Layer::create();
    h().run(screen);
    h().clearTrace();
  }
  void TearDown() override {
    vexel::HttpClient::destroyInstance();
    resetAnalyticsEndpoint();
    AppTest::TearDown();
  }
  GoogleAnalytics* hit(const char* name) {
    auto* ga = new GoogleAnalytics();
    screen->addChild(ga);
    ga->call_google_analytics(name);
    return ga;
  }
  // Runs frames until `done` holds. A worker thread talks to a real socket, so between frames
  // this waits for the web client to hand a reply to the drawing thread; false once every
  // request has had its reply and `done` still does not hold. No deadline: the web client's own
  // timeouts end every request, and ctest's timeout a hang.
  template <class F>
  bool framesUntil(F done) {
    for (;;) {
      h().frames(1);
      if (done()) return true;
      if (vexel::HttpClient::requestsInFlight() == 0) return false;
      while (vexel::DrawThreadQueue::instance().pending() == 0 && vexel::HttpClient::requestsInFlight() > 0)
        std::this_thread::yield();
    }
  }
  std::string expectedQuery(const std::string& screenName) const {
    const std::string tid = analyticsTrackingId();
    return "?v=1&ul=en-us&t=appview&sr=768x1024&an=Velmora&a=" + analyticsFixedNumber() + "&tid=" + tid +
           "&aid=com.norvane.velmora&cid=Velmora" + tid + "&_u=.sB&av=1.0.2&_v=ma1b3&cd=" + screenName +
           "&qt=2500&z=185";
  }

  vexel::Layer* screen = nullptr;
};

TEST_F(AnalyticsTest, QueryHasFifteenParametersInOrder) {
  const std::string q = GoogleAnalytics::buildQuery("velmora_Main_Screen");
  EXPECT_EQ(q, expectedQuery("velmora_Main_Screen"));
  std::vector<std::string> keys;
  size_t pos = 1;
  while (pos < q.size()) {
    const size_t amp = q.find('&', pos);
    const std::string pair = q.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    keys.push_back(pair.substr(0, pair.find('=')));
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  const std::vector<std::string> order = {"v",   "ul", "t",  "sr", "an", "a",  "tid", "aid",
                                          "cid", "_u", "av", "_v", "cd", "qt", "z"};
  EXPECT_EQ(keys, order);
  EXPECT_FALSE(analyticsTrackingId().empty());
  // The client id is the same on every device and run: it depends on nothing but the build.
  EXPECT_EQ(GoogleAnalytics::buildQuery("x"), GoogleAnalytics::buildQuery("x"));
}

TEST_F(AnalyticsTest, EmptyEndpointBuildsTheHitAndSendsNothing) {
  ASSERT_EQ(analyticsEndpoint(), "") << "the build default must be empty";
  const std::size_t nodes = vexel::Node::liveNodes();
  GoogleAnalytics* ga = hit("velmora_LevelSelection");
  h().frames(3);
  EXPECT_EQ(ga->getReferenceCount(), 1u) << "owned by the screen alone";
  screen->removeChild(ga);
  EXPECT_EQ(vexel::Node::liveNodes(), nodes);
  EXPECT_TRUE(eventsOf("http").empty());
  EXPECT_TRUE(h().traced("log \"analytics hit not sent: " + expectedQuery("velmora_LevelSelection") + "\""));
  EXPECT_EQ(vexel::HttpClient::requestsInFlight(), 0u);
}

TEST_F(AnalyticsTest, HitReachesTheServerAndTheReplyIsLogged) {
  gametest::LocalHttpServer server(200, "thanks");
  ASSERT_TRUE(server.ok());
  setAnalyticsEndpoint(server.base() + "/collect");
  hit("velmora_Main_Screen");
  ASSERT_TRUE(framesUntil([&] { return h().traced("log \"Success. Thank You\""); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], "GET /collect" + expectedQuery("velmora_Main_Screen") + " HTTP/1.1");
  const std::string url = server.base() + "/collect" + expectedQuery("velmora_Main_Screen");
  EXPECT_TRUE(h().traced("http GET " + url + " tag=\"POST test1\""));
  EXPECT_TRUE(h().traced("log \"POST test1 completed\""));
  EXPECT_TRUE(h().traced("log \"response code: 200\""));
  EXPECT_FALSE(h().traced("log \"response failed\""));
}

TEST_F(AnalyticsTest, NotFoundLogsTheStatusOnlyAndIsNotRetried) {
  gametest::LocalHttpServer server(404, "no");
  ASSERT_TRUE(server.ok());
  setAnalyticsEndpoint(server.base() + "/collect");
  hit("velmora_Character_Selection");
  ASSERT_TRUE(framesUntil([&] { return h().traced("log \"response failed\""); }));
  EXPECT_TRUE(h().traced("log \"response code: 404\""));
  EXPECT_TRUE(h().traced("log \"POST test1 completed\""));
  EXPECT_FALSE(h().traced("log \"Success. Thank You\""));
  // Give a retry every chance to show up: none may. A retry sent in these frames would still be
  // in flight, or have reached the server.
  h().frames(30);
  EXPECT_EQ(vexel::HttpClient::requestsInFlight(), 0u);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AnalyticsTest, NoServerMeansAFailedReplyAndAUsableScreen) {
  int port = 0;
  {
    gametest::LocalHttpServer gone;  // a port that was free a moment ago and is closed now
    port = gone.port();
  }
  setAnalyticsEndpoint("http://127.0.0.1:" + std::to_string(port) + "/collect");
  hit("velmora_Spa_View");
  ASSERT_TRUE(framesUntil([&] { return h().traced("log \"response failed\""); }));
  EXPECT_TRUE(h().traced("log \"response code: 0\""));
  for (const std::string& e : eventsOf("log")) EXPECT_EQ(e.find("Success"), std::string::npos) << e;
  EXPECT_TRUE(screen->isRunning());
}

TEST_F(AnalyticsTest, RequestInFlightKeepsTheLayerAliveAfterTheScreenWent) {
  gametest::LocalHttpServer server(200, "late");
  ASSERT_TRUE(server.ok());
  setAnalyticsEndpoint(server.base() + "/collect");
  h().frames(1);
  const std::size_t nodes = vexel::Node::liveNodes();
  GoogleAnalytics* ga = hit("velmora_P4_DressUp");
  h().frames(1);
  EXPECT_EQ(ga->getReferenceCount(), 2u) << "parent + request";
  screen->removeChild(ga);  // the screen goes away before the reply
  EXPECT_EQ(vexel::Node::liveNodes(), nodes + 1) << "kept by the request";
  ASSERT_TRUE(framesUntil([&] { return h().traced("log \"Success. Thank You\""); }));
  h().frames(2);
  EXPECT_EQ(vexel::Node::liveNodes(), nodes) << "freed once the reply was delivered";
}

}  // namespace
