/*
 * Fills a KrDrawTarget from an SDL surface or from caller memory. Each Init first releases an
 * owned surface and clears every field. It then copies the surface's size and channel layout and
 * installs the blitter table that fits the layout. Screen surfaces take their table from
 * KrScreenBlitterSet, which may offer none. Memory targets always wrap 32-bit pixels and take the
 * memory table.
 */
#include "sprite/KrDrawTarget.h"

#include <string.h>

#include "foundation/tvkString.h"
#include "sprite/KrBlitters.h"
#include "sprite/KrPixelReader.h"

// surface and ownsSurface are set here because Clear leaves them alone, so the later
// ReleaseSurface in Init or the destructor sees a defined pointer.
KrDrawTarget::KrDrawTarget() : surface(0), ownsSurface(0) { Clear(); }

KrDrawTarget::KrDrawTarget(SDL_Surface* s) : surface(0), ownsSurface(0) {
  Init(s);
}

KrDrawTarget::~KrDrawTarget() { ReleaseSurface(); }

void KrDrawTarget::Clear() {
  width = height = 0;
  pitch = bytesPerPixel = 0;
  pixels = 0;
  isOpenGL = 0;
  redShift = greenShift = blueShift = alphaShift = 0;
  redMask = greenMask = blueMask = alphaMask = 0;
  redLoss = greenLoss = blueLoss = 0;
  redByte = greenByte = blueByte = 0;
  for (int i = 0; i < kBlitterCount; ++i) blitters[i] = 0;
  steppedCopy = 0;
}

void KrDrawTarget::ReleaseSurface() {
  if (ownsSurface && surface) SDL_FreeSurface(surface);
  surface = 0;
  ownsSurface = 0;
}

void KrDrawTarget::Init(SDL_Surface* s) {
  ReleaseSurface();
  Clear();
  surface = s;
  // With a null surface the target stays empty: Clear zeroed the blitters, so CanBlit is false and
  // GetBlitter hands out KrNullBlitter.
  if (!s) return;
  isOpenGL = (s->flags & SDL_OPENGL) ? 1 : 0;
  ReadFormat();
  InstallScreenBlitters();
}

bool KrDrawTarget::InitFromMemory(void* memory, int w, int h) {
  ReleaseSurface();
  Clear();
  if (!memory || w <= 0 || h <= 0) return false;
  // The masks put blue in bits 0-7, green in 8-15, red in 16-23 and alpha in 24-31 of each 32-bit
  // pixel, with a pitch of width x 4 bytes.
  surface = SDL_CreateRGBSurfaceFrom(memory, w, h, 32, w * 4, 0xff0000,
                                     0xff00, 0xff, 0xff000000);
  if (!surface) return false;
  // Ownership is taken only once creation succeeded, so a failed call leaves nothing for
  // ReleaseSurface to free.
  ownsSurface = 1;
  ReadFormat();
  InstallMemoryBlitters();
  return true;
}

void KrDrawTarget::ReadFormat() {
  if (!surface) return;
  width = surface->w;
  height = surface->h;
  pitch = surface->pitch;
  pixels = surface->pixels;
  const SDL_PixelFormat* format = surface->format;
  if (!format) return;
  bytesPerPixel = format->BytesPerPixel;
  redShift = format->Rshift;
  greenShift = format->Gshift;
  blueShift = format->Bshift;
  alphaShift = format->Ashift;
  redMask = format->Rmask;
  greenMask = format->Gmask;
  blueMask = format->Bmask;
  alphaMask = format->Amask;
  redLoss = format->Rloss;
  greenLoss = format->Gloss;
  blueLoss = format->Bloss;
  // This is a channel's byte position within a pixel, taken from its bit shift: shift 16 gives
  // byte 2. It is meaningful for channels on byte boundaries, as on 24-bit targets.
  redByte = redShift >> 3;
  greenByte = greenShift >> 3;
  blueByte = blueShift >> 3;
}

void KrDrawTarget::InstallScreenBlitters() {
  const KrBlitterSet* set = KrScreenBlitterSet(*this);
  // When no table exists for this layout, the blitters stay zeroed and every blitter request
  // yields the null blitter.
  if (!set) return;
  memcpy(blitters, set->blitters, sizeof blitters);
  steppedCopy = set->steppedCopy;
}

void KrDrawTarget::InstallMemoryBlitters() {
  const KrBlitterSet* set = KrMemoryBlitterSet();
  memcpy(blitters, set->blitters, sizeof blitters);
  steppedCopy = set->steppedCopy;
}

void KrDrawTarget::PutPixel(int x, int y, const KrColor& color) {
  KrPixelReader(this).PutPixel(x, y, color);
}

void KrBlitterName(KrBlitter blitter, tvkString* text) {
  if (text) *text = tvkString(KrBlitterNameText(blitter));
}
