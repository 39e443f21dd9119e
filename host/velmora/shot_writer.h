#pragma once
// Encodes and writes the run's pictures on a thread of its own, so the game goes on while a
// picture is compressed and written. Pictures are written one after another in the order they
// were handed over, each by the same writer function a synchronous run calls, so the files are
// the same bytes. Results come back in that order too: the caller reports them (a picture that
// could not be written) on its own thread, where its other messages go.
//
// At most `maxPending` pictures wait or are being written; submit() blocks while that many do,
// so memory stays bounded however fast the game runs. collect(true) returns once every picture
// handed over is on disk (or has failed); the destructor waits as well, so no picture is left
// half written when the program ends. The buffers of written pictures are kept for reuse (spare()),
// which saves the page faults of a fresh 3 MB buffer for every shot.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/texture/texture.h"

namespace velmora {

// Writes a picture as PNG with alpha; false with the reason in `why` when it could not.
using PngWriter = bool (*)(const std::string& path, const vexel::Image& straightRGBA, std::string* why);

// Makes a picture read from the GL surface into what readFrame() gives (row order, alpha):
// the part of a read-back that needs no GL, run on the writer's thread. Null: nothing to do.
using FrameFinisher = void (*)(vexel::Image& image);

// PNG with alpha (straight RGBA, rows top first), written atomically (a shot is an output of
// the run, not saved state: not fsynced). False with the reason in `why` when it could not be.
bool writePng(const std::string& path, const vexel::Image& straightRGBA, std::string* why);
// A GL read-back (rows bottom first, as drawn) made into a shot's picture: rows top first and,
// as the screen shows no transparency, every pixel opaque whatever alpha the blending left.
void finishReadBack(vexel::Image& image);

class ShotWriter {
 public:
  struct Result {
    std::string path;
    bool ok = false;
    std::string why;  // when !ok
  };

  ShotWriter(PngWriter writer, FrameFinisher finisher, int maxPending = 2);
  ~ShotWriter();
  ShotWriter(const ShotWriter&) = delete;
  ShotWriter& operator=(const ShotWriter&) = delete;

  // Hands a picture over (the finisher, then the writer, run on the writer's thread).
  void submit(std::string path, vexel::Image image);
  // Results of the pictures finished since the last call, in the order they were submitted.
  // With `waitAll`, first waits until nothing is pending.
  std::vector<Result> collect(bool waitAll);
  // Pictures submitted and not yet finished (queued or being written).
  int pending() const;
  // A buffer a written picture left (empty when there is none): read the next frame into it.
  vexel::Image spare();

 private:
  struct Job {
    std::string path;
    vexel::Image image;
  };
  void work();

  PngWriter writer_;
  FrameFinisher finisher_;
  const int maxPending_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  int inFlight_ = 0;  // queued or being written
  bool stopping_ = false;
  std::vector<Result> results_;
  std::vector<vexel::Image> spares_;
  std::thread thread_;
};

}  // namespace velmora
