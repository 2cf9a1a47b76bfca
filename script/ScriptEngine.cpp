// ScriptEngine: start-up, prelude, messages and symbol removal.
#include "script/ScriptEngine.h"

#include <cctype>
#include <cstring>

#include "actors/stActorVars.h"
#include "game/ScriptLoadHooks.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "script/ActorVariables.h"
#include "script/GameBuiltins.h"
#include "script/ScriptOutput.h"
#include "script/ScriptPrelude.h"

namespace {

const double kPI = 3.141592653589793;
// Longest name the interpreter's lexer keeps whole.
const size_t kLongestIdentifier = 255;

// Set at the top of InitScriptEngine, before any start-up step runs, so a call made again while
// start-up is still under way returns at once; nothing ever clears it.
bool started = false;

ScriptOutput& Output() {
  static ScriptOutput* output = new ScriptOutput;  // lives as long as the process
  return *output;
}

// {=== Engine variables: one block of script memory bound into scripts.
struct stEngineCells {
  int32_t frame;              // 0
  int32_t realFps;            // 4
  int32_t xmouse;             // 8
  int32_t ymouse;             // 12
  int32_t conditionalResult;  // 16
  // Five ints fill bytes 0 to 19, this filler takes 20 to 23, so musicvol sits on the 8-byte
  // boundary at 24 and the block totals 32.
  int32_t padding;            // 20
  double musicvol;            // 24
};
// The prelude declares each engine name at the block's address plus its offsetof, so the host
// fields and the script names share bytes only while this layout holds.
static_assert(sizeof(stEngineCells) == 32, "engine cells keep their script layout");

// The same bytes seen twice: cells is the host pointer the accessors write through, address is
// where scripts find them in script memory.
struct stEngineStorage {
  stEngineCells* cells;
  script_addr_t address;
};

stEngineStorage MakeEngineStorage() {
  stEngineStorage storage = {0, 0};
  storage.cells = static_cast<stEngineCells*>(script_bind_host_variable(sizeof(stEngineCells), &storage.address));
  if (!storage.cells) {
    // Without script memory nothing can run scripts; the host still needs
    // somewhere to write.
    tvkLog(TVK_LOG_ERROR, "SCRIPT", "no script memory for the engine variables");
    // With the fallback, address stays 0, so DeclareEngineVariables declares nothing and
    // ScriptEngineVariableAddress answers 0, while the host accessors still have cells to write.
    static stEngineCells fallback;
    storage.cells = &fallback;
  }
  return storage;
}

stEngineStorage& Engine() {
  // Bound on the first call from any engine accessor or from DeclareEngineVariables; later calls
  // reuse the same storage.
  static stEngineStorage storage = MakeEngineStorage();
  return storage;
}
// }===

// {=== Shared blocks
script_addr_t defaultBlock = 0;
script_addr_t invalidBlock = 0;
// All three are 0 until AllocateSharedBlocks runs; ResizeSharedActorBlocks zeroes defaultBlock and
// invalidBlock but leaves initialBlock's bytes alone.
script_addr_t initialBlock = 0;

void FillInvalidActorBlock() {
  // Only the built-in part is cleared and named; when script memory cannot map those bytes, the
  // block is left as it is.
  unsigned char* bytes = static_cast<unsigned char*>(script_translate(invalidBlock, stActorVars::kBuiltInSize));
  if (!bytes) return;
  memset(bytes, 0, stActorVars::kBuiltInSize);
  stActorVars* vars = stActorVars::At(invalidBlock);
  vars->SetName("invalid actor");
  vars->cloneindex = -1;
}

// Moves a shared block to a new size; a block that cannot grow is kept.
script_addr_t ResizedBlock(script_addr_t block, int size) {
  // A block never allocated gets a fresh one of the new size; a failed resize keeps the old block
  // at its old size.
  if (!block) return stActorVars::Allocate(size);
  script_addr_t moved = stActorVars::Resize(block, int(script_memory().block_size(block)), size);
  return moved ? moved : block;
}

void ZeroBlock(script_addr_t block) {
  uint32_t size = script_memory().block_size(block);
  // A block whose size reads 0 is not translated, so nothing is written.
  void* bytes = size ? script_translate(block, size) : 0;
  if (bytes) memset(bytes, 0, size);
}
// }===

void DefineNumberMacro(const char* name, long value) {
  // NAME=VALUE; names come from the prelude's own tables.
  std::string text = std::string(name) + "=" + std::to_string(value);
  // For name X and value -3 the macro text is "X=-3".
  interp_define_macro(text.c_str());
}

void DefineMacros(const std::vector<stPreludeMacro>& macros) {
  for (const stPreludeMacro& macro : macros) DefineNumberMacro(macro.name.c_str(), macro.value);
}

void DeclareTexts(const std::vector<const char*>& texts) {
  // Passing the text through "%s" keeps any percent sign in a prototype from being read as a
  // format.
  for (const char* text : texts) interp_compile_format("%s", text);
}

// Registers each builtin of a table, then declares its prototype.
void RegisterBuiltinTable(const script_lib_entry_t* table, int count) {
  // A null table or a count of 0 registers nothing; an entry without a prototype is registered but
  // not declared.
  for (int i = 0; table && i < count; ++i) {
    interp_add_builtin(table[i].name, table[i].function);
    if (table[i].prototype) interp_compile_format("%s", table[i].prototype);
  }
}

void RegisterGameBuiltins() {
  int count = 0;
  const script_lib_entry_t* table = GameBuiltinTable(&count);
  RegisterBuiltinTable(table, count);
}

void RegisterMathCanvasBuiltins() {
  int count = 0;
  const script_lib_entry_t* table = MathCanvasBuiltinTable(&count);
  RegisterBuiltinTable(table, count);
}

void DeclareEngineVariables() {
  const stEngineStorage& engine = Engine();
  // When binding failed the engine names stay undeclared, so scripts that use them do not compile.
  if (!engine.address) return;
  static const struct {
    const char* type;
    const char* name;
    uint32_t offset;
  } kVariables[] = {
      {"int", "frame", offsetof(stEngineCells, frame)},
      {"int", "real_fps", offsetof(stEngineCells, realFps)},
      {"int", "xmouse", offsetof(stEngineCells, xmouse)},
      {"int", "ymouse", offsetof(stEngineCells, ymouse)},
      {"double", "musicvol", offsetof(stEngineCells, musicvol)},
      {"int", "conditionalResult", offsetof(stEngineCells, conditionalResult)},
  };
  // Each line places a variable at a fixed address: with the block at 4096, xmouse becomes "int
  // xmouse @ 4104;" and musicvol "double musicvol @ 4120;".
  for (const auto& variable : kVariables)
    interp_compile_format("%s %s @ %ld;", variable.type, variable.name, long(engine.address + variable.offset));
}

// {=== Host hooks of the virtual machine: nothing to do on any of them.
void ScriptHookStartRun(interp::script_env_t*) {}
void ScriptHookEnterFunction(const char*) {}
void ScriptHookLeaveFunction() {}
// Every builtin call is allowed, and crash cleanup always reports 0.
int ScriptHookGuardBuiltinCall(builtin_fn) { return 1; }
int ScriptHookCrashCleanup() { return 0; }

void InstallHostHooks() {
  // Value-initialised, so any hook not set below stays null.
  vm_hooks_t hooks = {};
  hooks.start_run = ScriptHookStartRun;
  hooks.enter_function = ScriptHookEnterFunction;
  hooks.leave_function = ScriptHookLeaveFunction;
  hooks.guard_builtin_call = ScriptHookGuardBuiltinCall;
  hooks.crash_cleanup = ScriptHookCrashCleanup;
  interp_set_hooks(hooks);
}
// }===

void AllocateSharedBlocks() {
  // All three blocks take the current actor block size, and the invalid block is filled only after
  // it exists.
  int size = stActorVars::BlockSize();
  defaultBlock = stActorVars::Allocate(size);
  invalidBlock = stActorVars::Allocate(size);
  initialBlock = stActorVars::Allocate(size);
  FillInvalidActorBlock();
}

}  // namespace

