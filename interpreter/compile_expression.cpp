// Expression typing: loads, conversions, operators, constant folding,
// pointer arithmetic, assignments and increments.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "interpreter/compiler_internal.h"
#include "interpreter/lexer.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

namespace {

// Operation classes, in the order of the usual arithmetic conversions.
enum op_class_t { class_int, class_uint, class_long, class_ulong, class_double, class_count };

// The type code each operation class computes in, indexed by op_class_t; it also gives the result
// type of a folded or emitted arithmetic operation.
const int class_type_code[class_count] = {type_code_int, type_code_uint, type_code_long,
                                          type_code_ulong, type_code_double};

// Maps a basic type code to its operation class. Every code not listed, including char, short,
// their unsigned forms and enum, works as int; long long shares the long class.
int class_of(int code) {
    switch (code) {
    case type_code_uint: return class_uint;
    case type_code_long: case type_code_longlong: return class_long;
    case type_code_ulong: return class_ulong;
    case type_code_float: case type_code_double: return class_double;
    default: return class_int;
    }
}

// The class two operands of these classes meet in. A 32-bit long cannot
// hold every unsigned value, so long meeting unsigned works as unsigned long.
int common_class(int left, int right) {
    // Either order of uint and long gives class_ulong; every other pair takes the later class in
    // the enum, so int with double gives double.
    if ((left == class_uint && right == class_long) || (left == class_long && right == class_uint))
        return class_ulong;
    return left > right ? left : right;
}

bool is_shift(int token) { return token == token_shift_left || token == token_shift_right; }

// One row per binary operator, with an opcode per operation class. binary_operation indexes
// opcodes by the class the operands meet in.
struct operator_row_t {
    int token;
    unsigned opcodes[class_count];  // 0: refused for that class
    // True for the six relational operators; their result is always int whatever class they
    // compare in.
    bool comparison;
};

// The modulo, shift and bitwise rows hold 0 in the double column, so those operators on a double
// class are reported as illegal instead of emitted.
const operator_row_t operator_rows[] = {
    {'+', {op_add_int, op_add_uint, op_add_long, op_add_ulong, op_add_double}, false},
    {'-', {op_sub_int, op_sub_uint, op_sub_long, op_sub_ulong, op_sub_double}, false},
    {'*', {op_mul_int, op_mul_uint, op_mul_long, op_mul_ulong, op_mul_double}, false},
    {'/', {op_div_int, op_div_uint, op_div_long, op_div_ulong, op_div_double}, false},
    {'%', {op_mod_int, op_mod_uint, op_mod_long, op_mod_ulong, 0}, false},
    {token_shift_left, {op_shl_int, op_shl_uint, op_shl_long, op_shl_ulong, 0}, false},
    {token_shift_right, {op_shr_int, op_shr_uint, op_shr_long, op_shr_ulong, 0}, false},
    {token_bit_and, {op_and_int, op_and_uint, op_and_long, op_and_ulong, 0}, false},
    {token_bit_or, {op_or_int, op_or_uint, op_or_long, op_or_ulong, 0}, false},
    {token_bit_xor, {op_xor_int, op_xor_uint, op_xor_long, op_xor_ulong, 0}, false},
    {token_less, {op_lt_int, op_lt_uint, op_lt_long, op_lt_ulong, op_lt_double}, true},
    {token_less_equal, {op_le_int, op_le_uint, op_le_long, op_le_ulong, op_le_double}, true},
    {token_equal, {op_eq_int, op_eq_uint, op_eq_long, op_eq_ulong, op_eq_double}, true},
    {token_not_equal, {op_ne_int, op_ne_uint, op_ne_long, op_ne_ulong, op_ne_double}, true},
    {token_greater, {op_gt_int, op_gt_uint, op_gt_long, op_gt_ulong, op_gt_double}, true},
    {token_greater_equal, {op_ge_int, op_ge_uint, op_ge_long, op_ge_ulong, op_ge_double}, true},
};

// Linear search of operator_rows; nullptr for tokens without a row, such as && and ||.
const operator_row_t* find_operator(int token) {
    for (const operator_row_t& row : operator_rows)
        if (row.token == token)
            return &row;
    return nullptr;
}

bool is_comparison(int token) {
    const operator_row_t* row = find_operator(token);
    return row && row->comparison;
}

// The operator's spelling for messages. Single-character tokens are their own character.
const char* operator_text(int token) {
    // Shared buffer for single-character tokens: each call rewrites it, so a returned pointer is
    // valid only until the next call.
    static char text[2];
    switch (token) {
    case token_shift_left: return "<<";
    case token_shift_right: return ">>";
    case token_bit_and: return "&";
    case token_bit_or: return "|";
    case token_bit_xor: return "^";
    case token_and: return "&&";
    case token_or: return "||";
    default: text[0] = char(token); text[1] = 0; return text;
    }
}

// Only these four codes count as unsigned; ulong constants and values are read through the uival
// member as well.
bool is_unsigned_code(int code) {
    return code == type_code_uchar || code == type_code_ushort || code == type_code_uint ||
           code == type_code_ulong;
}

// A double truncated toward zero, by the virtual machine's rule so that a
// folded conversion gives what a computed one does: NaN, the infinities and
// values beyond the 64-bit range give 0 (C leaves them undefined).
int64_t truncate_double(double value) {
    // The negated test also catches NaN, for which both comparisons are false. For example, 1e19
    // gives 0 and -3.7 gives -3.
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return int64_t(value);
}

// The constant's value as a 64-bit integer (by its type's signedness).
int64_t constant_integer(const operand_t* o) {
    // Doubles are truncated, unsigned codes are zero-extended from uival, and the others are
    // sign-extended from ival. For example, an int holding -1 gives -1, while a uint with the same
    // bits gives 4294967295.
    int code = code_of(o->type);
    if (is_double_code(code))
        return truncate_double(o->value.dval);
    if (is_unsigned_code(code))
        return int64_t(o->value.uival);
    return int64_t(o->value.ival);
}

// The double counterpart of constant_integer: unsigned words convert as unsigned, so a uint of all
// ones gives 4294967295.0, not -1.0.
double constant_double(const operand_t* o) {
    int code = code_of(o->type);
    if (is_double_code(code))
        return o->value.dval;
    if (is_unsigned_code(code))
        return double(o->value.uival);
    return double(o->value.ival);
}

// A fresh chain of one node with the code; the caller owns it.
type_node_t* basic_type(int code) { return wrap_type(code, nullptr); }

// Replaces the operand's type chain with a new basic type, freeing the old one. The value and code
// are untouched, so callers convert the value first where needed.
void retype(operand_t* o, int code) { set_operand_type(o, basic_type(code)); }

// The value in the top cell cut to a signed type of `bits` bits: there is
// no instruction for it, so the value goes to the top of the word and back,
// its sign filling the rest.
void emit_sign_narrowing(code_t* code, int bits) {
    // Emits a left shift and then an arithmetic right shift by 32 - bits, each on a constant
    // pushed one cell up. For bits = 8, the value 255 goes to 0xFF000000 and back to -1, while 300
    // gives 44.
    for (unsigned shift : {op_shl_int, op_shr_int}) {
        emit(code, op_bump, 1);
        emit(code, op_const_int, 32 - bits);
        emit(code, shift);
    }
}

// Runtime conversion of the value in the top cell from one basic code to
// another (a narrow `from` holds a value of its type already).
void emit_conversion(code_t* code, int from, int to) {
    // Nothing is emitted when the codes match, so callers can pass any pair without checking.
    if (from == to)
        return;
    if (to == type_code_float) {
        // A float is held as a double, but with a float's precision, as a
        // folded conversion gives it.
        emit_conversion(code, from, type_code_double);
        emit(code, op_round_to_float);
        return;
    }
    // After truncation the cell holds an int or a long, so from becomes int and the narrowing
    // branches below still cut the value to a char or short target.
    if (is_double_code(from) && is_integer_code(to)) {
        emit(code, to == type_code_long || to == type_code_ulong ? op_double_to_long : op_double_to_int);
        from = type_code_int;
    } else if (is_integer_code(from) && is_double_code(to)) {
        // Unsigned sources use their own instructions, so a uint of all ones becomes 4294967295.0,
        // not -1.0.
        if (is_unsigned_code(from))
            emit(code, from == type_code_ulong ? op_ulong_to_double : op_uint_to_double);
        else
            emit(code, from == type_code_long || from == type_code_longlong ? op_long_to_double
                                                                             : op_int_to_double);
        return;
    }
    // Narrowing is skipped when the source already fits: a uchar fits a ushort, and a char or
    // uchar fits a short. A long or int target needs no instruction here.
    if (to == type_code_uchar && from != type_code_uchar)
        emit(code, op_int_to_uchar);
    else if (to == type_code_ushort && from != type_code_ushort && from != type_code_uchar)
        emit(code, op_int_to_ushort);
    else if (to == type_code_char && from != type_code_char)
        emit_sign_narrowing(code, 8);
    else if (to == type_code_short && from != type_code_short && from != type_code_char && from != type_code_uchar)
        emit_sign_narrowing(code, 16);
}

// The conversion of an integer to a pointer changes no word of the cell;
// each integer class has its own instruction for it.
unsigned int_to_pointer_opcode(int from) {
    // Picks one of five opcodes by the integer's code. Every code not listed, such as int, char,
    // short and enum, takes the default.
    switch (from) {
    case type_code_uchar: case type_code_ushort: case type_code_uint: return op_nop_527;
    case type_code_long: return op_nop_559;
    case type_code_ulong: return op_nop_589;
    case type_code_longlong: return op_nop_621;
    default: return op_nop_497;
    }
}

// The value of a constant converted to another basic code.
void convert_constant(operand_t* o, int to) {
    // Works on the constant's value and type together. An unknown (non-arithmetic) target only
    // retypes.
    int from = code_of(o->type);
    if (is_double_code(to)) {
        double d = constant_double(o);
        // A float constant keeps a double whose value has been rounded to float precision,
        // matching op_round_to_float at run time.
        if (to == type_code_float)
            d = double(narrow_to_float(d));
        o->value = double_value(d);
    } else if (is_integer_code(to)) {
        // Integers are computed in 64 bits, then kept as one 32-bit word, masked or sign-extended
        // for the narrow codes.
        int64_t v = is_double_code(from) ? truncate_double(o->value.dval) : constant_integer(o);
        uint32_t word = uint32_t(v);
        // For example, -1 becomes 0xFFFFFFFF, which masks to 255 as a uchar and 65535 as a ushort.
        if (to == type_code_uchar) word &= 0xFF;
        if (to == type_code_ushort) word &= 0xFFFF;
        // Char and short sign-extend from their low bits: 300 (0x12C) as a char is 0x2C = 44, and
        // 200 as a char is -56.
        if (to == type_code_char) word = uint32_t(int32_t(int8_t(word)));
        if (to == type_code_short) word = uint32_t(int32_t(int16_t(word)));
        o->value = int_value(int32_t(word));
    }
    retype(o, to);
}

// A loaded char or short is an int, a float a double.
int loaded_code(int code) {
    // Gives the type a value has in a cell once loaded. Enum counts as int, and codes not listed
    // (long, unsigned, double, pointers, aggregates) keep their own code.
    if (code == type_code_char || code == type_code_short || code == type_code_enum)
        return type_code_int;
    if (code == type_code_uchar || code == type_code_ushort)
        return type_code_int;
    if (code == type_code_float)
        return type_code_double;
    return code;
}

// Opcode that pushes a variable of type t. Each narrow type has its own load that widens it.
unsigned load_var_opcode(const type_node_t* t) {
    switch (code_of(t)) {
    case type_code_char: return op_load_var_char;
    case type_code_uchar: return op_load_var_uchar;
    case type_code_short: return op_load_var_short;
    case type_code_ushort: return op_load_var_ushort;
    // A uint shares the int load, and a ulong shares the long load; the signedness lives only in
    // the operand's type.
    case type_code_int: case type_code_enum: case type_code_uint: return op_load_var_int;
    case type_code_long: case type_code_ulong: return op_load_var_long;
    case type_code_longlong: return op_load_var_longlong;
    case type_code_float: return op_load_var_float;
    case type_code_double: return op_load_var_double;
    // Safe and unsafe pointers use distinct loads, chosen by is_unsafe_pointer on the type itself.
    case type_code_pointer: return is_unsafe_pointer(t) ? op_load_var_unsafe_pointer : op_load_var_pointer;
    default: return op_load_var_pointer;  // arrays and structures: their storage
    }
}

// Signedness does not matter when storing, so each signed and unsigned pair shares an opcode.
// Arrays, structures and functions give 0.
unsigned store_var_opcode(const type_node_t* t) {
    switch (code_of(t)) {
    case type_code_char: case type_code_uchar: return op_store_var_char;
    case type_code_short: case type_code_ushort: return op_store_var_short;
    case type_code_int: case type_code_enum: case type_code_uint: return op_store_var_int;
    case type_code_long: case type_code_ulong: return op_store_var_long;
    case type_code_longlong: return op_store_var_longlong;
    case type_code_float: return op_store_var_float;
    case type_code_double: return op_store_var_double;
    case type_code_pointer: return is_unsafe_pointer(t) ? op_store_var_unsafe_pointer : op_store_var_pointer;
    default: return 0;
    }
}

// Loads through an address on the top cell. Unlike the variable loads, uint and ulong have their
// own opcodes here. Aggregates and arrays give 0, which emit_operand reports as an illegal lvalue.
unsigned load_at_opcode(const type_node_t* t) {
    switch (code_of(t)) {
    case type_code_char: return op_load_at_char;
    case type_code_uchar: return op_load_at_uchar;
    case type_code_short: return op_load_at_short;
    case type_code_ushort: return op_load_at_ushort;
    case type_code_int: case type_code_enum: return op_load_at_int;
    case type_code_uint: return op_load_at_uint;
    case type_code_long: case type_code_longlong: return op_load_at_long;
    case type_code_ulong: return op_load_at_ulong;
    case type_code_float: return op_load_at_float;
    case type_code_double: return op_load_at_double;
    case type_code_pointer: return is_unsafe_pointer(t) ? op_load_at_unsafe_pointer : op_load_at_pointer;
    default: return 0;
    }
}

// Stores through an address; 0 for types that have no scalar store.
unsigned store_at_opcode(const type_node_t* t) {
    switch (code_of(t)) {
    case type_code_char: case type_code_uchar: return op_store_at_char;
    case type_code_short: case type_code_ushort: return op_store_at_short;
    case type_code_int: case type_code_enum: return op_store_at_int;
    case type_code_uint: return op_store_at_uint;
    case type_code_long: case type_code_longlong: return op_store_at_long;
    case type_code_ulong: return op_store_at_ulong;
    case type_code_float: return op_store_at_float;
    case type_code_double: return op_store_at_double;
    case type_code_pointer: return is_unsafe_pointer(t) ? op_store_at_unsafe_pointer : op_store_at_pointer;
    default: return 0;
    }
}

// The symbol's value.ival is its slot, and the extension word tells local from global, as
// is_local_symbol gives it.
void emit_variable(code_t* code, unsigned opcode, const symbol_t* s) {
    emit(code, opcode, s->value.ival, is_local_symbol(s));
}

// An array operand becomes a pointer to its first element.
void decay_array_type(operand_t* o) {
    // Only an array type changes. The element chain is copied before set_operand_type frees the
    // array chain that holds it.
    if (code_of(o->type) != type_code_array)
        return;
    type_node_t* element = copy_type_chain(o->type->next);
    set_operand_type(o, wrap_type(type_code_pointer, element));
}

// Folding of two integer constants in 64 bits with the range of the class.
void fold_integer(operand_t* left, operand_t* right, int op, int cls) {
    // Both constants are first read as 64-bit integers, so the overflow checks below see the true
    // mathematical result of two 32-bit operands.
    int64_t a = constant_integer(left), b = constant_integer(right);
    bool is_unsigned = cls == class_uint || cls == class_ulong;
    uint32_t ua = uint32_t(a), ub = uint32_t(b);
    // Both operands are first converted to the class's type, as at run time
    // (-1 taken as unsigned is 4294967295); a shift converts only its left.
    if (is_unsigned)
        a = ua;
    if (is_unsigned && !is_shift(op))
        b = ub;
    // Only the low eight bits of the count are used, so a count of 256 acts as 0. Counts of 32 and
    // more are handled explicitly below.
    int count = int(ub & 0xFF);
    int64_t result = 0;
    bool ranged = false;
    switch (op) {
    case '+':
        // INT64_MAX on overflow lies outside both the signed and the unsigned 32-bit range, so the
        // range check below reports it.
        if (__builtin_add_overflow(a, b, &result))
            result = INT64_MAX;
        ranged = true;
        break;
    case '-':
        if (__builtin_sub_overflow(a, b, &result))
            result = INT64_MAX;
        ranged = true;
        break;
    case '*':
        if (__builtin_mul_overflow(a, b, &result))
            result = INT64_MAX;  // beyond every range: reported below
        ranged = true;
        break;
    case '/': case '%':
        if (b == 0) {
            script_error("Illegal division by zero");
            return;
        }
        // Division by -1 is computed by negation, so INT64_MIN / -1 does not trap; the remainder
        // of dividing by -1 is always 0.
        if (b == -1)
            result = op == '/' ? (a == INT64_MIN ? INT64_MAX : -a) : 0;
        else if (op == '/')
            result = a / b;
        else
            result = a % b;
        ranged = true;
        break;
    // The left shift works on the 32-bit word and drops the bits shifted out: 1 << 31 gives
    // 0x80000000, and any count of 32 or more gives 0.
    case token_shift_left: result = count >= 32 ? 0 : int64_t(uint32_t(ua << count)); break;
    // A signed right shift by 32 or more shifts by 31 instead, leaving only the sign: -8 >> 40
    // gives -1 and 8 >> 40 gives 0.
    case token_shift_right:
        if (is_unsigned)
            result = count >= 32 ? 0 : int64_t(ua >> count);
        else
            result = int32_t(ua) >> (count >= 32 ? 31 : count);
        break;
    // Bitwise results come from the 32-bit words and never leave the class's range, so they skip
    // the range check.
    case token_bit_and: result = ua & ub; break;
    case token_bit_or: result = ua | ub; break;
    case token_bit_xor: result = ua ^ ub; break;
    case token_and: result = (a != 0) && (b != 0); break;
    case token_or: result = (a != 0) || (b != 0); break;
    default: {
        bool r = false;
        // For an unsigned class, comparisons work on the 32-bit words, so -1 < 1 in uint is
        // 4294967295 < 1, which is false.
        if (is_unsigned) { a = ua; b = ub; }
        switch (op) {
        case token_less: r = a < b; break;
        case token_less_equal: r = a <= b; break;
        case token_equal: r = a == b; break;
        case token_not_equal: r = a != b; break;
        case token_greater: r = a > b; break;
        case token_greater_equal: r = a >= b; break;
        }
        left->value = int_value(r ? 1 : 0);
        retype(left, type_code_int);
        return;
    }
    }
    // Only +, -, *, / and % are range checked, against the 32-bit range of the class even for long
    // classes. For example, 2147483647 + 1 in int gives 2147483648 and is reported, while in uint
    // it is accepted.
    if (ranged) {
        int64_t low = is_unsigned ? 0 : -2147483648LL;
        int64_t high = is_unsigned ? 4294967295LL : 2147483647LL;
        if (result < low || result > high) {
            script_error("Ilegal value specified (min=%ld, max=%ld)", long(low), long(high));
            return;
        }
    }
    // The result is kept as one 32-bit word; unsigned results above 2147483647 are stored with
    // their bits unchanged.
    left->value = int_value(int32_t(uint32_t(result)));
    if (op == token_and || op == token_or)
        retype(left, type_code_int);
    else
        retype(left, class_type_code[cls]);
}

void fold_double(operand_t* left, operand_t* right, int op) {
    double a = constant_double(left), b = constant_double(right);
    double result = 0;
    // truth stays -1 for arithmetic operators, and is 0 or 1 for comparisons and logical
    // operators, whose result type is int instead of double.
    int truth = -1;
    switch (op) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    case '/':
        if (b == 0.0) {
            script_error("Illegal division by zero");
            return;
        }
        result = a / b;
        break;
    case token_less: truth = a < b; break;
    case token_less_equal: truth = a <= b; break;
    case token_equal: truth = a == b; break;
    case token_not_equal: truth = a != b; break;
    case token_greater: truth = a > b; break;
    case token_greater_equal: truth = a >= b; break;
    case token_and: truth = a != 0.0 && b != 0.0; break;
    case token_or: truth = a != 0.0 || b != 0.0; break;
    default:
        // Any operator not listed (modulo, shifts, bitwise) is refused for doubles.
        script_error("illegal binary operation to `%c'", op < 256 ? op : operator_text(op)[0]);
        return;
    }
    if (truth >= 0) {
        left->value = int_value(truth);
        retype(left, type_code_int);
    } else {
        left->value = double_value(result);
        retype(left, type_code_double);
    }
}

