// Peephole optimiser: fuses "bump 1, constant, operation" and "constant,
// operation" into one instruction that takes the constant as its operand,
// and a few frequent pairs (variable load and bump, compare and branch).
// Absorbed instructions stay in place with opcode 0 and are skipped by the
// fused instruction, so positions and jump distances never change.
#ifndef TVK_INTERPRETER_PEEPHOLE_H
#define TVK_INTERPRETER_PEEPHOLE_H

#include <cstdint>

#include "interpreter/code_block.h"

namespace interp {

// Passes over the block in place: variable steps, window 3, window 2, then
// the longer loop sequences.
void optimise_code(code_t* code);
// One step at `index` (which must be a valid position) with window 3 or 2.
void optimise_pair(instr_t* instructions, uint32_t index, int window);

// The window-3 fused opcode of a fusable operation, 0 when it has none.
unsigned fused_opcode_of(unsigned opcode);
// Number of operations that have fused forms (118).
int fusable_opcode_count();
// 1 for the opcodes that set a constant (the middle of a window).
int is_constant_opcode(unsigned opcode);

}  // namespace interp

#endif
