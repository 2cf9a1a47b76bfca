// The format walk and the number texts of formatted output.
#include "interpreter/script_format.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "interpreter/vm.h"
#include "platform/tvkLog.h"

namespace interp {

namespace {

const char digit_letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

void reverse_text(char* text, int length) {
    for (int left = 0, right = length - 1; left < right; left++, right--) {
        char swapped = text[left];
        text[left] = text[right];
        text[right] = swapped;
    }
}

// Digits come out least significant first and are then reversed; the do-while gives zero its
// single digit. For example, 26 in base 16 yields 'a', then '1', reversed to "1a".
int unsigned_digits(uint32_t value, char* buffer, int base) {
    int length = 0;
    do {
        buffer[length++] = digit_letters[value % uint32_t(base)];
        value /= uint32_t(base);
    } while (value);
    reverse_text(buffer, length);
    buffer[length] = 0;
    return length;
}

int checked_base(int base) {
    // A base outside 2 to 36, such as 1 or 40, falls back to 10, so every digit is one of
    // digit_letters' 36 letters.
    return base >= 2 && base <= 36 ? base : 10;
}

// Adds one to the last of `length` digits; answers 1 when the carry ran past
// the first digit (the digits are then "1" and zeros, one more of them).
int round_digit_text(char* digits, int length) {
    // The caller's buffer needs room for one more digit. "199" becomes "200" with answer 0. "99"
    // turns to zeros, shifts right and gains a leading 1, giving "100" with answer 1.
    for (int index = length - 1; index >= 0; index--) {
        if (digits[index] != '9') {
            digits[index]++;
            return 0;
        }
        digits[index] = '0';
    }
    memmove(digits + 1, digits, size_t(length));
    digits[0] = '1';
    return 1;
}

int special_text(double value, char* buffer, char letter) {
    bool capitals = isupper(static_cast<unsigned char>(letter));
    const char* word = std::isnan(value) ? (capitals ? "NAN" : "nan") : (capitals ? "INF" : "inf");
    int length = 0;
    // NaN gets no sign, while negative infinity gives "-inf". The answer counts the optional sign
    // plus three letters, whose case follows the conversion letter.
    if (!std::isnan(value) && value < 0)
        buffer[length++] = '-';
    strcpy(buffer + length, word);
    return length + 3;
}

void strip_trailing_zeros(char* text, int* length) {
    // Only a text with a decimal point is touched, so "100" keeps its zeros. "1.500" becomes
    // "1.5", and "2.000" loses the point too, becoming "2".
    if (!memchr(text, '.', size_t(*length)))
        return;
    while (*length > 0 && text[*length - 1] == '0')
        (*length)--;
    if (*length > 0 && text[*length - 1] == '.')
        (*length)--;
    text[*length] = 0;
}

}  // namespace

int int_to_text(int32_t value, char* buffer, int base) {
    base = checked_base(base);
    // Only base 10 shows a minus sign, with the magnitude taken in unsigned arithmetic, so
    // -2147483648 needs no overflow. Other bases show the 32-bit pattern: -1 in base 16 gives
    // "ffffffff".
    if (base == 10 && value < 0) {
        buffer[0] = '-';
        return 1 + unsigned_digits(0u - uint32_t(value), buffer + 1, base);
    }
    return unsigned_digits(uint32_t(value), buffer, base);
}

int uint_to_text(uint32_t value, char* buffer, int base) {
    return unsigned_digits(value, buffer, checked_base(base));
}

// Digits are made by repeated division and multiplication by ten; a
// tolerance that grows tenfold with each digit stops the fraction once what
// remains is representation noise.
int double_to_text(double value, char* buffer, int precision, char letter, int strip) {
    if (std::isnan(value) || std::isinf(value))
        return special_text(value, buffer, letter);
    if (precision < 0)
        precision = 0;
    if (precision > max_float_precision)
        precision = max_float_precision;
    bool e_form = letter == 'e' || letter == 'E';
    int length = 0;
    if (value < 0) {
        buffer[length++] = '-';
        value = -value;
    }
    char digits[number_text_size];
    int count = 0;
    int integer_digits = 0;
    int exponent = 0;
    double fraction = 0.0;
    // Integer digits come from repeated fmod and division by ten, so the e-form exponent of a
    // value of at least 1 is their count minus one.
    if (value >= 1.0) {
        double integral = floor(value);
        fraction = value - integral;
        while (integral >= 1.0 && count < 320) {
            digits[count++] = char('0' + int(fmod(integral, 10.0)));
            integral = floor(integral / 10.0);
        }
        reverse_text(digits, count);
        integer_digits = count;
        exponent = count - 1;
    } else if (!e_form) {
        digits[count++] = '0';
        integer_digits = 1;
        fraction = value;
    } else if (value > 0.0) {
        // A positive value below 1 in the e form is scaled by ten until it reaches 1, then divided
        // once so its first significant digit leads the fraction. For 0.00123 that is three steps,
        // fraction 0.123 and exponent -3. Zero skips every branch and ends as zeros with exponent
        // 0.
        int times = 0;
        while (value < 1.0 && times < 1021) {
            value *= 10.0;
            times++;
        }
        fraction = value / 10.0;
        exponent = -times;
    }
    // last is one past the final kept digit: one leading digit plus precision in the e form, or
    // the integer digits plus precision in the f form.
    int last = e_form ? 1 + precision : integer_digits + precision;
    bool round_up = false;
    if (count >= last) {
        // When integer digits run past last, the first dropped digit decides rounding; when they
        // end exactly there, the fraction does. So 2.5 with precision 0 rounds up to "3".
        round_up = count > last ? digits[last] >= '5' : fraction >= 0.5;
        count = last;
    } else {
        double tolerance = ldexp(1.0, -54);
        while (count < last) {
            tolerance *= 10.0;
            fraction *= 10.0;
            int digit = int(fraction);
            if (digit > 9)
                digit = 9;
            fraction -= digit;
            digits[count++] = char('0' + digit);
            // Once the remaining fraction lies within the tolerance of 0 or 1, digit generation
            // stops early. The missing digits become zeros below, and a fraction near 1 still
            // rounds the last digit up.
            if (fraction < tolerance || fraction > 1.0 - tolerance)
                break;
        }
        round_up = fraction >= 0.5;
    }
    // A carry past the first digit adds one digit. In the e form the exponent rises instead, so
    // 9.96 with precision 1 gives "1.0e+01"; in the f form the integer part gains a digit.
    if (round_up && round_digit_text(digits, count)) {
        if (e_form)
            exponent++;
        else
            integer_digits++;
        count++;
    }
    int wanted = e_form ? last : integer_digits + precision;
    while (count < wanted)
        digits[count++] = '0';
    int leading = e_form ? 1 : integer_digits;
    memcpy(buffer + length, digits, size_t(leading));
    length += leading;
    if (precision > 0) {
        buffer[length++] = '.';
        memcpy(buffer + length, digits + leading, size_t(precision));
        length += precision;
    }
    buffer[length] = 0;
    if (strip)
        strip_trailing_zeros(buffer, &length);
    // The exponent is appended after any stripping, so stripping only touches the mantissa. It
    // always has a sign and at least two digits, as in e+05.
    if (e_form) {
        buffer[length++] = letter;
        buffer[length++] = exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            buffer[length++] = '0';
        length += int_to_text(magnitude, buffer + length, 10);
    }
    buffer[length] = 0;
    return length;
}

namespace {

struct conversion_t {
    bool left = false;
    bool plus = false;
    bool alternate = false;
    bool zero = false;
    bool centre = false;
    bool point_centre = false;
    int width = 0;
    int precision = -1;
    char letter = 0;
};

// "g" as C has it: the precision counts significant digits (0 counts as 1).
// With X the decimal exponent of the value rounded to that many digits, the
// "f" form with precision - 1 - X decimals is used when -4 <= X < precision,
// otherwise the "e" form with precision - 1 decimals.
void general_form(double value, int* precision, char* letter) {
    // Infinity and NaN only switch to the e letter of matching case; double_to_text then writes
    // their special text.
    if (!std::isfinite(value)) {
        *letter = *letter == 'G' ? 'E' : 'e';
        return;
    }
    // A precision of 0 counts as one significant digit. The count is capped one above
    // max_float_precision so the e form's decimals stay within that clamp.
    int digits = *precision == 0 ? 1 : *precision;
    if (digits > max_float_precision + 1)
        digits = max_float_precision + 1;
    char rounded[number_text_size];
    // The exponent is read from the value already rounded to that many digits. With 6 digits,
    // 123456 gives exponent 5 and the f form with 0 decimals, while 1234567 rounds to
    // "1.23457e+06", exponent 6, and keeps the e form.
    double_to_text(value, rounded, digits - 1, 'e', 0);
    const char* mark = strchr(rounded, 'e');
    int exponent = mark ? atoi(mark + 1) : 0;
    if (exponent >= -4 && exponent < digits) {
        *precision = digits - 1 - exponent;
        *letter = 'f';
    } else {
        *precision = digits - 1;
        *letter = *letter == 'G' ? 'E' : 'e';
    }
}

// One format walk: delivers characters and counts what the sink took.
class format_walk_t {
public:
    format_walk_t(const format_sink_t& sink, const char* format, uint32_t length,
                  const script_args_t& args, int first)
        : sink_(sink), format_(format), length_(length), args_(args), next_argument_(first) {}

