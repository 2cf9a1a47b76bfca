// The global script code store.
//
// A compilation's failure is judged by the interpreter's own answer (a text
// with an error is refused and rolled back), never by looking for the word
// "Error" in its messages: a warning may quote any text.
#include "script/GenericScript.h"

#include "actors/LoadStopPoll.h"
#include "foundation/GlSList.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "game/GameControl.h"
#include "game/ScriptLoadHooks.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "script/CompileWarnings.h"
#include "script/ScriptEngine.h"

namespace {

typedef GlMap<tvkString, stGenericCode, GlStringHash> CodeMap;
typedef GlMap<tvkString, unsigned char, GlStringHash> PrototypeSet;

struct StoreState {
  CodeMap codes{64, 60};
  GlGrowArray<tvkString> deferredDeclarations;
  GlSList<stNameCode> deferredCodes;
  tvkString output;
  // The code that receives reported prototypes; null outside compilations
  // made here.
  stGenericCode* current = nullptr;
  // Set once a prototype was reported since the codes were last cleared:
  // until then no code holds one, and declaring them all (before every code
  // compiled) would walk every code for nothing.
  bool prototypesHeld = false;
  // A quit stopped the deferred compilation part-way: the global code is
  // incomplete until the next game's, and scripts failing against it say
  // nothing false.
  bool deferredStopped = false;
};

// Built on first use and never destroyed: scripts may be removed while the
// process ends.
StoreState& State() {
  static StoreState* state = new StoreState;
  return *state;
}

const char* Narrow(const tvkString& text, tvkString* holder) {
  *holder = text;
  return holder->GetCharBuf();
}

// Compiles a text as a source of that name with prototypes going to code;
// true when the interpreter reported an error (the text is then rolled back).
bool CompileNamed(const tvkString& text, const tvkString& name, stGenericCode* code) {
  tvkString textCopy, nameCopy;
  State().current = code;
  int status = interp_compile_named(Narrow(text, &textCopy), Narrow(name, &nameCopy));
  State().current = nullptr;
  return status != 0;
}

void RunAnonymous(const tvkString& text) {
  tvkString copy;
  interp_compile(Narrow(text, &copy));
}

void CopyPrototypes(const PrototypeSet& from, PrototypeSet* to) {
  GlMapIterator<tvkString, unsigned char, GlStringHash> it(from);
  for (it.Begin(); !it.Done(); it.Next()) to->Remove(it.Key()), to->Add(it.Key(), 1);
}

// A game may bring tens of thousands: a quit request that ends the game
// stops them between two (the game is not played on).
void RunDeclarations(const GlGrowArray<tvkString>& declarations, LoadStopPoll& stop) {
  for (int i = 0; i < declarations.Count() && !stop.QuitRequested(); ++i) {
    ClearScriptMessages();
    RunAnonymous(declarations[i]);
  }
  ClearScriptMessages();
}

bool IsStandaloneGame() {
  GameControl* game = TheGameControl();
  return game && game->IsStandalone();
}

}  // namespace

stGenericCode& stGenericCode::operator=(const stGenericCode& other) {
  if (this == &other) return *this;
  text = other.text;
  prototypes.Clear();
  CopyPrototypes(other.prototypes, &prototypes);
  hasErrors = other.hasErrors;
  return *this;
}

