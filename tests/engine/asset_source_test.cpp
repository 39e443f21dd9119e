// The asset sources: the folder and the zip archive give the same bytes through read() and
// streams; names that would leave the kit are refused by both; damaged, cut or foreign
// archives do not open; a damaged entry fails its own read only; FileUtils over a zip.

#include "engine/platform/asset_source.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "tests/support/log_sink.h"
#include "tests/support/temp_dir.h"

namespace vexel::test {
namespace {

using platform::AssetSource;

// An entry is deflated unless stored is set; writeZip turns the flag into the compression method.
struct Entry {
  std::string name;
  std::string bytes;
  bool stored = false;
};

// The fixed seed makes the bytes the same on every run, and the unsigned arithmetic wraps by
// definition. Every seventh byte comes from the generator, and the others cycle through the
// letters a to m, so deflate has both repeats and noise to handle.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = char((i % 7 == 0) ? (x >> 24) : 'a' + (i % 13));  // compressible, not trivial
  }
  return s;
}

const std::vector<Entry>& kitEntries() {
  // The list covers a subfolder, an empty entry, a name with a space, and both compression
  // methods. The picture has to be stored: a later test searches for its plain text in the archive
  // bytes in order to damage it.
  static const std::vector<Entry> entries = {
      {"a.txt", "hello", false},
      {"sub/b.bin", pattern(70000), false},
      {"pic.png", "\x89PNG stored picture bytes 0123456789", true},
      {"empty.txt", "", false},
      {"main screen.mp3", pattern(3000), true},
  };
  return entries;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error, so callers notice it only
  // through their later checks.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Opening the stream empties an existing file, so the same path can be reused for one case after
  // another. The stream closes on return, and the bytes are then on hand for a reader.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes `entries` as a zip archive with libzip; names are written exactly as given.
void writeZip(const std::string& path, const std::vector<Entry>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  // ASSERT macros return from the current function, which is why this helper returns void. A
  // failure here ends the helper but not the test that called it.
  ASSERT_NE(z, nullptr) << err;
  for (const Entry& e : entries) {
    // The final 0 leaves ownership of the buffer with the caller, and libzip does not copy it. The
    // data is read only in zip_close, so the entries must stay alive and unchanged until then.
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    ASSERT_NE(src, nullptr);
    const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(z);
    zip_set_file_compression(z, zip_uint64_t(i), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // The archive is written here and not by the calls above, so errors in reading the sources or
  // writing the file appear only in this result.
  ASSERT_EQ(zip_close(z), 0);
}

// Returns the index of the first match at or after from, or npos when there is none. The start
// must not lie beyond the end of the data.
size_t find(const std::vector<uint8_t>& hay, const std::string& needle, size_t from = 0) {
  auto it = std::search(hay.begin() + long(from), hay.end(), needle.begin(), needle.end());
  return it == hay.end() ? std::string::npos : size_t(it - hay.begin());
}

class AssetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_ = dir_.path() + "/kit";
    for (const Entry& e : kitEntries()) {
      // For a name without a folder the parent is the kit folder itself, so the first entry also
      // creates that. An ofstream would not create missing folders.
      std::filesystem::create_directories(std::filesystem::path(kit_ + "/" + e.name).parent_path());
      std::ofstream(kit_ + "/" + e.name, std::ios::binary) << e.bytes;
    }
    zip_ = dir_.file("kit.zip");
    writeZip(zip_, kitEntries());
    Trace::instance().setCapture(true);
    Trace::instance().clearCaptured();
  }
  void TearDown() override {
    Trace::instance().setCapture(false);
    Trace::instance().clearCaptured();
  }
  // The three ways to open the same kit.
  std::vector<std::pair<std::string, std::shared_ptr<AssetSource>>> sources() {
    std::string e1, e2;
    auto z = platform::openZipAssets(zip_, &e1);
    auto m = platform::openZipAssetsFromMemory(fileBytes(zip_), "memory", &e2);
    // EXPECT is used because ASSERT cannot return from a function with a result. A source that
    // failed to open is passed on as null, and the test has to check for it.
    EXPECT_TRUE(z) << e1;
    EXPECT_TRUE(m) << e2;
    return {{"folder", platform::openAssetSource(kit_, &e1)}, {"zip", z}, {"zip in memory", m}};
  }
  TempDir dir_{"velmora-assets"};
  std::string kit_, zip_;
};

TEST_F(AssetSourceTest, FolderAndZipGiveTheSameBytesWholeAndThroughStreams) {
  for (const auto& [label, source] : sources()) {
    ASSERT_TRUE(source) << label;
    for (const Entry& e : kitEntries()) {
      SCOPED_TRACE(label + " " + e.name);
      EXPECT_TRUE(source->exists(e.name));
      // The vector starts with old content, so the comparison below fails if read() appends to it
      // instead of replacing it.
      std::vector<uint8_t> bytes{1, 2, 3};
      std::string error;
      ASSERT_TRUE(source->read(e.name, bytes, &error)) << error;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), e.bytes);
      auto stream = source->open(e.name, &error);
      ASSERT_TRUE(stream) << error;
      ASSERT_EQ(stream->size(), e.bytes.size());
      // Positional reads in any order, one running past the end, one starting past it.
      const size_t n = e.bytes.size();
      std::string buf(64, '\0');
      // For the 70000-byte entry the offsets are 35000, 0 and 69990, and the last read gets only
      // 10 of the 64 bytes asked for. For entries of up to 10 bytes the third offset falls back to
      // 0, so the subtraction cannot wrap.
      for (size_t offset : {n / 2, size_t(0), n > 10 ? n - 10 : 0}) {
        const size_t got = stream->read(offset, buf.data(), buf.size());
        EXPECT_EQ(got, std::min(buf.size(), n - offset)) << offset;
        EXPECT_EQ(buf.substr(0, got), e.bytes.substr(offset, got)) << offset;
      }
      // Starting beyond the end must give 0 bytes. A plain size minus offset would wrap here to a
      // huge unsigned count.
      EXPECT_EQ(stream->read(n + 1, buf.data(), buf.size()), 0u);
    }
    // Missing assets and folders are not assets.
    for (const std::string missing : {"nope.txt", "sub", "sub/", "A.TXT"}) {
      // The list holds a missing name, a folder with and without its slash, and a name that
      // differs from a.txt only in case. All must give the same "not found" error from each
      // source.
      SCOPED_TRACE(label + " " + missing);
      EXPECT_FALSE(source->exists(missing));
      std::vector<uint8_t> bytes;
      std::string error;
      EXPECT_FALSE(source->read(missing, bytes, &error));
      EXPECT_NE(error.find("not found"), std::string::npos) << error;
      EXPECT_FALSE(source->open(missing, &error));
    }
  }
  std::string error;
  EXPECT_EQ(platform::openFolderAssets(kit_)->filePath("a.txt"), kit_ + "/a.txt");
  EXPECT_EQ(platform::openZipAssets(zip_, &error)->filePath("a.txt"), "");
}