    int run();

private:
    bool at_end() const { return position_ >= length_ || format_[position_] == 0; }
    char peek() const { return at_end() ? 0 : format_[position_]; }
    bool put(char c) {
        // Once the sink refuses a character, every later put is refused too. Each accepted
        // character counts toward the result and uses one byte of the current work slice.
        if (stopped_ || !sink_.put(sink_.state, c)) {
            stopped_ = true;
            return false;
        }
        count_++;
        // A padded field may run to billions of characters: every slice of
        // them is reported to the stop poll, which may end the output.
        --work_before_report_;
        report_slice_when_done();
        return true;
    }
    void put_repeated(char c, int64_t times) {
        // Without a run function, characters go one by one through put. With one, each call asks
        // for at most the rest of the current slice, so every slice end is reported. A sink taking
        // fewer than asked ends the output, and an answer above the request is capped.
        if (!sink_.put_run) {
            for (int64_t index = 0; index < times && !stopped_; index++)
                put(c);
            return;
        }
        while (times > 0 && !stopped_) {
            uint32_t wanted = times < work_before_report_ ? uint32_t(times) : work_before_report_;
            uint32_t taken = sink_.put_run(sink_.state, c, wanted);
            if (taken > wanted)
                taken = wanted;
            count_ += taken;
            times -= taken;
            work_before_report_ -= taken;
            if (taken < wanted)
                stopped_ = true;
            report_slice_when_done();
        }
    }
    void report_slice_when_done() {
        // When a slice is used up, the counter restarts at a full slice and the slice is reported
        // through vm_builtin_work; a true answer stops the walk.
        if (work_before_report_ != 0)
            return;
        work_before_report_ = vm_work_slice_bytes;
        if (vm_builtin_work(vm_work_slice_bytes))
            stopped_ = true;
    }
    bool take_argument(int* index);
    ptr_t pointer_argument(int index);
    bool read_number_or_star(int* value, bool* from_argument);
    bool conversion();
    void store_count();
    void lay_out(const conversion_t& spec, const char* text, uint32_t text_length, bool numeric_sign,
                 bool integer);
    void put_rest_unchanged();

