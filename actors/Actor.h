// Actor: the game object. An actor has a name, a kind that decides its
// visual, a node in the sprite engine's tree under its parent actor's node,
// an event table (Action) shared with every actor of its name, and two
// variable blocks in script memory through which scripts read and change it
// (the current one, and the previous one that tells what a script changed).
//
// Lifecycle: constructed (from game data, as a play copy, by Create Actor or
// by a load region), registered with the controller at once; put into play
// by Activate; active (gets timers and per-frame events) while in view when
// its Action asks for that; destroyed by the controller or when game mode
// ends. The destructor takes it out of every controller table before
// anything else goes, so no index ever names a deleted actor.
//
// Names: the actor's name and clone name ("name.index") are kept natively
// and mirrored into the variable block; the controller's indexes use the
// native copies, so a script scribbling over its block cannot desynchronise
// them. Both are bounded by their block fields (32 and 41 characters).
//
// Everything here runs on the main thread.
#ifndef TVK_ACTORS_ACTOR_H
#define TVK_ACTORS_ACTOR_H

#include <cstdint>

#include "actors/ActorMessageMarker.h"
#include "actors/stActorVars.h"
#include "actors/stSequence.h"
#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/Int32Range.h"
#include "foundation/stCursor.h"
#include "foundation/tvkString.h"
#include "interpreter/script_embedding.h"
#include "sprite/KrBounds.h"

class Action;
struct tvkRWops;
class Path;
class Tile;
class Text;
class SlowCanvas;
class RegionLoad;
class Sequence;
struct stAction;
struct stTimer;
struct tvkTimer;
struct stCanvasPen;
class KrImage;
class KrImNode;
class KrSprite;
class KrSpriteResource;
class KrCanvas;
class KrCanvasResource;

// Actor kinds: what draws the actor.
enum ActorKind {
  kActorSprite = 0,         // a KrSprite on the sprite resource of the name
  kActorCanvas = 1,         // a KrCanvas on the canvas resource of the name
  kActorEditorCanvas = 2,   // SlowCanvas
  kActorView = 3,           // SlowCanvas: the visible part of the game world
  kActorRegionRect = 4,     // SlowCanvas outline (load regions are this kind)
  kActorFilledRect = 5      // SlowCanvas, hit anywhere inside
};

// Event-enable bits of the actor's event mask.
enum ActorEventBit {
  kMaskMouseButtonDown = 1,
  kMaskMouseButtonUp = 2,
  kMaskMouseMove = 4,
  kMaskDrawActor = 8,
  kMaskAnimationFinish = 16,
  kMaskPathFinish = 32,
  kMaskMouseEnter = 64,
  kMaskMouseLeave = 128,
  kMaskKeyDown = 256,
  kMaskKeyUp = 512,
  kMaskTimer = 1024,
  kMaskActorMessage = 2048,
  kMaskCollision = 4096,
  kMaskCreateActor = 8192,
  kMaskDestroyActor = 16384,
  kMaskOutOfVision = 32768,
  kMaskActivation = 65536,
  kMaskCollisionFinish = 131072,
  kMaskMoveFinish = 262144
};

// Process-wide values the controller reads and writes (see Actor.cpp).
// Depth counter: new visuals get depth 30000 plus it.
extern int32_t ActorDepthCounter;
// A game file may leave the counter at the end of the 32-bit range: the
// depth and the counter stop there.
inline int32_t DepthPastCounter(int32_t base) { return ClampToInt32(int64_t(base) + ActorDepthCounter); }
inline void AdvanceDepthCounter() {
  if (ActorDepthCounter < INT32_MAX) ++ActorDepthCounter;
}
// Set while a load region creates its actors.
extern uint8_t RegionLoadingFlag;

// Shows or hides (alternately) every loaded rectangle actor; an editing aid.
void ToggleShowRegionActors();
// Every sequence of every animation table starts again (game mode changes).
void ResetAllSequences();

