// Differential testing: each program runs once compiled by the script
// compiler (in the virtual machine) and once compiled by the host's C
// compiler, and the two outputs must be the same. The programs keep to what
// both understand (no long: the dialect's is 32 bits); each defines
// `program`, which the script calls at top level and the host from main.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

#include "CompilerTestSupport.h"
#include "HostCompilerRun.h"

namespace {

// Each program's output is compared byte for byte with the host's, so every value printed must
// have a single meaning in C. Unsigned values print with %u or %x, and the narrow-type program
// relies on stores that wrap. Each text holds only definitions, so compiling it prints nothing;
// output starts only when program runs.
const char* const corpus[] = {
    // Integer arithmetic, unsigned wrap-around, shifts and bits.
    R"(int mix(int a, int b) { return (a * 7 - b) / 3 + (a % 5) - (b >> 1); }
void program(void) {
    int i; unsigned u = 4000000000u; int neg = -17;
    for (i = -6; i < 7; i += 3) out("%d ", mix(i, i * i - 4));
    out("\n%u %u %u\n", u + 300000000u, u * 3u, u / 7u);
    out("%d %d %d %d\n", neg / 5, neg % 5, neg >> 2, neg << 3);
    out("%x %x %x %d\n", 0xF0F0 & 0x0FF0, 0xF0F0 | 0x000F, 0xFFFF ^ 0x1234, ~5);
    out("%d %d %d\n", -1 < 1u, 3 > 2 && 2 > 1, 0 || -3);
})",
    // Doubles and conversions.
    R"(double area(double r) { return 3.25 * r * r; }
void program(void) {
    double sum = 0; int i; int k;
    for (i = 1; i <= 10; i++) sum += 1.0 / i;
    out("%.4f %.4f\n", sum, area(2.5));
    k = (int)(sum * 1000);
    out("%d %d %d\n", k, (int)-2.75, (int)(7 / 2.0 * 4));
    out("%.2f %.4f\n", 1e10 / 3, (double)(1 << 20) / 3);
    out("%d %d\n", 2.5 > 2, 0.1 + 0.2 == 0.3);
})",
    // Arrays and pointers: a sort, a walk, differences.
    R"(void sort(int *a, int n) {
    int i; int j; int t;
    for (i = 0; i < n; i++)
        for (j = 0; j + 1 < n - i; j++)
            if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
}
int data[8] = {5, -3, 9, 0, 12, 7, -8, 1};
void program(void) {
    int i; int *p; int *end;
    sort(data, 8);
    for (i = 0; i < 8; i++) out("%d ", data[i]);
    p = data; end = data + 8; i = 0;
    while (p < end) { i += *p; p++; }
    out("\n%d %d %d\n", i, (int)(end - data), (int)(&data[6] - &data[2]));
})",
    // Structures: arrays of them, by value, members through pointers.
    R"(struct point { int x; int y; };
struct box { struct point low; struct point high; char name[8]; };
struct point add(struct point a, struct point b) { struct point r; r.x = a.x + b.x; r.y = a.y + b.y; return r; }
int width(struct box *b) { return b->high.x - b->low.x; }
void program(void) {
    struct box boxes[3]; int i; struct point total;
    total.x = 0; total.y = 0;
    for (i = 0; i < 3; i++) {
        boxes[i].low.x = i; boxes[i].low.y = -i;
        boxes[i].high.x = 10 * i + 4; boxes[i].high.y = i * i;
        boxes[i].name[0] = 'a' + i; boxes[i].name[1] = 0;
        total = add(total, boxes[i].high);
    }
    out("%d %d %d %s\n", total.x, total.y, width(&boxes[2]), boxes[1].name);
    out("%d %d\n", (int)sizeof(struct box), (int)sizeof(struct point));
})",
    // An array of structures taken as a pointer to its first element by ->.
    R"(struct cell { int n; double w; char tag[4]; };
struct grid { struct cell row[3]; int count; };
struct cell cells[4];
void program(void) {
    struct cell local[2]; struct grid g; struct grid *pg = &g;
    cells->n = 5; cells->w = 2.5; cells[1].n = 7; cells->tag[0] = 'q'; cells->tag[1] = 0;
    local->n = cells->n + 4; local[1].n = -1; local->w = local->n / 2.0;
    g.row->n = 11; pg->row->w = 3.25; pg->row[1].n = 12; g.count = pg->row->n + g.row[1].n;
    out("%d %g %d %s %d %g %d\n", cells->n, cells[0].w, (cells + 1)->n, cells->tag, local->n, local->w, local[1].n);
    out("%d %g %d %d\n", g.row[0].n, g.row->w, g.count, (int)sizeof(cells->w));
})",
    // Strings by hand.
    R"(int length(char *s) { int n = 0; while (s[n]) n++; return n; }
