#include "script/CompileWarnings.h"

#include <cstring>
#include <unordered_set>

#include "foundation/tvkString.h"
#include "platform/tvkLog.h"

namespace {

// Built on first use and never destroyed: texts may compile while the
// process ends.
std::unordered_set<uint64_t>& Reported() {
  static std::unordered_set<uint64_t>* reported = new std::unordered_set<uint64_t>;
  return *reported;
}

// FNV-1a over the bytes, with a zero byte between the parts so that no
// two splits of the same bytes meet.
uint64_t Mix(uint64_t hash, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return (hash ^ 0u) * 1099511628211ull;
}

}  // namespace

uint64_t CompileWarnings::Fingerprint(const char* what, const tvkString& text,
                                      const tvkString& warnings) {
  tvkString textCopy(text), warningsCopy(warnings);
  const char* textChars = textCopy.GetCharBuf();
  const char* warningChars = warningsCopy.GetCharBuf();
  uint64_t hash = 14695981039346656037ull;
  hash = Mix(hash, what, strlen(what));
  hash = Mix(hash, textChars ? textChars : "", textChars ? strlen(textChars) : 0);
  return Mix(hash, warningChars ? warningChars : "", warningChars ? strlen(warningChars) : 0);
}

void CompileWarnings::Report(const char* what, const tvkString& name, const tvkString& text,
                             const tvkString& warnings) {
  if (warnings.length == 0) return;
  if (!Reported().insert(Fingerprint(what, text, warnings)).second) return;
  tvkString nameCopy(name), warningsCopy(warnings);
  const char* nameChars = nameCopy.GetCharBuf();
  // Said once a text: every text with warnings is named, however many.
  tvkLogGameDataScope onceAText;
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "the %s \"%s\" compiles with warnings:\n%s", what,
         nameChars ? nameChars : "", warningsCopy.GetCharBuf());
}

void CompileWarnings::Forget() { Reported().clear(); }
