// GameControl: the one game-wide object of the player. It owns the tables of
// the running game (actor sets and name indexes, the message queue, the
// modal stack, paths, timer definitions, scripts, sounds, variables, key
// maps, the game-data offset indexes), the game properties, the input state
// the event handler works on and the per-frame timing.
//
// Exactly one exists while the player runs (TheGameControl()); start-up makes
// it and shutdown deletes it. Every subsystem reads and writes game-wide
// state through it, so its state is kept in plain public members, declared
// in the order the game-wide record lists them, except that the actor
// registry's tables are gathered in `registry` (ActorRegistry), at the place
// of the first of them; the operations below are grouped by concern and
// spread over GameControl*.cpp files named after it.
//
// Threads: only the main thread touches the controller, except the frame
// pacing thread, which reads the frame period (msPerFrame).
#ifndef TVK_GAME_GAMECONTROL_H
#define TVK_GAME_GAMECONTROL_H

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdint>
#include <vector>

#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/stActorsInCollision.h"
#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "game/ActorMessage.h"
#include "game/ActorRegistry.h"
#include "game/FramePacer.h"
#include "game/stActorState.h"
#include "game/stTimerDefinition.h"
#include "game/stVarInfo.h"
#include "sprite/KrColor.h"

class Actor;
class Axis;
class Path;
class PathPoint;
class Script;
class Tile;
class KrStage;
class KrFontResource;
class KrImNode;
class KrSprite;
struct stEmbeddedFile;
struct ContainerTrailer;
struct tvkRWops;

// Names of other tables the controller keeps (ActorSet and ActorIndex are
// with ActorRegistry).
typedef GlMap<tvkString, unsigned int, GlStringHash> OffsetIndex;
typedef GlMap<SDLKey, SDLKey, GlNumberHash<unsigned short> > KeyMap;

// The number of key codes pressed last that the key history keeps.
constexpr int kKeyHistoryLength = 12;

// The controller is the actors' host (ActorHost): it installs itself when
// made. Final, so that its own calls of the host's members stay direct.
class GameControl final : public ActorHost {
 public:
  GameControl();
  ~GameControl() override;
  GameControl(const GameControl&) = delete;
  GameControl& operator=(const GameControl&) = delete;

  // Gives the actor code the game clock, the timer list and the key names
  // (every controller does it when made). They are the game's, not one
  // controller's, so they stay after the controller goes.
  static void InstallActorGameHooks();

  // ==== Members, in the game-wide record's order ====

