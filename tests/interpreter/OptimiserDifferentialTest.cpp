// Random programs, optimised against unoptimised: a seeded generator writes
// a few hundred functions of loops, steps, comparisons with constants,
// array walks and integer and double arithmetic (the sequences the fused
// forms replace), and each runs three ways: compiled with the optimiser,
// compiled without it, and in the generator's own model of C (32-bit
// wrapping integers, doubles in IEEE). All three must print the same.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "interpreter/script_compiler.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace {

const int kIntVariables = 4;  // x0..x3; i0 and i1 are loop counters
// Every subscript is masked with & 7 in both the script text and the model, so any int32 index,
// negative ones included, lands in 0..7; for example -3 & 7 is 5.
const int kArraySize = 8;     // int g[8], indexed by (e & 7)

// The model's state: what the program's variables hold.
struct state_t {
    int32_t x[kIntVariables] = {};
    int32_t loop[2] = {};
    int32_t g[kArraySize] = {};
    double d = 0;
};

// Keeps the low 32 bits of an exact 64-bit result, which is the two's-complement wrap the model
// assumes; for example 2147483647 + 1 gives 0x80000000, which reads back through int32_t as
// INT32_MIN.
uint32_t wrap(int64_t v) { return uint32_t(v); }

// An integer expression: text and value in the model.
struct expr_t {
    virtual ~expr_t() = default;
    virtual std::string text() const = 0;
    virtual int32_t eval(const state_t& s) const = 0;
};
using expr_p = std::unique_ptr<expr_t>;

struct constant_t : expr_t {
    int32_t v;
    explicit constant_t(int32_t value) : v(value) {}
    std::string text() const override {
        // The literal 2147483648 does not fit an int, so the minimum is written as an expression.
        // Other negatives are parenthesised so that each one reads as a single operand wherever it
        // is placed.
        if (v == INT32_MIN)
            return "(-2147483647 - 1)";
        return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
    }
    int32_t eval(const state_t&) const override { return v; }
};

struct variable_t : expr_t {
    int index;  // 0-3: x, 4-5: loop counters
    explicit variable_t(int i) : index(i) {}
    std::string text() const override { return index < 4 ? "x" + std::to_string(index) : "i" + std::to_string(index - 4); }
    int32_t eval(const state_t& s) const override { return index < 4 ? s.x[index] : s.loop[index - 4]; }
};

struct element_t : expr_t {
    expr_p index;
    explicit element_t(expr_p i) : index(std::move(i)) {}
    // The mask keeps the script's subscript in bounds just as eval keeps the model's, and the
    // inner parentheses keep the whole index together before & applies.
    std::string text() const override { return "g[(" + index->text() + ") & 7]"; }
    int32_t eval(const state_t& s) const override { return s.g[index->eval(s) & 7]; }
};

struct binary_t : expr_t {
    char op;  // + - * & | ^ < > = (==) ! (!=) / %
    expr_p a, b;
    binary_t(char o, expr_p l, expr_p r) : op(o), a(std::move(l)), b(std::move(r)) {}
    std::string text() const override {
        std::string l = a->text(), r = b->text();
        switch (op) {
        case '=': return "(" + l + " == " + r + ")";
        case '!': return "(" + l + " != " + r + ")";
        // 'l' and 'g' stand for <= and >=. Their operators take two characters, so they cannot go
        // through the default case.
        case 'l': return "(" + l + " <= " + r + ")";
        case 'g': return "(" + l + " >= " + r + ")";
        // The divisor is (r & 7) + 1, which is always 1 to 8, so neither the script nor the model
        // can divide by zero or divide INT32_MIN by -1.
        case '/': return "(" + l + " / ((" + r + " & 7) + 1))";
        case '%': return "(" + l + " % ((" + r + " & 7) + 1))";
        default: return "(" + l + " " + op + " " + r + ")";
        }
    }
    int32_t eval(const state_t& s) const override {
        int32_t l = a->eval(s), r = b->eval(s);
        switch (op) {
        // Widening to 64 bits makes the sum exact, and wrap then reduces it the way the script's
        // 32-bit arithmetic does.
        case '+': return int32_t(wrap(int64_t(l) + r));
        case '-': return int32_t(wrap(int64_t(l) - r));
        // Unsigned multiplication wraps modulo 2^32 without signed overflow; for example 65535 *
        // 65535 is 4294836225, whose low 32 bits read as -131071.
        case '*': return int32_t(uint32_t(l) * uint32_t(r));
        case '&': return l & r;
        case '|': return l | r;
        case '^': return l ^ r;
        case '<': return l < r;
        case '>': return l > r;
        case 'l': return l <= r;
        case 'g': return l >= r;
        case '=': return l == r;
        case '!': return l != r;
        // Both sides truncate toward zero: with r = 5, -17 / 6 is -2 and -17 % 6 is -5.
        case '/': return l / ((r & 7) + 1);
        default: return l % ((r & 7) + 1);
        }
    }
};

