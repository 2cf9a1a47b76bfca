// Every operator over every pair of arithmetic types, three ways: the
// operands as constants (folded by the compiler), as variables (computed by
// the virtual machine), and in a model of the dialect written here with the
// host's fixed-width types. The model is C's: the integer promotions, the
// usual arithmetic conversions with 32-bit int and long (so long meeting
// unsigned gives unsigned long), a shift typed by its promoted left operand,
// comparisons and logical operators giving int. Floats are evaluated as
// doubles, which C allows and the dialect does.
//
// The dialect defines more than C: run-time integer arithmetic wraps in 32
// bits (INT_MIN / -1 is INT_MIN, INT_MIN % -1 is 0); a shift count is the low
// byte of the right operand, a left shift or a logical right shift by 32 or
// more gives 0 and an arithmetic one fills with the sign. Those cases are
// compared too. The folder refuses a + - * / % whose exact result leaves the
// range of its type (unsigned types included) with a range message: such a
// folded form is expected to give that message instead of a value. Left out
// are the cases that neither defines: division by zero (a run-time message),
// a double stored into an integer it does not fit, a double beyond the float
// range stored into a float. An explicit conversion of a double an integer
// type does not hold is held against the dialect's own rule in a test of its
// own, as are values computed at run time (a call's result, a cast of one).
//
// Each result reaches the host through a variable argument of a builtin,
// which carries the result's type with it: a value of the right bits but the
// wrong signedness, or an int where a double belongs, fails as well.
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "interpreter/script_compiler.h"
#include "interpreter/script_embedding.h"

