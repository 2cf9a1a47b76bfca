// The optimiser's tables and its two window steps.
#include "interpreter/peephole.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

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
// Loads of a variable that copy its word as it is (the integer types of
// one word).
bool is_word_load(unsigned opcode) {
    return opcode == op_load_var_int || opcode == op_load_var_uint || opcode == op_load_var_long ||
           opcode == op_load_var_ulong || opcode == op_load_var_longlong;
}

// The fused form of "bump 1, load_var, operation", 0 when there is none.
// Word arithmetic is the same for every integer type; only the operations
// whose result does not depend on signedness are taken.
unsigned variable_operand_form(unsigned load, unsigned operation) {
    if (is_word_load(load)) {
        switch (operation) {
        case op_add_int: case op_add_uint: case op_add_long: case op_add_ulong: case op_add_longlong:
            return op_add_int_var;
        case op_sub_int: case op_sub_uint: case op_sub_long: case op_sub_ulong: case op_sub_longlong:
            return op_sub_int_var;
        case op_mul_int: case op_mul_uint: case op_mul_long: case op_mul_ulong: case op_mul_longlong:
            return op_mul_int_var;
        case op_and_int: case op_and_uint: case op_and_long: case op_and_ulong: case op_and_longlong:
            return op_and_int_var;
        case op_index_pointer:
            return op_index_pointer_var;
        default:
            return 0;
        }
    }
    if (load == op_load_var_double) {
        switch (operation) {
        case op_add_double: return op_add_double_var;
        case op_sub_double: return op_sub_double_var;
        case op_mul_double: return op_mul_double_var;
        default: return 0;
        }
    }
    return 0;
}

// "bump 1, load_var, operation" computes top op variable into the top cell
// as it was before the bump: the fused form reads the variable in place.
// The variable (index and frame) moves to the first slot; index_pointer's
// scale goes to aux.
bool fuse_variable_operand(instr_t* window) {
    unsigned fused = variable_operand_form(window[1].opcode, window[2].opcode);
    if (window[0].opcode != op_bump || window[0].operand.ival != 1 || !fused)
        return false;
    window[0].operand.ival = window[1].operand.ival;
    window[0].operand.aux = window[2].operand.uival;
    window[0].ext = window[1].ext;
    window[0].opcode = fused;
    window[1].opcode = op_removed;
    window[2].opcode = op_removed;
    return true;
}

