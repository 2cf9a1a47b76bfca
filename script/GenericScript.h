// The game's global script code: named C texts (functions, variables,
// macros) that every action script may use. Each text compiles into the
// interpreter as a source of its own name, so that everything it defined
// can be taken out again by that name when the code is replaced or the game
// cleared. The prototypes of the functions each code defines are kept, so
// that the code compiled next can call functions of the others.
//
// A standalone (packed) game does not compile its global code when it
// loads: the texts wait until an action script first fails to compile
// (LoadScriptOnDemand calls CompileDeferred).
//
// All state is process-wide; main thread only, not re-entrant.
#ifndef TVK_SCRIPT_GENERICSCRIPT_H
#define TVK_SCRIPT_GENERICSCRIPT_H

#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

struct tvkRWops;

// One stored code: its text, the prototypes of the functions it defines and
// whether its compilation reported an error.
struct stGenericCode {
  stGenericCode() : prototypes(64, 60) {}
  stGenericCode(const tvkString& codeText, unsigned char errors)
      : text(codeText), prototypes(64, 60), hasErrors(errors) {}
  stGenericCode(const stGenericCode& other) : prototypes(64, 60) { *this = other; }
  virtual ~stGenericCode() {}
  stGenericCode& operator=(const stGenericCode& other);

  tvkString text;
  GlMap<tvkString, unsigned char, GlStringHash> prototypes;  // value always 1
  unsigned char hasErrors = 0;
};

// A global code waiting for a standalone game's deferred compilation.
struct stNameCode {
  tvkString name;
  tvkString text;
};

class GenericScript {
 public:
  virtual ~GenericScript() {}

  // Compiles the text as a source named after the code and stores it. A
  // replacement first takes the old code out. With errors and keepOnError
  // false nothing is stored (a replaced code is compiled back) and the
  // result is false; otherwise the code is stored with its error flag.
  bool Add(const tvkString& text, const tvkString& name, bool keepOnError);

  // Reads the global-code block of the game stream (the game-file version
  // and the standalone flag come from the controller) and hands it to
  // LoadTexts. False when the block is cut short (what was read is used).
  static bool Load(tvkRWops* stream, bool append);
  // The block's texts: declarations (run anonymously) and codes in stream
  // order. Unless appending, the stored codes go first. A standalone game
  // only keeps them for CompileDeferred.
  static void LoadTexts(const std::vector<tvkString>& declarations, const std::vector<stNameCode>& codes,
                        bool append);
  // Compiles what a standalone game's load kept (nothing when no code is
  // pending); both lists end empty. False when a quit that ends the game
  // stopped it part-way, now or before (until the codes are removed): the
  // global code is incomplete, and what fails against it fails for that.
  static bool CompileDeferred();

  static void RemoveAll();
  // Takes what the named source defined out of the interpreter; optionally
  // empties the code's prototype set. An empty name does nothing.
  static void RemoveSymbols(const tvkString& name, bool clearPrototypes);
  // Adds a prototype text to the code being compiled (none outside Add and
  // CompileStored).
  static void RecordPrototype(const char* text);
  static void DeclareAllPrototypes();
  static void CompileStored(const tvkString& name);
  static void Store(const tvkString& text, const tvkString& name, unsigned char hasErrors);
  // The code's error flag; 0 when no code of that name is stored.
  static unsigned char HasErrors(const tvkString& name);

  // {=== Inspection (tests, tools)
  static const stGenericCode* Find(const tvkString& name);
  static int StoredCount();
  static int DeferredCodeCount();
  static int DeferredDeclarationCount();
  // The script output of the last compilation Add made.
  static const tvkString& LastOutput();
  // }===
};

// Installs the game loader's and the declaration compiler's entries.
void InstallGenericScriptHooks();

#endif
