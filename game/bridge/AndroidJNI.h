#pragma once
// What the host calls into the game library.
//
// The exported JNI symbols (declared in AndroidJNI_exports.h, which needs the JNI types) are
// thin wrappers over the plain C++ entry points below, which the runner and the tests call
// directly with no Java VM (they link the game statically; libvelmora.so keeps these local).
// All of them may be called from any thread:
//
//   velmora_banner_text(text)  banner space. The text is read as a decimal integer n
//                              (leading blanks, optional sign, digits; the first other
//                              character ends it; no digits = 0), saturating instead of
//                              overflowing, then clamped to -101..99 so that ScalePixels =
//                              n + 1 keeps |ScalePixels| within 1..100: a squeeze never makes
//                              a screen taller than full height, and n = -1 (which would make
//                              it vanish) gives 1, the same 1 % as a text without digits.
//                              ScalePixels is published, then IsScaleWithAnimation; log
//                              "%d View Scale" with the n used.
//   velmora_ad_ready()         message box "AdColony ad Available", then store true under
//                              "isAdColonyAdAvailable" and flush; run on the drawing thread.
//   velmora_ad_shown()         message box "AdColony Video Compelte", then store false and
//                              flush; run on the drawing thread.
//   velmora_share_done()       log "Sharing Done".

#include <string>

extern "C" {
void velmora_banner_text(const char* text);
void velmora_ad_ready();
void velmora_ad_shown();
void velmora_share_done();
}

// The banner text rule above: n, saturated and clamped. `clamped` (optional) tells whether
// the parsed value lay outside the accepted range.
int parseBannerValue(const char* text, bool* clamped = nullptr);
constexpr int kBannerValueMin = -101;
constexpr int kBannerValueMax = 99;
