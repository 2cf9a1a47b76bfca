// The script compiler, end to end: texts compiled and run, checked against
// outputs and messages worked out by hand from C's rules (and the dialect's
// listed differences).
#include "CompilerTestSupport.h"

namespace {

// One script run end to end: its text, everything out printed, and what the messages must show.
struct program_case_t {
    const char* name;
    const char* text;
    // Holds what out printed up to the point the run stopped. A case stopped by a run-time access
    // error still expects what came before it, as longjmp_from_a_buffer_too_small expects "4 ".
    const char* output;    // what "out" prints
    const char* messages;  // a text every message list must contain ("" none expected)
    // Run-time faults, such as a write beyond an object, still give 0 because the text compiled.
    // Only compile-time refusals give -1.
    int status;            // 0 compiles and runs, -1 refused
};

// Adds nothing to CompilerFixture; each test gets one program_case_t through GetParam().
class CompilerProgramTest : public CompilerFixture,
                            public ::testing::WithParamInterface<program_case_t> {};

// Status, output and messages are checked separately, so one case can show several failures at
// once.
TEST_P(CompilerProgramTest, RunsWithExpectedOutputAndMessages) {
    const program_case_t& c = GetParam();
    outcome_t outcome = run(c.text);
    // A warning leaves the status at 0, which is why char_array_too_long expects both 0 and its
    // printed output.
    EXPECT_EQ(outcome.status, c.status) << outcome.messages;
    EXPECT_EQ(outcome.output, c.output) << outcome.messages;
    // A messages field with no characters demands that no messages appear at all. Otherwise the
    // field only has to appear somewhere among them, so extra messages still pass.
    if (c.messages[0])
        EXPECT_NE(outcome.messages.find(c.messages), std::string::npos) << outcome.messages;
    else
        EXPECT_EQ(outcome.messages, "");
}

// Expected values follow C's rules, traced by hand. -7 % 3 is -1 because division truncates toward
// zero. In struct_layout the int is aligned to offset 4 and the double to 8, giving size 16. In
// loops, s collects 0+2+4+6 = 12 before the break at i = 7; the while takes i through 10, 13, 16
// and 19 to 22, and the do adds one, giving "13 22". (unsigned char)-3 is 253. In
// two_dimensional_arrays, sizeof m is 3 * 4 * 4 = 48.
const program_case_t program_cases[] = {
    {"arithmetic", "out(\"%d %d %d\\n\", 1 + 2 * 3, 7 / 2, -7 % 3);", "7 3 -1\n", "", 0},
    {"globals", "int a = 4; int b; b = a * 5; out(\"%d\\n\", b + a);", "24\n", "", 0},
    {"function", "int sq(int x) { return x * x; } out(\"%d\\n\", sq(9));", "81\n", "", 0},
    {"struct_layout",
     "struct S { char c; int i; double d; }; struct S s;\n"
     "out(\"%d %d %d\", sizeof(struct S), (char*)&s.i - (char*)&s.c, (char*)&s.d - (char*)&s.c);",
     "16 4 8", "", 0},
    {"union_size", "union U { char c; double d; }; out(\"%d\", sizeof(union U));", "8", "", 0},
    {"too_many_initialisers", "int a[3] = {1, 2, 3, 4};", "", "Error line 1: Too many initialisers", -1},
    {"extern_refused", "extern int x;", "", "The 'extern' modifier it's not allowed.", -1},
    {"enum_values", "enum E { A, B = 5, C }; out(\"%d %d %d\", A, B, C);", "0 5 6", "", 0},
    {"char_array_too_long", "char t[2] = \"abc\"; out(\"%c%c %d\", t[0], t[1], sizeof t);", "ab 2",
     "Warning line 1: Array of chars is too long", 0},
    {"char_array_sized_by_string", "char s[] = \"abc\"; out(\"%d %s\", sizeof s, s);", "4 abc", "", 0},
    {"misplaced_break", "break;", "", "Error line 1: Misplaced break statement", -1},
    {"duplicate_case",
     "int f(int x) { switch (x) { case 1: return 1; case 1: return 2; } return 0; }", "",
     "Error line 1: Duplicate case in switch", -1},
    {"wrong_argument_count", "int f(int a, int b) { return a + b; }\nf(1);", "",
     "Error line 2: Wrong number of arguments for f", -1},
    {"unreachable_code", "int f(int a) {\n return a;\n out(\"never\");\n}\nout(\"%d\", f(3));", "3",
     "Unreachable code at line 3", 0},
    {"sizeof_does_not_evaluate", "int x = 5; out(\"%d %d\", sizeof(x++), x);", "4 5", "", 0},
    {"pointer_difference", "int a[10]; int *p; int *q; p = &a[7]; q = &a[2]; out(\"%d\", p - q);", "5", "", 0},
    {"recursion", "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } out(\"%d\", fib(15));",
     "610", "", 0},
    {"switch_sparse_and_dense",
     "int f(int x) { switch (x) { case 1: return 10; case 2: return 20; case 3: return 30;\n"
     " case 1000: return 1; case -5: return 2; default: return 99; } }\n"
     "out(\"%d %d %d %d %d %d\", f(1), f(2), f(3), f(1000), f(-5), f(7));",
     "10 20 30 1 2 99", "", 0},
    {"switch_fall_through_and_break",
     "int f(int x) { int r = 0; switch (x) { case 0: r += 1; case 1: r += 2; break; default: r = 7; } return r; }\n"
     "out(\"%d %d %d\", f(0), f(1), f(5));",
     "3 2 7", "", 0},
    {"goto_loop", "int f(int n) { int s = 0; again: s += n; n--; if (n > 0) goto again; return s; }\n"
                  "out(\"%d\", f(4));", "10", "", 0},
    {"goto_missing_label", "int f() { goto nowhere; return 0; }", "",
     "Missing label `nowhere' defined at line 1", -1},
    {"struct_assign_pass_return",
     "struct P { int x; double y; };\n"
     "struct P make(int x) { struct P p; p.x = x; p.y = x / 2.0; return p; }\n"
     "double sum(struct P p) { p.x = 100; return p.x + p.y; }\n"
     "struct P a; struct P b; a = make(5); b = a; b.x = 9;\n"
     "out(\"%d %g %d %g\", a.x, a.y, b.x, sum(a));",
     "5 2.5 9 102.5", "", 0},
    {"function_pointers",
     "int add(int a, int b) { return a + b; } int mul(int a, int b) { return a * b; }\n"
     "int apply(int (*f)(int, int), int x) { return f(x, x); }\n"
     "int (*g)(int, int); g = mul; out(\"%d %d %d\", apply(add, 3), apply(g, 3), g(2, 5));",
     "6 9 10", "", 0},
    {"setjmp_longjmp",
     "int buffer[7];\n"
     "int deep(int n) { if (n == 0) __longjmp(buffer, 42); return deep(n - 1); }\n"
     "int run() { int r; r = __setjmp(buffer); if (r == 0) { deep(5); return -1; } return r; }\n"
     "out(\"%d\", run());",
     "42", "", 0},
    {"one_byte_beyond_an_array", "char c[4]; c[3] = 1; c[4] = 1; out(\"never\");", "",
     "WRITE attempted beyond allowed access area", 0},
    {"one_byte_beyond_a_local_array",
     "int f() { char a[4]; char b[4]; a[4] = 1; return 0; } f(); out(\"never\");", "",
     "WRITE attempted beyond allowed access area", 0},
    {"integer_cast_to_pointer_reaches_one_object", "int *p = (int*)1234; p[1] = 1; out(\"never\");", "",
     "WRITE attempted beyond allowed access area", 0},
    {"null_pointer_store", "int *p = 0; *p = 1; out(\"never\");", "",
     "WRITE error in invalid memory area", 0},
    {"runtime_integer_cast_outside_script_memory", "int n; int *p; n = -16; p = (int*)n; out(\"%d\", *p);", "",
     "READ", 0},
    {"cast_through_int_keeps_the_area", "int x; x = 5; *(int*)(int)&x = 9; out(\"%d %d\", x, *(int*)(int)&x);",
     "9 9", "", 0},
    {"cast_through_int_one_past_is_refused", "int x; int *p; p = (int*)(int)&x; p[1] = 2; out(\"never\");", "",
     "WRITE attempted beyond allowed access area", 0},
    {"pointer_kept_in_an_int", "int x; int n; int *p; x = 4; n = (int)&x; p = (int*)n; *p = *p + 3; out(\"%d\", x);",
     "7", "", 0},
    {"pointer_kept_in_a_local_int",
     "int f(void) { int v; int k; int *q; v = 2; k = (int)&v; q = (int*)k; *q = 6; return v; } out(\"%d\", f());",
     "6", "", 0},
    // A pointer to a local array or structure reaches that object only,
    // whether taken in its own declaration or before later ones exist.
    {"pointer_initialised_before_a_later_array",
     "int f() { int arr[2]; int *p = arr; int t[2]; t[0] = 1; p[2] = 0x41; out(\"t[0] = %x\", t[0]); return 0; } f();",
     "", "WRITE attempted beyond allowed access area", 0},
    {"pointer_assigned_before_a_later_array",
     "int f() { int arr[2]; int *p; int t[2]; p = arr; t[0] = 1; p[2] = 0x41; out(\"t[0] = %x\", t[0]); return 0; } f();",
     "", "WRITE attempted beyond allowed access area", 0},
    {"structure_copy_through_a_pointer_taken_before_a_later_array",
     "struct u2 { int a; int b; }; int f() { struct u2 s[1]; struct u2 *p = s; struct u2 t[1]; struct u2 u;\n"
     "t[0].a = 1; u.a = 7; u.b = 8; p[1] = u; out(\"%d\", t[0].a); return 0; } f();",
     "", "WRITE attempted beyond allowed access area", 0},
    {"member_write_through_a_pointer_taken_before_a_later_structure",
     "struct u2 { int a; int b; }; int f() { struct u2 s; struct u2 *p = &s; struct u2 t; t.a = 1; p[1].a = 9;\n"
     "out(\"%d\", t.a); return 0; } f();",
     "", "WRITE attempted beyond allowed access area", 0},
    {"padding_after_a_local_array_is_not_its_own",
     "int f() { char c[5]; int after[1]; after[0] = 3; c[5] = 1; out(\"%d\", after[0]); return 0; } f();",
     "", "WRITE attempted beyond allowed access area", 0},
    {"pointers_within_their_objects_work",
     "int f() { int arr[2]; int *p = arr; int t[2]; t[0] = 1; p[1] = 5; out(\"%d %d\", arr[1], t[0]); return 0; } f();",
     "5 1", "", 0},
    // Structures are held to the sizes arrays are held to.
    {"structure_beyond_the_array_range",
     "struct s { char a[0x7FFFFFF0]; char b[0x7FFFFFF0]; char c[64]; }; out(\"%d\", (int)sizeof(struct s));", "",
     "Ilegal struct/union size specified (max=2147483647 bytes)", -1},
    {"structure_whose_size_would_wrap_small",
     "struct s { char a[0x60000000]; char b[0x60000000]; char c[0x60000000]; }; struct s g; g.c[0x5fffffff] = 1;\n"
     "out(\"never\");", "", "Ilegal struct/union size specified (max=2147483647 bytes)", -1},
    {"structure_at_the_array_range_is_fine",
     "struct s { char a[0x40000000]; char b[0x3FFFFFFF]; }; out(\"%u\", sizeof(struct s));", "2147483647", "", 0},
    // A jump buffer is written like any object.
    {"setjmp_into_a_buffer_too_small",
     "char buf[2]; int after[4]; int run() { if (__setjmp(buf) == 0) return 1; return 2; } run(); out(\"%d\", after[0]);",
     "", "WRITE attempted beyond allowed access area", 0},
    // It is read like any object too: a buffer too small is refused, even
    // when the rest of a valid buffer lies right after it (the number printed
    // shows that it does).
    {"longjmp_from_a_buffer_too_small",
     "int good[7];\n"
     "int run() { int tiny[1]; int rest[6]; int i; if (__setjmp(good) != 0) { out(\"jumped\"); return 1; }\n"
     " tiny[0] = good[0]; for (i = 0; i < 6; i++) rest[i] = good[i + 1];\n"
     " out(\"%d \", (int)&rest[0] - (int)&tiny[0]); __longjmp(tiny, 5); return 0; }\n"
     "run(); out(\"after\");",
     "4 ", "READ attempted beyond allowed access area", 0},
    // Jumps out of frames give back their arrays' share of the frames' budget.
    {"long_jumps_out_of_frames_with_arrays",
     "int buffer[7]; void leave() { int a[10000]; a[9999] = 1; __longjmp(buffer, a[9999]); }\n"
     "int f() { int done = 0; int i; for (i = 0; i < 1000; i++) if (__setjmp(buffer) == 0) leave(); else done++; return done; }\n"
     "out(\"%d\", f());",
     "1000", "", 0},
    {"reference_carries_object_bounds", "int x; int *p = &x; p[1] = 3; out(\"never\");", "",
     "WRITE attempted beyond allowed access area", 0},
    {"logical_operators_fold_to_one", "out(\"%d %d %d\", 1 && 0, 0 || 5, 3 && 4);", "0 1 1", "", 0},
    {"logical_operators_at_run_time", "int a = 3; int b = 0; out(\"%d %d %d %d\", a && b, a || b, b || a, !a);",
     "0 1 1 0", "", 0},
    {"int_range_error", "int x = 2147483647 + 1;", "",
     "Ilegal value specified (min=-2147483648, max=2147483647)", -1},
    {"unsigned_range_error", "unsigned u = 1u - 2u;", "",
     "Ilegal value specified (min=0, max=4294967295)", -1},
    {"constant_division_by_zero", "int x = 7 / 0;", "", "Illegal division by zero", -1},
    {"shift_folding", "out(\"%d %d\", 1 << 40, -8 >> 40);", "0 -1", "", 0},
    {"conditional_in_sum", "int c = 1; int a = 10; int b = 20; int d = 5; out(\"%d %d\", (c ? a : b) + d, (!c ? a : b) + d);",
     "15 25", "", 0},
    {"loops", "int i; int s = 0; for (i = 0; i < 10; i++) { if (i == 7) break; if (i % 2) continue; s += i; }\n"
              "while (i < 20) i += 3; do s++; while (s < 0); out(\"%d %d\", s, i);",
     "13 22", "", 0},
    {"doubles_and_conversions", "double d = 7; int i = 2; d = d / i; out(\"%g %d %d\", d, (int)-3.7, (unsigned char)(int)-3);",
     "3.5 -3 253", "", 0},
    {"strings_and_chars", "char s[10] = \"hi\"; char *p = s; p[2] = '!'; p[3] = 0; out(\"%s %d\", s, 'A');", "hi! 65", "", 0},
    {"struct_pointers", "struct N { int v; struct N *next; }; struct N a; struct N b; a.v = 1; b.v = 2; a.next = &b;\n"
                        "out(\"%d\", a.next->v + a.v);", "3", "", 0},
    {"two_dimensional_arrays", "int m[3][4]; int i; int j; for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) m[i][j] = i * 10 + j;\n"
                               "out(\"%d %d %d\", m[2][3], m[1][0], sizeof m);", "23 10 48", "", 0},
    {"initialiser_lists", "int a[] = {1, 2, 3}; struct Q { int x; char c; } q = {4, 'z'};\n"
                          "int f() { int l[3] = {7, 8, 9}; return l[0] + l[2]; }\nout(\"%d %d %d %c %d\", sizeof a, a[2], q.x, q.c, f());",
     "12 3 4 z 16", "", 0},
    {"function_name_without_call", "int f() { return 1; }\nf;", "",
     "Trying access a function without arguments", 0},
    {"undeclared_identifier", "y = 3;", "", "Error line 1: Undeclared identifier y", -1},
    {"switch_on_double", "double d = 1; switch (d) { case 1: break; }", "", "Switch expression not integral", -1},
    {"case_needs_constant", "int x = 1; int f(int y) { switch (y) { case x: return 1; } return 0; }", "",
     "Must be const_expr type", -1},
    {"misplaced_goto", "goto x;", "", "Misplaced goto statement", -1},
    {"invalid_specification", "int int x;", "", "invalid specification", -1},
    {"invalid_type_specification", "short double x;", "", "invalid type specification", -1},
    {"mixed_pointer_comparison", "int *p; char *q; int r = p < q;", "", "Mixed pointer operation", -1},
    {"pointer_conversion_warning", "int f(int *p) { return 0; } f(5); f(0);", "",
     "Warning line 1: Trying convert from 'int' to '* int'", 0},
    {"empty_parameter_list_takes_any", "int f() { return 7; } out(\"%d\", f(1, 2, 3));", "7", "", 0},
    {"unexpected_declaration", "int f() { int a; a = 1; int b; b = 2; return a + b; }", "",
     "Unexpected declaration b", -1},
    {"flow_reaches_end", "int f(int a) { if (a) return 1; }", "",
     "Flow reaches end of non-void function `f'", 0},
    {"function_redefinition", "int f() { return 1; } int f() { return 2; } out(\"%d\", f());", "2",
     "Function Re-definition of f", 0},
    {"struct_completed_later", "struct S; struct S *p; struct S { int a; int b; }; struct S s; p = &s; p->b = 4; out(\"%d %d\", s.b, sizeof(struct S));",
     "4 8", "", 0},
    {"struct_holding_itself_initialised", "struct L { struct L inner; };\nstruct L q = {1};", "",
     "Illegal Struct/Union member", -1},
    {"struct_redefined_inside_itself", "struct P { int x; struct P { int y; } inner; };", "", "Redefinition of struct/union P", -1},
    {"builtin_takes_its_prototype", "int out(char *format, ...); out(\"%d %s\", 5, \"five\");", "5 five", "", 0},
    {"function_defined_in_a_block", "{ int f(void) { return 1; } }", "", "Illegal function definition in block", -1},
    {"function_defined_in_a_function", "int g(void) { int f(void) { return 1; } return 0; }", "", "Illegal function definition in g", -1},
    // Deliberate differences of the dialect from the host's C.
    {"dialect_long_is_32_bits", "long l = 2147483647; long long ll; l = l + 1; out(\"%d %d %d\", l < 0, sizeof(long), sizeof ll);",
     "1 4 4", "", 0},
    {"dialect_wide_shifts", "int s = 40; int m = -8; unsigned u = 5u; out(\"%d %d %u\", 1 << s, m >> s, u >> s);", "0 -1 0", "", 0},
    {"dialect_empty_list_is_any_arguments", "int f() { return 2; } out(\"%d\", f(\"x\", 3.5));", "2", "", 0},
    {"dialect_bit_fields_refused", "struct B { int x : 3; };", "", "Bit fields not supported", -1},
    {"dialect_old_style_definition_refused", "int f(a, b) int a; int b; { return a; }", "",
     "Unknown type 'a': possible old C type declaration", -1},
    {"static_local_is_refused_initialiser", "int g(); static int s = g();", "",
     "Expected constant expression as an initialiser", -1},
};

// Names each test after its case by building a std::string from the name's C string.
INSTANTIATE_TEST_SUITE_P(Programs, CompilerProgramTest, ::testing::ValuesIn(program_cases),
                         [](const ::testing::TestParamInfo<program_case_t>& info) { return std::string(info.param.name); });

}  // namespace

