/*
 * Turns a screen name into a hit URL, sends it through the engine's HTTP client and logs the
 * reply. call_google_analytics either logs the URL or sends a request whose callback leads to
 * onHttpRequestCompleted. The endpoint sits in one string shared by the setter, the reset and the
 * URL builder, so an override affects hits built afterwards. The tracker functions at the end are
 * independent of this path and forward their arguments to static Java methods.
 */
#include "game/bridge/GoogleAnalytics.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/jni/jni_helper.h"
#include "engine/network/http_client.h"
#include "engine/scene/layer.h"

#ifndef VELMORA_ANALYTICS_ENDPOINT
#define VELMORA_ANALYTICS_ENDPOINT ""
#endif
#ifndef VELMORA_ANALYTICS_TID
#define VELMORA_ANALYTICS_TID ""
#endif
#ifndef VELMORA_ANALYTICS_A
#define VELMORA_ANALYTICS_A ""
#endif

namespace {

constexpr const char* kAppTitle = "Velmora";  // URL-encoded form (spaces would be %20)
constexpr const char* kApplicationId = "com.norvane.velmora";
constexpr const char* kVersion = "1.0.2";
constexpr const char* kTrackerClass = "org/vexel/lib/VexelGoogleAnalytics";

// Hands out the string itself, not a copy, so callers can assign to it. As a function-local static
// it is built on first use, which makes it usable even from another file's static initialisers.
std::string& endpointSetting() {
  static std::string endpoint = VELMORA_ANALYTICS_ENDPOINT;
  return endpoint;
}

// A debug line of the tracker bridge, tagged as the Android log would tag it.
void trackerDebugLog(const char* method) {
  vexel::log("GoogleAnalyticsJni: Failed to find static method of %s", method);
}

}  // namespace

void setAnalyticsEndpoint(const std::string& endpoint) { endpointSetting() = endpoint; }
const std::string& analyticsEndpoint() { return endpointSetting(); }
void resetAnalyticsEndpoint() { endpointSetting() = VELMORA_ANALYTICS_ENDPOINT; }

const std::string& analyticsTrackingId() {
  static const std::string tid = VELMORA_ANALYTICS_TID;
  return tid;
}

const std::string& analyticsFixedNumber() {
  static const std::string a = VELMORA_ANALYTICS_A;
  return a;
}

GoogleAnalytics::GoogleAnalytics() {
  vexel::Layer::init();
  setTouchEnabled(true);
  createActor();
  // Owned like a create() result: the screen's addChild() keeps it, nothing else to release.
  autorelease();
}

GoogleAnalytics::~GoogleAnalytics() = default;

vexel::Scene* GoogleAnalytics::scene() {
  vexel::Scene* s = vexel::Scene::create();
  // No release() follows new here, since the constructor has already passed that reference to the
  // autorelease pool.
  s->addChild(new GoogleAnalytics());
  return s;
}

void GoogleAnalytics::createActor() {}

std::string GoogleAnalytics::buildQuery(const std::string& screenName) {
  const vexel::Size win = vexel::Director::getInstance()->getWinSize();
  // Sizes are cut to whole numbers, so a 768.5 x 1024 window gives sr=768x1024.
  const std::string sr = std::to_string(int(win.width)) + "x" + std::to_string(int(win.height));
  const std::string& tid = analyticsTrackingId();
  const std::string cid = std::string(kAppTitle) + tid;
  std::string q;
  q += "?v=1";
  q += "&ul=en-us";
  q += "&t=appview";
  q += "&sr=" + sr;
  q += std::string("&an=") + kAppTitle;
  q += "&a=" + analyticsFixedNumber();
  q += "&tid=" + tid;
  q += std::string("&aid=") + kApplicationId;
  q += "&cid=" + cid;
  q += "&_u=.sB";
  q += std::string("&av=") + kVersion;
  q += "&_v=ma1b3";
  // The name goes in as it stands, with no URL encoding, so the caller must pass one without
  // spaces, & or #; an & would start another parameter.
  q += "&cd=" + screenName;
  q += "&qt=2500";
  q += "&z=185";
  return q;
}

