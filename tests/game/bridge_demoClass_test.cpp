// Requests to the Java side without a Java VM: each operation makes exactly the lookup it is
// meant to (class, method, signature, argument), is dropped quietly, and leaves the game
// running. The tracker functions log their failed lookup.

#include <gtest/gtest.h>

#include "engine/jni/jni_helper.h"
#include "game/bridge/GoogleAnalytics.h"
#include "game/bridge/demoClass.h"
#include "game/start/GameApplication.h"
#include "tests/game/app_support.h"

using gametest::AppTest;

namespace {

class DemoClassTest : public AppTest {};

// Class path that starts a traced lookup. The method name goes between it and kReturnsActivity,
// whose lone "-" stands for an empty argument list.
const std::string kActivity = "java com/norvane/velmora/velmora.";
const std::string kReturnsActivity = " ()Lcom/norvane/velmora/velmora; - -> missing";

// The whole trace of each call is compared with its row, so an extra lookup, a wrong signature or
// a changed argument fails as surely as an absent one. Rows with an empty list are operations that
// must not reach for Java at all.
TEST_F(DemoClassTest, EveryOperationMakesItsOneLookup) {
  GameApplication app;  // ShowFullScreenAd goes through the application object
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; an operation's
    // arguments are written inside its lambda.
    void (*call)();
    std::vector<std::string> java;
  } cases[] = {
      {"getInstance", [] { demoClass::getInstance(); }, {kActivity + "getInstance" + kReturnsActivity}},
      {"ShowMore", [] { demoClass::OrvPromotion_ShowMoreButton(); }, {kActivity + "showMore" + kReturnsActivity}},
      {"HideMore", [] { demoClass::OrvPromotion_HideMoreButton(); }, {kActivity + "hideMore" + kReturnsActivity}},
      {"HomeTrue",
       [] { demoClass::OrvPromotion_ShowHomeScreenPopup(true); },
       {kActivity + "mainScreenTrue" + kReturnsActivity}},
      {"HomeFalse",
       [] { demoClass::OrvPromotion_ShowHomeScreenPopup(false); },
       {kActivity + "mainScreenFalse" + kReturnsActivity}},
      {"Language54",
       [] { demoClass::My_LanguageCodeIs(54); },
       {kActivity + "call_multilang (Ljava/lang/String;)V \"54\" -> missing"}},
      {"Language2",
       [] { demoClass::My_LanguageCodeIs(2); },
       {kActivity + "call_multilang (Ljava/lang/String;)V \"2\" -> missing"}},
      {"Share",
       [] { demoClass::Open_Share_Sheet(); },
       {"java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI (Ljava/lang/String;)V \"Image_Save.png\" -> "
        "missing"}},
      {"FullScreenAd",
       [] { demoClass::ShowFullScreenAd(); },
       {"java org/vexel/lib/VexelActivity.showInterstitialAd ()V - -> missing"}},
      {"AdmobBanner", [] { demoClass::Initialize_AdmobBanner(); }, {}},
      {"LoadPromotion", [] { demoClass::LoadOrvPromotion(); }, {}},
      // The static lookup fails, so the instance call is skipped.
      {"ShowBanner", [] { demoClass::Show_Banner(); }, {kActivity + "getAd" + kReturnsActivity}},
      {"HideBanner", [] { demoClass::Hide_Banner(); }, {kActivity + "getAd" + kReturnsActivity}},
      {"MultiTouchOn",
       [] { demoClass::setMultiTouchOn(true); },
       {"java org/vexel/lib/VexelGLSurfaceView.multitouchon ()V - -> missing"}},
      {"MultiTouchOff",
       [] { demoClass::setMultiTouchOn(false); },
       {"java org/vexel/lib/VexelGLSurfaceView.multitouchoff ()V - -> missing"}},
      {"Gallery",
       [] { demoClass::saveToGallry("/data/x y.png"); },
       {"java com/tallowmere/vexel/jni/AndroidJNI.SaveImageToGallery (Ljava/lang/String;)V \"/data/x y.png\" -> "
        "missing"}},
      {"VideoAd",
       [] { demoClass::ShowAdColonyAd(); },
       {"java org/vexel/lib/PellamyActivityWithoutMoreRate.showAdColonyVideoAd ()V - -> missing"}},
  };
  for (const auto& c : cases) {
    // Each row must start from an empty trace, or the lookups of earlier rows would be compared as
    // well.
    h().clearTrace();
    c.call();
    EXPECT_EQ(h().events(), c.java) << c.name;
  }
  // Availability changes through the ad callbacks, and none ran here, so asking for a video ad
  // must not by itself mark one as available.
  EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
}

TEST_F(DemoClassTest, FullScreenAdWithoutApplicationDoesNothing) {
  // The test means something only while no application object exists, so it stops here if one is
  // still registered. The object in the test above is a local and is gone by now.
  ASSERT_EQ(GameApplication::getInstance(), nullptr);
  demoClass::ShowFullScreenAd();
  EXPECT_TRUE(h().events().empty());
}

// Every tracker call must leave two entries in this order: the failed lookup with its arguments,
// then a log line naming the method. For sendEvent("c", "a", "l", 7) the first ends in
// "c","a","l",7 -> missing and the second names sendEvent alone.
TEST_F(DemoClassTest, TrackerFunctionsLogTheirFailedLookup) {
  const struct {
    void (*call)();
    // Method, signature and arguments as the trace prints them, with strings quoted and numbers
    // and booleans bare. The class path and the "missing" ending are the same for all rows and are
    // added in the loop.
    const char* java;
    // The bare name is kept apart because the log line leaves out signature and arguments.
    const char* method;
  } cases[] = {
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setTrackUncaughtExceptionsJni(true); },
       "setTrackUncaughtExceptions (Z)V true", "setTrackUncaughtExceptions"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setDispatchIntervalJni(30); }, "setDispatchInterval (I)V 30",
       "setDispatchInterval"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setTrackerWithTrackingIdJni("UA-1"); },
       "setTrackerWithTrackingId (Ljava/lang/String;)V \"UA-1\"", "setTrackerWithTrackingId"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_sendScreenJni("Main"); },
       "sendScreen (Ljava/lang/String;)V \"Main\"", "sendScreen"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_sendEventJni("c", "a", "l", 7); },
       "sendEvent (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V \"c\",\"a\",\"l\",7", "sendEvent"},
      {[] { Java_org_vexel_lib_VexelGoogleAnalytics_setCustomDimensionJni(3, "v"); },
       "setCustomDimension (ILjava/lang/String;)V 3,\"v\"", "setCustomDimension"},
  };
  for (const auto& c : cases) {
    h().clearTrace();
    c.call();
    // Built as std::string because two string literals cannot be joined with +.
    const std::vector<std::string> expected = {
        std::string("java org/vexel/lib/VexelGoogleAnalytics.") + c.java + " -> missing",
        std::string("log \"GoogleAnalyticsJni: Failed to find static method of ") + c.method + "\""};
    EXPECT_EQ(h().events(), expected) << c.method;
  }
}

}  // namespace
