#pragma once
// Localised text. A language is an id that indexes every array of the dictionary
// "MultiLanguage.plist" (root dictionary: key = English text, value = array of 55 strings in
// id order).
//
// OrvMultiLanguageString(key) re-derives LanguageID on every call with settleLanguageID(), as
// the launch does (the stored choice, keys in game/app/StoreKeys.h, else the device language),
// re-reads the dictionary and returns the text of that language. A missing file, a missing key, a
// value that is not an array or an array too short for the id returns the key itself (the
// English text); each key that falls back writes one log line, once per key per process.
// The returned text stays valid until the next lookup of the same key, and at least until
// the end of the frame.

#include <string>

// Number of language ids; id 13 is English.
constexpr int kLanguageCount = 55;
constexpr int kEnglishLanguageID = 13;

// The table of language codes, indexed by id ("ad" .. "zh").
extern const char* const languageCodes[kLanguageCount];

// The id of `code` in languageCodes, or 13 when it is not there.
int languageIDForCode(const std::string& code);

// The application's mapping of the device language (through vexel::Application's language
// code); also GameApplication::getCurrentLanguageID().
int getCurrentLanguageID();

// LanguageID as the launch settles it: the stored choice when storekeys::kIsLocalLanguage is
// true, else the device language. Sets and returns LanguageID.
int settleLanguageID();

const char* OrvMultiLanguageString(const std::string& key);

// Forgets which keys have been logged as missing (tests).
void resetMultiLanguageLog();