// Folds two constants into the left operand (1), or answers 0 when they
// cannot be folded (pointer arithmetic is left to the run-time path).
int fold_binary(operand_t* left, operand_t* right, int op) {
    int lc = code_of(left->type), rc = code_of(right->type);
    // A pointer on either side keeps this branch from the arithmetic folding below.
    if (is_pointer_code(lc) || is_pointer_code(rc)) {
        if (is_pointer_code(lc) && is_pointer_code(rc) && !is_comparison(op) && op != '-' &&
            op != token_and && op != token_or) {
            // Two addresses combine only by comparison or difference.
            script_error("Illegal constant pointer operation");
            return 1;
        }
        // Pointer +/- integer and pointer differences return 0, so binary_operation emits them
        // through pointer_arithmetic.
        if (!is_comparison(op))
            return 0;
        if (!is_pointer_code(lc) || !is_pointer_code(rc))
            return 0;
        // Comparing two constant pointers compares their p.p words as unsigned values, using
        // copies whose basic types are freed or handed to left.
        operand_t a = *left, b = *right;
        a.value = int_value(int32_t(left->value.p.p));
        b.value = int_value(int32_t(right->value.p.p));
        a.type = basic_type(type_code_uint);
        b.type = basic_type(type_code_uint);
        // Comparisons always retype to int, so a.type is a fresh int chain that set_operand_type
        // moves into left, replacing left's pointer type.
        fold_integer(&a, &b, op, class_ulong);
        free_type_chain(b.type);
        left->value = a.value;
        set_operand_type(left, a.type);
        return 1;
    }
    // Structures, void and functions cannot be folded; the error leaves left unchanged and still
    // returns 1.
    if (!is_arith_code(lc) || !is_arith_code(rc)) {
        script_error("Illegal constants");
        return 1;
    }
    // Folding uses the unloaded codes, so a char constant meeting a uint constant folds in
    // class_uint, as class_of maps char to int.
    int cls = common_class(class_of(lc), class_of(rc));
    // A shift has the type of its left operand; the count is an integer.
    if (is_shift(op))
        cls = class_of(rc) == class_double ? class_double : class_of(lc);
    if (cls == class_double)
        fold_double(left, right, op);
    else
        fold_integer(left, right, op, cls);
    return 1;
}

