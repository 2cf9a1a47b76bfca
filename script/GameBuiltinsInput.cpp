// The key and animation builtins: key state, last key, key names, key
// remapping, and the event actor's animation indexes and names. Outside
// game mode they answer null, 0 or -1 and do nothing.
#include <algorithm>
#include <cstring>

#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "game/KeyCodes.h"
#include "game/GameControl.h"
#include "script/BuiltinArguments.h"
#include "script/BuiltinResultAreas.h"
#include "script/GameBuiltinFunctions.h"

namespace {

GameControl* PlayingController() {
  GameControl* controller = TheGameControl();
  return controller && controller->InGameMode() ? controller : nullptr;
}

bool IsKeyCode(int code) { return code >= 0 && code < kKeyCodeCount; }

// Copies at most limit characters of a text into an area of limit + 1
// bytes, terminated.
void CopyCut(unsigned char* area, const char* text, size_t limit) {
  size_t length = strnlen(text, limit);
  memcpy(area, text, length);
  area[length] = 0;
}

}  // namespace

val_t BuiltinGetKeyState() {
  unsigned char* area = BuiltinResultAreas::KeyState();
  if (!PlayingController() || !area) return NullPointerResult();
  memset(area, 0, BuiltinResultAreas::kKeyStateSize);
  int count = 0;
  const uint8_t* state = tvkGetKeyState(&count);
  if (state && count > 0)
    memcpy(area, state, std::min<size_t>(BuiltinResultAreas::kKeyStateSize, size_t(count)));
  return interp_pointer_result(BuiltinResultAreas::AreaPointer(area, BuiltinResultAreas::kKeyStateSize));
}

val_t BuiltinGetLastKey() {
  GameControl* controller = PlayingController();
  return IntResult(controller ? controller->lastKey : 0);
}

val_t BuiltinGetKeyText() {
  unsigned char* area = BuiltinResultAreas::KeyName();
  if (!PlayingController() || !area) return NullPointerResult();
  int key = script_args_t::current().int_at(0);
  CopyCut(area, tvkGetKeyName(key < 0 ? 0 : key), BuiltinResultAreas::kKeyNameSize - 1);
  for (unsigned char* at = area; *at; ++at)
    if (*at >= 'a' && *at <= 'z') *at = static_cast<unsigned char>(*at - 'a' + 'A');
  return interp_pointer_result(BuiltinResultAreas::TextPointer(area));
}

// Codes outside the key table are not remapped: no key event carries them.
val_t BuiltinRemapKey() {
  GameControl* controller = PlayingController();
  script_args_t args = script_args_t::current();
  int from = args.int_at(0), to = args.int_at(1);
  if (controller && IsKeyCode(from) && IsKeyCode(to))
    controller->RemapKey(static_cast<SDLKey>(from), static_cast<SDLKey>(to));
  return IntResult(0);
}

val_t BuiltinGetAnimIndex() {
  TextArgument name(script_args_t::current(), 0, "getAnimIndex", kLongestGameName);
  Actor* actor = PlayingController() ? LiveEventActor() : nullptr;
  if (!actor || !name.get()) return IntResult(-1);
  return IntResult(actor->GetAnimationIndex(tvkString(name.get())));
}

// getAnimIndex numbers the animations after the actor's two built-in
// entries, so index i names the entry at position i + 2.
val_t BuiltinGetAnimName() {
  unsigned char* area = BuiltinResultAreas::AnimationName();
  if (!PlayingController() || !area) return NullPointerResult();
  int index = script_args_t::current().int_at(0);
  Actor* actor = LiveEventActor();
  area[0] = 0;
  if (index >= 0 && index <= INT32_MAX - 2 && actor) {
    tvkString name = actor->GetAnimationName(index + 2, nullptr);
    CopyCut(area, name.GetCharBuf(), BuiltinResultAreas::kAnimationNameSize - 1);
  }
  return interp_pointer_result(BuiltinResultAreas::TextPointer(area));
}
