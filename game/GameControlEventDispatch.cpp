// GameControl: every event the main loop takes. The widgets' router sees
// each event first; keys, mouse and window events then become actor
// events; focus, quit, load, resume and purge are handled here; the frame
// event runs the frame step (GameControlFrameStep.cpp).
#include <SDL/SDL.h>
#include <unistd.h>

#include <climits>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "game/GameClock.h"
#include "game/KeyCodes.h"
#include "foundation/MemoryPolicy.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "platform/ClockHooks.h"
#include "platform/PendingQuit.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrInputRouter.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

namespace {

// Handed to OnOutOfMemory when a purge event arrives; only if that call answers true does
// PurgeMemory(kPurgeAll) follow, and otherwise HandleEvent answers false.
constexpr size_t kOutOfMemoryProbe = 0x80000;
constexpr size_t kPurgeAll = 0x10000000;
constexpr int kEscKey = 27;
constexpr int kRightCtrlKey = 305;
constexpr int kRightShiftKey = 303;
// Modifier bits tested against tvkGetModState() outside game mode: the left one collects every hit
// and cycles through stacked actors, and the right one drops all hits, so the press reaches no
// actor.
constexpr int kLeftCtrlMod = 0x40;
constexpr int kRightCtrlMod = 0x80;
// The bit of event.active.state checked on SDL_ACTIVEEVENT; only changes that carry it suspend or
// resume the game.
constexpr int kInputFocusState = 0x2;
constexpr int kSuspendedEventDelayMs = 10;
// A working directory longer than this makes getcwd fail; the load then goes ahead, but no change
// back is made afterwards.
constexpr size_t kWorkingDirectorySize = 256;

// The game's own quit (Esc, a failed reload): queued, or pending when the
// queue is full, never lost.
void PushQuitEvent() { PendingQuit::Post(); }

// The actor an image shows, when it is still live.
Actor* ActorOfImage(GameControl& game, KrImage* image) {
  if (!image) return nullptr;
  // The image's user data is taken as an actor and returned only while the controller counts it
  // valid, so the image of a deleted actor gives null.
  Actor* actor = static_cast<Actor*>(image->UserData());
  return game.IsValidActor(actor) ? actor : nullptr;
}

// Calls visit for the actors of every name of an Action map that accept
// input and are enabled, as many of each name's list as it held when its
// walk began.
template <typename Visit>
void ForActorsOfActions(GameControl& game, Action::ActionMap& map, Visit visit) {
  Action::ForEachAction(map, [&](Action* action) {
    GlSList<Actor*>* list = ActorsByName().Find(action->GetName());
    if (!list) return;
    // The list is copied first, so a handler may add or delete actors of this name without
    // upsetting the walk; actors added meanwhile are not visited, and deleted ones fail the
    // validity check.
    GlGrowArray<Actor*> actors;
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next()) actors.PushBack(it.Current());
    for (int i = 0; i < actors.Count(); ++i) {
      Actor* actor = actors[i];
      // An actor is visited only if it is still valid, lies under any modal actor, is active and
      // is running.
      if (!game.IsValidActor(actor) || !game.AcceptsInput(actor) || !actor->IsActive() || !actor->IsRunning())
        continue;
      visit(actor);
    }
  });
}

// Every live actor the controller accepts input for (editing aids).
template <typename Visit>
void ForEveryInputActor(GameControl& game, Visit visit) {
  // Every name's actors are gathered before any visit, for the same reason as in
  // ForActorsOfActions.
  GlGrowArray<Actor*> actors;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) actors.PushBack(it.Current());
  }
  for (int i = 0; i < actors.Count(); ++i)
    if (game.IsValidActor(actors[i]) && game.AcceptsInput(actors[i])) visit(actors[i]);
}

// An actor that is not running counts as an editing copy; presses and drags on one snap to the
// axis grid.
bool IsEditingCopy(Actor* actor) { return !actor->IsRunning(); }

}  // namespace

SDLKey GameControl::MapHeldKey(SDLKey raw, bool press) {
  if (press) {
    // With no key down, any entries left over belong to releases that never arrived, so the table
    // starts afresh.
    if (keysDown.numItems == 0) keysHeldAs.Clear();
    SDLKey mapped = MapDeviceKey(MapScriptKey(raw));
    keysHeldAs.Add(raw, mapped);
    return mapped;
  }
  // A key remapped while it was held is released as the code it was
  // pressed as, so the old code does not stay held.
  if (SDLKey* pressedAs = keysHeldAs.Find(raw)) {
    SDLKey mapped = *pressedAs;
    keysHeldAs.Remove(raw);
    return mapped;
  }
  // A release with no recorded press is mapped with the mappings in force now.
  return MapDeviceKey(MapScriptKey(raw));
}

