/*
 * Turns a key into text in the current language. Each lookup settles the global LanguageID, loads
 * the dictionary, picks the array entry at that id and copies it into a per-key store, whose
 * buffer is what the caller receives. Failures along the way set a reason, and all of them end in
 * the same fallback to the key. The stores are plain statics without locking, so calls must not
 * overlap between threads.
 */
#include "game/app/MultiLanguage.h"

#include <set>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/plist/plist.h"
#include "engine/store/user_default.h"
#include "game/app/StoreKeys.h"
#include "game/app/globals.h"

// Position is the id, and ids are both stored and used as array indexes, so inserting or
// reordering codes would select the wrong texts. Counting from 0, "en" is at 13.
const char* const languageCodes[kLanguageCount] = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en", "eo", "es", "et", "fa", "fi",
    "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka", "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl",
    "pt", "px", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

namespace {

constexpr const char* kDictionaryFile = "MultiLanguage.plist";

// Keys that have already been logged as falling back to the key itself.
std::set<std::string>& loggedKeys() {
  static std::set<std::string> keys;
  return keys;
}

// The last text returned per key; the pointer handed out stays valid until the same key is
// looked up again.
std::unordered_map<std::string, std::string>& results() {
  // An unordered_map keeps its elements in place when it grows, so adding other keys does not move
  // a string already handed out.
  static std::unordered_map<std::string, std::string> texts;
  return texts;
}

}  // namespace

int languageIDForCode(const std::string& code) {
  for (int id = 0; id < kLanguageCount; ++id)
    if (code == languageCodes[id]) return id;
  return kEnglishLanguageID;
}

int getCurrentLanguageID() { return languageIDForCode(vexel::Application::getCurrentLanguageCode()); }

int settleLanguageID() {
  auto* store = vexel::UserDefault::getInstance();
  if (store->getBoolForKey(storekeys::kIsLocalLanguage))
    LanguageID = store->getIntegerForKey(storekeys::kLanguageId);
  else
    LanguageID = getCurrentLanguageID();
  return LanguageID;
}

const char* OrvMultiLanguageString(const std::string& key) {
  settleLanguageID();

  const vexel::ValueMap dictionary = vexel::dictionaryFromFile(kDictionaryFile);
  // Overwriting this string can invalidate the pointer returned earlier for the same key.
  std::string& out = results()[key];
  const char* problem = nullptr;
  auto it = dictionary.find(key);
  // An empty dictionary is tested first, so that an unloaded file is not reported as a missing
  // key.
  if (dictionary.empty()) {
    problem = "no dictionary";
  } else if (it == dictionary.end()) {
    problem = "key not in the dictionary";
  } else if (it->second.getType() != vexel::Value::Type::VECTOR) {
    problem = "value is not an array";
  } else {
    const vexel::ValueVector& texts = it->second.asValueVector();
    // With id 13 an array needs at least 14 entries; one of 10 falls back to the key.
    if (LanguageID < 0 || size_t(LanguageID) >= texts.size()) {
      problem = "array too short";
    } else if (texts[size_t(LanguageID)].getType() != vexel::Value::Type::STRING) {
      problem = "entry is not a string";
    } else {
      out = texts[size_t(LanguageID)].asString();
      return out.c_str();
    }
  }
  // The key is the English text: show that rather than nothing.
  if (loggedKeys().insert(key).second)
    vexel::log("MultiLanguage: %s for \"%s\" (language %d), showing the key", problem, key.c_str(), LanguageID);
  out = key;
  return out.c_str();
}

// Clearing the results also invalidates every text pointer returned so far.
void resetMultiLanguageLog() {
  loggedKeys().clear();
  results().clear();
}