namespace {

// {=== The model

enum type_index_t { t_char, t_uchar, t_short, t_ushort, t_int, t_uint, t_long, t_ulong, t_float, t_double, type_count };

struct type_t {
    const char* name;
    const char* tag;  // in variable names
    bool floating;
    bool is_signed;
    int bits;
};

const type_t types[type_count] = {
    {"char", "c", false, true, 8},       {"unsigned char", "uc", false, false, 8},
    {"short", "s", false, true, 16},     {"unsigned short", "us", false, false, 16},
    {"int", "i", false, true, 32},       {"unsigned", "u", false, false, 32},
    {"long", "l", false, true, 32},      {"unsigned long", "ul", false, false, 32},
    {"float", "f", true, true, 32},      {"double", "d", true, true, 64},
};

// How a value is held once it takes part in an expression.
enum rep_t { rep_signed, rep_unsigned, rep_double };

const char* rep_name(rep_t rep) { return rep == rep_signed ? "signed" : rep == rep_unsigned ? "unsigned" : "double"; }

struct value_t {
    rep_t rep;
    int64_t i;  // integers: the value (in the 32-bit range of its signedness)
    double d;   // doubles
};

bool same_value(const value_t& a, const value_t& b) {
    if (a.rep != b.rep)
        return false;
    if (a.rep != rep_double)
        return a.i == b.i;
    if (std::isnan(a.d) || std::isnan(b.d))
        return std::isnan(a.d) && std::isnan(b.d);
    return memcmp(&a.d, &b.d, sizeof a.d) == 0;  // tells 0.0 from -0.0
}

std::string value_text(const value_t& v) {
    char text[64];
    if (v.rep == rep_double)
        snprintf(text, sizeof text, "%s %.17g", rep_name(v.rep), v.d);
    else
        snprintf(text, sizeof text, "%s %" PRId64, rep_name(v.rep), v.i);
    return text;
}

// A value of one of the ten types: an integer exactly, a float or double as
// a double.
struct sample_t {
    int type;
    int64_t i;
    double d;
};

int64_t type_min(int t) { return types[t].is_signed ? -(int64_t(1) << (types[t].bits - 1)) : 0; }
int64_t type_max(int t) {
    return types[t].is_signed ? (int64_t(1) << (types[t].bits - 1)) - 1 : (int64_t(1) << types[t].bits) - 1;
}

// An integer brought into an integer type by its low bits (how the dialect
// stores, and how C converts to unsigned types).
int64_t wrap_to(int t, int64_t v) {
    int bits = types[t].bits;
    uint64_t mask = (uint64_t(1) << bits) - 1;
    uint64_t low = uint64_t(v) & mask;
    if (types[t].is_signed && (low >> (bits - 1)))
        return int64_t(low) - (int64_t(1) << bits);
    return int64_t(low);
}

// 0, 1, -1 and the extremes of every type, each once.
std::vector<sample_t> samples_of(int t) {
    std::vector<sample_t> out;
    if (types[t].floating) {
        double big = t == t_float ? double(FLT_MAX) : DBL_MAX;
        for (double d : {0.0, 1.0, -1.0, big, -big})
            out.push_back({t, 0, d});
        return out;
    }
    for (int64_t v : {int64_t(0), int64_t(1), int64_t(-1), type_min(t), type_max(t)}) {
        int64_t w = wrap_to(t, v);
        bool seen = false;
        for (const sample_t& s : out)
            seen = seen || s.i == w;
        if (!seen)
            out.push_back({t, w, 0});
    }
    return out;
}

int promoted(int t) {
    if (t < t_int)
        return t_int;
    if (t == t_float)
        return t_double;
    return t;
}

rep_t rep_of(int t) {
    t = promoted(t);
    if (t == t_double)
        return rep_double;
    return types[t].is_signed ? rep_signed : rep_unsigned;
}

// The usual arithmetic conversions with a 32-bit long.
int common_type(int a, int b) {
    a = promoted(a);
    b = promoted(b);
    if (a == t_double || b == t_double)
        return t_double;
    if (a == t_ulong || b == t_ulong)
        return t_ulong;
    if ((a == t_long && b == t_uint) || (a == t_uint && b == t_long))
        return t_ulong;
    if (a == t_long || b == t_long)
        return t_long;
    if (a == t_uint || b == t_uint)
        return t_uint;
    return t_int;
}

value_t as_rep(const sample_t& s, rep_t rep) {
    bool floating = types[s.type].floating;
    if (rep == rep_double)
        return {rep, 0, floating ? s.d : double(s.i)};
    int64_t v = s.i;
    if (rep == rep_unsigned)
        v = int64_t(uint32_t(uint64_t(v)));
    return {rep, v, 0};
}

value_t of_rep(rep_t rep, int64_t exact) {
    if (rep == rep_unsigned)
        return {rep, int64_t(uint32_t(uint64_t(exact))), 0};
    return {rep, int64_t(int32_t(uint32_t(uint64_t(exact)))), 0};
}

bool truth(const sample_t& s) { return types[s.type].floating ? s.d != 0.0 : s.i != 0; }

enum op_t {
    op_add, op_sub, op_mul, op_div, op_mod, op_shl, op_shr, op_lt, op_le, op_gt, op_ge, op_eq, op_ne,
    op_and, op_or, op_xor, op_land, op_lor, binary_count
};
const char* const binary_text[binary_count] = {"+",  "-",  "*",  "/", "%", "<<", ">>", "<",  "<=",
                                               ">",  ">=", "==", "!=", "&", "|", "^",  "&&", "||"};

bool integers_only(int op) { return op == op_mod || op == op_shl || op == op_shr || op == op_and || op == op_or || op == op_xor; }

// What an operation gives: nothing (undefined), or a value; for a
// constant operation also whether the folder takes it.
struct result_t {
    bool defined = false;
    bool foldable = true;
    value_t value = {rep_signed, 0, 0};
};

result_t defined_value(value_t v, bool foldable = true) {
    result_t o;
    o.defined = true;
    o.foldable = foldable;
    o.value = v;
    return o;
}

int32_t shift(int op, rep_t rep, int64_t left, int64_t right) {
    uint32_t count = uint32_t(uint64_t(right)) & 0xFFu;
    uint32_t bits = uint32_t(uint64_t(left));
    if (op == op_shl)
        return count >= 32 ? 0 : int32_t(bits << count);
    if (rep == rep_unsigned)
        return count >= 32 ? 0 : int32_t(bits >> count);
    int32_t v = int32_t(bits);
    if (count > 31)
        count = 31;
    return v < 0 ? int32_t(~(~bits >> count)) : int32_t(bits >> count);
}

result_t binary(int op, const sample_t& a, const sample_t& b) {
    bool floating = types[a.type].floating || types[b.type].floating;
    if (integers_only(op) && floating)
        return result_t();
    if (op == op_land)
        return defined_value({rep_signed, truth(a) && truth(b), 0});
    if (op == op_lor)
        return defined_value({rep_signed, truth(a) || truth(b), 0});
    if (op == op_shl || op == op_shr) {
        rep_t rep = rep_of(a.type);
        return defined_value(of_rep(rep, shift(op, rep, as_rep(a, rep).i, b.i)));
    }
    rep_t rep = rep_of(common_type(a.type, b.type));
    value_t x = as_rep(a, rep), y = as_rep(b, rep);
    if (rep == rep_double) {
        double l = x.d, r = y.d;
        switch (op) {
        case op_add: return defined_value({rep, 0, l + r});
        case op_sub: return defined_value({rep, 0, l - r});
        case op_mul: return defined_value({rep, 0, l * r});
        case op_div: return r == 0.0 ? result_t() : defined_value({rep, 0, l / r});
        case op_lt: return defined_value({rep_signed, l < r, 0});
        case op_le: return defined_value({rep_signed, l <= r, 0});
        case op_gt: return defined_value({rep_signed, l > r, 0});
        case op_ge: return defined_value({rep_signed, l >= r, 0});
        case op_eq: return defined_value({rep_signed, l == r, 0});
        case op_ne: return defined_value({rep_signed, l != r, 0});
        default: return result_t();
        }
    }
    // Both are exact 32-bit values of the common signedness; their exact
    // result (in 128 bits) decides whether the folder keeps it.
    __int128 l = x.i, r = y.i, exact = 0;
    switch (op) {
    case op_add: exact = l + r; break;
    case op_sub: exact = l - r; break;
    case op_mul: exact = l * r; break;
    case op_div: case op_mod:
        if (r == 0)
            return result_t();
        exact = op == op_div ? l / r : l % r;
        break;
    case op_lt: return defined_value({rep_signed, l < r, 0});
    case op_le: return defined_value({rep_signed, l <= r, 0});
    case op_gt: return defined_value({rep_signed, l > r, 0});
    case op_ge: return defined_value({rep_signed, l >= r, 0});
    case op_eq: return defined_value({rep_signed, l == r, 0});
    case op_ne: return defined_value({rep_signed, l != r, 0});
    case op_and: return defined_value(of_rep(rep, x.i & y.i));
    case op_or: return defined_value(of_rep(rep, x.i | y.i));
    case op_xor: return defined_value(of_rep(rep, x.i ^ y.i));
    default: return result_t();
    }
    __int128 low = rep == rep_signed ? -(__int128(1) << 31) : 0;
    __int128 high = rep == rep_signed ? (__int128(1) << 31) - 1 : (__int128(1) << 32) - 1;
    return defined_value(of_rep(rep, int64_t(uint64_t(exact))), exact >= low && exact <= high);
}

enum unary_t { unary_minus, unary_plus, unary_complement, unary_not, unary_count };
const char* const unary_text[unary_count] = {"-", "+", "~", "!"};

result_t unary(int op, const sample_t& a) {
    rep_t rep = rep_of(a.type);
    value_t x = as_rep(a, rep);
    switch (op) {
    case unary_minus:
        if (rep == rep_double)
            return defined_value({rep, 0, -x.d});
        return defined_value(of_rep(rep, -x.i));
    case unary_plus: return defined_value(x);
    case unary_complement:
        if (rep == rep_double)
            return result_t();
        return defined_value(of_rep(rep, ~x.i));
    default: return defined_value({rep_signed, !truth(a), 0});
    }
}

// A value stored into an object of type t: integers keep their low bits;
// a double must fit (C leaves the rest undefined).
bool store_into(int t, const value_t& v, sample_t* stored) {
    stored->type = t;
    stored->i = 0;
    stored->d = 0;
    if (types[t].floating) {
        double d = v.rep == rep_double ? v.d : double(v.i);
        if (t == t_float) {
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
                return false;
            d = double(float(d));
        }
        stored->d = d;
        return true;
    }
    if (v.rep != rep_double) {
        stored->i = wrap_to(t, v.i);
        return true;
    }
    double whole = std::trunc(v.d);
    if (!(whole >= double(type_min(t)) && whole <= double(type_max(t))))
        return false;
    stored->i = int64_t(whole);
    return true;
}

value_t loaded(const sample_t& s) { return as_rep(s, rep_of(s.type)); }

// A double converted to an integer type as the dialect defines it, also
// where C does not: truncated toward zero, NaN, the infinities and
// magnitudes of 9.2e18 or more give 0, and the rest keeps its low 32 bits
// (then the bits of the target type).
sample_t double_to_integer(int t, double d) {
    int64_t whole = 0;
    if (d > -9.2e18 && d < 9.2e18)
        whole = int64_t(std::trunc(d));
    return {t, wrap_to(t, whole), 0};
}

// The size C gives the result of unary - + ~ on type t: the integer
// promotions only (a float stays a float).
uint32_t promoted_size(int t) { return t < t_int ? 4u : uint32_t(types[t].bits / 8); }

// {=== The script side

std::string number_text(double d) {
    char text[40];
    snprintf(text, sizeof text, "%.17g", d);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

// A constant of the sample's type, as the folder sees it.
std::string constant_text(const sample_t& s) {
    std::string number;
    if (types[s.type].floating)
        number = number_text(s.d);
    else if (s.i == INT32_MIN)
        number = "(-2147483647 - 1)";
    else if (s.i > INT32_MAX)
        number = std::to_string(s.i) + "u";
    else
        number = std::to_string(s.i);
    return std::string("((") + types[s.type].name + ")" + number + ")";
}

std::string identity_name(int t) { return std::string("id_") + types[t].tag; }
std::string variable_name(int t, size_t index) { return std::string("v") + types[t].tag + std::to_string(index); }
std::string scratch_name(int t) { return std::string("w") + types[t].tag; }
// A pointer to the scratch variable, to reach it as an object in memory.
std::string scratch_pointer(int t) { return std::string("pw") + types[t].tag; }

struct recorded_t {
    bool seen = false;
    value_t value = {rep_signed, 0, 0};
    bool typed = true;
};

// What the chunks recorded, compiled without (0) and with (1) the peephole
// optimiser; rec writes to the list of the run in progress.
std::vector<recorded_t> recorded[2];
std::vector<recorded_t>* recording = &recorded[0];

std::vector<recorded_t>& records() { return *recording; }

// rec(id, value): keeps the value with the signedness its type gives it.
val_t record_builtin() {
    script_args_t args = script_args_t::current();
    int id = args.int_at(0);
    if (id < 0 || size_t(id) >= records().size())
        return int_value(0);
    recorded_t& r = records()[size_t(id)];
    r.seen = true;
    switch (args.kind_at(1)) {
    case arg_kind_signed: r.value = {rep_signed, args.int_at(1), 0}; break;
    case arg_kind_unsigned: r.value = {rep_unsigned, int64_t(args.uint_at(1)), 0}; break;
    case arg_kind_floating: r.value = {rep_double, 0, args.double_at(1)}; break;
    default: r.typed = false; break;
    }
    return int_value(0);
}

struct expected_t {
    std::string what;  // the expression and how it was computed
    value_t value;
};

class MixedArithmeticTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        script_add_builtinfunc("rec", record_builtin);
        for (int t = 0; t < type_count; ++t)
            samples_[t] = samples_of(t);
    }
    void TearDown() override {
        set_body_optimising(1);
        recording = &recorded[0];
        remove_symbols_of_source("mixed_chunk.c");
        remove_symbols_of_source("mixed_values.c");
        CompilerFixture::TearDown();
    }

