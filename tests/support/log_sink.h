#pragma once
// A log sink that keeps every line (engine/platform/log_sink.h), installed for one scope:
//   CapturingLogSink::Scope capture;   ...   capture.sink->lines()

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/log_sink.h"

namespace vexel::test {

class CapturingLogSink : public platform::LogSink {
 public:
  struct Line {
    platform::LogLevel level;
    std::string text;
  };
  void write(platform::LogLevel level, std::string_view line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(Line{level, std::string(line)});
  }
  std::vector<Line> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // The texts of the lines at `level`.
  std::vector<std::string> texts(platform::LogLevel level) const {
    std::vector<std::string> out;
    for (const Line& l : lines())
      if (l.level == level) out.push_back(l.text);
    return out;
  }

  // Installs a fresh capturing sink; puts the previous one back at the end of the scope.
  struct Scope {
    Scope() : sink(std::make_shared<CapturingLogSink>()), previous(platform::setLogSink(sink)) {}
    ~Scope() { platform::setLogSink(previous); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    std::shared_ptr<CapturingLogSink> sink;
    std::shared_ptr<platform::LogSink> previous;
  };

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace vexel::test
