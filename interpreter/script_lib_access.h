// What every builtin of the scripts' C library shares: reading its argument
// cells, and reaching script memory through the checked pointers scripts hand
// it.
//
// A script pointer carries its accessible area (start, end). The library
// never touches a byte outside that area, nor outside script memory, whatever
// the pointer's words hold: every read and write goes through
// `script_area_room`, which answers how many bytes may be touched from the
// pointer's address on. A pointer without an area (start and end 0, as an
// integer turned into a pointer) is taken as pointing at a script string of
// the usual 256 bytes, which is the size the library assumes for such
// strings; an empty area (a block of 0 bytes) or an inverted one reaches
// nothing; an unsafe pointer (start 0, end 0xFFFFFFFF) may reach any byte of
// script memory.
#ifndef TVK_INTERPRETER_SCRIPT_LIB_ACCESS_H
#define TVK_INTERPRETER_SCRIPT_LIB_ACCESS_H

#include <cstddef>
#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/vm_handles.h"

// Length of a script string buffer (char[MAX_SCRIPTTEXT]).
const uint32_t script_text_length = 256;

// What a variable argument holds, from the type chain the compiled code put
// in its auxiliary word. Unknown when the word names no type chain.
enum script_arg_kind_t {
    arg_kind_unknown = 0,
    arg_kind_signed,    // char, short, int, enum, long, long long
    arg_kind_unsigned,  // their unsigned forms
    arg_kind_floating,  // float and double (passed as double)
    arg_kind_pointer,   // pointers and arrays
    arg_kind_other      // structures, functions, void
};

// The argument cells of the builtin being called: argument i is the cell at
// end[-(i + 1)]. A missing argument reads as zero or as a null pointer, so a
// call with fewer arguments than the builtin expects never reads cells that
// were not pushed.
struct script_args_t {
    const val_t* end;
    int count;

    // The arguments of the builtin call in progress (none outside a call).
    static script_args_t current();

    bool has(int index) const { return end && index >= 0 && index < count; }
    const val_t* cell(int index) const { return has(index) ? end - (index + 1) : nullptr; }
    int32_t int_at(int index) const;
    uint32_t uint_at(int index) const;
    double double_at(int index) const;
    ptr_t pointer_at(int index) const;
    // Type handle of a variable argument (its auxiliary word), 0 when unknown.
    uint32_t type_at(int index) const;
    script_arg_kind_t kind_at(int index) const;
    // A variable argument converted the way its known kind requires: an
    // integer conversion of a double truncates it, a floating conversion of
    // an integer widens it. Without a known kind the cell is read as asked.
    int32_t integer_of(int index) const;
    double floating_of(int index) const;
};

// Bytes that may be read or written from the pointer's address on: inside its
// area and inside script memory. 0 for a null pointer or an address outside
// its area.
uint32_t script_area_room(const ptr_t& pointer);
// Native bytes of [address, address + count) when all of them may be reached
// through the pointer; null otherwise (nothing reported).
unsigned char* script_area_bytes(const ptr_t& pointer, uint32_t count);
// By how many bytes an access of `count` bytes through the pointer would pass
// the end of what it may reach; 0 or less when it fits. A positive answer is
// reported: "Access beyond array\n", or the uninitialised-variable message for
// a null pointer.
int64_t area_overflow(const ptr_t& pointer, uint64_t count);

// A zero-terminated text read through a script pointer, without leaving the
// pointer's area. `text` is null for a null or unreachable pointer;
// `terminated` is false when no zero byte lies inside the area (then `length`
// counts every byte up to the area's end).
struct script_text_t {
    const char* text;
    uint32_t length;
    bool terminated;
};
script_text_t script_text(const ptr_t& pointer);
// Copies the text into a native buffer of `size` bytes, always terminated.
// False (buffer emptied) for a null pointer, an unterminated text or a text
// that does not fit.
bool copy_script_text(const ptr_t& pointer, char* buffer, size_t size);

// Formats a text into a 512-byte buffer and passes it to the interpreter's
// message callback as it is (no line prefix; not an error).
void builtin_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Result cells.
val_t uint_result(uint32_t value);
val_t pointer_result(const ptr_t& pointer);
val_t null_pointer_result();

#endif