// Emits the operand converted to the class's type.
void load_as_class(operand_t* o, int cls) {
    // The class's type code is always a loaded one, such as int, uint, long, ulong or double, so
    // no narrow type can appear as the target.
    int code = code_of(o->type);
    int target = class_type_code[cls];
    // Constants are converted at compile time and emitted already in the target type, so no
    // conversion instruction follows them.
    if (o->kind == operand_constant) {
        convert_constant(o, target);
        emit_operand(o);
        return;
    }
    // Non-constants are emitted first, so the conversion starts from the loaded code. For example,
    // a char variable converts from int, and a float from double.
    emit_operand(o);
    emit_conversion(&o->code, loaded_code(code), target);
    retype(o, target);
}

// Joins left (into the top cell) and right (one cell higher), then the
// instruction that pops.
void join_binary(operand_t* left, operand_t* right, unsigned opcode, val_t operand = val_t{}) {
    // Moving the top up one cell before right's code places right's value above left's; the
    // operator instruction then consumes both and leaves its result in left's cell.
    emit(&left->code, op_bump, 1);
    join_code(&left->code, &right->code);
    // Right's code now belongs to left, and clearing it keeps release_operand from freeing the
    // joined instructions.
    right->code = code_t{};
    emit_value(&left->code, opcode, operand);
    release_operand(right);
}

