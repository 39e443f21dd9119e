#pragma once
// Requests to the Java side of the host: promotion button, home-screen state, advertisements,
// share sheet, language of the promotion texts. Every operation is one lookup + call through
// the engine's Java bridge; a class or method the host does not provide (or no Java VM at
// all) makes the request a silent no-op. Nothing comes back through these calls; the host
// answers later through the exported callbacks (game/bridge/AndroidJNI.h).
//
// Call on the drawing thread (which the engine has attached to the VM).

#include <string>

class demoClass {
 public:
  // Java class paths addressed.
  static constexpr const char* kActivityClass = "com/norvane/velmora/velmora";
  static constexpr const char* kBridgeClass = "com/tallowmere/vexel/jni/AndroidJNI";
  static constexpr const char* kEngineActivityClass = "org/vexel/lib/VexelActivity";
  static constexpr const char* kGLViewClass = "org/vexel/lib/VexelGLSurfaceView";
  static constexpr const char* kVideoAdClass = "org/vexel/lib/PellamyActivityWithoutMoreRate";
  static constexpr const char* kActivitySignature = "()Lcom/norvane/velmora/velmora;";
  static constexpr const char* kShareFileName = "Image_Save.png";

  // --- used by the screens ---
  static void getInstance();
  static void OrvPromotion_ShowMoreButton();
  static void OrvPromotion_HideMoreButton();
  // "mainScreenTrue" when show, else "mainScreenFalse".
  static void OrvPromotion_ShowHomeScreenPopup(bool show);
  // Sends the id as decimal text ("13", "54").
  static void My_LanguageCodeIs(int id);
  // Hands "Image_Save.png" to the share sheet.
  static void Open_Share_Sheet();
  // Asks the engine's activity for a full-screen advertisement (Java "showInterstitialAd"),
  // while an application object exists; nothing otherwise.
  static void ShowFullScreenAd();
  // Empty operations the launch calls.
  static void Initialize_AdmobBanner();
  static void LoadOrvPromotion();

  // --- offered, not called by any screen ---
  static void Show_Banner();
  static void Hide_Banner();
  static void setMultiTouchOn(bool on);
  static void saveToGallry(const std::string& path);
  static void ShowAdColonyAd();
  // The stored "isAdColonyAdAvailable" flag (default false).
  static bool isAdcolonyAdAvailable();
};
