// Actor: reading one actor record of the game stream. The record's head
// (names, kind, size, canvas pixels) decides what to construct; its body
// fills the actor in. The layout follows the game-file version.
//
// A record that ends early, or whose counts cannot fit in the data left, is
// refused: nothing half-read is kept, the actor made for it is deleted and
// null returned (the reader logs what was cut).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorEdit.h"
#include "actors/ActorHost.h"
#include "actors/ActorServices.h"
#include "actors/AnimationDefinitions.h"
#include "actors/LoadStopPoll.h"
#include "actors/RegionLoad.h"
#include "actors/Sequence.h"
#include "actors/SlowCanvas.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "foundation/GameStreamReader.h"
#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/PrintableName.h"
#include "foundation/StoredString.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"

namespace {

constexpr const char* kHead = "actor record";
// Old files give actors this depth to mean "next in line".
constexpr int kOldAutoDepth = 5000;
// The largest canvas a record may ask for (pixels, 64 MB at 32 bits): a
// damaged size must not make the player allocate without bound.
constexpr int64_t kMaxCanvasPixels = int64_t(4096) * 4096;

bool HasSize(int kind) { return kind == kActorCanvas || kind == kActorRegionRect || kind == kActorFilledRect; }

struct RecordHead {
  // The name the record was looked for under (empty: read in order).
  tvkString filedAs;
  tvkString name;
  tvkString parentName;
  int kind = kActorSprite;
  int width = 0;
  int height = 0;
};

bool ReadHead(GameStreamReader& in, uint32_t version, RecordHead* head) {
  head->name = in.StoredString(kHead);
  head->parentName = in.StoredString(kHead);
  if (version >= 14) head->kind = in.LE16(kHead);
  if (!in.Ok()) return false;
  if (head->kind > kActorFilledRect) {
    in.Fail("The game data is damaged: an actor record has an unknown kind.");
    return false;
  }
  if (version >= 14 && HasSize(head->kind)) {
    head->width = int(in.LE32(kHead));
    head->height = int(in.LE32(kHead));
    if (in.Ok() && (head->width < 0 || head->height < 0 ||
                    int64_t(head->width) * head->height > kMaxCanvasPixels)) {
      in.Fail("The game data is damaged: an actor record asks for an impossible size.");
    }
  }
  return in.Ok();
}

// The definition as an animation of the actor, in the actor's own table
// after those it has; an animation it has already stays as it is. A
// non-sprite actor takes none, and its record reads on.
void GiveAnimation(Actor* actor, const KrAction& definition, int frameRate) {
  actor->AddAnimation(definition.Name(), definition.SecondName(), definition.FramesH(), definition.FramesV(),
                      definition.HotSpotX(), definition.HotSpotY(), uint16_t(frameRate), false);
}

void AddSequence(Actor* actor, Sequence* sequence) {
  stSequence* table = actor->sequences;
  if (!table || table->byName.Find(sequence->GetName())) {
    delete sequence;
    return;
  }
  table->byName.Add(sequence->GetName(), sequence);
  table->inOrder.PushBack(sequence);
}

int GameFrameRate() {
  ActorHost* game = TheActorHost();
  return game ? game->FrameRate() : 30;
}

void ReadAnimationEntry(GameStreamReader& in, Actor* actor, uint32_t version) {
  if (version <= 2) {
    KrAction definition;
    if (!definition.ReadDefinition(in.Stream(), int(version))) return in.FailCut("actor animations");
    return GiveAnimation(actor, definition, 0);
  }
  uint8_t isSequence = in.U8("actor animations");
  if (!in.Ok()) return;
  if (isSequence) {
    Sequence* sequence = new Sequence(Sequence::kFrameList);
    if (!sequence->Load(in.Stream(), version)) {
      delete sequence;
      return in.FailCut("actor animations");
    }
    return AddSequence(actor, sequence);
  }
  if (version >= 39) {
    tvkString key = in.StoredString("actor animations");
    const KrAction* definition = in.Ok() ? AnimationDefinitions().Find(key) : nullptr;
    if (definition) GiveAnimation(actor, *definition, definition->FrameRate());
    return;
  }
  KrAction definition;
  if (!definition.ReadDefinition(in.Stream(), int(version))) return in.FailCut("actor animations");
  int rate = definition.FrameRate() == 0 ? GameFrameRate() : definition.FrameRate();
  GiveAnimation(actor, definition, rate);
}

void ReadAnimations(GameStreamReader& in, Actor* actor, uint32_t version) {
  // An entry takes 3 bytes at least (a flag and a stored string's count).
  uint32_t count = in.Count16("actor animations", 3);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) ReadAnimationEntry(in, actor, version);
  if (count == 0 || !in.Ok()) return;
  tvkString current = in.StoredString("actor animations");
  if (in.Ok() && current.length > 0) actor->SetAnimation(current, false);
}

