// KrTexture: texture layout, pixel conversion, upload and the slot registry.
#include "platform/windows/KrTexture.h"

#include <cstring>
#include <new>

#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"
#include "foundation/MemoryPolicy.h"
#include "platform/tvkLog.h"
#include "platform/windows/GLFunctions.h"

namespace {

// Keyed by the slot's address; the char value is only a marker (1 is stored).
typedef GlMap<KrTexture**, char, GlPointerHash<KrTexture**>> TextureRegistry;

// Made on first use and kept for the process (slots may be released from
// destructors of static objects at exit).
TextureRegistry& Registry() {
  // Never deleted, so the registry is still there for releases made during static destruction at
  // exit.
  static TextureRegistry* registry = new TextureRegistry(64, 60);
  return *registry;
}

// Rises with each successful upload and falls in DeleteTexture, so it counts OpenGL textures that
// exist now.
int gLiveTextures = 0;
int gFailuresToInject = 0;
// Repeated failures of the same kind are reported once at warning level,
// then only at debug level: a failing image is tried again on every frame.
bool gFailureReported = false;

void ReportTextureFailure(const char* what, int width, int height) {
  // The flag is never cleared, so after the first failure every later one, whatever its cause, is
  // logged at debug level.
  tvkLogLevel level = gFailureReported ? TVK_LOG_DEBUG : TVK_LOG_WARNING;
  gFailureReported = true;
  tvkLog(level, "GL", "no texture for a %d x %d image (%s); it is not drawn", width, height, what);
}

// Engine pixels are blue, green, red, alpha; OpenGL takes red, green, blue,
// alpha.
inline void ConvertPixel(const uint8_t* bgra, uint8_t* rgba) {
  rgba[0] = bgra[2];
  rgba[1] = bgra[1];
  rgba[2] = bgra[0];
  rgba[3] = bgra[3];
}

inline uint8_t* Texel(uint8_t* buffer, int textureWidth, int x, int y) {
  // Offsets are computed in size_t so that texels far into a max x max texture do not overflow
  // int.
  return buffer + (size_t(y) * size_t(textureWidth) + size_t(x)) * 4;
}

// One 16.16 step through a source of `from` pixels for `to` texels, rounded
// to the nearest step.
uint64_t ResampleStep(int from, int to) { return ((uint64_t(from) << 16) + uint64_t(to) / 2) / uint64_t(to); }

int MaxTextureSize() {
  GLint max = 0;
  GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  return int(max);
}

// Uploads the image into a new OpenGL texture; false when memory or OpenGL
// refuse it (the record then holds no texture).
bool UploadTexture(TextureRecord* record, const uint8_t* pixels, int width, int height, bool shrink,
                   TextureLayout* layout) {
  // Cleared first so that every false return leaves the record without a texture name.
  record->referenceCount = 0;
  record->glName = 0;
  record->noBorder = 0;
  const int max = MaxTextureSize();
  // max starts at 0, so a query that writes nothing also ends here, before any buffer is
  // allocated.
  if (max < 4) return false;
  *layout = LayoutTexture(width, height, max, shrink);
  record->noBorder = layout->noBorder ? 1 : 0;

  // Freed right after glTexImage2D, which copies the pixels into OpenGL's own storage.
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(UploadBufferBytes(layout->textureWidth, layout->textureHeight)));
  if (!buffer) return false;
  if (layout->noBorder)
    CopyPixelsNoBorder(pixels, width, height, buffer, layout->textureWidth);
  else
    CopyPixelsWithBorder(pixels, width, height, buffer, layout->textureWidth);