  Actor* viewActor = nullptr;            // followed each frame
  // The actor tables (live set, collision set and pairs, pending deletions,
  // running and inactive indexes, message queue, modal stack).
  ActorRegistry registry;
  GlMap<tvkString, Path*, GlStringHash> paths;
  GlMap<tvkString, stTimerDefinition, GlStringHash> timerDefinitions;
  uint8_t pathDrawingMode = 0;           // editing aid
  uint8_t gameMode = 0;                  // a game is being played
  uint8_t loadedFromFile = 0;            // reloaded by the load event (not standalone)
  Axis* axis = nullptr;                  // root of all actors; deleted by the destructor
  tvkString gameFileName;
  tvkString loadDirectory;
  tvkString editorDirectory;             // nothing in the player writes it
  tvkString loadingDirectory;            // while a game file is being loaded
  tvkString text1;                       // first text of the game properties; stored only
  tvkString startDirectory;
  tvkString text2;                       // window caption in play
  GlMap<tvkString, Script*, GlStringHash> scripts;
  int mouseX = 0;
  int mouseY = 0;
  GlMap<tvkString, Mix_Chunk*, GlStringHash> soundCache;  // by file name
  Mix_Music* currentMusic = nullptr;
  uint16_t width = 320;
  uint16_t height = 240;
  uint8_t fullScreen = 0;
  uint16_t frameRate = 30;
  uint16_t audioRate = 22050;
  uint8_t stereo = 1;
  uint16_t mixingChannels = 8;
  uint8_t showCursorInPlay = 0;
  uint8_t suspendOnFocusLoss = 1;
  uint8_t escQuits = 1;
  KrColor backgroundColor{};
  int viewMargin = 20;
  uint8_t screenFlag = 0;
  uint8_t thirdScreenFlag = 0;           // read from the game stream; not used
  int msPerFrame = 0;                    // read by the pacing thread
  int lastFrameLength = 0;
  uint32_t lastFrameTime = 0;
  double speedFactor = 1.0;
  uint8_t motionCompensation = 0;
  FramePacer framePacer;                 // the frame-pacing thread
  tvkString gameFileToLoad;              // for the load-game event
  // The load-game event could not be posted and that was said; cleared
  // when one is posted again, so each loss is said once, not per request.
  bool loadRequestLossSaid = false;
  uint8_t standalone = 0;
  uint8_t snapToActorEdges = 0;          // editing option
  Actor* keyListener = nullptr;          // deleted by the destructor
  Actor* hoveredActor = nullptr;
  Actor* buttonDownActor = nullptr;
  Actor* draggedActor = nullptr;
  Actor* modalActor = nullptr;
  PathPoint* drawnPathPoint = nullptr;
  Tile* editTile = nullptr;
  int dragOffsetX = 0;
  int dragOffsetY = 0;
  int hitIndex = 0;
  GlMap<SDLKey, char, GlNumberHash<SDLKey> > keysDown;
  GlSList<unsigned short> keyHistory;    // newest first, kKeyHistoryLength at most
  int reservedWord1 = 0;
  tvkRWops* gameStream = nullptr;        // while loading
  uint32_t gameFileVersion = 0;
  OffsetIndex actionOffsets;
  OffsetIndex pathOffsets;
  OffsetIndex scriptOffsets;
  GlMap<tvkString, stActorState, GlStringHash> actorStates;  // clone name -> record
  int reservedWord2 = 0;
  uint8_t keepClear = 0;
  stEmbeddedFile* embeddedFiles = nullptr;
  uint8_t clearing = 0;                  // ClearGame or a mode change walks the actor lists
  KeyMap deviceKeyMap;
  KeyMap scriptKeyMap;
  int lastKey = 0;
  uint8_t notFirstFrame = 0;
  uint8_t reservedByte1 = 0;
  uint8_t audioOpen = 0;
  uint8_t paused = 0;
  uint8_t suspended = 0;
  uint8_t deleting = 0;                  // DeleteExpiredActors runs
  uint8_t imageFiles = 0;
  uint8_t reservedByte2 = 0;
  GlMap<tvkString, stVarInfo, GlStringHash> variables;
  int reservedWord3 = -1;

  // Plays of the current music still to start from the main loop: SDL_mixer
  // 1.2 cannot be asked for exactly two plays (see MusicLoopsFor).
  int musicReplaysLeft = 0;
  // Sound and music files that did not load, reported once each.
  GlMap<tvkString, char, GlStringHash> unloadableAudio;
  // Set while a quit is being handled, so that it is handled once.
  uint8_t quitGuard = 0;
  // The script-memory blocks the controller keeps for declared variables
  // (the variables table's data points into them); given back when a
  // variable is declared anew or the game is cleared.
  GlMap<script_addr_t, char, GlNumberHash<script_addr_t> > variableStorage;
  // Held keys: the code each raw key was pressed as, so that its release
  // lifts that code even when the key was remapped meanwhile.
  KeyMap keysHeldAs;
  // Actors removed so far: an actor live when the count was read is live
  // still while the count is unchanged, which spares the frame step a look-up
  // in liveActors after every event it raises.
  uint64_t actorRemovals = 0;
  // The path each path record of the game stream became (absolute record
  // offset -> path): a record reached under several index names, or under a
  // name other than its own, is one path, not a second copy; a refused
  // record maps to null, so that it is read and reported once. Forgotten
  // with the stream its offsets belong to.
  GlMap<unsigned int, Path*, GlNumberHash<unsigned int> > pathsByOffset;
  // Script records refused when read on demand (absolute offsets -> 1), so
  // that each is read and reported once. Forgotten with the stream and when
  // the game is cleared.
  GlMap<unsigned int, unsigned char, GlNumberHash<unsigned int> > refusedScriptOffsets;
  // Actor records found outside the game data (absolute offsets -> 1): each
  // is reported once, whatever the names it is asked for by. Kept as the
  // script records are.
  GlMap<unsigned int, unsigned char, GlNumberHash<unsigned int> > outsideActorOffsets;
  // Paths displaced from the path table by a later path of the same name.
  // Actors may still move along them, so they live until the game is
  // cleared.
  std::vector<Path*> displacedPaths;

  // ==== Lifecycle and small accessors (GameControl.cpp) ====

  // Drops every piece of game data: paths, running actors and editing
  // copies, scripts, sounds and music, variables, timer definitions, regions;
  // resets the device key map. Doing it twice leaves the same state.
  void ClearGame();

