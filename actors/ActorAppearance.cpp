// Actor: transparency, colour, visibility, size, area, cursor and load
// region membership.
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "actors/RegionLoad.h"
#include "actors/ActorServices.h"
#include "actors/CreateEventWalk.h"
#include "actors/SlowCanvas.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "foundation/Int32Range.h"
#include "foundation/ScreenLimits.h"
#include "sprite/KrAction.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

// Holds 0 or 1; ToggleShowRegionActors flips it and passes it on as the visibility state.
uint8_t regionsShown = 0;

template <typename T>
T Clamp(T value, T low, T high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

// Only the alpha changes; the image's local colour channels are kept.
void Actor::SetTintAlpha(uint8_t alpha) {
  KrImage* image = GetImage();
  KrTint tint = image->LocalTint();
  tint.SetAlpha(alpha);
  image->SetTint(tint, -1);
}

void Actor::SetTransparency(double t) {
  // NaN counts as opaque: no comparison holds for it.
  if (!(t >= 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  // For example, 0 gives alpha 255, 1 gives alpha 0, and 0.5 gives 127.5, truncated to 127. vars
  // keeps the clamped double, so GetTransparency may read back (255 - 127) / 255 = 0.50196 rather
  // than 0.5.
  SetTintAlpha(static_cast<uint8_t>(255.0 - 255.0 * t));
  if (vars) vars->transp = t;
}

double Actor::GetTransparency() const {
  return (255.0 - GetImage()->LocalTint().Alpha()) / 255.0;
}

void Actor::SetColor(int r, int g, int b) {
  // Each channel is clamped, so 300 becomes 255 and -4 becomes 0. The alpha is kept, and vars
  // receives the clamped values.
  r = Clamp(r, 0, 255);
  g = Clamp(g, 0, 255);
  b = Clamp(b, 0, 255);
  KrImage* image = GetImage();
  KrTint tint = image->LocalTint();
  tint.Set(r, 0, g, 0, b, 0, tint.Alpha());
  image->SetTint(tint, -1);
  if (vars) {
    vars->r = r;
    vars->g = g;
    vars->b = b;
  }
}

// Only region and filled rectangles accept the colour. The values are stored unclamped and the
// image tint is left alone, unlike SetColor.
void Actor::SetRectangleColor(int r, int g, int b) {
  if (kind != kActorRegionRect && kind != kActorFilledRect) return;
  rectColorR = r;
  rectColorG = g;
  rectColorB = b;
}

void Actor::SetVisibility(int state) { GetImage()->SetVisible(state, -1); }

bool Actor::IsImageVisible() const {
  KrImage* image = GetImage();
  // The image must be visible through all its parents and must also have been drawn in window 0.
  return image->IsVisibleWithParents(0, false) && image->WasDrawn(0);
}

// A frame offset may be any 32-bit value: the engine's edges then wrap round
// the 32-bit range as its positions do, and their difference is taken the
// same way (the frame's own size).
static int32_t EdgeSpan(int32_t low, int32_t high) { return int32_t(uint32_t(high) - uint32_t(low) + 1u); }

// Edges are inclusive: xmin 10 and xmax 19 give a span of 10, which is multiplied by window 0's
// scale and clamped to int.
int Actor::ScaledImageWidth() const {
  KrImage* image = GetImage();
  KrBounds b;
  image->ComputeBounds(&b, 0);
  return ClampToInt32(EdgeSpan(b.xmin, b.xmax) * image->XScale(0).ToDouble());
}

int Actor::ScaledImageHeight() const {
  KrImage* image = GetImage();
  KrBounds b;
  image->ComputeBounds(&b, 0);
  return ClampToInt32(EdgeSpan(b.ymin, b.ymax) * image->YScale(0).ToDouble());
}

// A text decides first, then the canvas visuals, then a tile layer, then
// the image's own rectangle.
int Actor::GetWidth() const {
  if (text) return text->GetWidth();
  // The canvas visuals decide only for these three kinds; a slowCanvas on any other kind falls
  // through to the later tests.
  if (slowCanvas && (kind == kActorEditorCanvas || kind == kActorRegionRect ||
                     kind == kActorFilledRect))
    return slowCanvas->Width();
  if (kind == kActorCanvas && canvas) return canvas->GetWidth();
  if (tile) return tile->GetWidth();
  return ScaledImageWidth();
}

int Actor::GetHeight() const {
  if (text) return text->GetHeight();
  if (slowCanvas && (kind == kActorEditorCanvas || kind == kActorRegionRect ||
                     kind == kActorFilledRect))
    return slowCanvas->Height();
  if (kind == kActorCanvas && canvas) return canvas->GetHeight();
  if (tile) return tile->GetHeight();
  return ScaledImageHeight();
}

// Uses the scaled image width even for text, tile and canvas actors, unlike GetWidth.
int Actor::GetRight() const { return GetImageX() + ScaledImageWidth(); }

int Actor::GetBottom() const { return GetImageY() + ScaledImageHeight(); }

// Rectangle and canvas kinds give width times height, and a tile gives its total. A sprite gives
// the opaque pixel count of its current frame at its current scale. Anything else gives 0.
int Actor::GetArea() const {
  if (kind == kActorCanvas || kind == kActorRegionRect || kind == kActorFilledRect)
    return GetWidth() * GetHeight();
  if (tile) return tile->GetTotal();
  if (kind != kActorSprite || !sprite || !sprite->GetAction()) return 0;
  KrRunFrame* frame = sprite->GetAction()->GetFrame(sprite->Frame());
  if (!frame) return 0;
  // The frame counts its opaque pixels when it builds its collision mask.
  frame->BuildMask(sprite->XScale(0), sprite->YScale(0));
  return int(frame->PixelCount());
}

KrBounds Actor::GetBounds(int window) const {
  KrImage* image = GetImage();
  // Text and tile actors take the bounds of the image's whole tree, not of the image alone.
  return (text || tile) ? image->TreeBounds(window) : image->Bounds(window);
}

void Actor::SetImageSize(int w, int h) {
  if (kind != kActorCanvas && kind != kActorRegionRect && kind != kActorFilledRect) return;
  KrImage* image = GetImage();
  KrStage* stage = ActorServices::Stage();
  // Both the area before the resize and the area after it are invalidated, so the screen is
  // redrawn whether the image grew or shrank.
  if (stage) stage->InvalidateRect(image->Bounds(0), 0);
  image->Resize(w, h);
  if (canvas) canvas->MarkChanged();
  image->CalcComposite(0);
  if (stage) stage->InvalidateRect(image->Bounds(0), 0);
  if (kind == kActorCanvas && vars) {
    vars->width = GetWidth();
    vars->height = GetHeight();
  }
}

// A size the screen would refuse is not applied, yet centring still uses w and h. For example, 640
// by 480 gives position -320, -240, and a width of 641 also gives -320 through integer division.
void Actor::SetViewSize(int w, int h, bool centre) {
  if (kind != kActorView || !slowCanvas) return;
  // A game this large cannot enter play (its screen is refused): its view
  // would only take memory.
  if (IsPossibleScreenSize(w, h)) slowCanvas->Resize(w, h);
  if (centre) {
    SetPosition(-(w / 2), -(h / 2), false);
    SetPathOrigin(-(w / 2), -(h / 2));
  }
}

void Actor::SetScale(double scale) {
  KrImage* image = GetImage();
  FixedPoint s = FixedPoint::FromDouble(scale);
  image->SetScale(s, s, -1);
  // The composite is recomputed before GetWidth and GetHeight are read, so vars hold the newly
  // scaled size.
  image->CalcComposite(0);
  if (vars) {
    vars->width = GetWidth();
    vars->height = GetHeight();
  }
}

void Actor::SetSpriteInfinite(int mode) {
  if (sprite) sprite->SetInfinite(mode);
}

// Each int is truncated to uint16_t. animate is always set to 1.
void Actor::SetCursor(const tvkString& imageName, int framesAcross, int framesDown,
                      int hotSpotX, int hotSpotY) {
  cursor.imageName = imageName;
  cursor.framesAcross = uint16_t(framesAcross);
  cursor.framesDown = uint16_t(framesDown);
  cursor.hotSpotX = uint16_t(hotSpotX);
  cursor.hotSpotY = uint16_t(hotSpotY);
  cursor.animate = 1;
}

stCursor* Actor::GetCursor() {
  // A region rectangle offers its cursor only outside play. Other actors offer theirs only once
  // framesAcross is nonzero.
  if (kind == kActorRegionRect) return ActorServices::InGame() ? 0 : &cursor;
  return cursor.framesAcross ? &cursor : 0;
}

// A region never joins a region; the constructor asks before a region's own
// constructor has marked it, so the name tells regions apart too.
bool Actor::AddToCurrentRegion() {
  // Views, regions and any actor outside play never join a region. A joining actor records the
  // region, and the region load records the actor.
  if (isView || isRegion || !ActorServices::InGame()) return false;
  if (kind == kActorRegionRect && actorName == RegionLoad::RegionName()) return false;
  RegionLoad* current = RegionLoad::Current();
  if (!current) return false;
  AddRegion(current);
  RegionLoad::AddActorToCurrent(this);
  return true;
}

void Actor::CopyRegionsFrom(Actor* other) {
  // If other has no regions, this actor's regions stay as they were; otherwise they are replaced
  // by other's.
  if (!other || other->GetRegionCount() == 0) return;
  regions.Clear();
  GlMapIterator<RegionLoad*, char, GlPointerHash<RegionLoad*> > it(other->regions);
  for (it.Begin(); !it.Done(); it.Next()) regions.Add(it.Key(), 1);
  CreateEventWalk::ActorChanged(this);
}

bool Actor::RemoveRegion(RegionLoad* region) {
  // CreateEventWalk is told only when a region was actually removed.
  if (!regions.Remove(region)) return false;
  CreateEventWalk::ActorChanged(this);
  return true;
}

bool Actor::AddRegion(RegionLoad* region) {
  // A null region is refused without notifying CreateEventWalk.
  if (!region) return false;
  regions.Add(region, 1);
  CreateEventWalk::ActorChanged(this);
  return true;
}

// Applies the flipped flag to every loaded region or filled rectangle of every name. Unloaded ones
// keep their own visibility.
void ToggleShowRegionActors() {
  regionsShown = !regionsShown;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) {
      Actor* actor = it.Current();
      bool rectangle = actor->GetKind() == kActorRegionRect || actor->GetKind() == kActorFilledRect;
      if (rectangle && actor->IsLoaded()) actor->SetVisibility(regionsShown);
    }
  }
}
