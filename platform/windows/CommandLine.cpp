// Command-line splitting.
#include "platform/windows/CommandLine.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Used in two passes: without argv it only counts and leaves the text unchanged, then with argv it
// writes the zero bytes. For the text a "b c"d it gives three arguments, a, b c and d: the closing
// quote ends the quoted one even with no blank after it.
int SplitCommandLine(char* text, char** argv) {
  int count = 0;
  char* p = text;
  while (*p) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    char* start;
    if (*p == '"') {
      ++p;
      if (!*p) break;  // a lone quote at the end counts nothing
      start = p;
      while (*p && *p != '"') ++p;
    } else {
      start = p;
      while (*p && !IsBlank(*p)) ++p;
    }
    if (argv) argv[count] = start;
    ++count;
    // Without argv the end is not overwritten, so the counting pass leaves the text whole for the
    // pass that fills argv.
    if (*p) {
      if (argv) *p = '\0';
      ++p;
    }
  }
  if (argv) argv[count] = nullptr;
  return count;
}

CommandLineArguments::CommandLineArguments(const char* line) {
  const size_t length = line ? std::strlen(line) : 0;
  text_.assign(line ? line : "", (line ? line : "") + length);
  // The splitter stops at a zero byte, and the copied range holds none.
  text_.push_back('\0');
  // The counting pass sizes the vector, plus one entry for the closing null.
  arguments_.resize(size_t(SplitCommandLine(text_.data(), nullptr)) + 1);
  SplitCommandLine(text_.data(), arguments_.data());
}
