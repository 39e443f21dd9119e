#pragma once
// The one owner of the engine's services.
//
// start() creates the director; the other services are made on first use through their
// facades (AudioEngine::getInstance(), HttpClient::getInstance(), UserDefault::getInstance(),
// ...), because they read what the host sets after start (the writable folder, the sound
// device), and each hands the context its destroy function when it is made. stop() destroys
// them in one fixed order, whatever order they were made in:
//
//   1. Web       HttpClient: requests in flight hold layers of the director's scenes
//   2. Scenes    Director: scenes exit and clean up (they may still stop sounds and write
//                settings), then the textures, notifications, draw-thread tasks, autoreleased
//                objects, scheduler and actions go; the texture cache's prefetch threads end
//   3. Audio     AudioEngine: the device stops, decoded sounds are freed
//   4. Store     UserDefault: unsaved values are written
//
//   5. the message box handler the host installed
//
// and then puts the process-wide registries back as start() found them: the platform backends,
// the log sink, the language code and the frame listeners. The trace
// and the file locations are the host's and are left alone; the texture release hook belongs to
// the renderer that set it and goes with that renderer.
//
// One context runs at a time: start() stops the running one, and destroys a director or services
// left from use outside any context, so every start begins from a fresh engine. The host's main(), the
// test harness each own one:
//   vexel::EngineContext engine;   // started
//   ...
//   engine.stop();                 // or at the end of the scope
//
// Drawing thread only.

#include <functional>
#include <string>

#include "engine/platform/platform.h"

namespace vexel {

class EngineContext {
 public:
  // The services made on first use, in the order stop() destroys them.
  // MessageBox: the handler the host installed (reset to none).
  enum class Service { Web, Audio, Store, MessageBox };

  EngineContext();   // start()
  ~EngineContext();  // stop()
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  void start();
  // Safe when not running, and more than once.
  void stop();
  bool running() const { return running_; }

  // Called by a service's facade when it makes its instance: the running context's stop() (or,
  // when it was made outside one, the next context's) calls `destroy`.
  static void own(Service service, void (*destroy)());

 private:
  bool running_ = false;
  platform::Backends backends_;
  std::string languageCode_;
  int lastFrameListener_ = 0;
};

}  // namespace vexel