void fuse_window3(instr_t* window) {
    if (fuse_variable_operand(window))
        return;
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
    case op_load_var_pointer:
    case op_load_var_double:
        if (second.opcode == op_bump) {
            first.operand.aux = second.operand.uival;
            replace_pair(first, second,
                         first.opcode == op_load_var_int      ? op_load_var_int_bump
                         : first.opcode == op_load_var_double ? op_load_var_double_bump
                                                              : op_load_var_pointer_bump);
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

// Where a jumping instruction at `position` may go, for every jumping form
// (a block is optimised again when the bridge takes an action script).
bool jump_target_of(const instr_t& instruction, uint32_t position, int64_t* target) {
    unsigned opcode = instruction.opcode;
    if (opcode >= op_jump && opcode <= op_jump_true_longlong)
        *target = int64_t(position) + instruction.operand.ival;
    else if (opcode == op_le_long_jump_false)  // counts from the absorbed jump
        *target = int64_t(position) + 1 + instruction.operand.ival;
    else if (opcode >= op_lt_int_imm_jump && opcode <= op_ne_double_imm_jump)
        *target = int64_t(position) + int32_t(instruction.operand.aux);
    else if (opcode >= op_lt_var_int_imm_jump && opcode <= op_ne_var_int_imm_jump)
        *target = int64_t(position) + int32_t(instruction.operand.p.ep);
    else
        return false;
    return true;
}

// Positions some instruction jumps to. A window whose later slots hold one
// cannot fuse: the jump would land on an absorbed slot.
std::vector<char> jump_targets(const code_t* code) {
    std::vector<char> targets(code->count, 0);
    for (uint32_t i = 0; i < code->count; ++i) {
        const instr_t& instruction = code->instructions[i];
        unsigned opcode = instruction.opcode;
        int64_t target = 0;
        if (jump_target_of(instruction, i, &target)) {
            mark_target(targets, target);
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

// A sequence of `length` instructions from `first` that no jump enters
// after its first slot and that the block holds entirely.
bool is_closed_run(const std::vector<char>& targets, uint32_t first, uint32_t length) {
    if (uint64_t(first) + length > targets.size())
        return false;
    for (uint32_t slot = first + 1; slot < first + length; ++slot)
        if (targets[slot])
            return false;
    return true;
}

bool is_word_store(unsigned opcode) {
    return opcode == op_store_var_int || opcode == op_store_var_uint || opcode == op_store_var_long ||
           opcode == op_store_var_ulong || opcode == op_store_var_longlong;
}

// The step an inc/dec of a one-word integer adds (a decrement as its two's
// complement); false for other opcodes.
bool word_step(const instr_t& instruction, uint32_t* step) {
    switch (instruction.opcode) {
    case op_inc_int: case op_inc_uint: case op_inc_long: case op_inc_ulong: case op_inc_longlong:
        *step = instruction.operand.uival;
        return true;
    case op_dec_int: case op_dec_uint: case op_dec_long: case op_dec_ulong: case op_dec_longlong:
        *step = 0u - instruction.operand.uival;
        return true;
    default:
        return false;
    }
}

// "load_var v, inc k, store_var v" (a prefix step: the new value stays on
// top) and "load_var v, dup 1, inc k, store_var v, bump -1" (a postfix step:
// the old value, kept under the step, is the top again).
void fuse_variable_step(instr_t* code, uint32_t i, const std::vector<char>& targets) {
    if (!is_closed_run(targets, i, 3) || !is_word_load(code[i].opcode))
        return;
    bool postfix = code[i + 1].opcode == op_dup && code[i + 1].operand.ival == 1;
    uint32_t length = postfix ? 5 : 3;
    uint32_t at = i + (postfix ? 2 : 1);  // the step, then the store
    uint32_t step = 0;
    if (!is_closed_run(targets, i, length) || !word_step(code[at], &step) || !is_word_store(code[at + 1].opcode) ||
        code[at + 1].operand.ival != code[i].operand.ival || code[at + 1].ext != code[i].ext)
        return;
    if (postfix && (code[i + 4].opcode != op_bump || code[i + 4].operand.ival != -1))
        return;
    code[i].operand.aux = step;
    code[i].opcode = postfix ? op_post_inc_var_int : op_pre_inc_var_int;
    for (uint32_t slot = i + 1; slot < i + length; ++slot)
        code[slot].opcode = op_removed;
}

// The compare-and-jump form of a window-3 comparison with a constant, 0
// when it has none. The signed integer types compare alike; equality does
// not depend on signedness.
unsigned compare_jump_form(unsigned opcode) {
    switch (opcode) {
    case op_lt_int_imm: case op_lt_long_imm: case op_lt_longlong_imm: return op_lt_int_imm_jump;
    case op_le_int_imm: case op_le_long_imm: case op_le_longlong_imm: return op_le_int_imm_jump;
    case op_gt_int_imm: case op_gt_long_imm: case op_gt_longlong_imm: return op_gt_int_imm_jump;
    case op_ge_int_imm: case op_ge_long_imm: case op_ge_longlong_imm: return op_ge_int_imm_jump;
    case op_eq_int_imm: case op_eq_uint_imm: case op_eq_long_imm: case op_eq_ulong_imm: case op_eq_longlong_imm:
        return op_eq_int_imm_jump;
    case op_ne_int_imm: case op_ne_uint_imm: case op_ne_long_imm: case op_ne_ulong_imm: case op_ne_longlong_imm:
        return op_ne_int_imm_jump;
    case op_lt_double_imm: return op_lt_double_imm_jump;
    case op_le_double_imm: return op_le_double_imm_jump;
    case op_gt_double_imm: return op_gt_double_imm_jump;
    case op_ge_double_imm: return op_ge_double_imm_jump;
    case op_eq_double_imm: return op_eq_double_imm_jump;
    case op_ne_double_imm: return op_ne_double_imm_jump;
    default: return 0;
    }
}

bool fits_distance(int64_t distance) { return distance >= INT32_MIN && distance <= INT32_MAX; }

// "compare_imm (its two absorbed slots), jump_true/false_int": the jump's
// distance moves to aux, counted from the comparison; ext keeps which
// result jumps.
void fuse_compare_jump(instr_t* code, uint32_t i, const std::vector<char>& targets) {
    unsigned fused = compare_jump_form(code[i].opcode);
    if (!fused || !is_closed_run(targets, i, 4) || code[i + 1].opcode != op_removed ||
        code[i + 2].opcode != op_removed)
        return;
    const instr_t& jump = code[i + 3];
    if (jump.opcode != op_jump_true_int && jump.opcode != op_jump_false_int)
        return;
    int64_t distance = 3 + int64_t(jump.operand.ival);
    if (!fits_distance(distance))
        return;
    code[i].ext = jump.opcode == op_jump_true_int ? 1 : 0;
    code[i].operand.aux = uint32_t(int32_t(distance));
    code[i].opcode = fused;
    code[i + 3].opcode = op_removed;
}

// "load_var v, compare_imm_jump" on a signed word: the load joins it.
void fuse_variable_compare_jump(instr_t* code, uint32_t i, const std::vector<char>& targets) {
    unsigned compare = i + 1 < targets.size() ? code[i + 1].opcode : 0;
    if (!is_closed_run(targets, i, 5) || compare < op_lt_int_imm_jump || compare > op_ne_int_imm_jump)
        return;
    bool equality = compare == op_eq_int_imm_jump || compare == op_ne_int_imm_jump;
    unsigned load = code[i].opcode;
    bool signed_load = load == op_load_var_int || load == op_load_var_long || load == op_load_var_longlong;
    if (!(signed_load || (equality && is_word_load(load))))
        return;
    int64_t distance = 1 + int64_t(int32_t(code[i + 1].operand.aux));
    if (!fits_distance(distance))
        return;
    instr_t& first = code[i];
    first.operand.p.sp = code[i + 1].operand.uival;
    first.operand.p.ep = uint32_t(int32_t(distance));
    first.operand.aux = uint32_t(code[i + 1].ext);
    first.opcode = op_lt_var_int_imm_jump + (compare - op_lt_int_imm_jump);
    code[i + 1].opcode = op_removed;
}

// "load_var v, op_imm k (its two absorbed slots)": the constant moves to aux.
void fuse_variable_constant(instr_t* code, uint32_t i, const std::vector<char>& targets) {
    if (!is_closed_run(targets, i, 4) || code[i + 2].opcode != op_removed || code[i + 3].opcode != op_removed)
        return;
    unsigned load = code[i].opcode;
    unsigned operation = code[i + 1].opcode;
    uint32_t constant = code[i + 1].operand.uival;
    unsigned fused = 0;
    if (load == op_load_var_pointer && (operation == op_add_pointer_imm || operation == op_add_pointer2_imm)) {
        fused = op_load_var_pointer_offset;
    } else if (is_word_load(load)) {
        switch (operation) {
        case op_add_int_imm: case op_add_uint_imm: case op_add_long_imm: case op_add_ulong_imm:
        case op_add_longlong_imm:
            fused = op_load_var_int_add_imm;
            break;
        case op_sub_int_imm: case op_sub_uint_imm: case op_sub_long_imm: case op_sub_ulong_imm:
        case op_sub_longlong_imm:
            fused = op_load_var_int_add_imm;
            constant = 0u - constant;
            break;
        case op_and_int_imm: case op_and_uint_imm: case op_and_long_imm: case op_and_ulong_imm:
        case op_and_longlong_imm:
            fused = op_load_var_int_and_imm;
            break;
        case op_mul_int_imm: case op_mul_uint_imm: case op_mul_long_imm: case op_mul_ulong_imm:
        case op_mul_longlong_imm:
            fused = op_load_var_int_mul_imm;
            break;
        default:
            break;
        }
    }
    if (!fused)
        return;
    code[i].operand.aux = constant;
    code[i].opcode = fused;
    code[i + 1].opcode = op_removed;
}

}  // namespace

void optimise_code(code_t* code) {
    if (!code || !code->instructions)
        return;
    std::vector<char> targets = jump_targets(code);
    // Steps first: a postfix step ends in "bump -1", which the pair window
    // would otherwise join to a constant that follows.
    for (uint32_t index = 0; index < code->count; index++)
        fuse_variable_step(code->instructions, index, targets);
    for (int window = 3; window >= 2; window--)
        for (uint32_t index = 0; index < code->count; index++) {
            uint32_t first = index + 1 >= uint32_t(window) ? index + 1 - uint32_t(window) : 0;
            bool crosses_target = false;
            for (uint32_t slot = first + 1; slot <= index; ++slot)
                crosses_target = crosses_target || targets[slot];
            // long_jump reads the cell above the top, where the constant of
            // "(bump 1,) constant, op" stays and a fused form leaves nothing.
            bool feeds_long_jump = index + 1 < code->count &&
                                   code->instructions[index + 1].opcode == op_long_jump;
            if (!crosses_target && !feeds_long_jump)
                optimise_pair(code->instructions, index, window);
        }
    // Longer sequences, over what the windows left. The fused jumps keep
    // their targets, so the positions found above still hold.
    for (uint32_t index = 0; index < code->count; index++)
        fuse_compare_jump(code->instructions, index, targets);
    for (uint32_t index = 0; index < code->count; index++)
        fuse_variable_compare_jump(code->instructions, index, targets);
    for (uint32_t index = 0; index < code->count; index++)
        fuse_variable_constant(code->instructions, index, targets);
}

}  // namespace interp
