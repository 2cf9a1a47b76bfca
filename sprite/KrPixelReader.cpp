/*
 * Reads and writes single pixels of a draw target's surface. PutPixel either draws through the
 * current graphics hooks when the surface is an OpenGL one, or stores the SDL-mapped colour into
 * 2-, 3- or 4-byte pixels in memory. GetPixel reads those widths back into a KrColor. The two
 * counters build on GetPixel to measure runs of fully transparent pixels.
 */
#include "sprite/KrPixelReader.h"

#include <string.h>

#include "sprite/GraphicsHooks.h"
#include "sprite/KrDrawTarget.h"

KrPixelReader::KrPixelReader(const KrDrawTarget* target)
    : surface(target ? target->surface : 0) {}

void KrPixelReader::PutPixel(int x, int y, const KrColor& color) const {
  if (!surface || !surface->format) return;
  // OpenGL surfaces are drawn rather than written; the texture is unbound so the quad takes the
  // flat colour, with alpha forced to 1.
  if (surface->flags & SDL_OPENGL) {
    // The desktop player draws a one-pixel quad; the handheld's hooks do
    // nothing.
    const GraphicsHooks& gl = CurrentGraphicsHooks();
    gl.UnbindTexture();
    gl.SetColor(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f,
                1.0f);
    gl.DrawQuad(x, y, x + 1, y + 1);
    return;
  }
  if (!surface->pixels) return;
  const SDL_PixelFormat* format = surface->format;
  const int bytes = format->BytesPerPixel;
  // Row y starts y * pitch bytes in, where pitch may exceed the width times bytes. For example, at
  // pitch 2560 and 4 bytes, (3, 2) lies at 5132.
  uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch +
               x * bytes;
  const Uint32 mapped =
      SDL_MapRGBA(surface->format, color.red, color.green, color.blue,
                  color.alpha);
  switch (bytes) {
    case 4: {
      const uint32_t word = mapped;
      memcpy(p, &word, 4);
      break;
    }
    case 2: {
      const uint16_t word = uint16_t(mapped);
      memcpy(p, &word, 2);
      break;
    }
    // Each channel shift divided by 8 is that channel's byte index; no alpha is stored.
    case 3:
      p[format->Rshift >> 3] = color.red;
      p[format->Gshift >> 3] = color.green;
      p[format->Bshift >> 3] = color.blue;
      break;
    default:
      break;
  }
}

KrColor KrPixelReader::GetPixel(int x, int y) const {
  KrColor c;
  c.FromU32(0);
  // Without a surface the colour stays all zero, alpha 0, so the counters treat it as transparent.
  if (!surface || !surface->format || !surface->pixels) return c;
  const SDL_PixelFormat* format = surface->format;
  const int bytes = format->BytesPerPixel;
  const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) +
                     y * surface->pitch + x * bytes;
  Uint32 word = 0;
  switch (bytes) {
    case 4: {
      uint32_t v;
      memcpy(&v, p, 4);
      word = v;
      break;
    }
    case 2: {
      uint16_t v;
      memcpy(&v, p, 2);
      word = v;
      break;
    }
    case 3:
      c.Set(p[format->Rshift >> 3], p[format->Gshift >> 3],
            p[format->Bshift >> 3], 255);
      return c;
    default:
      return c;
  }
  Uint8 r, g, b, a;
  SDL_GetRGBA(word, surface->format, &r, &g, &b, &a);
  c.Set(r, g, b, a);
  return c;
}

// Counts alpha-0 pixels from x up to xLast, stopping at the first with alpha: alphas 0, 0, 255
// give 2.
int KrPixelReader::CountTransparentInRow(int x, int xLast, int y) const {
  int n = 0;
  for (; x <= xLast && GetPixel(x, y).alpha == 0; ++x) ++n;
  return n;
}

// Same run count down column x from y to yLast.
int KrPixelReader::CountTransparentInColumn(int y, int yLast, int x) const {
  int n = 0;
  for (; y <= yLast && GetPixel(x, y).alpha == 0; ++y) ++n;
  return n;
}