TEST_F(AssetSourceTest, NamesLeavingTheKitAreRefusedByEveryBackend) {
  // A file beside the kit folder, and entries in the archive named to reach it.
  std::ofstream(dir_.file("outside.txt")) << "secret";
  const std::string bad = dir_.file("bad.zip");
  writeZip(
      bad,
      {{"ok.txt", "fine"}, {"../outside.txt", "from the zip"}, {"/abs.txt", "abs"}, {"sub/../../outside.txt", "deep"}});
  CapturingLogSink::Scope capture;
  std::string error;
  auto zipped = platform::openZipAssets(bad, &error);
  // Bad names do not make the whole archive unusable: it opens, and ok.txt can still be read at
  // the end.
  ASSERT_TRUE(zipped) << error;
  auto folder = platform::openFolderAssets(kit_);
  // The last name is built with an explicit length of 7 to keep its zero byte. Cut at that byte,
  // as a C string would be, it would become a.txt, which does exist in the folder kit.
  const std::vector<std::string> refused = {
      "../outside.txt",          "/abs.txt", "sub/../../outside.txt", "/" + dir_.file("outside.txt"), "",
      std::string("a.txt\0x", 7)};
  for (const auto& source : {zipped, folder}) {
    for (const std::string& name : refused) {
      SCOPED_TRACE(source->describe() + " " + name);
      EXPECT_FALSE(source->exists(name));
      std::vector<uint8_t> bytes;
      EXPECT_FALSE(source->read(name, bytes, &error));
      EXPECT_TRUE(bytes.empty());
      EXPECT_FALSE(source->open(name, &error));
      EXPECT_EQ(source->filePath(name), "");
    }
  }
  std::vector<uint8_t> ok;
  EXPECT_TRUE(zipped->read("ok.txt", ok, &error)) << error;
  const auto warnings = capture.sink->texts(platform::LogLevel::Warning);
  // One warning for each of the three bad archive entries and none for ok.txt. The refused lookups
  // in the loop above must not add more.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("\"../outside.txt\" names a file outside the kit"), std::string::npos) << warnings[0];
  // FileUtils refuses them before asking the source.
  FileUtils::instance().setAssetSource(folder, kit_);
  for (const std::string& name : refused) EXPECT_FALSE(FileUtils::instance().isFileExist(name)) << name;
  EXPECT_FALSE(FileUtils::instance().readAsset("../outside.txt", ok));
  // FileUtils is one shared object, so the root is set again here; otherwise later tests would go
  // on using this temporary kit.
  FileUtils::instance().setAssetRoot(".");
}

