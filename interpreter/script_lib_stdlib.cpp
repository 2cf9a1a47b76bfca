// Standard-library builtins: tracked allocation under the game-memory
// ceiling, number conversions, and the environment through copies.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "foundation/MemoryPolicy.h"
#include "interpreter/builtin_work.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "platform/tvkLog.h"

namespace interp {

namespace {

// The area of a block scripts own: the block and the size the allocator
// actually gave (4 bytes when the ceiling refused the request).
val_t block_result(void* block) {
    const tracked_block_t* record = block ? tracked_record_of(block) : nullptr;
    script_addr_t address = record ? script_address_of(block) : 0;
    if (!address)
        return null_pointer_result();
    return pointer_value(address, address, address + record->size);
}

// A block made, zeroed or moved costs time with its size: counted as work
// for the stop poll.
val_t malloc_builtin() {
    script_args_t args = script_args_t::current();
    val_t result = block_result(tracked_script_malloc("", __LINE__, args.uint_at(0)));
    vm_builtin_work(args.uint_at(0));
    return result;
}

val_t calloc_builtin() {
    script_args_t args = script_args_t::current();
    val_t result = block_result(tracked_script_calloc("", __LINE__, args.uint_at(0), args.uint_at(1)));
    vm_builtin_work(uint64_t(args.uint_at(0)) * args.uint_at(1));
    return result;
}

// Only blocks that scripts allocated may be resized or freed: anything else
// (a variable, a literal, an address inside a block) is refused, not handed
// to the allocator.
val_t realloc_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t old = args.pointer_at(0);
    void* block = old.p ? script_translate(old.p, 1) : nullptr;
    if (old.p && !tracked_script_owned(block)) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "realloc of address %u refused: not a block the script allocated",
               old.p);
        return null_pointer_result();
    }
    val_t result = block_result(tracked_script_realloc("", __LINE__, block, args.uint_at(1)));
    vm_builtin_work(args.uint_at(1));
    return result;
}

val_t free_builtin() {
    ptr_t pointer = script_args_t::current().pointer_at(0);
    if (pointer.p && !tracked_script_free("", __LINE__, script_translate(pointer.p, 1)))
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "free of address %u refused: not a block the script allocated",
               pointer.p);
    return int_value(0);
}

// The number text at the start of a script string: conversions stop at the
// first character that is no part of a number, so a long text is cut.
void number_prefix(const ptr_t& pointer, char* buffer, size_t size) {
    script_text_t text = script_text(pointer);
    size_t length = text.text ? text.length : 0;
    if (length > size - 1)
        length = size - 1;
    if (length)
        memcpy(buffer, text.text, length);
    buffer[length] = 0;
}

val_t atoi_builtin() {
    char text[512];
    number_prefix(script_args_t::current().pointer_at(0), text, sizeof text);
    return int_value(int32_t(uint32_t(strtol(text, nullptr, 10))));
}

val_t atof_builtin() {
    char text[512];
    number_prefix(script_args_t::current().pointer_at(0), text, sizeof text);
    return double_value(strtod(text, nullptr));
}

// The one script block that holds the last text getenv handed out (a later
// call replaces it, as C's getenv may).
script_addr_t environment_copy = 0;

val_t getenv_builtin() {
    char name[script_text_length];
    if (!copy_script_text(script_args_t::current().pointer_at(0), name, sizeof name))
        return null_pointer_result();
    const char* value = getenv(name);
    if (!value)
        return null_pointer_result();
    size_t length = strlen(value);
    // A value may be megabytes long: its search and its copy count as work.
    vm_builtin_work(uint64_t(length) * 2);
    if (length >= script_max_reservation)
        return null_pointer_result();
    if (environment_copy)
        script_memory().free(environment_copy);
    environment_copy = script_memory().allocate(uint32_t(length + 1));
    unsigned char* bytes =
        environment_copy ? static_cast<unsigned char*>(script_translate(environment_copy, uint32_t(length + 1)))
                         : nullptr;
    if (!bytes)
        return null_pointer_result();
    memcpy(bytes, value, length + 1);
    return pointer_value(environment_copy, environment_copy, environment_copy + uint32_t(length + 1));
}

// How much of a refused name the warning shows.
const int shown_name_characters = 40;