void reverse(char *s) { int i = 0; int j = length(s) - 1; char t; while (i < j) { t = s[i]; s[i] = s[j]; s[j] = t; i++; j--; } }
void program(void) {
    char text[32] = "differential";
    char *p;
    reverse(text);
    out("%s %d\n", text, length(text));
    for (p = text; *p; p++) if (*p >= 'a' && *p <= 'z') *p = *p - 'a' + 'A';
    out("%s %c\n", text, text[3]);
})",
    // Control flow: switch, goto, do-while, nested breaks.
    R"(int classify(int v) {
    switch (v) {
    case 0: return 100;
    case 1: case 2: return 200;
    case 50: return 300;
    case -40: return 400;
    default: break;
    }
    return v < 0 ? -1 : 1;
}
void program(void) {
    int i; int j; int n = 0;
    for (i = -45; i < 60; i += 5) out("%d ", classify(i));
    for (i = 0; i < 10; i++) {
        for (j = 0; j < 10; j++) { if (j > i) break; if ((i + j) % 3 == 0) continue; n += j; }
    }
    i = 0;
    do { i += 7; } while (i % 5);
    j = 3;
again:
    n += j;
    if (--j > 0) goto again;
    out("\n%d %d\n", n, i);
})",
    // Recursion.
    R"(int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }
int ackermann(int m, int n) { if (m == 0) return n + 1; if (n == 0) return ackermann(m - 1, 1); return ackermann(m - 1, ackermann(m, n - 1)); }
int moves(int n) { return n == 0 ? 0 : 2 * moves(n - 1) + 1; }
void program(void) {
    out("%d %d %d %d\n", gcd(1071, 462), ackermann(2, 3), moves(10), gcd(17, 5));
})",
    // Narrow types: stores wrap, loads widen.
    R"(void program(void) {
    char c; unsigned char uc; short s; unsigned short us; int i;
    c = 100; c = c + 100; uc = 200; uc = uc + 100; s = 30000; s = s + 30000; us = 65535; us++;
    out("%d %d %d %d\n", c, uc, s, us);
    i = 0; for (c = 0; c < 100; c += 7) i += c;
    out("%d %d %d\n", i, (char)-1 == -1, sizeof(short) + sizeof(char));
})",
    // Postfix steps of floating objects of every storage kind give the value
    // before the step, also where stepping back would round (0.1 + 1 - 1,
    // 1e-300 - 1 + 1, 1e-30f + 1 - 1).
    R"(struct holder { double d; float f; };
double gd; float gf; double garr[3]; struct holder gh;
void show(const char *what, double old, double first, double now) {
    out("%s %d %g %g\n", what, old == first, old - first, now);
}
#define STEP(what, x, start, op) (x) = start; first = (x); old = (x) op; show(what, old, first, (x));
void program(void) {
    double ld; float lf; double larr[2]; float farr[2]; struct holder lh; struct holder *ph = &gh;
    double *pd = &ld; float *pf = &gf; double old; double first;
    STEP("local double ++", ld, 0.1, ++) STEP("local double --", ld, 1e-300, --)
    STEP("local float ++", lf, 1e-30f, ++) STEP("local float --", lf, 1e-30f, --)
    STEP("global double ++", gd, 0.1, ++) STEP("global double --", gd, 1e-300, --)
    STEP("global float ++", gf, 1e-30f, ++) STEP("global float --", gf, 1e-30f, --)
    STEP("global element ++", garr[1], 0.1, ++) STEP("global element --", garr[2], 1e-300, --)
    STEP("local element ++", larr[1], 0.1, ++) STEP("local element --", larr[0], 1e-300, --)
    STEP("float element ++", farr[1], 1e-30f, ++) STEP("float element --", farr[0], 1e-30f, --)
    STEP("member ++", gh.d, 0.1, ++) STEP("member --", lh.d, 1e-300, --)
    STEP("float member ++", lh.f, 1e-30f, ++) STEP("float member --", gh.f, 1e-30f, --)
    STEP("arrow ++", ph->d, 0.1, ++) STEP("arrow --", ph->f, 1e-30f, --)
    STEP("pointer ++", *pd, 0.1, ++) STEP("pointer --", *pf, 1e-30f, --)
    pd = larr;
    STEP("index ++", pd[1], 0.1, ++) STEP("index --", pd[0], 1e-300, --)
})",
    // Postfix steps of narrow, unsigned and pointer objects reached through
    // an address give the value before the step, the object the stepped one.
    R"(struct mix { char c; unsigned char uc; short s; unsigned short us; unsigned u; int i; int *p; };