  bool InGameMode() const override { return gameMode != 0; }
  bool IsStandalone() const override { return standalone != 0; }
  void SetViewActor(Actor* actor) override { viewActor = actor; }
  Actor* GetCapturedActor() const override { return draggedActor; }
  void SetBackgroundColor(const KrColor& colour);
  tvkString GetLoadDirectory() const { return loadDirectory; }
  tvkString GetEditorDirectory() const { return editorDirectory; }
  tvkString GetStartDirectory() const { return startDirectory; }
  // Also the directory the game's files are confined to (MakeGameFilePath).
  void SetStartDirectory(const tvkString& directory);
  // Fills the value of every user variable with zero bytes (entering play).
  void ClearVariables();
  // Asked by RemoveActor before it drops an emptied name list: always false.
  bool KeepEmptyNameList() const { return false; }

  // ==== Frame rate (GameControlFrameRate.cpp) ====

  // Frame period 1000 / fps ms, at least 2 (fps 0 takes the game's frame
  // rate; a rate that is still 0 or less paces at kDefaultFrameRate), then
  // restarts the pacing.
  void SetFrameRate(int fps);

  // ==== Pause and suspension (GameControlPause.cpp) ====

  // On pauses the game clock once; off resumes it unless suspended.
  void PauseGame(bool on);
  // On pauses the clock, marks the game suspended and forgets the key
  // history; off resumes the clock unless paused, pushes a key release for
  // every held key and forgets the held keys and the history.
  void SuspendGame(bool on);

  // ==== Keys (GameControlKeys.cpp) ====

  // Clears the device key map and fills in the handheld's defaults.
  void SetDefaultKeyMap();
  // The script key map: key -> other; equal keys remove key's mapping.
  void RemapKey(SDLKey key, SDLKey other);
  // In play: the map's non-zero entry for the key; otherwise the key.
  SDLKey MapScriptKey(SDLKey key) const;
  SDLKey MapDeviceKey(SDLKey key) const;
  // True when a press of the raw key would end the game (the game lets Esc
  // quit, and the key maps to Esc in play).
  bool QuitsOnKeyPress(SDLKey raw) const;
  // Empties the keys-down set and the key history and refills the history
  // with kKeyHistoryLength zero codes.
  void ResetKeyHistory();

  // ==== Sound and music (GameControlAudio.cpp) ====

  // Plays a file as music (1 when it started) or as a sound effect (its
  // channel + 2). 0 when audio is not open, the file does not load or no
  // channel is free. loops: times to play, 0 or less forever; pan -255
  // (left) .. 255 (right), clamped; priority is not used by the handheld.
  int PlayAudio(bool music, const char* fileName, int volume, int loops, int priority, int pan) override;
  // Replays music that must play once more (see musicReplaysLeft). Called by
  // the main loop on every pass; main thread.
  void ServiceMusic();
  // Frees every cached sound and the music (leaving play, clearing a game);
  // with resetMixer, music and channel volumes return to 128 and panning to
  // centre.
  void ReleaseAudio(bool resetMixer);

  // ==== Game properties (GameControlProperties.cpp) ====

  // Stores the game's properties and (re)opens audio when its format
  // changes. audioRateRequest and unusedByte are accepted and not used.
  void SetGameProperties(uint16_t width, uint16_t height, uint16_t frameRate, uint8_t fullScreen,
                         uint16_t audioRateRequest, uint8_t stereo, uint16_t mixingChannels, uint8_t unusedByte,
                         const tvkString& text1, const tvkString& text2, uint8_t centreView,
                         const KrColor& background, uint8_t suspendOnFocusLoss, int viewMargin, uint8_t escQuits);
  // Closes the mixer when it is open.
  void CloseAudio();

  // ==== Event dispatch (GameControlEventDispatch.cpp) ====

  // Handles one event the main loop took, frame events (type 24) included.
  // False ends the main loop.
  bool HandleEvent(const SDL_Event& event);
  // True when no actor is modal or the actor descends from the modal one.
  bool AcceptsInput(Actor* actor) const;

