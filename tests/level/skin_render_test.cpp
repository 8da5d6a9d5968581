// The start screen's razor wears the chosen skin: two start screens of the same level, one with
// the classic razor and one wearing the sunset skin, differ on the razor and nowhere else.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/level/collection_file.h"
#include "game/level/player_data_file.h"
#include "tests/io/temp_dir.h"
#include "tests/render/xvfb.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

Picture StartScreen(const testutil::TempDir& dir, const std::string& name, bool sunset) {
  const std::string data = dir / name;
  std::filesystem::create_directories(data);
  testutil::WriteBytes(data + "/player.dat", game::PlayerDataFile::Encode(game::PlayerData(3, 0)));
  if (sunset) {
    game::Collection c;
    c.purchases = {{"sunset", 450, 3}};
    c.chosen = "sunset";
    testutil::WriteBytes(data + "/collection.json", game::CollectionFile::Encode(c));
  }
  const std::string png = dir / (name + ".png");
  const std::string cmd = std::string("'") + SHAVERUN_EXE +
                          "' --seed 1 --window 540x960 --frames 90 --data-dir '" + data +
                          "' --screenshot '" + png + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  Picture p;
  int n = 0;
  unsigned char* px = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
  EXPECT_NE(px, nullptr) << png;
  if (px) {
    p.rgb.assign(px, px + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
    stbi_image_free(px);
  }
  return p;
}

TEST(SkinRender, TheStartScreensRazorWearsTheChosenSkin) {
  const std::string why = eng::testing::EnsureDisplay();
  if (!why.empty()) GTEST_SKIP() << "no X display could be made: " << why;
  testutil::TempDir dir;
  const Picture classic = StartScreen(dir, "classic", false);
  const Picture sunset = StartScreen(dir, "sunset", true);
  ASSERT_EQ(classic.w, 540);
  ASSERT_EQ(classic.h, 960);
  ASSERT_EQ(sunset.rgb.size(), classic.rgb.size());
  // The waiting razor: its head and handle in the lower middle of the screen.
  int onRazor = 0, elsewhere = 0;
  for (int y = 0; y < classic.h; ++y)
    for (int x = 0; x < classic.w; ++x) {
      const size_t i = (static_cast<size_t>(y) * classic.w + x) * 3;
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(classic.rgb[i + c] - sunset.rgb[i + c]));
      if (d <= 24) continue;
      const bool razor = x >= 150 && x < 390 && y >= 550 && y < 790;
      ++(razor ? onRazor : elsewhere);
    }
  EXPECT_GT(onRazor, 2000);
  EXPECT_LT(elsewhere, 100);
}

}  // namespace