class Actor {
 public:
  enum {
    kDepthBase = 30000,
    kViewDepth = 60000,
    kRectangleDepth = 60500
  };

  // A new actor of a name and kind under parent (null: the root actor,
  // unless editorOnly). cloneIndex -1 lets the name's clone counter choose
  // (advanced when advanceCounter is set, or outside game mode while no
  // record is being loaded). Registers itself with the controller.
  Actor(const tvkString& name, Actor* parent, int kind, int width, int height,
        bool editorOnly, Action* action, bool advanceCounter, int cloneIndex);
  // Runs the Destroy Actor event in game mode, leaves every controller
  // table, moves every child actor to the root (keeping its place on screen
  // in game mode), drops the visual and gives the blocks back.
  virtual ~Actor();

  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  // {=== Lifecycle
  // Puts the actor into play: running, active, indexed, in the collision
  // set when its Action has collision events.
  void Activate();
  // Stores the Action and takes one reference, giving back the one on an
  // earlier Action (nothing when unchanged).
  void SetAction(Action* newAction);
  // Raises the name's clone counter to this actor's clone index.
  void UpdateCloneCounter();
  static void RemoveCloneCounter(const char* name);
  // The name's clone counter (the highest clone index in use); -1 when the
  // name has none.
  static int CloneCounterOf(const char* name);
  // The lowest clone index (0 or more) that no actor of the name holds: the
  // index a new actor takes once the name's counter is at the largest one.
  static int LowestFreeCloneIndex(const tvkString& name);
  // Actors (or their filings by index) looked at by LowestFreeCloneIndex
  // since the process started: tests count them to see that choosing an
  // index does not walk every actor of the name.
  static uint64_t FreeCloneIndexLooks();
  static void NoteFreeCloneIndexLooks(uint64_t looks);
  // Drops every name's counter (the controller, entering and leaving play).
  static void RemoveAllCloneCounters();
  // Number of live actors (all kinds, all names).
  static int LiveCount();
  // }===

  // {=== Accessors
  // The visual; never null (the shared null image when there is none).
  KrImage* GetImage() const;
  KrSprite* GetSprite() const { return sprite; }
  KrSpriteResource* GetSpriteResource() const { return spriteResource; }
  KrCanvas* GetCanvas() const { return canvas; }
  KrCanvasResource* GetCanvasResource() const { return canvasResource; }
  SlowCanvas* GetSlowCanvas() const { return slowCanvas; }
  // The actor's text with lines joined by "\n"; empty without a Text.
  tvkString GetText() const;
  int GetImageX() const;
  int GetImageY() const;
  int GetSpriteFrame() const;
  int GetSpriteInfinite() const;

  const tvkString& GetName() const { return actorName; }
  const tvkString& GetCloneName() const { return cloneName; }
  const char* GetNameText() const;
  const char* GetCloneNameText() const;
  int GetCloneIndex() const { return cloneIndex; }
  // A process-wide number of this actor, never reused (keys and node ids
  // built for an actor use it instead of its address).
  uint32_t GetInstanceNumber() const { return instanceNumber; }
  Actor* GetParent() const { return parent; }
  Action* GetAction() const { return action; }
  // The actor's Action, found by name or loaded on first use (with
  // createWhenMissing an empty one is made), and given to every actor of
  // the name that has none; null when there is none to load.
  Action* GetAction(bool createWhenMissing);
  int GetKind() const { return kind; }
  bool IsRunning() const { return running != 0; }
  bool IsActive() const { return active != 0; }
  bool IsView() const { return isView != 0; }
  bool IsLoaded() const { return loadedActor != 0; }
  bool IsEditorOnly() const { return editorOnly != 0; }
  bool InCollisionSet() const { return inCollisionSet != 0; }
  bool IsInView() const { return inView != 0; }
  bool IsDestroyRequested() const { return destroyRequested != 0; }
  uint32_t GetEventMask() const { return eventMask; }
  // The current and previous variable blocks (null only when script memory
  // was full at construction). Re-take after ResizeVariableBlocks.
  stActorVars* Vars() const { return vars; }
  stActorVars* PreviousVars() const { return previousVars; }
  script_addr_t VarsAddress() const { return varsAddress; }
  script_addr_t PreviousVarsAddress() const { return previousVarsAddress; }
  // }===