 private:
  // The load-game event: false ends the main loop.
  bool HandleLoadGameEvent();
  // What follows the router for an event of a game that is not suspended.
  void DispatchInput(SDL_Event& event);
  void HandleKeyDown(SDL_Event& event);
  void HandleKeyUp(SDL_Event& event);
  void HandleMouseButtonDown(int x, int y, int button);
  void HandleMouseButtonUp(int x, int y, int button);
  void HandleMouseMotion(int x, int y);
  void HandleResize(int newWidth, int newHeight);
  // The mapped code of a raw key: a press maps it and remembers the result,
  // a release gives the code its press got.
  SDLKey MapHeldKey(SDLKey raw, bool press);
  // Keys SDL found up with no release event (tvkTakeKeysReleasedUnheard)
  // are no longer held: they leave the held keys as a release would, with
  // no key-up event (SDL gave none).
  void LetGoOfKeysReleasedUnheard();
  // Frame step pieces (GameControlFrameStep.cpp).
  void MeasureFrameTime();
  // Runs UpdateActor for every actor, name by name in the by-name table's
  // order.
  void UpdateEveryActor();
  // Both return false when the actor did not survive its events.
  bool MoveAlongPaths(Actor* actor);
  bool AnimateActor(Actor* actor);
  // Whether an actor that was live when actorRemovals read removalsBefore
  // still is.
  bool StillLive(Actor* actor, uint64_t removalsBefore) const {
    return removalsBefore == actorRemovals || IsValidActor(actor);
  }

 public:

  // ==== Actor registry (GameControlActorRegistry.cpp; the inline ones forward to registry) ====

  void AddActor(Actor* actor) override;
  void RemoveActor(Actor* actor, bool detachChildren = true) override;
  bool IsValidActor(Actor* actor) const override { return registry.IsValidActor(actor); }
  // The look-up behind FindActor and ResolveTarget; it may return a reserved
  // target (a value below kFirstActorAddress). Callers use those two, whose
  // flags read at the call site.
  Actor* GetActor(const tvkString& name, bool lookAtRunning, bool allowRemoved, bool allowLoading);
  void IndexRunningActor(Actor* actor) override;
  void IndexInactiveActor(Actor* actor) override;
  Actor* FindInactiveActor(const tvkString& name) const override {
    return registry.FindInactiveActor(name);
  }
  void RemoveInactiveActorName(const tvkString& name) override {
    registry.RemoveInactiveActorName(name);
  }
  Actor* FindActorByCloneIndex(const tvkString& name, int cloneIndex) const override;
  // The registry keeps the stack; the controller, the innermost modal actor.
  void PushModalActor(Actor* actor) override {
    if (registry.PushModalActor(actor)) modalActor = actor;
  }
  void AddCollisionActor(Actor* actor) override { registry.AddCollisionActor(actor); }
  void AddCollisionPair(const stActorsInCollision2& pair) override {
    registry.AddCollisionPair(pair);
  }
  bool IsCollisionPair(const stActorsInCollision2& pair) const override {
    return registry.IsCollisionPair(pair);
  }
  const UnorderedActorPairs* FrameCollisionPairs() const override { return &registry.collisionPairs; }
  bool SnapToActorEdges(KrImNode* image, KrImNode* root, int* x, int* y) override;
  void CreateAxis();
  void SetEditTile(Tile* tile) override;
  // The indexes' clone-name entries of an actor follow a clone name change.
  void RekeyActorCloneName(Actor* actor, const tvkString& oldCloneName) override;
  // The first running view actor named "view", or null.
  Actor* FindViewActor() const override;
  Actor* GetModalActor() const { return modalActor; }

  // ==== The rest of the actors' host (GameControlActorHost.cpp) ====

