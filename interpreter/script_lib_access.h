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
#include "interpreter/script_embedding.h"
#include "interpreter/vm_handles.h"

namespace interp {

// Length of a script string buffer (char[MAX_SCRIPTTEXT]).
const uint32_t script_text_length = 256;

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
// a null pointer. Any count is answered, 2^63 and more included (the answer
// is then held at INT64_MAX), so that a product of two 32-bit sizes is
// checked as it stands.
int64_t area_overflow(const ptr_t& pointer, uint64_t count);

// The text behind a script pointer (script_text_t, script_embedding.h).
script_text_t script_text(const ptr_t& pointer);
// The text behind a script pointer when it has at most `longest` characters:
// only that many bytes and one more are looked at, so that a text of any
// length costs no more than the longest one wanted. A longer text comes back
// unterminated, with `length` longest + 1.
script_text_t script_text_within(const ptr_t& pointer, uint32_t longest);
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

}  // namespace interp

#endif