// Keys released while their events went unheard leave keysDown under the code they were pressed
// as; a key with no record in keysHeldAs is skipped.
void GameControl::LetGoOfKeysReleasedUnheard() {
  for (int code : tvkTakeKeysReleasedUnheard()) {
    SDLKey raw = static_cast<SDLKey>(code);
    SDLKey* pressedAs = keysHeldAs.Find(raw);
    if (!pressedAs) continue;
    keysDown.Remove(*pressedAs);
    keysHeldAs.Remove(raw);
  }
}

bool GameControl::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case kPurgeMemoryEvent:
      // A failed probe ends the handling here with false, without any purge.
      if (!OnOutOfMemory(kOutOfMemoryProbe)) return false;
      PurgeMemory(kPurgeAll);
      return true;
    case SDL_QUIT:
      // In standalone play, the first SDL_QUIT sets quitGuard and answers false. Outside
      // standalone play the guard is reset, and the event goes on to the router like any other.
      if (!quitGuard) {
        quitGuard = 1;
        if (IsStandalone()) return false;
        quitGuard = 0;
      }
      break;
    case kLoadGameEvent:
      return HandleLoadGameEvent();
    case SDL_ACTIVEEVENT:
      if (InGameMode() && (event.active.state & kInputFocusState)) {
        if (event.active.gain) {
          SuspendGame(false);
        } else if (suspendOnFocusLoss && gFrameCounter > frameRate) {
          SuspendGame(true);
        }
      }
      break;
    case kResumeEvent:
      SuspendGame(false);
      break;
    default:
      break;
  }
  // The router and the key handlers take a writable event (HandleKeyDown writes the mapped key
  // back), so they work on a copy.
  SDL_Event copy = event;
  KrStage* engine = KrStage::Engine();
  KrInputRouter::Instance()->HandleEvent(&copy, engine);
  // While suspended, no event reaches the actors; the delay slows the loop instead.
  if (suspended) {
    ClockDelay(kSuspendedEventDelayMs);
  } else {
    DispatchInput(copy);
  }
  // A tree left needing a recompute by the router or the handlers is brought up to date before the
  // frame is marked done.
  if (InGameMode() && engine && engine->Tree() && engine->Tree()->NeedsRecompute()) engine->Tree()->Recompute();
  MarkFrameDone();
  return true;
}

bool GameControl::HandleLoadGameEvent() {
  char workingDirectory[kWorkingDirectorySize] = {};
  bool haveDirectory = getcwd(workingDirectory, sizeof workingDirectory) != nullptr;
  if (loadDirectory.length > 0) {
    tvkString directory(loadDirectory);
    if (chdir(directory.GetCharBuf()) != 0)
      tvkLog(TVK_LOG_WARNING, "GAME", "cannot change to the game's directory %s", directory.GetCharBuf());
  }
  tvkString fileName(gameFileToLoad);
  bool ok = true;
  // Standalone reload: leave play, delete every actor but the axis before the vault is reset,
  // since templates show its pictures, then open the container again.
  if (IsStandalone()) {
    gameStream = nullptr;
    SetGameMode(false, false);
    // Loaded templates show pictures of the vault that goes now.
    DeleteAllActorsButTheAxis();
    if (KrStage* engine = KrStage::Engine()) engine->ResetVault();
    ok = OpenGame(fileName);
  } else {
    SetGameMode(false, false);
    // A failed file load queues a quit but still re-enters game mode, and the handler answers
    // true.
    if (!LoadGameFile(fileName.GetCharBuf(), false)) PushQuitEvent();
    SetGameMode(true, true);
    loadedFromFile = 1;
  }
  // The working directory is restored whether or not the load succeeded.
  if (haveDirectory && chdir(workingDirectory) != 0)
    tvkLog(TVK_LOG_WARNING, "GAME", "cannot change back to %s", workingDirectory);
  if (!ok) {
    // The player shows the reason itself as it ends; the log only records it.
    tvkLog(TVK_LOG_INFO, "GAME", "cannot load %s: %s", fileName.GetCharBuf(), SDL_GetError());
    return false;
  }
  // Key history and held-key mappings of the old game must not carry into the new one.
  ResetKeyHistory();
  keysHeldAs.Clear();
  MarkFrameDone();
  return true;
}