std::string GoogleAnalytics::buildUrl(const std::string& screenName) {
  return analyticsEndpoint() + buildQuery(screenName);
}

void GoogleAnalytics::call_google_analytics(const char* screenName) {
  // A null name becomes an empty one, as building a std::string from a null pointer is undefined.
  const std::string url = buildUrl(screenName ? screenName : "");
  if (analyticsEndpoint().empty()) {
    // No endpoint configured: the hit is built and recorded, and nothing leaves the machine.
    vexel::log("analytics hit not sent: %s", url.c_str());
    return;
  }
  auto* request = new vexel::HttpRequest();
  request->setUrl(url);
  request->setRequestType(vexel::HttpRequest::Type::GET);
  request->setTag(kAnalyticsTag);
  // The lambda holds a bare this; passing the layer as first argument is what keeps it alive until
  // the reply has come.
  request->setResponseCallback(this, [this](vexel::HttpClient* client, vexel::HttpResponse* response) {
    onHttpRequestCompleted(client, response);
  });
  vexel::HttpClient::getInstance()->send(request);
  // Gives up the reference that came with new; request must not be used here after this.
  request->release();
}

void GoogleAnalytics::onHttpRequestCompleted(vexel::HttpClient*, vexel::HttpResponse* response) {
  if (!response) return;
  // An empty tag stands in when the response has no request, so tag[0] can be read and the %s
  // below gets a string.
  const char* tag = response->getHttpRequest() ? response->getHttpRequest()->getTag() : "";
  if (tag[0] != '\0') vexel::log("%s completed", tag);
  const long code = response->getResponseCode();
  vexel::log("response code: %ld", code);
  vexel::log("response code: %s", vexel::Trace::format("HTTP status %ld, tag = %s", code, tag).c_str());
  if (code == 200) vexel::log("Success. Thank You");
  // This test, not the status code, decides whether the body is printed: a status other than 200
  // only drops the success line.
  if (!response->isSucceed()) {
    vexel::log("response failed");
    vexel::log("error buffer: %s", response->getErrorBuffer());
    return;
  }
  // The reply body is debug output only. It goes to stderr, not stdout, so that a trace
  // written to stdout (--trace -) keeps one event a line.
  const std::vector<char>* body = response->getResponseData();
  // The body is raw bytes with no promised terminating zero, so it is written by length.
  if (body && !body->empty()) std::fwrite(body->data(), 1, body->size(), stderr);
  std::fputc('\n', stderr);
}

// ---- tracker functions ----

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni(bool on) {
  // The third argument is the JNI descriptor and must match the values after it: (Z)V takes a
  // boolean and returns nothing. A false result is only logged, so the caller does not learn of
  // it.
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "setTrackUncaughtExceptions", "(Z)V", on))
    trackerDebugLog("setTrackUncaughtExceptions");
}

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni(int seconds) {
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "setDispatchInterval", "(I)V", seconds))
    trackerDebugLog("setDispatchInterval");
}

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni(const std::string& trackingId) {
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "setTrackerWithTrackingId", "(Ljava/lang/String;)V", trackingId))
    trackerDebugLog("setTrackerWithTrackingId");
}

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni(const std::string& screenName) {
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "sendScreen", "(Ljava/lang/String;)V", screenName))
    trackerDebugLog("sendScreen");
}

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni(const std::string& category,
                                                                     const std::string& action,
                                                                     const std::string& label, int value) {
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "sendEvent",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V", category, action,
                                        label, value))
    trackerDebugLog("sendEvent");
}

extern "C" void Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni(int index, const std::string& value) {
  if (!vexel::JniHelper::callStaticVoid(kTrackerClass, "setCustomDimension", "(ILjava/lang/String;)V", index, value))
    trackerDebugLog("setCustomDimension");
}
