// The scan walk of formatted input.
#include "interpreter/script_scan.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "interpreter/vm.h"
#include "platform/tvkLog.h"

namespace interp {

namespace {

// Longest number text collected for one conversion.
const int number_text_limit = 255;

enum scan_size_t { size_default, size_short, size_long };

bool is_space(int c) {
    return c >= 0 && isspace(c);
}

// Bases up to 10 take '0' to one below '0' + base (base 8 refuses '8'); base 16 also takes a-f and
// A-F; -1 (end) is never a digit.
bool is_digit_of(int c, int base) {
    if (c < 0)
        return false;
    if (base == 16)
        return isxdigit(c) != 0;
    return c >= '0' && c < '0' + base;
}

// One walk per scan_input call: position_ moves through the format, next_argument_ through the
// arguments, conversions_ counts results and consumed_ counts input for "%n".
class scan_walk_t {
public:
    scan_walk_t(const scan_source_t& source, const char* format, uint32_t length, const script_args_t& args,
                int first)
        : source_(source), format_(format), length_(length), args_(args), next_argument_(first) {}

    int run();

private:
    bool at_end() const { return position_ >= length_ || format_[position_] == 0; }
    char peek() const { return at_end() ? 0 : format_[position_]; }
    // Input may run to any length: every slice of it is reported to the
    // stop poll, and once the runs are to end the input is taken as ended.
    int get() {
        if (stopped_)
            return -1;
        // Counts down one per read; every vm_work_slice_bytes reads the work is reported, and a
        // true answer makes this read and all later ones look like the end of input.
        if (--work_before_report_ == 0) {
            work_before_report_ = vm_work_slice_bytes;
            if (vm_builtin_work(vm_work_slice_bytes)) {
                stopped_ = true;
                return -1;
            }
        }
        int c = source_.get(source_.state);
        // Only real characters count, and unget takes them back, so consumed_ is the input
        // actually used.
        if (c >= 0)
            consumed_++;
        return c;
    }
    void unget(int c) {
        // The end (-1) is never pushed back, so consumed_ stays unchanged for it.
        if (c < 0)
            return;
        source_.unget(source_.state, c);
        consumed_--;
    }
    // Answers the first non-space character, already given back, or -1 at the end.
    int skip_space() {
        int c;
        do
            c = get();
        while (is_space(c));
        unget(c);
        return c;
    }
    // The end result once the input ran out: -1 when nothing was converted.
    int ended_by_input() const { return conversions_ ? conversions_ : -1; }

    bool destination(ptr_t* pointer);
    bool store(const void* value, uint32_t size);
    bool scan_integer(char letter, int width, scan_size_t size);
    bool scan_float(int width, scan_size_t size);
    bool scan_text(int width);
    bool scan_characters(int width, int* result);
    bool scan_set(int width, int* result);

    // Held by reference: the source and arguments must outlive the walk, which scan_input keeps
    // within one call.
    const scan_source_t& source_;
    const char* format_;
    uint32_t length_;
    const script_args_t& args_;
    int next_argument_;
    uint32_t position_ = 0;
    int conversions_ = 0;
    int64_t consumed_ = 0;  // input may pass what an int counts
    uint32_t work_before_report_ = vm_work_slice_bytes;
    bool stopped_ = false;
    // Set per conversion by '*': store then succeeds without taking an argument.
    bool suppress_ = false;
};

// The pointer of the next stored conversion; false when the script passed
// no argument for it.
bool scan_walk_t::destination(ptr_t* pointer) {
    const val_t* cell = args_.cell(next_argument_);
    if (!cell) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "scan conversion without an argument (argument %d of %d): scanning ended",
               next_argument_ + 1, args_.count);
        return false;
    }
    next_argument_++;
    // The kind of the argument just taken; an unknown kind passes, only a known non-pointer ends
    // scanning.
    script_arg_kind_t kind = args_.kind_at(next_argument_ - 1);
    if (kind != arg_kind_unknown && kind != arg_kind_pointer) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "scan conversion given no pointer (argument %d): scanning ended",
               next_argument_);
        return false;
    }
    *pointer = cell->p;
    return true;
}

