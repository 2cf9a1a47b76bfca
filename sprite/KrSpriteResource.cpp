/*
 * Holds a sprite's actions in one owning list plus two lookup maps, by name and by id, that every
 * insert and delete keeps in step. A resource is read from a stream as name, id, action count and
 * then each action record, and counts as complete only when every action was read whole.
 * ReadRecord, registered with the resource factory during static initialization, hands out only
 * complete resources and deletes the rest. Pixel masks come from the node's current action and
 * frame.
 */
#include "sprite/KrSpriteResource.h"

#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrImNode.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrSprite.h"

namespace {

const int kMapGrowPercent = 60;
// The fewest bytes an action record takes: a name of at least one byte, id
// and frame count.
const int64_t kMinimumActionRecord = 9;

// The value is kept only so that the registration call runs before main.
const bool readerEntered = KrSpriteResource::RegisterReader();

}  // namespace

KrSpriteResource::KrSpriteResource(const tvkString& resourceName)
    : nameMap(new NameMap(0, kMapGrowPercent)),
      idMap(new IdMap(0, kMapGrowPercent)),
      complete(true) {
  SetNameAndId(resourceName, 0);
}

// complete stays false unless ReadActions reaches its end; the maps are made here when reading
// stopped early, so lookups never meet a null map.
KrSpriteResource::KrSpriteResource(uint32_t size, tvkRWops* stream)
    : nameMap(0), idMap(0), complete(false) {
  ReadActions(stream);
  if (!nameMap) nameMap = new NameMap(0, kMapGrowPercent);
  if (!idMap) idMap = new IdMap(0, kMapGrowPercent);
}

void KrSpriteResource::ReadActions(tvkRWops* stream) {
  tvkString resourceName;
  uint32_t resourceId = 0, count = 0;
  if (!stream || !ReadStreamString(stream, resourceName) ||
      !StreamReadLE32(stream, &resourceId) || !StreamReadLE32(stream, &count))
    return;
  SetNameAndId(resourceName, resourceId);
  const int64_t left = StreamBytesLeft(stream);
  // A count larger than the remaining bytes could hold is refused before anything is allocated:
  // with 90 bytes left at most 10 actions are accepted. When the stream cannot tell its remaining
  // size, 0x10000 is the limit.
  const int64_t limit = left >= 0 ? left / kMinimumActionRecord : 0x10000;
  if (int64_t(count) > limit) return;
  actions.Resize(int(count));
  nameMap = new NameMap(int(count), kMapGrowPercent);
  idMap = new IdMap(int(count), kMapGrowPercent);
  for (uint32_t i = 0; i < count; ++i) {
    KrAction* action = new KrAction(stream);
    InsertAction(action);
    // The incomplete action is already inserted, so the destructor frees it; reading stops and
    // complete stays false.
    if (!action->IsComplete()) return;
  }
  complete = true;
}

KrSpriteResource::~KrSpriteResource() {
  delete nameMap;
  delete idMap;
  for (int i = 0; i < actions.Count(); ++i) delete actions[i];
  actions.Clear();
}

KrResource* KrSpriteResource::ReadRecord(uint32_t size, tvkRWops* stream) {
  KrSpriteResource* resource = new KrSpriteResource(size, stream);
  if (resource->IsComplete()) return resource;
  delete resource;
  return 0;
}

bool KrSpriteResource::RegisterReader() {
  return KrResourceFactory::SetReader(kSprite, &KrSpriteResource::ReadRecord);
}

bool KrSpriteResource::HasScaleCache(FixedPoint xScale, FixedPoint yScale) {
  // Only the first action is checked, taken as standing for all actions.
  return actions.Count() > 0 && actions[0]->HasScaledFrames(xScale, yScale);
}

void KrSpriteResource::DropScaleCache() {
  for (int i = 0; i < actions.Count(); ++i) actions[i]->DropScaleCache();
}

KrPixelMask* KrSpriteResource::GetPixelMask(KrImNode* node, int window) {
  KrSprite* sprite = node ? node->AsSprite() : 0;
  if (!sprite || !sprite->GetAction()) return 0;
  const KrPlacement& composite = node->CompositePlacement(window);
  // A scaled node gets a mask only when scaled frames are already cached; none is built here.
  if (node->XScale(window) != 1 || node->YScale(window) != 1) {
    if (!HasScaleCache(composite.xScale, composite.yScale)) return 0;
  }
  return sprite->GetAction()->GetPixelMask(composite.xScale, composite.yScale,
                                           sprite->Frame());
}

KrAction* KrSpriteResource::FindAction(const tvkString& actionName) const {
  KrAction** found = nameMap->Find(actionName);
  return found ? *found : 0;
}

KrAction* KrSpriteResource::FindActionById(uint32_t actionId) const {
  KrAction** found = idMap->Find(actionId);
  return found ? *found : 0;
}

void KrSpriteResource::InsertAction(KrAction* action) {
  if (!action) return;
  actions.PushBack(action);
  nameMap->Add(action->Name(), action);
  idMap->Add(action->Id(), action);
}

// Only the first action with that name is removed, from the list and both maps, before it is
// deleted.
void KrSpriteResource::DeleteAction(const tvkString& actionName) {
  for (int i = 0; i < actions.Count(); ++i) {
    KrAction* action = actions[i];
    if (!(action->Name() == actionName)) continue;
    actions.RemoveAt(i);
    nameMap->Remove(actionName);
    idMap->Remove(action->Id());
    delete action;
    return;
  }
}

void KrSpriteResource::DrawAction(KrDrawTarget* target,
                                  const tvkString& actionName, int frame,
                                  const KrPlacement& placement,
                                  const KrTint& tint, const KrBounds& clip,
                                  int window) {
  // An unknown name draws nothing; z is always 0 here.
  if (KrAction* action = FindAction(actionName))
    action->Draw(target, frame, placement, tint, clip, 0);
}