void GameControl::DispatchInput(SDL_Event& event) {
  switch (event.type) {
    case kFrameEvent:
      RunFrameStep();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event);
      break;
    case SDL_KEYUP:
      HandleKeyUp(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
      HandleMouseButtonDown(event.button.x, event.button.y, event.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      HandleMouseButtonUp(event.button.x, event.button.y, event.button.button);
      break;
    case SDL_MOUSEMOTION:
      if (!paused) HandleMouseMotion(event.motion.x, event.motion.y);
      break;
    case SDL_VIDEORESIZE:
      if (!paused && !IsStandalone()) HandleResize(event.resize.w, event.resize.h);
      break;
    default:
      break;
  }
}

void GameControl::HandleKeyDown(SDL_Event& event) {
  SDLKey key = MapHeldKey(event.key.keysym.sym, true);
  event.key.keysym.sym = key;
  keysDown.Add(key, 1);
  lastKey = key;
  keyHistory.PushFront(static_cast<unsigned short>(key));
  while (keyHistory.Count() > kKeyHistoryLength) keyHistory.PopBack();
  if (InGameMode()) {
    // Esc only queues the quit; the actors and the key listener still receive the key this frame.
    if (key == kEscKey && escQuits) PushQuitEvent();
    ForActorsOfActions(*this, Action::GetKeyDownActions(), [key](Actor* actor) { actor->OnKeyDown(key, 0); });
    if (keyListener && IsValidActor(keyListener)) keyListener->OnKeyDown(key, 0);
    return;
  }
  // Editing aids: every actor that accepts input sees the key. (The edited
  // tile's states come with tile layers.)
  ForEveryInputActor(*this, [key](Actor* actor) { actor->OnKeyDown(key, 0); });
}

void GameControl::HandleKeyUp(SDL_Event& event) {
  SDLKey key = MapHeldKey(event.key.keysym.sym, false);
  event.key.keysym.sym = key;
  keysDown.Remove(key);
  // Any key release restarts the Ctrl-click cycling through stacked hits at the front-most one.
  hitIndex = 0;
  if (InGameMode()) {
    ForActorsOfActions(*this, Action::GetKeyUpActions(), [key](Actor* actor) { actor->OnKeyUp(key); });
    if (keyListener && IsValidActor(keyListener)) keyListener->OnKeyUp(key);
    return;
  }
  ForEveryInputActor(*this, [key](Actor* actor) { actor->OnKeyUp(key); });
}

void GameControl::HandleMouseButtonDown(int x, int y, int button) {
  mouseX = x;
  mouseY = y;
  int modifiers = tvkGetModState();
  buttonDownActor = nullptr;
  KrStage* engine = KrStage::Engine();
  if (!engine || !engine->Tree()) return;
  GlGrowArray<KrImage*> hits;
  int window = 0;
  bool allHits = InGameMode() || (modifiers & kLeftCtrlMod);
  // Without the collect-all flag, the hit test is run with 0 as its flags.
  engine->Tree()->HitTestPoint(x, y, allHits ? KrNodeTree::kCollectAll : 0, &hits, &window);
  if (!InGameMode() && (modifiers & kRightCtrlMod)) hits.Clear();
  Actor* candidate = nullptr;
  if (hits.Count() > 0) {
    // Example: with 3 stacked hits and hitIndex 2, a left-Ctrl click in editing gives (2 + 1) % 3
    // = 0, the front-most again. In game mode it is always 0.
    hitIndex = (!InGameMode() && (modifiers & kLeftCtrlMod)) ? (hitIndex + 1) % hits.Count() : 0;
    if (InGameMode()) {
      // The press goes to the front-most actor that listens for presses.
      for (int i = hitIndex; i < hits.Count(); ++i) {
        Actor* actor = ActorOfImage(*this, hits[i]);
        // The search stops at the first image without a live actor; images behind it are not
        // tried.
        if (!actor) break;
        if (actor->GetEventMask() & kMaskMouseButtonDown) {
          candidate = actor;
          break;
        }
      }
    } else {
      candidate = ActorOfImage(*this, hits[hitIndex]);
    }
  }
  if (candidate && AcceptsInput(candidate)) {
    int px = x, py = y;
    if (axis && (IsEditingCopy(candidate) || drawnPathPoint)) axis->SnapToGrid(&px, &py);
    FixedPoint local[2];
    candidate->GetImage()->ScreenToLocal(px, py, local, 0);
    // The press point in the actor's own coordinates, rounded: motion subtracts it so the actor
    // keeps the same grip while dragged.
    dragOffsetX = local[0].ToIntRounded();
    dragOffsetY = local[1].ToIntRounded();
    buttonDownActor = candidate;
    // Only a press handler answering true starts a drag, and only if the handler left the actor
    // alive.
    if (candidate->OnMouseButtonDown(x, y, button) && IsValidActor(candidate)) draggedActor = candidate;
  }
}

void GameControl::HandleMouseButtonUp(int x, int y, int button) {
  mouseX = x;
  mouseY = y;
  // Any mouse capture ends on release, before the release is delivered.
  Actor::ReleaseCapturedMouse();
  if (draggedActor) {
    Actor* actor = draggedActor;
    draggedActor = nullptr;
    buttonDownActor = nullptr;
    if (IsValidActor(actor)) actor->OnMouseButtonUp(x, y, button);
    return;
  }
  if (buttonDownActor) {
    Actor* actor = buttonDownActor;
    buttonDownActor = nullptr;
    if (IsValidActor(actor)) actor->OnMouseButtonUp(x, y, button);
    return;
  }
  KrStage* engine = KrStage::Engine();
  Actor* target = nullptr;
  if (engine && engine->Tree()) {
    GlGrowArray<KrImage*> hits;
    int window = 0;
    engine->Tree()->HitTestPoint(x, y, 0, &hits, &window);
    if (hits.Count() > 0) target = ActorOfImage(*this, hits[0]);
  }
  // A hit actor outside the modal actor's tree gives way to the modal actor, as does a miss.
  if (target && !AcceptsInput(target)) target = modalActor;
  if (!target) target = modalActor;
  if (target && IsValidActor(target)) target->OnMouseButtonUp(x, y, button);
}

void GameControl::HandleMouseMotion(int x, int y) {
  mouseX = x;
  mouseY = y;
  if (draggedActor) {
    Actor* actor = draggedActor;
    if (!IsValidActor(actor)) return;
    int px = x, py = y;
    if (axis && (IsEditingCopy(actor) || drawnPathPoint)) axis->SnapToGrid(&px, &py);
    // Example: pointer at (100, 50) with drag offset (10, 5) puts the actor at (90, 45) on screen,
    // then converts this into the parent's coordinates when there is a live parent.
    double nx = px - dragOffsetX, ny = py - dragOffsetY;
    Actor* parent = actor->GetParent();
    if (parent && IsValidActor(parent)) {
      FixedPoint local[2];
      parent->GetImage()->ScreenToLocal(int(nx), int(ny), local, 0);
      nx = local[0].ToDouble();
      ny = local[1].ToDouble();
    }
    actor->SetPosition(nx, ny, false);
    // SetPosition may run scripts that delete the actor, so validity is checked again.
    if (IsValidActor(actor)) actor->OnMouseMove(x, y);
    return;
  }
  if (buttonDownActor) {
    if (IsValidActor(buttonDownActor)) buttonDownActor->OnMouseMove(x, y);
    return;
  }
  KrStage* engine = KrStage::Engine();
  Actor* hit = nullptr;
  bool anyHit = false;
  if (engine && engine->Tree()) {
    GlGrowArray<KrImage*> hits;
    int window = 0;
    engine->Tree()->HitTestPoint(x, y, 0, &hits, &window);
    anyHit = hits.Count() > 0;
    if (anyHit) hit = ActorOfImage(*this, hits[0]);
  }
  if (!anyHit || !hit) {
    if (hoveredActor && IsValidActor(hoveredActor)) hoveredActor->OnMouseLeave(x, y);
    hoveredActor = nullptr;
    return;
  }
  if (!AcceptsInput(hit)) {
    // An actor shut out by the modal one clears the hover without an OnMouseLeave to the one
    // hovered before.
    hoveredActor = nullptr;
    return;
  }
  if (hit != hoveredActor) {
    if (hoveredActor && IsValidActor(hoveredActor)) hoveredActor->OnMouseLeave(x, y);
    hoveredActor = hit;
    hit->OnMouseEnter(x, y);
  }
  if (IsValidActor(hit)) hit->OnMouseMove(x, y);
}

void GameControl::HandleResize(int newWidth, int newHeight) {
  KrStage* engine = KrStage::Engine();
  if (!engine) return;
  // The axis counts as centred only if it sits exactly at the old centre, e.g. (320, 240) in 640
  // by 480; a resize to 800 by 600 then moves it to (400, 300).
  bool centred = axis && axis->GetImage() && axis->GetImageX() == width / 2 && axis->GetImageY() == height / 2;
  // Old sizes are read before SetResolution runs, to tell whether the size changed.
  int oldWidth = width, oldHeight = height;
  SetResolution(engine->Screen(), newWidth, newHeight, false);
  if (centred && (oldWidth != newWidth || oldHeight != newHeight)) axis->SetPosition(newWidth / 2, newHeight / 2, false);
}

bool GameControl::AcceptsInput(Actor* actor) const {
  // With no modal actor, every actor accepts input; otherwise only the modal actor and the actors
  // below it in the parent chain do.
  if (!modalActor) return true;
  // Up the parent chain from the actor itself; values below
  // kFirstActorAddress (none, or a reserved target) end it.
  for (Actor* at = actor; !IsReservedTarget(at); at = at->GetParent())
    if (at == modalActor) return true;
  return false;
}
