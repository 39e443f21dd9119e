#include "host/velmora/shot_writer.h"

#include <cstring>
#include <utility>

#include "engine/base/atomic_file.h"
#include "engine/render/image_io.h"

namespace velmora {

void finishReadBack(vexel::Image& image) {
  // One pass: rows swapped top for bottom, and, as the screen shows no transparency, every
  // pixel made opaque whatever alpha the blending left.
  const std::size_t row = std::size_t(image.width) * 4;
  if (image.empty() || image.rgba.size() != row * std::size_t(image.height)) return;
  auto opaque = [row](uint8_t* p) {
    for (std::size_t i = 3; i < row; i += 4) p[i] = 255;
  };
  std::vector<uint8_t> tmp(row);
  for (int y = 0, other = image.height - 1; y < other; ++y, --other) {
    uint8_t* a = image.rgba.data() + std::size_t(y) * row;
    uint8_t* b = image.rgba.data() + std::size_t(other) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
    opaque(a);
    opaque(b);
  }
  if (image.height % 2 == 1) opaque(image.rgba.data() + std::size_t(image.height / 2) * row);
}

// A shot is an output of the run, not saved state: replaced atomically, but not fsynced.
// It may run on the shot writer's thread (shot_writer.h): it reports nothing itself.
bool writePng(const std::string& path, const vexel::Image& image, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!vexel::encodePNG(image, bytes)) {
    if (why) *why = "empty or inconsistent picture";
    return false;
  }
  vexel::AtomicWriteOptions options;
  options.durable = false;
  return vexel::writeFileAtomically(path, bytes.data(), bytes.size(), why, options);
}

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