bool scan_walk_t::store(const void* value, uint32_t size) {
    if (suppress_)
        return true;
    ptr_t pointer;
    // A positive answer from area_overflow refuses the store, so the value never passes its area.
    if (!destination(&pointer) || area_overflow(pointer, size) > 0)
        return false;
    memcpy(script_area_bytes(pointer, size), value, size);
    return true;
}

// Collects the characters that can continue a number of the base: an
// optional sign, a "0x" prefix in base 16, digits.
bool scan_walk_t::scan_integer(char letter, int width, scan_size_t size) {
    // 'o' gives 8, 'b' 2, 'x', 'X' and 'p' 16, the others ("d", "i", "u") 10.
    int base = letter == 'o' ? 8 : letter == 'b' ? 2 : (letter == 'x' || letter == 'X' || letter == 'p') ? 16 : 10;
    // Caps the text at 255 characters; an unlimited width arrives as 0x7FFFFFFF.
    int limit = width < number_text_limit ? width : number_text_limit;
    char text[number_text_limit + 1];
    int length = 0;
    int c = get();
    if ((c == '+' || c == '-') && length < limit) {
        text[length++] = char(c);
        c = get();
    }
    // Applies to every base-10 letter: "012" with "%d" stores 10, and "-012" stores -10 since the
    // sign was read first.
    if (base == 10 && c == '0')
        base = 8;  // a leading zero makes an octal number
    bool digits = false;
    // The leading zero counts as a digit, so "0x" with no hex digits after it still converts, to
    // 0.
    if (base == 16 && c == '0' && length < limit) {
        text[length++] = '0';
        digits = true;
        c = get();
        if ((c == 'x' || c == 'X') && length < limit) {
            text[length++] = char(c);
            c = get();
        }
    }
    while (length < limit && is_digit_of(c, base)) {
        text[length++] = char(c);
        digits = true;
        c = get();
    }
    // The character that ended the number is left for the next directive.
    unget(c);
    text[length] = 0;
    if (!digits)
        return false;
    bool is_signed = letter == 'd' || letter == 'i';
    // The low 32 bits are stored; "%h" keeps the low 16, so "70000" with "%hd" stores 4464.
    uint32_t value = is_signed ? uint32_t(strtol(text, nullptr, base)) : uint32_t(strtoul(text, nullptr, base));
    if (size == size_short) {
        uint16_t narrow = uint16_t(value);
        return store(&narrow, sizeof narrow);
    }
    return store(&value, sizeof value);
}

bool scan_walk_t::scan_float(int width, scan_size_t size) {
    int limit = width < number_text_limit ? width : number_text_limit;
    char text[number_text_limit + 1];
    int length = 0;
    bool digits = false;
    int c = get();
    // Appends the current character and reads the next; every caller checks length < limit first,
    // so text stays within its 256 bytes.
    auto take = [&]() {
        text[length++] = char(c);
        c = get();
    };
    if ((c == '+' || c == '-') && length < limit)
        take();
    while (length < limit && is_digit_of(c, 10)) {
        take();
        digits = true;
    }
    if (c == '.' && length < limit) {
        take();
        while (length < limit && is_digit_of(c, 10)) {
            take();
            digits = true;
        }
    }
    // An exponent is taken only after a digit, so "e5" alone is not a number.
    if (digits && (c == 'e' || c == 'E') && length < limit) {
        take();
        if ((c == '+' || c == '-') && length < limit)
            take();
        while (length < limit && is_digit_of(c, 10))
            take();
    }
    unget(c);
    text[length] = 0;
    if (!digits)
        return false;
    double value = strtod(text, nullptr);
    // "l" or "L" stores an 8-byte double; default and "h" store a 4-byte float.
    if (size == size_long)
        return store(&value, sizeof value);
    float narrow = float(value);
    return store(&narrow, sizeof narrow);
}