  // {=== Position and per-frame operations
  // Moves the actor in its parent's coordinates (nothing when the block's
  // x and y already hold the values).
  void SetPosition(double x, double y, bool snap);
  void SetScreenPosition(double xscreen, double yscreen);
  void CenterOnView();
  void SetPathOrigin(int x, int y);
  // The per-frame view test: in view when the rectangle meets the view
  // rectangle grown by the controller's margin.
  void UpdateViewVisibility();
  void SetInView(bool nowInView);
  void SavePositionVars();
  void RestorePreviousPosition();
  void AddPendingAction(stAction* pending);
  void RunPendingActions();
  int PendingActionCount() const { return pendingActions.Count(); }
  // }===

  // {=== Variable block
  void FillVariableBlock(int usageFlags);
  void ApplyVariableBlock(int usageFlags);
  // Sets the process-wide block size and resizes both blocks of this actor.
  bool ResizeVariableBlocks(int size);
  // }===

  // {=== Appearance and geometry
  void SetTransparency(double t);
  double GetTransparency() const;
  void SetColor(int r, int g, int b);
  void SetRectangleColor(int r, int g, int b);
  void SetVisibility(int state);
  bool IsImageVisible() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetRight() const;
  int GetBottom() const;
  int GetArea() const;
  KrBounds GetBounds(int window) const;
  void SetImageSize(int width, int height);
  void SetViewSize(int width, int height, bool centre);
  void SetScale(double scale);
  void SetSpriteInfinite(int mode);
  void SetCursor(const tvkString& imageName, int framesAcross, int framesDown,
                 int hotSpotX, int hotSpotY);
  bool AddToCurrentRegion();
  void CopyRegionsFrom(Actor* other);
  int GetRegionCount() const { return regions.numItems; }
  bool RemoveRegion(RegionLoad* region);
  bool AddRegion(RegionLoad* region);
  // }===

  // {=== Parents, copies and messages
  // 1 re-parented to the root, 2 refused (a cycle, or the node tree said
  // no), 3 done or nothing to do. Keeps the actor where it is on screen.
  int SetParent(Actor* newParent);
  int SetParentByName(const tvkString& name);
  void ReparentToAxis();
  void ReparentToView();
  // The live actors whose parent this actor is, appended to children.
  void CollectChildren(GlGrowArray<Actor*>* children);
  // True when this actor is other or on other's parent chain.
  bool IsAncestorOf(const Actor* other) const;
  // Posts an actor message (the destroy marker pair also sets the target's
  // destroy-requested flag).
  static void RequestDestroy(Actor* from, Actor* to, int value1, int value2);
  static void PostMessageToName(const tvkString& name, int value1, int value2);
  void PushModal();
  // The play copy of a loaded actor (copies are built with the rest of
  // actor copies).
  Actor* CreateClone(bool keepCloneIndex);
  void CreateCloneTree();
  static Actor* LoadActorByName(const char* name, bool includeRemoved);
  // Reads one actor record at the stream's position and makes the actor.
  // filedAs: the name it was looked for under, which messages give a
  // record whose own name is no printable text (empty: read in order).
  static Actor* LoadActor(tvkRWops* stream, bool reuseView, uint32_t gameFileVersion,
                          const tvkString& filedAs = tvkString());
  Actor* GetCreator();
  void SetCreator(Actor* creator);
  // Sets the clone index and re-prints the clone name "%s.%ld".
  void SetCloneIndex(int index);
  // }===

