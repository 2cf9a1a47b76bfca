// The operands of #if and #elif: `defined` resolved, macros expanded, every
// identifier left taken as 0, and the result worked out in 32-bit integers
// that carry a sign class. Levels 9 (+ -) and 10 (* / %) take their right
// operand at their own level, so chains of them group from the right (8/4/2
// is 4): the language's rule, kept as it is.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "interpreter/preprocessor_state.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

const size_t max_defined_name = 50;
// Parentheses and unary operators nested deeper than this are refused, so
// that no text can exhaust the stack.
const int max_if_nesting = 256;

struct if_value_t {
    uint32_t value;
    bool is_unsigned;
    // The message of a division by zero this value depends on, reported only
    // when the value decides the condition (the other operand of `&&` or
    // `||` may decide it alone).
    const char* open_error = nullptr;
};

if_value_t signed_value(uint32_t value) { return {value, false}; }

// Replaces `defined NAME` and `defined(NAME)` by 1 or 0, outside character
// constants. False after reporting.
bool resolve_defined(const char* text, pp_text_t* out) {
    char quote = 0;
    for (const char* p = text; *p;) {
        char c = *p;
        if (quote) {
            if (c == '\\' && p[1]) {
                text_append(out, p, 2);
                p += 2;
                continue;
            }
            if (c == quote)
                quote = 0;
            text_append_char(out, c);
            ++p;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            text_append_char(out, c);
            ++p;
            continue;
        }
        if (!is_ident_start(static_cast<unsigned char>(c))) {
            text_append_char(out, c);
            ++p;
            continue;
        }
        const char* start = p;
        while (is_ident_char(static_cast<unsigned char>(*p)))
            ++p;
        if (size_t(p - start) != 7 || strncmp(start, "defined", 7) != 0) {
            text_append(out, start, size_t(p - start));
            continue;
        }
        while (is_blank(*p))
            ++p;
        bool parenthesised = *p == '(';
        if (parenthesised) {
            ++p;
            while (is_blank(*p))
                ++p;
        }
        if (!is_ident_start(static_cast<unsigned char>(*p))) {
            preprocessor_error("Missing identifier");
            return false;
        }
        const char* name = p;
        while (is_ident_char(static_cast<unsigned char>(*p)) && size_t(p - name) < max_defined_name)
            ++p;
        size_t name_length = size_t(p - name);
        while (is_ident_char(static_cast<unsigned char>(*p)))
            ++p;
        if (parenthesised) {
            while (is_blank(*p))
                ++p;
            if (*p != ')') {
                preprocessor_error("Missing ')'");
                return false;
            }
            ++p;
        }
        text_append_char(out, lookup_macro(name, name_length) >= 0 ? '1' : '0');
    }
    return true;
}

// Every identifier left becomes 0 (number suffixes excepted).
bool zero_identifiers(const char* text, pp_text_t* out) {
    char quote = 0;
    for (const char* p = text; *p;) {
        if (copy_quoted_text(p, quote, out))
            continue;
        char c = *p;
        if (is_digit(c)) {
            while (is_ident_char(static_cast<unsigned char>(*p)))
                text_append_char(out, *p++);
        } else if (is_ident_start(static_cast<unsigned char>(c))) {
            const char* start = p;
            while (is_ident_char(static_cast<unsigned char>(*p)))
                ++p;
            if (size_t(p - start) == 6 && strncmp(start, "sizeof", 6) == 0) {
                preprocessor_error("Illegal sizeof operator");
                return false;
            }
            text_append_char(out, '0');
        } else {
            text_append_char(out, c);
            ++p;
        }
    }
    return true;
}

// The evaluator. After the first error the rest is not looked at.
class if_evaluator_t {
public:
    explicit if_evaluator_t(const char* text) : p_(text) {}

    bool evaluate(bool* failed) {
        if_value_t result = binary();
        skip();
        if (!failed_ && *p_)
            error("Illegal constant expression");
        if (result.open_error)
            error(result.open_error);
        *failed = failed_;
        return !failed_ && result.value != 0;
    }

private:
    const char* p_;
    bool failed_ = false;
    int nesting_ = 0;

