// The demo's title reads as text: drawn headless, it is the demo font's
// letter bitmaps laid side by side at the title's place, each bitmap pixel a
// square of the font's scale; no glyph is a solid block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fixture/DemoGame.h"
#include "tests/fixture/LetterFont.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using harness::Screen;

constexpr uint32_t kBackground = 0x203040;  // the demo's background colour

using e2e::Shown;

class DemoTitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One file per test: ctest runs the two at once, and one's TearDown
    // must not remove the other's game while it still loads.
    path_ = ::testing::TempDir() + "demo-title-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    ASSERT_TRUE(fixture::DemoGame().WriteTo(path_));
    harness::RunOptions options;
    options.gameFile = path_;
    options.frames = 3;
    options.capture = {3};  // actors show from frame 2
    harness::RunResult result = harness::RunHeadless(options);
    ASSERT_TRUE(result.opened) << result.output;
    screen_ = result.screens[3];
    ASSERT_EQ(screen_.width, 320);
  }
  void TearDown() override { std::remove(path_.c_str()); }

  bool Drawn(int x, int y) const { return screen_.At(x, y) != Shown(kBackground); }

  std::string path_;
  Screen screen_;
};

// The title's place on the screen: its game position seen from the view's.
constexpr int kTitleLeft = fixture::kDemoTitleX - fixture::kDemoViewX;
constexpr int kTitleTop = fixture::kDemoTitleY - fixture::kDemoViewY;
constexpr int kScale = fixture::kDemoFontLayout.scale;
constexpr int kAdvance = fixture::kDemoFontLayout.advance;

// Whether the title, laid out from the font's bitmaps, covers a screen pixel.
bool InTitle(int x, int y) {
  int dx = x - kTitleLeft, dy = y - kTitleTop;
  if (dx < 0 || dy < 0 || dy >= fixture::kLetterRows * kScale) return false;
  size_t index = size_t(dx / kAdvance);
  if (index >= std::strlen(fixture::kDemoTitle)) return false;
  int column = (dx % kAdvance) / kScale;
  if (column >= fixture::kLetterColumns) return false;
  const char* const* rows = fixture::LetterBitmap(fixture::kDemoTitle[index]);
  return rows && rows[dy / kScale][column] == '#';
}

// The first letter, T, laid by hand: its bar over the two top rows of
// bitmap pixels, then its stem, two pixels wide in the middle.
TEST_F(DemoTitleTest, TheFirstLetterIsAT) {
  const int cellWidth = fixture::kLetterColumns * kScale;
  for (int y = 0; y < fixture::kLetterRows * kScale; ++y) {
    for (int x = 0; x < cellWidth; ++x) {
      bool bar = y < kScale;
      bool stem = x >= 2 * kScale && x < 3 * kScale;
      EXPECT_EQ(Drawn(kTitleLeft + x, kTitleTop + y), bar || stem) << "T at (" << x << ", " << y << ")";
    }
  }
}

// The whole band around the title shows the letters and nothing else; each
// letter's cell holds background pixels too, as no block would.
TEST_F(DemoTitleTest, TheTitleIsTheLettersSideBySide) {
  const int length = int(std::strlen(fixture::kDemoTitle));
  int mismatches = 0;
  for (int y = kTitleTop - 4; y < kTitleTop + fixture::kLetterRows * kScale + 4; ++y) {
    for (int x = kTitleLeft - 4; x < kTitleLeft + length * kAdvance + 4; ++x) {
      if (Drawn(x, y) != InTitle(x, y) && ++mismatches <= 10) {
        ADD_FAILURE() << "(" << x << ", " << y << ") drawn " << Drawn(x, y);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (int i = 0; i < length; ++i) {
    if (fixture::kDemoTitle[i] == ' ') continue;
    int drawn = 0, cell = fixture::kLetterColumns * kScale * fixture::kLetterRows * kScale;
    for (int y = 0; y < fixture::kLetterRows * kScale; ++y)
      for (int x = 0; x < fixture::kLetterColumns * kScale; ++x) drawn += Drawn(kTitleLeft + i * kAdvance + x, kTitleTop + y);
    EXPECT_GT(drawn, 0) << fixture::kDemoTitle[i];
    EXPECT_LT(drawn, cell) << fixture::kDemoTitle[i] << " is a solid block";
  }
}

}  // namespace
