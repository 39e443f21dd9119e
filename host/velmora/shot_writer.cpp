#include "host/velmora/shot_writer.h"

#include <utility>

namespace velmora {

ShotWriter::ShotWriter(PngWriter writer, FrameFinisher finisher, int maxPending)
    : writer_(writer), finisher_(finisher), maxPending_(maxPending < 1 ? 1 : maxPending) {}

ShotWriter::~ShotWriter() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return inFlight_ == 0; });
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ShotWriter::submit(std::string path, vexel::Image image) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return inFlight_ < maxPending_; });
    queue_.push_back(Job{std::move(path), std::move(image)});
    ++inFlight_;
    // The thread starts with the first picture: a run that takes none never has one.
    if (!thread_.joinable()) thread_ = std::thread(&ShotWriter::work, this);
  }
  changed_.notify_all();
}

std::vector<ShotWriter::Result> ShotWriter::collect(bool waitAll) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (waitAll) changed_.wait(lock, [&] { return inFlight_ == 0; });
  std::vector<Result> out;
  out.swap(results_);
  return out;
}

int ShotWriter::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

vexel::Image ShotWriter::spare() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares_.empty()) return {};
  vexel::Image image = std::move(spares_.back());
  spares_.pop_back();
  return image;
}

void ShotWriter::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Result result;
    result.path = job.path;
    if (finisher_) finisher_(job.image);
    result.ok = writer_(job.path, job.image, &result.why);
    lock.lock();
    results_.push_back(std::move(result));
    if (int(spares_.size()) < maxPending_) spares_.push_back(std::move(job.image));
    --inFlight_;
    changed_.notify_all();
  }
}

}  // namespace velmora