    // The prototype of rec and one global per sample, holding it.
    // Declares the sample variables and starts a fresh record of results.
    void begin_recording() {
        declare_values();
        recorded[0].clear();
        recorded[1].clear();
    }

    // visit(ta, ka, a, tb, kb, b) for every ordered pair of samples.
    template <typename Visit>
    void for_each_pair(Visit visit) {
        for (int ta = 0; ta < type_count; ++ta)
            for (int tb = 0; tb < type_count; ++tb)
                for (size_t ka = 0; ka < samples_[ta].size(); ++ka)
                    for (size_t kb = 0; kb < samples_[tb].size(); ++kb)
                        visit(ta, ka, samples_[ta][ka], tb, kb, samples_[tb][kb]);
    }

    void declare_values() {
        std::string text = "int rec(int id, ...);\n";
        for (int t = 0; t < type_count; ++t) {
            text += std::string(types[t].name) + " " + scratch_name(t) + ";\n";
            text += std::string(types[t].name) + " *" + scratch_pointer(t) + " = &" + scratch_name(t) + ";\n";
            for (size_t k = 0; k < samples_[t].size(); ++k)
                text += std::string(types[t].name) + " " + variable_name(t, k) + ";\n";
        }
        // id_T(x) gives x back as a computed value of type T.
        for (int t = 0; t < type_count; ++t)
            text += std::string(types[t].name) + " " + identity_name(t) + "(" + types[t].name + " x) { return x; }\n";
        text += "void set_values(void) {\n";
        for (int t = 0; t < type_count; ++t)
            for (size_t k = 0; k < samples_[t].size(); ++k)
                text += "    " + variable_name(t, k) + " = " + constant_text(samples_[t][k]) + ";\n";
        text += "}\nset_values();\n";
        ASSERT_EQ(run_named_script_text(text.c_str(), "mixed_values.c"), 0) << messages();
    }