    // Counts one level of nesting for the life of a parenthesis or operator.
    struct nested_t {
        explicit nested_t(int& depth) : depth_(depth) { ++depth_; }
        ~nested_t() { --depth_; }
        int& depth_;
    };

    void error(const char* message) {
        if (!failed_)
            preprocessor_error("%s", message);
        failed_ = true;
    }

    void skip() {
        while (is_blank(*p_))
            ++p_;
    }

    bool take(const char* op) {
        skip();
        size_t length = strlen(op);
        if (strncmp(p_, op, length) != 0)
            return false;
        // A shorter operator must not be the start of a longer one.
        char next = p_[length];
        if (length == 1 && (op[0] == '&' || op[0] == '|') && next == op[0])
            return false;
        if (length == 1 && (op[0] == '<' || op[0] == '>') && (next == op[0] || next == '='))
            return false;
        if (length == 1 && op[0] == '!' && next == '=')
            return false;
        p_ += length;
        return true;
    }

    // The operator of `level` that follows, or null.
    const char* operator_of_level(int level) {
        static const char* const levels[11][4] = {
            {},
            {"||"},
            {"&&"},
            {"|"},
            {"^"},
            {"&"},
            {"==", "!="},
            {"<=", ">=", "<", ">"},
            {"<<", ">>"},
            {"+", "-"},
            {"*", "/", "%"},
        };
        for (const char* op : levels[level])
            if (op && take(op))
                return op;
        return nullptr;
    }

    // The binary operator that follows, with its level in `*level`, or null.
    // Levels are tried from the tightest, as a reader descending through
    // them would meet them.
    const char* next_operator(int* level) {
        for (int candidate = 10; candidate >= 1; --candidate)
            if (const char* op = operator_of_level(candidate)) {
                *level = candidate;
                return op;
            }
        return nullptr;
    }

    // An operator waiting on the stack for its right operand.
    struct pending_t {
        const char* op;
        int level;
        if_value_t left;
    };

    // Whether the stacked operator is applied before the one that follows:
    // it binds tighter, or as tight at a level grouping from the left.
    static bool applies_first(int stacked_level, int next_level) {
        return stacked_level > next_level || (stacked_level == next_level && next_level < 9);
    }

    // A chain of binary operators, read with a stack of its own rather than a
    // call per operator: a flat chain of any length takes no more host stack
    // than one operator does. Only parentheses and unary operators nest.
    if_value_t binary() {
        std::vector<pending_t> pending;
        if_value_t value = unary();
        for (;;) {
            int level = 0;
            const char* op = failed_ ? nullptr : next_operator(&level);
            while (!pending.empty() && (!op || applies_first(pending.back().level, level))) {
                value = apply(pending.back().op, pending.back().left, value);
                pending.pop_back();
            }
            if (!op) {
                refuse_conditional_operator();
                return value;
            }
            pending.push_back({op, level, value});
            value = unary();
        }
    }

    // `?:` is not offered in conditions; naming it spares the writer a hunt
    // for a parenthesis or a constant that is not at fault.
    void refuse_conditional_operator() {
        skip();
        if (!failed_ && *p_ == '?')
            error("?: not allowed in operand of #if");
    }

    if_value_t divide(char op, if_value_t a, if_value_t b, bool is_unsigned) {
        if (b.value == 0) {
            if_value_t open = signed_value(0);
            open.open_error = op == '/' ? "Division by zero in #if" : "Modulo by zero in #if";
            return open;
        }
        if (is_unsigned)
            return {op == '/' ? a.value / b.value : a.value % b.value, true};
        int32_t x = int32_t(a.value);
        int32_t y = int32_t(b.value);
        if (x == INT32_MIN && y == -1) {
            error("Integer overflow in #if division");
            return signed_value(0);
        }
        return signed_value(uint32_t(op == '/' ? x / y : x % y));
    }

