#pragma once
// Every backend the engine asks of the platform it runs on, registered in one place
// (setBackends) by the host before the engine runs:
//
//   glSurface      makes the GL surface a program draws into when it owns its context
//                  (engine/render/gl_context.h). A host that owns its context (Android's
//                  GLSurfaceView) leaves it empty and adopts the current one instead
//                  (GLContext::adoptCurrent). Desktop: Mesa's surfaceless EGL, or an SDL2 window.
//   audio          makes the sound device (engine/platform/audio_device.h) the audio engine
//                  plays through; empty: the null device, which never pulls. Desktop: SDL2.
//   HttpTransport  performs one HTTP request; the web client (engine/network) keeps its queue,
//                  worker threads, limits and reply delivery, and only hands single transfers
//                  to the transport. Desktop: libcurl (engine/desktop).
//   Folders        the per-user folder an app may write to, named after the app. The host
//                  may also set the folder directly (FileUtils::setWritablePath), as an
//                  Android host does with its files folder.
//   FontFiles      font files the platform offers for a script, best first. Labels use them
//                  after the fallback fonts that come with the assets. Desktop: Debian's
//                  font packages.
//   LogSink        where log lines go (engine/platform/log_sink.h); null: stderr.
//
// With a backend missing the engine still works: no surface means no drawing, no device means
// silence, web requests get an error reply, files go to the working folder with a warning,
// labels use only the asset fonts, lines go to stderr. engine/platform/template is a port's
// starting point that fills in each of them; engine/desktop is the worked example.
//
//   vexel::platform::Backends b = vexel::platform::backends();
//   b.http = std::make_shared<MyTransport>();
//   b.audio = [] { return std::make_unique<MyAudioDevice>(); };
//   vexel::platform::setBackends(b);

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log_sink.h"

namespace vexel {
class GLContext;    // engine/render/gl_context.h
class AudioDevice;  // engine/platform/audio_device.h
}  // namespace vexel

namespace vexel::platform {

// One GET transfer as the web client hands it to the transport.
struct HttpTransfer {
  std::string url;  // http:// or https:// (the client refuses every other scheme itself)
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds totalTimeout{15000};
  std::size_t maxReplyBytes = 1 << 20;  // a longer body fails the transfer
  std::string caFile;                   // trusted certificates (PEM); empty: the system's
  std::string userAgent = "vexel-http/1";
};

struct HttpResult {
  bool completed = false;  // a whole reply arrived (any status)
  long status = 0;         // the HTTP status of a completed transfer
  std::vector<char> body;
  std::string error;    // why the transfer failed when !completed
  bool tooBig = false;  // failed because the body exceeded maxReplyBytes
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Runs one transfer to its end on the calling (worker) thread. Must verify TLS peers and
  // host names, follow no redirects, honour both timeouts and the size cap, and return soon
  // (well under a second) once `cancel` becomes true. Called from several threads at once.
  virtual HttpResult perform(const HttpTransfer& transfer, const std::atomic<bool>& cancel) = 0;
};

class Folders {
 public:
  virtual ~Folders() = default;
  // Absolute path of the folder where the app called `appName` keeps its files (need not exist
  // yet), or "" when the platform has none.
  virtual std::string writableFolder(const std::string& appName) const = 0;
};

enum class FontScript { Latin, Devanagari, Han };

class FontFiles {
 public:
  virtual ~FontFiles() = default;
  // Candidate font files for a script, best first; files that do not exist are skipped.
  virtual std::vector<std::string> fontFilesFor(FontScript script) const = 0;
};

// Makes a GL surface of width x height pixels, current on the calling (drawing) thread; null,
// with a one-line reason in *error, when none can be made.
using GLSurfaceFactory = std::function<std::unique_ptr<GLContext>(int width, int height, std::string* error)>;
// Makes the sound device; called each time the audio engine starts.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

struct Backends {
  GLSurfaceFactory glSurface;
  AudioDeviceFactory audio;
  std::shared_ptr<HttpTransport> http;
  std::shared_ptr<Folders> folders;
  std::shared_ptr<FontFiles> fonts;
  std::shared_ptr<LogSink> log;
};

// Replaces the registered backends (empty members: none; a null log: the stderr sink). Call
// before the engine runs: a running audio engine keeps its device until it is stopped, and a
// surface already made stays as it is.
void setBackends(Backends backends);
// The registered backends (members may be empty; log is the installed sink, never null).
Backends backends();

}  // namespace vexel::platform
