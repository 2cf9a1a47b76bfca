// The desktop player's command line as one text, split into arguments the
// way the desktop's own entry point does: arguments are separated by white
// space; a double quote starts an argument that runs to the next double
// quote (or the end), so quoted arguments may hold blanks. There is no
// escape character: a quote in the middle of an unquoted word is part of it.
#ifndef TVK_PLATFORM_WINDOWS_COMMANDLINE_H
#define TVK_PLATFORM_WINDOWS_COMMANDLINE_H

#include <vector>

// Splits text in place: with argv, each argument's end becomes a zero byte
// and argv receives the argument starts followed by a null entry (argv needs
// count + 1 entries; call once without argv to count). Returns the count.
int SplitCommandLine(char* text, char** argv);

// A command line split into arguments that it owns: the copy of the text
// and the argument vector live exactly as long as the object.
class CommandLineArguments {
 public:
  // A copy of line, split. A null line gives no arguments.
  explicit CommandLineArguments(const char* line);

  int Count() const { return int(arguments_.size()) - 1; }
  // Count() arguments followed by a null entry.
  char** Vector() { return arguments_.data(); }

 private:
  std::vector<char> text_;
  std::vector<char*> arguments_;
};

#endif
