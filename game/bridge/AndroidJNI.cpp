#include "game/bridge/AndroidJNI.h"

#include <cctype>
#include <climits>
#include <string>

#include "engine/base/log.h"
#include "engine/base/thread_queue.h"
#include "engine/platform/message_box.h"
#include "engine/store/user_default.h"
#include "game/app/StoreKeys.h"
#include "game/app/globals.h"
#include "game/bridge/AndroidJNI_exports.h"

int parseBannerValue(const char* text, bool* clamped) {
  if (clamped) *clamped = false;
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // Leading blanks as the C library counts them (space, \t, \n, \v, \f, \r).
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Accumulate with saturation: any number of digits is well defined.
  long long magnitude = 0;
  constexpr long long kCap = 1000000;  // far beyond the accepted range, far below overflow
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  long long n = negative ? -magnitude : magnitude;
  bool outside = false;
  if (n > kBannerValueMax) {
    n = kBannerValueMax;
    outside = true;
  } else if (n < kBannerValueMin) {
    n = kBannerValueMin;
    outside = true;
  } else if (n == -1) {
    // -1 would give a scale of 0 (the screen vanishes); use the same 1 % as a text without
    // digits.
    n = 0;
    outside = true;
  }
  if (clamped) *clamped = outside;
  return int(n);
}

extern "C" void velmora_banner_text(const char* text) {
  bool clamped = false;
  const int n = parseBannerValue(text, &clamped);
  if (clamped) vexel::warn("banner text \"%s\" outside the accepted range, using %d", text ? text : "", n);
  publishBannerScale(float(n + 1));
  vexel::log("%d View Scale", n);
}

namespace {
// The store and the message box belong to the drawing thread: hand both over.
void postAdState(const char* text, bool available) {
  vexel::DrawThreadQueue::instance().post([text, available] {
    vexel::messageBox(text, text);
    auto* store = vexel::UserDefault::getInstance();
    store->setBoolForKey(storekeys::kVideoAdAvailable, available);
    store->flush();
  });
}
}  // namespace

extern "C" void velmora_ad_ready() { postAdState("AdColony ad Available", true); }

extern "C" void velmora_ad_shown() { postAdState("AdColony Video Compelte", false); }

extern "C" void velmora_share_done() { vexel::log("Sharing Done"); }

// ---- exported JNI entry points ----

extern "C" jint JNI_OnLoad(JavaVM* vm, void*) {
  vexel::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_4;
}

extern "C" void Java_com_tallowmere_vexel_jni_AndroidJNI_ScaleMyView(JNIEnv* env, jclass, jstring value) {
  // jstring2string copies the characters and releases them.
  const std::string text = value ? vexel::JniHelper::jstring2string(env, value) : std::string();
  velmora_banner_text(text.c_str());
}

extern "C" void Java_com_tallowmere_vexel_jni_AndroidJNI_isAdColonyAdAvailable(JNIEnv*, jclass) { velmora_ad_ready(); }

extern "C" void Java_com_tallowmere_vexel_jni_AndroidJNI_AdColonyVideoShown(JNIEnv*, jclass) { velmora_ad_shown(); }

extern "C" void Java_com_tallowmere_vexel_jni_AndroidJNI_saveShareCallback(JNIEnv*, jclass) { velmora_share_done(); }
