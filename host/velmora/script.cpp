/*
 * Turns script text into commands and commands back into script text. readScriptFile() loads a
 * regular file up to a size limit, parseScript() cuts the text into lines and stops at the first
 * bad one, and parseLine() strips the comment and fills one command. Banner and shot take text and
 * are parsed separately; the other commands share one table of argument shapes, which
 * formatCommand() also uses for their names. Numbers are written in a form that reads back as the
 * same value, and ScriptError::describe() escapes control characters before a message is shown.
 */
#include "host/velmora/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/base/number_text.h"

namespace velmora {

namespace {

// '\n' is missing because parseScript() has already split on it. '\r' is included, so trim()
// removes the one that CRLF line ends leave behind.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Drops a comment: '#' at the start or after white space, outside a double-quoted string.
std::string_view stripComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Skips the escaped character, so \" does not close the string and a later '#' still counts
      // as quoted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '#' && (i == 0 || isSpace(line[i - 1]))) {
      // "tap 10 20 # left" is cut just before the '#', while "shot a#b.png" stays whole because no
      // white space precedes it.
      return line.substr(0, i);
    }
  }
  return line;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !isSpace(s[j])) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// Writes `out` only on success. NaN has to be refused here, because the range checks in
// parseLine() use comparisons, which are all false for NaN.
bool parseNumber(std::string_view word, double& out) {
  double v = 0;
  if (!vexel::parseNumber(word, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Parses a double-quoted string with C escapes; `s` starts at the opening quote.
bool parseQuoted(std::string_view s, std::string& out, std::string& message) {
  out.clear();
  std::size_t i = 1;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the very last character leaves i at the end, so the check after the loop
    // reports an unterminated string.
    if (i >= s.size()) break;
    char e = s[i++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        // Takes at most two hex digits, so \x414 is the byte 0x41 followed by the character '4'.
        int v = 0, n = 0;
        while (i < s.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(s[i]))) {
          // Setting bit 0x20 turns an upper-case letter into lower case, so 'B' and 'b' both give
          // 11.
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : (s[i] | 0x20) - 'a' + 10);
          ++i, ++n;
        }
        if (n == 0) return message = "\\x needs hex digits", false;
        out += char(v);
        break;
      }
      default:
        return message = std::string("unknown escape \\") + e, false;
    }
  }
  // The loop ends either on the closing quote or past the end of the text; only the second case is
  // an error here.
  if (i >= s.size()) return message = "unterminated string", false;
  if (!trim(s.substr(i + 1)).empty()) return message = "unexpected text after the closing quote", false;
  return true;
}

// What parseLine() needs to check a command's arguments: the word count must equal `numbers`, or
// be one more when a finger id is allowed.
struct Shape {
  Command::Kind kind;
  int numbers;      // how many numeric arguments (without the finger id)
  bool hasSeconds;  // the last of them is a duration
  bool hasFinger;   // an optional finger id may follow
};

const std::map<std::string_view, Shape>& shapes() {
  using K = Command::Kind;
  static const std::map<std::string_view, Shape> table = {
      {"wait", {K::Wait, 1, true, false}},
      {"tap", {K::Tap, 2, false, false}},
      {"down", {K::Down, 2, false, true}},
      {"move", {K::Move, 2, false, true}},
      {"up", {K::Up, 2, false, true}},
      {"drag", {K::Drag, 5, true, true}},
      {"back", {K::Back, 0, false, false}},
      {"background", {K::Background, 0, false, false}},
      {"foreground", {K::Foreground, 0, false, false}},
      {"surface-lost", {K::SurfaceLost, 0, false, false}},
      {"stats", {K::Stats, 0, false, false}},
      {"ad-ready", {K::AdReady, 0, false, false}},
      {"ad-shown", {K::AdShown, 0, false, false}},
      {"share-done", {K::ShareDone, 0, false, false}},
  };
  return table;
}

// The keys view string literals, so data() is null-terminated and stays valid for the whole
// program. Shot and banner are not in the table; a kind that is neither there nor Shot is named
// "banner".
const char* nameOf(Command::Kind k) {
  for (const auto& [name, shape] : shapes())
    if (shape.kind == k) return name.data();
  if (k == Command::Kind::Shot) return "shot";
  return "banner";
}

