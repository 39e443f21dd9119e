#pragma once
// Work handed to the drawing thread from other threads (host callbacks, web replies).
// post() may be called from any thread; the director runs everything posted at the start of
// each frame, in the order posted, on the drawing thread.

#include <functional>
#include <mutex>
#include <vector>

namespace vexel {

class DrawThreadQueue {
 public:
  static DrawThreadQueue& instance();
  void post(std::function<void()> task);
  // Runs the tasks posted so far; tasks posted while running wait for the next drain.
  void drain();
  std::size_t pending() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace vexel