// Writes characters one by one into the destination, always leaving room for
// the terminator; a character that does not fit is reported and ends the
// conversion as failed.
class text_writer_t {
public:
    explicit text_writer_t(bool suppress) : suppress_(suppress) {}
    // An area with no room, or whose bytes cannot be reached, is reported as a 1-byte overflow and
    // fails the conversion.
    bool open(const ptr_t& pointer) {
        pointer_ = pointer;
        room_ = script_area_room(pointer);
        bytes_ = room_ ? script_area_bytes(pointer, room_) : nullptr;
        if (!bytes_) {
            area_overflow(pointer, 1);
            return false;
        }
        return true;
    }
    bool add(char c, bool terminated) {
        if (suppress_)
            return true;
        // Terminated texts keep the last byte for the zero: with room 4, "%s" stores three
        // characters and fails on the fourth, while "%c" may fill all four.
        uint32_t needed = written_ + 1 + (terminated ? 1 : 0);
        if (needed > room_) {
            // Reports the write as reaching one byte past the area.
            area_overflow(pointer_, uint64_t(room_) + 1);
            return false;
        }
        bytes_[written_++] = static_cast<unsigned char>(c);
        return true;
    }
    void terminate() {
        if (!suppress_ && bytes_ && written_ < room_)
            bytes_[written_] = 0;
    }

private:
    bool suppress_;
    ptr_t pointer_ = {0, 0, 0};
    uint32_t room_ = 0;
    uint32_t written_ = 0;
    unsigned char* bytes_ = nullptr;
};

bool scan_walk_t::scan_text(int width) {
    text_writer_t writer(suppress_);
    ptr_t pointer;
    // Under suppression no argument is taken and the writer ignores every character.
    if (!suppress_ && (!destination(&pointer) || !writer.open(pointer)))
        return false;
    int taken = 0;
    int c = get();
    while (taken < width && c >= 0 && !is_space(c)) {
        if (!writer.add(char(c), true)) {
            writer.terminate();
            return false;
        }
        taken++;
        c = get();
    }
    unget(c);
    writer.terminate();
    // Nothing read fails the conversion, and run then answers conversions_.
    return taken > 0;
}

// "%c": exactly `width` characters, no terminator. `result` receives the
// walk's end result when the input ended first.
bool scan_walk_t::scan_characters(int width, int* result) {
    text_writer_t writer(suppress_);
    ptr_t pointer;
    if (!suppress_ && (!destination(&pointer) || !writer.open(pointer)))
        return false;
    int taken = 0;
    while (taken < width) {
        int c = get();
        if (c < 0)
            break;
        if (!writer.add(char(c), false))
            return false;
        taken++;
    }
    // Only input that ends before any character is an end result; a partial "%c" still counts as
    // converted.
    if (taken == 0)
        *result = ended_by_input();
    return taken > 0;
}

// "%[set]" or "%[^set]". `result` receives -1 when the set is not closed.
bool scan_walk_t::scan_set(int width, int* result) {
    bool negated = false;
    if (peek() == '^') {
        negated = true;
        position_++;
    }
    uint32_t set_start = position_;
    // "%[]a]" is the set "]a": only a later "]" closes it.
    if (peek() == ']')
        position_++;  // a "]" first belongs to the set
    while (!at_end() && peek() != ']')
        position_++;
    // An unclosed set answers -1 when nothing was converted yet, else the count so far.
    if (at_end()) {
        *result = conversions_ ? conversions_ : -1;
        return false;
    }
    const char* set = format_ + set_start;
    uint32_t set_length = position_ - set_start;
    position_++;  // the closing "]"
    text_writer_t writer(suppress_);
    ptr_t pointer;
    if (!suppress_ && (!destination(&pointer) || !writer.open(pointer)))
        return false;
    int taken = 0;
    int c = get();
    // Each character is looked up literally in the set bytes, so '-' is just a member and ranges
    // are not expanded; negated flips the test.
    while (taken < width && c >= 0 && (memchr(set, c, set_length) != nullptr) != negated) {
        if (!writer.add(char(c), true)) {
            writer.terminate();
            return false;
        }
        taken++;
        c = get();
    }
    unget(c);
    writer.terminate();
    // An empty match with input left keeps result at conversions_, a plain failure to match.
    if (taken == 0 && c < 0)
        *result = ended_by_input();
    return taken > 0;
}

