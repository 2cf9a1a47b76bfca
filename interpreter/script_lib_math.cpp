// Maths builtins: the C maths functions on doubles, and div/ldiv.
#include <climits>
#include <cmath>
#include <cstring>

#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"

namespace interp {

namespace {

// Function types the builtin templates take as arguments; each maths function gets its own
// template instance.
typedef double (*unary_fn)(double);
typedef double (*binary_fn)(double, double);

// Reads the call's first argument as a double, applies F and hands back a double; F is fixed at
// compile time, so no function pointer is looked up per call.
template <unary_fn F>
val_t unary_builtin() {
    return double_value(F(script_args_t::current().double_at(0)));
}

template <binary_fn F>
val_t binary_builtin() {
    script_args_t args = script_args_t::current();
    return double_value(F(args.double_at(0), args.double_at(1)));
}

// Plain wrappers of exactly the unary_fn or binary_fn type, so each can be a template argument;
// the <cmath> names are overloaded.
double do_acos(double a) { return acos(a); }
double do_asin(double a) { return asin(a); }
double do_atan(double a) { return atan(a); }
double do_atan2(double a, double b) { return atan2(a, b); }
double do_cos(double a) { return cos(a); }
double do_sin(double a) { return sin(a); }
double do_tan(double a) { return tan(a); }
double do_cosh(double a) { return cosh(a); }
double do_sinh(double a) { return sinh(a); }
double do_tanh(double a) { return tanh(a); }
double do_exp(double a) { return exp(a); }
double do_log(double a) { return log(a); }
double do_log10(double a) { return log10(a); }
double do_pow(double a, double b) { return pow(a, b); }
double do_sqrt(double a) { return sqrt(a); }
double do_ceil(double a) { return ceil(a); }
double do_floor(double a) { return floor(a); }
double do_fmod(double a, double b) { return fmod(a, b); }

// Writes `size` bytes through a script pointer, or reports why it cannot.
void store_through(const ptr_t& pointer, const void* value, uint32_t size) {
    // A positive overflow means the bytes would pass the end of the pointer's area; then nothing
    // is written at all, never a part.
    if (area_overflow(pointer, size) > 0)
        return;
    memcpy(script_area_bytes(pointer, size), value, size);
}

val_t frexp_builtin() {
    script_args_t args = script_args_t::current();
    int exponent = 0;
    // Example: 8.0 gives mantissa 0.5 and exponent 4, since 8 = 0.5 * 2^4.
    double mantissa = frexp(args.double_at(0), &exponent);
    // The exponent reaches the script as a 4-byte int, whatever size the host's int has.
    int32_t stored = exponent;
    store_through(args.pointer_at(1), &stored, sizeof stored);
    return double_value(mantissa);
}

val_t ldexp_builtin() {
    script_args_t args = script_args_t::current();
    // Example: ldexp(0.75, 3) is 0.75 * 2^3 = 6.0.
    return double_value(ldexp(args.double_at(0), args.int_at(1)));
}

val_t modf_builtin() {
    script_args_t args = script_args_t::current();
    double integral = 0.0;
    // Example: -3.25 splits into the fraction -0.25, which is returned, and the integral part
    // -3.0, which is stored as an 8-byte double through the second argument.
    double fraction = modf(args.double_at(0), &integral);
    store_through(args.pointer_at(1), &integral, sizeof integral);
    return double_value(fraction);
}

// The result records of div and ldiv: quotient and remainder, in script
// memory so that the pointer handed back reaches them. Made on first use.
ptr_t division_record(script_addr_t* address) {
    // A zero address marks a record not yet made; binding reserves its 8 bytes (two 4-byte ints)
    // once, and later calls reuse them.
    if (!*address)
        script_bind_host_variable(8, address);
    return ptr_t{*address, *address, *address ? *address + 8 : 0};
}

// Quotient truncated toward zero with the remainder made non-negative when the
// quotient is negative, as the scripts' div has always done. A zero divisor
// is reported like the machine's own division and gives 0 with the numerator
// as remainder; INT_MIN / -1 wraps instead of trapping.
val_t divide_into(script_addr_t* record) {
    script_args_t args = script_args_t::current();
    // Widened to 64 bits so that INT_MIN / -1, whose result is 2147483648, is computed on the host
    // without trapping.
    int64_t numerator = args.int_at(1);
    int64_t denominator = args.int_at(2);
    int64_t quotient = 0;
    int64_t remainder = numerator;
    if (denominator == 0) {
        builtin_message("Illegal division by zero");
    } else {
        quotient = numerator / denominator;
        remainder = numerator - denominator * quotient;
        // Example: 7 / -2 truncates to -3 with remainder 1; the adjustment gives quotient -2 and
        // remainder 3, and -2 * -2 + 3 is still 7. By contrast, -7 / 2 gives -3 and -1 and is left
        // unchanged.
        if (quotient < 0 && remainder > 0) {
            quotient += 1;
            remainder -= denominator;
        }
    }
    ptr_t area = division_record(record);
    // Only the low 32 bits are kept, so the quotient 2147483648 of INT_MIN / -1 is stored as
    // -2147483648.
    int32_t pair[2] = {int32_t(uint32_t(quotient)), int32_t(uint32_t(remainder))};
    if (unsigned char* bytes = script_area_bytes(area, 8))
        memcpy(bytes, pair, sizeof pair);
    // The script receives a pointer into the shared record, so the next call of the same function
    // overwrites what it points to.
    return pointer_result(area);
}

// Each function has its own record, so a div call does not change the result an earlier ldiv call
// handed back, nor the other way round.
script_addr_t div_record = 0;
script_addr_t ldiv_record = 0;
val_t div_builtin() { return divide_into(&div_record); }
val_t ldiv_builtin() { return divide_into(&ldiv_record); }

const script_lib_entry_t math_table[] = {
    {"div", div_builtin, nullptr},
    {"ldiv", ldiv_builtin, nullptr},
    {"acos", unary_builtin<do_acos>, "double acos(double a);"},
    {"asin", unary_builtin<do_asin>, "double asin(double a);"},
    {"atan", unary_builtin<do_atan>, "double atan(double a);"},
    {"atan2", binary_builtin<do_atan2>, "double atan2(double a, double b);"},
    {"cos", unary_builtin<do_cos>, "double cos(double a);"},
    {"sin", unary_builtin<do_sin>, "double sin(double a);"},
    {"tan", unary_builtin<do_tan>, "double tan(double a);"},
    {"cosh", unary_builtin<do_cosh>, "double cosh(double a);"},
    {"sinh", unary_builtin<do_sinh>, "double sinh(double a);"},
    {"tanh", unary_builtin<do_tanh>, "double tanh(double a);"},
    {"exp", unary_builtin<do_exp>, "double exp(double a);"},
    {"frexp", frexp_builtin, "double frexp(double a, int * b);"},
    {"ldexp", ldexp_builtin, "double ldexp(double a, int b);"},
    {"log", unary_builtin<do_log>, "double log(double a);"},
    {"log10", unary_builtin<do_log10>, "double log10(double a);"},
    {"modf", modf_builtin, "double modf(double a, double *b);"},
    {"pow", binary_builtin<do_pow>, "double pow(double a, double b);"},
    {"sqrt", unary_builtin<do_sqrt>, "double sqrt(double a);"},
    {"ceil", unary_builtin<do_ceil>, "double ceil(double a);"},
    {"floor", unary_builtin<do_floor>, "double floor(double a);"},
    {"fmod", binary_builtin<do_fmod>, "double fmod(double a, double b);"},
};

}  // namespace

// The count comes from the array's size, so an entry added to the table needs no other change.
const script_lib_entry_t* math_builtin_table(int* count) {
    *count = int(sizeof math_table / sizeof math_table[0]);
    return math_table;
}

void register_math_builtins() {
    int count;
    const script_lib_entry_t* table = math_builtin_table(&count);
    script_add_builtin_table(table, count);
}

// Adds each group's table to the builtins: maths, stdio, stdlib, then strings.
void register_script_library() {
    register_math_builtins();
    register_stdio_builtins();
    register_stdlib_builtins();
    register_string_builtins();
}

}  // namespace interp
