// String and memory builtins. Copies never pass the end of the destination's
// area (they are shortened or refused, as each function documents), and
// source texts are read only up to the end of their own area. Work on large
// blocks goes in slices reported to the stop poll (builtin_work.h).
#include <cstring>

#include "interpreter/builtin_work.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"

namespace interp {

namespace {

// The longest text a destination without an area may receive; one byte of script_text_length is
// kept for the terminator.
const uint32_t max_unchecked_text = script_text_length - 1;

// A text argument; an unterminated one (no zero byte inside its area) is
// reported and read up to its area's end.
script_text_t text_argument(const ptr_t& pointer) {
    // The text's length ends at its terminator or, when there is none, at its area's end; the
    // message does not stop the read.
    script_text_t text = script_text(pointer);
    if (text.text && !text.terminated)
        builtin_message("Access beyond array\n");
    return text;
}

bool has_area(const ptr_t& pointer) {
    // A pointer whose start is not below its end carries no area; callers then fall back to the
    // length limit instead of bounds.
    return pointer.sp < pointer.ep;
}

// Shortens `count` so that it fits every area it is checked against.
uint32_t fitted_count(uint32_t count, int64_t overflow) {
    // The overflow is how far count passes the area's end: a count of 10 with an overflow of 3
    // gives 7, and a zero or negative overflow leaves count unchanged.
    return overflow > 0 ? uint32_t(int64_t(count) - overflow) : count;
}

val_t memcpy_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t destination = args.pointer_at(0);
    ptr_t source = args.pointer_at(1);
    uint32_t count = args.uint_at(2);
    int64_t a = area_overflow(destination, count);
    int64_t b = area_overflow(source, count);
    // The larger overflow wins, so the count fits both areas. Example: 10 bytes with 8 bytes of
    // room in the destination and 5 in the source give overflows 2 and 5, so 5 bytes are copied.
    count = fitted_count(count, a > b ? a : b);
    // A null pointer, or a count cut to zero, copies nothing; the destination is handed back
    // either way.
    if (destination.p && source.p && count)
        move_in_slices(script_area_bytes(destination, count), script_area_bytes(source, count), count);
    return pointer_result(destination);
}

val_t memset_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t destination = args.pointer_at(0);
    // As with memcpy, the fill is cut at the destination area's end rather than refused.
    uint32_t count = fitted_count(args.uint_at(2), area_overflow(destination, args.uint_at(2)));
    if (destination.p && count)
        fill_in_slices(script_area_bytes(destination, count), args.int_at(1), count);
    return pointer_result(destination);
}

val_t memcmp_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t first = args.pointer_at(0);
    ptr_t second = args.pointer_at(1);
    uint32_t count = args.uint_at(2);
    // A null pointer or a zero count compares as equal.
    if (!first.p || !second.p || !count)
        return int_value(0);
    int64_t a = area_overflow(first, count);
    int64_t b = area_overflow(second, count);
    count = fitted_count(count, a > b ? a : b);
    if (!count)
        return int_value(0);
    const unsigned char* a_bytes = script_area_bytes(first, count);
    const unsigned char* b_bytes = script_area_bytes(second, count);
    int difference = 0;
    // The slices stop at the first one that differs, and that slice's memcmp result is the answer.
    work_in_slices(count, [&](uint64_t offset, uint64_t length) {
        difference = memcmp(a_bytes + offset, b_bytes + offset, length);
        return difference == 0;
    });
    return int_value(difference);
}

// Copies `length` bytes and a terminator to the destination when they fit.
void copy_terminated(const ptr_t& destination, const char* text, uint32_t length) {
    // The terminator is written only when every byte has moved; a move stopped part-way leaves the
    // destination without one.
    unsigned char* bytes = script_area_bytes(destination, length + 1);
    if (move_in_slices(bytes, reinterpret_cast<const unsigned char*>(text), length))
        bytes[length] = 0;
}

val_t strcpy_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t destination = args.pointer_at(0);
    ptr_t source = args.pointer_at(1);
    if (!destination.p || !source.p)
        return pointer_result(destination);
    script_text_t text = text_argument(source);
    if (!text.text)
        return pointer_result(destination);
    // Without an area only the length can be checked, so texts over the limit are refused with a
    // message; with an area, the copy happens only when the text and its terminator fit, and
    // otherwise nothing is copied.
    if (!has_area(destination) && text.length > max_unchecked_text)
        builtin_message("Too big string in strcpy. Max string length is 255.");
    else if (area_overflow(destination, uint64_t(text.length) + 1) <= 0)
        copy_terminated(destination, text.text, text.length);
    return pointer_result(destination);
}

