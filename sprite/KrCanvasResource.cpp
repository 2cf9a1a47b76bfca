// KrCanvasResource: canvas pixel blocks and their mask cache.
#include "sprite/KrCanvasResource.h"

#include <string.h>

#include "foundation/MemoryPolicy.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrTint.h"

namespace {
// One counter for every canvas resource in the process; after ResetIdCounter the next resource
// gets id 1.
uint32_t canvasCounter = 0;
}  // namespace

KrCanvasResource::KrCanvasResource(const tvkString& resourceName, int width, int height,
                                   bool alpha)
    : canvasCount(0), canvasesMarked(false), markedAtWalk(0), texture(0) {
  bitmap.Create(width, height, alpha);
  SetNameAndId(resourceName, ++canvasCounter);
}

KrCanvasResource::~KrCanvasResource() {
  DropMasks();
  ReleaseTexture();
}

void KrCanvasResource::ResetIdCounter() { canvasCounter = 0; }

void KrCanvasResource::AttachCanvas(KrCanvas* canvas) {
  // The slot is the index the canvas is about to take; clearing canvasesMarked makes the next
  // MarkPixelsChanged mark the newcomer too.
  if (canvas) canvas->resourceSlot = canvases.Count();
  canvases.PushBack(canvas);
  canvasesMarked = false;
  ++canvasCount;
}

// The list's order means nothing (every canvas is marked alike), so the last
// entry fills the gap.
void KrCanvasResource::DetachCanvas(KrCanvas* canvas) {
  --canvasCount;
  int slot = canvas ? canvas->resourceSlot : -1;
  // A stale or missing slot falls back to a linear Find. Example: for [A, B, C], detaching A moves
  // C into slot 0, sets C's resourceSlot to 0 and leaves [C, B].
  if (slot < 0 || slot >= canvases.Count() || canvases[slot] != canvas) slot = canvases.Find(canvas);
  if (slot < 0) return;
  KrCanvas* last = canvases[canvases.Count() - 1];
  canvases[slot] = last;
  if (last) last->resourceSlot = slot;
  canvases.RemoveAt(canvases.Count() - 1);
  if (canvas) canvas->resourceSlot = -1;
}

bool KrCanvasResource::IsPixelSolid(int x, int y) const {
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height() || !bitmap.Pixels()) {
    return false;
  }
  // A block without alpha is solid at every pixel inside it.
  return !bitmap.HasAlpha() || bitmap.PixelAt(x, y).alpha != 0;
}

void KrCanvasResource::MarkCanvasesChanged() {
  for (int i = 0; i < canvases.Count(); ++i) canvases[i]->MarkContentChanged();
}

void KrCanvasResource::ReleaseTexture() {
  // The graphics hooks free the slot; zeroing it makes the next OpenGL draw start from an empty
  // slot.
  if (texture) CurrentGraphicsHooks().ReleaseTextureSlot(&texture);
  texture = 0;
}

void KrCanvasResource::DropMasks() {
  for (int i = 0; i < masks.Count(); ++i) delete masks[i];
  masks.Clear();
}

void KrCanvasResource::MarkPixelsChanged() {
  ReleaseTexture();
  // Canvases are marked at most once per mark-clearing walk, so many pixel writes between walks
  // cost one loop. When the walk count moves on, the earlier marks are gone and the canvases are
  // marked again.
  if (!canvasesMarked || markedAtWalk != KrImNode::MarkClearingWalks()) {
    MarkCanvasesChanged();
    canvasesMarked = true;
    markedAtWalk = KrImNode::MarkClearingWalks();
  }
  // Masks depend only on alpha, so a block without alpha keeps its all-solid masks.
  if (bitmap.HasAlpha()) DropMasks();
}

void KrCanvasResource::Resize(int width, int height) {
  int oldWidth = bitmap.Width(), oldHeight = bitmap.Height();
  bitmap.Resize(width, height);
  // The block's resulting size is compared, not the requested one; an unchanged size keeps the
  // masks and texture.
  if (bitmap.Width() == oldWidth && bitmap.Height() == oldHeight) return;
  DropMasks();
  ReleaseTexture();
  MarkCanvasesChanged();
}

bool KrCanvasResource::ReadPixels(tvkRWops* stream) {
  // Masks and texture are dropped and canvases marked whatever the read returns.
  bool read = bitmap.Read(stream);
  DropMasks();
  ReleaseTexture();
  MarkCanvasesChanged();
  return read;
}

