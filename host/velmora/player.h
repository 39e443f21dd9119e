#pragma once
// Plays script commands against the engine: frames of the fixed clock, touches converted from
// design units into view coordinates of the surface, the back key, and the host's own events
// (background, foreground, surface loss, the four callbacks) through a HostSide.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/texture/texture.h"
#include "host/velmora/script.h"
#include "host/velmora/shot_writer.h"

namespace velmora {

class FrameTimes;
class Progress;

// The design resolution every script coordinate is written in.
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

// Design units (origin bottom left) to view pixels of a surface (origin top left). The runner
// does this itself, independently of the game's GL view, so that the game's own conversion
// back to design units is what a test exercises.
vexel::Vec2 designToView(float x, float y, int surfaceWidth, int surfaceHeight);

// What the program around the game does for host events. The game host calls the library's
// exported entry points; the demo host drives the engine demo.
class HostSide {
 public:
  virtual ~HostSide() = default;
  // The drawing surface exists for the first time.
  virtual void start(int width, int height) = 0;
  // The host recreated its drawing surface (GL state is lost and must be restored).
  virtual void surfaceLost() = 0;
  virtual void banner(const std::string& text) = 0;
  virtual void adReady() = 0;
  virtual void adShown() = 0;
  virtual void shareDone() = 0;
  // The host pauses / resumes the app (default: the Application's lifecycle operations).
  virtual void background();
  virtual void foreground();

  // The engine the game runs in. Defaults: the director of this program; a host whose engine
  // lives elsewhere (inside a library a Java host loaded) passes these on.
  using Touches = std::vector<std::pair<int, vexel::Vec2>>;
  // One frame; `drawScene` false lets the engine skip drawing the scene (nothing else changes).
  // Returns whether the scene was drawn.
  virtual bool frame(bool drawScene);
  // Whether the last frame drew the scene, and how many frames have run.
  virtual bool lastFrameDrewScene();
  virtual uint64_t framesRun();
  // Game seconds played so far by the engine the game runs in.
  virtual double gameTime();
  // Draws the current scene without moving time; false when it cannot.
  virtual bool drawNow();
  virtual void touchesBegin(const Touches& touches);
  virtual void touchesMove(const Touches& touches);
  virtual void touchesEnd(const Touches& touches);
  virtual void backKey();
  // Writes the `stats` trace line.
  virtual void traceStats();
  // The surface is about to be recreated (its context is still current).
  virtual void beforeSurfaceLoss() {}
  // The run is over: outputs the host writes itself (the trace of the engine inside a library a
  // Java host loaded) are finished. False, with the reason, when one could not be written.
  virtual bool finish(std::string* error) {
    (void)error;
    return true;
  }
};

// Reads back the frame last drawn. Absent when the build or the run draws nothing.
// Player::shot() makes sure the frame it reads holds the current picture: after a surface loss,
// or when the last frame that ran did not draw the scene, it draws the scene first
// (Director::drawScene) without moving time.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Straight-alpha RGBA, rows top first.
  virtual bool readFrame(vexel::Image& out) = 0;
  // readFrame() in two halves, for a shot written on another thread: readRawFrame() is the GL
  // read-back (into `out`, whose buffer it may reuse), rawFrameFinisher() the rest, which needs
  // no GL and may run anywhere. Default: readFrame() and nothing left to do.
  virtual bool readRawFrame(vexel::Image& out) { return readFrame(out); }
  virtual FrameFinisher rawFrameFinisher() const { return nullptr; }
  // Called after every frame with whether that frame drew the scene (a window swaps and pumps
  // its events here; headless, a frame that drew is finished so the driver queues none).
  virtual void afterFrame(bool drewScene) { (void)drewScene; }
  // Then, outside the frame's measured time: a window waits here for the next 1/60 s.
  virtual void pace() {}
  // Rebuilds the drawing surface and its GL state (surface-lost).
  virtual void recreateSurface() {}
};