val_t strncpy_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t destination = args.pointer_at(0);
    ptr_t source = args.pointer_at(1);
    if (!destination.p)
        return pointer_result(destination);
    // Unlike strcpy, strncpy is cut to fit the destination area instead of being refused.
    uint32_t count = fitted_count(args.uint_at(2), area_overflow(destination, args.uint_at(2)));
    if (!count || !source.p)
        return pointer_result(destination);
    // This uses script_text rather than text_argument, so an unterminated source is read to its
    // area's end without a message.
    script_text_t text = script_text(source);
    // Example: a count of 6 with the source "abc" copies 3 bytes and pads with 3 zeros; a source
    // of 6 or more bytes fills all 6 and leaves no terminator.
    uint32_t copied = text.length < count ? text.length : count;
    unsigned char* bytes = script_area_bytes(destination, count);
    // A move stopped part-way returns before the padding.
    if (copied && !move_in_slices(bytes, reinterpret_cast<const unsigned char*>(text.text), copied))
        return pointer_result(destination);
    fill_in_slices(bytes + copied, 0, count - copied);  // C's strncpy pads with zeros
    return pointer_result(destination);
}

// strcat and strncat: appends `appended` bytes of the second text when the
// whole result fits the first text's area.
val_t append_text(const char* too_big_message, bool bounded) {
    script_args_t args = script_args_t::current();
    ptr_t first = args.pointer_at(0);
    ptr_t second = args.pointer_at(1);
    if (!first.p || !second.p)
        return pointer_result(first);
    script_text_t head = text_argument(first);
    script_text_t tail = text_argument(second);
    // An unterminated first text has no known end to append at, so nothing is changed.
    if (!head.text || !tail.text || !head.terminated)
        return pointer_result(first);
    uint32_t appended = tail.length;
    if (bounded && args.uint_at(2) < appended)
        appended = args.uint_at(2);
    // Example: a head of 10 bytes and 5 appended bytes need 16 bytes with the terminator; 64 bits
    // keep the sum from wrapping.
    uint64_t result_length = uint64_t(head.length) + appended;
    if (!has_area(first) && result_length > max_unchecked_text) {
        builtin_message("%s", too_big_message);
    } else if (area_overflow(first, result_length + 1) <= 0) {
        // The copy starts at the head's terminator but keeps the first pointer's area, so
        // copy_terminated checks the same bounds as the check above.
        ptr_t end_of_head = {first.p + head.length, first.sp, first.ep};
        if (!has_area(first))
            end_of_head = ptr_t{first.p + head.length, first.p, first.p + script_text_length};
        copy_terminated(end_of_head, tail.text, appended);
    }
    return pointer_result(first);
}

val_t strcat_builtin() {
    return append_text("Too big string in strcat. Max string length is 255.", false);
}

val_t strncat_builtin() {
    return append_text("Too big string in strncat. Max string length is 255.", true);
}

// C comparison of two texts, each ending at its terminator or its area's end.
int compare_texts(const script_text_t& first, const script_text_t& second, uint32_t limit) {
    // Only the bytes both texts have, up to the limit, are compared byte by byte.
    uint32_t length = first.length < second.length ? first.length : second.length;
    if (length > limit)
        length = limit;
    int difference = 0;
    bool whole = work_in_slices(length, [&](uint64_t offset, uint64_t slice) {
        for (uint64_t index = offset; index < offset + slice && !difference; index++)
            difference = int(static_cast<unsigned char>(first.text[index])) -
                         int(static_cast<unsigned char>(second.text[index]));
        return difference == 0;
    });
    // A differing byte decides the result; a run stopped part-way returns 0.
    if (difference || !whole)
        return difference;
    // When the compared bytes are equal, the texts are equal if the limit was reached or the
    // lengths match; otherwise the shorter text sorts first, so "ab" against "abc" gives -1.
    if (length == limit || first.length == second.length)
        return 0;
    return first.length < second.length ? -1 : 1;
}

