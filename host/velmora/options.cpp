/*
 * Turns the runner's arguments into an Options value and works out the defaults that depend on the
 * environment or the install tree. parseOptions walks the arguments once, passes the values that
 * need checking to small parsers, and stops at the first one refused, with a message that names
 * the option. The parsers hand back a plain reason, which parseOptions completes with the option
 * and the quoted text. The default finders get environment values as parameters, and
 * installedOrBuild and executablePath are the functions here that look at the file system. Nothing
 * is kept between calls.
 */
#include "host/velmora/options.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>

#ifndef VELMORA_VERSION
// Stands in when the build defines no version. It must stay a string literal, because versionText
// joins it to another literal at compile time.
#define VELMORA_VERSION "unknown"
#endif

namespace velmora {

namespace {

// Accepts plain decimal digits that fit in 64 bits. from_chars stops at the first character it
// cannot use, so comparing p with the end is what refuses "12x". By then `out` may already hold
// 12, so callers may use it only after true.
bool parseUnsigned(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// "de_DE.UTF-8" -> "de"; empty when the text holds no language.
std::string normaliseLanguage(const std::string& raw) {
  // Collects the letters before the first separator in lower case: "pt-BR" gives "pt" and
  // "de@euro" gives "de".
  std::string code;
  for (char c : raw) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    // tolower is undefined for negative values, and a char from non-ASCII text can be negative,
    // hence the cast.
    code += char(std::tolower(static_cast<unsigned char>(c)));
  }
  // A text that starts with a separator, such as "_DE", leaves no code at all and ends here too.
  if (code.empty() || code.size() > 8) return std::string();
  // One digit or non-ASCII byte refuses the whole code; nothing is stripped to make it fit.
  for (char c : code)
    if (c < 'a' || c > 'z') return std::string();
  return code;
}

}  // namespace

// Writes width and height only when both sides are good, so a refused text leaves the caller's
// values as they were.
bool parseSurface(const std::string& text, int& width, int& height, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // Splits at the first lower-case x. "1x2x3" leaves "2x3" as the height, which the digits test
  // refuses, and "1080X1920" has no separator at all.
  const auto x = text.find('x');
  // Refuses an empty side as well, so "x600" and "800x" get the WxH message instead of counting as
  // zero.
  const auto digits = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (x == std::string::npos || !digits(text.substr(0, x)) || !digits(text.substr(x + 1)))
    return refuse("is not WxH (for example 1080x1920)");
  // Digits only: a side too long for 64 bits is simply too large.
  uint64_t w = 0, h = 0;
  // Both sides are known to be non-empty digits here, so a failed parse can only mean a number
  // beyond 64 bits.
  const bool wFits = parseUnsigned(text.substr(0, x), w), hFits = parseUnsigned(text.substr(x + 1), h);
  // The comparison is made in 64 bits, before the casts to int below. Casting first could turn
  // 4294967297 into 1 and let it through.
  const uint64_t limit = uint64_t(kMaxSurfaceSide);
  if (!wFits || !hFits || w > limit || h > limit)
    return refuse("is too large: each side is at most " + std::to_string(kMaxSurfaceSide) + " pixels");
  // Zero passes the upper limit, so "0x600" is caught here and gets a message of its own.
  if (w < 1 || h < 1) return refuse("has a side of 0 pixels: each side is 1 to " + std::to_string(kMaxSurfaceSide));
  width = int(w);
  height = int(h);
  return true;
}

std::string withoutUserInfo(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t start = scheme + 3;
  // The part that can hold a user name ends at the first '/', '?' or '#', or at the end of the
  // text. An '@' later in the path is therefore left alone.
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return url;
  // The second piece begins at the '@' itself, so the separator stays in the message.
  return url.substr(0, start) + "***" + url.substr(at);
}

// Checks the whole text first, then the scheme, then the host and port cut out of it. The comma in
// each `return why = ..., false` sets the reason and then returns false; `why` is left untouched
// on success.
bool checkHttpEndpoint(const std::string& url, std::string& why) {
  // Reading the bytes as unsigned keeps those from 0x80 up out of the control range; as negative
  // chars they would compare below 0x20.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return why = "has a space or a control character", false;
  }
  std::size_t rest = 0;
  if (strncasecmp(url.c_str(), "http://", 7) == 0) {
    rest = 7;
  } else if (strncasecmp(url.c_str(), "https://", 8) == 0) {
    rest = 8;
  } else {
    return why = "is not an http:// or https:// address", false;
  }
  // The hits' query is appended to the endpoint: after a '#' it would be a fragment, which is
  // never sent.
  if (url.find('#') != std::string::npos) return why = "has a '#': the hits' query would never be sent", false;
  // The host part runs to the path or the query, whichever comes first, or to the end of the text
  // when there is neither.
  const std::size_t end = url.find_first_of("/?", rest);
  std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
  // Drops the user name and password before looking for a port, or the colon between them would be
  // taken for the port's. "me:pw@host:80" becomes "host:80", which splits into "host" and "80".
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority, port;
  // A bracketed IPv6 address has colons of its own, so the port is looked for only after the ']'.
  // "[::1]:8080" gives the host "[::1]" and the port "8080".
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return why = "has an unclosed '[' in its host", false;
    host = authority.substr(0, close + 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return why = "has text after its bracketed host", false;
      port = after.substr(1);
      if (port.empty()) return why = "has an empty port", false;
    }
    // The brackets are part of `host`, so a size of 2 is the empty pair "[]".
    if (host.size() <= 2) return why = "has no host", false;
  } else {
    // Splits at the first colon. Any further colon ends up in the port, as "b:c" for "a:b:c", and
    // fails the number test below.
    const std::size_t colon = authority.find(':');
    if (colon != std::string::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return why = "has an empty port", false;
    }
    if (host.empty()) return why = "has no host", false;
  }
  // An empty port here means that none was given, since "host:" was already refused in both
  // branches.
  if (!port.empty()) {
    uint64_t n = 0;
    if (!parseUnsigned(port, n) || n < 1 || n > 65535) return why = "has a port that is not 1..65535", false;
  }
  return true;
}

