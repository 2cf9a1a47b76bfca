// Reading a game builtin's arguments: numbers straight from the argument
// cells, texts copied out of script memory (an executor may run scripts
// that change the script's buffers before it is done with a name), and
// values stored back through the pointers a script passes.
#ifndef TVK_SCRIPT_BUILTINARGUMENTS_H
#define TVK_SCRIPT_BUILTINARGUMENTS_H

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/StoredString.h"
#include "interpreter/script_embedding.h"

// The longest name that can name anything, so that a longer one is refused
// after that many bytes however long it runs on. Game data stores the names
// of actors, animations, paths, timers, groups and sounds with a 16-bit
// count; a clone's name adds a dot and an index of at most 11 characters.
constexpr uint32_t kLongestGameName = uint32_t(kMaxStoredLength) + 12;
// No file name is longer than a path may be.
constexpr uint32_t kLongestFileName = PATH_MAX - 1;
// A text that may run to any length.
constexpr uint32_t kAnyTextLength = UINT32_MAX;

// A text argument: null for a null or unreachable pointer, for a text with
// no terminator inside its area and for one longer than `longest` (each
// refused with a logged warning naming the builtin).
class TextArgument {
 public:
  TextArgument(const script_args_t& args, int index, const char* builtinName, uint32_t longest = kAnyTextLength);
  // The text, or null.
  const char* get() const { return present_ ? text_.c_str() : nullptr; }
  // A pointer was given but its text refused (a null pointer is not).
  bool refused() const { return refused_; }

 private:
  std::string text_;
  bool present_;
  bool refused_ = false;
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
  // The name of something of the game's (an actor, a clone, an animation, a
  // path, a timer, a sound, an image).
  TextArgument Name(int index) const { return TextArgument(args_, index, builtin_, kLongestGameName); }
  TextArgument FileName(int index) const { return TextArgument(args_, index, builtin_, kLongestFileName); }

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
