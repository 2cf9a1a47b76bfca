/*
 * Holds an animation as an owned array of run frames together with its definition values, and
 * serves those frames for hit tests, bounds, drawing, masks and canvases. The stream constructor
 * reads a resource record and allocates the whole array before reading any frame. Definitions are
 * read and written through separate calls that never touch the frames. Scaled drawing goes through
 * scaleCache: GetScaledFrames or AddScaledFrames fill one entry per exact scale pair, while
 * CalcBounds, Draw and GetPixelMask only use entries that already exist. Each entry holds one
 * pointer per frame of the current count, so DropScaleCache must run before that count changes, as
 * SetFrameCount and the destructor do.
 */
#include "sprite/KrAction.h"

#include "foundation/ReadingSettings.h"
#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrRunFrame.h"

namespace {

// Used when a definition is older than stored rates, and when FrameDue meets a rate of 0.
const int16_t kDefaultFrameRate = 30;
// First game-file version whose definitions store their frame rate.
const int kFrameRateVersion = 8;

// The fewest bytes a frame record takes in the current resource-file version.
int64_t MinimumFrameRecord() {
  return GetResourceFileVersion() < 2 ? 26 : 33;
}

}  // namespace

// Starts complete with no frames; the stream constructor is the only one here that clears the
// flag.
KrAction::KrAction()
    : id(0),
      frames(0),
      frameCount(0),
      nFramesH(0),
      nFramesV(0),
      hotSpotX(0),
      hotSpotY(0),
      extra1(0),
      extra2(0),
      frameRate(0),
      complete(true) {}

KrAction::KrAction(const tvkString& actionName, const tvkString& second,
                   int16_t framesH, int16_t framesV, int16_t hotX,
                   int16_t hotY, int16_t rate)
    : KrAction() {
  SetDefinition(actionName, second, framesH, framesV, hotX, hotY, rate);
}

