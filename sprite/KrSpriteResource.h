// KrSpriteResource: the animations of one sprite, an ordered list of actions
// reachable by position, by name and by id. Sprite nodes show one frame of
// one of its actions; several nodes may share one resource. Resources come
// from "Sprite" records of the resource file or are built empty by name and
// filled at run time.
#ifndef TVK_SPRITE_KRSPRITERESOURCE_H
#define TVK_SPRITE_KRSPRITERESOURCE_H

#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "sprite/KrResource.h"

class KrAction;
class KrBounds;
class KrDrawTarget;
class KrPlacement;
class KrTint;
struct tvkRWops;

class KrSpriteResource : public KrResource {
 public:
  typedef GlMap<tvkString, KrAction*, GlStringHash> NameMap;
  typedef GlMap<unsigned int, KrAction*, GlNumberHash<unsigned int> > IdMap;

  // An empty resource under name, id 0.
  explicit KrSpriteResource(const tvkString& name);
  // Reads a sprite record (name, id, actions). A record cut short keeps
  // what was read; IsComplete() then answers false.
  KrSpriteResource(uint32_t size, tvkRWops* stream);
  ~KrSpriteResource() override;

  // The factory's reader of record type 2: null for a record cut short.
  static KrResource* ReadRecord(uint32_t size, tvkRWops* stream);
  // Enters ReadRecord with the resource factory (also done at start-up).
  static bool RegisterReader();

  int KindId() const override { return kSprite; }
  const tvkString& KindName() const override { return NameOfKind(kSprite); }
  KrSpriteResource* AsSprite() override { return this; }
  void PrepareScale(FixedPoint xScale, FixedPoint yScale) override {}
  bool HasScaleCache(FixedPoint xScale, FixedPoint yScale) override;
  void DropScaleCache() override;
  // The mask of what the sprite node shows; null for other nodes, scaled
  // nodes without cached scaled frames, or missing frames.
  KrPixelMask* GetPixelMask(KrImNode* node, int window) override;

  bool IsComplete() const { return complete; }

  int GetActionCount() const { return actions.Count(); }
  // No range check: callers stay below the count.
  KrAction* GetActionAt(int index) const { return actions[index]; }
  KrAction* FindAction(const tvkString& name) const;
  KrAction* FindActionById(uint32_t id) const;
  // Appends the action and enters it under its name and id; takes
  // ownership.
  void InsertAction(KrAction* action);
  // Removes and deletes the first action (in array order) of that name and
  // takes its name and id out of the maps.
  void DeleteAction(const tvkString& name);
  // Draws one frame of the named action; nothing when there is none.
  void DrawAction(KrDrawTarget* target, const tvkString& actionName,
                  int frame, const KrPlacement& placement, const KrTint& tint,
                  const KrBounds& clip, int window);

 protected:
  GlGrowArray<KrAction*> actions;
  NameMap* nameMap;
  IdMap* idMap;
  bool complete;

 private:
  void ReadActions(tvkRWops* stream);
};

#endif
