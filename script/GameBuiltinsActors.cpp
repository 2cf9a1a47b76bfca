// The builtins that answer Actor pointers: an actor by name, the actor at
// a point, a new actor, and copies of the blocks of the actors colliding
// with one. A pointer to a live actor's block lets the script change that
// actor (the block is applied after the run); where there is no actor the
// shared invalid-actor block stands in. Outside game mode they answer null.
//
// A block handed out this way is marked, so that when its actor goes the
// block is kept, reading as an invalid actor, instead of being freed under
// a pointer the script may still hold.
#include <cstring>

#include "actors/ActionActorLink.h"
#include "actors/ActionExecutors.h"
#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/stActorVars.h"
#include "game/GameControl.h"
#include "script/BuiltinArguments.h"
#include "script/BuiltinResultAreas.h"
#include "script/CreatedActorObserverHooks.h"
#include "script/GameBuiltinFunctions.h"
#include "script/Script.h"
#include "script/ScriptEngine.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

namespace {

ptr_t BlockPointer(script_addr_t address) {
  return ptr_t{address, address, address + uint32_t(stActorVars::BlockSize())};
}

// The stand-in invalid-actor block (zeroes, name "invalid actor",
// cloneindex -1) used while the engine has not made the shared one. Made on
// first use at the current block size, and made anew when the block size
// grows. An outgrown block is kept, not released: a script may still hold
// its address.
script_addr_t OwnInvalidActorBlock() {
  static script_addr_t address = 0;
  static int size = 0;
  if (!address || size < stActorVars::BlockSize()) {
    script_addr_t made = 0;
    void* bytes = script_bind_host_variable(uint32_t(stActorVars::BlockSize()), &made);
    if (!bytes) return address;
    stActorVars* block = static_cast<stActorVars*>(bytes);
    block->SetName("invalid actor");
    block->cloneindex = -1;
    address = made;
    size = stActorVars::BlockSize();
  }
  return address;
}

// The engine's shared invalid-actor block, which the Actor-returning
// builtins hand out when they find no actor; before start-up (the engine
// answers 0) the stand-in.
script_addr_t InvalidActorBlockAddress() {
  script_addr_t shared = InvalidActorBlock();
  return shared ? shared : OwnInvalidActorBlock();
}

// The actor goes on the run's created-actor list, whose blocks are applied
// to their actors when the run ends; an observing test sees it too.
void NoteCreatedActor(Actor* actor) {
  AddCreatedScriptActor(actor);
  if (void (*observe)(Actor*) = HookTable<CreatedActorObserverHooks>::Current().actorListed) observe(actor);
}

// The shared block is marked too: when the block size changes it moves,
// and the pointers scripts hold must keep reading an invalid actor.
val_t InvalidActorResult() {
  script_addr_t address = InvalidActorBlockAddress();
  if (!address) return NullPointerResult();
  stActorVars::MarkHandedToScript(address);
  return interp_pointer_result(BlockPointer(address));
}

// The actor's block, filled (unless asked to keep what this run filled
// already), with the actor listed for writing back after the run.
val_t ActorBlockResult(Actor* actor, bool keepFilledBlock) {
  if (!actor || !actor->Vars()) return InvalidActorResult();
  NoteCreatedActor(actor);
  if (!keepFilledBlock || !actor->blockFilled) actor->FillVariableBlock(stActorVars::kUsesEverything);
  stActorVars::MarkHandedToScript(actor->VarsAddress());
  return interp_pointer_result(BlockPointer(actor->VarsAddress()));
}

// The live actor an image shows, or null.
Actor* ActorOfImage(GameControl* controller, KrImage* image) {
  Actor* actor = image ? static_cast<Actor*>(image->UserData()) : nullptr;
  return actor && controller->IsValidActor(actor) ? actor : nullptr;
}

// getAllActorsInCollision's names: the event's actors, or a clone name.
Actor* CollisionSubject(GameControl* controller, const char* name) {
  if (strcmp(name, "Event Actor") == 0) return LiveEventActor();
  if (strcmp(name, "Collide Actor") == 0) return LiveCollideActor();
  if (strcmp(name, "Parent Actor") == 0) {
    Actor* parent = ActorParentUnlessRoot(LiveEventActor());
    return parent && controller->IsValidActor(parent) ? parent : nullptr;
  }
  if (strcmp(name, "Creator Actor") == 0) {
    Actor* eventActor = LiveEventActor();
    Actor* creator = eventActor ? eventActor->GetCreator() : nullptr;
    return creator && controller->IsValidActor(creator) ? creator : nullptr;
  }
  if (strchr(name, '.')) return LookUpActor(name, true);
  return nullptr;
}

// Copies the blocks of the running, colliding actors touching the actor's
// image into the collision area; answers their number.
int CollectCollidingActorVars(GameControl* controller, Actor* actor, unsigned char** array) {
  *array = nullptr;
  KrStage* stage = KrStage::Engine();
  if (!stage || !stage->Tree() || !actor->GetImage()) return 0;
  GlGrowArray<KrImage*> images;
  stage->Tree()->FindCollidingImages(actor->GetImage(), &images, 0);
  // Called every turn among thousands of overlapping actors: each image
  // found is work, and a quit ends the call (the run ends with it).
  if (interp_builtin_work(uint64_t(images.Count()) * interp_work_per_actor)) return 0;
  GlGrowArray<Actor*> kept;
  for (int i = 0; i < images.Count(); ++i) {
    Actor* other = ActorOfImage(controller, images[i]);
    if (other && other != actor && other->IsRunning() && other->collisionEnabled && other->Vars())
      kept.PushBack(other);
  }
  if (kept.Count() == 0) return 0;
  uint32_t blockSize = uint32_t(stActorVars::BlockSize());
  *array = BuiltinResultAreas::CollisionArray(blockSize * uint32_t(kept.Count()));
  if (!*array) return 0;
  for (int i = 0; i < kept.Count(); ++i)
    memcpy(*array + blockSize * uint32_t(i), kept[i]->Vars(), blockSize);
  interp_builtin_work(uint64_t(blockSize) * uint32_t(kept.Count()));
  return kept.Count();
}

// The front-most actor whose image covers a point given in the root
// actor's coordinates.
Actor* FindActorAtScreenPoint(GameControl* controller, int x, int y) {
  KrStage* stage = KrStage::Engine();
  if (!stage || !stage->Tree() || !controller->axis || !controller->axis->GetImage()) return nullptr;
  FixedPoint screen[2];
  controller->axis->GetImage()->LocalToScreen(x, y, screen, 0);
  GlGrowArray<KrImage*> hits;
  int window = 0;
  stage->Tree()->HitTestPoint(screen[0].ToInt(), screen[1].ToInt(), 0, &hits, &window);
  return hits.Count() > 0 ? ActorOfImage(controller, hits[0]) : nullptr;
}

GameControl* PlayingController() {
  GameControl* controller = TheGameControl();
  return controller && controller->InGameMode() ? controller : nullptr;
}

}  // namespace