    const format_sink_t& sink_;
    const char* format_;
    uint32_t length_;
    const script_args_t& args_;
    int next_argument_;
    uint32_t position_ = 0;
    int64_t count_ = 0;
    uint32_t work_before_report_ = vm_work_slice_bytes;
    bool stopped_ = false;
};

bool format_walk_t::take_argument(int* index) {
    *index = next_argument_;
    // index is set even on failure. A missing argument stops the whole output, not only this
    // conversion.
    if (!args_.has(next_argument_)) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "format conversion without an argument (argument %d of %d): output ended",
               next_argument_ + 1, args_.count);
        stopped_ = true;
        return false;
    }
    next_argument_++;
    return true;
}

// The pointer of a "%s" or "%n" argument; an argument known to be no pointer
// is refused (as a null pointer), not taken apart as one.
ptr_t format_walk_t::pointer_argument(int index) {
    script_arg_kind_t kind = args_.kind_at(index);
    // An argument of unknown kind is still read as a pointer; only a known non-pointer kind gets
    // the null pointer.
    if (kind != arg_kind_unknown && kind != arg_kind_pointer) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "format conversion given no pointer (argument %d) refused", index + 1);
        return ptr_t{0, 0, 0};
    }
    return args_.pointer_at(index);
}

// Digits, or "*" taking the next argument; answers false when the argument
// is missing.
bool format_walk_t::read_number_or_star(int* value, bool* from_argument) {
    *from_argument = false;
    if (peek() == '*') {
        position_++;
        int index;
        if (!take_argument(&index))
            return false;
        *value = args_.integer_of(index);
        *from_argument = true;
        return true;
    }
    int64_t number = 0;
    while (isdigit(static_cast<unsigned char>(peek()))) {
        // Digits stop accumulating once the number reaches INT32_MAX, and the int64 absorbs the
        // last step, so "99999999999" yields 2147483647.
        if (number < 0x7FFFFFFF)
            number = number * 10 + (peek() - '0');
        position_++;
    }
    *value = int(number > 0x7FFFFFFF ? 0x7FFFFFFF : number);
    return true;
}