    // One statement recording an expression's value against the model's.
    void check(const std::string& statement_before, const std::string& expression, const std::string& how,
               const value_t& expected) {
        int id = int(expected_.size());
        expected_.push_back({expression + "  [" + how + "]", expected});
        pending_ += "    " + statement_before + "rec(" + std::to_string(id) + ", " + expression + ");\n";
        if (++pending_count_ >= 200)
            flush();
    }

    void flush() {
        if (pending_count_ == 0)
            return;
        std::string text = "void chunk(void) {\n" + pending_ + "}\nchunk();\n";
        pending_.clear();
        pending_count_ = 0;
        for (int optimised = 0; optimised < 2; ++optimised) {
            set_body_optimising(optimised);
            recording = &recorded[optimised];
            records().resize(expected_.size());
            messages().clear();
            int status = run_named_script_text(text.c_str(), "mixed_chunk.c");
            EXPECT_EQ(status, 0) << with_lines(messages(), text);
            if (status == 0) {
                EXPECT_EQ(messages(), "") << with_lines(messages(), text);
            }
            remove_symbols_of_source("mixed_chunk.c");
        }
        set_body_optimising(1);
    }

    // The messages, each followed by the text of the line it names.
    static std::string with_lines(const std::string& said, const std::string& text) {
        std::string out;
        size_t start = 0;
        while (start < said.size()) {
            size_t end = said.find('\n', start);
            if (end == std::string::npos)
                end = said.size();
            std::string line = said.substr(start, end - start);
            out += line + "\n";
            int number = 0;
            if (sscanf(line.c_str(), "%*[^0-9]%d", &number) == 1 && line.find("line ") != std::string::npos) {
                size_t at = 0;
                for (int k = 1; k < number && at != std::string::npos; ++k)
                    at = text.find('\n', at) + 1;
                if (at != std::string::npos && at < text.size())
                    out += "   at: " + text.substr(at, text.find('\n', at) - at) + "\n";
            }
            start = end + 1;
        }
        return out;
    }

