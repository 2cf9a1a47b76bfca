// Every message the declaration compiler, the statement parser and the
// expression typing give for a program, with the line it names: each case is
// a text, the message exactly as written, and the line of the fault.
#include <cstdio>

#include "CompilerTestSupport.h"

namespace {

// One row of the table below: a script text and the one diagnostic, with its kind and line, that
// the compiler must give for it. The same text may give other messages too, because only this one
// is looked for.
struct message_case_t {
    // Becomes the test's name through the generator given to INSTANTIATE_TEST_SUITE_P, so each
    // name must be unique and made only of letters, digits and underscores.
    const char* name;
    const char* text;
    // This covers everything after the prefix, leading spaces and embedded newlines included, so
    // the three-line extern message is matched whole, indentation and all.
    const char* message;  // as written, after "Error line N: "
    // The number written after "line" in the prefix. For a fault in an unfinished text it is the
    // line of the last token, as the block_open cases show.
    int line;
    // Chooses "Warning" instead of "Error" in the expected prefix and turns off the status check,
    // so a warning case passes whatever status the run returns.
    bool warning;         // a warning: the text still compiles
};

// Adds nothing to CompilerFixture, which supplies run(). The parameter interface hands each test
// one message_case_t through GetParam().
class CompilerMessageTest : public CompilerFixture, public ::testing::WithParamInterface<message_case_t> {};

// Rebuilds the whole diagnostic line the compiler writes and looks for it anywhere in the
// collected messages. Earlier or later messages for the same text therefore do not fail the case.
TEST_P(CompilerMessageTest, GivesTheMessageAtItsLine) {
    const message_case_t& c = GetParam();
    // Only the status and the collected messages of the outcome are used here; what out printed is
    // ignored.
    outcome_t outcome = run(c.text);
    // 512 bytes holds the prefix and the longest message in the table. snprintf would cut a longer
    // one short, and the search would then look only for its beginning.
    char expected[512];
    snprintf(expected, sizeof expected, "%s line %d: %s", c.warning ? "Warning" : "Error", c.line, c.message);
    // find returns npos when the line is absent. The streamed text then shows both what was looked
    // for and every message that came out.
    EXPECT_NE(outcome.messages.find(expected), std::string::npos) << "expected: " << expected << "\ngot: "
                                                                 << outcome.messages;
    // An error must also make the run report -1, so the text counts as refused and not as compiled
    // with a stray message.
    if (!c.warning)
        EXPECT_EQ(outcome.status, -1) << outcome.messages;
}

#define STRUCT_S "struct S { int a; } s;\n"

const message_case_t message_cases[] = {
    // Declaration specifiers and storage classes. A repeated base type
    // (int int) and a mismatched one (short double) are pinned with their
    // messages in CompilerTest.cpp.
    {"typedef_name_as_object", "typedef int T;\nint T;", "Illegal use of typedef T", 2, false},
    {"extern", "extern int x;",
     "The 'extern' modifier it's not allowed.\n   Try define your variable in the 'Global Code' editor\n"
     "   or in the 'Variables' panel, without 'extern' modifier.", 1, false},
    {"auto_at_file_level", "auto int x;", "Illegal storage class usage", 1, false},
    {"static_parameter", "int f(static int a);", "Illegal storage class for parameter a", 1, false},
    {"auto_pointer_parameter", "int f(int b,\n auto char *p);", "Illegal storage class for parameter *", 2, false},
    // Enumerations.
    {"enumerators_without_comma", "enum E { A B };", "Enumeration declaration error", 1, false},
    {"number_as_enumerator", "enum E { 1 };", "Expected identifier in enumeration", 1, false},
    {"variable_enumerator_value", "int v;\nenum E { A = v };", "Assignment must be constant", 2, false},
    // Structures and unions.
    {"member_list_without_type", "struct S { 5; };", "Struct/Union list declaration error", 1, false},
    {"member_without_separator", "struct S { int a b; };", "Struct/Union member declaration error", 1, false},
    {"bit_field", "struct S { int a : 3; };", "Bit fields not supported", 1, false},
    {"incomplete_structure_member", "struct A;\nstruct B { struct A a; };", "Illegal Struct/Union member", 2, false},
    {"structure_inside_itself", "struct L {\n struct L inner; };", "Illegal Struct/Union member", 2, false},
    {"duplicate_member", "struct S { int a; int a; };", "Duplication of identifier in struct/union", 1, false},
    {"member_of_size_zero", "struct S { int n; int m[]; };", "Incomplete data type for struct/union member m", 1, false},
    // Declarators.
    {"parenthesis_without_declarator", "int (5);", "Direct declarator error", 1, false},
    {"pointer_without_name", "int *5;", "Declarator error", 1, false},
    {"variable_array_size", "int n;\nint a[n];", "Constant int expression needed", 2, false},
    {"name_in_a_type_name", "int n = sizeof(int x);", "extraneous identifier `x'", 1, false},
    {"number_in_a_type_name", "int n = sizeof(int 5);", "Abstract declaration error", 1, false},
    {"cast_with_a_misplaced_token", "int n;\nn = (char ;) 1;", "Abstract declaration error", 2, false},
    // Parameter lists.
    {"parameter_without_type", "int f(int a, b);", "Unknown type 'b'", 1, false},
    {"old_style_definition", "int f(a, b) int a; int b; { return 0; }",
     "Unknown type 'a': possible old C type declaration", 1, false},
    {"number_as_parameter", "int f(int a, 5);", "Parameter declaration error", 1, false},
    {"two_dots", "int f(int a, ..);", "Expected ...", 1, false},
    {"number_as_first_parameter", "int f(5);", "Syntax error", 1, false},
    {"missing_parameter_name", "int f(int) { return 0; }", "Missing name for Paramater 1", 1, false},
    // Redeclarations and definitions.
    {"redeclared_with_another_type", "int x;\nchar x;", " Redeclaration of parameter `x'\n", 2, false},
    {"function_returning_array", "int f(void)[3];", "Illegal return type for f", 1, false},
    {"function_inside_function", "int f(void) {\n int g(void) { return 1; }\n return 0; }",
     "Illegal function definition in f", 2, false},
    {"second_body", "int f(void) { return 1; }\nint f(void) { return 2; }", "Function Re-definition of f", 2, true},
    {"end_of_non_void_function", "int f(int a) {\n if (a) return 1;\n}", "Flow reaches end of non-void function `f'",
     3, true},
    // Initialisers.
    {"static_from_a_call", "int g(void) { return 1; }\nstatic int x = g();",
     "Expected constant expression as an initialiser", 2, false},
    {"static_local_from_local_address", "int f(void) {\n int x;\n static int *p = &x;\n return 0; }",
     "Illegal initialization: illegal address operation", 3, false},
    {"global_address_of_another_type", "int x;\nchar *p = &x;", "Suspicious pointer conversion", 2, true},
    {"static_string_for_int_pointer", "static int *p = \"ab\";", "Suspicious pointer conversion", 1, true},
    {"aggregate_in_top_level_block", "{\n int a[2] = {1, 2};\n}", "Initialisation not supported for non scalar local types",
     2, false},
    {"too_many_elements", "int a[2] = {1, 2, 3};", "Too many initialisers", 1, false},
    {"list_for_a_member_of_no_size", "struct S { int n; int m[]; };\nint k;\nstruct S s = {1, {2}};",
     "Illegal domain for initialisation", 3, false},
    {"elements_of_no_size", "typedef int R[];\nR a[2] = {{1}};", "Ilegal array domain in initialisation", 2, false},
    {"void_object_initialised", "static void v = 1;", "Unknown initialiserXXX", 1, false},
    {"string_too_long", "char t[2] = \"abc\";", "Array of chars is too long", 1, true},
    {"string_for_int_array", "int a[3] = \"ab\";", "Illegal initialisation", 1, false},
    {"string_in_a_list_of_int_arrays", "int a[2][3] = {\"ab\"};", "Illegal initialisation", 1, false},
    {"array_without_braces", "int a[2] = 1;", "missing { in initialisation of an array", 1, false},
    {"array_of_unknown_size", "int a[];", "Ilegal size specified for a", 1, false},
    {"declarator_list_with_number", "int a, 5;", "Init decl list error", 1, false},
    {"two_names", "int a b;", "Declaration error", 1, false},
    // Statements.
    {"unknown_command", ":frobnicate", "Unknown command", 1, false},
    {"command_without_name", ": 5", "Expected an command", 1, false},
    {"do_without_while", "int f(void) { do ; return 0; }", "Missing while in do while statement", 1, false},
    {"switch_on_double", "double d;\nswitch (d) { }", "Switch expression not integral", 2, false},
    {"case_of_a_variable", "int x;\nswitch (1) { case x: break; }", "Must be const_expr type", 2, false},
    {"case_of_a_double", "switch (1) { case 1.5: break; }", "Must be integer type", 1, false},
    {"duplicate_case", "switch (1) { case 1: case 1: break; }", "Duplicate case in switch", 1, false},
    {"duplicate_default", "switch (1) { default: default: break; }", "Duplicate default in switch", 1, false},
    {"case_outside_switch", "case 1: ;", "Illegal label", 1, false},
    {"break_outside", "break;", "Misplaced break statement", 1, false},
    {"continue_outside", "continue;", "Misplaced continue statement", 1, false},
    {"goto_outside", "goto a;", "Misplaced goto statement", 1, false},
    {"goto_without_label", "int f(void) {\n goto 5;\n}", "expected goto label", 2, false},
    {"label_outside", "x: ;", "Misplaced label statement", 1, false},
    {"duplicate_label", "int f(void) {\n a: ;\n a: ;\n return 0; }", "Duplicate label a", 3, false},
    {"return_outside", "return 1;", "Misplaced return statement", 1, false},
    {"return_without_value", "int f(void) {\n return;\n}", "missing return value", 2, true},
    {"local_address_returned", "int *f(void) {\n int x;\n return &x; }", "Possible dangling pointer", 3, true},
    {"value_from_void_function", "void f(void) {\n return 1; }", "Illegal return type, expected void", 2, false},
    {"declaration_after_statement", "int f(void) {\n int a;\n a = 1;\n int b;\n return 0; }",
     "Unexpected declaration", 4, false},
    {"void_condition", "void g(void) { }\nif (g()) ;", "Void expression", 2, false},
    {"structure_condition", STRUCT_S "if (s) ;", "Possible non relational operation", 2, true},
    {"structure_condition_jump", STRUCT_S "if (s) ;", "Undefined type for relational operation", 2, false},
    // Expressions.
    {"void_operand", "void g(void) { }\nint x = g() + 1;", "Illegal operator", 2, false},
    {"assignment_to_const", "const int c = 1;\nc = 2;", "Illegal assignment operation", 2, false},
    {"assignment_loses_const", "const char *c = \"a\";\nchar *p;\np = c;", "Assignment loses a const qualifier", 3, false},
    {"safe_from_unsafe", "int * unsafe p;\nint *safe q;\nq = p;", "Casting between safe and unsafe address", 3, false},
    {"size_of_void", "int n = sizeof(void);", "Invalid argument to sizeof", 1, false},
    {"address_of_register", "int f(void) {\n register int r;\n int *p = &r;\n return 0; }",
     "Cannot apply & to a register variable", 3, false},
    {"address_of_a_sum", "int a;\nint *p;\np = &(a + 1);", "Must have lvalue", 3, false},
    {"call_of_a_number", "int x = 5(1);", "Function names cannot be constants", 1, false},
    {"call_of_a_variable", "int v;\nv(1);", "Incorrect function usage: v", 2, false},
    {"void_argument", "void g(void) { }\nint f(int a, int b) { return a; }\nf(1, g());", "Illegal void parameter no [2]",
     3, false},
    {"argument_for_void_parameter", "int f(int a, void);\nf(1, 2);", "Illegal parameter no. [2]", 2, false},
    {"structure_to_variadic", STRUCT_S "int f(int a, ...);\nf(1, s);", "passing a struct/union to variadic function `f'",
     3, false},
    {"too_few_arguments", "int f(int a, int b) { return a; }\nf(1);", "Wrong number of arguments for f", 2, false},
    {"arrow_on_structure", STRUCT_S "s->a = 1;", "Pointer required", 2, false},
    {"member_of_an_int", "int a;\na.b = 1;", "Illegal structure operation", 2, false},
    {"statement_after_return", "int f(void) {\n return 1;\n f();\n}", "Unreachable code at line 3", 4, true},
    {"structure_in_and", STRUCT_S "int a;\na = s && a;", "syntax error associated near '&&'", 3, false},
    {"structure_in_or", STRUCT_S "int a;\na = s || a;", "syntax error near '||'", 3, false},
    {"function_without_call", "int f(void) { return 1; }\nf;",
     "Trying access a function without arguments. The function won't execute.\nTry use: function();", 2, true},
    // Typing and folding.
    {"constant_division_by_zero", "int x = 7 / 0;", "Illegal division by zero", 1, false},
    {"constant_remainder_by_zero", "int x = 7 % 0;", "Illegal division by zero", 1, false},
    {"int_overflow", "int x = 2147483647 + 1;", "Ilegal value specified (min=-2147483648, max=2147483647)", 1, false},
    {"unsigned_underflow", "unsigned x = 1u - 2u;", "Ilegal value specified (min=0, max=4294967295)", 1, false},
    {"structure_to_int", STRUCT_S "int x;\nx = s;", "Incompatible types: cannot convert from 'struct' to 'int'", 3, false},
    {"structure_product", STRUCT_S "int x;\nx = s * s;", "Incompatible types", 3, false},
    {"structure_plus_constant", STRUCT_S "int x;\nx = s + 1;", "Unknown type in binhconst", 3, false},
    {"constant_plus_structure", STRUCT_S "int x;\nx = 1 + s;", "Unknown type in binhconst", 3, false},
    {"return_loses_const", "char *f(const char *s) {\n return s; }", "Cast loses const qualifier", 2, false},
    {"unlike_pointers_in_conditional", "int *p;\nchar *q;\nint a;\na ? p : q;", "Illegal cast operation", 4, false},
    {"array_against_pointer_in_conditional", "int c;\nchar a[4];\nchar *r;\nint *p;\nr = c ? a : p;",
     "Suspicious pointer conversion", 5, true},
    {"call_through_fixed_address", "typedef int (*fn)(void);\nint x;\nx = (*(fn)64)();", "Unknown const in derefConst", 3,
     false},
    {"read_through_void_pointer", "void *v;\n*v;", "Illegal lvalue", 2, false},
    {"undeclared", "int x;\ny = 3;", "Undeclared identifier y", 2, false},
    {"remainder_of_doubles", "double d;\nd = d % 2.0;", "illegal binary operation to `%'", 2, false},
    {"structures_of_two_types", STRUCT_S "struct T { int b; } t;\ns = t;", " Invalid assignment", 3, false},
    {"increment_of_structure", STRUCT_S "s++;", "Cannot apply inc\\dec", 2, false},
    {"negated_structure", STRUCT_S "int x;\nx = -s;", "Illegal operand", 3, false},
    {"increment_of_const", "const int c = 1;\nc++;", "increment of read-only variable c", 2, false},
    {"decrement_of_const", "const int c = 1;\n--c;", "decrement of read-only variable c", 2, false},
    {"increment_of_constant", "int x;\nx = ++5;", "increment of read-only variable", 2, false},
    {"decrement_of_constant", "int x;\nx = --5;", "decrement of read-only variable", 2, false},
    {"variadic_function_as_callback", "int f(int a, ...) { return a; }\nout(\"%d\", f);", "\nError\n", 2, false},
    {"indirection_of_int", "int a;\n*a = 1;", "Must have pointer", 2, false},
    {"product_with_pointer", "int *p;\nint x;\nx = p * 2;", "Illegal pointer operation", 3, false},
    {"unlike_pointers_compared", "int *p;\nchar *q;\nint r = p < q;", "Mixed pointer operation", 3, false},
    {"product_of_strings", "int x;\nx = \"ab\" * \"cd\";", "Illegal constant pointer operation", 2, false},
    {"runtime_integer_to_pointer", "int n;\nint *p;\np = n;", "Suspicious pointer conversion", 3, true},
    // A text that ends too early: the end is reported on the line of the
    // text's last token, whatever blank lines or comments follow it.
    {"block_open_at_end", "int main(void) {\n int x;\n x = 1;\n", "Expected }", 3, false},
    {"block_open_at_end_without_newline", "int f(void) {\n return 1;", "Expected }", 2, false},
    {"block_open_before_blank_lines", "int main(void) {\n if (1) {\n return 0;\n}\n\n\n", "Expected }", 4, false},
    {"block_open_before_open_comment", "int main(void) {\n int x;\n /* open", "Expected }", 2, false},
    {"parenthesis_open_at_end", "int x = (1 +\n 2", "Expected )", 2, false},
    // A missing semicolon is described as " ;": two spaces in the message.
    {"statement_without_semicolon", "int x;\nint f(void) { x = 1 }", "Expected  ;", 2, false},
    {"return_without_semicolon", "int f(void) {\n return 1 }", "Expected  ;", 2, false},
    {"constant_integer_to_pointer", "int f(int *p) { return 0; }\nf(5);", "Trying convert from 'int' to '* int'", 2, true},
};

// ValuesIn makes one test per array element, and the lambda names each after its case. This gives
// names such as Messages/CompilerMessageTest.GivesTheMessageAtItsLine/extern.
INSTANTIATE_TEST_SUITE_P(Messages, CompilerMessageTest, ::testing::ValuesIn(message_cases),
                         [](const ::testing::TestParamInfo<message_case_t>& info) { return info.param.name; });

// Checks the other side of the pointer-conversion warnings: texts close to the warning cases above
// that must give no message at all.
class QuietConversionTest : public CompilerFixture {};

// No warning where the conversion is written out or cannot be suspicious.
TEST_F(QuietConversionTest, GivesNoWarning) {
    // Each text differs from a warning case in the table in one point only. Compare the 0 passed
    // here with the 5 in constant_integer_to_pointer, and int a[4] here with char a[4] in
    // array_against_pointer_in_conditional. A message here means the warning has spread to the
    // quiet form.
    const char* quiet[] = {
        "int n;\nint *p;\np = (int*)n;",               // explicit
        "int x;\nint *p = &x;",                          // same pointer type
        "int c;\nint a[4];\nint *p;\nint *r;\nr = c ? a : p;",  // same element type
        "int f(int *p) { return 0; }\nf(0);",            // the null constant
    };
    // Every text is run on its own and gets its own pair of checks. The text is streamed with each
    // failure, so the report names which text spoke.
    for (const char* text : quiet) {
        outcome_t outcome = run(text);
        // Status 0 means the text both compiled and ran.
        EXPECT_EQ(outcome.status, 0) << text << "\n" << outcome.messages;
        // This is stricter than looking for the absence of one warning: any message at all, of any
        // kind, fails the text.
        EXPECT_EQ(outcome.messages, "") << text;
    }
}

}  // namespace