KrAction::KrAction(tvkRWops* stream) : KrAction() {
  // Cleared first, so every early return below leaves the action marked incomplete.
  complete = false;
  uint32_t count = 0;
  if (!stream || !ReadStreamString(stream, name) ||
      !StreamReadLE32(stream, &id) || !StreamReadLE32(stream, &count))
    return;
  // A count the stream cannot back is a damaged record, not an allocation.
  const int64_t left = StreamBytesLeft(stream);
  // With 330 bytes left and a resource version of 2 or later, the limit is 330 / 33 = 10 frames,
  // so a count of 11 is refused. A stream that cannot tell its size allows up to 0x10000 frames.
  const int64_t limit = left >= 0 ? left / MinimumFrameRecord() : 0x10000;
  if (int64_t(count) > limit) return;
  if (count > 0) {
    // The whole array is made before any header is read, so on a short read frameCount still
    // covers every slot and the unread slots stay default-constructed.
    frames = new KrRunFrame[count];
    frameCount = int(count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    bool whole = false;
    frames[i].ReadHeader(stream, &whole);
    // Stops at the first partial header, leaving complete false.
    if (!whole) return;
  }
  complete = true;
}

KrAction::KrAction(const KrAction& other) : KrAction() { CopyValues(other); }

KrAction& KrAction::operator=(const KrAction& other) {
  if (this != &other) CopyValues(other);
  return *this;
}

// Copies the names, id and values only; the scale cache is left alone, since its entries belong to
// this action's own frames.
void KrAction::CopyValues(const KrAction& other) {
  name = other.name;
  secondName = other.secondName;
  id = other.id;
  // The frames are not copied: an action that owns frames keeps the count
  // of its own array, so that it never indexes past it.
  if (!frames) frameCount = other.frameCount;
  nFramesH = other.nFramesH;
  nFramesV = other.nFramesV;
  hotSpotX = other.hotSpotX;
  hotSpotY = other.hotSpotY;
  extra1 = other.extra1;
  extra2 = other.extra2;
  frameRate = other.frameRate;
}

KrAction::~KrAction() {
  // The cache goes first because DropScaleCache walks NumFrames(), which reads frames and
  // frameCount; FreeFrames then clears frames.
  DropScaleCache();
  FreeFrames();
}

void KrAction::FreeFrames() {
  if (!frames) return;
  for (int i = 0; i < frameCount; ++i) frames[i].Free();
  delete[] frames;
  frames = 0;
}

void KrAction::SetDefinition(const tvkString& actionName,
                             const tvkString& second, int16_t framesH,
                             int16_t framesV, int16_t hotX, int16_t hotY,
                             int16_t rate) {
  name = actionName;
  secondName = second;
  nFramesH = framesH;
  nFramesV = framesV;
  hotSpotX = hotX;
  hotSpotY = hotY;
  frameRate = rate;
}

bool KrAction::ReadDefinition(tvkRWops* stream, int gameFileVersion) {
  if (!stream) return false;
  // Every field is read even after a failure, so the stream keeps moving; ok only records that
  // some read fell short.
  bool ok = ReadStoredString(name, stream, false);
  ok = ReadStoredString(secondName, stream, false) && ok;
  int16_t* values[6] = {&nFramesH, &nFramesV, &hotSpotX,
                        &hotSpotY, &extra1,   &extra2};
  for (int i = 0; i < 6; ++i) {
    uint16_t v = 0;
    ok = StreamReadLE16(stream, &v) && ok;
    *values[i] = int16_t(v);
  }
  if (gameFileVersion >= kFrameRateVersion) {
    uint16_t v = 0;
    ok = StreamReadLE16(stream, &v) && ok;
    frameRate = int16_t(v);
  } else {
    frameRate = kDefaultFrameRate;
  }
  return ok;
}

// Writes all seven values in the order ReadDefinition reads them, frame rate included, so the
// stream reads back fully only with a game-file version of 8 or later.
void KrAction::WriteDefinition(tvkRWops* stream) const {
  if (!stream) return;
  WriteStoredString(name, stream);
  WriteStoredString(secondName, stream);
  const int16_t values[7] = {nFramesH, nFramesV, hotSpotX, hotSpotY,
                             extra1,   extra2,   frameRate};
  for (int16_t v : values) StreamWriteLE16(stream, uint16_t(v));
}

// A positive frameRate is frames per second, and a negative one counts ten-thousandths, so -5000
// means 0.5. At 15 against a game rate of 30, the accumulator goes 0 (due), 0.5, then 1.0, which
// resets to 0 (due), so every second game frame is due. Any overshoot past 1.0 is dropped at the
// reset.
bool KrAction::FrameDue(int gameFrameRate, double* accumulator) {
  if (frameRate == 0) {
    *accumulator = 0.0;
    // A rate of 0 is replaced for good, and the timing restarts.
    frameRate = kDefaultFrameRate;
  }
  // Due is decided before the step is added, so the first call after a reset always answers true.
  const bool due = *accumulator == 0.0;
  const double rate = frameRate > 0 ? double(frameRate)
                                    : double(-int(frameRate)) / 10000.0;
  *accumulator += rate / double(gameFrameRate);
  // A game frame rate of 0 would make the sum infinite or undefined: such a
  // step counts as a whole frame.
  if (!(*accumulator < 1.0)) *accumulator = 0.0;
  return due;
}

KrRunFrame* KrAction::GetFrame(int index) const {
  // Null for an action without frames or for an index outside 0..frameCount-1. Every frame-indexed
  // call here relies on this check.
  if (!frames || index < 0 || index >= frameCount) return 0;
  return &frames[index];
}

bool KrAction::HitTest(int index, int x, int y) const {
  KrRunFrame* frame = GetFrame(index);
  return frame ? frame->HitTest(x, y) : false;
}

void KrAction::CalcBounds(int index, const KrPlacement& placement,
                          KrBounds* out) const {
  KrRunFrame* frame = GetFrame(index);
  if (!frame) return;
  // A cached scaled frame already has the scale in its pixels, so it is measured at scale 1;
  // without a cache entry, the original frame applies the scale itself.
  if (placement.IsScaled()) {
    if (stScaledFrames* entry =
            FindScaledFrames(placement.xScale, placement.yScale)) {
      KrPlacement unscaled = placement;
      unscaled.xScale = unscaled.yScale = 1;
      *out = entry->frames[index]->CalcBounds(unscaled);
      return;
    }
  }
  *out = frame->CalcBounds(placement);
}

void KrAction::Draw(KrDrawTarget* target, int index,
                    const KrPlacement& placement, const KrTint& tint,
                    const KrBounds& clip, int walkStamp) {
  KrRunFrame* frame = GetFrame(index);
  if (!frame || !target) return;
  // Only software targets use the cached copies; an OpenGL target gets the original frame with the
  // scale, and walkStamp reaches only the original frame.
  if (placement.IsScaled() && !target->IsOpenGL()) {
    if (stScaledFrames* entry =
            FindScaledFrames(placement.xScale, placement.yScale)) {
      KrPlacement unscaled = placement;
      unscaled.xScale = unscaled.yScale = 1;
      entry->frames[index]->Draw(target, unscaled, tint, clip);
      return;
    }
  }
  frame->Draw(target, placement, tint, clip, walkStamp);
}

stScaledFrames* KrAction::FindScaledFrames(FixedPoint xScale,
                                           FixedPoint yScale) const {
  for (int i = 0; i < scaleCache.Count(); ++i) {
    const stScaledFrames& entry = scaleCache[i];
    // Matches both fixed-point scales exactly, so 0.5 by 0.5 and 0.5 by 0.51 are separate entries.
    if (entry.xScale == xScale && entry.yScale == yScale)
      return const_cast<stScaledFrames*>(&entry);
  }
  return 0;
}

stScaledFrames* KrAction::GetScaledFrames(FixedPoint xScale,
                                          FixedPoint yScale) {
  if (stScaledFrames* entry = FindScaledFrames(xScale, yScale)) return entry;
  const int count = NumFrames();
  // At least one slot, so the entry's array pointer is never null, even for an action without
  // frames.
  KrRunFrame** scaled = new KrRunFrame*[count > 0 ? count : 1];
  for (int i = 0; i < count; ++i)
    scaled[i] = KrRunFrame::CreateScaled(&frames[i], xScale, yScale);
  // Ownership of the new array and its frames passes to the cache here.
  AddScaledFrames(xScale, yScale, scaled);
  return FindScaledFrames(xScale, yScale);
}

void KrAction::AddScaledFrames(FixedPoint xScale, FixedPoint yScale,
                               KrRunFrame** scaled) {
  for (int i = 0; i < scaleCache.Count(); ++i) {
    stScaledFrames& entry = scaleCache[i];
    if (entry.xScale == xScale && entry.yScale == yScale) {
      // The old entry's frames are counted by the current NumFrames(), the same count the new
      // array must have.
      for (int f = 0; f < NumFrames(); ++f) {
        if (entry.frames[f]) entry.frames[f]->Free();
        delete entry.frames[f];
      }
      delete[] entry.frames;
      entry.frames = scaled;
      return;
    }
  }
  stScaledFrames entry;
  entry.xScale = xScale;
  entry.yScale = yScale;
  entry.frames = scaled;
  scaleCache.PushBack(entry);
}

KrPixelMask* KrAction::GetPixelMask(FixedPoint xScale, FixedPoint yScale,
                                    int index) {
  KrRunFrame* frame = GetFrame(index);
  if (!frame) return 0;
  // At 1 by 1 the mask comes straight from the frame; any other pair needs GetScaledFrames or
  // AddScaledFrames beforehand, or the answer is null.
  if (xScale == 1 && yScale == 1) return frame->BuildMask(xScale, yScale);
  stScaledFrames* entry = FindScaledFrames(xScale, yScale);
  if (!entry || !entry->frames[index]) return 0;
  return entry->frames[index]->BuildMask(xScale, yScale);
}

void KrAction::DropScaleCache() {
  for (int i = 0; i < scaleCache.Count(); ++i) {
    stScaledFrames& entry = scaleCache[i];
    for (int f = 0; f < NumFrames(); ++f) {
      if (!entry.frames[f]) continue;
      entry.frames[f]->Free();
      delete entry.frames[f];
    }
    delete[] entry.frames;
  }
  scaleCache.Clear();
}

KrCanvasResource* KrAction::FrameToCanvas(int index, int* hotX, int* hotY,
                                          bool border) {
  KrRunFrame* frame = GetFrame(index);
  return frame ? frame->ToCanvasResource(hotX, hotY, border) : 0;
}

void KrAction::SetFrameCount(int newCount) {
  if (newCount < 0) newCount = 0;
  // Scaled copies follow the old frame count: they go first.
  DropScaleCache();
  KrRunFrame* old = frames;
  const int oldCount = old ? frameCount : 0;
  // Old pixels are released before the records are copied. Shrinking from 5 frames to 3 keeps the
  // first three records, and growing from 3 to 5 adds two default ones.
  for (int i = 0; i < oldCount; ++i) old[i].Free();
  frames = newCount > 0 ? new KrRunFrame[newCount] : 0;
  for (int i = 0; i < newCount && i < oldCount; ++i) frames[i] = old[i];
  delete[] old;
  // Set even when frames is null, but NumFrames() then answers 0.
  frameCount = newCount;
}
