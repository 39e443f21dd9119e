#pragma once
// The runner's script language: one command a line, `#` starts a comment (at the start of a
// line or after white space, not inside a quoted banner text), coordinates in design units (768 x 1024, origin bottom
// left). A UTF-8 byte-order mark at the very start is skipped.
//
//   wait S                  advance S seconds (whole frames of 1/60 s)
//   tap X Y                 touch down, one frame, touch up (finger 0)
//   down X Y [ID] | move X Y [ID] | up X Y [ID]
//                           one event of finger ID (0..9, default 0); no frame passes
//   drag X1 Y1 X2 Y2 S [ID] finger ID down at 1, one move a frame along the line for S seconds,
//                           up at 2
//   back                    the hardware back key
//   shot NAME.png           save the current frame as a PNG in the shots folder
//   background | foreground | surface-lost
//   banner TEXT             the banner-space callback; TEXT is the rest of the line, or a
//                           double-quoted string with C escapes ("" for an empty text)
//   stats | ad-ready | ad-shown | share-done
//
// Only wait, tap and drag advance the clock. down, move and up inject their event at once, so
// consecutive ones with no wait between them happen in the same frame: two fingers pressed
// together are `down X Y 0` and `down X Y 1` on two lines. A finger keeps its place while
// others move or a drag of another finger runs.
//
// The script is outside input: numbers must be finite and in range, shot names are plain
// file names ending in ".png" (no folders, no ".."), so a script cannot choose where files go.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Command {
  enum class Kind {
    Wait,
    Tap,
    Down,
    Move,
    Up,
    Drag,
    Back,
    Shot,
    Background,
    Foreground,
    SurfaceLost,
    Banner,
    Stats,
    AdReady,
    AdShown,
    ShareDone
  };
  Kind kind = Kind::Wait;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double seconds = 0;  // wait, drag
  int finger = 0;      // down, move, up, drag: the finger's id, 0..kMaxFinger
  std::string text;    // shot name, banner text
  int line = 0;        // 1-based line in the script (0 for generated commands)
};

struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  // "FILE:LINE: message", both parts through printableText.
  std::string describe() const;
};

// The largest script file the runner reads.
constexpr std::size_t kMaxScriptBytes = 64u << 20;

// Reads a script file: it must be a regular file the runner can read, of at most `maxBytes`
// bytes (the file is read up to one byte past the cap, so files whose size the system does not
// report, such as those under /proc, are held to it too). Folders, devices, FIFOs and sockets
// are refused without reading, so nothing blocks or grows without end. False with a message
// naming the file (through printableText).
bool readScriptFile(const std::string& path, std::string& text, std::string& error,
                    std::size_t maxBytes = kMaxScriptBytes);

// The longest `wait` or `drag` one command may ask for, in seconds.
constexpr double kMaxCommandSeconds = 3600;
// The highest finger id a script may use (ids are 0..kMaxFinger).
constexpr int kMaxFinger = 9;

// Parses a whole script. Stops at the first malformed line. A leading UTF-8 byte-order mark
// is skipped.
bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out, ScriptError& error);
// Parses one line; `empty` is set for blank and comment lines. Returns false with a message.
bool parseLine(std::string_view line, Command& out, bool& empty, std::string& message);

// The frames a duration covers: round(seconds * 60).
int framesFor(double seconds);

// Text form of a command (the inverse of parseLine), for the monkey's log and tests.
std::string formatCommand(const Command& c);

// `text` made safe to print in one line of a message: control bytes, C1 controls and bytes
// that are not well-formed UTF-8 as \xNN (\n, \t, \r by name), and cut after about
// `maxBytes` bytes with "..." and the number of bytes left out.
std::string printableText(std::string_view text, std::size_t maxBytes = 160);

// A shot name a script may use: "NAME.png" without '/', '\\', "..", control characters, or a
// leading '.' or '-'.
bool isSafeShotName(const std::string& name);

}  // namespace velmora