// The element size that offsets are scaled by. It is 0 for a pointee with no size, which the
// addition path refuses.
int pointer_step(const type_node_t* pointer) {
    return int(type_size(type_next(pointer)));
}

int pointer_arithmetic(int op, operand_t* left, operand_t* right) {
    // An integer or double on the left is allowed only for +, and the records are swapped so the
    // pointer is always on the left below.
    if (is_integer_code(code_of(left->type)) || is_double_code(code_of(left->type))) {
        if (op != '+')
            goto refused;
        swap_expression_records(left, right);
    }
    // Pointer difference: the raw difference is divided by the element size. For example, two int
    // pointers 12 bytes apart with a step of 4 give 3.
    if (op == '-' && is_pointer_code(code_of(right->type))) {
        emit_operand(left);
        emit_operand(right);
        decay_array_type(left);
        decay_array_type(right);
        if (!types_compatible_decayed(left->type, right->type))
            script_error("Mixed pointer operation");
        // The step comes from the left pointer after decay, so an array minus a pointer scales by
        // the array's element size.
        int step = pointer_step(left->type);
        join_binary(left, right, op_sub_pointer2);
        if (step > 1) {
            emit(&left->code, op_bump, 1);
            emit(&left->code, op_const_int, step);
            emit(&left->code, op_div_int);
        }
        retype(left, type_code_int);
        return 1;
    }
    // Pointer plus or minus a number. The offset is scaled by the element size, either at compile
    // time or by op_index_pointer at run time.
    if ((op == '+' || op == '-') && (is_integer_code(code_of(right->type)) || is_double_code(code_of(right->type)))) {
        emit_operand(left);
        decay_array_type(left);
        int step = pointer_step(left->type);
        if (step == 0) {
            script_error("Illegal pointer operation");
            release_operand(right);
            return 1;
        }
        if (right->kind == operand_constant) {
            int64_t count = 0;
            // A constant offset is multiplied out now: 3 ints with step 4 gives 12. On 64-bit
            // overflow the offset becomes 0, and - negates it.
            if (__builtin_mul_overflow(constant_integer(right), int64_t(step), &count))
                count = 0;
            if (op == '-')
                count = -count;
            release_operand(right);
            emit(&left->code, op_bump, 1);
            // The scaled offset is kept as a 32-bit word before op_add_pointer adds it to the
            // pointer on the cell below.
            emit(&left->code, op_const_int, int32_t(count));
            emit(&left->code, op_add_pointer);
            return 1;
        }
        emit_operand(right);
        // A double offset is truncated to int at run time before scaling, and a subtraction
        // negates it so that op_index_pointer always adds.
        if (is_double_code(code_of(right->type)))
            emit(&right->code, op_double_to_int);
        if (op == '-')
            emit(&right->code, op_neg_int);
        // op_index_pointer carries the step as its operand and multiplies the offset by it at run
        // time.
        join_binary(left, right, op_index_pointer, int_value(step));
        return 1;
    }
    // Pointer comparisons: a non-pointer side, such as the constant 0, is cast to the pointer's
    // type first. An implicit cast of a non-zero integer warns.
    if (is_comparison(op)) {
        emit_operand(left);
        decay_array_type(left);
        if (is_pointer_code(code_of(right->type))) {
            emit_operand(right);
            decay_array_type(right);
            if (!types_compatible_decayed(left->type, right->type))
                script_error("Mixed pointer operation");
        } else {
            cast_operand(right, left->type, 0);
            emit_operand(right);
        }
        static const unsigned compare[] = {op_lt_pointer, op_le_pointer, op_eq_pointer,
                                           op_ne_pointer, op_gt_pointer, op_ge_pointer};
        // The index relies on the six comparison tokens being consecutive in the order less,
        // less-equal, equal, not-equal, greater, greater-equal, matching the compare table.
        int index = op - token_less;
        join_binary(left, right, compare[index]);
        retype(left, type_code_int);
        return 1;
    }
// Reached by a number minus a pointer, and by any operator other than +, - or a comparison. The
// pointer operand is left in place.
refused:
    script_error("Illegal pointer operation");
    release_operand(right);
    return 1;
}

}  // namespace

// Function type nodes carry their func_info_t in data; any other node, or a null type, gives
// nullptr.
func_info_t* function_info(const type_node_t* t) {
    return t && is_function_code(t->code) ? static_cast<func_info_t*>(t->data) : nullptr;
}

// Zeroes every field, then sets string_length to -1 rather than 0.
void clear_operand(operand_t* o) {
    memset(o, 0, sizeof *o);
    o->string_length = -1;
}

// Frees the code's constants, the code block and the type chain, then clears the record so that it
// can be filled again.
void release_operand(operand_t* o) {
    free_code_constants(&o->code);
    free_code_block(&o->code);
    free_type_chain(o->type);
    clear_operand(o);
}

// The operand takes ownership of type and frees its previous chain. A null type is reported as out
// of memory and is still stored.
void set_operand_type(operand_t* o, type_node_t* type) {
    if (!type)
        script_error("Out of memory");
    free_type_chain(o->type);
    o->type = type;
}

// Source's code follows destination's. Source's type is copied only when destination has none, and
// source ends released and cleared.
void append_expression(operand_t* destination, operand_t* source) {
    join_code(&destination->code, &source->code);
    source->code = code_t{};
    if (!destination->type && source->type)
        destination->type = copy_type_chain(source->type);
    release_operand(source);
}

// A shallow exchange: code blocks, type chains and symbols move with their records, so each one
// stays owned exactly once.
void swap_expression_records(operand_t* first, operand_t* second) {
    operand_t held = *first;
    *first = *second;
    *second = held;
}

// Returns 1 with source's block freed, whether it was empty or appended. On failure the source's
// constants are freed too, since nothing will run them.
int join_code(code_t* destination, code_t* source) {
    if (source->count == 0) {
        free_code_block(source);
        return 1;
    }
    if (append_code(destination, source)) {
        free_code_block(source);
        return 1;
    }
    script_error("Out of memory");
    free_code_constants(source);
    free_code_block(source);
    return 0;
}

// Convenience form for an integer operand. The ext word has a default value declared elsewhere
// that callers rely on.
void emit(code_t* code, unsigned opcode, int32_t value, int ext) {
    emit_value(code, opcode, int_value(value), ext);
}

// Failure to grow the block is reported, and the instruction is dropped.
void emit_value(code_t* code, unsigned opcode, val_t value, int ext) {
    if (!emit_instruction(code, opcode, value, ext))
        script_error("Out of memory");
}

// Level 2 and deeper are block scopes; a static there is still global. A null symbol gives -1.
int is_local_symbol(const symbol_t* s) {
    if (!s)
        return -1;
    return s->level >= 2 && !(s->storage_class & storage_static) ? 1 : 0;
}

// A function declared inside a block gets no handle: the declaration, and
// a handle it owned, would end with the block while the code compiled there
// lives on, and the handle, given to another function, would call that one.
uint32_t script_function_handle(const symbol_t* symbol, func_info_t* info) {
    // The handle is registered once, on first use, and cached in info. A function declared at a
    // deeper level, or one without info, gives 0.
    if (info && !info->handle && symbol && symbol->level == 1)
        info->handle = register_script_function(symbol->name, uint32_t(symbol->value.ival));
    return info ? info->handle : 0;
}

