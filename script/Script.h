// Script: the C text of one Script Editor or Conditional Action record,
// compiled into a generated function of its own ("void exNNN() { text }")
// and run for an event actor. Before a run the variable blocks of every
// actor the text names are filled and the script variables pointed at
// them; after it the blocks are written back into the actors. Runs nest
// (a builtin called by a script may fire an event whose action is a
// script): the outer run's bindings are saved and restored around the
// inner one.
//
// The controller owns every Script of a game in its script table; the
// compiled code belongs to the interpreter and is reached through the
// generated function's handle at each run, so a script never runs code the
// interpreter has freed.
//
// Main thread only.
#ifndef TVK_SCRIPT_SCRIPT_H
#define TVK_SCRIPT_SCRIPT_H

#include <cstdint>

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"

class Actor;
struct tvkRWops;

class Script {
 public:
  // Starts the script engine (once per process).
  Script();
  virtual ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Reads one script record of the game stream in the form of the game-file
  // version. False, with a logged warning, when the record is cut short;
  // the warning names the script by askedName (the name the game looked it
  // up by) when given, else by the name the record holds.
  bool Load(tvkRWops* stream, uint32_t gameFileVersion, const char* askedName = nullptr);
  // Compiles the text (as a condition when it reads like one, else as
  // statements); true when the interpreter printed nothing. Unless
  // keepOutput, the script output is emptied afterwards.
  bool Compile(bool declareActors, bool keepOutput);
  // Builds and compiles the generated function; the new valid byte.
  unsigned char CompileText(const tvkString& text, bool asCondition, bool declareActors);
  // The names the text mentions: actor names of the registry, then
  // "collide", "creator" and "parent".
  void FindReferencedActors();
  // Runs the script for the event actor (and collide actor, may be null):
  // 0 when the script is not valid, else 1.
  int Execute(Actor* eventActor, Actor* collideActor);
  // Runs the compiled function in the virtual machine.
  void RunCode();

  // {=== Accessors
  const tvkString& GetName() const { return name; }
  const tvkString& GetText() const { return text; }
  void SetName(const tvkString& newName) { name = newName; }
  void SetText(const tvkString& newText) { text = newText; }
  bool IsValid() const { return valid != 0; }
  int GetUsageFlags() const { return usageFlags; }
  const GlGrowArray<tvkString>& ReferencedActors() const { return referencedActors; }
  void SetReferencedActors(const GlGrowArray<tvkString>& names) { referencedActors = names; }
  // }===

 private:
  // A fresh generated name unless the current one is a free identifier or
  // this script's own function.
  void ChooseFunctionName();
  bool FindCompiledCode();
  void ForgetCode();
  bool ReadOldForm(tvkRWops* stream);

  tvkString name;
  tvkString text;
  double savedMusicVolume = 0;
  GlGrowArray<tvkString> referencedActors;
  unsigned char valid = 0;
  unsigned char spareFlag = 0;
  int usageFlags = 0;
  // The generated function's code: its global cell and the code handle the
  // cell held when it compiled (0: not compiled).
  uint32_t codeCell = 0;
  uint32_t codeHandle = 0;
};

// A new unique function name ("ex" and three numbers).
tvkString MakeScriptFunctionName();
// Loads, registers and compiles a script of the game data by name.
void LoadScriptOnDemand(const tvkString& scriptName);
// Save and restore the bindings around a nested run.
void PushScriptBindings();
void PopScriptBindings();
// Actors the builtins made or fetched during the current run; their blocks
// are written back when it ends.
void AddCreatedScriptActor(Actor* actor);
// Number of Execute calls in progress.
int ScriptNestingDepth();

// Installs the action-script entries of the actors and the loader's entries
// for scripts of old game files.
void InstallScriptHooks();

#endif