int scan_walk_t::run() {
    while (!at_end()) {
        char c = format_[position_++];
        // A space in the format skips any run of input spaces, including none.
        if (is_space(static_cast<unsigned char>(c))) {
            skip_space();
            continue;
        }
        if (c != '%') {
            int input = get();
            // A literal that does not match is given back and ends scanning; at the end of input
            // this becomes -1 when nothing was converted.
            if (input != static_cast<unsigned char>(c)) {
                unget(input);
                return input < 0 ? ended_by_input() : conversions_;
            }
            continue;
        }
        if (peek() == '%') {
            // The input is not read for "%%".
            position_++;  // "%%" consumes nothing
            continue;
        }
        suppress_ = false;
        if (peek() == '*') {
            suppress_ = true;
            position_++;
        }
        int64_t width = 0;
        bool has_width = false;
        while (isdigit(static_cast<unsigned char>(peek()))) {
            has_width = true;
            // Digits beyond 0x7FFFFFFF stop accumulating; such a width, 0 or no width all mean
            // unlimited.
            if (width < 0x7FFFFFFF)
                width = width * 10 + (peek() - '0');
            position_++;
        }
        if (!has_width || width == 0 || width > 0x7FFFFFFF)
            width = 0x7FFFFFFF;
        scan_size_t size = size_default;
        while (peek() == 'h' || peek() == 'l' || peek() == 'L') {
            // The last size letter wins: "h" short, "l" or "L" long, so "ll" is long.
            size = peek() == 'h' ? size_short : size_long;
            position_++;
        }
        if (at_end())
            return conversions_;
        char letter = format_[position_++];
        // "[" as the format's last byte ends scanning with -1 whatever was converted.
        if (letter == '[' && at_end())
            return -1;
        // Every conversion but "c", "[" and "n" skips leading input spaces first; reaching the end
        // there ends the walk.
        if (letter != 'c' && letter != '[' && letter != 'n' && skip_space() < 0)
            return ended_by_input();
        bool converted;
        // The default answer on failure; scan_characters and scan_set may replace it.
        int result = conversions_;
        switch (letter) {
        case 'n': {
            // Stores the characters consumed so far, low 16 bits with "h", else low 32; it takes
            // no input and, if its store fails, scanning ends.
            uint16_t narrow = uint16_t(consumed_);
            int32_t count = int32_t(uint32_t(uint64_t(consumed_)));
            bool stored = size == size_short ? store(&narrow, sizeof narrow) : store(&count, sizeof count);
            if (!stored)
                return conversions_;
            continue;  // not counted
        }
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p': case 'b':
            converted = scan_integer(letter, int(width), size);
            break;
        case 'e': case 'f': case 'g': case 'E': case 'G':
            converted = scan_float(int(width), size);
            break;
        case 's':
            converted = scan_text(int(width));
            break;
        case 'c':
            // "%c" without a width reads one character.
            converted = scan_characters(has_width ? int(width) : 1, &result);
            break;
        case '[':
            converted = scan_set(int(width), &result);
            break;
        default:
            // An unknown conversion letter ends scanning with the count so far.
            return conversions_;
        }
        if (!converted)
            return result;
        conversions_++;
    }
    return conversions_;
}

}  // namespace

int scan_input(const scan_source_t& source, const char* format, uint32_t length, const script_args_t& args,
               int first) {
    // A null format answers 0, not -1.
    if (!format)
        return 0;
    scan_walk_t walk(source, format, length, args, first);
    return walk.run();
}

}  // namespace interp
