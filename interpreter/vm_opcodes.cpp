// Name and meaning tables of the instruction set, for messages and tests.
#include "interpreter/vm_opcodes.h"

namespace interp {

namespace {

struct opcode_text {
  const char* name;
  const char* meaning;
};

// Filled by position, not by number: slot opcode - first_opcode holds an opcode's texts only while
// the list stays in numeric order with no gaps.
const opcode_text opcode_texts[opcode_count] = {
#define TVK_OPCODE_TEXT(number, name, meaning) {#name, meaning},
    TVK_OPCODES(TVK_OPCODE_TEXT)
#undef TVK_OPCODE_TEXT
};

bool in_range(unsigned opcode) {
  return opcode >= first_opcode && opcode <= last_opcode;
}

}  // namespace

const char* opcode_name(unsigned opcode) {
  return in_range(opcode) ? opcode_texts[opcode - first_opcode].name : "invalid";
}

const char* opcode_meaning(unsigned opcode) {
  return in_range(opcode) ? opcode_texts[opcode - first_opcode].meaning : "";
}

// Reads name[1] and name[2] only after the earlier letters matched, so "invalid" stops at its
// first letter; unused_417 gives 1, and uint_to_double gives 0.
int opcode_is_unused(unsigned opcode) {
  const char* name = opcode_name(opcode);
  return in_range(opcode) && name[0] == 'u' && name[1] == 'n' && name[2] == 'u';
}

}  // namespace interp