// The shortest text that reads back as exactly `v`, so an echoed command replays the same
// frames ("wait 1000.008333", not "wait 1000.01").
std::string shortNumber(double v) { return vexel::formatShortest(v); }

// Coordinates are floats: the float's own shortest text ("0.1", not "0.100000001490116"),
// unless reading it as a double and narrowing would not give the same float back.
std::string shortNumber(float v) {
  char buf[32];
  const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  double back = 0;
  // Repeats what parseLine() does with a coordinate, a double parse and then a narrowing. Rounding
  // twice can land on a different float than rounding once, hence the comparison with v.
  if (ec == std::errc() && vexel::parseNumber(std::string_view(buf, std::size_t(p - buf)), back) && float(back) == v)
    return std::string(buf, p);
  return vexel::formatShortest(double(v));
}

// The length of the well-formed UTF-8 sequence at s[i] (2..4), or 0.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
  // Lead bytes 0xc0 and 0xc1 could only start overlong forms of ASCII, and those above 0xf4 lie
  // beyond Unicode. The length test must come before the loop, which would otherwise read past the
  // end.
  if (n == 0 || c < 0xc2 || c > 0xf4 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xc0) != 0x80) return 0;
  if (n == 3 && c == 0xe0 && b(i + 1) < 0xa0) return 0;   // overlong
  if (n == 3 && c == 0xed && b(i + 1) >= 0xa0) return 0;  // surrogate
  if (n == 4 && c == 0xf0 && b(i + 1) < 0x90) return 0;   // overlong
  if (n == 4 && c == 0xf4 && b(i + 1) >= 0x90) return 0;  // above U+10FFFF
  return n;
}

}  // namespace

// The limit is tested before each character and counts output bytes, so an escape or a UTF-8
// sequence is never cut in half and the result may run slightly over. The remainder counts input
// bytes: "abcdef" with a limit of 4 gives "abcd... (2 more bytes)".
std::string printableText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < maxBytes) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n')
      out += "\\n", ++i;
    else if (c == '\t')
      out += "\\t", ++i;
    else if (c == '\r')
      out += "\\r", ++i;
    else if (c >= 0x20 && c < 0x7f)
      out += char(c), ++i;
    else {
      const std::size_t n = c >= 0x80 ? utf8Sequence(text, i) : 0;
      // U+0080..U+009F (C1 controls) are two bytes, 0xC2 0x80..0x9F: escaped like C0.
      const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
      if (n > 0 && !c1) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        // A C1 control is escaped as a pair, so U+0085 becomes \xc2\x85. A malformed sequence
        // gives up one byte only, so that decoding can pick up again at the very next byte.
        const std::size_t bytes = c1 ? 2 : 1;
        for (std::size_t k = 0; k < bytes; ++k) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i + k]));
          out += buf;
        }
        i += bytes;
      }
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
  return out;
}

std::string ScriptError::describe() const {
  return printableText(file, 240) + ":" + std::to_string(line) + ": " + printableText(message, 240);
}

bool readScriptFile(const std::string& path, std::string& text, std::string& error, std::size_t maxBytes) {
  text.clear();
  const std::string name = "script " + printableText(path, 200);
  // The limit reads as MiB when it is a whole number of them: 1048576 gives "1 MiB", 1000 gives
  // "1000 bytes".
  const std::string tooLarge =
      name + " is larger than " +
      (maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " bytes");
  const auto kindOf = [](mode_t m) -> std::string {
    return S_ISDIR(m)    ? "a folder"
           : S_ISCHR(m)  ? "a character device"
           : S_ISBLK(m)  ? "a block device"
           : S_ISFIFO(m) ? "a FIFO"
           : S_ISSOCK(m) ? "a socket"
                         : "not a file";
  };
  // Looked at before opening, since opening a device or a FIFO can itself block or act; then
  // checked again on the opened file, which is what is read.
  struct stat st {};
  // A failing stat() is not reported here; open() then normally fails too and supplies the errno
  // for the message.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = name + " is not a regular file (" + kindOf(st.st_mode) + ")";
    return false;
  }
  // O_NONBLOCK keeps open() from hanging if the path has become a FIFO since the first look, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = "cannot read " + name + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = name + " is not a regular file (" + kindOf(st.st_mode) + ")";
    ok = false;
  } else if (std::uintmax_t(st.st_size) > maxBytes) {
    error = tooLarge;
    ok = false;
  }
  if (ok) {
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // A signal that interrupts the read before any data arrives is no error, so the read is
      // simply repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      text.append(buf, std::size_t(n));
      // Checked again while reading, because a file can grow after fstat(), and some, such as
      // those under /proc, report size zero yet yield data.
      if (text.size() > maxBytes) {
        error = tooLarge;
        ok = false;
        break;
      }
    }
  }
  ::close(fd);
  // A failed read leaves no partial script behind for the caller.
  if (!ok) text.clear();
  return ok;
}