  const GLFunctions& gl = GL();
  // Stale errors from earlier calls are drained so that the check after the upload reports only
  // this upload.
  while (gl.glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  gl.glGenTextures(1, &name);
  gl.glBindTexture(GL_TEXTURE_2D, name);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout->textureWidth, layout->textureHeight, 0, GL_RGBA,
                  GL_UNSIGNED_BYTE, buffer);
  MemFree(buffer);
  // A name of 0 means glGenTextures gave none; a named texture whose upload failed is deleted
  // before returning.
  if (name == 0 || gl.glGetError() != GL_NO_ERROR) {
    if (name) gl.glDeleteTextures(1, &name);
    return false;
  }
  record->glName = name;
  ++gLiveTextures;
  return true;
}

}  // namespace

int TextureSideFor(int imageSide, int maxSide) {
  int side = maxSide;
  while (side / 2 >= 2 && side / 2 >= imageSide + 2) side /= 2;
  return side;
}

TextureLayout LayoutTexture(int width, int height, int maxSide, bool shrink) {
  TextureLayout l = {};
  // An image whose border would not fit fills the whole max x max texture, with coordinates 0..1.
  if (width + 2 > maxSide || height + 2 > maxSide) {
    l.noBorder = true;
    l.textureWidth = l.textureHeight = maxSide;
    l.s0 = l.t0 = 0.0f;
    l.s1 = l.t1 = 1.0f;
    l.x0 = l.y0 = 0;
    l.x1 = l.textureWidth - 1;
    l.y1 = l.textureHeight - 1;
    return l;
  }
  l.textureWidth = TextureSideFor(width, maxSide);
  l.textureHeight = TextureSideFor(height, maxSide);
  // For width 10 in a 16-texel texture, s1 is 11/16 and x1 10 without shrink, 9/16 and 8 with it.
  const int s = shrink ? 2 : 0;
  // The image starts at texel 1; column and row 0 are border.
  l.s0 = 1.0f / float(l.textureWidth);
  l.t0 = 1.0f / float(l.textureHeight);
  l.s1 = float(width + 1 - s) / float(l.textureWidth);
  l.t1 = float(height + 1 - s) / float(l.textureHeight);
  l.x0 = l.y0 = 1;
  l.x1 = width - s;
  l.y1 = height - s;
  return l;
}

size_t UploadBufferBytes(int textureWidth, int textureHeight) {
  return size_t(textureWidth) * size_t(textureHeight) * 4 + 8;
}

void CopyPixelsWithBorder(const uint8_t* pixels, int width, int height, uint8_t* buffer,
                          int textureWidth) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = pixels + size_t(y) * size_t(width) * 4;
    // Image row y lands in texel row y + 1, from column 1.
    uint8_t* target = Texel(buffer, textureWidth, 1, y + 1);
    for (int x = 0; x < width; ++x) ConvertPixel(source + size_t(x) * 4, target + size_t(x) * 4);
  }
  const size_t rowBytes = size_t(width) * 4;
  // The top and bottom border rows repeat the first and last image rows; they are filled before
  // the column loop so that its copies also reach the corners.
  std::memcpy(Texel(buffer, textureWidth, 1, 0), Texel(buffer, textureWidth, 1, 1), rowBytes);
  std::memcpy(Texel(buffer, textureWidth, 1, height + 1), Texel(buffer, textureWidth, 1, height), rowBytes);
  for (int y = 0; y <= height + 1; ++y) {
    std::memcpy(Texel(buffer, textureWidth, 0, y), Texel(buffer, textureWidth, 1, y), 4);
    std::memcpy(Texel(buffer, textureWidth, width + 1, y), Texel(buffer, textureWidth, width, y), 4);
  }
}

void CopyPixelsNoBorder(const uint8_t* pixels, int width, int height, uint8_t* buffer, int side) {
  // For 3 source pixels over 2 texels the step is 98304 (1.5), so texels take source columns 0 and
  // 1.
  const uint64_t xStep = ResampleStep(width, side);
  const uint64_t yStep = ResampleStep(height, side);
  uint64_t sourceY = 0;
  for (int y = 0; y < side; ++y, sourceY += yStep) {
    int row = int(sourceY >> 16);
    // A step rounded up can carry the last index past the image; clamping keeps it on the last row
    // (and below, the last column).
    if (row >= height) row = height - 1;
    const uint8_t* sourceRow = pixels + size_t(row) * size_t(width) * 4;
    uint64_t sourceX = 0;
    uint8_t* target = Texel(buffer, side, 0, y);
    for (int x = 0; x < side; ++x, sourceX += xStep) {
      int column = int(sourceX >> 16);
      if (column >= width) column = width - 1;
      ConvertPixel(sourceRow + size_t(column) * 4, target + size_t(x) * 4);
    }
  }
}

