// The value cells that cross between scripts and the host: the checked
// pointer and the 16-byte cell that stacks, variables, builtin arguments and
// builtin results share, and the signature of a host function callable from
// scripts. Part of the embedding interface (script_embedding.h).
#ifndef TVK_INTERPRETER_SCRIPT_VALUE_H
#define TVK_INTERPRETER_SCRIPT_VALUE_H

#include <cstdint>

#pragma pack(push, 4)
// Checked pointer: address, start of the accessible area, one past its end.
struct ptr_t {
    uint32_t p;
    uint32_t sp;
    uint32_t ep;
};

// One value cell: three value words and the auxiliary word.
struct val_t {
    union {
        int32_t ival;    // char, short, int, enum, boolean results
        uint32_t uival;  // unsigned char, unsigned short, unsigned
        int32_t lval;    // long and long long (32 bits)
        uint32_t ulval;  // unsigned long
        double dval;     // float and double
        ptr_t p;         // pointers
    };
    // Stack and argument cells: a type handle; operands: the second operand
    // of fused instructions (a stack adjustment).
    uint32_t aux;
};
#pragma pack(pop)

static_assert(sizeof(ptr_t) == 12, "a checked pointer is three address words");
static_assert(sizeof(val_t) == 16, "4000 cells take 64000 bytes");

// A host function callable from scripts: no parameters, one value cell.
typedef val_t (*builtin_fn)();

#endif