// Turns the operand into code that leaves its value in the top cell, and retypes it to the loaded
// type. Except for operand_none, the kind is always operand_value afterwards.
void emit_operand(operand_t* o) {
    int code = code_of(o->type);
    switch (o->kind) {
    case operand_constant:
        if (code == type_code_void)
            break;
        if (is_double_code(code)) {
            emit_value(&o->code, op_const_double, o->value);
            retype(o, type_code_double);
        } else if (code == type_code_array || code == type_code_pointer || is_aggregate_code(code)) {
            emit_value(&o->code, op_const_pointer, o->value);
            decay_array_type(o);
        } else if (code == type_code_uint || code == type_code_uchar || code == type_code_ushort) {
            emit_value(&o->code, op_const_uint, o->value);
        } else if (code == type_code_long || code == type_code_longlong) {
            emit_value(&o->code, op_const_long, o->value);
        } else if (code == type_code_ulong) {
            emit_value(&o->code, op_const_ulong, o->value);
        } else if (is_integer_code(code)) {
            emit_value(&o->code, op_const_int, o->value);
        } else {
            script_error("Unknown const type through output");
        }
        // Once emitted, the value no longer carries the const or constant-value mark, so checks on
        // qualifiers treat it as an ordinary value.
        if (o->type)
            o->type->qualifiers &= uint8_t(~(qualifier_constant_value | qualifier_read_only));
        break;
    case operand_variable:
        if (code == type_code_void)
            break;
        // Arrays and structures load their storage pointer through the default case of
        // load_var_opcode. Only an array decays; a structure keeps its type as a pointer-valued
        // cell.
        emit_variable(&o->code, load_var_opcode(o->type), o->symbol);
        if (code == type_code_array)
            decay_array_type(o);
        else if (!is_aggregate_code(code) && code != type_code_pointer)
            retype(o, loaded_code(code));
        break;
    // For an address, the address is already in the top cell: an array just decays, a structure
    // keeps the address, and scalars load through it.
    case operand_address:
        if (code == type_code_array) {
            decay_array_type(o);
        } else if (!is_aggregate_code(code)) {
            // A 0 opcode means the pointee has no scalar load, such as a function type.
            unsigned opcode = load_at_opcode(o->type);
            if (!opcode) {
                script_error("Illegal lvalue");
                break;
            }
            emit(&o->code, opcode);
            if (code != type_code_pointer)
                retype(o, loaded_code(code));
        }
        break;
    // A function becomes a constant pointer carrying its handle, which is 0 for a block-scope
    // function, and its type becomes a pointer to the function type.
    case operand_function: {
        uint32_t handle = script_function_handle(o->symbol, function_info(o->type));
        emit_value(&o->code, op_const_pointer, pointer_value(handle, 0, 0));
        set_operand_type(o, wrap_type(type_code_pointer, copy_type_chain(o->type)));
        break;
    }
    // A builtin is pushed as a pointer whose word is the builtin's value.uival.
    case operand_builtin:
        emit_value(&o->code, op_const_pointer, pointer_value(o->value.uival, 0, 0));
        set_operand_type(o, wrap_type(type_code_pointer, copy_type_chain(o->type)));
        break;
    default:
        break;
    }
    if (o->kind != operand_none)
        o->kind = operand_value;
}

// Gives a narrow arithmetic type, or a float, its loaded type without emitting code. For example,
// a char argument becomes int and a float becomes double.
void promote_argument(operand_t* o) {
    int code = code_of(o->type);
    if (is_arith_code(code) && loaded_code(code) != code)
        retype(o, loaded_code(code));
}

// True when from points to a read-only object and to points to one that is not, for example const
// int * to int *. Either side without a pointee gives false.
int drops_pointed_const(const type_node_t* from, const type_node_t* to) {
    const type_node_t* object = type_next(from);
    const type_node_t* target = type_next(to);
    return object && target && (object->qualifiers & qualifier_read_only) &&
           !(target->qualifiers & qualifier_read_only);
}

// Casts the operand outside an assignment, so a float target narrows the value right away.
void cast_operand(operand_t* o, const type_node_t* target, int explicit_cast) {
    cast_operand_as(o, target, explicit_cast, 0);
}

// Conversion order matters: functions and arrays are turned into pointer values first, then
// arithmetic, pointer and aggregate targets are checked. Whatever fails is still retyped to the
// target so compilation can go on.
void cast_operand_as(operand_t* o, const type_node_t* target, int explicit_cast, int assigning) {
    int from = code_of(o->type), to = code_of(target);
    char a[80], b[80];
    // A cast to void keeps a constant as a constant. Anything else is emitted so that its side
    // effects still run.
    if (to == type_code_void) {
        if (o->kind != operand_constant)
            emit_operand(o);
        set_operand_type(o, copy_type_chain(target));
        o->kind = o->kind == operand_constant ? operand_constant : operand_value;
        return;
    }
    if (o->kind == operand_function || o->kind == operand_builtin)
        emit_operand(o), from = code_of(o->type);
    // An array cast to a pointer is decayed by emit_operand, leaving a pointer-valued cell.
    if (from == type_code_array && to == type_code_pointer)
        emit_operand(o), from = type_code_pointer;
    if (is_arith_code(to)) {
        // A pointer may convert to an integer wide enough for an address, but never to char or
        // uchar. Structures and void are refused.
        if (!is_arith_code(from) && !(from == type_code_pointer && is_integer_code(to) &&
                                     to != type_code_char && to != type_code_uchar)) {
            script_error("Incompatible types: cannot convert from '%s' to '%s'",
                         type_to_text(o->type, a), type_to_text(target, b));
            set_operand_type(o, copy_type_chain(target));
            return;
        }
        // Arithmetic constants fold to the target type now; a constant pointer converted to an
        // integer still goes through the run-time path.
        if (o->kind == operand_constant && is_arith_code(from)) {
            convert_constant(o, to);
            return;
        }
        // The code is read before emit_operand retypes to the loaded code, so emit_conversion
        // starts from the original type, for example char rather than int.
        int held = code_of(o->type);
        emit_operand(o);
        // A store into a float narrows the value itself.
        emit_conversion(&o->code, held, assigning && to == type_code_float ? type_code_double : to);
        set_operand_type(o, copy_type_chain(target));
        return;
    }
    if (to == type_code_pointer) {
        if (is_integer_code(from)) {
            // The literal 0 converts silently. Any other integer constant warns unless the cast is
            // explicit.
            if (o->kind == operand_constant) {
                bool zero = constant_integer(o) == 0;
                if (!explicit_cast && !zero)
                    script_warning("Trying convert from '%s' to '%s'", type_to_text(o->type, a),
                                   type_to_text(target, b));
                // The address reaches the one object it names; the run-time
                // check still holds every access to live script memory.
                uint32_t address = uint32_t(constant_integer(o));
                // The constant address is given an extent of the pointee's size, or 4 bytes for
                // void. For example, (int *)100 covers 100 to 104.
                uint32_t size = code_of(target->next) == type_code_void ? 4u : type_size(target->next);
                o->value = pointer_value(address, address, address + size);
            } else {
                if (!explicit_cast)
                    script_warning("Suspicious pointer conversion");
                // The cell keeps the area words it had: a pointer kept in an
                // integer and cast back reaches what it reached before.
                emit_operand(o);
                // The opcode depends on the source's integer class and leaves the cell's words as
                // they are.
                emit(&o->code, int_to_pointer_opcode(from));
            }
            set_operand_type(o, copy_type_chain(target));
            return;
        }
        if (from == type_code_pointer) {
            // The checks are ordered: a safety mismatch is always an error, dropping const is an
            // error only without an explicit cast, and an implicit cast between incompatible
            // pointee types only warns.
            if (!same_pointer_safety(o->type, target))
                script_error("Casting between safe and unsafe address");
            else if (!explicit_cast && drops_pointed_const(o->type, target))
                script_error(assigning ? "Assignment loses a const qualifier" : "Cast loses const qualifier");
            else if (!explicit_cast && !types_compatible_decayed(o->type, target))
                script_warning("Trying convert from '%s' to '%s'", type_to_text(o->type, a),
                               type_to_text(target, b));
            set_operand_type(o, copy_type_chain(target));
            return;
        }
    }
    // A structure cast to a compatible structure type keeps its own type and code.
    if (is_aggregate_code(to) && types_compatible(o->type, target))
        return;
    script_error("Incompatible types: cannot convert from '%s' to '%s'", type_to_text(o->type, a),
                 type_to_text(target, b));
    set_operand_type(o, copy_type_chain(target));
}