  // {=== Motion and animation (ActorMotion.cpp, ActorAnimation.cpp)
  // Shows a frame of the current animation, clamped to its frames.
  void SetAnimationFrame(unsigned int frame);
  // Shows the named animation of the actor's table (entered from the
  // sprite resource first when the table lacks it); false when neither has
  // it or the actor is not a sprite.
  bool SetAnimation(const tvkString& animationName, bool keepFrame);
  // Shows another string in the actor's Text (a new Text when the string
  // needs another size) and copies it into the text variable; the pending
  // text change is done with. Without a Text nothing is shown.
  void SetTextString(const tvkString& newText);
  // Heads for (x, y) of a reference actor ("Event Actor", "Collide Actor",
  // "Parent Actor", "Creator Actor", "Game Center" or "", "Mouse Position",
  // or a name) at |velocity| per frame; UpdateMoveTo stops it exactly there.
  void MoveTo(double x, double y, double velocity, const char* relativeTo);
  void UpdateMoveTo();
  // axis 0 both, 1 x, 2 y; "random path" picks one of the game's paths.
  void SetPath(const tvkString& name, int axis);
  void SetFollowMouse(int axis);
  bool AddAnimation(const tvkString& name, const tvkString& imageFile, int16_t framesH,
                    int16_t framesV, int16_t hotSpotX, int16_t hotSpotY, uint16_t rate,
                    bool replace);
  void AddSequence(const tvkString& name, const tvkString& animationName, const char* framesText,
                   uint16_t rate);
  // FORWARD 4, BACKWARD 5, STOPPED 6; other states change nothing.
  void SetAnimationState(int state);
  // The sequence name at a list position (0 first) and the entry; "" and
  // null past the ends or for other kinds than sprites.
  tvkString GetAnimationName(int position, Sequence** entry);
  // The list position minus 2 (the first two entries are built in); -1
  // when none or without a sprite.
  int GetAnimationIndex(const tvkString& name);
  int GetAnimationCount();
  Sequence* FindSequence(const tvkString& name);
  bool HasAnimation(const tvkString& name);
  Sequence* GetCurrentSequence();
  void RemoveSequence(const tvkString& name);
  enum AnimationState { kForward = 4, kBackward = 5, kStopped = 6 };
  // }===

  // {=== Event switches, activation senders, timers (ActorEvents.cpp,
  // ActorTimers.cpp)
  void SetEventMask(uint32_t bits, bool on);
  void SetCollisionState(bool on);
  // The Action's out-of-view flag; 0 without Action.
  int GetActionFlag();
  void SetActionFlag(int value);
  // Counts a sender of an "All Actors" activation event: true when the
  // expected number of distinct senders is complete (counting restarts).
  bool CountActivationSender(const char* senderCloneName);
  // Sends the captured actor a mouse-button-up (button 0, at the mouse
  // position the controller keeps) or a move.
  static void ReleaseCapturedMouse();
  static void SendMouseMoveToCaptured(int x, int y);
  // The actor an editor corner press captured, or null.
  static Actor* capturedActor;
  // Starts a timer (type 1: a random delay between minimum and interval)
  // firing count times (-10 for ever); null when no timer could be made.
  tvkTimer* CreateTimer(int interval, int count, int type, int minimum);
  // Takes a timer out of the actor's set and deletes it (when it exists).
  void RemoveTimer(stTimer* timer);
  // The running timer of a system timer id, or null.
  stTimer* FindTimer(tvkTimer* id);
  // }===

  // {=== Canvas drawing (canvas actors only; anything else ignores them).
  // The first call on a canvas actor makes its pen.
  void CanvasSetPen(int red, int green, int blue, double transparency, int size);
  void CanvasMoveTo(int x, int y);
  void CanvasLineTo(int x, int y);
  void CanvasPutPixel(int x, int y);
  void CanvasErase(int red, int green, int blue, double transparency);
  void CanvasSave();
  void CanvasRestore();
  // }===

