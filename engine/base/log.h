#pragma once
// Logging and the event trace.
//
// log() is the game's debug log: printf-style, written to stderr when verbose and recorded in
// the trace as a `log` event. warn() is for the engine's own diagnostics (a corrupt file, a
// clamped value): stderr and the in-memory capture, never the trace.
//
// The trace is the run's machine-readable record: one event a line,
// "<game time, 3 decimals> <kind> <details>", strings double-quoted with C escapes (quote()).
// Subsystems add their own kinds through event(). People debugging the game and automated
// checks read it, so kinds are only ever added, never changed. The kinds written today:
//
//   scene NAME                      a scene became the running one (NAME: its first layer's
//                                   class; director)
//   log "TEXT"                      a line of the game's debug log (log())
//   missing "F"                     an asset the game asked for does not exist
//   music play "F" loop|once, music volume V, music pause, music resume, music stop
//   effect play "F" id=N [loop], effect stop id=N, effect volume id=N V, effects stop all,
//   effects pause, effects resume, effects volume V                       (audio)
//   java CLASS.METHOD SIG ARGS -> ok|missing                              (jni)
//   http GET URL tag="T", http reply STATUS tag="T"                       (network)
//   store bool KEY=true|false, store int KEY=N, store flush, store flush failed   (store)
//   save "F" WxH ok|failed          a picture saved from a render texture (render)
//   msgbox "TITLE" "TEXT"           a message box (platform)
//   stats nodes=N textures=N texture-bytes=N effects=N requests=N rss-kb=N   (the runner)
//
// Audio calls are traced even when they change nothing (a pause with no music playing): the
// trace records what the game asked for. With a fixed clock and seed a run's trace is the
// same on every machine; only rss-kb (the process's resident memory) varies.

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/atomic_file.h"

namespace vexel {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Trace {
 public:
  static Trace& instance();

  // Writes events to `path`: "-" (stdout), a character device or a FIFO get each line as it
  // happens; a file is written under a temporary name and appears, complete, at close(), as
  // pictures do (engine/base/atomic_file.h; not fsynced: a trace is no saved state). A `live`
  // file (an interactive session's) is put in place at the end of the first frame that wrote
  // to it and flushed at the end of every frame that wrote to it (frameEnded), so it can be
  // read while the session runs and keeps every finished frame if the process dies. Returns
  // false, with the reason in `error`, when it cannot be opened.
  bool open(const std::string& path, std::string* error = nullptr, bool live = false);
  // The director calls it after each frame: a live file gets that frame's lines (one write,
  // none when the frame wrote nothing). Other files keep buffering; streams already have them.
  void frameEnded();
  // Ends the trace. False, with the reason, when any write failed (a full disk) or the file
  // could not be put in place; the target is then left as it was.
  bool close(std::string* error = nullptr);
  // Ends the trace without putting a file in place (a run that stopped before it began).
  void discard();
  // Keeps every event (and every warning) in memory as well, for tests.
  void setCapture(bool on);
  std::vector<std::string> captured() const;
  std::vector<std::string> capturedWarnings() const;
  void clearCaptured();
  // Echo log() lines to stderr.
  void setVerbose(bool on) { verbose_ = on; }
  bool verbose() const { return verbose_; }

  // The game time stamped on each event; the director advances it every frame.
  void setTime(double seconds);
  double time() const;

  // One event line: kind, then the details exactly as given (callers quote strings).
  void event(std::string_view kind, std::string_view details);
  // `missing "F"`: the game asked for an asset that does not exist.
  void missing(std::string_view file);
  void recordWarning(const std::string& text);

  // Double-quoted with C escapes.
  static std::string quote(std::string_view text);
  // printf into a std::string; numbers as in the "C" locale whatever the process locale (vformatC).
  static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

 private:
  Trace() = default;
  mutable std::mutex mutex_;
  OutputFile out_;
  bool warnedFailure_ = false;
  bool live_ = false;
  bool capture_ = false;
  bool verbose_ = false;
  double time_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;
};

}  // namespace vexel