// The type two operands of these codes meet in, after loading. For example, char with uint gives
// uint, long with uint gives ulong, and float with int gives double.
int arithmetic_result_code(int left, int right) {
    return class_type_code[common_class(class_of(loaded_code(left)), class_of(loaded_code(right)))];
}

// Combines left and right into left, releasing right. Returns 0 when an operand is void or
// undeclared, or the operator has no row, and 1 otherwise, including after reported errors.
int binary_operation(int op, operand_t* left, operand_t* right) {
    int lc = code_of(left->type), rc = code_of(right->type);
    if (lc == type_code_void || rc == type_code_void || lc == type_code_undeclared ||
        rc == type_code_undeclared) {
        // An undeclared operand is emitted rather than reported here; void with any operator is an
        // illegal operator.
        if (lc == type_code_undeclared || rc == type_code_undeclared)
            emit_operand(lc == type_code_undeclared ? left : right);
        else
            script_error("Illegal operator");
        release_operand(right);
        return 0;
    }
    // Two constants fold at compile time when fold_binary can. Pointer combinations it declines
    // fall through to the run-time path.
    if (left->kind == operand_constant && right->kind == operand_constant &&
        fold_binary(left, right, op)) {
        release_operand(right);
        return 1;
    }
    if (op == token_and || op == token_or) {
        // Run-time chains are built by the parser; here only constants arrive.
        release_operand(right);
        return 1;
    }
    // Functions and builtins become pointer values first, so the pointer checks below see them as
    // pointers; the codes are then read again.
    if (left->kind == operand_function || left->kind == operand_builtin)
        emit_operand(left);
    if (right->kind == operand_function || right->kind == operand_builtin)
        emit_operand(right);
    lc = code_of(left->type);
    rc = code_of(right->type);
    if (is_pointer_code(lc) || is_pointer_code(rc))
        return pointer_arithmetic(op, left, right);
    if (!is_arith_code(lc) || !is_arith_code(rc)) {
        // With a constant on one side a structure has no class to work in.
        bool with_constant = left->kind == operand_constant || right->kind == operand_constant;
        if (with_constant && (is_aggregate_code(lc) || is_aggregate_code(rc)))
            script_error("Unknown type in binhconst");
        else
            script_error("Incompatible types");
        release_operand(right);
        return 1;
    }
    // Operators with no row, such as && or || that reach here, release right and return 0.
    const operator_row_t* row = find_operator(op);
    if (!row) {
        release_operand(right);
        return 0;
    }
    // Classes are taken from the loaded codes, so char + char computes in int, and float + int in
    // double.
    int cls = common_class(class_of(loaded_code(lc)), class_of(loaded_code(rc)));
    // A shift has the type of its left operand; the count is an integer.
    if (is_shift(op))
        cls = class_of(loaded_code(rc)) == class_double ? class_double : class_of(loaded_code(lc));
    // A double class with %, a shift or a bitwise operator has a 0 opcode. This includes a shift
    // whose count is a double, since that forces class_double above.
    if (!row->opcodes[cls]) {
        script_error("illegal binary operation to `%c'", operator_text(op)[0]);
        release_operand(right);
        return 1;
    }
    load_as_class(left, cls);
    // A shift's count keeps its own class: int << long converts left to int and right to long, and
    // the int shift opcode is used.
    if (is_shift(op))
        load_as_class(right, class_of(loaded_code(rc)));
    else
        load_as_class(right, cls);
    join_binary(left, right, row->opcodes[cls]);
    // The result type is the class's type, or int for comparisons, whatever the operands were.
    retype(left, row->comparison ? type_code_int : class_type_code[cls]);
    return 1;
}

// Turns a pointer value into an operand_address whose type is the pointee, so a later emit_operand
// loads through it and an assignment stores through it.
void dereference(operand_t* o) {
    // A function or builtin is left as it is, so *f names the same function as f.
    if (o->kind == operand_function || o->kind == operand_builtin)
        return;
    int code = code_of(o->type);
    if (!is_pointer_code(code)) {
        script_error("Must have pointer");
        return;
    }
    if (o->kind == operand_constant && is_function_code(code_of(o->type->next))) {
        // A fixed address holds no script function.
        script_error("Unknown const in derefConst");
        return;
    }
    emit_operand(o);
    if (!o->type)
        return;  // a type copy failed for want of memory: the text fails already
    // The emitted pointer is now in the top cell; its pointee chain is copied before
    // set_operand_type frees the pointer chain.
    type_node_t* pointed = copy_type_chain(o->type->next);
    set_operand_type(o, pointed);
    o->kind = operand_address;
    // Dereferencing a pointer to a function gives that pointer back as a value, not an address to
    // load from.
    if (is_function_code(code_of(pointed)))
        o->kind = operand_value, set_operand_type(o, wrap_type(type_code_pointer, copy_type_chain(pointed)));
}

// The result is always a pointer-valued operand of type pointer to the operand's type. A constant
// or computed value is refused as not an lvalue.
void address_of(operand_t* o) {
    int code = code_of(o->type);
    if (o->kind == operand_function || o->kind == operand_builtin) {
        emit_operand(o);
        return;
    }
    if (o->kind == operand_variable) {
        // The register error is reported and the address is still taken, so compilation goes on.
        if (o->symbol->storage_class & storage_register) {
            script_error("Cannot apply & to a register variable");
        }
        type_node_t* pointer = wrap_type(type_code_pointer, copy_type_chain(o->type));
        // Arrays and structures take their storage pointer through the same load their variables
        // use. Scalars get a pointer built from their slot whose extent is the object's size.
        if (code == type_code_array || is_aggregate_code(code)) {
            emit_variable(&o->code, op_load_var_pointer, o->symbol);
        } else {
            // The reference covers exactly the object, not the whole cell.
            val_t operand = pointer_value(uint32_t(o->symbol->value.ival), 0, type_size(o->type));
            emit_value(&o->code, op_address_var, operand, is_local_symbol(o->symbol));
        }
        set_operand_type(o, pointer);
        o->kind = operand_value;
        // The variable that the pointer was taken from is recorded on the operand.
        o->addressed = o->symbol;
        return;
    }
    // An address operand already has the address in its cell, so only the type changes.
    if (o->kind == operand_address) {
        set_operand_type(o, wrap_type(type_code_pointer, copy_type_chain(o->type)));
        o->kind = operand_value;
        return;
    }
    script_error("Must have lvalue");
}