class generator_t {
public:
    explicit generator_t(uint32_t seed) : rng_(seed) {}

    // The draws follow from the seed alone, so a failing seed regenerates the same program.
    int pick(int n) { return int(rng_() % uint32_t(n)); }

    expr_p expression(int depth) {
        // From depth 3 on only choices 0 to 2 remain, a constant or a variable, and that ends the
        // recursion. Shallower levels pick a constant 1 time in 8, a variable 2 in 8, an element 1
        // in 8 and a binary operation 4 in 8.
        int choice = pick(depth > 2 ? 3 : 8);
        if (choice == 0)
            return expr_p(new constant_t(small_constant()));
        if (choice <= 2)
            return expr_p(new variable_t(pick(6)));
        if (choice == 3)
            return expr_p(new element_t(expression(depth + 1)));
        static const char ops[] = "+-*&|^<>lg=!/%";
        // ops holds 14 characters plus its terminator, and pick(14) never reaches the terminator.
        char op = ops[pick(14)];
        // The fused forms want a variable or a constant on the right.
        expr_p right = pick(2) ? expr_p(new variable_t(pick(6))) : pick(2) ? expr_p(new constant_t(small_constant()))
                                                                           : expression(depth + 1);
        // A variable on the left keeps the compiler from folding constants
        // (whose overflow it refuses).
        expr_p left = expression(depth + 1);
        // Only the left operand's own top node is tested, so constants can still appear deeper
        // inside it.
        if (dynamic_cast<constant_t*>(left.get()))
            left = expr_p(new variable_t(pick(6)));
        return expr_p(new binary_t(op, std::move(left), std::move(right)));
    }

    int32_t small_constant() {
        // Two times in three this gives a small value from -10 to 29; otherwise it gives an edge
        // value, and INT32_MAX and INT32_MIN push sums and products across the wrap.
        static const int32_t edges[] = {0, 1, -1, 2, 7, 255, 1000, -1000, 65535, 2147483647, -2147483647 - 1};
        return pick(3) ? pick(40) - 10 : edges[pick(11)];
    }

    // A statement as text, and what it does to the model.
    struct statement_t {
        std::string text;
        std::function<void(state_t&)> run;
    };