void KrCanvasResource::SavePixels(int slot) { bitmap.SaveCopy(slot); }

void KrCanvasResource::RestorePixels(int slot) {
  bitmap.RestoreCopy(slot);
  // The texture shows the pixels before the restore: made again on the next
  // draw.
  ReleaseTexture();
}

void KrCanvasResource::Draw(KrDrawTarget* target, const KrPlacement& placement,
                            const KrTint& tint, const KrBounds& clip, int quality, int walkStamp) {
  if (target && target->IsOpenGL()) {
    // The texture slot is passed by address, so the hook can fill it and keep using it until
    // ReleaseTexture clears it.
    CurrentGraphicsHooks().DrawPixelBlock(tint, &bitmap, &texture, placement, walkStamp);
    return;
  }
  bitmap.Draw(target, placement, tint, clip, quality);
}

void KrCanvasResource::CalcBounds(const KrPlacement& placement, KrBounds* out) const {
  *out = bitmap.CalcBounds(placement);
}

KrPixelMask* KrCanvasResource::GetPixelMask(KrImNode* node, int window) {
  if (!node) return 0;
  FixedPoint xScale = node->XScale(window);
  FixedPoint yScale = node->YScale(window);
  // Masks are cached per scale pair with exact FixedPoint equality, so two scales that differ only
  // slightly each build their own mask.
  for (int i = 0; i < masks.Count(); ++i) {
    if (masks[i]->XScale() == xScale && masks[i]->YScale() == yScale) return masks[i];
  }
  KrPixelMask* mask = BuildMask(xScale, yScale);
  if (mask) masks.PushBack(mask);
  return mask;
}

KrPixelMask* KrCanvasResource::BuildMask(FixedPoint xScale, FixedPoint yScale) const {
  KrBounds b = bitmap.CalcBounds(KrPlacement(FixedPoint(0), FixedPoint(0), xScale, yScale));
  // An empty scaled rectangle gives a mask 0 wide or 0 high.
  int width = b.Width() > 0 ? b.Width() : 0;
  int height = b.Height() > 0 ? b.Height() : 0;

  if (!bitmap.HasAlpha()) {
    KrPixelMask* mask = new KrPixelMask(xScale, yScale, width, height);
    for (int y = 0; y < height; ++y) {
      uint32_t* row = mask->Row(y);
      if (!row) break;
      for (int k = 0; k < mask->WordsPerRow(); ++k) {
        int bits = width - 32 * k;
        // Bits count from the most significant end. Example: width 40 gives word 0 all ones, and
        // word 1 has bits 8, so ~(0xffffffff >> 8) = 0xff000000, its top 8 bits.
        row[k] = bits >= 32 ? 0xffffffffu : ~(0xffffffffu >> bits);
      }
    }
    return mask;
  }

  // Unscaled, the mask matches the pixels one to one, and any nonzero alpha counts as solid.
  if (xScale == 1 && yScale == 1) {
    KrPixelMask* mask = new KrPixelMask(xScale, yScale, bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        if (bitmap.PixelAt(x, y).alpha) mask->SetPixel(x, y);
      }
    }
    return mask;
  }

  // Scaled alpha block: the scaled pixels are drawn into a transparent
  // buffer and the mask follows their alpha.
  KrPixelMask* mask = new KrPixelMask(xScale, yScale, width, height);
  // An empty size returns the empty mask without allocating a buffer.
  if (width == 0 || height == 0) return mask;
  size_t bytes = size_t(width) * size_t(height) * 4;
  uint32_t* buffer = static_cast<uint32_t*>(MemAlloc(bytes));
  if (!buffer) return mask;
  memset(buffer, 0, bytes);
  KrDrawTarget scratch;
  if (scratch.InitFromMemory(buffer, width, height)) {
    KrPlacement at(FixedPoint(0), FixedPoint(0), xScale, yScale);
    // Drawing at the origin and clipping to the buffer makes each buffer pixel one scaled pixel;
    // byte 3 of each 4-byte pixel is then read as its alpha.
    bitmap.DrawNearest(&scratch, at, KrTint(), KrBounds(0, 0, width - 1, height - 1));
    const uint8_t* bytesOf = reinterpret_cast<const uint8_t*>(buffer);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (bytesOf[(size_t(y) * width + x) * 4 + 3]) mask->SetPixel(x, y);
      }
    }
  }
  // The buffer is freed on both paths; if the scratch target fails to set up, the mask stays
  // empty.
  MemFree(buffer);
  return mask;
}
