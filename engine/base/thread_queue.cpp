/*
 * Collects tasks under a lock and runs them in batches on whichever thread calls drain().
 */
#include "engine/base/thread_queue.h"

namespace vexel {

DrawThreadQueue& DrawThreadQueue::instance() {
  static DrawThreadQueue* q = new DrawThreadQueue();
  return *q;
}

void DrawThreadQueue::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
}

void DrawThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the whole list lets the tasks run with the lock released, so a task may call post()
    // without deadlocking.
    batch.swap(tasks_);
  }
  for (auto& t : batch) t();
}

std::size_t DrawThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

void DrawThreadQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.clear();
}

}  // namespace vexel
