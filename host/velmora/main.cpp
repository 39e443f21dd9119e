// velmora: plays the game (or, in a build without it, the engine demo) in a window or headless,
// driven by a script, random events or the mouse. See --help.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "engine/audio/audio_engine.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/base/random.h"
#include "engine/desktop/desktop.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/director/engine_context.h"
#include "engine/texture/texture.h"
#include "host/velmora/demo.h"
#include "host/velmora/frame_times.h"
#include "host/velmora/game_host.h"
#include "host/velmora/graphics.h"
#include "host/velmora/monkey.h"
#include "host/velmora/options.h"
#include "host/velmora/outputs.h"
#include "host/velmora/player.h"
#include "host/velmora/progress.h"
#include "host/velmora/script.h"
#include "host/velmora/window.h"

#ifndef VELMORA_ASSET_DIR
#define VELMORA_ASSET_DIR "assets"
#endif

// What this build has: the one optional part of the runner is the embedded Java VM
// (VELMORA_EMBEDDED_JVM); drawing, sound, web and the desktop backends are always built with it.
#ifdef VELMORA_HAVE_JAVA_HOST
#include "engine/jni/embedded_jvm.h"
namespace {
constexpr bool kHaveJavaHost = true;
bool startJavaVm(std::string* error) {
  return vexel::jni::startEmbeddedJvm(
      velmora::installedOrBuild(velmora::executablePath(), "share/velmora/velmora-host.jar", VELMORA_HOST_JAR), error);
}
}  // namespace
#else
namespace {
constexpr bool kHaveJavaHost = false;
bool startJavaVm(std::string* error) {
  *error = "this build has no embedded Java VM";
  return false;
}
}  // namespace
#endif

