#pragma once
// What the engine asks of the platform it runs on, besides the GL surface (engine/render/
// gl_context.h) and the sound device (engine/platform/audio_device.h):
//
//   HttpTransport  performs one HTTP request; the web client (engine/network) keeps its queue,
//                  worker threads, limits and reply delivery, and only hands single transfers
//                  to the transport. Desktop: libcurl (engine/desktop).
//   Folders        the per-user folder an app may write to, named after the app. The host
//                  may also set the folder directly (FileUtils::setWritablePath), as an
//                  Android host does with its files folder.
//   FontFiles      font files the platform offers for a script, best first. Labels use them
//                  after the fallback fonts that come with the assets. Desktop: Debian's
//                  font packages.
//
// The host registers its backends once at start (setBackends), before the engine runs. With
// a backend missing the engine still works: web requests get an error reply, files go to the
// working folder with a warning, labels use only the asset fonts.
//
//   vexel::platform::Backends b;
//   b.http = std::make_shared<MyTransport>();
//   vexel::platform::setBackends(b);

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

struct Backends {
  std::shared_ptr<HttpTransport> http;
  std::shared_ptr<Folders> folders;
  std::shared_ptr<FontFiles> fonts;
};

// Replaces the registered backends (null members: none). Call before the engine runs.
void setBackends(Backends backends);
// The registered backends (members may be null).
Backends backends();

}  // namespace vexel::platform