val_t BuiltinGetAllActorsInCollision() {
  GameControl* controller = PlayingController();
  if (!controller) return NullPointerResult();
  script_args_t args = script_args_t::current();
  ptr_t countPointer = args.pointer_at(1);
  WriteScriptInt(countPointer, 0);
  TextArgument name(args, 0, "getAllActorsInCollision", kLongestGameName);
  if (!name.get()) return NullPointerResult();
  Actor* actor = CollisionSubject(controller, name.get());
  if (!actor) return NullPointerResult();
  unsigned char* array = nullptr;
  int count = CollectCollidingActorVars(controller, actor, &array);
  WriteScriptInt(countPointer, count);
  if (count == 0) return NullPointerResult();
  return interp_pointer_result(
      BuiltinResultAreas::AreaPointer(array, uint32_t(stActorVars::BlockSize()) * uint32_t(count)));
}

val_t BuiltinGetClone() {
  if (!PlayingController()) return NullPointerResult();
  TextArgument name(script_args_t::current(), 0, "getclone", kLongestGameName);
  return ActorBlockResult(name.get() ? LookUpActor(name.get(), true) : nullptr, true);
}

val_t BuiltinGetActor() {
  GameControl* controller = PlayingController();
  if (!controller) return NullPointerResult();
  script_args_t args = script_args_t::current();
  return ActorBlockResult(FindActorAtScreenPoint(controller, args.int_at(0), args.int_at(1)), true);
}

val_t BuiltinCreateActor() {
  if (!PlayingController()) return NullPointerResult();
  script_args_t args = script_args_t::current();
  const char* builtin = "CreateActor";
  TextArgument creator(args, 0, builtin, kLongestGameName), animation(args, 1, builtin, kLongestGameName),
      parent(args, 2, builtin, kLongestGameName),
      path(args, 3, builtin, kLongestGameName);
  Actor* made = ExecCreateActor(creator.get(), animation.get(), parent.get(), path.get(),
                                args.int_at(4), args.int_at(5),
                                static_cast<unsigned char>(args.int_at(6)));
  GameControl* controller = TheGameControl();
  if (!made || !controller || !controller->IsValidActor(made)) return InvalidActorResult();
  return ActorBlockResult(made, false);
}
