// libFuzzer target for the script parser: any bytes as a script file. The parser must never
// crash or hang, a refused script must say where, and whatever it accepts must print back to
// text that parses to the same commands (so monkey logs and `--verbose` echoes can be replayed).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/velmora/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Command> commands;
  ScriptError error;
  if (!parseScript(text, "fuzz", commands, error)) {
    if (error.line < 1 || error.message.empty()) std::abort();
    return 0;
  }
  for (const Command& c : commands) {
    if (c.kind == Command::Kind::Shot && !isSafeShotName(c.text)) std::abort();
    if ((c.kind == Command::Kind::Wait || c.kind == Command::Kind::Drag) &&
        !(c.seconds >= 0 && c.seconds <= kMaxCommandSeconds))
      std::abort();
    Command again;
    bool empty = false;
    std::string message;
    if (!parseLine(formatCommand(c), again, empty, message) || empty) std::abort();
    if (again.kind != c.kind || again.text != c.text || again.finger != c.finger) std::abort();
    // Numbers print back exactly: an echoed command plays the same frames at the same points.
    if (again.x1 != c.x1 || again.y1 != c.y1 || again.x2 != c.x2 || again.y2 != c.y2 || again.seconds != c.seconds)
      std::abort();
  }
  return 0;
}
