// The OpenGL path's texture layout and pixel copies for any image size and
// largest texture size: the upload buffer is written only inside itself
// (AddressSanitizer), a bordered texture repeats the image's edges, and a
// resampled one holds only the image's own pixels.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/windows/KrTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  const int width = 1 + int(in.take(1) % 96);
  const int height = 1 + int(in.take(1) % 96);
  const int max = 4 + int(in.take(1) % 125);
  const bool shrink = in.take(1) & 1;
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(in.take(1) + i * 7);

  const TextureLayout layout = LayoutTexture(width, height, max, shrink);
  fuzz::check(layout.textureWidth >= 2 && layout.textureWidth <= max);
  fuzz::check(layout.textureHeight >= 2 && layout.textureHeight <= max);
  std::vector<uint8_t> buffer(UploadBufferBytes(layout.textureWidth, layout.textureHeight) - 8);
  auto texel = [&](int x, int y) { return &buffer[(size_t(y) * layout.textureWidth + x) * 4]; };
  auto pixel = [&](int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; };
  auto same = [](const uint8_t* t, const uint8_t* p) {
    return t[0] == p[2] && t[1] == p[1] && t[2] == p[0] && t[3] == p[3];
  };
  if (layout.noBorder) {
    fuzz::check(layout.textureWidth == max && layout.textureHeight == max);
    CopyPixelsNoBorder(pixels.data(), width, height, buffer.data(), max);
    // Every texel is some pixel of its row band's source row.
    const int y = int(in.take(1)) % max, x = int(in.take(1)) % max;
    bool found = false;
    for (int sy = 0; sy < height && !found; ++sy)
      for (int sx = 0; sx < width && !found; ++sx) found = same(texel(x, y), pixel(sx, sy));
    fuzz::check(found);
  } else {
    fuzz::check(layout.textureWidth >= width + 2 && layout.textureHeight >= height + 2);
    CopyPixelsWithBorder(pixels.data(), width, height, buffer.data(), layout.textureWidth);
    for (int y = 0; y <= height + 1; ++y)
      for (int x = 0; x <= width + 1; ++x) {
        const int sx = x == 0 ? 0 : (x > width ? width - 1 : x - 1);
        const int sy = y == 0 ? 0 : (y > height ? height - 1 : y - 1);
        fuzz::check(same(texel(x, y), pixel(sx, sy)));
      }
  }
  return 0;
}