int cells[4] = {10, 20, 30, 40};
struct mix gm;
void program(void) {
    struct mix lm; struct mix *pm = &lm; char text[2]; int *old; int **pp = &gm.p;
    gm.c = 127; gm.uc = 0; gm.s = -32768; gm.us = 65535; gm.u = 0; gm.i = -5; gm.p = cells;
    out("%d %d %d %d %u %d\n", gm.c++, gm.uc--, gm.s--, gm.us++, gm.u--, gm.i--);
    out("%d %d %d %d %u %d\n", gm.c, gm.uc, gm.s, gm.us, gm.u, gm.i);
    pm->c = -128; pm->us = 0; pm->u = 4294967295u; text[0] = -128; text[1] = 127; cells[2] = 0;
    out("%d %d %u %d %d %d\n", pm->c--, pm->us--, pm->u++, text[0]--, text[1]++, cells[2]--);
    out("%d %d %u %d %d %d\n", lm.c, lm.us, lm.u, text[0], text[1], cells[2]);
    old = gm.p++; out("%d %d ", *old, *gm.p);
    old = (*pp)++; out("%d %d ", *old, *gm.p);
    old = (*pp)--; out("%d %d\n", *old, *gm.p);
})",
};

// Every corpus entry and every generated program defines program and its helpers again. Removing
// the symbols at teardown as well keeps a failed ASSERT in the middle of a loop from leaving
// definitions behind for the next test.
class CompilerDifferentialTest : public CompilerFixture {
protected:
    void TearDown() override {
        remove_symbols_of_source("differential.c");
        CompilerFixture::TearDown();
    }
};

// For each program the host's output is produced first. Then the script text is compiled under the
// source name differential.c, and program() runs as a second, separate text. Output and messages
// are cleared beforehand, so the comparison sees only this program's lines.
TEST_F(CompilerDifferentialTest, ScriptAndHostCompilerPrintTheSame) {
    // If cc cannot be run, system answers non-zero, and both differential tests skip rather than
    // fail.
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    for (const char* program : corpus) {
        std::string error;
        std::string expected = run_with_host_compiler(program, &error);
        ASSERT_EQ(error, "") << program;
        // If the host printed nothing, an empty script output would match it trivially, so an
        // empty expectation stops the test instead.
        ASSERT_FALSE(expected.empty());
        script_output().clear();
        messages().clear();
        // Naming the source is what lets remove_symbols_of_source drop exactly this program's
        // functions and globals afterwards.
        ASSERT_EQ(run_named_script_text(program, "differential.c"), 0) << program << messages();
        EXPECT_EQ(run_script_text("program();"), 0) << messages();
        EXPECT_EQ(script_output(), expected) << program << "\n" << messages();
        // Without this removal the next program, whose program and helpers such as length or sort
        // share names, would meet symbols already defined by this one.
        remove_symbols_of_source("differential.c");
    }
}

// Random programs over unsigned variables (whose arithmetic C defines for
// every value): operators, constant shifts, guarded division, conditionals,
// logical operators and loops.
class program_generator_t {
public:
    // The generator draws every choice from one std::mt19937 seeded here, so a seed that exposes a
    // difference gives the same program when rerun in the same build.
    explicit program_generator_t(unsigned seed) : random_(seed) {}

