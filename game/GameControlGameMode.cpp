// Entering and leaving play.
#include <unistd.h>

#include <vector>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/RegionLoad.h"
#include "foundation/WindowCaption.h"
#include "actors/Collisions.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/ScriptLoadHooks.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"

namespace {

// The frame rate and key repeat outside play.
constexpr int kIdleFrameRate = 120;
constexpr int kIdleKeyRepeatDelay = 500;
constexpr int kIdleKeyRepeatInterval = 30;

std::vector<Actor*> ActorsOfRegistry() {
  std::vector<Actor*> actors;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) actors.push_back(it.Current());
  }
  return actors;
}

std::vector<tvkString> NamesOfRegistry() {
  std::vector<tvkString> names;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> it(ActorsByName());
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
  return names;
}

// Editing copies: what a game that is not standalone shows outside play.
bool IsEditorCopy(const Actor* actor) { return actor->IsLoaded() || actor->IsEditorOnly(); }

}  // namespace

// The default region, or every region collecting the actors inside it.
static void SetUpLoadRegions(GameControl& game) {
  if (RegionLoad::RegionCount() != 0) return;
  RegionLoad::CreateDefault();
  if (!game.IsStandalone()) return RegionLoad::CollectAll();
  std::vector<tvkString> names;
  GlMapIterator<tvkString, stActorState, GlStringHash> it(game.actorStates);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Key().ContainsDot()) names.push_back(it.Key());
  for (const tvkString& name : names) RegionLoad::AddToDefaultRegion(name);
}

// A game that is not standalone plays on copies of its editing actors: the
// actor states follow the editing copies that exist.
static void RebuildActorStates(GameControl& game) {
  for (const tvkString& name : NamesOfRegistry()) {
    tvkString copy(name);
    Actor::RemoveCloneCounter(copy.GetCharBuf());
  }
  for (Actor* actor : ActorsOfRegistry()) {
    if (!IsEditorCopy(actor)) continue;
    stActorState state;
    state.offset = 1;
    game.actorStates.Remove(actor->GetCloneName());
    game.actorStates.Add(actor->GetCloneName(), state);
    game.actorStates.Remove(actor->GetName());
    game.actorStates.Add(actor->GetName(), state);
    if (Action* action = actor->GetAction()) action->RegisterKeyActions();
  }
}

static bool EnterPlay(GameControl& game) {
  // Script messages of an earlier play are not this play's.
  if (void (*dropMessages)() = CurrentScriptLoadHooks().playStarting) dropMessages();
  game.ClearVariables();
  // Script Editor records point at the scripts the table holds now.
  Action::ResolveScriptActions();
  SetUpLoadRegions(game);
  if (!game.IsStandalone()) RebuildActorStates(game);
  gFrameCounter = 0;
  if (game.text2.length > 0) {
    tvkString caption(game.text2);
    SetWindowCaption(caption.GetCharBuf(), nullptr);
  }
  KrStage* stage = KrStage::Engine();
  SDL_Surface* screen = stage ? stage->Screen() : nullptr;
  if (!game.SetResolution(screen, game.width, game.height, game.fullScreen != 0)) return false;
  if (!game.showCursorInPlay) SDL_ShowCursor(0);
  if (!game.IsStandalone()) {
    if (Actor* view = game.FindViewActor()) view->CreateClone(false);
  }
  game.SetFrameRate(0);
  SDL_EnableKeyRepeat(0, 0);
  return true;
}

// Deletes every running actor, in the order of a walk over the registry that
// starts again after each deletion. With the teardown flag raised a deletion
// only takes its actor out of the registry (whose remaining order stays as
// it was) and moves its children: nothing joins the registry and no other
// actor starts or stops running. So the restarted walk meets exactly the
// actors one walk over the registry as it was meets, in that order, and one
// walk does. Another walk follows for anything the deletions left running,
// until one deletes nothing.
static void DeleteRunningActors(GameControl& game) {
  for (bool deleted = true; deleted;) {
    deleted = false;
    for (Actor* actor : ActorsOfRegistry()) {
      if (actor == game.axis || !game.IsValidActor(actor) || !actor->IsRunning()) continue;
      delete actor;
      deleted = true;
    }
  }
}

static void LeavePlay(GameControl& game) {
  // Out of play already: the deletions run no Destroy Actor events.
  game.clearing = 1;
  DeleteRunningActors(game);
  game.clearing = 0;
  for (const tvkString& name : NamesOfRegistry()) {
    tvkString copy(name);
    Actor::RemoveCloneCounter(copy.GetCharBuf());
  }
  for (Actor* actor : ActorsOfRegistry())
    if (game.IsValidActor(actor) && IsEditorCopy(actor)) actor->UpdateCloneCounter();
  GlMapIterator<tvkString, stActorState, GlStringHash> state(game.actorStates);
  for (state.Begin(); !state.Done(); state.Next()) state.Value().removed = 0;
  game.ReleaseAudio(true);
  RegionLoad::DetachAll();
  game.registry.ClearCollisionPairs();
  game.DeliverActorMessages();
  game.SetFrameRate(kIdleFrameRate);
  SDL_EnableKeyRepeat(kIdleKeyRepeatDelay, kIdleKeyRepeatInterval);
  if (!game.IsStandalone()) game.viewActor = game.FindViewActor();
  interp_close_script_files();
}

bool GameControl::SetGameMode(bool enter, bool) {
  SetEditTile(nullptr);
  PauseGame(false);
  imageFiles = 0;
  notFirstFrame = 0;
  if ((gameMode != 0) == enter) return true;
  gameMode = enter ? 1 : 0;
  ResetKeyHistory();
  if (!IsStandalone()) registry.ClearCollisionActors();
  if (axis) {
    if (enter) {
      if (loadDirectory.length > 0) {
        tvkString directory(loadDirectory);
        if (chdir(directory.GetCharBuf()) != 0)
          tvkLog(TVK_LOG_WARNING, "GAME", "cannot change to the game's directory %s", directory.GetCharBuf());
      }
      lastKey = 0;
      scriptKeyMap.Clear();
    }
    if (KrStage* stage = KrStage::Engine()) stage->InvalidateRect(axis->GetImage()->Bounds(0), 0);
  }
  if (!IsStandalone()) {
    for (Actor* actor : ActorsOfRegistry())
      if (actor != axis && IsEditorCopy(actor)) actor->GetImage()->SetVisible(enter ? 0 : 1, -1);
  }
  // Animations start from their first frame in either mode.
  ResetAllSequences();
  if (enter) {
    if (!EnterPlay(*this)) return false;
  } else {
    LeavePlay(*this);
  }
  modeChangeTime = tvkGetTicks();
  // The first frame after a mode change measures from here, not from the
  // last frame of the previous mode (which would make a huge speed factor).
  lastFrameTime = modeChangeTime;
  ::ClearCollisionPairs();
  return true;
}
