// Argument cells and checked access to script memory for the C library.
#include "interpreter/script_lib_access.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interpreter/script_memory.h"
#include "interpreter/type_model.h"
#include "interpreter/script_messages.h"
#include "interpreter/vm.h"

// The argument reader is part of the embedding interface (global); it reads
// the virtual machine's state.
using namespace interp;

script_args_t script_args_t::current() {
    return script_args_t{getargs(), getargs() ? getargcount() : 0};
}

int32_t script_args_t::int_at(int index) const {
    const val_t* argument = cell(index);
    return argument ? argument->ival : 0;
}

uint32_t script_args_t::uint_at(int index) const {
    const val_t* argument = cell(index);
    return argument ? argument->uival : 0;
}

double script_args_t::double_at(int index) const {
    const val_t* argument = cell(index);
    if (!argument)
        return 0.0;
    double value;
    memcpy(&value, argument, sizeof value);
    return value;
}

ptr_t script_args_t::pointer_at(int index) const {
    const val_t* argument = cell(index);
    return argument ? argument->p : ptr_t{0, 0, 0};
}

uint32_t script_args_t::type_at(int index) const {
    const val_t* argument = cell(index);
    return argument ? argument->aux : 0;
}

script_arg_kind_t script_args_t::kind_at(int index) const {
    const type_node_t* chain = static_cast<const type_node_t*>(type_chain_of_handle(type_at(index)));
    if (!chain)
        return arg_kind_unknown;
    switch (chain->code) {
    case type_code_char:
    case type_code_short:
    case type_code_int:
    case type_code_enum:
    case type_code_long:
    case type_code_longlong:
        return arg_kind_signed;
    case type_code_uchar:
    case type_code_ushort:
    case type_code_uint:
    case type_code_ulong:
        return arg_kind_unsigned;
    case type_code_float:
    case type_code_double:
        return arg_kind_floating;
    case type_code_pointer:
    case type_code_array:
        return arg_kind_pointer;
    default:
        return arg_kind_other;
    }
}

// Truncation toward zero with defined results for every double (NaN and
// values beyond 64 bits give 0), as the machine's own conversion.
static int32_t truncated(double value) {
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

int32_t script_args_t::integer_of(int index) const {
    return kind_at(index) == arg_kind_floating ? truncated(double_at(index)) : int_at(index);
}

double script_args_t::floating_of(int index) const {
    switch (kind_at(index)) {
    case arg_kind_signed:
        return double(int_at(index));
    case arg_kind_unsigned:
    case arg_kind_pointer:
        return double(uint_at(index));
    default:
        return double_at(index);
    }
}

namespace interp {

uint32_t script_area_room(const ptr_t& pointer) {
    uint32_t address = pointer.p;
    uint32_t limit = script_memory().limit();
    if (address < script_first_address || address >= limit)
        return 0;
    uint64_t end;
    if (pointer.sp < pointer.ep) {
        if (address < pointer.sp || address >= pointer.ep)
            return 0;
        end = pointer.ep;
    } else if (pointer.sp == 0 && pointer.ep == 0) {
        end = uint64_t(address) + script_text_length;
    } else {
        return 0;
    }
    if (end > limit)
        end = limit;
    // Memory of a freed block is out of reach, whatever the area says.
    return script_memory().live_extent(address, uint32_t(end - address));
}

unsigned char* script_area_bytes(const ptr_t& pointer, uint32_t count) {
    if (count > script_area_room(pointer))
        return nullptr;
    return static_cast<unsigned char*>(script_translate(pointer.p, count));
}

int64_t area_overflow(const ptr_t& pointer, uint64_t count) {
    uint32_t room = script_area_room(pointer);
    // A count of 2^63 or more (fread's size times count) is no negative
    // number: the difference is worked unsigned and held at INT64_MAX.
    int64_t overflow = count <= room ? -int64_t(room - count)
                       : count - room > uint64_t(INT64_MAX) ? INT64_MAX
                                                            : int64_t(count - room);
    if (overflow > 0) {
        if (pointer.p == 0)
            builtin_message("Invalid value. Please, make sure initialize the variable.\n");
        else
            builtin_message("Access beyond array\n");
    }
    return overflow;
}

script_text_t script_text(const ptr_t& pointer) { return script_text_within(pointer, UINT32_MAX); }

script_text_t script_text_within(const ptr_t& pointer, uint32_t longest) {
    uint32_t room = script_area_room(pointer);
    if (longest < UINT32_MAX && room > longest + 1)
        room = longest + 1;
    const char* text = room ? static_cast<const char*>(script_translate(pointer.p, room)) : nullptr;
    if (!text)
        return script_text_t{nullptr, 0, false};
    const void* zero = memchr(text, 0, room);
    uint32_t length = zero ? uint32_t(static_cast<const char*>(zero) - text) : room;
    // A text may fill a block of any size: the search counts as work.
    vm_builtin_work(length);
    return script_text_t{text, length, zero != nullptr};
}

bool copy_script_text(const ptr_t& pointer, char* buffer, size_t size) {
    if (size == 0)
        return false;
    buffer[0] = 0;
    // A text too long for the buffer is refused after size bytes, however
    // long it runs on.
    script_text_t text = script_text_within(pointer, uint32_t(size > UINT32_MAX ? UINT32_MAX : size - 1));
    if (!text.text || !text.terminated || text.length >= size)
        return false;
    memcpy(buffer, text.text, text.length + 1);
    return true;
}

void builtin_message(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    post_message("%s", text);
}

val_t uint_result(uint32_t value) {
    val_t result = {};
    result.uival = value;
    return result;
}

val_t pointer_result(const ptr_t& pointer) {
    return pointer_value(pointer.p, pointer.sp, pointer.ep);
}

val_t null_pointer_result() {
    return pointer_value(0, 0, 0);
}

}  // namespace interp
