// KrTexture: the OpenGL textures of the desktop drawing path. One texture
// is made per run-length frame or pixel block, on its first draw on an
// OpenGL screen, and kept in that image's texture slot (a void* field of the
// frame or of the canvas resource) until the image goes or the view is set
// up again for a new screen.
//
// Textures have power-of-two sides (for a power-of-two maximum) and a
// one-pixel border that repeats the image's edge pixels, so that linear
// filtering at the edges does not bleed. An image that would not fit the
// largest texture size with its border is resampled into a texture of
// exactly that size, without a border.
//
// Invariant: the registry lists exactly the slots that hold a texture.
#ifndef TVK_PLATFORM_WINDOWS_KRTEXTURE_H
#define TVK_PLATFORM_WINDOWS_KRTEXTURE_H

#include <cstddef>
#include <cstdint>

// One OpenGL texture, shared by the KrTextures made of it.
struct TextureRecord {
  int referenceCount;
  unsigned int glName;
  // Set when the image was resampled into a max x max texture without a
  // border (drawn with linear filtering even unscaled).
  uint8_t noBorder;
};

struct KrTexture {
  TextureRecord* record;
  // Texture coordinates of the image inside the texture.
  float s0, t0, s1, t1;
  // The image's rectangle in texture pixels (kept, not used for drawing).
  int x0, y0, x1, y1;
};

// Where an image of width x height goes in its texture.
struct TextureLayout {
  int textureWidth;
  int textureHeight;
  bool noBorder;
  float s0, t0, s1, t1;
  int x0, y0, x1, y1;
};

// The texture side for an image side: the smallest of max, max/2, max/4, ...
// (not below 2) that holds the side plus its two border pixels.
int TextureSideFor(int imageSide, int maxSide);

// The layout of a width x height image under the largest texture size.
// With shrink, the coordinates leave out the image's last row and column.
TextureLayout LayoutTexture(int width, int height, int maxSide, bool shrink);

// Bytes of the upload buffer of a texture (4 bytes per texel and 8 spare),
// counted in size_t: at the largest texture sizes the product passes 2^31.
size_t UploadBufferBytes(int textureWidth, int textureHeight);

// Copies the width x height image (bytes blue, green, red, alpha per pixel)
// into buffer (textureWidth texels per row, bytes red, green, blue, alpha)
// at texel (1, 1), and repeats its edge pixels, corners included, into the
// one-pixel border around it.
void CopyPixelsWithBorder(const uint8_t* pixels, int width, int height, uint8_t* buffer,
                          int textureWidth);

// Resamples the image by nearest neighbour into a side x side buffer (16.16
// fixed-point steps, rounded to the nearest step), converting the channels
// as above.
void CopyPixelsNoBorder(const uint8_t* pixels, int width, int height, uint8_t* buffer, int side);

// A new texture of the image (pixels as above), with reference count 1; null
// (logged) when the image is empty, memory runs out or OpenGL refuses it.
// Needs the OpenGL table loaded and its context current.
KrTexture* CreateTexture(const uint8_t* pixels, int width, int height, bool shrink);

// Enters a slot that now holds a texture in the registry.
void RegisterTextureSlot(void** slot);

// Lets go of the texture in the slot: removes the slot from the registry,
// drops the record's count (deleting the OpenGL texture at 0), frees the
// KrTexture and clears the slot. Nothing for an empty slot.
void ReleaseTexture(void** slot);

// Deletes the record's OpenGL texture (and counts it gone).
void DeleteTexture(TextureRecord* record);

// Releases every registered slot's texture (a new OpenGL context is coming:
// every image makes its texture again on its next draw).
void ResetTextureCache();

// How many slots the registry holds, and how many OpenGL textures exist
// (tests check that nothing leaks).
int RegisteredTextureSlots();
int LiveTextureCount();

// Test hook: makes the next count texture creations fail as if memory had
// run out (0 turns it off).
void FailNextTextureCreations(int count);

#endif
