// Saving and restoring groups of game variables (saved-variables files).
#include <SDL/SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/GameFileOpen.h"
#include "foundation/GameFilePath.h"
#include "foundation/tvkRWops.h"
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

// Where loadVars and saveVars report their work (SetSavedVariablesWorkReport).
SavedVariablesWork gWorkReport = &interp_builtin_work;

bool InGroup(const stVarInfo& variable, const char* group) {
  tvkString wanted(group ? group : "", 0);
  return variable.group == wanted;
}

// A saved-variables file open for reading, checked and its record heads
// read; the values stay in the file until wanted.
class SavedFileReader {
 public:
  enum Outcome {
    kMissing,
    kNotAFile,    // a FIFO or a socket, left alone (GameFileOpen.h)
    kUnreadable,  // refused: the reason is given
    kStopped,     // the script's work report said stop
    kIndexed,
  };
  ~SavedFileReader() { Close(); }

  // The file's size and heads. Its bytes count as the script's work for the
  // stop poll: a script may load or save a large group every turn.
  Outcome Open(const char* path, std::string& refusal) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) {
      if (errno == ENOENT) return kMissing;
      return errno == ENXIO ? kNotAFile : kUnreadable;
    }
    struct stat info;
    stream_ = tvkRWFromFP(file, 1);
    if (!stream_) {
      fclose(file);
      return kUnreadable;
    }
    if (fstat(fileno(file), &info) != 0) return kUnreadable;
    switch (IndexSavedVariables(stream_, int64_t(info.st_size), heads_, refusal, gWorkReport)) {
      case SavedVariablesResult::kDone: return kIndexed;
      case SavedVariablesResult::kStopped: return kStopped;
      case SavedVariablesResult::kRefused: break;
    }
    return kUnreadable;
  }
  void Close() {
    if (stream_) tvkRWclose(stream_);
    stream_ = nullptr;
  }
  tvkRWops* Stream() const { return stream_; }
  const std::vector<SavedRecordHead>& Heads() const { return heads_; }

 private:
  tvkRWops* stream_ = nullptr;
  std::vector<SavedRecordHead> heads_;
};

void ReportStoppedSave(const char* path) {
  tvkLog(TVK_LOG_INFO, "GAME", "saved variables \"%s\" not saved: the script was stopped part-way, the old file is kept",
         path);
}

// What an existing file gives the save: its record heads (the values are
// copied from it while the new file is written), or nothing once a damaged
// file is out of the way. False when the old file could be neither read nor
// set aside (saving over it could lose what it holds), when it is a FIFO or
// a socket, which is not ours to replace, and when the script was stopped.
bool TakeOverOldFile(const char* path, SavedFileReader& old, VariableTable& table, OldFileValues& oldValues) {
  std::string refusal = "it cannot be read";
  switch (old.Open(path, refusal)) {
    case SavedFileReader::kMissing: return true;
    case SavedFileReader::kNotAFile: return false;
    case SavedFileReader::kStopped:
      ReportStoppedSave(path);
      return false;
    case SavedFileReader::kIndexed:
      for (const SavedRecordHead& record : old.Heads()) {
        table.Add(record.head.name, record.head);
        oldValues.Add(record.head.name, record.valueOffset);
      }
      return true;
    case SavedFileReader::kUnreadable: break;
  }
  old.Close();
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

// What the save's writer needs, and what it came to.
struct SaveWriting {
  VariableTable* table;
  const SavedFileReader* old;
  const OldFileValues* oldValues;
  SavedVariablesResult result;
  // The writer ran: the temporary file was made (when it was not, the
  // replacement said why).
  bool ran;
  // A write to the temporary file failed: the replacement says so, with
  // the host's reason.
  bool writeFailed;
};

bool WriteSave(FILE* file, void* context) {
  SaveWriting& save = *static_cast<SaveWriting*>(context);
  save.ran = true;
  tvkRWops* out = tvkRWFromFP(file, 0);
  save.result = out ? WriteSavedVariables(*save.table, save.old->Stream(), *save.oldValues, out, gWorkReport)
                    : SavedVariablesResult::kRefused;
  if (out) tvkRWclose(out);
  save.writeFailed = ferror(file) != 0;
  return save.result == SavedVariablesResult::kDone;
}

}  // namespace

SavedVariablesWork SetSavedVariablesWorkReport(SavedVariablesWork report) {
  SavedVariablesWork previous = gWorkReport;
  gWorkReport = report ? report : &interp_builtin_work;
  return previous;
}

void GameControl::SaveVars(const char* fileName, const char* group) {
  SDL_ClearError();
  const char* madePath = MakeGameFilePath(fileName);
  if (!madePath) return;
  std::string path = madePath;
  VariableTable table(64, 60);
  OldFileValues oldValues(64, 60);
  SavedFileReader old;
  if (!TakeOverOldFile(path.c_str(), old, table, oldValues)) return;
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(variables);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& variable = it.Value();
    if (!InGroup(variable, group)) continue;
    // The variable's record takes the place of one of its name in the old
    // file, and refers to the variable's own storage.
    table.Add(variable.name, variable);
    oldValues.Remove(variable.name);
  }
  if (table.numItems == 0) return;
  if (size_t(table.numItems) > kMaxSavedVariables) {
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: %d records do not fit the file", path.c_str(),
           table.numItems);
    return;
  }
  if (SavedVariablesFileSize(table, old.Stream() != nullptr, oldValues) == 0) {
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: a value is not in script memory", path.c_str());
    return;
  }
  // Streamed into the temporary file: a stop part-way drops it, and the
  // old file stays whole.
  SaveWriting save = {&table, &old, &oldValues, SavedVariablesResult::kRefused, false, false};
  if (ReplaceFileByWriting(path.c_str(), &WriteSave, &save)) {
    ReportedRefusals().erase(path);
    return;
  }
  if (save.result == SavedVariablesResult::kStopped)
    ReportStoppedSave(path.c_str());
  else if (save.ran && save.result == SavedVariablesResult::kRefused && !save.writeFailed)
    tvkLog(TVK_LOG_WARNING, "GAME", "saved variables \"%s\" not saved: writing it failed, the old file is kept",
           path.c_str());
}

void GameControl::LoadVars(const char* fileName, const char* group) {
  SDL_ClearError();
  const char* madePath = MakeGameFilePath(fileName);
  if (!madePath) return;
  std::string path = madePath;
  SavedFileReader file;
  std::string refusal = "it cannot be read";
  switch (file.Open(path.c_str(), refusal)) {
    case SavedFileReader::kIndexed: break;
    case SavedFileReader::kUnreadable: ReportRefusedLoad(path, refusal); return;
    default: return;
  }
  // Each value goes straight from the file into its variable.
  for (const SavedRecordHead& record : file.Heads()) {
    stVarInfo* variable = variables.Find(record.head.name);
    if (!variable || !(*variable == record.head) || !InGroup(*variable, group)) continue;
    unsigned char* target = variable->Value();
    if (!target) continue;
    switch (ReadSavedValue(file.Stream(), record.valueOffset, target, record.head.size, gWorkReport)) {
      case SavedVariablesResult::kDone: break;
      case SavedVariablesResult::kStopped: return;
      case SavedVariablesResult::kRefused: ReportRefusedLoad(path, "a value cannot be read"); return;
    }
  }
}
