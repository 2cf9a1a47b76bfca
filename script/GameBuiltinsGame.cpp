// The game-control builtins: quitting, loading another game, pausing and
// suspending, opening addresses, saved variables, the local time and the
// two texts a player without a registered owner answers empty.
#include <strings.h>

#include <cstring>
#include <ctime>

#include "actors/ActionExecutors.h"
#include "foundation/Url.h"
#include "game/GameControl.h"
#include "script/BuiltinArguments.h"
#include "script/BuiltinResultAreas.h"
#include "script/BuiltinUrl.h"
#include "script/GameBuiltinFunctions.h"

std::string AddressWithScheme(const char* address) {
  if (strncasecmp(address, "http://", 7) == 0 || strncasecmp(address, "https://", 8) == 0 ||
      strncasecmp(address, "ftp://", 6) == 0)
    return address;
  return std::string("http://") + address;
}

namespace {

// The stTime record as scripts declare it: nine 32-bit fields.
struct TimeRecord {
  // Eight signed fields copied from struct tm, then secUtc, which holds time(nullptr) cut to 32
  // bits.
  int32_t sec, min, hour, mday, mon, year, wday, yday;
  uint32_t secUtc;
};
// The memcpy in BuiltinGetTime fills the time area exactly only while the record's size equals the
// area's.
static_assert(sizeof(TimeRecord) == BuiltinResultAreas::kTimeSize, "stTime is nine fields");

// Clears a text area and answers a pointer to its (empty) text.
val_t EmptyTextArea(unsigned char* area, uint32_t size) {
  // A missing area answers a null pointer; otherwise the whole area is zeroed, so the text
  // answered is empty.
  if (!area) return NullPointerResult();
  memset(area, 0, size);
  return interp_pointer_result(BuiltinResultAreas::TextPointer(area));
}

}  // namespace

// Outside game mode this answers 0 without calling ExecExitGame.
val_t BuiltinExitGame() { return IntResult(InGameModeNow() ? ExecExitGame() : 0); }

val_t BuiltinLoadGame() {
  if (!InGameModeNow()) return IntResult(0);
  TextArgument path(script_args_t::current(), 0, "LoadGame", kLongestFileName);
  return IntResult(ExecLoadGame(path.get()));
}

val_t BuiltinSuspendGame() {
  if (GameControl* controller = TheGameControl()) controller->SuspendGame(true);
  return IntResult(0);
}

val_t BuiltinPauseGameOn() {
  if (GameControl* controller = TheGameControl()) controller->PauseGame(true);
  return IntResult(0);
}

val_t BuiltinPauseGameOff() {
  if (GameControl* controller = TheGameControl()) controller->PauseGame(false);
  return IntResult(0);
}

val_t BuiltinOpenUrl() {
  if (!InGameModeNow()) return IntResult(0);
  TextArgument address(script_args_t::current(), 0, "openUrl");
  // An address the argument reader gave no text for opens nothing.
  if (address.get()) OpenUrl(AddressWithScheme(address.get()).c_str());
  return IntResult(0);
}

val_t BuiltinSaveVars() {
  GameControl* controller = TheGameControl();
  if (!controller || !controller->InGameMode()) return IntResult(0);
  script_args_t args = script_args_t::current();
  // Saving needs a file text; the group blocks the call only when it reports refused().
  TextArgument file(args, 0, "saveVars", kLongestFileName), group(args, 1, "saveVars", kLongestGameName);
  if (file.get() && !group.refused()) controller->SaveVars(file.get(), group.get());
  return IntResult(0);
}

val_t BuiltinLoadVars() {
  GameControl* controller = TheGameControl();
  if (!controller || !controller->InGameMode()) return IntResult(0);
  script_args_t args = script_args_t::current();
  TextArgument file(args, 0, "loadVars", kLongestFileName), group(args, 1, "loadVars", kLongestGameName);
  // Same argument rules as saveVars.
  if (file.get() && !group.refused()) controller->LoadVars(file.get(), group.get());
  return IntResult(0);
}

val_t BuiltinGetTime() {
  unsigned char* area = BuiltinResultAreas::Time();
  if (!area) return NullPointerResult();
  time_t now = time(nullptr);
  // Zero-initialised, so the record reads zeros if localtime_r fails.
  struct tm local = {};
  localtime_r(&now, &local);
  // tm_mon counts 0 to 11 and becomes 1 to 12; tm_year counts from 1900 and becomes the full year;
  // wday and yday stay zero-based.
  TimeRecord record = {local.tm_sec,         local.tm_min,  local.tm_hour,
                       local.tm_mday,        local.tm_mon + 1, local.tm_year + 1900,
                       local.tm_wday,        local.tm_yday, uint32_t(now)};
  memcpy(area, &record, sizeof record);
  return interp_pointer_result(BuiltinResultAreas::AreaPointer(area, sizeof record));
}

val_t BuiltinGetOwner() {
  // Always an empty text: no owner is filled in here.
  return EmptyTextArea(BuiltinResultAreas::Owner(), BuiltinResultAreas::kOwnerSize);
}

val_t BuiltinGetHardwareID() {
  return EmptyTextArea(BuiltinResultAreas::HardwareId(), BuiltinResultAreas::kHardwareIdSize);
}