// Rounds to the nearest frame of the 60 Hz clock: 0.01 s is 0.6 frames and gives 1, while 0.008 s
// is 0.48 and gives 0. Progress::framesOf() sums these values for its total.
int framesFor(double seconds) { return int(std::lround(seconds * 60.0)); }

bool isSafeShotName(const std::string& name) {
  // Five bytes is the shortest possible name, one character plus ".png".
  if (name.size() < 5 || name.size() > 200) return false;
  if (name.compare(name.size() - 4, 4, ".png") != 0) return false;
  // A leading dot would make a hidden file, and a leading dash would look like an option to
  // command-line tools.
  if (name[0] == '.' || name[0] == '-') return false;
  if (name.find("..") != std::string::npos) return false;
  // Reading the bytes as unsigned lets UTF-8 names through; as signed values their high bytes
  // would be negative and fail the c < 0x20 test.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// A blank or comment-only line succeeds with `empty` set and a default command. After a false
// return `out` may be partly filled, so only `message` is meaningful then.
bool parseLine(std::string_view raw, Command& out, bool& empty, std::string& message) {
  out = Command{};
  empty = false;
  const std::string_view line = trim(stripComment(raw));
  if (line.empty()) {
    empty = true;
    return true;
  }
  std::size_t cut = 0;
  while (cut < line.size() && !isSpace(line[cut])) ++cut;
  const std::string_view word = line.substr(0, cut);
  const std::string_view rest = trim(line.substr(cut));

  if (word == "banner") {
    out.kind = Command::Kind::Banner;
    if (rest.empty()) return message = "banner needs a text (\"\" for an empty one)", false;
    if (rest.front() == '"') return parseQuoted(rest, out.text, message);
    // Unquoted text is taken as it stands, with no escapes decoded, so \n stays a backslash and an
    // n.
    out.text = std::string(rest);
    return true;
  }
  if (word == "shot") {
    out.kind = Command::Kind::Shot;
    const auto args = splitWords(rest);
    if (args.size() != 1) return message = "shot needs one file name, like shot main.png", false;
    out.text = std::string(args[0]);
    if (!isSafeShotName(out.text))
      return message = "shot name '" + printableText(out.text, 60) +
                       "' must be a plain file name ending in .png (no folders, no ..)",
             false;
    return true;
  }
  const auto it = shapes().find(word);
  if (it == shapes().end()) return message = "unknown command '" + printableText(word, 40) + "'", false;
  const Shape& shape = it->second;
  out.kind = shape.kind;
  auto args = splitWords(rest);
  // "down 10 20 3" has one word more than its two numbers, so the 3 is the finger id. "tap 10 20
  // 3" is an error, since tap takes no finger.
  const bool withFinger = shape.hasFinger && int(args.size()) == shape.numbers + 1;
  if (int(args.size()) != shape.numbers && !withFinger) {
    // Indexed by the number of numeric arguments; only the entries for 2 and 5 are used. A command
    // with another count of two or more needs its own text here.
    static const char* usage[] = {"", "", "X Y", "", "", "X1 Y1 X2 Y2 S"};
    std::string want = shape.numbers == 0   ? "no arguments"
                       : shape.numbers == 1 ? "one number (seconds)"
                                            : std::string(usage[shape.numbers]) + (shape.hasFinger ? " [ID]" : "");
    return message = std::string(word) + " takes " + want + ", got " + std::to_string(args.size()) +
                     (args.size() == 1 ? " argument" : " arguments"),
           false;
  }
  if (withFinger) {
    const std::string_view id = args.back();
    // The id must be removed before the numbers are read, so that `args` holds exactly
    // shape.numbers words and fits in v.
    args.pop_back();
    int finger = -1;
    // from_chars() stops at the first character it cannot use, so the end pointer is compared as
    // well; without that, "1x" would pass as 1.
    const auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), finger);
    if (ec != std::errc() || p != id.data() + id.size() || finger < 0 || finger > kMaxFinger)
      return message = "finger id '" + printableText(id, 40) + "' must be a whole number from 0 to " +
                       std::to_string(kMaxFinger),
             false;
    out.finger = finger;
  }
  double v[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!parseNumber(args[i], v[i])) return message = "'" + printableText(args[i], 40) + "' is not a number", false;
    // The duration is always the last number and is exempt from the coordinate limit, as it has
    // its own bounds below.
    const bool isSeconds = shape.hasSeconds && int(i) == shape.numbers - 1;
    if (!isSeconds && std::fabs(v[i]) > 100000)
      return message = "coordinate " + printableText(args[i], 40) + " is out of range", false;
  }
  if (shape.hasSeconds) {
    double s = v[shape.numbers - 1];
    if (s < 0) return message = "a duration cannot be negative", false;
    if (s > kMaxCommandSeconds)
      return message = "a duration over " + shortNumber(kMaxCommandSeconds) + " s is not allowed", false;
    out.seconds = s;
  }
  // Wait has a single number, its duration, and must not have it copied into x1.
  if (shape.numbers >= 2) {
    out.x1 = float(v[0]);
    out.y1 = float(v[1]);
  }
  if (shape.numbers == 5) {
    out.x2 = float(v[2]);
    out.y2 = float(v[3]);
  }
  return true;
}

