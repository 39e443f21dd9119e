// velmora: plays the game (or, in a build without it, the engine demo) in a window or headless,
// driven by a script, random events or the mouse. See --help.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/number_text.h"
#include "engine/base/random.h"
#include "engine/director/application.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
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

#ifdef VELMORA_HAVE_AUDIO
#include "engine/audio/audio_engine.h"
#endif
#ifdef VELMORA_HAVE_SDL_AUDIO
#include "engine/desktop/sdl_audio_device.h"
#endif
#ifdef VELMORA_HAVE_NETWORK
#include "engine/network/http_client.h"
#endif
#ifdef VELMORA_HAVE_JAVA_HOST
#include "engine/jni/embedded_jvm.h"
#endif
#ifdef VELMORA_HAVE_DESKTOP
#include "engine/desktop/desktop.h"
#endif

#ifndef VELMORA_ASSET_DIR
#define VELMORA_ASSET_DIR "assets"
#endif

namespace {

// Messages name paths and texts from the command line: printed escaped and cut to one line.
int fail(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", velmora::printableText(message, 400).c_str());
  return 2;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void shutdown() {
#ifdef VELMORA_HAVE_NETWORK
  // First the web client: requests still in flight hold their target layers, which are released
  // here while the director they belong to still exists.
  vexel::HttpClient::destroyInstance();
#endif
  // The renderer stays alive until the director is gone: textures freed now hand their GL
  // objects back to it.
  vexel::Director::getInstance()->setRenderer(nullptr);
  vexel::Director::destroyInstance();
#ifdef VELMORA_HAVE_AUDIO
  vexel::AudioEngine::destroyInstance();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  Options o;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) return fail(error);
  if (o.help) {
    std::fputs(usageText(), stdout);
#ifndef VELMORA_HAVE_JAVA_HOST
    std::fputs("\n--java-host is not in this build (configured with VELMORA_EMBEDDED_JVM=OFF).\n", stdout);
#endif
    return 0;
  }
  if (o.version) {
    std::printf("%s\n", versionText());
    return 0;
  }

  // Everything that can be refused is checked before anything starts.
  std::vector<Command> commands;
  if (!o.script.empty()) {
    std::string text, readError;
    if (!readScriptFile(o.script, text, readError)) return fail(readError);
    ScriptError se;
    if (!parseScript(text, o.script, commands, se)) {
      // describe() escapes and cuts the file name and the message.
      std::fprintf(stderr, "%s\n", se.describe().c_str());
      return 2;
    }
  }
#ifndef VELMORA_HAVE_JAVA_HOST
  if (o.javaHost)
    return fail("--java-host: this build has no embedded Java VM (configured with VELMORA_EMBEDDED_JVM=OFF)");
#endif
  // The window's event loop and its picture read-back drive this program's own engine; the
  // game inside the library a Java host loads is played headless only.
  if (o.javaHost && haveGame() && !o.headless)
    return fail("--java-host needs --headless (the window drives this program's own engine, not the library's)");
  if (o.javaHost && haveGame() && !o.audioOut.empty())
    return fail("--audio-out cannot be used with --java-host (the library mixes its own sound)");
  const bool interactive = o.script.empty() && !o.headless;
  if (interactive && !Graphics::available())
    return fail("this build cannot open a window (no GLES2 drawing); use --headless");
  // With no display an interactive window would run unseen forever; an explicit SDL video
  // driver (SDL_VIDEODRIVER=offscreen) still gets one.
  if (interactive && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    return fail("no display to open a window on: use --headless (or set SDL_VIDEODRIVER=offscreen)");

  // Every output path follows one rule, checked here (host/velmora/outputs.h). The shots
  // folder matters only to a run that takes pictures: the built-in demo, or a `shot` command.
  const bool builtInDemo = o.script.empty() && o.headless && o.monkey == 0;
  const bool takesShots = builtInDemo || std::any_of(commands.begin(), commands.end(),
                                                     [](const Command& c) { return c.kind == Command::Kind::Shot; });
  if (!o.trace.empty() && !checkOutputFile(o.trace, error)) return fail("--trace: " + error);
  if (!o.audioOut.empty() && !checkOutputFile(o.audioOut, error)) return fail("--audio-out: " + error);
  if (o.trace == "-" && o.audioOut == "-") return fail("--trace and --audio-out cannot both go to stdout (-)");
  if (takesShots && !prepareOutputFolder(o.shots, error)) return fail("--shots: " + error);
  if (!o.writable.empty() && !prepareOutputFolder(o.writable, error)) return fail("--writable: " + error);

  vexel::Trace::instance().setVerbose(o.verbose);
  // With --java-host the engine inside the library writes the trace (see game_host.h).
  const bool javaGame = o.javaHost && haveGame();
  // A window session's trace file is live: readable while the window is up, kept if it dies.
  if (!o.trace.empty() && !javaGame && !vexel::Trace::instance().open(o.trace, &error, !o.headless))
    return fail("cannot write the trace to " + o.trace + ": " + error);
  // A run that stops before it has played leaves no trace file behind.
  struct TraceDiscard {
    bool armed = true;
    ~TraceDiscard() {
      if (armed) vexel::Trace::instance().discard();
    }
  } traceDiscard;

  uint64_t seed = 0;
  if (o.seed) {
    seed = *o.seed;
  } else {
    std::random_device rd;
    seed = (uint64_t(rd()) << 32) | rd();
    if (o.monkey > 0)
      std::fprintf(stderr, "velmora: seed %llu (pass --seed to repeat this run)\n", (unsigned long long)seed);
  }
  vexel::seedRandom(seed);

  FrameTimes frameTimes;
  if (!o.frameTimes.empty() && !frameTimes.open(o.frameTimes, &error)) return fail("--frame-times: " + error);

  const std::string assets = o.assets.empty() ? defaultAssetDir(executablePath(), VELMORA_ASSET_DIR) : o.assets;
  // A kit named on the command line must open (a zip's directory is read and checked now); the
  // build's default folder may not have been generated yet.
  std::shared_ptr<vexel::platform::AssetSource> kit;
  if (!o.assets.empty()) {
    kit = vexel::platform::openAssetSource(assets, &error);
    if (!kit) return fail(error);
  } else if (!isDirectory(assets)) {
    std::fprintf(stderr, "velmora: the build's asset folder %s does not exist yet; pictures will be missing\n",
                 assets.c_str());
  }
#ifdef VELMORA_HAVE_DESKTOP
  vexel::desktop::registerBackends();  // web transport, per-user folders, system fonts
#endif
  vexel::FileUtils::instance().setAppName("velmora");
  // A run played by a script or random events starts from an empty writable folder of its own
  // and removes it at exit, so it neither reads nor changes the player's saved game; a window
  // session played by hand uses the per-user folder.
  TemporaryFolder temporaryWritable;
  if (usesTemporaryWritable(o) && !temporaryWritable.create(std::getenv("TMPDIR"), "velmora-writable-", error))
    return fail("--writable: " + error);
  const std::string writable = !o.writable.empty() ? o.writable
                               : usesTemporaryWritable(o)
                                   ? temporaryWritable.path()
                                   : defaultWritableDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  const std::string language =
      o.language.empty() ? languageFromEnvironment(std::getenv("LC_ALL"), std::getenv("LANG")) : o.language;
  if (kit)
    vexel::FileUtils::instance().setAssetSource(kit, assets);
  else
    vexel::FileUtils::instance().setAssetRoot(assets);
  vexel::FileUtils::instance().setWritablePath(writable);
  vexel::Application::setCurrentLanguageCode(language);

#ifdef VELMORA_HAVE_AUDIO
  // A window plays through SDL's audio device, a headless run through the null device.
  vexel::AudioEngine::DeviceFactory device;
#ifdef VELMORA_HAVE_SDL_AUDIO
  if (!o.headless) device = &vexel::createSdlAudioDevice;
#endif
  vexel::AudioEngine::useDevice(device);
  if (!o.audioOut.empty() && !vexel::AudioEngine::getInstance()->recordTo(o.audioOut, &error))
    return fail("--audio-out: " + error);
#else
  if (!o.audioOut.empty()) return fail("--audio-out: this build has no audio engine (engine/audio)");
#endif
#ifdef VELMORA_HAVE_JAVA_HOST
  if (o.javaHost) {
    std::string jvmError;
    if (!vexel::jni::startEmbeddedJvm(
            installedOrBuild(executablePath(), "share/velmora/velmora-host.jar", VELMORA_HOST_JAR), &jvmError))
      return fail("--java-host: " + jvmError);
  }
#endif
  if (o.analyticsEndpoint && javaGame)
    std::fprintf(stderr,
                 "velmora: --analytics-endpoint ignored with --java-host (the library keeps its build setting)\n");
  else if (o.analyticsEndpoint && !setGameAnalyticsEndpoint(*o.analyticsEndpoint))
    std::fprintf(stderr, "velmora: --analytics-endpoint ignored: this build has no game\n");

  vexel::Director* director = vexel::Director::getInstance();
  director->setClock(std::make_unique<vexel::FixedClock>(1.0 / 60.0));

  std::unique_ptr<Graphics> graphics = Graphics::create(o.headless, o.surfaceWidth, o.surfaceHeight, &error);
  if (!graphics) {
    if (!o.headless) return fail("cannot open a window: " + error);
    std::fprintf(stderr, "velmora: headless without drawing (%s); no pictures will be written\n", error.c_str());
  }

  std::unique_ptr<HostSide> host;
  if (javaGame) {
    JavaHostSettings js;
    js.library = gameLibraryPath();
    js.assets = assets;
    js.writable = writable;
    js.language = language;
    js.trace = o.trace;
    js.verbose = o.verbose;
    js.seed = seed;
    js.fixedStep = 1.0 / 60.0;
    host = makeJavaHost(js, &error);
    if (!host) return fail("--java-host: " + error);
  } else {
    host = makeGameHost();
  }
  if (!host) host = std::make_unique<DemoHost>();
  host->start(o.surfaceWidth, o.surfaceHeight);
  if (!javaGame && !director->getRunningScene() && !director->getNextScene())
    std::fprintf(stderr,
                 "velmora: the start hook queued no scene in the engine this runner drives (does the game "
                 "library hide its engine symbols?)\n");

  Player player(*host, o.surfaceWidth, o.surfaceHeight, o.shots);
  player.setEcho(o.verbose);
  // Headless, nobody sees a frame that no `shot` reads; a window shows every frame.
  player.setDrawOnlyWhenRead(o.headless && !o.drawEveryFrame);
  if (graphics) {
    player.setFrameSource(graphics.get());
    player.setPngWriter(&writePng);
  }

  if (builtInDemo) {
    ScriptError se;
    const std::string builtIn = haveGame() ? gameDemoScript() : std::string(kDemoScript);
    if (!parseScript(builtIn, "<built-in demo>", commands, se)) return fail(se.describe());
  }
  if (o.monkey > 0) {
    auto random = monkeyCommands(seed, o.monkey);
    commands.insert(commands.end(), random.begin(), random.end());
  }
  Progress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  const std::string writableNote = temporaryWritable.path().empty()
                                       ? std::string()
                                       : "writable folder " + printableText(temporaryWritable.path(), 400) +
                                             " (temporary, removed at exit; --writable DIR keeps it)";
  progress.setNote(writableNote);
  if (!commands.empty()) player.setProgress(&progress);
  if (frameTimes.isOpen()) player.setFrameTimes(&frameTimes);
  player.run(commands);
  // A run with nothing to play prints no summary line: the folder is named on its own.
  if (commands.empty() && !writableNote.empty() && !interactive)
    std::fprintf(stderr, "velmora: %s\n", printableText(writableNote, 400).c_str());

  if (o.verbose && !javaGame) {
    // With --java-host the game's engine lives in the loaded library, out of this program's sight.
    const vexel::TextureCache& cache = vexel::TextureCache::instance();
    const vexel::TextureCache::DecodeStats& d = cache.decodeStats();
    const std::string line = vexel::formatC(
        "velmora: pictures: %zu decoded (%zu distinct) in %.1f ms, %zu decoded again after a surface loss, "
        "%zu taken back from the reserve; reserve now %zu pictures, %zu bytes\n",
        d.decodes, d.distinct, d.seconds * 1000.0, d.restores, d.reserveHits, cache.reserveCount(),
        cache.reserveBytes());
    std::fputs(line.c_str(), stderr);
  }
  int rc = 0;
  if (interactive) {
    if (!runWindowLoop(*graphics, *host, o.surfaceWidth, o.surfaceHeight, frameTimes.isOpen() ? &frameTimes : nullptr))
      rc = fail("the window loop is not available");
  }
  if (player.shotsFailed() > 0) rc = 1;
  if (player.shotsWritten() > 0)
    std::fprintf(stderr, "velmora: %d picture%s written to %s\n", player.shotsWritten(),
                 player.shotsWritten() == 1 ? "" : "s", o.shots.c_str());
#ifdef VELMORA_HAVE_AUDIO
  // Outputs that could not be written completely make the run a failure (exit 1).
  if (!o.audioOut.empty() && !vexel::AudioEngine::getInstance()->finishRecording(&error)) {
    std::fprintf(stderr, "velmora: --audio-out: %s\n", printableText(error, 400).c_str());
    rc = 1;
  }
#endif
  if (!host->finish(&error)) {
    std::fprintf(stderr, "velmora: --trace: %s\n", printableText(error, 400).c_str());
    rc = 1;
  }
  host.reset();
  shutdown();
  graphics.reset();
  traceDiscard.armed = false;
  if (!vexel::Trace::instance().close(&error)) {
    std::fprintf(stderr, "velmora: --trace: writing %s failed: %s\n", printableText(o.trace, 400).c_str(),
                 error.c_str());
    rc = 1;
  }
  frameTimes.close();
  return rc;
}