#include "interpreter/script_memory.h"

namespace {

// Tests that place script names or pointers on addresses given out by script_bind_host_variable,
// and what those names may reach.
class CompilerBindingTest : public CompilerFixture {};

// `@` places a name on a script address: reads and writes reach the bound
// storage, and the name's area is its declared size there.
TEST_F(CompilerBindingTest, AddressBindingReachesTheBoundObjectAndOnlyIt) {
    // Asks for 8 bytes of host memory reachable from scripts, with the script address returned
    // through address. The test treats the memory as two int32_t words, host[0] and host[1].
    script_addr_t address = 0;
    int32_t* host = static_cast<int32_t*>(script_bind_host_variable(8, &address));
    ASSERT_NE(host, nullptr);
    host[0] = 5;
    // The declared int sits on host[0]. It prints 5, then 5 * 7 + 1 = 36 is written back, and the
    // host sees that value directly.
    std::string text = "int hv @ " + std::to_string(address) + "; out(\"%d \", hv); hv = hv * 7 + 1; out(\"%d\", hv);";
    outcome_t outcome = run(text);
    EXPECT_EQ(outcome.status, 0) << outcome.messages;
    EXPECT_EQ(outcome.output, "5 36");
    EXPECT_EQ(host[0], 36);
    // hv is still declared from the previous run. Its area is one int although 8 bytes were bound,
    // so p[1] is refused, and host[1], which the test never wrote, must still read 0.
    outcome = run("int *p = &hv; p[1] = 9; out(\"never\");");
    EXPECT_NE(outcome.messages.find("WRITE attempted beyond allowed access area"), std::string::npos) << outcome.messages;
    EXPECT_EQ(host[1], 0);
    // Removes the names declared since the fixture's mark, hv and p among them, before the address
    // is released.
    remove_symbols_from_mark(symbols_);
    script_release_host_variable(address);
}

// A constant address cast to a pointer reaches the one object there: the
// object can be read and written, the word after it cannot.
TEST_F(CompilerBindingTest, ConstantAddressReachesOneObject) {
    script_addr_t address = 0;
    int32_t* host = static_cast<int32_t*>(script_bind_host_variable(8, &address));
    ASSERT_NE(host, nullptr);
    host[0] = 5;
    // Reading *p gives 5 and *p = 11 is allowed, so "5 " is printed and host[0] becomes 11. p[1]
    // is refused before out("never") can run.
    std::string text = "int *p = (int*)" + std::to_string(address) +
                       "; out(\"%d \", *p); *p = 11; p[1] = 3; out(\"never\");";
    outcome_t outcome = run(text);
    EXPECT_EQ(outcome.output, "5 ");
    EXPECT_EQ(host[0], 11);
    EXPECT_EQ(host[1], 0);
    // Only the message is checked here; the run's status is not.
    EXPECT_NE(outcome.messages.find("WRITE attempted beyond allowed access area"), std::string::npos) << outcome.messages;
    remove_symbols_from_mark(symbols_);
    script_release_host_variable(address);
}

// A void pointer made from an address reaches four bytes.
TEST_F(CompilerBindingTest, ConstantAddressAsVoidPointerReachesFourBytes) {
    // Although 8 bytes are bound, the char pointer made through void* gets only the first four:
    // c[3] = 7 lands in host[3], while c[4] is refused.
    script_addr_t address = 0;
    unsigned char* host = static_cast<unsigned char*>(script_bind_host_variable(8, &address));
    ASSERT_NE(host, nullptr);
    std::string text = "char *c = (char*)(void*)" + std::to_string(address) +
                       "; c[3] = 7; c[4] = 1; out(\"never\");";
    outcome_t outcome = run(text);
    // Nothing is printed: the refused write stops the run before out("never"), and no out comes
    // before it.
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(host[3], 7);
    // host[4] lies inside the 8 bound bytes but outside the pointer's area, so it must stay 0
    // after the refused write.
    EXPECT_EQ(host[4], 0);
    EXPECT_NE(outcome.messages.find("WRITE attempted beyond allowed access area"), std::string::npos) << outcome.messages;
    remove_symbols_from_mark(symbols_);
    script_release_host_variable(address);
}

// The address form after a function declarator is refused at compile time, so the status is -1 and
// the message is looked for among all the messages.
TEST_F(CompilerBindingTest, BindingAFunctionIsRefused) {
    outcome_t outcome = run("int f(int x) @ 8192;");
    EXPECT_EQ(outcome.status, -1);
    EXPECT_NE(outcome.messages.find("Cannot bind a function to an address"), std::string::npos) << outcome.messages;
}

// Function types print with their parameter lists.
TEST_F(CompilerBindingTest, FunctionTypesPrintTheirParameters) {
    // The three prototypes compile without bodies. type_chain_text writes each type into text, and
    // its return value is what gets compared. An empty list, as for h, prints as (...), while
    // (void), as for g, prints as (). Each part is followed by a space, hence the trailing space
    // after the return type.
    ASSERT_EQ(run("int f(int a, char *b, ...); double g(void); int h();").status, 0);
    char text[256];
    EXPECT_STREQ(type_chain_text(lookup_symbol(namespace_ordinary, "f")->type, text, sizeof text),
                 "dec_Func (int , * char , ...) returning int ");
    EXPECT_STREQ(type_chain_text(lookup_symbol(namespace_ordinary, "g")->type, text, sizeof text),
                 "dec_Func () returning double ");
    EXPECT_STREQ(type_chain_text(lookup_symbol(namespace_ordinary, "h")->type, text, sizeof text),
                 "dec_Func (...) returning int ");
}

}  // namespace

namespace {

// Tests that a refused text takes back every symbol it added.
class CompilerRollBackTest : public CompilerFixture {};

// A failed text leaves no symbol behind, also not the prototype it gave a
// builtin, and the names it declared can be declared again.
TEST_F(CompilerRollBackTest, AFailedTextLeavesNoSymbols) {
    uint32_t symbols = symbol_count();
    outcome_t outcome = run("int out(char *format, ...); int kept; int f(int a) { return a; }\nundeclared_name = 1;");
    EXPECT_EQ(outcome.status, -1);
    // Equal counts show that all three additions were undone, the prototype given to the builtin
    // included.
    EXPECT_EQ(symbol_count(), symbols);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "kept"), nullptr);
    // Declaring kept again, this time with an initialiser, compiles and runs, so nothing of the
    // failed declaration is left to clash with.
    outcome = run("int kept = 3; out(\"%d\", kept);");
    EXPECT_EQ(outcome.status, 0) << outcome.messages;
    // 3 comes from the new initialiser, not from any earlier value.
    EXPECT_EQ(outcome.output, "3");
}

}  // namespace
