// The lexer's constants: numbers typed by suffix and value, character
// constants and escapes, string literals joined across blanks and lines.
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "interpreter/lexer.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

// Set by each read_escape call: 1 when that character came from a backslash sequence.
int escape_from_sequence = 0;
// Only ever grows; a caller compares the count before and after an expression.
uint32_t oversized_constants = 0;

// Chunks a string literal grows by.
const size_t string_chunk = 128;
// The largest finite float; an f constant beyond it stays double.
const double largest_float = 3.4028234663852886e38;

// One numeric constant as it is read. text holds the characters strtod needs, value holds the
// integer digits in 64 bits, and the flags record the suffixes and what went wrong.
struct number_t {
    char text[token_text_size + 1];
    int length;
    bool too_long;
    uint64_t value;
    bool beyond_64_bits;
    bool is_unsigned, is_long, is_float;
    // -1 marks an octal constant that held an 8 or a 9.
    int form;  // 0 decimal, token_hex_form, token_octal_form
    bool floating;
};

// A character past the buffer is dropped and marks the constant too long, which lex_number then
// refuses.
void keep_char(number_t& number, int c) {
    if (number.length < token_text_size)
        number.text[number.length++] = char(c);
    else
        number.too_long = true;
}

// Returns 99 for any non-digit, above every base, so digit loops stop on it.
int digit_value(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Accumulates in 64 bits; a value that no longer fits is remembered as too
// large rather than wrapped into a small one.
void accumulate(number_t& number, int digit, unsigned base) {
    uint64_t value = number.value;
    // Tests before multiplying, so overflow is seen before it happens; with base 10 and digit 5
    // the limit is (UINT64_MAX - 5) / 10. The value still wraps, but the flag makes finish_integer
    // refuse it.
    if (value > (UINT64_MAX - uint64_t(digit)) / base)
        number.beyond_64_bits = true;
    number.value = value * base + uint64_t(digit);
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Decimal digits, a fraction and an exponent; returns the character after.
int read_decimal(number_t& number, int c) {
    while (is_digit(c)) {
        keep_char(number, c);
        accumulate(number, c - '0', 10);
        c = lexer_get_char();
    }
    // Fraction and exponent digits go only into the text: a floating constant's value comes from
    // strtod, not from value.
    if (c == '.') {
        number.floating = true;
        keep_char(number, c);
        c = lexer_get_char();
        while (is_digit(c)) {
            keep_char(number, c);
            c = lexer_get_char();
        }
    }
    if (c == 'e' || c == 'E') {
        number.floating = true;
        keep_char(number, c);
        c = lexer_get_char();
        if (c == '+' || c == '-') {
            keep_char(number, c);
            c = lexer_get_char();
        }
        while (is_digit(c)) {
            keep_char(number, c);
            c = lexer_get_char();
        }
    }
    return c;
}

int read_digits_of_base(number_t& number, int c, unsigned base) {
    // Octal accepts digit values up to 9, so an 8 or a 9 is read into the constant and reported
    // rather than ending it. Any letter gives 99 and ends the digits.
    while (digit_value(c) < int(base == 8 ? 10 : base)) {
        if (base == 8 && c > '7')
            number.form = -1;  // an 8 or 9 in an octal constant
        keep_char(number, c);
        accumulate(number, digit_value(c), base);
        c = lexer_get_char();
    }
    return c;
}

// Accepts f, u, ul and l in either case, and an f ends the suffix at once. Returns the character
// after the suffix.
int read_suffix(number_t& number, int c) {
    if (c == 'f' || c == 'F') {
        number.is_float = true;
        return lexer_get_char();
    }
    if (c == 'u' || c == 'U') {
        number.is_unsigned = true;
        c = lexer_get_char();
        if (c == 'l' || c == 'L') {
            number.is_long = true;
            c = lexer_get_char();
        }
        return c;
    }
    if (c == 'l' || c == 'L') {
        number.is_long = true;
        c = lexer_get_char();
    }
    return c;
}

// Reinterprets the low 32 bits as signed through memcpy: 0xFFFFFFFE gives -2.
int32_t low_word_signed(uint64_t value) {
    uint32_t low = uint32_t(value);
    int32_t result;
    memcpy(&result, &low, sizeof result);
    return result;
}

int finish_floating(const number_t& number, double value, token_t* token) {
    // Only an f constant within float range is rounded to float precision; anything else stays a
    // double constant.
    if (number.is_float && !number.is_long && value <= largest_float && value >= -largest_float) {
        token->value.dval = double(float(value));
        return token_float_constant;
    }
    token->value.dval = value;
    return token_double_constant;
}

int finish_integer(const number_t& number, token_t* token) {
    uint64_t value = number.value;
    uint32_t high = uint32_t(value >> 32);
    uint32_t low = uint32_t(value);
    // A bit set above 32 is an error: the constant keeps its low 32 bits as unsigned long and is
    // counted for oversized_constant_count.
    if (high > 0 || number.beyond_64_bits) {
        script_error("Value is too large (max=%lu)", 4294967295ul);
        oversized_constants++;
        token->value.uival = low;
        return token_ulong_constant;
    }
    token->value.uival = low;
    if (number.is_unsigned)
        return number.is_long ? token_ulong_constant : token_uint_constant;
    if (number.is_long) {
        // 4294967295L is typed unsigned long; any other long constant keeps its low word as
        // signed.
        if (low == 0xFFFFFFFFu)
            return token_ulong_constant;
        token->value.lval = low_word_signed(value);
        return token_long_constant;
    }
    if (low < 0x80000000u)
        return token_int_constant;
    // An unsuffixed value from 2^31 up becomes unsigned int if hex or octal and unsigned long if
    // decimal: 0x80000000 is uint, 2147483648 is ulong.
    return number.form ? token_uint_constant : token_ulong_constant;
}

}  // namespace

uint32_t oversized_constant_count() { return oversized_constants; }

int lex_number(int first, token_t* token) {
    number_t number = {};
    int c = first;
    if (c == '0') {
        int next = lexer_get_char();
        if (next == 'x' || next == 'X') {
            number.form = token_hex_form;
            c = read_digits_of_base(number, lexer_get_char(), 16);
        } else if (next == '.' || next == 'e' || next == 'E') {
            // The 0 is kept by hand because read_decimal starts at the next character: 0.5 becomes
            // the text "0.5".
            keep_char(number, '0');
            c = read_decimal(number, next);
        } else if (is_digit(next)) {
            number.form = token_octal_form;
            c = read_digits_of_base(number, next, 8);
            if (c == '.' || c == 'e' || c == 'E') {
                // 012.5 is a decimal fraction after all.
                number.form = 0;
                // Drops the octal value and puts in front the leading 0, which the octal branch
                // never kept: text "12" becomes "012", read_decimal adds ".5", and strtod reads
                // 12.5.
                number.value = 0;
                memmove(number.text + 1, number.text, size_t(number.length));
                number.text[0] = '0';
                number.length++;
                c = read_decimal(number, c);
            }
        } else {
            // A lone 0 followed by anything else is the integer zero.
            keep_char(number, '0');
            c = next;
        }
    } else {
        c = read_decimal(number, c);
    }
    c = read_suffix(number, c);
    // The character after the constant is left for the next token.
    lexer_unget_char(c);
    // A constant longer than the buffer is reported and read as int 0.
    if (number.too_long) {
        script_error("Numeric constant too long (more than %d characters)", token_text_size);
        token->value.ival = 0;
        return token_int_constant;
    }
    // After the report, the value accumulated in base 8, with the 8 or 9 included, is used as an
    // octal constant.
    if (number.form == -1) {
        script_error("Illegal octal digit");
        number.form = token_octal_form;
    }
    // An octal f constant and a floating constant with u are reported, but lexing goes on with the
    // flags as read.
    if ((number.form == token_octal_form && number.is_float) ||
        (number.floating && number.is_unsigned)) {
        script_error("Declaration syntax error");
    }
    number.text[number.length] = '\0';
    if (number.floating)
        return finish_floating(number, strtod(number.text, nullptr), token);
    // An integer with an f suffix, such as 3f, becomes a float constant from its integer value.
    if (number.is_float)
        return finish_floating(number, double(number.value), token);
    return finish_integer(number, token);
}

int read_escape(int c) {
    escape_from_sequence = 0;
    // Anything not starting with a backslash is the character itself, sign-extended as a signed
    // char.
    if (c != '\\')
        return static_cast<signed char>(c);
    escape_from_sequence = 1;
    int d = lexer_get_char();
    switch (d) {
    case '"': case '\'': case '?': case '\\': return d;
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    // A backslash at the end of the line text reads as a plain backslash.
    case 0: return '\\';
    default: break;
    }
    // A hex escape reads its digits after the x. An octal one starts with d itself and reads only
    // 0 to 7. Neither limits the number of digits.
    if (d == 'x' || d == 'X' || (d >= '0' && d <= '7')) {
        bool hex = d == 'x' || d == 'X';
        int base = hex ? 16 : 8;
        int e = hex ? lexer_get_char() : d;
        unsigned value = 0;
        bool over = false;
        while (digit_value(e) < base) {
            value = value * unsigned(base) + unsigned(digit_value(e));
            // Past 255 the escape is reported, and masking to 0xFFF keeps value from overflowing
            // while more digits are read. Only the low byte is returned: \x141 is reported and
            // gives 0x41.
            if (value > 255) {
                over = true;
                value &= 0xFFF;
            }
            e = lexer_get_char();
        }
        lexer_unget_char(e);
        if (over)
            script_error(hex ? "Illegal character hex value" : "Illegal character octal value");
        return static_cast<signed char>(static_cast<unsigned char>(value));
    }
    // An unknown escape such as \q is reported and gives the character after the backslash.
    script_error("Illegal character escape sequence `\\%c'", d);
    return static_cast<signed char>(d);
}

int escape_flag() { return escape_from_sequence; }

int lex_character(token_t* token) {
    int c = lexer_get_char();
    int value = read_escape(c);
    int closing = lexer_get_char();
    // A wrong closing character is put back so it starts the next token.
    if (closing != '\'') {
        lexer_unget_char(closing);
        script_error("Missing single quote '");
    }
    // Sign-extended as a signed char, so '\xFF' is -1.
    token->value.ival = static_cast<signed char>(value);
    return token_character;
}

namespace {

// The literal's block in script memory, grown by chunks.
struct literal_t {
    // text stays null until the first character, and capacity is kept above length so the
    // terminator always fits.
    char* text;
    size_t length;
    size_t capacity;
    bool failed;
};

void literal_append(literal_t& literal, char c) {
    // After one failure every later append is ignored, and lex_string reports it once.
    if (literal.failed)
        return;
    // Grows by 128 bytes at a time; the first block is taken from script memory, where compiled
    // code can address it.
    if (literal.length + 1 >= literal.capacity) {
        size_t capacity = literal.capacity + string_chunk;
        void* grown = literal.text
                          ? tracked_realloc(__FILE__, __LINE__, literal.text, capacity)
                          : tracked_script_malloc_exempt(__FILE__, __LINE__, capacity);
        // Capacities above half the 32-bit range are refused, because the literal's end is formed
        // as a 32-bit script address.
        if (!grown || capacity > UINT32_MAX / 2) {
            literal.failed = true;
            return;
        }
        literal.text = static_cast<char*>(grown);
        literal.capacity = capacity;
    }
    literal.text[literal.length++] = c;
}

// One literal's characters after its opening quote; false at a line end.
bool read_literal_body(literal_t& literal) {
    for (;;) {
        int c = lexer_get_char();
        if (c == '"')
            return true;
        int value = read_escape(c);
        // A line's end (a 0 not from an escape) before the closing quote is an unterminated
        // literal.
        if (c == 0 && !escape_flag())
            return false;
        literal_append(literal, char(value));
    }
}

// Blanks, tabs and line ends after a literal; true when another literal
// starts.
bool another_literal_follows() {
    // Ending the token lets lexer_get_char read on into following lines, so "ab" and "cd" on the
    // next line join into one literal. The token is begun again either way.
    lexer_end_token();
    int c;
    do
        c = lexer_get_char();
    while (c == ' ' || c == '\t' || c == '\n');
    if (c == '"') {
        lexer_begin_token();
        return true;
    }
    lexer_unget_char(c);
    lexer_begin_token();
    return false;
}

}  // namespace

int lex_string(token_t* token) {
    literal_t literal = {};
    do {
        if (!read_literal_body(literal)) {
            script_error("String literal error");
            break;
        }
    } while (another_literal_follows());
    // The terminator counts in length, so "ab" has length 3.
    literal_append(literal, '\0');
    if (literal.failed) {
        tracked_free(__FILE__, __LINE__, literal.text);
        script_error("Out of memory");
        // A failed literal yields a zero value rather than a pointer.
        token->value = val_t{};
        return token_string;
    }
    // Sets all three pointers as script addresses: p and sp at the start, ep just past the
    // terminator, so "ab" gives ep = start + 3.
    uint32_t address = script_address_of(literal.text);
    token->value.p.p = address;
    token->value.p.sp = address;
    token->value.p.ep = address + uint32_t(literal.length);
    return token_string;
}

}  // namespace interp