    // Shift counts from 32 on shift every bit out.
    static if_value_t shift(bool left, if_value_t a, if_value_t b, bool is_unsigned) {
        uint32_t count = b.value;
        if (left)
            return {count > 31 ? 0 : a.value << count, is_unsigned};
        if (is_unsigned)
            return {count > 31 ? 0 : a.value >> count, true};
        int32_t x = int32_t(a.value);
        if (count > 31)
            return signed_value(x < 0 ? 0xFFFFFFFFu : 0);
        return signed_value(uint32_t(x >> count));
    }

    static if_value_t compare(const char* op, if_value_t a, if_value_t b, bool is_unsigned) {
        bool result;
        if (is_unsigned) {
            uint32_t x = a.value, y = b.value;
            result = op[0] == '<' ? (op[1] ? x <= y : x < y) : (op[1] ? x >= y : x > y);
        } else {
            int32_t x = int32_t(a.value), y = int32_t(b.value);
            result = op[0] == '<' ? (op[1] ? x <= y : x < y) : (op[1] ? x >= y : x > y);
        }
        return signed_value(result);
    }

    // `&&` and `||`: an operand whose value is known and decides the result
    // makes a division by zero in the other one harmless.
    static if_value_t logical(bool is_or, if_value_t a, if_value_t b) {
        bool deciding = is_or;  // the operand value that decides alone
        if ((!a.open_error && (a.value != 0) == deciding) || (!b.open_error && (b.value != 0) == deciding))
            return signed_value(deciding);
        if_value_t result = signed_value(is_or ? (a.value || b.value) : (a.value && b.value));
        result.open_error = a.open_error ? a.open_error : b.open_error;
        return result;
    }

    if_value_t apply(const char* op, if_value_t a, if_value_t b) {
        if (strcmp(op, "||") == 0 || strcmp(op, "&&") == 0)
            return logical(op[0] == '|', a, b);
        if_value_t result = apply_arithmetic(op, a, b);
        if (!result.open_error)
            result.open_error = a.open_error ? a.open_error : b.open_error;
        return result;
    }

    if_value_t apply_arithmetic(const char* op, if_value_t a, if_value_t b) {
        bool is_unsigned = a.is_unsigned || b.is_unsigned;
        if (strcmp(op, "==") == 0)
            return signed_value(a.value == b.value);
        if (strcmp(op, "!=") == 0)
            return signed_value(a.value != b.value);
        if (op[0] == '<' && op[1] == '<')
            return shift(true, a, b, a.is_unsigned);
        if (op[0] == '>' && op[1] == '>')
            return shift(false, a, b, a.is_unsigned);
        if (op[0] == '<' || op[0] == '>')
            return compare(op, a, b, is_unsigned);
        switch (op[0]) {
        case '|': return {a.value | b.value, is_unsigned};
        case '^': return {a.value ^ b.value, is_unsigned};
        case '&': return {a.value & b.value, is_unsigned};
        case '+': return {a.value + b.value, is_unsigned};
        case '-': return {a.value - b.value, is_unsigned};
        case '*': return {a.value * b.value, is_unsigned};
        default: return divide(op[0], a, b, is_unsigned);
        }
    }

    if_value_t unary() {
        nested_t nested(nesting_);
        if (nesting_ > max_if_nesting) {
            error("Expression nested too deeply in #if");
            return signed_value(0);
        }
        skip();
        char c = *p_;
        if (c == '!' && p_[1] != '=') {
            ++p_;
            if_value_t operand = unary();
            if_value_t result = signed_value(operand.value == 0);
            result.open_error = operand.open_error;
            return result;
        }
        if (c == '~') {
            ++p_;
            if_value_t operand = unary();
            return {~operand.value, operand.is_unsigned, operand.open_error};
        }
        if (c == '+' || c == '-') {
            ++p_;
            if (*p_ == c) {
                error(c == '+' ? "++ not allowed in operand of #if"
                               : "-- not allowed in operand of #if");
                ++p_;
            }
            if_value_t operand = unary();
            if (c == '+')
                return operand;
            return {0u - operand.value, false, operand.open_error};
        }
        return primary();
    }