Path* PathNamed(tvkString name) {
  ActorHost* game = TheActorHost();
  if (name.length == 0 || !game) return nullptr;
  return game->GetPath(name);
}

void ReadTextBlock(GameStreamReader& in, Actor* actor, uint32_t version) {
  const char* field = "actor text";
  tvkString shown = in.StoredString(field);
  tvkString font = in.StoredString(field);
  int firstCharacter = in.LE16(field);
  int characterCount = in.LE16(field);
  uint8_t input = version >= 31 ? in.U8(field) : 0;
  uint8_t options[3] = {0, 0, 0};
  uint32_t colours[3] = {0, 0, 0};
  if (input) {
    for (uint8_t& option : options) option = in.U8(field);
    for (uint32_t& colour : colours) colour = in.LE32(field);
  }
  if (!in.Ok()) return;
  Text* made = actor->CreateText(shown, 0, 0, 3, 255, 255, 255, font, firstCharacter,
                                 characterCount, input != 0, options[0] != 0, options[1] != 0,
                                 options[2] != 0, colours[0], colours[1], colours[2]);
  if (!made) {
    // The player's own font stands in for one the game data lacks.
    made = actor->CreateText(shown, 0, 0, 3, 255, 255, 255, tvkString("kefafont.bmp"), 32, 94,
                             input != 0, options[0] != 0, options[1] != 0, options[2] != 0,
                             colours[0], colours[1], colours[2]);
  }
  if (!made) {
    tvkLog(TVK_LOG_WARNING, "ACTOR", "actor \"%s\": the font \"%s\" of its text is not in the game data",
           actor->GetNameText(), font.GetCharBuf());
    return;
  }
  actor->textDigits = shown.length;
  actor->SetText(made);
}

void ApplyDepth(Actor* actor, uint32_t stored, uint32_t version) {
  int value = int(stored);
  if (version <= 8 && value == kOldAutoDepth) {
    value = DepthPastCounter(kOldAutoDepth);
    AdvanceDepthCounter();
  }
  actor->depth = value;
  actor->GetImage()->SetDepth(value);
}

// Old files may give two actors of a name the same clone index: the later
// one takes the name's next free index.
void ResolveCloneIndex(Actor* actor, int index, uint32_t version) {
  actor->SetCloneIndex(index);
  ActorHost* game = TheActorHost();
  if (version <= 8 && game) {
    Actor* other = game->FindActorByCloneIndex(actor->GetName(), actor->GetCloneIndex());
    if (other && other != actor) {
      // The name's next index after its counter that no other actor of the
      // name has; the search ends, as only so many actors carry the name.
      // Past the largest index the lowest free one is taken.
      int64_t index = int64_t(Actor::CloneCounterOf(actor->GetNameText())) + 1;
      if (index < 0) index = 0;
      for (;;) {
        Actor* holder = index > INT32_MAX ? nullptr : game->FindActorByCloneIndex(actor->GetName(), int(index));
        if (!holder || holder == actor) break;
        ++index;
      }
      actor->SetCloneIndex(index > INT32_MAX ? Actor::LowestFreeCloneIndex(actor->GetName())
                                             : int(index));
    }
  }
  if (!ActorServices::InGame() || actor->createAtStart) actor->UpdateCloneCounter();
}

