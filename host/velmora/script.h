#pragma once
// The runner's script language: one command a line, `#` starts a comment (at the start of a
// line or after white space, not inside a quoted banner text), coordinates in design units (768 x 1024, origin bottom left).
//
//   wait S                  advance S seconds (whole frames of 1/60 s)
//   tap X Y                 touch down, one frame, touch up
//   down X Y | move X Y | up X Y
//   drag X1 Y1 X2 Y2 S      down at 1, one move a frame along the line for S seconds, up at 2
//   back                    the hardware back key
//   shot NAME.png           save the current frame as a PNG in the shots folder
//   background | foreground | surface-lost
//   banner TEXT             the banner-space callback; TEXT is the rest of the line, or a
//                           double-quoted string with C escapes ("" for an empty text)
//   stats | ad-ready | ad-shown | share-done
//
// The script is outside input: numbers must be finite and in range, shot names are plain
// file names ending in ".png" (no folders, no ".."), so a script cannot choose where files go.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Command {
  enum class Kind {
    Wait, Tap, Down, Move, Up, Drag, Back, Shot, Background, Foreground, SurfaceLost,
    Banner, Stats, AdReady, AdShown, ShareDone
  };
  Kind kind = Kind::Wait;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double seconds = 0;   // wait, drag
  std::string text;     // shot name, banner text
  int line = 0;         // 1-based line in the script (0 for generated commands)
};

struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  // "FILE:LINE: message"
  std::string describe() const;
};

// The longest `wait` or `drag` one command may ask for, in seconds.
constexpr double kMaxCommandSeconds = 3600;

// Parses a whole script. Stops at the first malformed line.
bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out, ScriptError& error);
// Parses one line; `empty` is set for blank and comment lines. Returns false with a message.
bool parseLine(std::string_view line, Command& out, bool& empty, std::string& message);

// The frames a duration covers: round(seconds * 60).
int framesFor(double seconds);

// Text form of a command (the inverse of parseLine), for the monkey's log and tests.
std::string formatCommand(const Command& c);

// A shot name a script may use: "NAME.png" without '/', '\\', "..", control characters, or a
// leading '.' or '-'.
bool isSafeShotName(const std::string& name);

}  // namespace velmora
