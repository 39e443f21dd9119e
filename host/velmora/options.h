#pragma once
// The runner's command line. Parsing is pure (no side effects) so that it can be tested; main()
// applies the result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct Options {
  bool headless = false;
  std::string script;  // empty: no script
  std::string trace;   // empty: no trace; "-" = stdout
  std::string shots = ".";
  std::string assets;    // a folder or a zip archive; empty: the build's generated asset folder
  std::string writable;  // empty: the per-user data folder
  std::string language;  // empty: from the environment, else "en"
  int surfaceWidth = 768;
  int surfaceHeight = 1024;
  std::optional<uint64_t> seed;
  bool javaHost = false;
  std::optional<std::string> analyticsEndpoint;
  long monkey = 0;
  std::string audioOut;         // empty: the mix is not written; else a WAV file of it
  std::string frameTimes;       // empty: none; else a file with one "GAME_TIME WALL_MS" line a frame
  bool verbose = false;         // echo the game's log lines to stderr
  bool drawEveryFrame = false;  // headless: draw the scene on every frame, not only for shots
  bool help = false;
  bool version = false;
};

// The largest surface side --surface accepts, in pixels.
constexpr int kMaxSurfaceSide = 8192;

// Fills `out` from argv[1..]. Returns false with a one-line message in `error` on an unknown
// option, a missing or malformed value. Accepts "--name VALUE" and "--name=VALUE".
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// "WxH" with both sides 1..kMaxSurfaceSide. On failure `why` (when given) completes the
// sentence "'TEXT' ...", e.g. "is too large: each side is at most 8192 pixels".
bool parseSurface(const std::string& text, int& width, int& height, std::string* why = nullptr);

// An --analytics-endpoint the web client can send to: http:// or https:// (any case), a host
// (a name, an address or a bracketed IPv6 address), an optional port 1..65535, then any path;
// no spaces or control characters, and no '#' (the hits' query is appended to the endpoint).
// False with `why` completing "'URL' ..." otherwise.
bool checkHttpEndpoint(const std::string& url, std::string& why);
// The address with any user name and password before the host shown as "***", for messages:
// "http://me:pw@host/x" -> "http://***@host/x".
std::string withoutUserInfo(const std::string& url);

// Whether the run plays in a fresh temporary writable folder instead of the player's own: every
// run driven by a script or random events (--headless, --script, --monkey) without --writable,
// so it neither reads nor changes the saved game. A window session played by hand keeps the
// per-user folder.
bool usesTemporaryWritable(const Options& o);

// "velmora VERSION", the project's version from CMake.
const char* versionText();

// The device language as a host reports it: the two-letter code of LC_ALL, else LANG
// ("de_DE.UTF-8" -> "de"), else "en". "C" and "POSIX" count as unset.
std::string languageFromEnvironment(const char* lcAll, const char* lang);

// The default writable folder: $XDG_DATA_HOME/velmora, else $HOME/.local/share/velmora,
// else ./velmora-data.
std::string defaultWritableDir(const char* xdgDataHome, const char* home);

// What an installed runner uses from its own tree (PREFIX/bin/velmora, so PREFIX is two levels
// up from the executable), falling back to the build tree's copy: `relative` below PREFIX when
// it exists there, else `buildPath`.
std::string installedOrBuild(const std::string& executablePath, const std::string& relative,
                             const std::string& buildPath);
// This process's executable ("" when unknown).
std::string executablePath();

// The asset folder when --assets is not given: an installed runner's own
// (EXE_DIR/../share/velmora/assets) when it exists, else the build's generated folder.
std::string defaultAssetDir(const std::string& executablePath, const std::string& buildAssets);

const char* usageText();

}  // namespace velmora
