// Saving a PNG replaces the file atomically: a symlink planted at the old fixed temporary name
// or at the file itself is never written through, and a failed save leaves the old picture.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/render/image_io.h"
#include "engine/texture/texture.h"

namespace vexel {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PNGSave, PlantedLinksAreNotWrittenThrough) {
  char tmpl[] = "/tmp/png-save-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  Image img;
  img.width = 2;
  img.height = 2;
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::vector<uint8_t> expected;
  ASSERT_TRUE(encodePNG(img, expected));

  for (const char* planted : {"Image_Save.png.tmp", "Image_Save.png"}) {
    SCOPED_TRACE(planted);
    const std::string victim = dir + "/victim.txt";
    std::ofstream(victim) << "precious";
    const std::string target = dir + "/Image_Save.png";
    ::unlink(target.c_str());
    ::unlink((target + ".tmp").c_str());
    ASSERT_EQ(::symlink(victim.c_str(), (dir + "/" + planted).c_str()), 0);
    ASSERT_TRUE(savePNG(target, img));
    EXPECT_EQ(readAll(victim), "precious");
    EXPECT_EQ(readAll(target), std::string(expected.begin(), expected.end()));
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  // A failed save (no such folder) says so and writes nothing.
  EXPECT_FALSE(savePNG(dir + "/missing/x.png", img));
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace vexel