    // Every recorded value against the model; answers the number of
    // differences (the first ones are printed).
    int compare() {
        flush();
        int differences = 0;
        for (int optimised = 0; optimised < 2; ++optimised)
            for (size_t id = 0; id < expected_.size(); ++id) {
                const recorded_t& r = recorded[optimised][id];
                const expected_t& e = expected_[id];
                bool same = r.seen && r.typed && same_value(r.value, e.value);
                if (same)
                    continue;
                if (++differences <= 60)
                    ADD_FAILURE() << e.what << (optimised ? " optimised" : "") << ": expected "
                                  << value_text(e.value) << ", got "
                                  << (r.seen ? (r.typed ? value_text(r.value) : std::string("an untyped value"))
                                             : std::string("nothing"));
            }
        return differences;
    }

    // A folded form the folder must refuse with its range message.
    void expect_range_refusal(const std::string& expression) { refused_.push_back(expression); }

    int check_refusals() {
        int wrong = 0;
        for (size_t start = 0; start < refused_.size(); start += 100) {
            size_t end = std::min(refused_.size(), start + 100);
            std::string text = "void refused(void) {\n";
            for (size_t k = start; k < end; ++k)
                text += "    rec(0, " + refused_[k] + ");\n";
            text += "}\n";
            messages().clear();
            run_named_script_text(text.c_str(), "mixed_chunk.c");
            remove_symbols_of_source("mixed_chunk.c");
            size_t found = 0;
            for (size_t at = messages().find("Ilegal value specified"); at != std::string::npos;
                 at = messages().find("Ilegal value specified", at + 1))
                ++found;
            if (found != end - start) {
                ++wrong;
                ADD_FAILURE() << found << " range messages for " << end - start << " folded forms out of range:\n"
                              << text << messages();
            }
        }
        return wrong;
    }

