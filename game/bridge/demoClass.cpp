#include "game/bridge/demoClass.h"

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/jni/jni_helper.h"
#include "engine/store/user_default.h"
#include "game/app/StoreKeys.h"

using vexel::JniHelper;

// Methods declared as returning the activity are called as static object methods; the result
// is released at once by the holder going out of scope.

void demoClass::getInstance() { JniHelper::callStaticObject(kActivityClass, "getInstance", kActivitySignature); }

void demoClass::OrvPromotion_ShowMoreButton() {
  JniHelper::callStaticObject(kActivityClass, "showMore", kActivitySignature);
}

void demoClass::OrvPromotion_HideMoreButton() {
  JniHelper::callStaticObject(kActivityClass, "hideMore", kActivitySignature);
}

void demoClass::OrvPromotion_ShowHomeScreenPopup(bool show) {
  JniHelper::callStaticObject(kActivityClass, show ? "mainScreenTrue" : "mainScreenFalse", kActivitySignature);
}

void demoClass::My_LanguageCodeIs(int id) {
  JniHelper::callStaticVoid(kActivityClass, "call_multilang", "(Ljava/lang/String;)V", std::to_string(id));
}

void demoClass::Open_Share_Sheet() {
  JniHelper::callStaticVoid(kBridgeClass, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", std::string(kShareFileName));
}

// Only a running application asks for an advertisement.
void demoClass::ShowFullScreenAd() {
  if (vexel::Application::getInstance())
    JniHelper::callStaticVoid(demoClass::kEngineActivityClass, "showInterstitialAd", "()V");
}

void demoClass::Initialize_AdmobBanner() {}

void demoClass::LoadOrvPromotion() {}

void demoClass::Show_Banner() {
  // The instance call is made only when the static lookup found an object.
  if (vexel::JniLocalRef ad = JniHelper::callStaticObject(kActivityClass, "getAd", kActivitySignature))
    JniHelper::callVoid(ad.get(), kActivityClass, "adshow", "()V");
}

void demoClass::Hide_Banner() {
  if (vexel::JniLocalRef ad = JniHelper::callStaticObject(kActivityClass, "getAd", kActivitySignature))
    JniHelper::callVoid(ad.get(), kActivityClass, "adhide", "()V");
}

void demoClass::setMultiTouchOn(bool on) {
  JniHelper::callStaticVoid(kGLViewClass, on ? "multitouchon" : "multitouchoff", "()V");
}

void demoClass::saveToGallry(const std::string& path) {
  JniHelper::callStaticVoid(kBridgeClass, "SaveImageToGallery", "(Ljava/lang/String;)V", path);
}

void demoClass::ShowAdColonyAd() { JniHelper::callStaticVoid(kVideoAdClass, "showAdColonyVideoAd", "()V"); }

bool demoClass::isAdcolonyAdAvailable() {
  return vexel::UserDefault::getInstance()->getBoolForKey(storekeys::kVideoAdAvailable, false);
}
