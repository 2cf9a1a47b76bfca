// Saving and restoring groups of game variables (saved-variables files).
#include <SDL/SDL.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "game/SavedVariablesFile.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"

namespace {

// Suffix of a damaged file kept for the user before a fresh one is saved.
const char kDamagedSuffix[] = ".damaged";

// Files whose refusal was reported: a game that loads every frame reports a
// damaged file once, until a save replaces it.
std::set<std::string>& ReportedRefusals() {
  static std::set<std::string> paths;
  return paths;
}

void ReportRefusedLoad(const std::string& path, const std::string& refusal) {
  if (!ReportedRefusals().insert(path).second) return;
  tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" refused: %s", path.c_str(), refusal.c_str());
}

bool InGroup(const stVarInfo& variable, const char* group) {
  tvkString wanted(group ? group : "", 0);
  return variable.group == wanted;
}

// What an existing file gives the save: its records, or nothing once a
// damaged file is out of the way. False when the old file could be neither
// read nor set aside (saving over it could lose what it holds), and when it
// is a FIFO or a socket, which is not ours to replace.
bool TakeOverOldFile(const char* path, VariableTable& table) {
  std::vector<unsigned char> bytes;
  FileReadResult result = ReadWholeFile(path, bytes);
  // A script may save a large group every turn: the file's bytes count as
  // its work for the stop poll.
  interp_builtin_work(bytes.size());
  if (result == FileReadResult::kMissing) return true;
  // Saving over a FIFO would put it aside: it is the user's, left alone.
  if (result == FileReadResult::kRefused) return false;
  std::vector<stVarInfo> records;
  std::string refusal = "it cannot be read";
  if (result == FileReadResult::kRead && ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) {
    for (const stVarInfo& record : records) table.Add(record.name, record);
    return true;
  }
  std::string aside = SetFileAside(path, kDamagedSuffix);
  if (aside.empty()) {
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: the old file is refused (%s) and could not be set aside",
           path, refusal.c_str());
    return false;
  }
  tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" refused (%s): kept as \"%s\", a new file is saved", path,
         refusal.c_str(), aside.c_str());
  return true;
}

}  // namespace

void GameControl::SaveVars(const char* fileName, const char* group) {
  SDL_ClearError();
  const char* madePath = MakeGameFilePath(fileName);
  if (!madePath) return;
  std::string path = madePath;
  VariableTable table(64, 60);
  if (!TakeOverOldFile(path.c_str(), table)) return;
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(variables);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& variable = it.Value();
    if (!InGroup(variable, group)) continue;
    // A record of the name takes the variable's head and an owned copy of
    // its value; a new entry refers to the variable's own storage.
    table.Add(variable.name, variable);
  }
  if (table.numItems == 0) return;
  if (size_t(table.numItems) > kMaxSavedVariables) {
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: %d records do not fit the file", path.c_str(),
           table.numItems);
    return;
  }
  std::vector<unsigned char> image;
  if (!BuildSavedVariables(table, image)) {
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: a value is not in script memory", path.c_str());
    return;
  }
  if (ReplaceFileContents(path.c_str(), image.data(), image.size())) ReportedRefusals().erase(path);
  interp_builtin_work(image.size());
}

void GameControl::LoadVars(const char* fileName, const char* group) {
  SDL_ClearError();
  const char* madePath = MakeGameFilePath(fileName);
  if (!madePath) return;
  std::string path = madePath;
  std::vector<unsigned char> bytes;
  FileReadResult result = ReadWholeFile(path.c_str(), bytes);
  interp_builtin_work(bytes.size());
  if (result == FileReadResult::kMissing || result == FileReadResult::kRefused) return;
  std::vector<stVarInfo> records;
  std::string refusal = "it cannot be read";
  if (result != FileReadResult::kRead || !ParseSavedVariables(bytes.data(), bytes.size(), records, refusal)) {
    ReportRefusedLoad(path, refusal);
    return;
  }
  for (const stVarInfo& record : records) {
    stVarInfo* variable = variables.Find(record.name);
    if (!variable || !(*variable == record) || !InGroup(*variable, group)) continue;
    unsigned char* target = variable->Value();
    unsigned char* source = record.Value();
    if (target && source) memcpy(target, source, record.size);
  }
}
