// The optimiser's tables and its two window steps.
#include "interpreter/peephole.h"

#include <cstring>
#include <vector>

#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace {

// The fused forms are read off the opcode table itself: every window-3 form
// is named after its operation with "_imm" behind (add_int_imm fuses
// add_int), so the table cannot drift from the instruction set.
struct fusion_table_t {
    uint16_t fused[opcode_count] = {};
    int count = 0;
    fusion_table_t() {
        const unsigned first_fused = op_add_int_imm;
        for (unsigned form = first_fused; form < first_fused + window2_offset; ++form) {
            const char* name = opcode_name(form);
            size_t length = strlen(name);
            if (length < 5 || strcmp(name + length - 4, "_imm") != 0)
                continue;
            for (unsigned base = first_opcode; base < first_fused; ++base) {
                const char* candidate = opcode_name(base);
                if (strlen(candidate) == length - 4 && strncmp(candidate, name, length - 4) == 0) {
                    fused[base - first_opcode] = uint16_t(form);
                    count++;
                    break;
                }
            }
        }
    }
};

const fusion_table_t fusion_table;

void copy_value_words(val_t& destination, const val_t& source) {
    memcpy(&destination, &source, sizeof(ptr_t));
}

// The window-3 forms apply the operation to the top cell as it was before
// the bump, which is what "bump 1, constant, operation" does. Any other
// bump leaves the result in another cell (bump 2: the cell above the top;
// bump 0: the cell below it), so only a bump of 1 is fused; the constant
// and the operation of another bump still fuse as a window-2 pair.
void fuse_window3(instr_t* window) {
    unsigned fused = fused_opcode_of(window[2].opcode);
    if (window[0].opcode != op_bump || window[0].operand.ival != 1 ||
        !is_constant_opcode(window[1].opcode) || !fused)
        return;
    window[0].opcode = fused;
    copy_value_words(window[0].operand, window[1].operand);
    window[1].opcode = op_removed;
    window[2].opcode = op_removed;
}

// The pair becomes one instruction in the first slot; the caller has moved
// whatever operand of the second the fused form needs.
void replace_pair(instr_t& first, instr_t& second, unsigned fused) {
    first.opcode = fused;
    second.opcode = op_removed;
}

void fuse_window2(instr_t* window) {
    instr_t& first = window[0];
    instr_t& second = window[1];
    unsigned fused = fused_opcode_of(second.opcode);
    if (is_constant_opcode(first.opcode) && fused) {
        replace_pair(first, second, fused + window2_offset);
        return;
    }
    switch (first.opcode) {
    case op_bump:
        if (second.opcode == op_const_long || second.opcode == op_const_int) {
            first.operand.aux = first.operand.uival;
            copy_value_words(first.operand, second.operand);
            replace_pair(first, second,
                         second.opcode == op_const_long ? op_bump_const_long : op_bump_const_int);
        }
        return;
    case op_load_var_int:
        if (second.opcode == op_bump) {
            first.operand.aux = second.operand.uival;
            replace_pair(first, second, op_load_var_int_bump);
        }
        return;
    case op_load_var_unsafe_pointer:
        if (second.opcode == op_load_at_long) {
            replace_pair(first, second, op_load_var_unsafe_pointer_load_at_long);
        } else if (second.opcode == op_bump) {
            first.operand.aux = second.operand.uival;
            replace_pair(first, second, op_load_var_unsafe_pointer_bump);
        }
        return;
    case op_load_at_double:
        if (second.opcode == op_push_arg) {
            first.ext = second.ext;
            replace_pair(first, second, op_load_at_double_push_arg);
        }
        return;
    case op_le_long:
        if (second.opcode == op_jump_false_int) {
            first.operand.ival = second.operand.ival;
            replace_pair(first, second, op_le_long_jump_false);
        }
        return;
    default:
        return;
    }
}

}  // namespace

unsigned fused_opcode_of(unsigned opcode) {
    if (opcode < first_opcode || opcode > last_opcode)
        return 0;
    return fusion_table.fused[opcode - first_opcode];
}

int is_constant_opcode(unsigned opcode) {
    switch (opcode) {
    case op_const_double:
    case op_const_int:
    case op_const_uint:
    case op_const_long:
    case op_const_ulong:
    case op_const_longlong:
    case op_const_pointer:
    case op_const_pointer2:
        return 1;
    default:
        return 0;
    }
}

void optimise_pair(instr_t* instructions, uint32_t index, int window) {
    if (window == 3 && index >= 2)
        fuse_window3(instructions + index - 2);
    else if (window == 2 && index >= 1)
        fuse_window2(instructions + index - 1);
}

int fusable_opcode_count() { return fusion_table.count; }

namespace {

void mark_target(std::vector<char>& targets, int64_t position) {
    if (position >= 0 && position < int64_t(targets.size()))
        targets[size_t(position)] = 1;
}

// Positions some instruction jumps to. A window whose later slots hold one
// cannot fuse: the jump would land on an absorbed slot.
std::vector<char> jump_targets(const code_t* code) {
    std::vector<char> targets(code->count, 0);
    for (uint32_t i = 0; i < code->count; ++i) {
        const instr_t& instruction = code->instructions[i];
        unsigned opcode = instruction.opcode;
        if ((opcode >= op_jump && opcode <= op_jump_true_longlong) || opcode == op_le_long_jump_false) {
            mark_target(targets, int64_t(i) + instruction.operand.ival);
        } else if (opcode == op_switch_jump) {
            const switch_table_t* table = switch_table_of_handle(instruction.operand.uival);
            for (uint32_t k = 0; table && k < table->count; k = k == 0 ? 2 : k + 2)
                mark_target(targets, int64_t(i) + table->entries[k].ival);
        }
    }
    for (const code_label_t* label = code->labels; label; label = label->next)
        mark_target(targets, label->position);
    return targets;
}

}  // namespace

void optimise_code(code_t* code) {
    if (!code || !code->instructions)
        return;
    std::vector<char> targets = jump_targets(code);
    for (int window = 3; window >= 2; window--)
        for (uint32_t index = 0; index < code->count; index++) {
            uint32_t first = index + 1 >= uint32_t(window) ? index + 1 - uint32_t(window) : 0;
            bool crosses_target = false;
            for (uint32_t slot = first + 1; slot <= index; ++slot)
                crosses_target = crosses_target || targets[slot];
            if (!crosses_target)
                optimise_pair(code->instructions, index, window);
        }
}
