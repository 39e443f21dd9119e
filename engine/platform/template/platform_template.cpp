// The platform seam in one file: a port starts by copying this one, renaming `Template`, and
// filling each function in. It compiles as it stands (target vexel_platform_template, built
// with everything else so it keeps compiling), and each body says what the real one must do;
// as written, every backend is the quiet one the engine already copes with.
//
// What a port provides, and where the engine asks for it. The first six are the members of
// platform::Backends (engine/platform/platform.h), registered together by setBackends():
//   GL surface     Backends::glSurface  vexel::GLContext         engine/render/gl_context.h
//   sound device   Backends::audio      vexel::AudioDevice       engine/platform/audio_device.h
//   HTTP           Backends::http       platform::HttpTransport  engine/platform/platform.h
//   folders        Backends::folders    platform::Folders        engine/platform/platform.h
//   fonts          Backends::fonts      platform::FontFiles      engine/platform/platform.h
//   log lines      Backends::log        platform::LogSink        engine/platform/log_sink.h
//   assets         FileUtils::setAssetSource  platform::AssetSource  engine/platform/asset_source.h
//   message box    vexel::setMessageBoxHandler                   engine/platform/message_box.h
// The desktop backends (engine/desktop) are the worked example of each; docs/android.md says
// what the Android ones are.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/platform/asset_source.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/log_sink.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_context.h"

namespace vexel::platform_template {

// The GL surface. Most hosts own their context (Android's GLSurfaceView): then there is
// nothing to write, GLContext::adoptCurrent() takes the context current on the drawing thread.
// A port that makes its own context derives from GLContext:
class TemplateGLContext : public GLContext {
 public:
  // Bind the context to the calling (drawing) thread; false when it cannot be made current.
  bool makeCurrent() override { return false; }
  // True while this context is current on the calling thread.
  bool isCurrent() const override { return false; }
  // Present the frame (eglSwapBuffers); headless backends leave it empty.
  void swap() override {}

 protected:
  // Surface loss: destroy the context, make a new one of width() x height(), make it current,
  // bind its framebuffer (setSurfaceFramebuffer), then newGeneration(). False with *error set
  // when no new context can be made.
  bool recreate(std::string* error) override {
    if (error) *error = "the template has no GL context";
    return false;
  }
};

// The sound device: pull interleaved 16-bit PCM from the engine's source on the device's own
// thread (an AAudio data callback, an SDL callback) and play it. Never block in the callback.
class TemplateAudioDevice : public AudioDevice {
 public:
  std::string name() const override { return "template"; }
  // Open the output in `format` (convert or resample if the hardware wants another rate) and
  // start calling source->pull(). False with a one-line reason when nothing opens: the engine
  // then carries on silent.
  bool start(const AudioFormat& format, AudioSource* source, std::string* error) override {
    if (error) *error = "the template has no sound output";
    return false;
  }
  // Stop the callbacks and close the output; when this returns, pull() is never called again.
  // Safe when not started and when called twice.
  void stop() override {}
};

// One HTTP GET on the calling worker thread: verify TLS peers and host names, follow no
// redirects, honour both timeouts and maxReplyBytes, return soon after `cancel` turns true.
// Several threads call it at once.
class TemplateHttp : public platform::HttpTransport {
 public:
  platform::HttpResult perform(const platform::HttpTransfer& transfer, const std::atomic<bool>& cancel) override {
    platform::HttpResult r;
    r.error = "the template has no network";
    return r;
  }
};

// The folder the app may write to (store file, photo): absolute, need not exist yet; "" when
// the platform has none (the engine then writes to the working folder, with a warning). A
// host that knows its folder may instead call FileUtils::setWritablePath() itself.
class TemplateFolders : public platform::Folders {
 public:
  std::string writableFolder(const std::string& appName) const override { return std::string(); }
};

// System font files for a script, best first (files that do not load are skipped); labels try
// them after the kit's own fallback fonts. Empty: the kit's fonts only.
class TemplateFonts : public platform::FontFiles {
 public:
  std::vector<std::string> fontFilesFor(platform::FontScript script) const override { return {}; }
};

// The asset kit, where the app package keeps it. The engine's folder and zip backends
// (platform::openAssetSource) serve any kit that is files or a zip archive on disk; a port
// whose package is read through a system API (Android's AAssetManager) writes this one.
// Every function refuses names for which isSafeAssetName() is false.
class TemplateAssets : public platform::AssetSource {
 public:
  std::string describe() const override { return "template assets"; }
  // True only when the three reads below may run on several threads at once (AAssetManager's
  // do); false keeps every read on the drawing thread.
  bool readableFromAnyThread() const override { return false; }
  // True when the kit has a file (not a folder) called `name`.
  bool exists(const std::string& name) const override { return false; }
  // The whole file into `out`; false with "NAME: reason" in *error when it is missing, refused,
  // larger than platform::kMaxAssetBytes or cannot be read whole.
  bool read(const std::string& name, std::vector<uint8_t>& out, std::string* error) const override {
    out.clear();
    if (error) *error = name + ": not found";
    return false;
  }
  // Random access for fonts: a stream over the open asset (AAsset_seek64 + AAsset_read), or
  // platform::memoryAssetStream() over read()'s bytes when the backend has no random access.
  // The stream must stay valid after the source is gone.
  std::unique_ptr<platform::AssetStream> open(const std::string& name, std::string* error) const override {
    std::vector<uint8_t> bytes;
    if (!read(name, bytes, error)) return nullptr;
    return platform::memoryAssetStream(std::move(bytes));
  }
};

// Log lines: hand each to the system log (Android: __android_log_print with a tag, DEBUG for
// LogLevel::Debug and WARN for LogLevel::Warning). Called from any thread; must not log itself.
class TemplateLog : public platform::LogSink {
 public:
  void write(platform::LogLevel level, std::string_view line) override {}
};

// Registers every backend above, once at start before the engine runs (the host's start hook).
void registerTemplateBackends() {
  platform::Backends b;
  // A port that makes its own context returns a TemplateGLContext made current here; one that
  // adopts its host's leaves glSurface empty and
  // calls GLContext::adoptCurrent() on the drawing thread instead.
  b.glSurface = [](int width, int height, std::string* error) -> std::unique_ptr<GLContext> {
    if (error) *error = "the template has no GL context";
    return nullptr;
  };
  // Called each time the audio engine starts; it starts the device and falls back to the null
  // device when start() fails.
  b.audio = [] { return std::make_unique<TemplateAudioDevice>(); };
  b.http = std::make_shared<TemplateHttp>();
  b.folders = std::make_shared<TemplateFolders>();
  b.fonts = std::make_shared<TemplateFonts>();
  b.log = std::make_shared<TemplateLog>();
  platform::setBackends(b);
  FileUtils::instance().setAssetSource(std::make_shared<TemplateAssets>(), "template assets");
  // The message box: the engine has already logged it and traced `msgbox`; show a real box
  // here, on the UI thread (post to it: this runs on the drawing thread).
  setMessageBoxHandler([](const std::string& title, const std::string& message) {});
}

}  // namespace vexel::platform_template