void InitScriptEngine() {
  if (started) return;
  started = true;
  // Order matters below: memory and the message callback come before the first compile, so prelude
  // messages reach the script output.
  interp_forget_captured_code();
  SetScriptTopLevelRuns(false);
  AllocateSharedBlocks();
  interp_start();
  interp_set_message_callback(ScriptMessageCallback);
  InstallHostHooks();
  interp_define_macro("true=1");
  interp_define_macro("false=0");
  interp_compile_format("unsigned long tvkMaxGameMem @ %ld;", long(interp_memory_ceiling_address()));
  interp_compile_format("const double PI=%f;", kPI);
  // Constant macros are defined before the actor and time structure texts are compiled.
  DefineMacros(PreludeConstantMacros());
  interp_compile_format("%s%s", ActorStructHead(), ActorStructTail());
  interp_compile_format("%s", TimeStructText());
  DefineMacros(PreludeKeyMacros());
  RegisterGameBuiltins();
  DeclareEngineVariables();
  DeclareActorVariables();
  RegisterScriptLibrary();
  // The prelude above comes before the saved marks; the actor builtins and what
  // CatchUpWithLoadedGame adds come after them.
  interp_save_reset_marks();
  RegisterActorBuiltins();
  CatchUpWithLoadedGame();
}

bool ScriptEngineStarted() { return started; }

void InstallScriptEngine() {
  // The interpreter itself starts on first need (the first script, actor
  // variable or named actor), so that a player that never meets a script
  // never compiles its prelude. (Script memory's address space is reserved
  // earlier, by the first actor's variable blocks: address space only.)
  InstallActorVariableHooks();
  // Starts from the current hooks so only clearFinished changes and the other entries survive.
  ScriptLoadHooks hooks = CurrentScriptLoadHooks();
  hooks.clearFinished = ScriptClearHook;
  SetScriptLoadHooks(hooks);
}

// Every interpreter message is appended; nothing is dropped here.
void ScriptMessageCallback(const char* text) { Output().Add(text); }