bool GenericScript::Add(const tvkString& text, const tvkString& name, bool keepOnError) {
  StoreState& state = State();
  stGenericCode collected;
  bool replacing = state.codes.Find(name) != nullptr;
  if (replacing) RemoveSymbols(name, true);
  DeclareAllPrototypes();
  ClearScriptMessages();
  bool errors = CompileNamed(text, name, &collected);
  state.output = GetScriptOutput();
  if (errors) {
    // Said here, or the author meets only the undeclared names of the action
    // scripts that use this code, never the reason; once a code as the game
    // loads, so each is named, however many.
    tvkLogGameDataScope onceACode;
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "the global code \"%s\" does not compile:\n%s", tvkString(name).GetCharBuf(),
           tvkString(state.output).GetCharBuf());
    // Nothing of a failed text stays; a replaced code comes back unless the
    // failed one is to be kept (then the name holds no symbols).
    RemoveSymbols(name, true);
    if (!keepOnError) {
      if (replacing) CompileStored(name);
      return false;
    }
  }
  // A text that compiled keeps its symbols, warnings or not; its author
  // hears of the warnings. A failed one defined nothing: its prototypes
  // would declare functions without bodies.
  if (!errors) CompileWarnings::Report("global code", name, text, state.output);
  Store(text, name, errors ? 1 : 0);
  stGenericCode* stored = state.codes.Find(name);
  if (stored && !errors) CopyPrototypes(collected.prototypes, &stored->prototypes);
  return true;
}

bool GenericScript::Load(tvkRWops* stream, bool append) {
  GameControl* game = TheGameControl();
  uint32_t version = game ? game->gameFileVersion : 0;
  std::vector<tvkString> declarations;
  std::vector<stNameCode> codes;
  uint16_t codeCount = 0, declarationCount = 0;
  bool ok = StreamReadLE16(stream, &codeCount);
  if (ok && version > 33) ok = StreamReadLE16(stream, &declarationCount);
  for (int i = 0; ok && i < declarationCount; ++i) {
    tvkString text;
    ok = ReadStreamString(stream, text);
    if (ok) declarations.push_back(text);
  }
  for (int i = 0; ok && i < codeCount; ++i) {
    stNameCode code;
    ok = ReadStreamString(stream, code.name) && ReadStreamString(stream, code.text);
    if (ok) codes.push_back(code);
  }
  if (!ok) tvkLog(TVK_LOG_WARNING, "SCRIPT", "the global code block is cut short; %d of %d codes read",
                  int(codes.size()), int(codeCount));
  LoadTexts(declarations, codes, append);
  return ok;
}

void GenericScript::LoadTexts(const std::vector<tvkString>& declarations, const std::vector<stNameCode>& codes,
                              bool append) {
  StoreState& state = State();
  if (!append) {
    RemoveAll();
    state.deferredCodes.Clear();
    state.deferredDeclarations.Clear();
  }
  bool standalone = IsStandaloneGame();
  for (const tvkString& text : declarations) {
    if (standalone) {
      state.deferredDeclarations.PushBack(text);
    } else {
      ClearScriptMessages();
      RunAnonymous(text);
    }
  }
  ClearScriptMessages();
  for (const stNameCode& code : codes) {
    if (standalone) state.deferredCodes.PushBack(code);
    else GenericScript().Add(code.text, code.name, true);
  }
}

bool GenericScript::CompileDeferred() {
  StoreState& state = State();
  if (state.deferredStopped) return false;
  if (state.deferredCodes.Empty()) return true;
  RemoveAll();
  GlGrowArray<tvkString> declarations = state.deferredDeclarations;
  GlSList<stNameCode> codes = state.deferredCodes;
  // Emptied first: one load leads to at most one deferred compilation, also
  // when a code's compilation asks for it again.
  state.deferredDeclarations.Clear();
  state.deferredCodes.Clear();
  LoadStopPoll stop;
  RunDeclarations(declarations, stop);
  GlSListIterator<stNameCode> it(codes);
  for (it.Begin(); !it.Done(); it.Next()) {
    if (stop.QuitRequested()) {
      state.deferredStopped = true;
      return false;
    }
    GenericScript().Add(it.Current().text, it.Current().name, true);
  }
  return true;
}