KrTexture* CreateTexture(const uint8_t* pixels, int width, int height, bool shrink) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  // An injected failure returns before anything is allocated, and it is reported like a real one.
  if (gFailuresToInject > 0) {
    --gFailuresToInject;
    ReportTextureFailure("out of memory", width, height);
    return nullptr;
  }
  TextureRecord* record = new (std::nothrow) TextureRecord();
  // The KrTexture is allocated only when the record was, so a null texture covers both failures.
  KrTexture* texture = record ? new (std::nothrow) KrTexture() : nullptr;
  TextureLayout layout = {};
  if (!texture || !UploadTexture(record, pixels, width, height, shrink, &layout)) {
    ReportTextureFailure(texture ? "refused by OpenGL or out of memory" : "out of memory", width, height);
    delete texture;
    delete record;
    return nullptr;
  }
  texture->record = record;
  texture->s0 = layout.s0;
  texture->t0 = layout.t0;
  texture->s1 = layout.s1;
  texture->t1 = layout.t1;
  texture->x0 = layout.x0;
  texture->y0 = layout.y0;
  texture->x1 = layout.x1;
  texture->y1 = layout.y1;
  // The record starts at 0 in UploadTexture, so each new texture leaves here with count 1.
  record->referenceCount += 1;
  return texture;
}

void RegisterTextureSlot(void** slot) {
  // Only slots that hold a texture are entered, which keeps the registry to exactly those slots.
  if (slot && *slot) Registry().Add(reinterpret_cast<KrTexture**>(slot), 1);
}

void DeleteTexture(TextureRecord* record) {
  // A zero name means the record holds no OpenGL texture and is not counted.
  if (!record || record->glName == 0) return;
  // Without a loaded table there is no context left to delete it from.
  if (IsGLLoaded()) GL().glDeleteTextures(1, &record->glName);
  record->glName = 0;
  --gLiveTextures;
}

void ReleaseTexture(void** slot) {
  if (!slot || !*slot) return;
  // Removed from the registry before the texture is freed, so the registry never lists a cleared
  // slot.
  Registry().Remove(reinterpret_cast<KrTexture**>(slot));
  KrTexture* texture = static_cast<KrTexture*>(*slot);
  TextureRecord* record = texture->record;
  // The record is freed with its OpenGL texture only when its last KrTexture goes.
  if (record && --record->referenceCount <= 0) {
    DeleteTexture(record);
    delete record;
  }
  delete texture;
  *slot = nullptr;
}

void ResetTextureCache() {
  TextureRegistry& registry = Registry();
  for (;;) {
    // Each removal changes the map, so a new iterator starts from the beginning on every round;
    // the loop ends when the map is empty.
    GlMapIterator<KrTexture**, char, GlPointerHash<KrTexture**>> it(registry);
    it.Begin();
    if (it.Done()) break;
    KrTexture** slot = it.Key();
    registry.Remove(slot);
    ReleaseTexture(reinterpret_cast<void**>(slot));
  }
}

int RegisteredTextureSlots() {
  int count = 0;
  GlMapIterator<KrTexture**, char, GlPointerHash<KrTexture**>> it(Registry());
  // Counted by walking the map.
  for (it.Begin(); !it.Done(); it.Next()) ++count;
  return count;
}

int LiveTextureCount() { return gLiveTextures; }

// Any count of 0 or less turns injection off, since CreateTexture checks for a count above 0.
void FailNextTextureCreations(int count) { gFailuresToInject = count; }