    statement_t statement(int depth) {
        // Choice 6 is if/else and choices 7 and 8 are loops. From depth 2 on only 0 to 5 remain,
        // so loops occur only at depth 0 or 1, and two counters are enough.
        int choice = pick(depth > 1 ? 6 : 9);
        int target = pick(kIntVariables);
        std::string name = "x" + std::to_string(target);
        switch (choice) {
        case 0: {
            // The unique_ptr is turned into a shared_ptr because std::function needs a copyable
            // lambda, and a captured unique_ptr would make the lambda move-only.
            std::shared_ptr<expr_t> e(expression(0));
            return {name + " = " + e->text() + ";", [=](state_t& s) { s.x[target] = e->eval(s); }};
        }
        case 1: {
            static const char* const steps[] = {"++", "--"};
            int kind = pick(4);
            // Kinds 0 and 2 step up and kinds 1 and 3 step down. Kinds below 2 are written postfix
            // (x0++) and the others prefix (++x0); as a lone statement both forms have the same
            // effect.
            int32_t delta = kind % 2 ? -1 : 1;
            std::string text = kind < 2 ? name + steps[kind] + ";" : std::string(steps[kind - 2]) + name + ";";
            return {text, [=](state_t& s) { s.x[target] = int32_t(wrap(int64_t(s.x[target]) + delta)); }};
        }
        case 2: {
            // A step used as a value: the postfix form gives the old value.
            int source = (target + 1) % kIntVariables;
            bool postfix = pick(2);
            bool up = pick(2);
            std::string src = "x" + std::to_string(source);
            std::string step = postfix ? src + (up ? "++" : "--") : (up ? "++" : "--") + src;
            return {name + " = " + step + " * 3;", [=](state_t& s) {
                        int32_t old = s.x[source];
                        int32_t now = int32_t(wrap(int64_t(old) + (up ? 1 : -1)));
                        s.x[source] = now;
                        // For example, with x1 = 5 and an upward step, the postfix form sets the
                        // target to 15 and the prefix form sets it to 18; in both cases x1 becomes
                        // 6.
                        s.x[target] = int32_t(uint32_t(postfix ? old : now) * 3u);
                    }};
        }
        case 3: {
            std::shared_ptr<expr_t> e(expression(1));
            return {name + " += " + e->text() + ";",
                    [=](state_t& s) { s.x[target] = int32_t(wrap(int64_t(s.x[target]) + e->eval(s))); }};
        }
        case 4: {
            std::shared_ptr<expr_t> index(expression(1));
            std::shared_ptr<expr_t> value(expression(1));
            // Generated expressions only read state, so evaluating index and value in either order
            // gives the same store.
            return {"g[(" + index->text() + ") & 7] = " + value->text() + ";",
                    [=](state_t& s) { s.g[index->eval(s) & 7] = value->eval(s); }};
        }
        case 5: {
            // Double arithmetic with a variable operand and a comparison
            // with a constant.
            int variable = pick(kIntVariables);
            // scale is a multiple of 0.5 from -2 to 2, and %.1f prints it and scale * 10 exactly;
            // for example pick 7 gives 1.5 and a threshold of 15.0.
            double scale = (pick(9) - 4) * 0.5;
            std::string x = "x" + std::to_string(variable);
            char buffer[160];
            snprintf(buffer, sizeof buffer, "d = d * 0.5 + %s; if (d > %.1f) d = d - %s * %.1f;", x.c_str(),
                     scale * 10, x.c_str(), scale);
            return {buffer, [=](state_t& s) {
                        // Every int32 value converts to double exactly.
                        double xv = s.x[variable];
                        s.d = s.d * 0.5 + xv;
                        if (s.d > scale * 10)
                            s.d = s.d - xv * scale;
                    }};
        }
        case 6: {
            // if / else on a comparison with a constant.
            static const char* const relations[] = {"<", "<=", ">", ">=", "==", "!="};
            int relation = pick(6);
            int32_t constant = small_constant();
            // Both branches are generated before either runs, so the random sequence does not
            // depend on which branch a run takes.
            std::shared_ptr<statement_t> yes(new statement_t(statement(depth + 1)));
            std::shared_ptr<statement_t> no(new statement_t(statement(depth + 1)));
            // Printing through constant_t reuses its spelling of negatives and of INT32_MIN.
            std::string text = "if (" + name + " " + relations[relation] + " " + constant_t(constant).text() +
                               ") { " + yes->text + " } else { " + no->text + " }";
            return {text, [=](state_t& s) {
                        int32_t v = s.x[target];
                        bool holds = relation == 0   ? v < constant
                                     : relation == 1 ? v <= constant
                                     : relation == 2 ? v > constant
                                     : relation == 3 ? v >= constant
                                     : relation == 4 ? v == constant
                                                     : v != constant;
                        (holds ? yes : no)->run(s);
                    }};
        }
        default: {
            // A counted loop on a counter the body never assigns.
            int counter = depth;  // i0 outside, i1 inside
            std::string i = "i" + std::to_string(counter);
            // from is -1 to 2 and to is from plus 0 to 11. A loop therefore runs at most 11 times
            // with a strict bound and 12 when inclusive, and runs zero times when the ends are
            // equal and the bound is strict.
            int32_t from = pick(4) - 1, to = from + pick(12);
            bool down = pick(3) == 0;
            bool inclusive = pick(2);
            std::vector<std::shared_ptr<statement_t>> body;
            int count = 1 + pick(3);
            std::string text;
            for (int k = 0; k < count; k++)
                body.emplace_back(new statement_t(statement(depth + 1)));
            std::string relation = down ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
            // A downward loop covers the same range in reverse, starting from to.
            int32_t start = down ? to : from, end = down ? from : to;
            text = "for (" + i + " = " + std::to_string(start) + "; " + i + " " + relation + " " +
                   std::to_string(end) + "; " + i + (down ? "--" : "++") + ") {";
            for (auto& b : body)
                text += " " + b->text;
            text += " }";
            return {text, [=](state_t& s) {
                        // Like the script's for statement, the model leaves the counter on the
                        // first value that fails the test, and later expressions reading i0 or i1
                        // see that value.
                        for (s.loop[counter] = start;
                             down ? (inclusive ? s.loop[counter] >= end : s.loop[counter] > end)
                                  : (inclusive ? s.loop[counter] <= end : s.loop[counter] < end);
                             s.loop[counter] += down ? -1 : 1)
                            for (auto& b : body)
                                b->run(s);
                    }};
        }
        }
    }

private:
    std::mt19937 rng_;
};