// Applies a unary operator to o in place. *, & and the constant forms of +, -, ~ and ! are handled
// first, and everything else is emitted and handled at run time.
void unary_operator(operand_t* o, int op) {
    int code = code_of(o->type);
    if (op == '*') {
        dereference(o);
        return;
    }
    if (op == token_bit_and) {
        address_of(o);
        return;
    }
    // For a constant narrow integer, +, - and ~ first widen it to an int constant. For example,
    // -(char)-128 gives 128 rather than wrapping to -128.
    if (o->kind == operand_constant) {
        // The narrow types work as int, as they do once loaded.
        if ((op == '+' || op == '-' || op == '~') && loaded_code(code) == type_code_int && code != type_code_int) {
            convert_constant(o, type_code_int);
            code = type_code_int;
        }
        if (op == '+')
            return;
        // Negation goes through unsigned arithmetic, so -(-2147483648) gives -2147483648 without
        // overflow; long long constants are refused.
        if (op == '-') {
            if (is_double_code(code))
                o->value.dval = -o->value.dval;
            else if (is_integer_code(code) && code != type_code_longlong)
                o->value.ival = int32_t(0u - o->value.uival);
            else
                script_error("Illegal operand");
            return;
        }
        if (op == '~') {
            // The complement is taken on the 32-bit word: ~0 gives 0xFFFFFFFF.
            if (is_integer_code(code) && code != type_code_longlong) {
                o->value.uival = ~o->value.uival;
            } else {
                script_error("Illegal operand");
            }
            return;
        }
        if (op == token_not) {
            // A constant pointer is false only when its p.p word is 0. The result is always an int
            // 0 or 1.
            bool zero = is_double_code(code) ? o->value.dval == 0.0
                        : code == type_code_pointer ? o->value.p.p == 0
                                                    : o->value.uival == 0;
            o->value = int_value(zero ? 1 : 0);
            retype(o, type_code_int);
            return;
        }
    }
    // Reached by non-constants, and by constants with any other operator. The operand is loaded
    // before the operator works on its cell.
    bool was_constant = o->kind == operand_constant;
    emit_operand(o);
    code = code_of(o->type);
    // A computed narrow value (a call's result, a cast) is promoted as a
    // loaded variable is: -, + and ~ give an int.
    if ((op == '+' || op == '-' || op == '~') && is_integer_code(code) && loaded_code(code) == type_code_int &&
        code != type_code_int) {
        code = type_code_int;
        retype(o, code);
    }
    // Indexes the per-class tables below; the narrow cases have already become int.
    int cls = class_of(code);
    if (op == '+') {
        if (!is_arith_code(code))
            script_error("Illegal operand");
    } else if (op == '-') {
        // The table is indexed by class order, int through double.
        static const unsigned neg[] = {op_neg_int, op_neg_uint, op_neg_long, op_neg_ulong, op_neg_double};
        if (!is_arith_code(code))
            script_error("Illegal operand");
        else
            emit(&o->code, neg[cls]);
    } else if (op == '~') {
        // Both long classes use op_compl_ulong, and the other integer classes use op_compl_int.
        if (!is_integer_code(code) || cls == class_double) {
            script_error("Illegal operand");
        } else {
            emit(&o->code, cls == class_long || cls == class_ulong ? op_compl_ulong : op_compl_int);
        }
    } else if (op == token_not) {
        if (is_double_code(code))
            emit(&o->code, op_not_double);
        else if (code == type_code_pointer)
            emit(&o->code, op_not_pointer);
        else if (cls == class_long || cls == class_ulong)
            emit(&o->code, op_not_long);
        else if (is_integer_code(code))
            emit(&o->code, op_not_int);
        else
            script_error("Illegal operand");
        // ! always gives int, even when the operand was of an invalid type and was reported.
        retype(o, type_code_int);
    } else {
        // Any other operator token is reported, with the message chosen by whether the operand
        // started as a constant.
        script_error(was_constant ? "Illegal unary opertion" : " Invalid unary assignment");
    }
}

// Adds or subtracts one from the value in the top cell (of type t).
void emit_step(code_t* code, const type_node_t* t, int op) {
    // Emits one step on the value in the top cell, using the instruction for the value's class and
    // carrying the step size as its operand.
    bool increment = op == token_increment;
    int c = code_of(t);
    // A pointer steps by its pointee's size, for example 4 for int *.
    if (c == type_code_pointer) {
        emit(code, increment ? op_inc_pointer : op_dec_pointer, int32_t(type_size(t->next)));
    } else if (is_double_code(c)) {
        emit(code, increment ? op_inc_double : op_dec_double, 1);  // the step is an integer
    } else if (is_integer_code(c)) {
        static const unsigned inc[] = {op_inc_int, op_inc_uint, op_inc_long, op_inc_ulong};
        static const unsigned dec[] = {op_dec_int, op_dec_uint, op_dec_long, op_dec_ulong};
        // Narrow codes map to class_int, so the table is indexed only by the four integer classes.
        int cls = class_of(c);
        emit(code, increment ? inc[cls] : dec[cls], 1);
        // The step works on the widened value, and the conversion cuts it back: a uchar at 255
        // steps to 256 and becomes 0. A wide c needs no instruction.
        emit_conversion(code, type_code_int, c);  // a narrow object wraps
    }
}

// A float is stored narrowed while the cell keeps the double: the
// assignment's value is what the float now holds, read back from the
// variable, or through the copy of the address kept under the store's.
void reload_float_variable(code_t* code, const type_node_t* object, const symbol_t* s) {
    // Only a float target needs the reload; other types already have their stored value in the
    // cell.
    if (code_of(object) == type_code_float)
        emit_variable(code, op_load_var_float, s);
}

// Moves the top down one cell to the address copy that was made before the store, then loads the
// float through it.
void reload_float_at(code_t* code) {
    emit(code, op_bump, -1);
    emit(code, op_load_at_float);
}

// Emits ++ or -- on a variable or address operand, leaving the new value (prefix) or the old value
// (postfix). The operand becomes a value whose type is the loaded type, or the pointer type.
void emit_incdec(operand_t* o, int op, int postfix) {
    int code = code_of(o->type);
    // Both the read-only qualifier and the constant-value qualifier on the top node refuse the
    // step.
    bool read_only = o->type && (o->type->qualifiers & (qualifier_read_only | qualifier_constant_value));
    if (o->kind == operand_constant || read_only) {
        const char* what = op == token_increment ? "increment" : "decrement";
        if (o->symbol)
            script_error("%s of read-only variable %s", what, o->symbol->name);
        else
            script_error("%s of read-only variable", what);
        return;
    }
    // Only arithmetic objects and pointers can be stepped, and only through a variable or an
    // address.
    if (!(is_arith_code(code) || code == type_code_pointer) ||
        (o->kind != operand_variable && o->kind != operand_address)) {
        script_error("Cannot apply inc\\dec");
        return;
    }
    // A postfix step gives the value read before the step, kept in a cell of
    // its own: stepping back would round a floating value.
    type_node_t* object = copy_type_chain(o->type);
    // Variable form: the postfix dup keeps the old value in a cell of its own, the step and store
    // work on the copy above it, and bump -1 then returns to the old value.
    if (o->kind == operand_variable) {
        emit_variable(&o->code, load_var_opcode(object), o->symbol);
        if (postfix)
            emit(&o->code, op_dup, 1);
        emit_step(&o->code, object, op);
        emit_variable(&o->code, store_var_opcode(object), o->symbol);
        if (postfix)
            emit(&o->code, op_bump, -1);
        else
            reload_float_variable(&o->code, object, o->symbol);
    } else if (postfix) {
        // The cells, top last: address | address, old (dup, load) | old,
        // address, old (tuck) | old, address, new (step) | old, new (store) |
        // old (bump -1).
        emit(&o->code, op_dup, 1);
        emit(&o->code, load_at_opcode(object));
        emit(&o->code, op_tuck);
        emit_step(&o->code, object, op);
        emit(&o->code, store_at_opcode(object));
        emit(&o->code, op_bump, -1);
    } else {
        // Prefix through an address: the second dup keeps an extra copy of the address below, so a
        // float can be read back after the store narrows it.
        bool reload = code == type_code_float;
        if (reload)
            emit(&o->code, op_dup, 1);
        // The address is duplicated so that the load consumes one copy and the store still has the
        // other.
        emit(&o->code, op_dup, 1);
        emit(&o->code, load_at_opcode(object));
        emit_step(&o->code, object, op);
        emit(&o->code, store_at_opcode(object));
        if (reload)
            reload_float_at(&o->code);
    }
    // Narrow objects were loaded widened: either value is an int.
    set_operand_type(o, code == type_code_pointer ? object : (free_type_chain(object), basic_type(loaded_code(code))));
    o->kind = operand_value;
}

