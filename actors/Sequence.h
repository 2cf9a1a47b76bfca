// Named frame lists of one sprite animation, each played at its own rate.
// Every animation of a sprite actor has one in the animation table of the
// actor's name: type 1 for a frame list read from the game data or added by
// the actor, type 0 for the entry of a plain animation (stepped by the
// sprite itself).
//
// Rates are paced against the game's frame rate, which the caller passes in
// (the controller knows it); a rate of 0 means "the game's rate" and is
// adopted on first use. A sequence steps at most once per game frame.
#ifndef TVK_ACTORS_SEQUENCE_H
#define TVK_ACTORS_SEQUENCE_H

#include <cstdint>
#include <vector>

#include "foundation/tvkString.h"

struct tvkRWops;
struct stSequence;
class Actor;
class KrSpriteResource;

class Sequence {
 public:
  enum Type { kPlainAnimation = 0, kFrameList = 1 };

  explicit Sequence(int type);
  virtual ~Sequence();
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  // Reads a sequence record (animation name, sequence name, LE16 frame count,
  // the LE16 frame indices and, for game files above version 7, the LE16
  // frame rate), replacing the frame list. False, logged, when the stream
  // ends inside it; the frames read completely are kept.
  bool Load(tvkRWops* stream, uint32_t gameFileVersion);

  // The frame index at a position clamped to the list; 0 without frames.
  int GetFrame(int position) const;
  // One game frame's step (when the rate makes a step due): forward, or
  // backward. *index gets the current index before and after. True when the
  // step made the last frame (forward) or the first frame (backward)
  // current. A sequence without frames never steps.
  bool NextFrame(bool forward, int* index, uint16_t gameFrameRate);
  // Whether a step is due in this game frame; call once per game frame.
  bool IsFrameDue(uint16_t gameFrameRate);

  void SetFrameRate(uint16_t rate);
  // The rate; 0 is first replaced by the game's.
  uint16_t GetFrameRate(uint16_t gameFrameRate);

  // Replaces the frame list from its text form ("3;5;7;" or "3;5;7"), without
  // checking it, and sets the rate.
  void SetFramesText(const char* text, uint16_t rate);
  // The frame list as text: each index followed by ";".
  tvkString GetFramesText() const;
  // Whether a typed frame-list text is acceptable for an animation of
  // `limit` frames: digits and ";" only, at least one entry, every entry
  // below the limit, and no more than maxEntries entries (-1: no maximum).
  static bool IsValidFramesText(const char* text, int limit, int maxEntries);
  // The same check for a text typed for an actor's animation: the limit is
  // the frame count of the animation of that name, or of the animation of
  // the actor's sequence of that name when nameIsSequence is set, or the
  // largest frame count of all animations for "Any Animation". False
  // without an actor, without a sprite resource, or for a name not found.
  static bool IsValidFramesText(Actor* actor, const char* text, const tvkString& animationName,
                                bool nameIsSequence, int maxEntries);
  // That limit from a sprite resource and a name's sequence table (which may
  // be null); false when there is none.
  static bool FramesTextLimit(const KrSpriteResource* resource, const stSequence* sequences,
                              const tvkString& animationName, bool nameIsSequence, int* limit);

  const tvkString& GetAnimationName() const { return animationName_; }
  const tvkString& GetName() const { return name_; }
  void SetAnimationName(const tvkString& name) { animationName_ = name; }
  void SetName(const tvkString& name) { name_ = name; }
  int GetFrameCount() const { return int(frames_.size()); }
  int GetType() const { return type_; }
  int GetCurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int index) { currentIndex_ = index; }

  static constexpr int kMaxFrames = 0xFFFF;

 private:
  tvkString animationName_;
  tvkString name_;
  uint16_t frameRate_ = 0;
  std::vector<uint16_t> frames_;
  double accumulator_ = 0.0;
  int type_ = kPlainAnimation;
  int currentIndex_ = -1;
};

#endif