    std::vector<sample_t> samples_[type_count];
    std::vector<expected_t> expected_;
    std::vector<std::string> refused_;
    std::string pending_;
    int pending_count_ = 0;
};

TEST_F(MixedArithmeticTest, BinaryOperatorsFoldAndRunAsTheModel) {
    begin_recording();
    for (int op = 0; op < binary_count; ++op)
        for_each_pair([&](int ta, size_t ka, const sample_t& a, int tb, size_t kb, const sample_t& b) {
            result_t o = binary(op, a, b);
            if (!o.defined)
                return;
            std::string ca = constant_text(a), cb = constant_text(b);
            std::string va = variable_name(ta, ka), vb = variable_name(tb, kb);
            std::string sign = std::string(" ") + binary_text[op] + " ";
            if (o.foldable)
                check("", ca + sign + cb, "folded", o.value);
            else
                expect_range_refusal(ca + sign + cb);
            check("", va + sign + vb, "run time", o.value);
            check("", va + sign + cb, "run time, constant right", o.value);
            check("", ca + sign + vb, "run time, constant left", o.value);
        });
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
    EXPECT_EQ(check_refusals(), 0);
}

// The branches of a conditional meet in the type a binary operator would
// give them, whichever branch is taken and whether or not the condition is
// a constant.
TEST_F(MixedArithmeticTest, ConditionalBranchesMeetInOneType) {
    begin_recording();
    for_each_pair([&](int ta, size_t ka, const sample_t& a, int tb, size_t kb, const sample_t& b) {
        rep_t rep = rep_of(common_type(ta, tb));
        std::string branches = " ? " + constant_text(a) + " : " + constant_text(b);
        std::string variables = " ? " + variable_name(ta, ka) + " : " + variable_name(tb, kb);
        check("", "1" + branches, "constant condition", as_rep(a, rep));
        check("", "0" + branches, "constant condition", as_rep(b, rep));
        // vi1 holds 1 and vi0 0 (the samples of int begin 0, 1).
        check("", "vi1" + variables, "run time", as_rep(a, rep));
        check("", "vi0" + variables, "run time", as_rep(b, rep));
        check("", "vi1" + branches, "run time, constant branches", as_rep(a, rep));
    });
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
}

TEST_F(MixedArithmeticTest, UnaryOperatorsFoldAndRunAsTheModel) {
    begin_recording();
    for (int op = 0; op < unary_count; ++op)
        for (int t = 0; t < type_count; ++t)
            for (size_t k = 0; k < samples_[t].size(); ++k) {
                const sample_t& a = samples_[t][k];
                result_t o = unary(op, a);
                if (!o.defined)
                    continue;
                check("", std::string(unary_text[op]) + constant_text(a), "folded", o.value);
                check("", std::string(unary_text[op]) + variable_name(t, k), "run time", o.value);
            }
    // Increments and decrements store into the object's own type.
    for (int t = 0; t < type_count; ++t)
        for (size_t k = 0; k < samples_[t].size(); ++k)
            for (int step : {1, -1}) {
                const sample_t& a = samples_[t][k];
                sample_t one = {t_int, 1, 0};
                result_t sum = binary(step > 0 ? op_add : op_sub, a, one);
                sample_t after;
                if (!store_into(t, sum.value, &after))
                    continue;
                std::string w = scratch_name(t);
                std::string set = w + " = " + variable_name(t, k) + "; ";
                std::string sign = step > 0 ? "++" : "--";
                check(set, w + sign, "postfix", loaded(a));
                check("", w, "after postfix", loaded(after));
                check(set, sign + w, "prefix", loaded(after));
                check("", w, "after prefix", loaded(after));
                std::string p = "*" + scratch_pointer(t);
                check(set, "(" + p + ")" + sign, "postfix through a pointer", loaded(a));
                check("", w, "after postfix through a pointer", loaded(after));
                check(set, sign + p, "prefix through a pointer", loaded(after));
                check("", w, "after prefix through a pointer", loaded(after));
            }
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
}

