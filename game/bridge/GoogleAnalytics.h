#pragma once
// One screen-view hit per built screen. A screen creates a GoogleAnalytics layer with `new`,
// adds it as a child (so it lives as long as the screen) and calls call_google_analytics()
// with its screen name. The hit is one GET of endpoint + a query of fifteen parameters in a
// fixed order (v, ul, t, sr, an, a, tid, aid, cid, _u, av, _v, cd, qt, z); the reply is only
// logged, on the drawing thread. The request keeps the layer alive until its reply came.
//
// The endpoint, tracking id and the number sent as `a` are build settings
// (VELMORA_ANALYTICS_ENDPOINT / _TID / _A); setAnalyticsEndpoint() overrides the endpoint at
// run time (the runner's --analytics-endpoint). With an empty endpoint the hit is built and
// traced as `log "analytics hit not sent: <query>"` and nothing is sent anywhere.
//
// The constructor hands the new object to the autorelease pool (like a create() factory), so
// `new` + addChild() leaves the layer owned by the screen alone, with nothing to release:
//
//   auto* ga = new GoogleAnalytics();
//   addChild(ga);
//   ga->call_google_analytics("velmora_Main_Screen");

#include <string>

#include "engine/scene/layer.h"

namespace vexel {
class HttpClient;
class HttpResponse;
}  // namespace vexel

class GoogleAnalytics : public vexel::Layer {
 public:
  GoogleAnalytics();
  ~GoogleAnalytics() override;

  static vexel::Scene* scene();

  void createActor();
  void call_google_analytics(const char* screenName);
  void onHttpRequestCompleted(vexel::HttpClient* sender, vexel::HttpResponse* response);

  // The query of a hit for `screenName` (starting with "?"), with the current window size.
  static std::string buildQuery(const std::string& screenName);
  // endpoint + query; the endpoint in use (build setting or override).
  static std::string buildUrl(const std::string& screenName);
};

// The request tag of every hit.
constexpr const char* kAnalyticsTag = "POST test1";

// Run-time override of the endpoint (empty: hits are built and traced, not sent).
void setAnalyticsEndpoint(const std::string& endpoint);
const std::string& analyticsEndpoint();
// Back to the build setting (tests).
void resetAnalyticsEndpoint();
const std::string& analyticsTrackingId();
const std::string& analyticsFixedNumber();

// The six tracker functions: each forwards to a static method of
// "org/vexel/lib/VexelGoogleAnalytics"; a failed lookup writes the debug line
// "Failed to find static method of <method>" with the tag "GoogleAnalyticsJni".
extern "C" {
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni(
    bool on);
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni(int seconds);
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni(
    const std::string& trackingId);
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni(
    const std::string& screenName);
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni(
    const std::string& category, const std::string& action, const std::string& label, int value);
__attribute__((visibility("default"))) void Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni(
    int index, const std::string& value);
}
