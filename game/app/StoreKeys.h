#pragma once
// The keys the game keeps in the engine's store (vexel::UserDefault), one home each.

namespace storekeys {

// Bool: the player chose a language in the language popup; kLanguageId then holds it.
inline constexpr const char* kIsLocalLanguage = "IsLocalAppLanguage";
// Integer: the chosen language id (an index of languageCodes, game/app/MultiLanguage.h).
inline constexpr const char* kLanguageId = "MyMultiLanguageID";
// Bool: the platform reported a video advertisement ready to show.
inline constexpr const char* kVideoAdAvailable = "isAdColonyAdAvailable";

}  // namespace storekeys