TEST_F(MixedArithmeticTest, CompoundAssignmentsConvertBackToTheTarget) {
    begin_recording();
    const int compound[] = {op_add, op_sub, op_mul, op_div, op_mod, op_shl, op_shr, op_and, op_or, op_xor};
    for (int op : compound)
        for_each_pair([&](int ta, size_t ka, const sample_t& a, int tb, size_t kb, const sample_t& b) {
            result_t o = binary(op, a, b);
            sample_t after;
            if (!o.defined || !store_into(ta, o.value, &after))
                return;
            std::string w = scratch_name(ta);
            std::string set = w + " = " + variable_name(ta, ka) + "; ";
            std::string assign = w + " " + binary_text[op] + "= ";
            check(set, assign + variable_name(tb, kb), "variable right", loaded(after));
            check("", w, "stored", loaded(after));
            check(set, assign + constant_text(b), "constant right", loaded(after));
            check("", w, "stored", loaded(after));
            std::string through = "*" + scratch_pointer(ta) + " " + binary_text[op] + "= ";
            check(set, through + variable_name(tb, kb), "through a pointer", loaded(after));
            check("", w, "stored through a pointer", loaded(after));
        });
    // A plain assignment converts as well.
    for (int ta = 0; ta < type_count; ++ta)
        for (int tb = 0; tb < type_count; ++tb)
            for (size_t kb = 0; kb < samples_[tb].size(); ++kb) {
                const sample_t& b = samples_[tb][kb];
                sample_t after;
                if (!store_into(ta, loaded(b), &after))
                    continue;
                std::string w = scratch_name(ta);
                check("", w + " = " + variable_name(tb, kb), "assigned", loaded(after));
                check("", w, "stored", loaded(after));
                check("", w + " = " + constant_text(b), "assigned a constant", loaded(after));
                check("", w, "stored", loaded(after));
                check("", "*" + scratch_pointer(ta) + " = " + variable_name(tb, kb), "assigned through a pointer",
                      loaded(after));
                check("", w, "stored through a pointer", loaded(after));
            }
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
}

// Expressions met in ordinary scripts, with what C with a 32-bit long prints
// for them.
TEST_F(MixedArithmeticTest, OrdinaryMixedExpressions) {
    const struct {
        const char* body;
        const char* printed;
    } rows[] = {
        {"unsigned u = 1; long l = 2; out(\"%d %d\", u - l > 0, -(u + l) < 0);", "1 0"},
        {"unsigned short us = 1; out(\"%d %d\", -((unsigned short)1) < 0, -us < 0);", "1 1"},
        {"short s = 1; unsigned u = 1; out(\"%d %d\", -((short)1 << 1u) < 0, -(s << u) < 0);", "1 1"},
        {"long l = -1; unsigned u = 1; out(\"%d %d\", l < u, (l < 1u) + (-1L < 1u));", "0 0"},
        {"char c = 127; int a; int b; a = (c += 1); b = (c = 200) + 0; out(\"%d %d\", a, b);", "-128 -56"},
        {"double d = 0.5; float f = 2; d++; f *= 1.0f; out(\"%g %g\", d, f / 4);", "1.5 0.5"},
    };
    int n = 0;
    for (const auto& row : rows) {
        std::string name = "ordinary" + std::to_string(n++);
        outcome_t outcome = run("void " + name + "(void) { " + row.body + " } " + name + "();");
        EXPECT_EQ(outcome.status, 0) << row.body << outcome.messages;
        EXPECT_EQ(outcome.output, row.printed) << row.body << outcome.messages;
    }
}

// The integer-only operators refuse a floating operand, folded or not.
TEST_F(MixedArithmeticTest, IntegerOperatorsRefuseFloatingOperands) {
    declare_values();
    const int ops[] = {op_mod, op_shl, op_shr, op_and, op_or, op_xor};
    for (int op : ops)
        for (int ta = 0; ta < type_count; ++ta)
            for (int tb = 0; tb < type_count; ++tb) {
                if (!types[ta].floating && !types[tb].floating)
                    continue;
                std::string sign = std::string(" ") + binary_text[op] + " ";
                const std::string forms[] = {constant_text(samples_[ta][1]) + sign + constant_text(samples_[tb][1]),
                                             variable_name(ta, 1) + sign + variable_name(tb, 1)};
                for (const std::string& form : forms) {
                    messages().clear();
                    std::string text = "void refused(void) { rec(0, " + form + "); }\n";
                    EXPECT_NE(run_named_script_text(text.c_str(), "mixed_chunk.c"), 0) << form;
                    EXPECT_NE(messages().find("illegal binary operation"), std::string::npos) << form << ": " << messages();
                    remove_symbols_of_source("mixed_chunk.c");
                }
            }
}