TEST_F(AssetSourceTest, DamagedCutOrForeignArchivesDoNotOpen) {
  const std::vector<uint8_t> good = fileBytes(zip_);
  // The zip format marks its end record with PK 5 6 and each directory entry with PK 1 2. The
  // explicit length of 4 takes exactly those bytes as the search text.
  const size_t eocd = find(good, std::string("PK\x05\x06", 4));
  const size_t central = find(good, std::string("PK\x01\x02", 4));
  ASSERT_NE(eocd, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // In the end record, byte 10 begins the total entry count and byte 16 the directory offset, both
  // little-endian. The kit has 5 entries, so adding 3 makes the record claim 8 where the directory
  // has only 5.
  const std::vector<Case> cases = {
      {"cut in half", {good.begin(), good.begin() + long(good.size() / 2)}},
      {"cut inside its end record", {good.begin(), good.end() - 5}},
      {"only the first local header", {good.begin(), good.begin() + 40}},
      {"empty", {}},
      {"not a zip", std::vector<uint8_t>(4096, 0x5a)},
      {"directory offset wrong", with(eocd + 16, uint8_t(good[eocd + 16] + 7))},
      {"directory entry signature broken", with(central + 1, 'X')},
      {"entry count larger than the directory", with(eocd + 10, uint8_t(good[eocd + 10] + 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(platform::openZipAssetsFromMemory(c.bytes, "kit.zip", &error));
    EXPECT_NE(error.find("asset kit kit.zip is not a readable zip archive"), std::string::npos) << error;
    const std::string path = dir_.file("broken.zip");
    writeBytes(path, c.bytes);
    // Cleared so that the message from the in-memory attempt cannot satisfy the check on the file
    // attempt.
    error.clear();
    EXPECT_FALSE(platform::openAssetSource(path, &error));
    EXPECT_NE(error.find("is not a readable zip archive"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(platform::openAssetSource(dir_.file("nowhere.zip"), &error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // This path exists but is no regular file, so it needs a different message from the missing one
  // above.
  EXPECT_FALSE(platform::openAssetSource("/dev/null", &error));
  EXPECT_NE(error.find("neither a folder nor a zip archive"), std::string::npos) << error;
}

TEST_F(AssetSourceTest, ADamagedEntryFailsItsOwnReadOnly) {
  const std::vector<uint8_t> good = fileBytes(zip_);
  // A byte of the stored picture, and one inside the deflated data of sub/b.bin (past its local
  // header: 30 bytes, the name, the extra field).
  const size_t picture = find(good, "stored picture");
  // The first match of the name is in the entry's local header, whose fixed part is 30 bytes long,
  // so stepping back 30 gives the start of the header.
  const size_t header = find(good, "sub/b.bin") - 30;
  // Bytes 28 and 29 of the header hold the length of the extra field, low byte first. Skipping 30
  // fixed bytes, the 9-byte name and that field reaches the data, and 200 more lands well inside
  // it.
  const size_t deflated = header + 30 + 9 + (good[header + 28] | good[header + 29] << 8) + 200;
  for (const auto& [name, at] : {std::pair<std::string, size_t>{"pic.png", picture}, {"sub/b.bin", deflated}}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bad = good;
    // XOR with a nonzero value is certain to change the byte. In the stored picture the length
    // stays the same, so only the entry's checksum can reveal the damage.
    bad[at] ^= 0x55;
    std::string error;
    auto source = platform::openZipAssetsFromMemory(bad, "kit.zip", &error);
    ASSERT_TRUE(source) << error;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(source->read(name, bytes, &error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find(name + ": "), std::string::npos) << error;
    EXPECT_FALSE(source->open(name, &error));
    EXPECT_TRUE(source->read("a.txt", bytes, &error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
  }
}

TEST_F(AssetSourceTest, AnEntryDeclaredLargerThanAnyAssetIsRefusedUnread) {
  // The deflated entry's uncompressed size, in its local header and in the directory, set to
  // 3 GiB: a small archive that would inflate past any asset.
  std::vector<uint8_t> bad = fileBytes(zip_);
  // Writes the 32-bit size low byte first, as zip does: 3 GiB becomes 00 00 00 C0.
  auto setSize = [&](size_t at) {
    const uint32_t size = 3u << 30;
    for (int i = 0; i < 4; ++i) bad[at + size_t(i)] = uint8_t(size >> (8 * i));
  };
  const std::string name = "sub/b.bin";
  const size_t local = find(bad, name) - 30;
  // The search resumes just past the start of the name in the local header, so the next match is
  // the one in the directory, where 46 fixed bytes come before the name.
  const size_t central = find(bad, name, local + 31) - 46;
  // The third signature byte is 3 in a local header and 1 in a directory entry. This confirms both
  // offsets before anything is overwritten.
  ASSERT_EQ(bad[local + 2], 3);
  ASSERT_EQ(bad[central + 2], 1);
  setSize(local + 22);
  setSize(central + 24);
  std::string error;
  auto source = platform::openZipAssetsFromMemory(bad, "kit.zip", &error);
  ASSERT_TRUE(source) << error;
  // exists() goes by the name alone, so the entry is still listed. The size limit takes effect
  // when its bytes are asked for.
  EXPECT_TRUE(source->exists(name));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(source->read(name, bytes, &error));
  EXPECT_NE(error.find("larger than an asset may be"), std::string::npos) << error;
  EXPECT_FALSE(source->open(name, &error));
  EXPECT_TRUE(source->read("a.txt", bytes, &error)) << error;

  // Declared smaller than it is: the first 100 bytes alone do not pass as the entry.
  std::vector<uint8_t> shorter = fileBytes(zip_);
  // Both copies of the size are changed alike, so the refusal cannot come from a mismatch between
  // them. It has to come from the data, which does not end after 100 bytes.
  for (size_t at : {local + 22, central + 24}) {
    shorter[at] = 100;
    shorter[at + 1] = shorter[at + 2] = shorter[at + 3] = 0;
  }
  source = platform::openZipAssetsFromMemory(shorter, "kit.zip", &error);
  ASSERT_TRUE(source) << error;
  EXPECT_FALSE(source->read(name, bytes, &error));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(AssetSourceTest, FileUtilsReadsTheKitFromAZipPathAndWarnsOnABrokenOne) {
  FileUtils& files = FileUtils::instance();
  files.setAssetRoot(zip_);
  EXPECT_EQ(files.assetRoot(), zip_);
  EXPECT_TRUE(files.isFileExist("sub/b.bin"));
  EXPECT_FALSE(files.isFileExist("nope.txt"));
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(files.readAsset("a.txt", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
  EXPECT_EQ(files.fullPathForFilename("a.txt"), "");  // no file path inside an archive
  auto stream = files.openAsset("sub/b.bin");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 70000u);

  const std::string broken = dir_.file("broken.zip");
  // The text begins like a local header but has no end record, so it looks like a zip only at
  // first glance.
  std::ofstream(broken) << "PK\x03\x04 not really";
  CapturingLogSink::Scope capture;
  files.setAssetRoot(broken);
  // The earlier archive did contain a.txt, so this also shows that a failed open does not leave
  // the old kit in use.
  EXPECT_FALSE(files.isFileExist("a.txt"));
  EXPECT_FALSE(files.readAsset("a.txt", bytes));
  const auto warnings = capture.sink->texts(platform::LogLevel::Warning);
  // The single warning comes from setting the root. The two failed lookups after it stay silent.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("is not a readable zip archive"), std::string::npos) << warnings[0];
  // The folder again, as before.
  files.setAssetRoot(kit_);
  EXPECT_EQ(files.fullPathForFilename("a.txt"), kit_ + "/a.txt");
  files.setAssetRoot(".");
}

}  // namespace
}  // namespace vexel::test
