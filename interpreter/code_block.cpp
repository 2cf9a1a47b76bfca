// The emitter and code appending. Blocks grow in steps of 5 instructions, so
// small blocks (most expressions) stay tight, and by half again at least, so
// that a long body built by appending piece after piece (a chain of else-if
// branches, a function of many statements) is not copied once per piece;
// positions never move once emitted, so jump distances stay valid through
// appends.
#include "interpreter/code_block.h"

#include <cstdint>
#include <cstring>

#include "interpreter/tracked_memory.h"

namespace interp {

int capture_function_code = 0;
// Every routine here that grows, shrinks, moves or frees the captured array refreshes this copy or
// clears its array pointer, so the pointer does not dangle.
code_t captured_function_code = {};

namespace {

// Stamped into each emitted instruction and cut to 16 bits there.
unsigned current_line = 0;

uint32_t round_up_to_growth(uint32_t count) {
    // Rounds up to a multiple of 5: 7 becomes 10, 10 stays 10 and 0 stays 0.
    return (count + code_growth - 1) / code_growth * code_growth;
}

// The capacity for at least `needed` instructions in a block that holds
// `capacity` now.
uint32_t grown_capacity(uint32_t capacity, uint32_t needed) {
    // Half again as much: capacity 20 grows to 30, and 10 needing 11 grows to 15. An empty block
    // needing 1 gets 0, then 1, rounded up to 5.
    uint64_t wanted = uint64_t(capacity) + capacity / 2;
    if (wanted < needed)
        wanted = needed;
    // Near the 32-bit limit the extra half is dropped for just what is needed, so the cast and the
    // rounding below do not wrap.
    if (wanted > UINT32_MAX - code_growth)
        wanted = needed;
    return round_up_to_growth(uint32_t(wanted));
}

// Gives the block an array of `capacity` instructions, keeping the first
// `count` of them; the rest is zeroed. Null when memory ran out.
instr_t* resize_array(code_t* code, uint32_t capacity) {
    size_t bytes = sizeof(instr_t) * capacity;
    instr_t* array;
    // The first array comes zeroed from calloc; later ones come from realloc, which keeps the
    // instructions already emitted.
    if (!code->instructions)
        array = static_cast<instr_t*>(tracked_calloc("", __LINE__, capacity, sizeof(instr_t)));
    else
        array = static_cast<instr_t*>(tracked_realloc("", __LINE__, code->instructions, bytes));
    if (!array)
        return nullptr;
    // Clears the slots past count, including any tail a realloc added uninitialised, so unused
    // slots always read as zero.
    if (capacity > code->count)
        memset(array + code->count, 0, sizeof(instr_t) * (capacity - code->count));
    return array;
}

bool is_captured(const instr_t* array) {
    // A null array is never captured, so a block that has not emitted anything cannot match the
    // cleared copy.
    return array && array == captured_function_code.instructions;
}

int copy_labels(code_label_t** destination, const code_label_t* source, uint32_t shift) {
    // Positions shift by the destination's count: a label at 3 in a source appended to a
    // 12-instruction block lands at 15. Each copy goes to the front, so the copied entries come
    // out in reverse order.
    for (; source; source = source->next)
        if (!add_code_label(destination, source->name, source->position + static_cast<int32_t>(shift)))
            return 0;
    return 1;
}

// Puts `tail` after the last entry of `list`.
void append_label_list(code_label_t** list, code_label_t* tail) {
    while (*list)
        list = &(*list)->next;
    *list = tail;
}

}  // namespace

void set_emit_line(unsigned line) { current_line = line; }
unsigned emit_line() { return current_line; }

val_t int_value(int32_t value) {
    val_t cell = {};
    cell.ival = value;
    return cell;
}

val_t double_value(double value) {
    val_t cell = {};
    cell.dval = value;
    return cell;
}

val_t pointer_value(uint32_t address, uint32_t start, uint32_t end) {
    val_t cell = {};
    cell.p.p = address;
    cell.p.sp = start;
    cell.p.ep = end;
    return cell;
}

int emit_instruction(code_t* code, unsigned opcode, val_t operand, int ext) {
    if (code->count == code->capacity) {
        // Checked before the resize, because the array may move and would then no longer match the
        // copy.
        bool was_captured = is_captured(code->instructions);
        uint32_t capacity = grown_capacity(code->capacity, code->count + 1);
        instr_t* array = resize_array(code, capacity);
        if (!array)
            return 0;
        code->instructions = array;
        code->capacity = capacity;
        if (was_captured)
            captured_function_code.instructions = array;
    }
    instr_t& instruction = code->instructions[code->count];
    instruction.opcode = opcode;
    // The operand's auxiliary word is not written here.
    memcpy(&instruction.operand, &operand, sizeof(ptr_t));
    instruction.ext = ext;
    instruction.line = static_cast<uint16_t>(current_line);
    // The snapshot is taken once, on the first emit while capturing, and is not retaken until
    // forget_captured_code clears its array pointer.
    if (capture_function_code && !captured_function_code.instructions)
        captured_function_code = *code;
    code->count++;
    return 1;
}

int append_code(code_t* destination, const code_t* source) {
    // A null or empty source appends nothing and counts as success.
    if (!source || source->count == 0)
        return 1;
    if (!copy_labels(&destination->labels, source->labels, destination->count) ||
        !copy_labels(&destination->gotos, source->gotos, destination->count))
        return 0;
    bool was_captured = is_captured(destination->instructions);
    uint32_t total = destination->count + source->count;
    if (total > destination->capacity) {
        uint32_t capacity = grown_capacity(destination->capacity, total);
        instr_t* array = resize_array(destination, capacity);
        if (!array)
            return 0;
        destination->instructions = array;
        destination->capacity = capacity;
    }
    // The source's array is only read, so the caller still owns it and must free it.
    memcpy(destination->instructions + destination->count, source->instructions,
           sizeof(instr_t) * source->count);
    destination->count = total;
    // The whole copy is refreshed here, count included, not just the array pointer.
    if (was_captured)
        captured_function_code = *destination;
    return 1;
}

int append_code_and_free(code_t* destination, code_t* source) {
    int appended = append_code(destination, source);
    if (appended && is_captured(destination->instructions))
        captured_function_code = *destination;
    // The source is freed even when the append failed.
    free_code_block(source);
    return appended;
}

int prepend_code_and_free(code_t* code, code_t* prefix) {
    if (prefix->count == 0) {
        free_code_block(prefix);
        return 1;
    }
    // The capture may sit in either block. Freeing a captured prefix forgets the capture, and the
    // copy is then set to the merged block, so the capture follows its code.
    bool was_captured = is_captured(code->instructions) || is_captured(prefix->instructions);
    uint32_t shift = prefix->count;
    uint32_t total = code->count + shift;
    // total < shift catches a wrapped sum: a count of 0xFFFFFFF0 plus a shift of 0x20 wraps to
    // 0x10.
    if (total < shift || total > UINT32_MAX - code_growth) {
        free_code_block(prefix);
        return 0;
    }
    if (total > code->capacity) {
        // Exactly what the whole needs: nothing is appended after the frame.
        uint32_t capacity = round_up_to_growth(total);
        instr_t* array = resize_array(code, capacity);
        if (!array) {
            free_code_block(prefix);
            return 0;
        }
        code->instructions = array;
        code->capacity = capacity;
    }
    // Overlapping ranges, hence memmove: the block's own code moves up by shift first, then the
    // prefix fills the front.
    memmove(code->instructions + shift, code->instructions, sizeof(instr_t) * code->count);
    memcpy(code->instructions, prefix->instructions, sizeof(instr_t) * shift);
    code->count = total;
    // Only the block's own entries shift; the prefix's are joined afterwards, because they already
    // sit at positions counted from 0.
    for (code_label_t* label = code->labels; label; label = label->next)
        label->position += static_cast<int32_t>(shift);
    for (code_label_t* label = code->gotos; label; label = label->next)
        label->position += static_cast<int32_t>(shift);
    // The prefix's own entries keep their positions and move over whole.
    append_label_list(&code->labels, prefix->labels);
    append_label_list(&code->gotos, prefix->gotos);
    prefix->labels = nullptr;
    prefix->gotos = nullptr;
    free_code_block(prefix);
    if (was_captured)
        captured_function_code = *code;
    return 1;
}

void fit_code_block(code_t* code) {
    // A block of 12 instructions held in 30 slots shrinks to 15.
    uint32_t capacity = round_up_to_growth(code->count);
    // A capacity of 0 would free the array, so an empty block is left as it is; a block that is
    // already tight is skipped too.
    if (!code->instructions || capacity == 0 || capacity >= code->capacity)
        return;
    bool was_captured = is_captured(code->instructions);
    // A shrink that fails leaves the larger array, which still serves.
    instr_t* array = resize_array(code, capacity);
    if (!array)
        return;
    code->instructions = array;
    code->capacity = capacity;
    if (was_captured)
        captured_function_code = *code;
}

void free_label_list(code_label_t* list) {
    while (list) {
        code_label_t* next = list->next;
        tracked_free("", __LINE__, list->name);
        tracked_free("", __LINE__, list);
        list = next;
    }
}

int add_code_label(code_label_t** list, const char* name, int32_t position) {
    code_label_t* entry = static_cast<code_label_t*>(tracked_calloc("", __LINE__, 1, sizeof(code_label_t)));
    if (!entry)
        return 0;
    // A null name is stored as an empty string.
    size_t length = name ? strlen(name) : 0;
    entry->name = static_cast<char*>(tracked_malloc("", __LINE__, length + 1));
    if (!entry->name) {
        tracked_free("", __LINE__, entry);
        return 0;
    }
    if (length)
        memcpy(entry->name, name, length);
    entry->name[length] = '\0';
    entry->position = position;
    // Entries go to the front, so a list holds its newest entry first.
    entry->next = *list;
    *list = entry;
    return 1;
}

void free_code_block(code_t* code) {
    if (!code)
        return;
    // Forgotten before the array is freed, so the copy never points at freed memory.
    if (is_captured(code->instructions))
        forget_captured_code();
    if (code->instructions)
        tracked_free("", __LINE__, code->instructions);
    code->instructions = nullptr;
    code->count = 0;
    code->capacity = 0;
    free_label_list(code->labels);
    free_label_list(code->gotos);
    code->labels = nullptr;
    code->gotos = nullptr;
}

// Clearing only the array pointer is enough: is_captured looks at nothing else, and the next
// capturing emit takes a fresh snapshot.
void forget_captured_code() { captured_function_code.instructions = nullptr; }

}  // namespace interp