void format_walk_t::put_rest_unchanged() {
    while (!at_end() && !stopped_)
        put(format_[position_++]);
}

// Pads and places a text: centred, left-justified or right-justified, with
// a sign that goes before zero padding.
void format_walk_t::lay_out(const conversion_t& spec, const char* text, uint32_t text_length, bool numeric_sign,
                            bool integer) {
    // A plus sign is added only to a signed numeric text not already starting with '-'. Precision
    // cuts any non-floating text to that many shown characters, since a floating text already
    // carries its precision.
    bool plus = spec.plus && numeric_sign && !(text_length > 0 && text[0] == '-');
    int64_t full = int64_t(text_length) + (plus ? 1 : 0);
    int64_t shown = full;
    bool floating = numeric_sign && !integer;
    if (spec.precision >= 0 && spec.precision < full && !floating)
        shown = spec.precision;
    // Zero padding comes from the '0' flag or from a precision on an integer conversion. An
    // integer shorter than its precision, with no wider width, is padded up to the precision.
    char pad = spec.zero || (integer && spec.precision >= 0) ? '0' : ' ';
    int64_t padding = 0;
    if (shown < spec.width)
        padding = spec.width - shown;
    else if (integer && spec.precision - shown > 0)
        padding = spec.precision - shown;
    // The shown characters: the "+" (when it applies) and the text, cut.
    auto shown_char = [&](int64_t index) { return plus ? (index == 0 ? '+' : text[index - 1]) : text[index]; };
    int64_t before = padding;
    // Centring splits the padding, with an odd one going after. Point-centring aims the decimal
    // point at width / 2: 12.5 in "%!9.1f" has padding 5 and point index 2, so 2 spaces go before
    // and 3 after.
    if (spec.centre || spec.point_centre) {
        before = padding / 2;
        const char* point = floating && spec.point_centre ? static_cast<const char*>(memchr(text, '.', text_length))
                                                         : nullptr;
        if (point) {
            int64_t point_index = (point - text) + (plus ? 1 : 0);
            before = spec.width / 2 - point_index;
            if (before < 0)
                before = 0;
            if (before > padding)
                before = padding;
        }
    } else if (spec.left) {
        before = 0;
    }
    int64_t first = 0;
    // With all zero padding before the text, the sign goes first: -42 under "%05d" gives '-', two
    // zeros, then "42", which is "-0042".
    if (before == padding && padding > 0 && pad == '0' && shown > 0 &&
        (shown_char(0) == '+' || shown_char(0) == '-')) {
        put(shown_char(0));
        first = 1;
    }
    put_repeated(pad, before);
    for (int64_t index = first; index < shown && !stopped_; index++)
        put(shown_char(index));
    put_repeated(pad, padding - before);
}

void format_walk_t::store_count() {
    int index;
    if (!take_argument(&index))
        return;
    ptr_t pointer = pointer_argument(index);
    // Only the count's low 32 bits are stored, and only when area_overflow finds all four bytes
    // inside the pointer's area; otherwise nothing is written.
    int32_t value = int32_t(uint32_t(uint64_t(count_)));
    if (area_overflow(pointer, sizeof value) <= 0)
        memcpy(script_area_bytes(pointer, sizeof value), &value, sizeof value);
}