// A folder named by the user wins over everything else. A count of 0 is not a random run, so
// --monkey 0 alone keeps the player's own folder.
bool usesTemporaryWritable(const Options& o) {
  return o.writable.empty() && (o.headless || !o.script.empty() || o.monkey > 0);
}

// Adjacent literals become one string with static lifetime, so the caller neither frees nor copies
// it.
const char* versionText() { return "velmora " VELMORA_VERSION; }

// Either argument may be null. A value that gives no language does not end the search: with
// "C.UTF-8" and "de_DE.UTF-8" the first is skipped and the result is "de".
std::string languageFromEnvironment(const char* lcAll, const char* lang) {
  for (const char* v : {lcAll, lang}) {
    if (!v || !*v || std::strcmp(v, "C") == 0 || std::strncmp(v, "C.", 2) == 0 || std::strcmp(v, "POSIX") == 0)
      continue;
    std::string code = normaliseLanguage(v);
    // A value that is set but unusable, such as "123", normalises to empty and falls through to
    // the next one.
    if (!code.empty()) return code;
  }
  return "en";
}

// Only absolute paths count; the XDG base directory rules say to ignore a relative one. An empty
// string fails the same '/' test, so it acts like an unset variable.
std::string defaultWritableDir(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/velmora";
  if (home && *home == '/') return std::string(home) + "/.local/share/velmora";
  // A relative path, so this last resort depends on the folder the runner was started from.
  return "velmora-data";
}

