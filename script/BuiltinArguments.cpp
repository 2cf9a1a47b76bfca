// Argument reading shared by the game builtins.
#include "script/BuiltinArguments.h"

#include <cmath>
#include <cstring>

#include "platform/tvkLog.h"

// How much of a refused name a warning shows.
const int kShownNameCharacters = 40;

// A null pointer returns here with both present_ and refused_ false, so get() is null but
// refused() is not set. Otherwise the text is read no further than `longest` bytes, and one of two
// warnings is logged before the refusal.
TextArgument::TextArgument(const script_args_t& args, int index, const char* builtinName, uint32_t longest)
    : present_(false) {
  ptr_t pointer = args.pointer_at(index);
  if (pointer.p == 0) return;
  script_text_t text = interp_text_within(pointer, longest);
  // This test comes before the general one so that an over-long name is refused as too long. Its
  // warning shows at most 40 characters of the text.
  if (text.text && !text.terminated && text.length > longest) {
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s: argument %d refused: a name of more than %u characters names nothing (\"%.*s...\")",
           builtinName, index + 1, unsigned(longest), kShownNameCharacters, text.text);
    refused_ = true;
    return;
  }
  if (!text.text || !text.terminated) {
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s: argument %d refused: %s", builtinName, index + 1,
           text.text ? "the text has no end inside its buffer" : "the pointer reaches no memory");
    refused_ = true;
    return;
  }
  text_.assign(text.text, text.length);
  present_ = true;
}

// Anything at or beyond the int range saturates, and the rest truncates toward zero: 3e9 gives
// INT32_MAX, -2.7 gives -2 and NaN gives 0.
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(value);
}

namespace {

// interp_area_bytes answers null unless the pointer's area holds sizeof(T) bytes. memcpy copies
// the value without needing the script address to be aligned for T.
template <typename T>
bool ReadThrough(const ptr_t& pointer, T* value) {
  const unsigned char* bytes = interp_area_bytes(pointer, sizeof(T));
  if (!bytes) return false;
  memcpy(value, bytes, sizeof(T));
  return true;
}

template <typename T>
bool WriteThrough(const ptr_t& pointer, T value) {
  unsigned char* bytes = interp_area_bytes(pointer, sizeof(T));
  if (!bytes) return false;
  memcpy(bytes, &value, sizeof(T));
  return true;
}

}  // namespace

// These wrappers fix T, so each moves exactly 4 bytes (int32_t) or 8 bytes (double).
bool ReadScriptInt(const ptr_t& pointer, int32_t* value) { return ReadThrough(pointer, value); }
bool WriteScriptInt(const ptr_t& pointer, int32_t value) { return WriteThrough(pointer, value); }
bool ReadScriptDouble(const ptr_t& pointer, double* value) { return ReadThrough(pointer, value); }
bool WriteScriptDouble(const ptr_t& pointer, double value) { return WriteThrough(pointer, value); }

val_t IntResult(int32_t value) { return interp_int_result(value); }
val_t DoubleResult(double value) { return interp_double_result(value); }
val_t NullPointerResult() { return interp_null_pointer_result(); }
