// Calls of the scripts' C library builtins through the virtual machine with
// fuzzed argument cells: whatever the cells hold, a builtin may touch only
// script memory (AddressSanitizer watches the rest) and, through pointers
// whose areas lie inside a scratch block, only that block (guard bytes around
// it must survive). Files stay in a scratch game directory; blocks the calls
// allocate are rolled back after every input.

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "ScriptFuzzSupport.h"
#include "foundation/GameFilePath.h"
#include "interpreter/code_block.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_env.h"
#include "interpreter/script_lib_file.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "interpreter/vm_opcodes.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ExtremeSizes.h"

using namespace interp;

namespace {

const uint32_t guard = 64;
const uint32_t scratch_size = 1024;
const unsigned char guard_byte = 0xEE;

script_env_t env = {};
script_addr_t block = 0;
std::vector<uint32_t> builtins;
std::string directory;
int inputs_since_cleaning = 0;

void ignore_message(const char*) {}
int in_game_mode() { return 1; }

unsigned char* block_bytes() {
    return static_cast<unsigned char*>(script_translate(block, scratch_size + 2 * guard));
}

bool guards_intact() {
    const unsigned char* bytes = block_bytes();
    for (uint32_t index = 0; index < guard; index++)
        if (bytes[index] != guard_byte || bytes[guard + scratch_size + index] != guard_byte)
            return false;
    return true;
}

// Empties the scratch folder of the files the calls made. The folder itself
// stays: it holds this run's lock, which keeps other runs from taking it.
void empty_directory() {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    std::filesystem::directory_iterator it(directory, error), end;
    for (; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::error_code ignored;
    for (const std::filesystem::path& entry : entries)
        std::filesystem::remove_all(entry, ignored);
}

void set_up() {
    set_message_callback(ignore_message);
    tvkLogSetShownLevel(TVK_LOG_ERROR);
    set_tracked_game_mode_query(in_game_mode);
    set_tracked_error_reporter(script_error);
    tvkMaxGameMem = 32u << 20;
    init_script_env_storage(&env);
    env.code.source_name = "::script::";
    register_script_library();
    const script_lib_entry_t* (*tables[])(int*) = {math_builtin_table, stdio_builtin_table, stdlib_builtin_table,
                                                  string_builtin_table};
    for (auto table : tables) {
        int count = 0;
        const script_lib_entry_t* entries = table(&count);
        for (int index = 0; index < count; index++)
            if (strcmp(entries[index].name, "putenv") != 0)  // would change this process's environment
                builtins.push_back(find_script_builtin(entries[index].name));
    }
    block = script_memory().allocate(scratch_size + 2 * guard);
    // Files the calls make go there; no run leaves it behind for good.
    directory = fuzz::ScratchFolder::Path("tvk_fuzz_library_");
    fuzz::check(!directory.empty());
    SetGameStartDirectory(directory.c_str());
}

// True when 256 bytes from the address (what a pointer without area may
// reach) cannot touch the scratch block.
bool far_from_block(uint32_t address) {
    return uint64_t(address) + 256 < block || uint64_t(address) > uint64_t(block) + scratch_size + 2 * guard;
}

// A cell that may be taken as any argument; answers whether, taken as a
// pointer, it stays inside the scratch block (or reaches no guard).
bool make_cell(fuzz::Reader& reader, val_t* cell) {
    memset(cell, 0, sizeof *cell);
    uint32_t base = block + guard;
    switch (reader.take(1) % 7) {
    case 0:
        cell->ival = int32_t(reader.take(1)) - 16;  // small counts, sizes, characters
        return true;
    case 6: {
        // Sizes at the edges of 32-bit arithmetic, two of which multiply
        // past 2^31, 2^32 or 2^63.
        static const std::vector<uint32_t> extremes = fixture::ExtremeSizes(scratch_size);
        cell->uival = extremes[reader.take(1) % extremes.size()];
        return true;
    }
    case 1:
        cell->ival = int32_t(reader.take(4));
        return far_from_block(cell->uival);
    case 2: {
        uint64_t bits = uint64_t(reader.take(4)) << 32 | reader.take(4);
        memcpy(&cell->dval, &bits, 8);
        return far_from_block(cell->p.p);
    }
    case 3:
    case 4: {
        uint32_t start = reader.take(2) % scratch_size;
        uint32_t length = reader.take(2) % (scratch_size - start + 1);
        uint32_t offset = reader.take(1) % (length + 1);
        cell->p = ptr_t{base + start + offset, base + start, base + start + length};
        return true;
    }
    default:
        cell->p = ptr_t{reader.take(4), reader.take(4), reader.take(4)};
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        set_up();
        ready = true;
    }
    fuzz::check(block != 0);
    unsigned char* bytes = block_bytes();
    memset(bytes, guard_byte, guard);
    memset(bytes + guard + scratch_size, guard_byte, guard);
    fuzz::Reader reader{data, size};
    // The scratch block starts with texts from the input.
    uint32_t seeded = reader.take(2) % scratch_size;
    for (uint32_t index = 0; index < scratch_size; index++)
        bytes[guard + index] = index < seeded && reader.size ? uint8_t(reader.take(1)) : 0;

    uint32_t first_item = next_item_number();
    for (int calls = 0; calls < 16 && reader.size; calls++) {
        uint32_t handle = builtins[reader.take(1) % builtins.size()];
        std::vector<val_t> cells(reader.take(1) % 7);
        bool bounded = true;
        for (val_t& cell : cells)
            bounded &= make_cell(reader, &cell);
        fuzz::call_builtin(&env, handle, cells);
        fuzz::check(!bounded || guards_intact());
        // A call given a pointer of its own may rightly write over the guard
        // bytes; lay them again so the next bounded call is judged alone.
        memset(bytes, guard_byte, guard);
        memset(bytes + guard + scratch_size, guard_byte, guard);
        clear_script_recovering();
        clear_script_failed();
    }
    close_all_script_files();
    free_items_between(first_item, next_item_number());
    if (++inputs_since_cleaning == 1000) {
        inputs_since_cleaning = 0;
        empty_directory();
    }
    return 0;
}
