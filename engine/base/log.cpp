/*
 * Formats each message once, with numbers as in the "C" locale, and offers it to the installed
 * sink and to the trace. Debug lines reach the sink only when verbose but always go on to event();
 * warnings always reach the sink and are kept in memory only during capture. One lock guards which
 * sink is installed, another the trace's file and captured lines. Trace reports its own write
 * failures to the sink while holding its lock, so a sink's write() must not call back into log()
 * or warn().
 */
#include "engine/base/log.h"

#include <cstdlib>
#include <memory>

#include "engine/base/number_text.h"
#include "engine/platform/log_sink.h"

namespace vexel {

namespace platform {

namespace {
class StderrSink : public LogSink {
 public:
  void write(LogLevel level, std::string_view line) override {
    // One fprintf a line: stdio locks the stream, so lines from two threads never interleave.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Warning ? "vexel: " : "", int(line.size()), line.data());
  }
};

std::mutex& sinkMutex() {
  static std::mutex* m = new std::mutex();  // never destroyed: static destructors may warn
  return *m;
}
std::shared_ptr<LogSink>& installedSink() {
  static auto* sink = new std::shared_ptr<LogSink>(stderrLogSink());
  return *sink;
}
}  // namespace

std::shared_ptr<LogSink> stderrLogSink() {
  static auto* sink = new std::shared_ptr<LogSink>(std::make_shared<StderrSink>());
  return *sink;
}

// A null `sink` selects the stderr one, so the installed pointer is never null and callers of
// logSink() can use it unchecked. The swap leaves the former sink in the parameter, which is
// returned so that a caller can restore it later.
std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink) {
  if (!sink) sink = stderrLogSink();
  std::lock_guard<std::mutex> lock(sinkMutex());
  std::swap(installedSink(), sink);
  return sink;
}

// Returns a copy of the shared pointer: the caller writes with this lock released, and the sink
// stays alive even if another thread replaces it meanwhile.
std::shared_ptr<LogSink> logSink() {
  std::lock_guard<std::mutex> lock(sinkMutex());
  return installedSink();
}

}  // namespace platform

namespace {
// Numbers in log lines and warnings read the same under every process locale.
std::string vformat(const char* fmt, va_list args) { return vformatC(fmt, args); }
}  // namespace

void logv(const char* format, va_list args) {
  const std::string text = vformat(format, args);
  Trace& t = Trace::instance();
  if (t.verbose()) platform::logSink()->write(platform::LogLevel::Debug, text);
  t.event("log", Trace::quote(text));
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logv(format, args);
  va_end(args);
}

void warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  platform::logSink()->write(platform::LogLevel::Warning, text);
  Trace::instance().recordWarning(text);
}

Trace& Trace::instance() {
  static Trace* trace = new Trace();  // never destroyed: usable from any static destructor
  return *trace;
}

bool Trace::open(const std::string& path, std::string* error, bool live) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A trace opened before is finished, as close() would.
  std::string previous;
  // A failure here belongs to the earlier trace, so it is only warned about; the result and
  // `error` speak for the new file.
  if (out_.isOpen() && !out_.commit(&previous))
    platform::logSink()->write(platform::LogLevel::Warning, "writing the trace failed (" + previous + ")");
  warnedFailure_ = false;
  AtomicWriteOptions options;
  options.durable = false;
  options.live = live;
  live_ = live;
  return out_.open(path, options, error);
}

void Trace::frameEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Streams are skipped because event() already flushed each of their lines.
  if (!live_ || !out_.isOpen() || out_.failed() || out_.streaming()) return;
  if (!out_.flush() && !warnedFailure_) {
    warnedFailure_ = true;
    platform::logSink()->write(platform::LogLevel::Warning,
                               "writing the trace failed (" + out_.error() + "); later events are lost");
  }
}

bool Trace::close(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With no trace open this succeeds, unless a failure is still on record, which commit() then
  // gets to report.
  if (!out_.isOpen() && !out_.failed()) return true;
  return out_.commit(error);
}

void Trace::discard() {
  std::lock_guard<std::mutex> lock(mutex_);
  out_.discard();
}

// Turning capture off keeps what was gathered; only clearCaptured() empties it.
void Trace::setCapture(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  capture_ = on;
}

std::vector<std::string> Trace::captured() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> Trace::capturedWarnings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return warnings_;
}

void Trace::clearCaptured() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
  warnings_.clear();
}

void Trace::setTime(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  time_ = seconds;
}

double Trace::time() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return time_;
}

void Trace::event(std::string_view kind, std::string_view details) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!out_.isOpen() && !capture_) return;
  std::string line = formatFixed(time_, 3);
  line.push_back(' ');
  line.append(kind);
  if (!details.empty()) {
    line.push_back(' ');
    line.append(details);
  }
  // Stored before the newline is added and before the file is checked, so captured lines are bare
  // and keep coming after a write failure.
  if (capture_) lines_.push_back(line);
  if (!out_.isOpen() || out_.failed()) return;
  line.push_back('\n');
  // A stream's reader sees each line as it happens; a file is written in large blocks.
  const bool ok = out_.write(line) && (!out_.streaming() || out_.flush());
  if (!ok && !warnedFailure_) {
    warnedFailure_ = true;
    // Straight to the sink, not through warn(), which takes this lock. close() reports the
    // failure to the caller.
    platform::logSink()->write(platform::LogLevel::Warning,
                               "writing the trace failed (" + out_.error() + "); later events are lost");
  }
}

void Trace::missing(std::string_view file) { event("missing", quote(file)); }

void Trace::recordWarning(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (capture_) warnings_.push_back(text);
}

std::string Trace::quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative where char is signed and get
  // escaped by the 0x20 test. Byte 0x1b becomes the four characters \x1b.
  for (unsigned char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (ch < 0x20 || ch == 0x7f) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\x%02x", ch);
          out += esc;
        } else {
          out.push_back(char(ch));  // UTF-8 passes through unchanged
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string Trace::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

}  // namespace vexel