// The texts putenv gave the environment: C's putenv keeps the text itself,
// so each stays until the variable is set again or removed through putenv.
std::unordered_set<char*>& given_environment_texts() {
    static std::unordered_set<char*> texts;
    return texts;
}

// The environment's entry "NAME=value" of the name, or null.
char* environment_entry(const char* name, size_t length) {
    for (char** entry = environ; entry && *entry; ++entry)
        if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry;
    return nullptr;
}

// An entry putenv gave, once the environment no longer holds it.
void forget_given_text(char* entry) {
    if (entry && given_environment_texts().erase(entry))
        MemFree(entry);
}

// The length of the text from `from` to its terminator, searched in slices
// reported as work; false when the runs are to end first or when the area
// ends before the text does.
bool text_length_in_slices(const char* text, uint32_t room, uint32_t from, uint64_t* length) {
    bool terminated = false;
    bool went_on = work_in_slices(room - from, [&](uint64_t offset, uint64_t count) {
        const char* slice = text + from + offset;
        const char* zero = static_cast<const char*>(memchr(slice, 0, count));
        *length = from + offset + (zero ? uint64_t(zero - slice) : count);
        terminated = zero != nullptr;
        return !zero;
    });
    return went_on && terminated;
}

// "NAME=value" sets the variable; "NAME" alone removes it. The environment
// is given a copy of the text, made in slices reported as work: a text of
// any length stops part-way when the runs are to end, and the environment
// stays as it was. A name longer than getenv takes is refused at once.
val_t putenv_builtin() {
    ptr_t pointer = script_args_t::current().pointer_at(0);
    uint32_t room = script_area_room(pointer);
    const char* text = room ? static_cast<const char*>(script_translate(pointer.p, room)) : nullptr;
    if (!text)
        return int_value(-1);
    uint32_t name_room = room < script_text_length ? room : script_text_length;
    uint32_t name_length = 0;
    while (name_length < name_room && text[name_length] && text[name_length] != '=')
        name_length++;
    if (name_length == name_room) {
        if (name_room == script_text_length)
            tvkLog(TVK_LOG_WARNING, "SCRIPT", "putenv refused: a variable name of more than %u characters (\"%.*s...\")",
                   script_text_length - 1, shown_name_characters, text);
        return int_value(-1);
    }
    if (name_length == 0)
        return int_value(-1);
    char* old_entry = environment_entry(text, name_length);
    if (!text[name_length]) {
        int result = unsetenv(text);
        if (result == 0)
            forget_given_text(old_entry);
        return int_value(result);
    }
    uint64_t length = 0;
    if (!text_length_in_slices(text, room, name_length, &length))
        return int_value(-1);
    unsigned char* copy = static_cast<unsigned char*>(MemAlloc(length + 1));
    if (!copy)
        return int_value(-1);
    if (!move_in_slices(copy, reinterpret_cast<const unsigned char*>(text), length + 1) ||
        putenv(reinterpret_cast<char*>(copy)) != 0) {
        MemFree(copy);
        return int_value(-1);
    }
    given_environment_texts().insert(reinterpret_cast<char*>(copy));
    forget_given_text(old_entry);
    return int_value(0);
}

const script_lib_entry_t stdlib_table[] = {
    {"malloc", malloc_builtin, "void *malloc(size_t size);"},
    {"calloc", calloc_builtin, "void *calloc(size_t num, size_t size);"},
    {"realloc", realloc_builtin, "void *realloc(void *memblock, size_t size);"},
    {"free", free_builtin, "void free(void *memblock);"},
    {"atoi", atoi_builtin, "int atoi(const char *string);"},
    {"atof", atof_builtin, "double atof(const char *string);"},
    {"atol", atoi_builtin, "long atol(const char *string); "},
    {"getenv", getenv_builtin, nullptr},
    {"putenv", putenv_builtin, nullptr},
};

}  // namespace

const script_lib_entry_t* stdlib_builtin_table(int* count) {
    *count = int(sizeof stdlib_table / sizeof stdlib_table[0]);
    return stdlib_table;
}

void register_stdlib_builtins() {
    int count;
    const script_lib_entry_t* table = stdlib_builtin_table(&count);
    script_add_builtin_table(table, count);
}

}  // namespace interp