struct program_t {
    std::string text;  // defines f(a, b), which prints the state
    // This is the model's printed line, which must equal the script's output exactly.
    std::string expected;
};

// The dialect's double-to-int conversion: toward zero, kept to the low 32
// bits (d is printed through it, so that no decimal rounding of a tie
// separates the model from the script's formatting).
int32_t truncated(double v) {
    // The negated test also rejects NaN, since NaN fails both comparisons; such values, and values
    // outside the int64 range, give 0.
    if (!(v > -9.2e18 && v < 9.2e18))
        return 0;
    // For example, 5000000000.7 truncates to 5000000000, whose low 32 bits are 705032704.
    return int32_t(uint32_t(uint64_t(int64_t(v))));
}

std::string printed(const state_t& s) {
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%d %d %d %d | %d %d %d %d %d %d %d %d | %d", s.x[0], s.x[1], s.x[2], s.x[3],
             s.g[0], s.g[1], s.g[2], s.g[3], s.g[4], s.g[5], s.g[6], s.g[7], truncated(s.d * 1024.0));
    return buffer;
}

program_t random_program(uint32_t seed) {
    generator_t generator(seed);
    std::vector<generator_t::statement_t> body;
    int count = 3 + generator.pick(6);
    for (int k = 0; k < count; k++)
        body.push_back(generator.statement(0));
    program_t program;
    // This initialisation must match the model's state below line for line. i0, i1 and d start at
    // zero in state_t.
    program.text =
        "int g[8];\n"
        "void f(int a, int b) { int x0; int x1; int x2; int x3; int i0; int i1; double d; int k;\n"
        "  for (k = 0; k < 8; k++) g[k] = k * a - b;\n"
        "  x0 = a; x1 = b; x2 = a ^ b; x3 = 7; i0 = 0; i1 = 0; d = 0.0;\n";
    for (const auto& s : body)
        program.text += "  " + s.text + "\n";
    program.text +=
        "  out(\"%d %d %d %d | %d %d %d %d %d %d %d %d | %d\", x0, x1, x2, x3,"
        " g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], (int)(d * 1024.0));\n}\n";
    state_t s;
    // These must match the call f(5, -3) in run_program. They give g[k] = 5k + 3 and x2 = 5 ^ -3 =
    // -8.
    const int32_t a = 5, b = -3;
    for (int k = 0; k < 8; k++)
        s.g[k] = k * a - b;
    s.x[0] = a;
    s.x[1] = b;
    s.x[2] = a ^ b;
    s.x[3] = 7;
    for (const auto& statement : body)
        statement.run(s);
    program.expected = printed(s);
    return program;
}