  bool IsClearing() const override { return clearing != 0; }
  bool QuitEndsGame() override;
  void CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out) override {
    registry.CollectChildren(parent, out);
  }
  Actor* FindActor(const tvkString& name, ActorLookup how) override;
  ActorTarget ResolveTarget(const tvkString& name, ActorLookup how) override;
  Actor* RunningActorNamed(const tvkString& name) override {
    return registry.RunningActorNamed(name);
  }
  Actor* RootActor() const override;
  Actor* ViewActor() const override { return viewActor; }
  Tile* EditTile() const override { return editTile; }
  tvkRWops* GameStream() const override { return gameStream; }
  uint32_t GameFileVersion() const override { return gameFileVersion; }
  int GameWidth() const override { return width; }
  int GameHeight() const override { return height; }
  int ViewMargin() const override { return viewMargin; }
  int FrameRate() const override { return frameRate; }
  int MouseX() const override { return mouseX; }
  int MouseY() const override { return mouseY; }
  bool IsKeyHeld(int key) const override;
  int KeyFromHistory(int index) const override;

  // ==== Game stream look-ups (filled by the game-stream reader) ====

  unsigned int GetActorStateOffset(const tvkString& name, bool includeRemoved) const override;
  void MarkActorRemoved(const tvkString& cloneName) override;
  bool NoteActorRecordOutside(uint32_t offset) override;
  unsigned int GetActionOffset(const tvkString& actorName) const override;
  unsigned int GetScriptOffset(const tvkString& name) const;
  // The game's timer definition an actor timer of the name is made with
  // (the name up to " (" names it), or null.
  const stTimerDefinition* GetTimerDefinition(const tvkString& timerName) const;
  bool TimerSettingsFor(const tvkString& timerName, ActorTimerSettings* settings) const override;

  // ==== Frame step and messages (the frame-step file) ====

  void PostMessage(Actor* sender, Actor* target, int value1, int value2) override {
    registry.PostMessage(sender, target, value1, value2);
  }
  void PostMessageToName(Actor* sender, const tvkString& name, int value1, int value2) override;
  // The actor sends itself the marker that takes it out of the collision
  // set, or adds it to (removes it from) the active actors of its name.
  void PostRemoveCollisionActor(Actor* actor);
  void PostAddActiveActor(Actor* actor);
  void PostRemoveActiveActor(Actor* actor);
  // Delivers every queued message, also those queued meanwhile; markers
  // change the controller's tables, other messages reach live targets.
  void DeliverActorMessages();
  // Deletes actors whose deletion has been pending for over 10 seconds.
  void DeleteExpiredActors();
  // Held keys reach every running, enabled actor with key-down records.
  void RepeatKeyDownEvents();
  void RepeatHeldKeys(Actor* actor);
  // One actor's share of a frame: path or velocity, mouse, draw event,
  // view test, Move To, animation, deferred actions.
  void UpdateActor(Actor* actor);
  // The collision tests of every actor of the collision set (in play, at
  // a zoom of exactly 1).
  void CheckCollisions();
  // Moves the Axis so that the view actor stands at the screen origin.
  void FollowViewActor();
  // Positions at the end of the frame, for the scripts' previous values.
  void SaveActorPositions();
  // One frame of play (the frame event).
  void RunFrameStep();
  // Deletes every actor but the Axis, loaded templates included: before the
  // resource vault goes (a reload), no actor may keep pictures from it.
  void DeleteAllActorsButTheAxis();

  // ==== Game variables (GameControlVariableDeclaration.cpp, GameControlSavedVariables.cpp) ====

  // Keeps a zeroed value of the variable in script memory and declares the
  // name to the interpreter bound to it; a variable of that name declared
  // earlier is replaced. False for an empty, reserved or non-identifier
  // name, an unknown type, a value too large, or a text the interpreter
  // refused.
  bool DeclareVariable(const tvkString& name, int type, int count, const tvkString& group);
  // Writes the current values of the group's variables to the file (a name
  // of the game's directory), keeping the other groups the file holds. The
  // old file is replaced only once the new one is completely written; a
  // damaged old file is set aside (renamed with a ".damaged" suffix) first.
  // Nothing is written when no variable would be saved.
  void SaveVars(const char* fileName, const char* group);
  // Restores the group's variables from the file: each record whose
  // variable still has the same name, type, count and size and belongs to
  // the group. A missing file changes nothing; a damaged one is reported
  // and changes nothing.
  void LoadVars(const char* fileName, const char* group);

  // ==== Loading (the container and game-stream files) ====

  // Keeps the path for the load-game event (25) and posts that event
  // unless one waits already: the event loads the path named last.
  void RequestLoadGame(const char* path) override;

  // Finds the game data for a path (see GameControlContainer.cpp for the
  // candidate names), recognises the container by its trailer, loads the
  // vault into the engine's vault, reads the game stream, enters play and
  // registers the embedded files. False, with the reason in SDL's error
  // text, when no candidate opens or the data is refused. The path is
  // rewritten to the start directory + "/" + the path without extension.
  bool OpenGame(tvkString& path);

  // ==== Game stream (GameControlGameStream.cpp, GameControlOldGame.cpp) ====

  // Reads the game stream from base (offsets in it are relative to base).
  // appending keeps the loaded game and adds to it. A stream that is cut
  // short, damaged, or newer than this player is refused: false, with the
  // reason in SDL's error text.
  bool LoadGame(tvkRWops* stream, bool appending, uint32_t base);
  // The game stream of version 8 and below, after its version word.
  bool LoadOldGame(tvkRWops* stream, bool appending, uint32_t version);
  // A game stored as a plain file: loaded and read completely.
  bool LoadGameFile(const char* path, bool appending);
  // A game that is not standalone reads every record at once.
  bool LoadAllRecords(tvkRWops* stream, bool closeStream);
  // After a refused game stream: clears the game, forgets the game stream
  // (the caller closes it), resets the game-file version and makes a fresh
  // view actor.
  void ResetAfterLoadError();

  // ==== Game tables (GameControlGameTables.cpp) ====

  // The path record of the path index, read and added to the path table
  // under the record's own name; a record read before, or refused before
  // (null), is not read again.
  Path* LoadPath(const tvkString& name);
  // Files a path under its own name; a different path filed there before is
  // kept (displacedPaths), not freed.
  void FilePath(Path* path);
  // The path of the name, loaded on first use; "random path" picks one and
  // replaces the caller's name with the chosen path's.
  Path* GetPath(tvkString& name) override;
  // The name at that position of the path table's order; "" out of range.
  tvkString GetPathName(int index);
  bool AddTimerDefinition(const tvkString& name, uint32_t interval, int32_t repeatCount, uint8_t type,
                          uint32_t minimum);

  uint32_t writerVersion = 0;   // of the loaded game stream
  uint32_t loadTime = 0;        // game clock at the last successful load
  uint32_t modeChangeTime = 0;  // game clock at the last game-mode change

  // ==== Game mode and screen (GameControlGameMode.cpp, GameControlScreen.cpp) ====

  // Enters or leaves play; the second argument is accepted and ignored.
  // False only when the screen cannot be set to the game's size.
  bool SetGameMode(bool enter, bool unused = false);
  // Opens the screen at the size (and full-screen state) asked for, unless
  // it already is so; false with the resolution message in SDL's error.
  bool SetResolution(SDL_Surface* screen, int width, int height, bool fullScreen);
  // After the device lost its surfaces: the screen opened again.
  void RestoreVideoMode();
  // The window icon from the game data's "tvk Game Icon".
  void SetGameIcon();
  KrFontResource* GetFontResource(const tvkString& name) override;

 private:
  // Reads the embedded-file table and registers its files with the stream
  // layer (the container file becomes their shared stream).
  bool RegisterContainerFiles(tvkRWops* file, const ContainerTrailer& trailer);
  // Closes the container file of a refused game unless the vault holds it
  // (a plain vault does not); returns result.
  bool CloseFileNotHeld(tvkRWops* file, bool result);

 public:

 private:
  // PlayAudio's two kinds, with a clamped volume and a play count >= 1.
  int PlayMusicFile(const char* fileName, int volume, int plays);
  int PlaySoundFile(const char* fileName, int volume, int plays, int pan);
  // The sound of a file, loaded on first use; null when it does not load.
  Mix_Chunk* CachedSound(const char* fileName);
  // A game may ask for a missing file on every frame: each is reported once.
  void ReportUnloadableAudio(const char* kind, const char* fileName);

  // Pieces of ClearGame and the destructor that delete objects of other
  // subsystems (GameControlClearing.cpp).
  // ClearGame's actor walk: deletes running actors and editing copies, drops
  // list entries of actors that are gone, resets the actor depth counter.
  void DeleteGameActors();
  void DeleteKeyListener();
  void DeleteAxis();
  void DeletePaths();
  void DeleteScripts();
  // Takes the actor-state names out of the interpreter's symbols.
  void ForgetActorStateSymbols();
  // Takes the variable names out of the interpreter's symbols; empties the
  // variables table.
  void ForgetVariables();
  // Load regions, activation-event lines, user actor variables, global code.
  void ClearActorSideTables();
  // Takes a declared variable's name out of the interpreter and gives its
  // storage back (GameControlVariableDeclaration.cpp).
  void ReleaseVariable(const stVarInfo& variable);
};

// Whether a sprite belongs to a live actor that has a tile layer (such
// sprites draw only when exactly visible); the sprite engine asks it.
bool SpriteActorHasTiles(KrSprite* sprite);

// The controller, or null before it is made and after it is deleted.
GameControl* TheGameControl();

// The singleton forms: false when no controller exists.
bool InGameModeNow();
bool IsStandaloneNow();

// The number of frames run since the last game-mode change, and the frame
// rate measured at the last frame (scripts see it).
extern uint32_t gFrameCounter;
extern int real_fps;

struct stCursor;
// Shows the cursor of the hovered actor at the mouse position, or the
// system cursor when there is none; with redraw the cursor is drawn at once.
void ShowActorCursor(KrStage* engine, const stCursor* cursor, int x, int y, bool redraw);

// The working directory when the controller was made.
const tvkString& ControllerWorkingDirectory();

#endif