void CopyStateToPreviousBlock(Actor* actor) {
  stActorVars* now = actor->Vars();
  stActorVars* before = actor->PreviousVars();
  if (!now || !before) return;
  before->x = now->x;
  before->y = now->y;
  before->xscreen = now->xscreen;
  before->yscreen = now->yscreen;
  before->animpos = now->animpos;
  before->xvelocity = now->xvelocity;
  before->yvelocity = now->yvelocity;
  before->directional_velocity = now->directional_velocity;
  before->angle = now->angle;
  before->r = now->r;
  before->g = now->g;
  before->b = now->b;
  before->transp = now->transp;
  before->textNumber = now->textNumber;
  memcpy(before->text, now->text, sizeof before->text);
}

void ReadBody(GameStreamReader& in, Actor* actor, uint32_t version) {
  ReadAnimations(in, actor, version);
  actor->xPathDirection = in.U8(kHead);
  actor->yPathDirection = in.U8(kHead);
  actor->originX = int32_t(in.LE32(kHead));
  actor->originY = int32_t(in.LE32(kHead));
  in.U8(kHead);
  actor->animationForward = in.U8(kHead);
  actor->createAtStart = in.U8(kHead);
  if (in.Ok() && !actor->cursor.Read(in.Stream())) in.FailCut("actor cursor");
  tvkString xPathName = in.StoredString(kHead);
  tvkString yPathName = in.StoredString(kHead);
  if (!in.Ok()) return;
  actor->xPath = PathNamed(xPathName);
  actor->yPath = PathNamed(yPathName);
  if (in.U8(kHead)) ReadTextBlock(in, actor, version);
  uint32_t depth = in.LE32(kHead);
  uint8_t opacity = in.U8(kHead);
  uint32_t colour = version >= 43 ? in.LE32(kHead) : 0xFFFFFFFFu;
  uint8_t hasTile = in.U8(kHead);
  if (!in.Ok()) return;
  ApplyDepth(actor, depth, version);
  actor->transparency = (255 - opacity) / 255.0;
  actor->SetTransparency(actor->transparency);
  if (version >= 43) actor->SetColor(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF));
  actor->color = colour;
  if (hasTile) {
    if (!actor->tile) actor->tile = new Tile(actor);
    if (!actor->tile->Load(in)) return;
  }
  if (version >= 6) {
    uint8_t infinite = in.U8(kHead);
    if (in.Ok() && infinite) actor->SetSpriteInfinite(infinite);
  }
  if (version >= 7) {
    uint32_t index = in.LE32(kHead);
    if (in.Ok()) ResolveCloneIndex(actor, int32_t(index) < 0 ? 0 : int(index), version);
  }
  if (version >= 10) actor->expectedSenders = int(in.LE32(kHead));
  if (version >= 23) actor->designFlag = in.U8(kHead) != 0;
  if (version >= 7) CopyStateToPreviousBlock(actor);
  in.U8(kHead);
}

// Files the loaded actor under its clone name; "name.0" stops standing for
// the first copy once the actor is a later one.
void IndexLoadedActor(Actor* actor) {
  ActorHost* game = TheActorHost();
  if (!game || actor->GetCloneIndex() == 0) return;
  tvkString firstName = actor->GetName();
  firstName.Append(".0");
  if (game->FindInactiveActor(firstName) == actor) game->RemoveInactiveActorName(firstName);
  game->IndexInactiveActor(actor);
}

void PlaceRectangle(Actor* actor, int width, int height) {
  if (SlowCanvas* canvas = actor->GetSlowCanvas()) canvas->Reshape(actor->originX, actor->originY, width, height);
  if (KrStage* stage = KrStage::Engine()) stage->InvalidateRect(actor->GetImage()->Bounds(0), 0);
}

