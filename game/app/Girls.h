#pragma once
// The girls the player can choose, as one table, and the one rule for reading the choice.
//
// A girl's number is what WhichCharacter holds (1..count, in the order of the table); the
// per-girl pictures of every screen are formats filled with that number
// ("P3_character%d.png", "LevelScreenChr_%d_%d.png", ...), except the selection frames, which
// are named after her. Her everyday lips (when no lipstick was chosen) are picture variant
// `lips` of the lips sets: the first girl's differ from the others'.
//
// chosenGirl() is how every level and menu reads WhichCharacter: a value that names no girl
// (no choice made yet, or garbage) shows the first girl and writes one debug log line naming
// the screen, rather than building pictures that do not exist.

#include <span>

namespace girls {

struct Girl {
  int number;              // the value of WhichCharacter for her
  const char* nameKey;     // dictionary key of her name (also her name in English)
  const char* frame;       // her picture on the character screen
  const char* blinkFrame;  // ... with closed eyes
  int lips;                // her everyday lips: variant 0 or 1 of the lips pictures
};

// The game's girls, numbered 1..size in order. Screens that lay the girls out one by one size
// their rows by std::size(kGirls).
// clang-format off
inline constexpr Girl kGirls[] = {
  // number  name      frame             blink frame       lips
  {1,        "Rachel", "Rachel_CH1.png", "Rachel_CH2.png", 0},
  {2,        "Kaylee", "Kaylee_CH1.png", "Kaylee_CH2.png", 1},
  {3,        "Kara",   "Kara_CH1.png",   "Kara_CH2.png",   1},
  {4,        "Sarah",  "Sarah_CH1.png",  "Sarah_CH2.png",  1},
};
// clang-format on
inline std::span<const Girl> roster() { return kGirls; }

// The girl that WhichCharacter names in `from`, or the first girl of `from` (with a log line
// "<screen>: WhichCharacter = N names no girl (1..count), showing girl 1") when it names none.
const Girl& chosenGirl(const char* screen, std::span<const Girl> from);
inline const Girl& chosenGirl(const char* screen) { return chosenGirl(screen, roster()); }
// The same girl without the log line: for reading ahead what a screen will show (its picture
// lists), where the screen's own chosenGirl() call logs in its place.
const Girl& chosenGirlQuietly(std::span<const Girl> from = roster());

}  // namespace girls
