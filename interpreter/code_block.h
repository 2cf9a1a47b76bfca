// Compiled code: the value cell shared by stacks, variables and operands, the
// fixed-size instruction and the growable code block the compiler appends to.
//
// Script addresses are 32-bit offsets into script memory (script_memory.h), so
// a checked pointer is three such words and a cell keeps the 16-byte layout
// that scripts see when they take a variable's address (value words at 0-11,
// auxiliary word at 12). Nothing a script can read or write holds a native
// pointer: type chains, switch tables, code blocks and functions are named by
// 32-bit handles (vm_handles.h) that the virtual machine validates.
#ifndef TVK_INTERPRETER_CODE_BLOCK_H
#define TVK_INTERPRETER_CODE_BLOCK_H

#include <cstdint>

#include "interpreter/script_value.h"

namespace interp {

// End word of an unsafe pointer: its area is the whole space.
const uint32_t unsafe_pointer_end = 0xFFFFFFFFu;

// One instruction.
struct instr_t {
    uint32_t opcode;  // 400-951; 0 once the optimiser absorbed it
    val_t operand;    // immediate value; aux: second operand of fused forms
    int32_t ext;      // frame selector, result-used flag, type code, byte count
    uint16_t line;    // source line current when it was emitted
};

// Entry of a block's label or goto list.
struct code_label_t {
    char* name;
    int32_t position;
    code_label_t* next;
};

// A growable code block.
struct code_t {
    uint32_t count;             // instructions in use
    uint32_t capacity;          // instructions allocated, a multiple of 5
    instr_t* instructions;
    const char* source_name;    // "::script::" for the environment's block
    code_label_t* labels;       // labels defined in the block
    code_label_t* gotos;        // jumps to labels still to be resolved
    void* reserved;             // kept by the parser
    code_t* previous;           // block saved by the entry point compiling
};

// Block capacities are multiples of this many instructions.
const uint32_t code_growth = 5;

// While set, the first block that receives an instruction is captured.
extern int capture_function_code;
// Copy of the captured block, kept current when its array moves; its array
// pointer is null when nothing is captured.
extern code_t captured_function_code;

// Line stored in newly emitted instructions (the lexer keeps it current).
void set_emit_line(unsigned line);
unsigned emit_line();

// A value cell holding one of the basic kinds (the other words zero).
val_t int_value(int32_t value);
val_t double_value(double value);
val_t pointer_value(uint32_t address, uint32_t start, uint32_t end);

// Appends one instruction. Only the operand's three value words are copied.
// Returns 0 when the array could not grow (the block is then unchanged).
int emit_instruction(code_t* code, unsigned opcode, val_t operand, int ext);
// Appends the source's instructions (and its labels and gotos, moved by the
// destination's former count) to the destination. 0 when out of memory.
int append_code(code_t* destination, const code_t* source);
// append_code, then frees the source block.
int append_code_and_free(code_t* destination, code_t* source);
// Puts the prefix's instructions (and its labels and gotos) in front of the
// block's own, whose labels and gotos move by the prefix's count, then frees
// the prefix. The block's array is grown where it stands instead of being
// copied behind the prefix: a function body may be the largest array of a
// compilation, and a copy of it would double the peak. The block is
// unchanged and 0 returned when memory ran out (the prefix is freed anyway).
int prepend_code_and_free(code_t* code, code_t* prefix);
// Gives back the capacity beyond the block's count (rounded up to the
// growth step), for a block that is complete and will not grow again.
void fit_code_block(code_t* code);

// Releases a block's instruction array and label lists; count and capacity
// become 0 and the captured copy is forgotten when it is this block.
void free_code_block(code_t* code);
// Frees a label or goto list (names and entries).
void free_label_list(code_label_t* list);
// Adds a copy of (name, position) in front of a label or goto list.
int add_code_label(code_label_t** list, const char* name, int32_t position);
// Forgets the captured copy (after a failed run or when the bridge took it).
void forget_captured_code();

}  // namespace interp

#endif
