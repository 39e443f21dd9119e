#pragma once
// Where the engine's log lines go: vexel::log() (when verbose) and vexel::warn()
// (engine/base/log.h) hand each finished line to one LogSink. The default writes to stderr as
// the desktop always has ("TEXT\n" for the game's log, "vexel: TEXT\n" for a warning); tests
// install a sink that keeps the lines; a port sends them to its system log (on Android,
// __android_log_print with ANDROID_LOG_DEBUG / ANDROID_LOG_WARN).
//
// The sink only sees lines: the trace's `log` events are written by log() itself, whatever
// sink is installed.
//
// Threads: write() may be called from any thread at once (worker threads warn too); a sink
// must not call log() or warn() itself.

#include <memory>
#include <string_view>

namespace vexel::platform {

enum class LogLevel { Debug, Warning };

class LogSink {
 public:
  virtual ~LogSink() = default;
  // One line, without its newline.
  virtual void write(LogLevel level, std::string_view line) = 0;
};

// The stderr sink (the default).
std::shared_ptr<LogSink> stderrLogSink();
// Installs `sink` (null: the stderr sink) and returns the one it replaces.
std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink);
// The installed sink (never null).
std::shared_ptr<LogSink> logSink();

}  // namespace vexel::platform