// Emits target = value or a compound form such as +=. The value is cast to the target's type, the
// stored value is left as the result, and value is always released.
void emit_assign(operand_t* target, operand_t* value, int op) {
    int code = code_of(target->type);
    bool read_only = target->type && (target->type->qualifiers & (qualifier_read_only | qualifier_constant_value));
    // Only variables and addresses are lvalues here, and read-only or constant-marked targets are
    // refused.
    if ((target->kind != operand_variable && target->kind != operand_address) || read_only) {
        script_error("Illegal assignment operation");
        release_operand(value);
        return;
    }
    if (code == type_code_array || is_function_code(code)) {
        script_error("Illegal assignment operation");
        release_operand(value);
        return;
    }
    // An own copy of the target's type, which outlives the retypes below. It either becomes the
    // result type or is freed.
    type_node_t* object = copy_type_chain(target->type);
    // A float stored through an address is read back, so an extra copy of the address is kept
    // below everything else.
    bool reload = target->kind == operand_address && code == type_code_float;
    if (reload)
        emit(&target->code, op_dup, 1);
    // Structures are copied by size between the two addresses. Only plain = with a compatible type
    // is accepted.
    if (is_aggregate_code(code)) {
        if (op != token_assign || !types_compatible(object, value->type)) {
            script_error(" Invalid assignment");
            free_type_chain(object);
            release_operand(value);
            return;
        }
        emit_operand(target);  // the destination's address
        emit_operand(value);   // the source's address
        // op_copy_struct takes the byte count as its operand, for example 8 for a structure of two
        // ints.
        join_binary(target, value, op_copy_struct, int_value(int32_t(type_size(object))));
        set_operand_type(target, object);
        target->kind = operand_value;
        return;
    }
    if (op != token_assign) {
        // The compound forms combine the current value with the right side.
        static const struct { int assign, op; } compound[] = {
            {token_add_assign, '+'}, {token_sub_assign, '-'}, {token_mul_assign, '*'},
            {token_div_assign, '/'}, {token_mod_assign, '%'}, {token_shift_left_assign, token_shift_left},
            {token_shift_right_assign, token_shift_right}, {token_and_assign, token_bit_and},
            {token_or_assign, token_bit_or}, {token_xor_assign, token_bit_xor}};
        // Finds the binary operator for the compound token; an unlisted token falls back to +.
        int binary = '+';
        for (const auto& entry : compound)
            if (entry.assign == op)
                binary = entry.op;
        // current stands for the target's present value: a variable operand that binary_operation
        // will load, or, through an address, a load from a duplicated address.
        operand_t current;
        clear_operand(&current);
        current.type = copy_type_chain(object);
        current.kind = target->kind == operand_variable ? operand_variable : operand_value;
        current.symbol = target->symbol;
        // Through an address the dup keeps the address for the store, while current's own code
        // loads through the copy. A pointer keeps its full type so that pointer arithmetic
        // applies.
        if (target->kind == operand_address) {
            emit(&target->code, op_dup, 1);
            emit(&current.code, load_at_opcode(object));
            current.kind = operand_value;
            retype(&current, code == type_code_pointer ? code : loaded_code(code));
            if (code == type_code_pointer)
                set_operand_type(&current, copy_type_chain(object));
        }
        // binary_operation releases value's old record, so copying current into it hands current's
        // code and type to value without a double free.
        binary_operation(binary, &current, value);
        *value = current;
    }
    // assigning = 1 keeps a float target's value as a double here; the float store itself narrows
    // it.
    cast_operand_as(value, object, 0, 1);
    emit_operand(value);
    // Variable target: the value's code is run, then stored into the slot. A float is read back
    // from the variable as the expression's value.
    if (target->kind == operand_variable) {
        join_code(&target->code, &value->code);
        value->code = code_t{};
        emit_variable(&target->code, store_var_opcode(object), target->symbol);
        reload_float_variable(&target->code, object, target->symbol);
    } else {
        // A plain assignment moves up one cell so the value is computed above the address. The
        // compound form already placed the current value above the address through its dup.
        if (op == token_assign)
            emit(&target->code, op_bump, 1);
        join_code(&target->code, &value->code);
        value->code = code_t{};
        emit(&target->code, store_at_opcode(object));
        if (reload)
            reload_float_at(&target->code);
    }
    release_operand(value);
    // The result type is the loaded type of the target, or for a pointer the target's own type,
    // which the copy now supplies.
    set_operand_type(target, code == type_code_pointer ? object
                                                       : (free_type_chain(object), basic_type(loaded_code(code))));
    target->kind = operand_value;
}

// Emits o and then a conditional jump on its value, with the jump instruction chosen by the loaded
// type: double, pointer, long (either long class) or int.
void emit_condition_jump(operand_t* o, int jump_if_true) {
    emit_operand(o);
    int code = code_of(o->type);
    unsigned opcode;
    if (is_double_code(code))
        opcode = jump_if_true ? op_jump_true_double : op_jump_false_double;
    else if (code == type_code_pointer)
        opcode = jump_if_true ? op_jump_true_pointer : op_jump_false_pointer;
    else if (code == type_code_long || code == type_code_ulong)
        opcode = jump_if_true ? op_jump_true_long : op_jump_false_long;
    else {
        // Any other type is reported, and the int jump is still emitted.
        if (!is_integer_code(code))
            script_error("Undefined type for relational operation");
        opcode = jump_if_true ? op_jump_true_int : op_jump_false_int;
    }
    emit(&o->code, opcode, 2147483647);
}

// Writes a readable form of the type chain, outermost node first, into buffer and returns buffer.
// For example, a pointer to const char reads "* const char".
char* type_to_text(const type_node_t* type, char* buffer) {
    buffer[0] = 0;
    size_t used = 0;
    // At most 64 bytes, terminator included, are written, whatever the buffer's size; longer text
    // is cut.
    const size_t room = 64;
    auto add = [&](const char* text) {
        size_t length = strlen(text);
        // Clips the piece to what is left of the 63 usable characters, so used never passes 63.
        if (used + length >= room)
            length = room - 1 - used;
        memcpy(buffer + used, text, length);
        used += length;
        buffer[used] = 0;
    };
    for (const type_node_t* t = type; t; t = t->next) {
        // The three tests together print const only for a node with the read-only qualifier; the
        // constant-value mark alone prints nothing.
        if (t->qualifiers & (qualifier_read_only | qualifier_constant_value))
            if (t->code != type_code_pointer || (t->qualifiers & qualifier_read_only))
                if (t->qualifiers & qualifier_read_only)
                    add("const ");
        switch (t->code) {
        case type_code_char: add("char "); break;
        case type_code_uchar: add("unsigned char "); break;
        case type_code_short: add("short "); break;
        case type_code_ushort: add("unsigned short "); break;
        case type_code_int: add("int "); break;
        case type_code_enum: add("enum "); break;
        case type_code_uint: add("unsigned "); break;
        case type_code_long: add("long int "); break;
        case type_code_ulong: add("unsigned long int "); break;
        case type_code_longlong: add("long long "); break;
        case type_code_float: add("float "); break;
        case type_code_double: add("double "); break;
        case type_code_pointer: add("* "); break;
        case type_code_void: add("void "); break;
        case type_code_struct: case type_code_union: add("struct "); break;
        // An array prints its element count, so int[3] reads "ARY[3]int".
        case type_code_array: {
            char count[24];
            snprintf(count, sizeof count, "ARY[%ld]", type_array_count(t));
            add(count);
            break;
        }
        case type_code_function: case type_code_declared_function: case type_code_builtin:
            add("function "); break;
        case type_code_varargs: add("..."); break;
        case type_code_reference: add("Reference "); break;
        case type_code_undeclared: add("Identifier "); break;
        // An unknown code ends the walk, because the chain past it cannot be read.
        default: add("Uknown identifier"); t = nullptr; break;
        }
        if (!t)
            break;
    }
    // Each piece ends with a space, so the last one is trimmed.
    if (used > 0 && buffer[used - 1] == ' ')
        buffer[--used] = 0;
    return buffer;
}

}  // namespace interp