val_t strcmp_builtin() {
    script_args_t args = script_args_t::current();
    script_text_t first = text_argument(args.pointer_at(0));
    script_text_t second = text_argument(args.pointer_at(1));
    // A null text sorts below a present one; two nulls are equal.
    if (!first.text || !second.text)
        return int_value(first.text ? 1 : second.text ? -1 : 0);
    // UINT32_MAX leaves the comparison unlimited.
    return int_value(compare_texts(first, second, UINT32_MAX));
}

val_t strncmp_builtin() {
    script_args_t args = script_args_t::current();
    // strncmp does not report unterminated texts, and a null text makes the result 0.
    script_text_t first = script_text(args.pointer_at(0));
    script_text_t second = script_text(args.pointer_at(1));
    if (!first.text || !second.text)
        return int_value(0);
    return int_value(compare_texts(first, second, args.uint_at(2)));
}

val_t strchr_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t pointer = args.pointer_at(0);
    script_text_t text = text_argument(pointer);
    if (!text.text)
        return null_pointer_result();
    // The int is converted to char, as C's strchr does.
    char wanted = char(args.int_at(1));
    // The terminator is part of the text: strchr(s, 0) finds it.
    uint32_t searched = text.terminated ? text.length + 1 : text.length;
    const void* found = memchr(text.text, wanted, searched);
    vm_builtin_work(searched);
    if (!found)
        return null_pointer_result();
    uint32_t offset = uint32_t(static_cast<const char*>(found) - text.text);
    // The result keeps the text's area bounds, so later accesses through it stay checked.
    return pointer_value(pointer.p + offset, pointer.sp, pointer.ep);
}

val_t strcspn_builtin() {
    script_args_t args = script_args_t::current();
    script_text_t text = text_argument(args.pointer_at(0));
    script_text_t set = text_argument(args.pointer_at(1));
    if (!text.text || !set.text)
        return int_value(0);
    // A table of the set's bytes: one look per byte of the text, however
    // long the set.
    bool in_set[256] = {};
    for (uint32_t index = 0; index < set.length; index++)
        in_set[static_cast<unsigned char>(set.text[index])] = true;
    uint32_t index = 0;
    // The terminator is not counted in set.length, so it never stops the scan: "hello" with the
    // set "lo" stops at index 2.
    while (index < text.length && !in_set[static_cast<unsigned char>(text.text[index])])
        index++;
    // Work counts the set's bytes plus the text bytes scanned.
    vm_builtin_work(uint64_t(set.length) + index);
    return uint_result(index);
}

val_t strlen_builtin() {
    script_text_t text = text_argument(script_args_t::current().pointer_at(0));
    // A null text has length 0; an unterminated one counts up to its area's end.
    return uint_result(text.text ? text.length : 0);
}

// memmove is given memcpy's builtin.
const script_lib_entry_t string_table[] = {
    {"memcpy", memcpy_builtin, "void *memcpy( void *dest, const void *src, size_t count );"},
    {"memmove", memcpy_builtin, "void *memmove( void *dest, const void *src, size_t count );"},
    {"memcmp", memcmp_builtin, "int memcmp( const void *buf1, const void *buf2, size_t count );"},
    {"memset", memset_builtin, "void *memset( void *dest, int c, size_t count );"},
    {"strcpy", strcpy_builtin, "char *strcpy(char * dst, const char * src);"},
    {"strncpy", strncpy_builtin, "char *strncpy(char * dst, const char * src, size_t n);"},
    {"strcat", strcat_builtin, "char *strcat(char * s1, const char * s2);"},
    {"strncat", strncat_builtin, "char *strncat(char * s1, const char *s2, size_t n);"},
    {"strcmp", strcmp_builtin, "int strcmp(const char * s1, const char * s2);"},
    {"strncmp", strncmp_builtin, "int strncmp(const char * s1, const char *s2, size_t n);"},
    {"strchr", strchr_builtin, "char *strchr(const char *s, int c);"},
    {"strcspn", strcspn_builtin, nullptr},
    {"strlen", strlen_builtin, "size_t  strlen(const char *s);"},
};

}  // namespace

// The count comes from the array's size, so a new entry needs no other change.
const script_lib_entry_t* string_builtin_table(int* count) {
    *count = int(sizeof string_table / sizeof string_table[0]);
    return string_table;
}

void register_string_builtins() {
    int count;
    const script_lib_entry_t* table = string_builtin_table(&count);
    script_add_builtin_table(table, count);
}

}  // namespace interp
