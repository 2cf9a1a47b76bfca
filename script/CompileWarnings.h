// CompileWarnings: what the interpreter warned of in a game's text that
// compiled (a global code or an action script), said to the game's author
// at the log's warning level.
//
// A text is compiled again on every load of its game, and an action script
// also when its global code comes later or its condition form fails; the
// author hears each text's warnings once, not once a compilation. Only a
// fingerprint of each reported text and its warnings is kept.
//
// Main thread only.
#ifndef TVK_SCRIPT_COMPILEWARNINGS_H
#define TVK_SCRIPT_COMPILEWARNINGS_H

#include <cstdint>

class tvkString;

class CompileWarnings {
 public:
  // Logs the warnings of a text that compiled, unless this text with these
  // warnings was reported before. `what` names the kind of text ("global
  // code", "script"); nothing is logged when there are no warnings.
  static void Report(const char* what, const tvkString& name, const tvkString& text,
                     const tvkString& warnings);
  // Forgets what was reported (for tests that play several games).
  static void Forget();

 private:
  static uint64_t Fingerprint(const char* what, const tvkString& text, const tvkString& warnings);
};

#endif