class Player {
 public:
  Player(HostSide& host, int surfaceWidth, int surfaceHeight, std::string shotsDir);
  // Waits for pictures still being written, and reports them.
  ~Player();

  void setFrameSource(FrameSource* source) { frames_ = source; }
  void setPngWriter(PngWriter writer) { writer_ = writer; }
  // Print every command with the game time on stderr before it runs (--verbose).
  void setEcho(bool on) { echo_ = on; }
  // Headless speed-up: run() lets a frame draw the scene only when a `shot` reads it, that is
  // the last frame before a `shot` line (looking ahead in the script past commands that run no
  // frame). Every frame still advances the clock, the scheduler, actions and render textures
  // exactly as before, so traces and pictures are the same as drawing every frame. Off (the
  // default) every frame draws. Commands passed to execute() alone draw every frame.
  void setDrawOnlyWhenRead(bool on) { drawOnlyWhenRead_ = on; }
  // Headless speed-up: run() hands each `shot` picture to a ShotWriter, which encodes and
  // writes it on its own thread while the game goes on (the same bytes), and waits for every
  // picture before it returns. Each picture is reported as a synchronous shot reports it
  // (counted, or "could not write" with the reason), in order, between commands or at the end
  // of run() at the latest. Off (the default) and for commands passed to execute() alone, a
  // shot is written before the next command runs.
  void setWriteShotsInBackground(bool on) { background_ = on; }

  // Whether a `shot` at commands[from] or later reads the frame that the command before `from`
  // ends with: true when a shot comes before any command that runs a frame, counting frames in
  // the background (the app stopped) as not drawn and a surface loss as ending the search (the
  // shot after it draws the restored scene itself). `animating`: whether frames run now.
  static bool shotReadsFrameBefore(const std::vector<Command>& commands, std::size_t from, bool animating);
  // Report the progress of run() (host/velmora/progress.h); null for none.
  void setProgress(Progress* progress) { progress_ = progress; }
  // Record each frame's game time and wall time (host/velmora/frame_times.h); null for none.
  void setFrameTimes(FrameTimes* times) { times_ = times; }

  void run(const std::vector<Command>& commands);
  void execute(const Command& c);
  // One frame of the fixed clock (nothing moves while the app is in the background). `read`:
  // whether the frame's picture may be read (always drawn unless setDrawOnlyWhenRead is on).
  void frame(bool read = true);
  // n frames; the last one drawn when `readLast` (earlier ones only when drawing every frame).
  void frames(int n, bool readLast = true);

  vexel::Vec2 toView(float x, float y) const { return designToView(x, y, width_, height_); }
  int shotsWritten() const { return shotsWritten_; }
  int shotsFailed() const { return shotsFailed_; }
  const std::vector<std::string>& shotFiles() const { return shotFiles_; }

 private:
  void shot(const std::string& name);
  // Counts a finished picture, or reports why it could not be written.
  void report(const ShotWriter::Result& result);
  // Reports the pictures the writer has finished; with `waitAll`, after waiting for all of them.
  void reportFinishedShots(bool waitAll);

  HostSide& host_;
  int width_, height_;
  std::string shotsDir_;
  FrameSource* frames_ = nullptr;
  Progress* progress_ = nullptr;
  FrameTimes* times_ = nullptr;
  PngWriter writer_ = nullptr;
  bool warnedNoDrawing_ = false;
  bool echo_ = false;
  bool drawOnlyWhenRead_ = false;
  bool background_ = false;
  std::unique_ptr<ShotWriter> shotWriter_;  // made at the first picture written in the background
  // While run() plays a command: whether a shot reads the frame that command ends with.
  bool readsLastFrame_ = true;
  bool inRun_ = false;
  // The surface was recreated and no frame has drawn onto the new one yet.
  bool surfaceFresh_ = false;
  int shotsWritten_ = 0;
  int shotsFailed_ = 0;
  std::vector<std::string> shotFiles_;
};

}  // namespace velmora