// On failure `out` still holds the commands before the bad line, so use it only after a true
// return.
bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out, ScriptError& error) {
  out.clear();
  int lineNo = 0;
  std::size_t pos = 0;
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = text.substr(pos, nl - pos);
    ++lineNo;
    // Tested on the raw line, so a NUL inside a comment is refused too. A quoted banner can still
    // produce one by writing \x00.
    if (line.find('\0') != std::string_view::npos) {
      error = ScriptError{fileName, lineNo, "the line holds a NUL byte"};
      return false;
    }
    Command c;
    bool empty = false;
    std::string message;
    if (!parseLine(line, c, empty, message)) {
      error = ScriptError{fileName, lineNo, message};
      return false;
    }
    if (!empty) {
      // Set after parsing, because parseLine() resets the command and does not know the line
      // number.
      c.line = lineNo;
      out.push_back(std::move(c));
    }
    // Text that ends in a newline gets one last empty line, which adds no command; this break then
    // ends the loop.
    if (nl == text.size()) break;
    pos = nl + 1;
  }
  return true;
}

std::string formatCommand(const Command& c) {
  using K = Command::Kind;
  std::string s = nameOf(c.kind);
  // Finger 0 is the default and is left out, so one-finger commands read as they are written.
  const std::string finger = c.finger != 0 ? " " + std::to_string(c.finger) : std::string();
  switch (c.kind) {
    case K::Wait:
      return s + " " + shortNumber(c.seconds);
    case K::Tap:
      return s + " " + shortNumber(c.x1) + " " + shortNumber(c.y1);
    case K::Down:
    case K::Move:
    case K::Up:
      return s + " " + shortNumber(c.x1) + " " + shortNumber(c.y1) + finger;
    case K::Drag:
      return s + " " + shortNumber(c.x1) + " " + shortNumber(c.y1) + " " + shortNumber(c.x2) + " " + shortNumber(c.y2) +
             " " + shortNumber(c.seconds) + finger;
    case K::Shot:
      return s + " " + c.text;
    case K::Banner: {
      // The text is quoted even if the script left it bare, so empty text, outer spaces and a '#'
      // survive being parsed again.
      std::string q = "\"";
      for (char ch : c.text) {
        if (ch == '"' || ch == '\\')
          q += '\\', q += ch;
        else if (ch == '\n')
          q += "\\n";
        else if (ch == '\t')
          q += "\\t";
        else if (ch == '\r')
          q += "\\r";
        else if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          // Two digits are printed every time, and parseQuoted() reads no more than two, so byte 1
          // followed by 'a' is written \x01a and reads back as the same two characters.
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
          q += buf;
        } else
          q += ch;
      }
      return s + " " + q + "\"";
    }
    // The remaining kinds take no arguments, so the name is the whole command.
    default:
      return s;
  }
}

}  // namespace velmora
