// The script language: every command's accepted form, and the malformed lines a script writer
// gets wrong, each reported with its file and line.

#include "host/velmora/script.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace velmora {
namespace {

using K = Command::Kind;

// One accepted line and the command it must give. Fields a command does not use are written as 0
// or an empty text and are compared like the rest, so a row also checks that they stay untouched:
// "wait 0.5" must leave the four coordinates at 0.
struct Good {
  const char* line;
  K kind;
  float x1, y1, x2, y2;
  double seconds;
  const char* text;
};

// Two checks for a row: the parsed fields match the table, and the text formatCommand makes of
// them parses again. A change to the syntax therefore has to reach the parser and the formatter
// together.
TEST(ScriptParser, AcceptsEveryCommand) {
  const Good cases[] = {
      {"wait 0.5", K::Wait, 0, 0, 0, 0, 0.5, ""},
      {"  wait   2  ", K::Wait, 0, 0, 0, 0, 2, ""},
      {"wait 0", K::Wait, 0, 0, 0, 0, 0, ""},
      {"tap 384 200", K::Tap, 384, 200, 0, 0, 0, ""},
      {"tap -5 1030.5", K::Tap, -5, 1030.5f, 0, 0, 0, ""},
      {"down 1 2", K::Down, 1, 2, 0, 0, 0, ""},
      {"move 3.25 4", K::Move, 3.25f, 4, 0, 0, 0, ""},
      {"up 5 +6", K::Up, 5, 6, 0, 0, 0, ""},
      {"drag 100 200 300 400 1.5", K::Drag, 100, 200, 300, 400, 1.5, ""},
      {"back", K::Back, 0, 0, 0, 0, 0, ""},
      {"shot main-screen.png", K::Shot, 0, 0, 0, 0, 0, "main-screen.png"},
      {"shot a.b_c.png # the main screen", K::Shot, 0, 0, 0, 0, 0, "a.b_c.png"},
      {"background", K::Background, 0, 0, 0, 0, 0, ""},
      {"foreground\r", K::Foreground, 0, 0, 0, 0, 0, ""},
      {"surface-lost", K::SurfaceLost, 0, 0, 0, 0, 0, ""},
      {"banner 89", K::Banner, 0, 0, 0, 0, 0, "89"},
      {"banner -91 # keep the bottom edge", K::Banner, 0, 0, 0, 0, 0, "-91"},
      {"banner not a number", K::Banner, 0, 0, 0, 0, 0, "not a number"},
      {"banner \"\"", K::Banner, 0, 0, 0, 0, 0, ""},
      {"banner \"  42 #x\\t\\\"q\\\"\\x41\"", K::Banner, 0, 0, 0, 0, 0, "  42 #x\t\"q\"A"},
      {"banner x#y", K::Banner, 0, 0, 0, 0, 0, "x#y"},
      {"stats", K::Stats, 0, 0, 0, 0, 0, ""},
      {"ad-ready", K::AdReady, 0, 0, 0, 0, 0, ""},
      {"ad-shown", K::AdShown, 0, 0, 0, 0, 0, ""},
      {"share-done", K::ShareDone, 0, 0, 0, 0, 0, ""},
  };
  for (const Good& g : cases) {
    SCOPED_TRACE(g.line);
    Command c;
    // Starts with the value that fails the check below, so a parser that forgets to set it is
    // noticed.
    bool empty = true;
    std::string message;
    ASSERT_TRUE(parseLine(g.line, c, empty, message)) << message;
    EXPECT_FALSE(empty);
    EXPECT_EQ(c.kind, g.kind);
    EXPECT_FLOAT_EQ(c.x1, g.x1);
    EXPECT_FLOAT_EQ(c.y1, g.y1);
    EXPECT_FLOAT_EQ(c.x2, g.x2);
    EXPECT_FLOAT_EQ(c.y2, g.y2);
    EXPECT_DOUBLE_EQ(c.seconds, g.seconds);
    EXPECT_EQ(c.text, g.text);
    // The text form parses back to the same command.
    Command again;
    // This needs quoting in the formatter. The text "  42 #x..." written bare would lose its
    // leading blanks, and its # after a blank would start a comment, leaving just 42.
    ASSERT_TRUE(parseLine(formatCommand(c), again, empty, message)) << formatCommand(c) << ": " << message;
    EXPECT_EQ(again.kind, c.kind);
    EXPECT_EQ(again.text, c.text);
    EXPECT_FLOAT_EQ(again.x2, c.x2);
  }
}

// The finger id is an optional last argument that defaults to 0, and the formatter leaves a 0 out:
// "down 1 2 0" becomes "down 1 2", which parses back to finger 0. A tap takes no id and stays at
// 0.
TEST(ScriptParser, FingerIdsFollowTheCoordinates) {
  struct Case {
    const char* line;
    K kind;
    int finger;
    // The normal form of the line, not a copy of it: the comment after "up 5 6 2" is gone.
    const char* formatted;
  };
  const Case cases[] = {
      {"down 1 2", K::Down, 0, "down 1 2"},
      {"down 1 2 0", K::Down, 0, "down 1 2"},
      {"down 1 2 1", K::Down, 1, "down 1 2 1"},
      {"move 3 4 9", K::Move, 9, "move 3 4 9"},
      {"up 5 6 2 # the second finger lifts", K::Up, 2, "up 5 6 2"},
      {"drag 1 2 3 4 0.5", K::Drag, 0, "drag 1 2 3 4 0.5"},
      {"drag 1 2 3 4 0.5 7", K::Drag, 7, "drag 1 2 3 4 0.5 7"},
      {"tap 1 2", K::Tap, 0, "tap 1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Command cmd;
    bool empty = true;
    std::string message;
    ASSERT_TRUE(parseLine(c.line, cmd, empty, message)) << message;
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.finger, c.finger);
    EXPECT_EQ(formatCommand(cmd), c.formatted);
    Command again;
    ASSERT_TRUE(parseLine(formatCommand(cmd), again, empty, message)) << message;
    EXPECT_EQ(again.finger, cmd.finger);
  }
}

// Well-formed UTF-8 passes through, while control characters and bytes that form no valid sequence
// are escaped byte by byte, so the two-byte control \xc2\x9b comes out as two escapes. The limit
// counts input bytes: 1000 letters with a limit of 10 give 10 letters and "990 more bytes".
TEST(ScriptParser, PrintableTextEscapesControlBytesAndCutsLongTexts) {
  struct Case {
    // A std::string because one row holds a NUL, which a plain C string would end at; that row
    // passes its length of 8.
    std::string in;
    std::size_t max;
    std::string out;
  };
  const Case cases[] = {
      {"plain text", 160, "plain text"},
      {"a\nb\tc\rd", 160, "a\\nb\\tc\\rd"},
      {"\x1b[31mred", 160, "\\x1b[31mred"},
      {std::string("nul\0here", 8), 160, "nul\\x00here"},
      {"del\x7f", 160, "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 160, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"c1 \xc2\x9b", 160, "c1 \\xc2\\x9b"},
      {"bad \xff \xc3 \xe0\x80\x80 \xed\xa0\x80", 160, "bad \\xff \\xc3 \\xe0\\x80\\x80 \\xed\\xa0\\x80"},
      {std::string(1000, 'x'), 10, "xxxxxxxxxx... (990 more bytes)"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    // Keeps the trace of the 1000-byte row short; substr stops at the end of shorter inputs.
    SCOPED_TRACE(c.in.substr(0, 40));
    EXPECT_EQ(printableText(c.in, c.max), c.out);
  }
}

// An error quotes both the file name and the offending word, and either may hold control bytes or
// be very long. The name's escape byte must show as \x1b, and the word must be cut.
TEST(ScriptParser, ErrorsPrintOneLineWhateverTheInput) {
  std::vector<Command> commands;
  ScriptError error;
  const std::string longWord(5000, 'z');
  EXPECT_FALSE(parseScript("wait 1\n" + longWord + "\x1b]0;title\x07\n", "s\x1b.txt", commands, error));
  const std::string text = error.describe();
  EXPECT_LT(text.size(), 600u);
  // The bytes are read as unsigned, since a signed char from 0x80 up would be negative and count
  // as a control byte.
  for (unsigned char c : text) EXPECT_GE(c, 0x20) << "control byte in: " << text;
  // rfind with position 0 tests the start of the text alone, so a result of 0 means that it begins
  // with this prefix.
  EXPECT_EQ(text.rfind("s\\x1b.txt:2: unknown command 'zzz", 0), 0u) << text;
  EXPECT_NE(text.find("more bytes"), std::string::npos) << text;
}

TEST(ScriptParser, SkipsAByteOrderMarkAtTheStartOnly) {
  std::vector<Command> commands;
  ScriptError error;
  ASSERT_TRUE(parseScript("\xEF\xBB\xBFwait 1\ntap 1 2\n", "bom.txt", commands, error)) << error.describe();
  // An ASSERT, because the lines below index into the vector.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, K::Wait);
  EXPECT_EQ(commands[0].line, 1);
  // The vector still holds the two commands of the first parse, so finding it empty also shows
  // that parseScript clears its output.
  ASSERT_TRUE(parseScript("\xEF\xBB\xBF", "only-bom.txt", commands, error));
  EXPECT_TRUE(commands.empty());
  // Anywhere else it is not white space: the line is an unknown command.
  EXPECT_FALSE(parseScript("wait 1\n\xEF\xBB\xBFtap 1 2\n", "mid.txt", commands, error));
  EXPECT_EQ(error.line, 2);
}

// A fresh folder under the system's temporary folder, removed with its files at the end.
struct TempDir {
  // Empty when the folder could not be made; the test asserts on it before using the folder, and
  // the destructor then removes nothing.
  std::string path;
  TempDir() {
    std::string tmpl =
        (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) + "/script-test-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the writable buffer of tmpl, which then
    // holds the real name.
    path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  // The stream is a temporary that is flushed and closed at the end of its statement, so the
  // content is on file before the path is returned. Binary mode keeps the bytes as given.
  std::string file(const std::string& name, const std::string& content) const {
    std::ofstream(path + "/" + name, std::ios::binary) << content;
    return path + "/" + name;
  }
};

// Makes one file of several kinds and checks that regular ones within the cap are read, while the
// rest give an empty text and a message that names the reason.
TEST(ScriptFile, ReadsRegularFilesAndRefusesEverythingElse) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string fifo = dir.path + "/fifo";
  // Nothing opens the other end of this FIFO. A reader that opened it in the ordinary blocking way
  // would hang the test instead of failing it, so the kind has to be found out without waiting for
  // a writer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = dir.path + "/sparse";
  // Stretches an empty file to one byte over the cap without writing data, so testing the 64 MiB
  // limit takes hardly any disk space or time.
  ASSERT_EQ(::truncate(dir.file("sparse", "").c_str(), off_t(kMaxScriptBytes) + 1), 0);
  const std::string socketPath = dir.path + "/sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  // bind creates the socket's file. Where it fails, the socket check at the end is skipped and the
  // other cases still run.
  const bool haveSocket = ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;

  struct Case {
    std::string path;
    // The cap is inclusive: with 10, the ten bytes of cap.vscript are read and the eleven of
    // over.vscript are refused.
    std::size_t max;
    bool ok;
    std::string messagePart;  // or, when ok, the text read
  };
  // Building the table also writes the files, through the calls to dir.file, so they exist before
  // the loop starts.
  const std::vector<Case> cases = {
      {dir.file("ok.vscript", "wait 1\n"), kMaxScriptBytes, true, "wait 1\n"},
      {dir.file("empty.vscript", ""), kMaxScriptBytes, true, ""},
      {dir.file("cap.vscript", "0123456789"), 10, true, "0123456789"},
      {dir.file("over.vscript", "0123456789x"), 10, false, "over.vscript is larger than 10 bytes"},
      {dir.path, kMaxScriptBytes, false, "is not a regular file (a folder)"},
      {"/dev/zero", kMaxScriptBytes, false, "script /dev/zero is not a regular file (a character device)"},
      {"/dev/null", kMaxScriptBytes, false, "(a character device)"},
      {fifo, kMaxScriptBytes, false, "is not a regular file (a FIFO)"},
      {sparse, kMaxScriptBytes, false, "is larger than 64 MiB"},
      {dir.path + "/missing", kMaxScriptBytes, false, "cannot read script " + dir.path + "/missing: No such file"},
      // A regular file whose size the system reports as 0 but whose reading fails ...
      {"/proc/self/mem", kMaxScriptBytes, false, "cannot read script /proc/self/mem: Input/output error"},
      // ... or goes past the cap.
      {"/proc/self/maps", 16, false, "larger than 16 bytes"},
      {dir.path + "/bad\x1b[2Jname", kMaxScriptBytes, false, "script " + dir.path + "/bad\\x1b[2Jname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The stale text shows that readScriptFile replaces what was there, both for an empty file and
    // on failure.
    std::string text = "stale", error;
    EXPECT_EQ(readScriptFile(c.path, text, error, c.max), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(text, c.messagePart);
    } else {
      EXPECT_TRUE(text.empty());
      EXPECT_NE(error.find(c.messagePart), std::string::npos) << "message: " << error;
    }
  }
  if (haveSocket) {
    std::string text, error;
    EXPECT_FALSE(readScriptFile(socketPath, text, error));
    EXPECT_NE(error.find("(a socket)"), std::string::npos) << error;
  }
  ::close(sock);
}

// A blank line is a success with empty set, not an error, so a caller has to look at both results
// before using the command. The flag starts false here to prove that it gets set.
TEST(ScriptParser, BlankAndCommentLinesAreEmpty) {
  for (const char* line : {"", "   ", "\t\r", "# a comment", "   # indented comment", "#wait 1"}) {
    SCOPED_TRACE(line);
    Command c;
    bool empty = false;
    std::string message;
    ASSERT_TRUE(parseLine(line, c, empty, message));
    EXPECT_TRUE(empty);
  }
}

// The messages are matched in part, so their wording may change around the words that tell the
// writer what is wrong. Finger ids are stricter than coordinates: "up 5 +6" is accepted above, but
// "+1" as an id is refused.
TEST(ScriptParser, RejectsMalformedLines) {
  struct Bad {
    const char* line;
    const char* messagePart;
  };
  const Bad cases[] = {
      {"jump 1 2", "unknown command 'jump'"},
      {"Tap 1 2", "unknown command 'Tap'"},
      {"tap 1", "tap takes X Y, got 1 argument"},
      {"tap 1 2 3", "got 3 arguments"},
      {"tap one 2", "'one' is not a number"},
      {"tap 1x 2", "'1x' is not a number"},
      {"tap nan 2", "'nan' is not a number"},
      {"tap inf 2", "'inf' is not a number"},
      {"tap 1e9 2", "out of range"},
      {"wait", "one number"},
      {"wait -1", "negative"},
      {"wait 1e6", "over 3600"},
      {"wait 1 2", "got 2 arguments"},
      {"drag 1 2 3 4", "X1 Y1 X2 Y2 S"},
      {"drag 1 2 3 4 -0.5", "negative"},
      {"back now", "no arguments"},
      {"stats 1", "no arguments"},
      {"shot", "one file name"},
      {"shot a.png b.png", "one file name"},
      {"shot main.jpg", "ending in .png"},
      {"shot ../escape.png", "no folders"},
      {"shot dir/name.png", "no folders"},
      {"shot /tmp/abs.png", "no folders"},
      {"shot a\\b.png", "no folders"},
      {"shot .hidden.png", "must be a plain file name"},
      {"shot -rf.png", "must be a plain file name"},
      {"shot .png", "must be a plain file name"},
      {"banner", "banner needs a text"},
      {"banner \"open", "unterminated string"},
      {"banner \"a\" b", "after the closing quote"},
      {"banner \"\\q\"", "unknown escape"},
      {"down 1", "down takes X Y [ID], got 1 argument"},
      {"down 1 2 3 4", "down takes X Y [ID], got 4 arguments"},
      {"drag 1 2 3 4 0.5 1 2", "drag takes X1 Y1 X2 Y2 S [ID], got 7 arguments"},
      {"down 1 2 10", "finger id '10' must be a whole number from 0 to 9"},
      {"move 1 2 -1", "finger id '-1'"},
      {"up 1 2 1.5", "finger id '1.5'"},
      {"up 1 2 +1", "finger id '+1'"},
      {"drag 1 2 3 4 0.5 x", "finger id 'x'"},
      {"tap 1 2 1", "tap takes X Y, got 3 arguments"},
      {"jump\x1b[2J 1", "unknown command 'jump\\x1b[2J'"},
      {"tap \x07 2", "'\\x07' is not a number"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.line);
    Command c;
    bool empty = false;
    std::string message;
    EXPECT_FALSE(parseLine(b.line, c, empty, message));
    EXPECT_NE(message.find(b.messagePart), std::string::npos) << "message: " << message;
  }
}

TEST(ScriptParser, WholeScriptKeepsLineNumbersAndStopsAtTheFirstError) {
  std::vector<Command> commands;
  ScriptError error;
  ASSERT_TRUE(parseScript("# intro\nwait 1\n\ntap 10 20\r\nshot a.png", "ok.txt", commands, error));
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_EQ(commands[1].line, 4);
  EXPECT_EQ(commands[2].line, 5);
  EXPECT_EQ(commands[2].text, "a.png");

  EXPECT_FALSE(parseScript("wait 1\nback\ntap 1\nfly\n", "dir/bad.script", commands, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.describe(), "dir/bad.script:3: tap takes X Y, got 1 argument");

  // The explicit length carries the text past the NUL, where a plain C string would end after
  // "ba". Twelve bytes reach the k and leave out the last line end.
  EXPECT_FALSE(parseScript(std::string_view("wait 1\nba\0ck\n", 12), "nul.txt", commands, error));
  EXPECT_EQ(error.describe(), "nul.txt:2: the line holds a NUL byte");
}

// At 60 frames a second, 0.009 s is 0.54 of a frame and rounds up to 1, while 0.008 s is 0.48 and
// rounds to 0, so a very short wait may play no frame.
TEST(ScriptParser, FramesRoundToTheNearestSixtieth) {
  EXPECT_EQ(framesFor(0), 0);
  EXPECT_EQ(framesFor(0.5), 30);
  EXPECT_EQ(framesFor(1.0 / 60), 1);
  EXPECT_EQ(framesFor(0.3), 18);
  EXPECT_EQ(framesFor(0.009), 1);
  EXPECT_EQ(framesFor(0.008), 0);
}

}  // namespace
}  // namespace velmora
