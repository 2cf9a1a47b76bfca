// Reading a game builtin's arguments: numbers straight from the argument
// cells, texts copied out of script memory (an executor may run scripts
// that change the script's buffers before it is done with a name), and
// values stored back through the pointers a script passes.
#ifndef TVK_SCRIPT_BUILTINARGUMENTS_H
#define TVK_SCRIPT_BUILTINARGUMENTS_H

#include <cstdint>
#include <string>

#include "interpreter/script_embedding.h"

// A text argument: null for a null or unreachable pointer and for a text
// with no terminator inside its area (refused with a logged warning naming
// the builtin).
class TextArgument {
 public:
  TextArgument(const script_args_t& args, int index, const char* builtinName);
  // The text, or null.
  const char* get() const { return present_ ? text_.c_str() : nullptr; }

 private:
  std::string text_;
  bool present_;
};

// The arguments of the builtin call in progress, with readers by kind; the
// builtin's name goes into the warnings about refused texts.
class BuiltinCall {
 public:
  explicit BuiltinCall(const char* builtinName)
      : args_(script_args_t::current()), builtin_(builtinName) {}
  int32_t Int(int index) const { return args_.int_at(index); }
  double Double(int index) const { return args_.double_at(index); }
  ptr_t Pointer(int index) const { return args_.pointer_at(index); }
  TextArgument Text(int index) const { return TextArgument(args_, index, builtin_); }

 private:
  script_args_t args_;
  const char* builtin_;
};

// Whole-number conversion of a double that saturates at the int range (NaN
// gives 0) instead of being undefined.
int32_t TruncateToInt(double value);

// Reads and writes an int or a double through a script pointer; false (and
// nothing written) when the pointer's area does not hold the value.
bool ReadScriptInt(const ptr_t& pointer, int32_t* value);
bool WriteScriptInt(const ptr_t& pointer, int32_t value);
bool ReadScriptDouble(const ptr_t& pointer, double* value);
bool WriteScriptDouble(const ptr_t& pointer, double value);

// Result cells.
val_t IntResult(int32_t value);
val_t DoubleResult(double value);
val_t NullPointerResult();

#endif