void GenericScript::RemoveAll() {
  StoreState& state = State();
  GlGrowArray<tvkString> names;
  GlMapIterator<tvkString, stGenericCode, GlStringHash> it(state.codes);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Key().length != 0) names.PushBack(it.Key());
  // All in one go: one at a time, each name's removal walked what every
  // other still held.
  GlGrowArray<const char*> sources;
  for (int i = 0; i < names.Count(); ++i) sources.PushBack(names[i].GetCharBuf());
  if (sources.Count() == names.Count())
    interp_forget_sources(sources.Count() ? &sources[0] : nullptr, uint32_t(sources.Count()));
  else
    for (int i = 0; i < names.Count(); ++i) RemoveSymbols(names[i], false);
  state.codes.Clear();
  state.prototypesHeld = false;
  state.deferredStopped = false;
}

void GenericScript::RemoveSymbols(const tvkString& name, bool clearPrototypes) {
  if (name.length == 0) return;
  tvkString copy(name);
  const char* source = copy.GetCharBuf();
  interp_forget_source(source);
  if (!clearPrototypes) return;
  if (stGenericCode* code = State().codes.Find(name)) code->prototypes.Clear();
}

void GenericScript::RecordPrototype(const char* text) {
  stGenericCode* code = State().current;
  if (!code || !text) return;
  tvkString prototype(text);
  if (!code->prototypes.Find(prototype)) code->prototypes.Add(prototype, 1);
  State().prototypesHeld = true;
}

void GenericScript::DeclareAllPrototypes() {
  if (!State().prototypesHeld) {
    ClearScriptMessages();
    return;
  }
  GlGrowArray<tvkString> prototypes;
  GlMapIterator<tvkString, stGenericCode, GlStringHash> code(State().codes);
  for (code.Begin(); !code.Done(); code.Next()) {
    GlMapIterator<tvkString, unsigned char, GlStringHash> it(code.Value().prototypes);
    for (it.Begin(); !it.Done(); it.Next()) prototypes.PushBack(it.Key());
  }
  for (int i = 0; i < prototypes.Count(); ++i) {
    ClearScriptMessages();
    RunAnonymous(prototypes[i]);
  }
  ClearScriptMessages();
}

void GenericScript::CompileStored(const tvkString& name) {
  stGenericCode* code = State().codes.Find(name);
  if (!code) return;
  tvkString text = code->text;
  CompileNamed(text, name, code);
}

void GenericScript::Store(const tvkString& text, const tvkString& name, unsigned char hasErrors) {
  CodeMap& codes = State().codes;
  codes.Remove(name);
  codes.Add(name, stGenericCode(text, hasErrors));
}

unsigned char GenericScript::HasErrors(const tvkString& name) {
  const stGenericCode* code = State().codes.Find(name);
  return code ? code->hasErrors : 0;
}

const stGenericCode* GenericScript::Find(const tvkString& name) { return State().codes.Find(name); }
int GenericScript::StoredCount() { return State().codes.numItems; }
int GenericScript::DeferredCodeCount() { return State().deferredCodes.Count(); }
int GenericScript::DeferredDeclarationCount() { return State().deferredDeclarations.Count(); }
const tvkString& GenericScript::LastOutput() { return State().output; }

namespace {

// Prototypes are kept only while a game is edited, never in play nor in a
// standalone game.
void PrototypeReported(const char* prototype) {
  if (!InGameModeNow() && !IsStandaloneNow()) GenericScript::RecordPrototype(prototype);
}

void GlobalCodeRead(const std::vector<tvkString>& declarations, const std::vector<stPendingScriptText>& codes,
                    bool appending) {
  std::vector<stNameCode> named;
  for (const stPendingScriptText& code : codes) named.push_back(stNameCode{code.name, code.text});
  GenericScript::LoadTexts(declarations, named, appending);
}

}  // namespace

void InstallGenericScriptHooks() {
  ScriptLoadHooks hooks = CurrentScriptLoadHooks();
  hooks.globalCodeRead = GlobalCodeRead;
  hooks.gameCleared = GenericScript::RemoveAll;
  SetScriptLoadHooks(hooks);
  interp_set_function_prototype_reporter(PrototypeReported);
}