    // Each function f<k> takes a and b and has locals c and d, all unsigned. It makes four
    // assignments, runs a loop of 0 to 4 rounds and returns an expression. program prints each
    // function's result for two random literals with %u. For example, program(12) defines f0 to
    // f11 and prints twelve lines.
    std::string program(int functions) {
        std::string text;
        for (int f = 0; f < functions; ++f) {
            text += "unsigned f" + std::to_string(f) + "(unsigned a, unsigned b) {\n"
                    "    unsigned c = " + number() + "; unsigned d = a ^ b; int i;\n";
            // These four statements, together with the loop and the return, give each function six
            // expressions of depth 3 or 2.
            for (int s = 0; s < 4; ++s)
                text += "    " + variable() + " = " + expression(3) + ";\n";
            // pick(5) bounds the loop at 4 rounds. Because i is never assigned anywhere else,
            // every loop ends.
            text += "    for (i = 0; i < " + std::to_string(pick(5)) + "; i++) " + variable() + " += " +
                    expression(2) + ";\n";
            text += "    return " + expression(3) + ";\n}\n";
        }
        text += "void program(void) {\n";
        for (int f = 0; f < functions; ++f)
            text += "    out(\"%u\\n\", f" + std::to_string(f) + "(" + number() + ", " + number() + "));\n";
        text += "}\n";
        return text;
    }

private:
    // Answers a value from 0 to n-1. n must be positive, since it is used as a modulus.
    int pick(int n) { return int(random_() % unsigned(n)); }
    // The u suffix keeps every literal unsigned in both compilers. Values stay below 100000.
    std::string number() { return std::to_string(random_() % 100000u) + "u"; }
    // Only a, b, c and d can be chosen, never the int counter i, so the generated statements
    // cannot disturb a loop.
    std::string variable() { return std::string(1, "abcd"[pick(4)]); }
    // At depth 0, and otherwise one time in four, the result is a plain variable. Everything else
    // is a parenthesised operator over subexpressions of depth-1, so depth 3 nests at most three
    // operators. Every branch yields an unsigned value, so wrap-around stays defined.
    std::string expression(int depth) {
        if (depth == 0 || pick(4) == 0)
            return variable();
        // l is drawn before r, since declarators are sequenced, and both are drawn before the
        // operator is picked.
        std::string l = expression(depth - 1), r = expression(depth - 1);
        switch (pick(12)) {
        case 0: return "(" + l + " + " + r + ")";
        case 1: return "(" + l + " - " + r + ")";
        case 2: return "(" + l + " * " + r + ")";
        // Or-ing the divisor with 1u makes it odd, so neither division nor modulo can divide by
        // zero.
        case 3: return "(" + l + " / (" + r + " | 1u))";
        case 4: return "(" + l + " % (" + r + " | 1u))";
        // The shift count is a constant from 0 to 31, which stays below the width of a 32-bit
        // unsigned.
        case 5: return "(" + l + " << " + std::to_string(pick(32)) + ")";
        case 6: return "(" + l + " >> " + std::to_string(pick(32)) + ")";
        // The nested picks choose & half the time, | a quarter and ^ a quarter.
        case 7: return "(" + l + (pick(2) ? " & " : pick(2) ? " | " : " ^ ") + r + ")";
        // Comparisons and logical operators yield int, so the cast brings the result back to
        // unsigned for the enclosing arithmetic.
        case 8: return "(unsigned)(" + l + (pick(2) ? " < " : pick(2) ? " >= " : " == ") + r + ")";
        // The conditional draws a third operand of its own after the operator pick, so it takes
        // more draws than the other cases.
        case 9: return "(" + l + " ? " + r + " : " + expression(depth - 1) + ")";
        case 10: return "(unsigned)(" + l + (pick(2) ? " && " : " || ") + r + ")";
        // The default branch covers pick value 11. It combines a bitwise complement with a logical
        // not that yields 0 or 1.
        default: return "(~" + l + " + !" + r + ")";
        }
    }
    std::mt19937 random_;
};

// Seeds 1 to 6 each give a 12-function program, which is checked through the same host and script
// path as the corpus.
TEST_F(CompilerDifferentialTest, RandomProgramsPrintTheSame) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    for (unsigned seed = 1; seed <= 6; ++seed) {
        program_generator_t generator(seed);
        std::string program = generator.program(12);
        std::string error;
        std::string expected = run_with_host_compiler(program, &error);
        ASSERT_EQ(error, "") << program;
        script_output().clear();
        messages().clear();
        ASSERT_EQ(run_named_script_text(program.c_str(), "differential.c"), 0) << program << messages();
        EXPECT_EQ(run_script_text("program();"), 0) << messages();
        EXPECT_EQ(script_output(), expected) << program << "\n" << messages();
        remove_symbols_of_source("differential.c");
    }
}

}  // namespace