// Names whose records are being read (a parent is read before its child),
// with how many readings of each are open: a record naming itself or a
// record still being read as its parent would never end. Any chain that
// does not come back to itself is legitimate, however long.
GlMap<tvkString, int, GlStringHash>& RecordsInProgress() {
  static GlMap<tvkString, int, GlStringHash> names(64, 60);
  return names;
}

bool InProgress(const tvkString& name) { return RecordsInProgress().Find(name) != nullptr; }

void BeginReading(const tvkString& name) { ++*RecordsInProgress().FindOrAdd(name); }

void EndReading(const tvkString& name) {
  int* open = RecordsInProgress().Find(name);
  if (open && --*open <= 0) RecordsInProgress().Remove(name);
}

// Parents read ahead of the record that names them (see ReadAncestorsFirst),
// by name, each waiting for the reading of its child to take it.
GlMap<tvkString, Actor*, GlStringHash>& ParentsReadAhead() {
  static GlMap<tvkString, Actor*, GlStringHash> parents(64, 60);
  return parents;
}

// The parent name in the head of a name's record, without reading the
// record or reporting anything (its reading reports what is wrong with it).
bool PeekParentName(ActorHost* game, const tvkString& name, tvkString* parentName) {
  tvkRWops* stream = game->GameStream();
  tvkString recordName = name;
  if (!recordName.ContainsDot()) recordName.Append(".0");
  unsigned int offset = game->GetActorStateOffset(recordName, false);
  if (!stream || !offset || offset > unsigned(INT32_MAX)) return false;
  int remembered = tvkRWtell(stream);
  tvkString ownName;
  bool read = tvkRWseek(stream, int(offset), SEEK_SET) == int(offset) && ReadStoredString(ownName, stream, false) &&
              ReadStoredString(*parentName, stream, false);
  tvkRWseek(stream, remembered, SEEK_SET);
  return read;
}

// Reading a parent reads its own parent first, and so on: a chain of records
// read from its far end would nest as deep as it is long. So the records
// further out than parentName are read first, outermost first, each as the
// nested reading would have read it (with the same records still being
// read around it), and their actors wait for the reading of their child.
// The walk stops where the nested reading would not go on: at the root, at
// an actor that exists, at a record already being read (the reading of the
// record before it reports the loop) and at a name it met already.
// A chain may hold tens of thousands of records: between them the walk asks
// whether a quit request ends the game, and then stops with *quit set (the
// records not read would never be seen).
// Returns the names read ahead.
std::vector<tvkString> ReadAncestorsFirst(ActorHost* game, const tvkString& parentName, bool* quit) {
  std::vector<tvkString> chain;
  *quit = false;
  if (game->InGameMode() && !game->IsStandalone()) return chain;  // nothing is read then
  LoadStopPoll stop;
  GlMap<tvkString, char, GlStringHash> met(64, 60);
  tvkString name = parentName;
  for (;;) {
    if (stop.QuitRequested()) {
      *quit = true;
      return {};
    }
    if (name == tvkString("Axis") || InProgress(name) || met.Find(name)) break;
    if (game->RunningActorNamed(name) || game->FindInactiveActor(name)) break;
    tvkString next;
    if (!PeekParentName(game, name, &next)) break;
    met.Add(name, 1);
    chain.push_back(name);
    name = next;
  }
  if (chain.size() < 2) return {};
  for (size_t i = 0; i + 1 < chain.size(); ++i) BeginReading(chain[i]);
  size_t next = chain.size() - 1;
  for (; next >= 1; --next) {
    if (stop.QuitRequested()) {
      *quit = true;
      break;
    }
    Actor* parent = game->FindActor(chain[next], kLoadIfMissing);
    ParentsReadAhead().Remove(chain[next]);
    ParentsReadAhead().Add(chain[next], parent);
    EndReading(chain[next - 1]);
  }
  // Stopped early: the records nearer than where it stopped are no longer
  // being read.
  for (size_t i = 0; i < next; ++i) EndReading(chain[i]);
  return chain;
}