// One conversion after its "%"; answers false when formatting ends.
bool format_walk_t::conversion() {
    conversion_t spec;
    for (bool more = true; more && !at_end();) {
        switch (peek()) {
        case '-': spec.left = true; break;
        case '+': spec.plus = true; break;
        case '#': spec.alternate = true; break;
        case '0': spec.zero = true; break;
        case '|': spec.centre = true; break;
        case '!': spec.point_centre = true; break;
        default: more = false; continue;
        }
        position_++;
    }
    bool from_argument;
    if (!read_number_or_star(&spec.width, &from_argument))
        return false;
    // A negative width from a star means left justification by its magnitude. INT32_MIN, whose
    // negation does not fit, becomes INT32_MAX.
    if (from_argument && spec.width < 0) {
        spec.left = true;
        spec.width = spec.width == INT32_MIN ? 0x7FFFFFFF : -spec.width;
    }
    bool explicit_precision = false;
    if (peek() == '.') {
        position_++;
        explicit_precision = true;
        if (!read_number_or_star(&spec.precision, &from_argument))
            return false;
        if (spec.precision < 0)
            spec.precision = -1;
    }
    // Length modifiers are skipped, because integer arguments are read as 32-bit values whatever
    // modifier precedes them.
    while (peek() == 'h' || peek() == 'l' || peek() == 'L')
        position_++;
    if (at_end())
        return false;  // a lone "%" at the end: nothing more to format
    spec.letter = format_[position_++];

    char number[number_text_size];
    int argument = 0;
    switch (spec.letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'b':
    case 'p': {
        if (!take_argument(&argument))
            return false;
        // %p reads the cell as a plain integer, while the other letters convert by the argument's
        // kind, so a double given to %d is truncated.
        int32_t value = spec.letter == 'p' ? args_.int_at(argument) : args_.integer_of(argument);
        int length = 0;
        char letter = spec.letter;
        // '#' prefixes "0" for octal and "0x" for hex; the uppercase pass below makes the latter
        // "0X" for %X.
        if (spec.alternate && letter == 'o')
            number[length++] = '0';
        if (spec.alternate && (letter == 'x' || letter == 'X')) {
            number[length++] = '0';
            number[length++] = 'x';
        }
        // %o and %b go through int_to_text with their base, so a negative value shows its bit
        // pattern. Only %d and %i get a sign and honour the plus flag.
        if (letter == 'd' || letter == 'i')
            length += int_to_text(value, number + length, 10);
        else if (letter == 'u')
            length += uint_to_text(uint32_t(value), number + length, 10);
        else if (letter == 'o')
            length += int_to_text(value, number + length, 8);
        else if (letter == 'b')
            length += int_to_text(value, number + length, 2);
        else
            length += uint_to_text(uint32_t(value), number + length, 16);
        if (letter == 'X')
            for (int index = 0; index < length; index++)
                number[index] = char(toupper(static_cast<unsigned char>(number[index])));
        lay_out(spec, number, uint32_t(length), letter == 'd' || letter == 'i', true);
        return !stopped_;
    }
    case 'c': {
        if (!take_argument(&argument))
            return false;
        number[0] = char(args_.integer_of(argument));
        lay_out(spec, number, 1, false, false);
        return !stopped_;
    }
    case 's': {
        if (!take_argument(&argument))
            return false;
        script_text_t text = script_text(pointer_argument(argument));
        if (text.text)
            lay_out(spec, text.text, text.length, false, false);
        return !stopped_;
    }
    case 'n':
        store_count();
        return !stopped_;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
        if (!take_argument(&argument))
            return false;
        double value = args_.floating_of(argument);
        int precision = spec.precision < 0 ? 6 : spec.precision;
        if (spec.alternate && explicit_precision && precision == 0)
            precision = 1;
        char letter = spec.letter;
        int strip = 0;
        if (letter == 'g' || letter == 'G') {
            // %g picks its form and decimals first, then drops trailing zeros unless '#' is given.
            general_form(value, &precision, &letter);
            strip = !spec.alternate;
        }
        int length = double_to_text(value, number, precision, letter, strip);
        lay_out(spec, number, uint32_t(length), true, false);
        return !stopped_;
    }
    default:
        // An unknown letter is shown as it is, with the rest of the format.
        put(spec.letter);
        put_rest_unchanged();
        return false;
    }
}

int format_walk_t::run() {
    while (!at_end() && !stopped_) {
        char c = format_[position_++];
        if (c != '%') {
            put(c);
            continue;
        }
        if (peek() == '%') {
            position_++;
            put('%');
            continue;
        }
        if (!conversion())
            break;
    }
    // The part of the last slice not yet reported is reported when the walk ends, so short outputs
    // still count as work.
    vm_builtin_work(vm_work_slice_bytes - work_before_report_);
    // A count past what an int holds is answered as C's library answers
    // it: with a negative result.
    return count_ > INT32_MAX ? -1 : int(count_);
}

}  // namespace

int format_output(const format_sink_t& sink, const char* format, uint32_t length, const script_args_t& args,
                  int first) {
    // A null format writes nothing and answers 0. first is the index of the argument the first
    // conversion takes.
    if (!format)
        return 0;
    format_walk_t walk(sink, format, length, args, first);
    return walk.run();
}

}  // namespace interp