namespace {

using namespace velmora;

// Messages name paths and texts from the command line: printed escaped and cut to one line.
int fail(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", printableText(message, 400).c_str());
  return 2;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Headless, the GL driver loads on a thread of its own from the start (it overlaps the set-up
// and a Java VM starting); whatever way the program ends, that load is finished first.
struct DriverLoadJoin {
  ~DriverLoadJoin() { vexel::desktop::finishLoadingHeadlessDriver(); }
};

// A run that stops before it has played leaves no trace file behind.
struct TraceDiscard {
  bool armed = true;
  ~TraceDiscard() {
    if (armed) vexel::Trace::instance().discard();
  }
};

// Everything one run of the program sets up, step by step.
struct Run {
  Options o;
  std::vector<Command> commands;
  bool interactive = false;  // a window played by hand
  bool builtInDemo = false;
  bool javaGame = false;  // the game inside libvelmora.so, driven by the Java host classes
  uint64_t seed = 0;
  std::string assets, writable, language;
  std::shared_ptr<vexel::platform::AssetSource> kit;
  TraceDiscard traceDiscard;
  FrameTimes frameTimes;
  TemporaryFolder temporaryWritable;
  std::string writableNote;
  std::optional<vexel::EngineContext> engine;  // every engine service; stopped in finish()
  std::unique_ptr<Graphics> graphics;
  std::unique_ptr<HostSide> host;
};

// The exit code when the program stops here, nothing when it carries on.
using Stop = std::optional<int>;

// 1. The command line and the script: everything that can be refused is checked before
// anything starts.
Stop parse(int argc, char** argv, Run& r) {
  Options& o = r.o;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) return fail(error);
  if (o.help) {
    std::fputs(usageText(), stdout);
    if (!kHaveJavaHost)
      std::fputs("\n--java-host is not in this build (configured with VELMORA_EMBEDDED_JVM=OFF).\n", stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", versionText());
    return 0;
  }
  if (!o.script.empty()) {
    std::string text, readError;
    if (!readScriptFile(o.script, text, readError)) return fail(readError);
    ScriptError se;
    if (!parseScript(text, o.script, r.commands, se)) {
      // describe() escapes and cuts the file name and the message.
      std::fprintf(stderr, "%s\n", se.describe().c_str());
      return 2;
    }
  }
  if (o.javaHost && !kHaveJavaHost)
    return fail("--java-host: this build has no embedded Java VM (configured with VELMORA_EMBEDDED_JVM=OFF)");
  // The window's event loop and its picture read-back drive this program's own engine; the
  // game inside the library a Java host loads is played headless only.
  if (o.javaHost && haveGame() && !o.headless)
    return fail("--java-host needs --headless (the window drives this program's own engine, not the library's)");
  if (o.javaHost && haveGame() && !o.audioOut.empty())
    return fail("--audio-out cannot be used with --java-host (the library mixes its own sound)");
  r.interactive = o.script.empty() && !o.headless;
  // With no display an interactive window would run unseen forever; an explicit SDL video
  // driver (SDL_VIDEODRIVER=offscreen) still gets one.
  if (r.interactive && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    return fail("no display to open a window on: use --headless (or set SDL_VIDEODRIVER=offscreen)");
  r.builtInDemo = o.script.empty() && o.headless && o.monkey == 0;
  if (r.builtInDemo) {
    ScriptError se;
    const std::string builtIn = haveGame() ? gameDemoScript() : std::string(kDemoScript);
    if (!parseScript(builtIn, "<built-in demo>", r.commands, se)) return fail(se.describe());
  }
  // With --java-host the engine inside the library writes the trace (see game_host.h).
  r.javaGame = o.javaHost && haveGame();
  return std::nullopt;
}

// 2. The outputs: every path follows one rule, checked here (host/velmora/outputs.h), then the
// trace, the seed, the frame times, the asset kit and the writable folder.
Stop setUpOutputs(Run& r) {
  const Options& o = r.o;
  std::string error;
  // The shots folder matters only to a run that takes pictures: the built-in demo, or a `shot`.
  const bool takesShots = r.builtInDemo || std::any_of(r.commands.begin(), r.commands.end(),
                                                       [](const Command& c) { return c.kind == Command::Kind::Shot; });
  if (!o.trace.empty() && !checkOutputFile(o.trace, error)) return fail("--trace: " + error);
  if (!o.audioOut.empty() && !checkOutputFile(o.audioOut, error)) return fail("--audio-out: " + error);
  if (o.trace == "-" && o.audioOut == "-") return fail("--trace and --audio-out cannot both go to stdout (-)");
  if (takesShots && !prepareOutputFolder(o.shots, error)) return fail("--shots: " + error);
  if (!o.writable.empty() && !prepareOutputFolder(o.writable, error)) return fail("--writable: " + error);

  vexel::Trace::instance().setVerbose(o.verbose);
  // A window session's trace file is live: readable while the window is up, kept if it dies.
  if (!o.trace.empty() && !r.javaGame && !vexel::Trace::instance().open(o.trace, &error, !o.headless))
    return fail("cannot write the trace to " + o.trace + ": " + error);

  if (o.seed) {
    r.seed = *o.seed;
  } else {
    std::random_device rd;
    r.seed = (uint64_t(rd()) << 32) | rd();
    if (o.monkey > 0)
      std::fprintf(stderr, "velmora: seed %llu (pass --seed to repeat this run)\n", (unsigned long long)r.seed);
  }
  vexel::seedRandom(r.seed);

  if (!o.frameTimes.empty() && !r.frameTimes.open(o.frameTimes, &error)) return fail("--frame-times: " + error);

  r.assets = o.assets.empty() ? defaultAssetDir(executablePath(), VELMORA_ASSET_DIR) : o.assets;
  // A kit named on the command line must open (a zip's directory is read and checked now); the
  // build's default folder may not have been generated yet.
  if (!o.assets.empty()) {
    r.kit = vexel::platform::openAssetSource(r.assets, &error);
    if (!r.kit) return fail(error);
  } else if (!isDirectory(r.assets)) {
    std::fprintf(stderr, "velmora: the build's asset folder %s does not exist yet; pictures will be missing\n",
                 r.assets.c_str());
  }
  // A run played by a script or random events starts from an empty writable folder of its own
  // and removes it at exit, so it neither reads nor changes the player's saved game; a window
  // session played by hand uses the per-user folder.
  if (usesTemporaryWritable(o) && !r.temporaryWritable.create(std::getenv("TMPDIR"), "velmora-writable-", error))
    return fail("--writable: " + error);
  r.writable = !o.writable.empty()        ? o.writable
               : usesTemporaryWritable(o) ? r.temporaryWritable.path()
                                          : defaultWritableDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  r.language = o.language.empty() ? languageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LANG")) : o.language;
  return std::nullopt;
}

// 3. The platform backends: the desktop's, with a window (and SDL2 sound) or headless (EGL,
// the null sound device); web transport, per-user folders and system fonts either way.
void chooseBackends(const Run& r) {
  vexel::desktop::Choice choice;
  choice.surface = r.o.headless ? vexel::desktop::Surface::Headless : vexel::desktop::Surface::Window;
  choice.windowTitle = "Velmora";
  vexel::desktop::registerBackends(choice);
}

// 4. The engine: its context, files, language, sound, the Java VM, the clock, the surface and
// the game.
Stop startEngine(Run& r) {
  const Options& o = r.o;
  std::string error;
  r.engine.emplace();
  vexel::FileUtils& files = vexel::FileUtils::instance();
  files.setAppName("velmora");
  if (r.kit)
    files.setAssetSource(r.kit, r.assets);
  else
    files.setAssetRoot(r.assets);
  files.setWritablePath(r.writable);
  vexel::Application::setCurrentLanguageCode(r.language);

  if (!o.audioOut.empty() && !vexel::AudioEngine::getInstance()->recordTo(o.audioOut, &error))
    return fail("--audio-out: " + error);
  if (o.javaHost && !startJavaVm(&error)) return fail("--java-host: " + error);
  if (o.analyticsEndpoint && r.javaGame)
    std::fprintf(stderr,
                 "velmora: --analytics-endpoint ignored with --java-host (the library keeps its build setting)\n");
  else if (o.analyticsEndpoint && !setGameAnalyticsEndpoint(*o.analyticsEndpoint))
    std::fprintf(stderr, "velmora: --analytics-endpoint ignored: this build has no game\n");

  vexel::Director* director = vexel::Director::getInstance();
  director->setClock(std::make_unique<vexel::FixedClock>(1.0 / 60.0));

  r.graphics = Graphics::create(o.surfaceWidth, o.surfaceHeight, &error);
  if (!r.graphics) {
    if (!o.headless) return fail("cannot open a window: " + error);
    std::fprintf(stderr, "velmora: headless without drawing (%s); no pictures will be written\n", error.c_str());
  }

  if (r.javaGame) {
    JavaHostSettings js;
    js.library = gameLibraryPath();
    js.assets = r.assets;
    js.writable = r.writable;
    js.language = r.language;
    js.trace = o.trace;
    js.verbose = o.verbose;
    js.seed = r.seed;
    js.fixedStep = 1.0 / 60.0;
    r.host = makeJavaHost(js, &error);
    if (!r.host) return fail("--java-host: " + error);
  } else {
    r.host = makeGameHost();
  }
  if (!r.host) r.host = std::make_unique<DemoHost>();
  r.host->start(o.surfaceWidth, o.surfaceHeight);
  if (!r.javaGame && !director->getRunningScene() && !director->getNextScene())
    std::fprintf(stderr,
                 "velmora: the start hook queued no scene in the engine this runner drives (does the game "
                 "library hide its engine symbols?)\n");
  return std::nullopt;
}

// 5. The play: the script (or the built-in demo, or random events), then the window's loop.
// Returns the exit code so far.
int run(Run& r) {
  const Options& o = r.o;
  Player player(*r.host, o.surfaceWidth, o.surfaceHeight, o.shots);
  player.setEcho(o.verbose);
  // Headless, nobody sees a frame that no `shot` reads; a window shows every frame.
  player.setDrawOnlyWhenRead(o.headless && !o.drawEveryFrame);
  // Headless, the game goes on while a picture is encoded and written; a window writes each
  // before its next frame.
  player.setWriteShotsInBackground(o.headless);
  if (r.graphics) {
    player.setFrameSource(r.graphics.get());
    player.setPngWriter(&writePng);
  }
  if (o.monkey > 0) {
    auto random = monkeyCommands(r.seed, o.monkey);
    r.commands.insert(r.commands.end(), random.begin(), random.end());
  }
  Progress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  r.writableNote = r.temporaryWritable.path().empty()
                       ? std::string()
                       : "writable folder " + printableText(r.temporaryWritable.path(), 400) +
                             " (temporary, removed at exit; --writable DIR keeps it)";
  progress.setNote(r.writableNote);
  if (!r.commands.empty()) player.setProgress(&progress);
  if (r.frameTimes.isOpen()) player.setFrameTimes(&r.frameTimes);
  player.run(r.commands);
  // A run with nothing to play prints no summary line: the folder is named on its own.
  if (r.commands.empty() && !r.writableNote.empty() && !r.interactive)
    std::fprintf(stderr, "velmora: %s\n", printableText(r.writableNote, 400).c_str());

  if (o.verbose && !r.javaGame) {
    // With --java-host the game's engine lives in the loaded library, out of this program's sight.
    const vexel::TextureCache& cache = vexel::TextureCache::instance();
    const vexel::TextureCache::DecodeStats& d = cache.decodeStats();
    const std::string line = vexel::formatC(
        "velmora: pictures: %zu decoded (%zu distinct) in %.1f ms, %zu of them ahead of use (%.1f ms waited for; "
        "%.1f ms on the drawing thread), "
        "%zu decoded again after a surface loss, %zu taken back from the reserve; reserve now %zu pictures, "
        "%zu bytes; %zu given up for the budget of %zu bytes, peak %zu bytes\n",
        d.decodes, d.distinct, d.seconds * 1000.0, d.prefetched, d.waitSeconds * 1000.0, d.mainSeconds * 1000.0,
        d.restores, d.reserveHits, cache.reserveCount(), cache.reserveBytes(), d.reserveDrops, cache.budget(),
        d.peakBytes);
    std::fputs(line.c_str(), stderr);
  }
  int rc = 0;
  if (r.interactive && !runWindowLoop(*r.graphics, *r.host, o.surfaceWidth, o.surfaceHeight,
                                      r.frameTimes.isOpen() ? &r.frameTimes : nullptr))
    rc = fail("the window loop is not available");
  if (player.shotsFailed() > 0) rc = 1;
  if (player.shotsWritten() > 0)
    std::fprintf(stderr, "velmora: %d picture%s written to %s\n", player.shotsWritten(),
                 player.shotsWritten() == 1 ? "" : "s", o.shots.c_str());
  return rc;
}

// 6. The end: outputs that could not be written completely make the run a failure (exit 1).
int finish(Run& r, int rc) {
  const Options& o = r.o;
  std::string error;
  if (!o.audioOut.empty() && !vexel::AudioEngine::getInstance()->finishRecording(&error)) {
    std::fprintf(stderr, "velmora: --audio-out: %s\n", printableText(error, 400).c_str());
    rc = 1;
  }
  if (!r.host->finish(&error)) {
    std::fprintf(stderr, "velmora: --trace: %s\n", printableText(error, 400).c_str());
    rc = 1;
  }
  r.host.reset();
  // The renderer stays alive until the engine has stopped: textures freed then hand their GL
  // objects back to it.
  vexel::Director::getInstance()->setRenderer(nullptr);
  r.engine->stop();
  r.graphics.reset();
  r.traceDiscard.armed = false;
  if (!vexel::Trace::instance().close(&error)) {
    std::fprintf(stderr, "velmora: --trace: writing %s failed: %s\n", printableText(o.trace, 400).c_str(),
                 error.c_str());
    rc = 1;
  }
  r.frameTimes.close();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  DriverLoadJoin driverLoadJoin;  // destroyed last: after everything Run holds
  Run r;
  if (Stop stop = parse(argc, argv, r)) return *stop;
  if (r.o.headless) vexel::desktop::startLoadingHeadlessDriver();
  if (Stop stop = setUpOutputs(r)) return *stop;
  chooseBackends(r);
  if (Stop stop = startEngine(r)) return *stop;
  const int rc = run(r);
  return finish(r, rc);
}