// The parent read ahead for this record, taken.
bool TakeParentReadAhead(const tvkString& parentName, Actor** parent) {
  Actor** waiting = ParentsReadAhead().Find(parentName);
  if (!waiting) return false;
  *parent = *waiting;
  ParentsReadAhead().Remove(parentName);
  return true;
}

Actor* FindParent(const RecordHead& head) {
  ActorHost* game = TheActorHost();
  if (head.parentName == tvkString("Axis") || !game) return nullptr;
  if (head.parentName == head.name || InProgress(head.parentName)) {
    tvkString said = IsPrintableName(head.name) || head.filedAs.length == 0 ? head.name : head.filedAs;
    tvkLog(TVK_LOG_WARNING, "ACTOR", "actor \"%s\": its parents lead back to itself; it is placed at the root",
           said.GetCharBuf());
    return nullptr;
  }
  BeginReading(head.name);
  Actor* found = nullptr;
  if (!TakeParentReadAhead(head.parentName, &found)) {
    bool quit = false;
    std::vector<tvkString> readAhead = ReadAncestorsFirst(game, head.parentName, &quit);
    // The name looked up counts as being read while its record loads: a
    // damaged index may file a record under another name than its own, and
    // a chain of such records that comes back to a name looked up is a loop
    // all the same. After a quit request the parent is not read: its
    // ancestors would be read nested, one call per record.
    if (!quit) {
      BeginReading(head.parentName);
      found = game->FindActor(head.parentName, kLoadIfMissing);
      EndReading(head.parentName);
    }
    // A parent whose child's record was not read after all waits no more.
    for (const tvkString& name : readAhead) ParentsReadAhead().Remove(name);
  }
  EndReading(head.name);
  return found;
}

Actor* MakeActor(const RecordHead& head) {
  return new ActorEdit(head.name, FindParent(head), head.name == Actor::ViewName(), head.kind,
                       head.width, head.height);
}

// The view in play, or the controller's view; never a new copy.
Actor* ReuseView(const RecordHead& head, bool reuseView) {
  ActorHost* game = TheActorHost();
  if (!reuseView || !game || head.name != Actor::ViewName()) return nullptr;
  if (Actor* running = game->RunningActorNamed(Actor::ViewName())) return running;
  Actor* view = game->ViewActor();
  return game->IsValidActor(view) && view->GetName() == Actor::ViewName() ? view : nullptr;
}

}  // namespace

Actor* Actor::LoadActor(tvkRWops* stream, bool reuseView, uint32_t version, const tvkString& filedAs) {
  if (!stream) return nullptr;
  GameStreamReader in(stream);
  RecordHead head;
  head.filedAs = filedAs;
  if (loadNesting < 0) loadNesting = 0;
  if (version >= 7) ++loadNesting;
  Actor* actor = nullptr;
  bool reused = false;
  if (ReadHead(in, version, &head)) {
    actor = ReuseView(head, reuseView);
    reused = actor != nullptr;
    if (!actor) actor = MakeActor(head);
    if (version >= 22 && head.kind == kActorCanvas && actor->GetCanvas() &&
        !actor->GetCanvas()->ReadPixels(stream))
      in.FailCut("canvas pixels");
    if (in.Ok()) ReadBody(in, actor, version);
  }
  if (in.Ok()) {
    actor->SetPosition(actor->originX, actor->originY, false);
    if (!actor->createAtStart) actor->ReparentToAxis();
    Action* action = actor->GetAction(false);
    if (version <= 3 && action) action->FixAnimationFinishEvents(actor);
    if (head.kind == kActorRegionRect || head.kind == kActorFilledRect) PlaceRectangle(actor, head.width, head.height);
    IndexLoadedActor(actor);
  } else if (actor && !reused) {
    // Made in play, it joined the current region: it leaves it again.
    if (RegionLoad* region = RegionLoad::Current()) region->RemoveActor(actor);
    delete actor;
    actor = nullptr;
  }
  if (version >= 7) --loadNesting;
  return in.Ok() ? actor : nullptr;
}