    if_value_t primary() {
        skip();
        char c = *p_;
        if (c == '(') {
            ++p_;
            if_value_t inner = binary();
            skip();
            if (*p_ != ')') {
                error("Unbalanced parenthesis");
                return inner;
            }
            ++p_;
            return inner;
        }
        if (is_digit(c))
            return number();
        if (c == '\'')
            return character();
        error("Illegal constant expression");
        return signed_value(0);
    }

    static int digit_value(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 99;
    }

    // Digits beyond 32 bits wrap.
    if_value_t number() {
        uint32_t base = 10;
        if (p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
            base = 16;
            p_ += 2;
        } else if (p_[0] == '0') {
            base = 8;
        }
        uint32_t value = 0;
        while (digit_value(*p_) < int(base))
            value = value * base + uint32_t(digit_value(*p_++));
        bool is_unsigned = false;
        if (*p_ == 'u' || *p_ == 'U') {
            is_unsigned = true;
            ++p_;
        }
        if (*p_ == 'l' || *p_ == 'L')
            ++p_;
        return {value, is_unsigned || (value & 0x80000000u) != 0};
    }

    if_value_t character() {
        ++p_;
        uint32_t value;
        if (*p_ == '\\') {
            ++p_;
            value = escape();
        } else if (*p_ == '\0') {
            error("Missing closing single quote '");
            return signed_value(0);
        } else {
            value = static_cast<unsigned char>(*p_++);
        }
        if (*p_ != '\'') {
            error("Missing closing single quote '");
            return signed_value(0);
        }
        ++p_;
        return signed_value(uint32_t(int32_t(static_cast<signed char>(value))));
    }

    uint32_t escape() {
        char c = *p_;
        if (c == '\0')
            return 0;
        ++p_;
        switch (c) {
        case '"': case '\'': case '\\': return uint32_t(c);
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        case 'x': return digits(16, "Illegal character hex value");
        default: break;
        }
        if (c >= '0' && c <= '7') {
            --p_;
            return digits(8, "Illegal character octal value");
        }
        char message[64];
        snprintf(message, sizeof message, "Illegal character escape sequence `\\%c'", c);
        error(message);
        return uint32_t(static_cast<unsigned char>(c));
    }

    uint32_t digits(int base, const char* too_large) {
        uint32_t value = 0;
        bool over = false;
        while (digit_value(*p_) < base) {
            value = value * uint32_t(base) + uint32_t(digit_value(*p_++));
            if (value > 255)
                over = true;
            value &= 0xFFFF;
        }
        if (over) {
            error(too_large);
            return 0;
        }
        return value;
    }
};

}  // namespace

bool evaluate_if_expression(const char* operand) {
    // Neither step makes the text longer than its input: no bound needed.
    pp_text_t resolved = {nullptr, 0, 0, 64, 0, false, false};
    if (!resolve_defined(operand, &resolved)) {
        text_free(&resolved);
        return false;
    }
    if (resolved.failed) {
        report_text_failure(&resolved);
        text_free(&resolved);
        return false;
    }
    char* expanded = expand_macros_in_text(text_string(&resolved), resolved.length);
    text_free(&resolved);
    if (!expanded) {
        preprocessor_error("Illegal constant expression");
        return false;
    }
    pp_text_t plain = {nullptr, 0, 0, 64, 0, false, false};
    bool ok = zero_identifiers(expanded, &plain);
    tracked_free(__FILE__, __LINE__, expanded);
    if (ok && plain.failed) {
        report_text_failure(&plain);
        ok = false;
    }
    bool result = false;
    if (ok) {
        bool failed = false;
        if_evaluator_t evaluator(text_string(&plain));
        result = evaluator.evaluate(&failed);
    }
    text_free(&plain);
    return result;
}

}  // namespace interp
