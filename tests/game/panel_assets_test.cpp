// The panel's pictures in the generated asset kit: present, round buttons of one size, solid
// where the button is (no hole letting the level through) and clear outside the disc.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/texture/texture.h"

namespace {

TEST(PanelPictures, EveryButtonIsASolidRoundPicture) {
  const std::string dir = VELMORA_ASSET_DIR;
  const char* const names[] = {"setting_button.png",  "menu_button.png",      "next_button.png",
                               "previous_button.png", "vocal_on_button.png",  "vocal_off_button.png",
                               "sound_on_button.png", "sound_off_button.png", "share_button.png"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(vexel::FileUtils::readFile(dir + "/" + name, bytes)) << "not in the asset kit";
    vexel::Image img;
    std::string error;
    ASSERT_TRUE(vexel::decodePNGStraight(bytes.data(), bytes.size(), img, &error)) << error;
    EXPECT_EQ(img.width, img.height);
    EXPECT_GE(img.width, 80);
    EXPECT_LE(img.width, 96);  // shown at 0.9, the row's 87-unit spacing leaves a gap
    auto alpha = [&](int x, int y) { return img.rgba[(size_t(y) * img.width + x) * 4 + 3]; };
    const int c = img.width / 2;
    // Solid across the disc (icon, hub and door included) ...
    for (int y = c - c / 2; y <= c + c / 2; ++y)
      for (int x = c - c / 2; x <= c + c / 2; ++x) ASSERT_EQ(alpha(x, y), 255) << x << "," << y;
    // ... and clear in the corners.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(img.width - 1, img.height - 1), 0);
  }
}

}  // namespace