class OptimiserDifferentialTest : public CompilerFixture {
protected:
    void TearDown() override {
        set_body_optimising(1);
        // Dropping the symbols after each test keeps f and g from carrying over when a run fails
        // before its own removal.
        remove_symbols_of_source("random.c");
        CompilerFixture::TearDown();
    }

    static code_t* body_of(const char* name) {
        symbol_t* s = lookup_symbol(namespace_ordinary, name);
        if (!s || s->value.ival < 0)
            return nullptr;
        // The global cell holds a handle, which code_of_handle turns into the function's code.
        return code_of_handle(global_cells_of(script_environment())[s->value.ival].uival);
    }

    // Compiles the program with or without the optimiser and runs f(5, -3);
    // counts the fused loop forms (918 to 951) in the body.
    std::string run_program(const program_t& program, bool optimise, int* loop_forms) {
        // The setting is applied before compiling because it decides how f's body is emitted.
        set_body_optimising(optimise ? 1 : 0);
        EXPECT_EQ(run_named_script_text(program.text.c_str(), "random.c"), 0) << program.text << messages();
        code_t* body = body_of("f");
        EXPECT_NE(body, nullptr);
        // Each comparison adds 0 or 1, counting opcodes in the inclusive range from
        // op_post_inc_var_int to op_load_var_int_mul_imm.
        for (uint32_t i = 0; body && i < body->count; i++)
            *loop_forms += body->instructions[i].opcode >= op_post_inc_var_int &&
                           body->instructions[i].opcode <= op_load_var_int_mul_imm;
        outcome_t outcome = run("f(5, -3);");
        // Removing the symbols lets the same text be compiled again without redeclaring f or g.
        remove_symbols_of_source("random.c");
        // Messages are appended to the output, so a runtime error shows up as a mismatch against
        // the model's line.
        return outcome.output + outcome.messages;
    }
};

TEST_F(OptimiserDifferentialTest, RandomProgramsPrintTheSameOptimisedUnoptimisedAndInTheModel) {
    const int programs = 300;
    int fused_optimised = 0;
    int fused_plain = 0;
    for (int seed = 1; seed <= programs; seed++) {
        // The product wraps modulo 2^32. The failure message prints the loop's seed, from which
        // the same program can be rebuilt.
        program_t program = random_program(uint32_t(seed) * 2654435761u);
        std::string plain = run_program(program, false, &fused_plain);
        std::string optimised = run_program(program, true, &fused_optimised);
        EXPECT_EQ(plain, program.expected) << "seed " << seed << "\n" << program.text;
        EXPECT_EQ(optimised, program.expected) << "seed " << seed << " (optimised)\n" << program.text;
        // The loop stops at the first failing seed, so only one program's text is printed.
        if (HasFailure())
            break;
    }
    // The unoptimised bodies hold none of the loop forms, and the programs
    // really exercise them once optimised.
    EXPECT_EQ(fused_plain, 0);
    // This requires more than two fused loop forms per program on average, that is, more than 600
    // over the 300 programs.
    EXPECT_GT(fused_optimised, programs * 2);
}

}  // namespace
