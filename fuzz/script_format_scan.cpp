// Formatted output and input with fuzzed formats and argument cells: whatever
// the format and the cells hold, both walks touch only script memory, stores
// through pointers with areas stay inside those areas (guard bytes around a
// scratch block must survive), and the output count matches what the sink
// took.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "interpreter/script_format.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/script_scan.h"
#include "interpreter/type_model.h"
#include "interpreter/vm_handles.h"
#include "platform/tvkLog.h"

using namespace interp;

namespace {

const uint32_t guard = 64;
const uint32_t scratch_size = 512;
const unsigned char guard_byte = 0xEE;
const size_t sink_capacity = 4096;

script_addr_t block = 0;
// Type handles a variable argument may carry (0: none recorded).
uint32_t type_handles[6] = {};

void ignore_message(const char*) {}

unsigned char* block_bytes() {
    return static_cast<unsigned char*>(script_translate(block, scratch_size + 2 * guard));
}

struct bounded_sink_t {
    std::string text;
};

int bounded_put(void* state, char c) {
    bounded_sink_t* sink = static_cast<bounded_sink_t*>(state);
    if (sink->text.size() >= sink_capacity)
        return 0;
    sink->text.push_back(c);
    return 1;
}

struct input_t {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int input_get(void* state) {
    input_t* input = static_cast<input_t*>(state);
    return input->position < input->size ? input->data[input->position++] : -1;
}

void input_unget(void* state, int) {
    input_t* input = static_cast<input_t*>(state);
    if (input->position > 0)
        input->position--;
}

// True when a pointer made of the cell's words could reach a guard byte:
// any cell may be taken as a pointer by a conversion.
bool may_reach_guards(const val_t& cell) {
    uint64_t first = cell.p.sp < cell.p.ep ? cell.p.sp : cell.p.p;
    uint64_t end = cell.p.sp < cell.p.ep ? cell.p.ep : uint64_t(cell.p.p) + 256;
    if (cell.p.sp == 0 && cell.p.ep == unsafe_pointer_end)
        return true;
    uint64_t low_guard = block, high_guard = uint64_t(block) + guard + scratch_size;
    bool low = first < low_guard + guard && end > low_guard;
    bool high = first < high_guard + guard && end > high_guard;
    return low || high;
}

void make_cell(fuzz::Reader& reader, val_t* cell) {
    memset(cell, 0, sizeof *cell);
    switch (reader.take(1) % 5) {
    case 0:
        cell->ival = int32_t(reader.take(4));
        break;
    case 1: {
        uint64_t bits = uint64_t(reader.take(4)) << 32 | reader.take(4);
        memcpy(&cell->dval, &bits, 8);
        break;
    }
    case 2: {  // a pointer with an area inside the scratch block
        uint32_t start = reader.take(2) % scratch_size;
        uint32_t length = reader.take(2) % (scratch_size - start + 1);
        uint32_t offset = reader.take(1) % (length + 1);
        uint32_t base = block + guard + start;
        cell->p = ptr_t{base + offset, base, base + length};
        break;
    }
    case 3: {  // the same without area, or unsafe
        uint32_t start = reader.take(2) % scratch_size;
        bool unsafe = reader.take(1) & 1;
        cell->p = ptr_t{block + guard + start, 0, unsafe ? unsafe_pointer_end : 0};
        break;
    }
    default:
        cell->p = ptr_t{reader.take(4), reader.take(4), reader.take(4)};
        break;
    }
    uint32_t type = reader.take(1);
    cell->aux = type < 6 * 40 ? type_handles[type % 6] : type;
}

bool guards_intact() {
    const unsigned char* bytes = block_bytes();
    for (uint32_t index = 0; index < guard; index++)
        if (bytes[index] != guard_byte || bytes[guard + scratch_size + index] != guard_byte)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        set_message_callback(ignore_message);
        tvkLogSetShownLevel(TVK_LOG_ERROR);
        block = script_memory().allocate(scratch_size + 2 * guard);
        int codes[] = {type_code_int, type_code_uint, type_code_double, type_code_struct};
        for (int index = 0; index < 4; index++)
            type_handles[index + 1] = register_type_chain(make_type(codes[index], nullptr));
        type_handles[5] = register_type_chain(make_type(type_code_pointer, make_type(type_code_char, nullptr)));
        ready = true;
    }
    fuzz::check(block != 0);
    unsigned char* bytes = block_bytes();
    memset(bytes, guard_byte, guard);
    memset(bytes + guard, 'a', scratch_size);
    memset(bytes + guard + scratch_size, guard_byte, guard);

    fuzz::Reader reader{data, size};
    uint32_t format_length = reader.take(1);
    std::string format;
    for (uint32_t index = 0; index < format_length && reader.size; index++)
        format.push_back(char(reader.take(1)));
    int count = int(reader.take(1) % 9);
    std::vector<val_t> cells(size_t(count) + 1);
    bool bounded = true;
    for (int index = 0; index < count; index++) {
        val_t& cell = cells[size_t(count - 1 - index)];
        make_cell(reader, &cell);
        bounded &= !may_reach_guards(cell);
    }
    script_args_t args = {cells.data() + count, count};
    // What is left seeds the scratch text and is the scanned input.
    size_t seeded = reader.size < scratch_size ? reader.size : scratch_size;
    memcpy(bytes + guard, reader.data, seeded);

    bounded_sink_t sink_state;
    format_sink_t sink = {bounded_put, &sink_state};
    int delivered = format_output(sink, format.data(), uint32_t(format.size()), args, 0);
    fuzz::check(delivered >= 0 && size_t(delivered) == sink_state.text.size());
    fuzz::check(!bounded || guards_intact());

    input_t input = {reader.data, reader.size, 0};
    scan_source_t source = {input_get, input_unget, &input};
    int scanned = scan_input(source, format.data(), uint32_t(format.size()), args, 0);
    fuzz::check(scanned >= -1 && scanned <= int(format.size()));
    fuzz::check(!bounded || guards_intact());
    return 0;
}