  // {=== Text and tile layer
  // A Text owned by this actor (appended to texts), or null when the font
  // is unknown.
  Text* CreateText(const tvkString& string, int x, int y, int alignment, int red,
                   int green, int blue, const tvkString& fontName, int firstChar,
                   int charCount, bool editable, bool border, bool background,
                   bool option4, uint32_t colour1, uint32_t colour2,
                   uint32_t backgroundColour);
  // Installs newText (null removes the current text and brings the
  // animation back).
  void SetText(Text* newText);
  // Deletes the tile layer and brings the actor's own animation back.
  void RemoveTile();
  // Deletes every Text the actor made (the destructor, after the visual).
  void DeleteTexts();
  // }===

  // {=== Event entry points (ActorEventEntries.cpp)
  virtual bool ContainsPoint(int x, int y);
  virtual void OnCollision(Actor* other);
  virtual void OnCollisionFinish(Actor* other);
  virtual void OnActivationEvent(Actor* sender);
  virtual uint32_t OnTimer(stTimer* timer);
  virtual void OnKeyDown(int key, int repeat);
  virtual void OnKeyUp(int key);
  virtual bool OnMouseButtonDown(int x, int y, int button);
  virtual void OnMouseButtonUp(int x, int y, int button);
  virtual void OnActorMessage(Actor* sender, int value1, int value2);
  virtual void OnDrawActor();
  virtual void OnAnimationFinish();
  virtual void OnPathFinish();
  virtual void OnMouseEnter(int x, int y);
  virtual void OnMouseLeave(int x, int y);
  virtual void OnMouseMove(int x, int y);
  virtual void OnMoveFinish();
  virtual void NoOperation();
  virtual stCursor* GetCursor();
  virtual const char* GetToolTip();
  // }===

  // {=== Fields read and written by the rest of the actor code and the
  // controller (plain state, as the game object's record)
  // How the path positions step each frame: 4 forward, 5 backward, any
  // other byte holds them still. With both paths the x direction moves both.
  uint8_t xPathDirection;
  uint8_t yPathDirection;
  int originX, originY;
  uint8_t collisionEnabled;
  uint8_t animationForward;
  uint8_t createAtStart;
  uint8_t designFlag;
  stCursor cursor;
  Path* xPath;
  Path* yPath;
  tvkString creatorCloneName;
  Tile* tile;
  uint8_t loadedActor;
  // Set on an editing copy (ActorEdit::CreateEditingCopy): clearing a game
  // deletes it with the running actors.
  uint8_t editingCopy;
  uint8_t isRegion;
  int animationSteps;
  int followMouseAxis;
  double savedX, savedY, savedPathX, savedPathY;
  int savedFrame;
  uint8_t xVelocityDerived, yVelocityDerived;
  uint8_t savedValid;
  // The actor's running timers by their system timer ids: Destroy Timer
  // goes from a name to an id (the Action's maps) and from the id to the
  // timer here, without a walk of every timer the actor has.
  GlMap<tvkTimer*, stTimer*, GlPointerHash<tvkTimer*> > timers;
  GlSList<void*> texts;
  Text* text;
  uint32_t eventMask;
  tvkString currentAnimation;
  double storedAngle;
  uint8_t createEventOwed;
  uint8_t createEventFired;
  uint8_t randomPath;
  uint8_t moving;
  double targetX, targetY;
  stSequence* sequences;
  int expectedSenders;
  GlMap<tvkString, unsigned char, GlStringHash> sendersReceived;
  int pressX, pressY, pressImageX, pressImageY;
  int width, height;
  int cornerMode;
  uint8_t destroyRequested;
  int rectColorR, rectColorG, rectColorB;
  stCanvasPen* canvasPen;
  int textDigits;
  int depth;
  double transparency;
  uint32_t color;
  uint8_t blockFilled;
  uint8_t textChangePending;
  // }===