tvkString& GetScriptOutput() { return Output().Text(); }

void ClearScriptMessages() { Output().Clear(); }

ScriptOutput::Summary SummarizeScriptOutput(size_t room) { return Output().SummaryWithin(room); }

bool IsScriptIdentifier(const char* name) {
  // Null, an empty name or a first character that is not a letter or underscore fails; the
  // unsigned char cast keeps ctype defined for high bytes.
  if (!name || !(isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  size_t length = 1;
  for (const char* p = name + 1; *p; ++p, ++length)
    if (!(isalnum(static_cast<unsigned char>(*p)) || *p == '_')) return false;
  // "a1_" (length 3) passes, "2x" and "a-b" fail, and so does any name longer than 255 or reserved
  // by the interpreter.
  return length <= kLongestIdentifier && !interp_is_reserved_word(name);
}

void RemoveScriptSymbol(const char* name, bool alsoMacro) {
  // Only identifiers can name symbols or macros; anything else is never
  // pasted into the command text.
  if (!IsScriptIdentifier(name)) return;
  // Structure tags (stActorVars, the measuring structure) go the same way.
  if (interp_symbol_declared(name) || interp_tag_declared(name)) {
    // A declared symbol or tag is removed by the ":rm" command and the macro step is skipped even
    // when alsoMacro is set.
    interp_compile_format(":rm %s", name);
    return;
  }
  if (!alsoMacro) return;
  // Reached only when the name is neither a symbol nor a tag.
  interp_remove_macro(name);
}

void RegisterScriptLibrary() {
  interp_register_library();
  RegisterMathCanvasBuiltins();
  interp_define_macro("HUGE_VAL=1.0e38");
  DeclareTexts(MathPrototypes());
  DeclareTexts(StdlibPrototypes());
  DefineMacros(PreludeLibraryMacros());
  // Sized by the interpreter, so scripts can hold FILE objects: for a size of 48 the text is
  // "typedef struct { char dummy[48]; } FILE;".
  interp_compile_format("typedef struct { char dummy[%ld]; } FILE;", long(interp_stdio_file_struct_size()));
  DeclareTexts(StdioPrototypes());
  DeclareTexts(StringPrototypes());
}

void RegisterActorBuiltins() {
  int count = 0;
  const script_lib_entry_t* table = ActorBuiltinTable(&count);
  for (int i = 0; table && i < count; ++i) {
    // An earlier symbol of the same name is removed so the builtin takes its place; a macro of
    // that name is kept.
    RemoveScriptSymbol(table[i].name, false);
    interp_add_builtin(table[i].name, table[i].function);
    if (table[i].prototype) interp_compile_format("%s", table[i].prototype);
  }
}

// Returns its argument unchanged.
int ScriptClearHook(int value) { return value; }

script_addr_t DefaultActorBlock() { return defaultBlock; }
script_addr_t InvalidActorBlock() { return invalidBlock; }
script_addr_t InitialActorBlock() { return initialBlock; }

void ResizeSharedActorBlocks(int size) {
  defaultBlock = ResizedBlock(defaultBlock, size);
  invalidBlock = ResizedBlock(invalidBlock, size);
  initialBlock = ResizedBlock(initialBlock, size);
  // The default and invalid blocks are cleared after moving, and the invalid block gets its name
  // and clone index back.
  ZeroBlock(defaultBlock);
  ZeroBlock(invalidBlock);
  FillInvalidActorBlock();
}

double ScriptPI() { return kPI; }

// References into script memory, so a host write is what scripts then read through the declared
// name.
int32_t& ScriptFrame() { return Engine().cells->frame; }
int32_t& ScriptRealFps() { return Engine().cells->realFps; }
int32_t& ScriptXMouse() { return Engine().cells->xmouse; }
int32_t& ScriptYMouse() { return Engine().cells->ymouse; }
double& ScriptMusicVolume() { return Engine().cells->musicvol; }
int32_t& ScriptConditionalResult() { return Engine().cells->conditionalResult; }

script_addr_t ScriptEngineVariableAddress(const char* name) {
  const stEngineStorage& engine = Engine();
  // Nothing to point at when binding failed, or when no name is given.
  if (!engine.address || !name) return 0;
  static const struct {
    const char* name;
    uint32_t offset;
  } kOffsets[] = {
      {"frame", offsetof(stEngineCells, frame)},
      {"real_fps", offsetof(stEngineCells, realFps)},
      {"xmouse", offsetof(stEngineCells, xmouse)},
      {"ymouse", offsetof(stEngineCells, ymouse)},
      {"musicvol", offsetof(stEngineCells, musicvol)},
      {"conditionalResult", offsetof(stEngineCells, conditionalResult)},
  };
  // Exact name match: "musicvol" gives the block address plus 24, an unknown name falls through to
  // 0.
  for (const auto& entry : kOffsets)
    if (strcmp(entry.name, name) == 0) return engine.address + entry.offset;
  return 0;
}

void SetScriptTopLevelRuns(bool run) { interp_set_top_level_runs(run); }
bool ScriptTopLevelRuns() { return interp_top_level_runs(); }
