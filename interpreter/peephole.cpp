// The optimiser's tables and its two window steps.
#include "interpreter/peephole.h"

#include <cstring>

#include "interpreter/vm_opcodes.h"

namespace {

struct fusion_t {
    unsigned operation;
    unsigned fused;  // window-3 form; the window-2 form is 118 further
};

// Every fusable operation and its window-3 form, in the order of the fused
// opcodes (682-799).
const fusion_t fusions[] = {
  {475, 682},
  {507, 683},
  {537, 684},
  {568, 685},
  {598, 686},
  {451, 687},
  {476, 688},
  {508, 689},
  {538, 690},
  {569, 691},
  {599, 692},
  {452, 693},
  {477, 694},
  {509, 695},
  {539, 696},
  {570, 697},
  {600, 698},
  {453, 699},
  {478, 700},
  {510, 701},
  {540, 702},
  {571, 703},
  {601, 704},
  {454, 705},
  {491, 706},
  {522, 707},
  {553, 708},
  {583, 709},
  {614, 710},
  {492, 711},
  {523, 712},
  {554, 713},
  {584, 714},
  {615, 715},
  {493, 716},
  {524, 717},
  {555, 718},
  {585, 719},
  {616, 720},
  {479, 721},
  {511, 722},
  {541, 723},
  {572, 724},
  {602, 725},
  {455, 726},
  {633, 727},
  {480, 728},
  {512, 729},
  {542, 730},
  {573, 731},
  {603, 732},
  {456, 733},
  {634, 734},
  {481, 735},
  {513, 736},
  {543, 737},
  {574, 738},
  {604, 739},
  {457, 740},
  {635, 741},
  {482, 742},
  {514, 743},
  {544, 744},
  {575, 745},
  {605, 746},
  {458, 747},
  {636, 748},
  {483, 749},
  {515, 750},
  {545, 751},
  {576, 752},
  {606, 753},
  {459, 754},
  {637, 755},
  {484, 756},
  {516, 757},
  {546, 758},
  {577, 759},
  {607, 760},
  {460, 761},
  {638, 762},
  {485, 763},
  {517, 764},
  {547, 765},
  {578, 766},
  {608, 767},
  {461, 768},
  {639, 769},
  {489, 770},
  {520, 771},
  {551, 772},
  {581, 773},
  {612, 774},
  {490, 775},
  {521, 776},
  {552, 777},
  {582, 778},
  {613, 779},
  {488, 780},
  {519, 781},
  {550, 782},
  {580, 783},
  {611, 784},
  {655, 785},
  {653, 786},
  {646, 787},
  {473, 788},
  {505, 789},
  {535, 790},
  {566, 791},
  {596, 792},
  {449, 793},
  {624, 794},
  {673, 795},
  {628, 796},
  {629, 797},
  {630, 798},
  {631, 799},
};

static_assert(sizeof(fusions) / sizeof(fusions[0]) == window2_offset, "118 fused operations");

struct fusion_table_t {
    uint16_t fused[opcode_count] = {};
    fusion_table_t() {
        for (const fusion_t& fusion : fusions)
            fused[fusion.operation - first_opcode] = uint16_t(fusion.fused);
    }
};

const fusion_table_t fusion_table;

void copy_value_words(val_t& destination, const val_t& source) {
    memcpy(&destination, &source, sizeof(ptr_t));
}

void fuse_window3(instr_t* window) {
    unsigned fused = fused_opcode_of(window[2].opcode);
    if (window[0].opcode != op_bump || !is_constant_opcode(window[1].opcode) || !fused)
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

void optimise_code(code_t* code) {
    if (!code || !code->instructions)
        return;
    for (int window = 3; window >= 2; window--)
        for (uint32_t index = 0; index < code->count; index++)
            optimise_pair(code->instructions, index, window);
}