  // Set whenever an actor's node moves (the collision handlers read it).
  static uint8_t movedFlag;
  // While above zero, constructors leave the clone counters alone (a
  // record is being read).
  static int loadNesting;
  // The name of the view actor: "view".
  static const tvkString& ViewName();
  // The sequence table of a name (made on first use).
  static stSequence* SequenceTableOf(const tvkString& name);

 protected:
  friend class ActorNameStates;
  friend class ActiveActorTable;

  void MakeVariableBlocks();
  void InitialiseBlockNames();
  void MakeVisual(int kind, int width, int height);
  void MakeSpriteVisual();
  void MakeCanvasVisual(int width, int height);
  void MakeSlowCanvasVisual();
  void InsertNode(KrImNode* node, int nodeDepth);
  int ChooseCloneIndex(bool advanceCounter, int requestedIndex);
  void CopyFillStateToPrevious();
  void ReleaseTimers();
  void ReleaseSequenceTable();
  void MoveChildrenToRoot();
  // The parent link with the parents' child counts kept.
  void LinkParent(Actor* newParent);
  // What the actor asks of its Action.
  void ReleaseAction();
  // Counts the live actors of a name that have no Action (delta +1 or -1),
  // so that handing a found Action to the actors of the name lacking one
  // skips the walk over the name's actors when there are none.
  static void CountActorWithoutAction(const tvkString& name, int delta);
  static bool NameMayHaveActorsWithoutAction(const tvkString& name);
  void RunDestroyActorEvent();
  void RunCreateActorEvent();
  void RunOutOfVisionEvent();
  bool ActionHasCollisionEvents() const;
  bool ActionHasOutOfVisionEvents() const;
  bool ActionOutOfViewFlag() const;
  void DestroyVisual();
  void LowerCloneCounterAfterRemoval();
  void SetTintAlpha(uint8_t alpha);
  void ApplyPosition(const stActorVars& now, const stActorVars& before);
  void ApplyText(stActorVars* now, const stActorVars* before);
  int ScaledImageWidth() const;
  int ScaledImageHeight() const;

  // Native copies of the names, used by every index.
  tvkString actorName;
  tvkString cloneName;
  int cloneIndex;
  uint32_t instanceNumber;
  // Order of registration with the controller (the registry's list order)
  // and the node before this actor's in its name's list (null: the head).
  uint64_t registrationNumber;
  GlSListNode<Actor*>* nameListPredecessor;
  // The same for the name's list of the active-actors table, and whether
  // the actor is in that list: added and removed in constant time.
  GlSListNode<Actor*>* activeListPredecessor;
  uint8_t inActiveList;
  // How the name's state sets last filed this actor.
  int filedCloneIndex;
  uint8_t filedRunning;
  uint8_t filedLoaded;

  Actor* parent;
  // Live actors whose parent this actor is.
  int childCount;
  Action* action;
  uint8_t editorOnly;
  uint8_t running;
  uint8_t active;
  uint8_t inCollisionSet;
  uint8_t isView;
  uint8_t inView;
  int kind;
  KrSpriteResource* spriteResource;
  KrSprite* sprite;
  KrCanvasResource* canvasResource;
  KrCanvas* canvas;
  SlowCanvas* slowCanvas;

  script_addr_t varsAddress;
  script_addr_t previousVarsAddress;
  int varsSize;  // bytes of each block
  stActorVars* vars;
  stActorVars* previousVars;

  GlSList<stAction*> pendingActions;
  GlMap<unsigned int, GlSList<stAction*>, GlNumberHash<unsigned int> > pendingGroups;
  unsigned int lastPendingStamp;
  stAction* lastPending;
  GlMap<RegionLoad*, char, GlPointerHash<RegionLoad*> > regions;
};

#endif