// Options are applied as they are met, so a repeated one overrides the earlier one, and after a
// failure `o` may already hold part of the command line. Use it only after true.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only names with two dashes are split at '=', so "-h=x" stays whole and ends as an unknown
    // option.
    if (name.rfind("--", 0) == 0) {
      const auto eq = name.find('=');
      if (eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    // Refuses "--headless=no", which would otherwise switch the flag on.
    auto flag = [&]() {
      if (inlineValue) {
        error = name + " takes no value";
        return false;
      }
      return true;
    };
    // Prefers the text after '=', even when that is empty, and otherwise takes the next argument
    // whatever it looks like. It moves the loop's own index, so call it at most once for each
    // option.
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (name == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (name == "--java-host") {
      if (!flag()) return false;
      o.javaHost = true;
    } else if (name == "--draw-every-frame") {
      if (!flag()) return false;
      o.drawEveryFrame = true;
    } else if (name == "--verbose") {
      if (!flag()) return false;
      o.verbose = true;
    } else if (name == "--version") {
      if (!flag()) return false;
      o.version = true;
    } else if (name == "--help" || name == "-h") {
      if (!flag()) return false;
      o.help = true;
    } else if (name == "--script") {
      if (!value(o.script)) return false;
      // "--script=" reaches this point with an empty value. In Options an empty name means the
      // option was not given, so accepting it would quietly ignore the request. The other file and
      // folder options follow the same rule.
      if (o.script.empty()) return error = "--script needs a file name", false;
    } else if (name == "--trace") {
      if (!value(o.trace)) return false;
      if (o.trace.empty()) return error = "--trace needs a file name or -", false;
    } else if (name == "--shots") {
      if (!value(o.shots)) return false;
      if (o.shots.empty()) return error = "--shots needs a folder", false;
    } else if (name == "--assets") {
      if (!value(o.assets)) return false;
      if (o.assets.empty()) return error = "--assets needs a folder or a zip archive", false;
    } else if (name == "--writable") {
      if (!value(o.writable)) return false;
      if (o.writable.empty()) return error = "--writable needs a folder", false;
    } else if (name == "--language") {
      // Read into `v` first, because the message quotes the text as typed and o.language is
      // already empty by then.
      if (!value(v)) return false;
      o.language = normaliseLanguage(v);
      if (o.language.empty()) return error = "--language: '" + v + "' is not a language code (like en or de)", false;
    } else if (name == "--surface") {
      if (!value(v)) return false;
      std::string why;
      if (!parseSurface(v, o.surfaceWidth, o.surfaceHeight, &why))
        return error = "--surface: '" + v + "' " + why, false;
    } else if (name == "--seed") {
      if (!value(v)) return false;
      uint64_t s = 0;
      if (!parseUnsigned(v, s)) return error = "--seed: '" + v + "' is not a non-negative integer", false;
      // The field is an optional, so a seed of 0 is a real choice and differs from giving no seed.
      o.seed = s;
    } else if (name == "--audio-out") {
      if (!value(o.audioOut)) return false;
      if (o.audioOut.empty()) return error = "--audio-out needs a file name", false;
    } else if (name == "--frame-times") {
      if (!value(o.frameTimes)) return false;
      if (o.frameTimes.empty()) return error = "--frame-times needs a file name", false;
    } else if (name == "--analytics-endpoint") {
      if (!value(v)) return false;
      std::string why;
      // Empty is a setting of its own: hits are built and traced, not sent.
      if (!v.empty() && !checkHttpEndpoint(v, why))
        return error = "--analytics-endpoint: '" + withoutUserInfo(v) + "' " + why, false;
      // Set for an empty value too: an optional holding "" differs from one with no value, which
      // means the option was not given.
      o.analyticsEndpoint = v;
    } else if (name == "--monkey") {
      if (!value(v)) return false;
      uint64_t n = 0;
      // The limit is tested on the 64-bit number, so the cast to long below cannot cut it, even
      // where long has 32 bits.
      if (!parseUnsigned(v, n) || n > 10000000)
        return error = "--monkey: '" + v + "' is not a count 0..10000000", false;
      o.monkey = long(n);
    } else {
      // Quotes the whole argument, including any "=value" part. Plain words land here too, since
      // the runner takes no positional arguments.
      error = "unknown option '" + args[i] + "' (see --help)";
      return false;
    }
  }
  return true;
}

std::string installedOrBuild(const std::string& executablePath, const std::string& relative,
                             const std::string& buildPath) {
  namespace fs = std::filesystem;
  if (!executablePath.empty()) {
    std::error_code ec;
    // "/usr/bin/velmora" goes up to "/usr/bin" and then "/usr", and `relative` is added there.
    // `relative` must not start with '/', because joining an absolute path would drop the prefix.
    const fs::path installed = fs::path(executablePath).parent_path().parent_path() / relative;
    // The error_code form does not throw, so a path that cannot be examined counts as absent and
    // the build's copy is used.
    if (fs::exists(installed, ec)) return installed.string();
  }
  // Returned without a look at the disk, so a missing build path goes unnoticed here.
  return buildPath;
}

std::string executablePath() {
  std::error_code ec;
  // On Linux this link points to the running program, however it was started. Where it cannot be
  // read the result is empty, which makes installedOrBuild skip the installed tree.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string defaultAssetDir(const std::string& executablePath, const std::string& buildAssets) {
  return installedOrBuild(executablePath, "share/velmora/assets", buildAssets);
}

const char* usageText() {
  // A raw string keeps quotes and line breaks as typed and ends at the first closing bracket
  // followed directly by a double quote, so the text must not contain that pair. Its limits and
  // defaults, such as 8192 and 768x1024, are copies of values in the code and have to be changed
  // along with them.
  return R"(usage: velmora [options]
  --headless          no window; draw offscreen
  --script FILE       play the script, then exit 0; a malformed line stops with
                      exit 2 and a message naming file and line, and so does a
                      FILE that is not a readable regular file of at most 64 MiB
  --trace FILE        write the trace to FILE ("-" for stdout)
  --shots DIR         folder for the script's `shot` pictures (default .)
  --assets PATH       the asset kit: a folder, or a zip archive of one (entries
                      at the archive's top level); a kit that does not open
                      stops with exit 2 (default: the build's generated folder)
  --writable DIR      writable folder: the game's store file and its photo
                      Image_Save.png. Default for a window session: the player's
                      own ($XDG_DATA_HOME/velmora or ~/.local/share/velmora). A run
                      played by a script or random events (--headless, --script,
                      --monkey) without --writable starts from a fresh, empty
                      folder made for it (mode 0700, under $TMPDIR or /tmp),
                      named in the summary line and removed at exit with the
                      photo in it (a run killed by a signal leaves it behind):
                      give --writable DIR to keep what it saved
  --language CODE     device language the host reports (default: from LC_ALL or
                      LANG, else en)
  --surface WxH       drawing surface in pixels, each side 1 to 8192 (default
                      768x1024)
  --seed N            seed the game's random source (default: random)
  --java-host         play the game as a Java host does: an embedded JVM loads the
                      game library and the Java host classes drive it, so Java
                      calls reach real Java methods. Needs --headless and a JDK
                      at run time (libjvm.so from $JAVA_HOME, the build's JDK or
                      /usr/lib/jvm; $VELMORA_JVM_DIRS replaces the last two);
                      exits 2 when none is found. Refuses --audio-out; ignores
                      --analytics-endpoint (the library keeps its build setting)
  --analytics-endpoint URL   where the screens' analytics hits go (default: the
                      build setting; empty = built and traced, not sent). An
                      http:// or https:// address with a host (and a port
                      1..65535, a path); anything else exits 2
  --monkey N          after the script (or from the start), N random events from
                      the seeded random source: taps, drags (some with a
                      second finger held), back keys, background/foreground,
                      banner texts
  --audio-out FILE    write what would be heard, mixed on the game clock, to FILE
                      as a 44100 Hz stereo 16-bit WAV (also headless; "-" for
                      stdout, with the sizes in its header left open)
  --frame-times FILE  write one line per frame to FILE: the game time (s) after the
                      frame and the wall-clock ms it took (events, the engine's
                      frame, showing the picture; not a window's wait for the next
                      1/60 s), e.g. "1.017 15.250", '.' as the decimal point
  --verbose           echo the game's log lines and each command played to stderr
                      (numbers as parsed, so the echoed commands replay exactly);
                      at the end, how many pictures were decoded (not with
                      --java-host, whose engine lives in the loaded library)
  --draw-every-frame  headless: draw the scene on every frame (by default only the
                      frames a `shot` reads are drawn; the results are the same)
  --version           print "velmora VERSION" and exit 0
  --help              this text

Without --script it plays in a window (mouse = one finger, Escape or Backspace =
back key, window focus loss = background); with --headless and no script it
runs the built-in demo script and writes its pictures to --shots.
Outputs: --trace and --audio-out files (and pictures) are written under a
temporary name and renamed into place when complete, replacing a symlink rather
than writing through it; a terminal, pipe or device such as /dev/null is written
straight. In a window the --trace file is put in place at the first frame that
writes to it and flushed every frame after (readable while the window is up).
Their folder must exist. --shots and --writable must be writable
folders; a missing one is created when its parent exists.
Exit status: 0 done; 1 an output could not be written completely (a picture,
the trace, the --audio-out WAV: a full disk, say); 2 bad options, script or
output path (checked before anything is played).
A headless script run shows its progress on stderr when that is a terminal, and
always ends with a one-line summary there.

Script: one command a line, `#` starts a comment, coordinates in design units
(768 x 1024, origin bottom left), time advances only through commands:
  wait S | tap X Y | down X Y [ID] | move X Y [ID] | up X Y [ID]
  drag X1 Y1 X2 Y2 S [ID] | back | shot NAME.png | background | foreground
  surface-lost | banner TEXT | stats | ad-ready | ad-shown | share-done
ID is a finger, 0 to 9 (default 0). Only wait, tap and drag advance frames:
down, move and up lines with no wait between them happen in the same frame, so
  down 100 100 0
  down 600 100 1
presses two fingers together.
)";
}

}  // namespace velmora