// A value computed at run time (a call's result, a cast of one) converts and
// promotes as a variable and a folded constant of its type do.
TEST_F(MixedArithmeticTest, ComputedOperandsPromoteAndConvertAsTheModel) {
    begin_recording();
    for (int t = 0; t < type_count; ++t)
        for (size_t k = 0; k < samples_[t].size(); ++k) {
            const sample_t& a = samples_[t][k];
            std::string call = identity_name(t) + "(" + variable_name(t, k) + ")";
            std::string cast = "(" + std::string(types[t].name) + ")" + call;
            for (int op : {unary_minus, unary_plus, unary_complement}) {
                result_t o = unary(op, a);
                if (!o.defined)
                    continue;
                for (const std::string& operand : {call, cast}) {
                    check("", unary_text[op] + operand, "computed", o.value);
                    check("", "sizeof(" + std::string(unary_text[op]) + operand + ")", "size of computed",
                          {rep_unsigned, promoted_size(t), 0});
                }
            }
            // To float and back: a float has 24 bits of mantissa.
            sample_t as_float;
            if (!store_into(t_float, loaded(a), &as_float))
                continue;
            check("", "(float)" + call, "computed to float", loaded(as_float));
            check("", "(float)" + constant_text(a), "folded to float", loaded(as_float));
            check("", "(float)" + call + " == " + call, "computed to float, compared",
                  {rep_signed, loaded(as_float).d == as_rep(a, rep_double).d ? 1 : 0, 0});
            for (int to = 0; to < type_count; ++to) {
                sample_t back;
                if (!types[to].floating && store_into(to, loaded(as_float), &back))
                    check("", "(" + std::string(types[to].name) + ")(float)" + call, "through float", loaded(back));
            }
        }
    for (double d : {0.1, 16777217.0, 16777219.0, 2147483647.0, -2147483649.0, 1e-50}) {
        std::string number = number_text(d);
        value_t rounded = {rep_double, 0, double(float(d))};
        check("", "(float)id_d(" + number + ")", "computed to float", rounded);
        check("", "(float)" + number, "folded to float", rounded);
        check("", "(float)id_d(" + number + ") == " + number, "computed to float, compared",
              {rep_signed, double(float(d)) == d ? 1 : 0, 0});
    }
    for (int64_t i : {int64_t(16777217), int64_t(2147483647), int64_t(-16777219)}) {
        value_t rounded = loaded(double_to_integer(t_int, double(float(i))));
        check("", "(int)(float)id_i(" + std::to_string(i) + ")", "computed through float", rounded);
        check("", "(int)(float)" + std::to_string(i), "folded through float", rounded);
    }
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
}

// A double that an integer type cannot hold converts by the dialect's one
// rule whether the compiler folds it or the virtual machine computes it.
TEST_F(MixedArithmeticTest, OutOfRangeDoublesConvertAlikeFoldedAndComputed) {
    begin_recording();
    const double values[] = {1e30, -1e30, 3e9, -3e9, -1.0, -0.5, 4294967296.5, 1e19, -1e19, 9.3e18, 9.1e18,
                             -2147483649.0, 2147483648.0, DBL_MAX, -DBL_MAX};
    for (int t = 0; t < type_count; ++t) {
        if (types[t].floating)
            continue;
        std::string to = "(" + std::string(types[t].name) + ")";
        for (double d : values) {
            value_t expected = loaded(double_to_integer(t, d));
            std::string number = number_text(d);
            check("", to + number, "folded", expected);
            check("", to + "id_d(" + number + ")", "computed", expected);
            check("", to + "(float)id_d(" + number + ")", "computed through float",
                  loaded(double_to_integer(t, std::fabs(d) > FLT_MAX ? d * 2 : double(float(d)))));
            check("wd = " + number + "; ", to + "wd", "from a variable", expected);
        }
        // The infinities (beyond the float range as well).
        check("", to + "(id_d(1e308) * 10.0)", "computed infinity", loaded(double_to_integer(t, INFINITY)));
        check("", to + "(-id_d(1e308) * 10.0)", "computed infinity", loaded(double_to_integer(t, -INFINITY)));
    }
    EXPECT_EQ(compare(), 0) << "of " << expected_.size() << " results";
}

}  // namespace
