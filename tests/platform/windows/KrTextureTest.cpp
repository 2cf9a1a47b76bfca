// Texture layout and pixel conversion of the OpenGL path, checked without a
// display: sizes and coordinates worked by hand, copies against an oracle
// that reads the image directly.
#include "platform/windows/KrTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct LayoutCase {
  int width, height, max;
  bool shrink;
  int textureWidth, textureHeight;
  bool noBorder;
  float s0, t0, s1, t1;
  int x1, y1;
};

TEST(TextureLayoutTest, SidesCoordinatesAndResampling) {
  const LayoutCase cases[] = {
      // The image sits at texel (1, 1); shrink leaves out its last row and
      // column.
      {30, 20, 1024, true, 32, 32, false, 1 / 32.f, 1 / 32.f, 29 / 32.f, 19 / 32.f, 28, 18},
      {30, 20, 1024, false, 32, 32, false, 1 / 32.f, 1 / 32.f, 31 / 32.f, 21 / 32.f, 30, 20},
      // 62 + 2 border pixels fill 64 exactly; 63 needs 128.
      {62, 63, 1024, false, 64, 128, false, 1 / 64.f, 1 / 128.f, 63 / 64.f, 64 / 128.f, 62, 63},
      // A single pixel still gets its border: 4 x 4.
      {1, 1, 1024, false, 4, 4, false, 1 / 4.f, 1 / 4.f, 2 / 4.f, 2 / 4.f, 1, 1},
      // Too wide for the border: resampled into max x max, whole texture.
      {1024, 10, 1024, true, 1024, 1024, true, 0, 0, 1, 1, 1023, 1023},
      {1023, 1022, 1024, false, 1024, 1024, true, 0, 0, 1, 1, 1023, 1023},
      {1022, 1022, 1024, false, 1024, 1024, false, 1 / 1024.f, 1 / 1024.f, 1023 / 1024.f, 1023 / 1024.f, 1022, 1022},
      // A maximum that is not a power of two halves down from itself:
      // 1000, 500, 250, 125, 62 (31 is below 30 + 2).
      {30, 100, 1000, false, 62, 125, false, 1 / 62.f, 1 / 125.f, 31 / 62.f, 101 / 125.f, 30, 100},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " max " << c.max);
    TextureLayout l = LayoutTexture(c.width, c.height, c.max, c.shrink);
    EXPECT_EQ(c.textureWidth, l.textureWidth);
    EXPECT_EQ(c.textureHeight, l.textureHeight);
    EXPECT_EQ(c.noBorder, l.noBorder);
    EXPECT_FLOAT_EQ(c.s0, l.s0);
    EXPECT_FLOAT_EQ(c.t0, l.t0);
    EXPECT_FLOAT_EQ(c.s1, l.s1);
    EXPECT_FLOAT_EQ(c.t1, l.t1);
    EXPECT_EQ(c.x1, l.x1);
    EXPECT_EQ(c.y1, l.y1);
  }
}

TEST(TextureLayoutTest, UploadSizesAreCountedBeyond32Bits) {
  // 32768 x 32768 x 4 + 8 = 2^32 + 8: an int product would wrap to 8.
  EXPECT_EQ(size_t(4294967304ull), UploadBufferBytes(32768, 32768));
  EXPECT_EQ(size_t(16384) * 16384 * 4 + 8, UploadBufferBytes(16384, 16384));
  EXPECT_EQ(size_t(32 * 32 * 4 + 8), UploadBufferBytes(32, 32));
}

// Engine pixels: bytes blue, green, red, alpha, all different per pixel.
std::vector<uint8_t> Image(int width, int height) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bytes.push_back(uint8_t(10 * x + 1));   // blue
      bytes.push_back(uint8_t(10 * y + 2));   // green
      bytes.push_back(uint8_t(x * y + 3));    // red
      bytes.push_back(uint8_t(200 + x + y));  // alpha
    }
  return bytes;
}

// The texel OpenGL should get for image pixel (x, y): red, green, blue, alpha.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& image, int width, int x, int y) {
  const uint8_t* p = &image[(size_t(y) * width + x) * 4];
  return {p[2], p[1], p[0], p[3]};
}

std::vector<uint8_t> TexelAt(const std::vector<uint8_t>& buffer, int textureWidth, int x, int y) {
  const uint8_t* p = &buffer[(size_t(y) * textureWidth + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TexturePixelsTest, BorderRepeatsTheEdgesAndChannelsAreSwapped) {
  const int w = 5, h = 3, tw = 8, th = 8;
  std::vector<uint8_t> image = Image(w, h);
  std::vector<uint8_t> buffer(size_t(tw) * th * 4, 0xEE);
  CopyPixelsWithBorder(image.data(), w, h, buffer.data(), tw);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      SCOPED_TRACE(testing::Message() << "texel " << x << "," << y);
      if (x > w + 1 || y > h + 1) {
        EXPECT_EQ(std::vector<uint8_t>(4, 0xEE), TexelAt(buffer, tw, x, y));  // untouched
        continue;
      }
      const int ix = x == 0 ? 0 : (x > w ? w - 1 : x - 1);
      const int iy = y == 0 ? 0 : (y > h ? h - 1 : y - 1);
      EXPECT_EQ(Expected(image, w, ix, iy), TexelAt(buffer, tw, x, y));
    }
}

TEST(TexturePixelsTest, ResamplingPicksTheNearestSourcePixels) {
  // 3 x 2 into 4 x 4: x steps 0.75 (columns 0, 0, 1, 2), y steps 0.5
  // (rows 0, 0, 1, 1).
  std::vector<uint8_t> image = Image(3, 2);
  std::vector<uint8_t> buffer(4 * 4 * 4, 0);
  CopyPixelsNoBorder(image.data(), 3, 2, buffer.data(), 4);
  const int columns[4] = {0, 0, 1, 2};
  const int rows[4] = {0, 0, 1, 1};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Expected(image, 3, columns[x], rows[y]), TexelAt(buffer, 4, x, y)) << x << "," << y;

  // Shrinking 8 x 1 into 4 x 4 takes every second column.
  std::vector<uint8_t> wide = Image(8, 1);
  CopyPixelsNoBorder(wide.data(), 8, 1, buffer.data(), 4);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Expected(wide, 8, 2 * x, 0), TexelAt(buffer, 4, x, 3));
}

TEST(TextureRegistryTest, EmptySlotsAndImagesMakeNoTexture) {
  void* slot = nullptr;
  ReleaseTexture(&slot);  // nothing held: nothing happens
  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(nullptr, CreateTexture(nullptr, 4, 4, false));
  uint8_t pixel[4] = {1, 2, 3, 4};
  EXPECT_EQ(nullptr, CreateTexture(pixel, 0, 1, false));
  EXPECT_EQ(0, RegisteredTextureSlots());
}

}  // namespace
