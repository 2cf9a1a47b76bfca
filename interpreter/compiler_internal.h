// Shared between the compiler's files: the operand record, the function
// information record and the helpers that emit and type operands.
#ifndef TVK_INTERPRETER_COMPILER_INTERNAL_H
#define TVK_INTERPRETER_COMPILER_INTERNAL_H

#include <cstdint>

#include "interpreter/code_block.h"
#include "interpreter/symbol_table.h"
#include "interpreter/type_model.h"

namespace interp {

// What an operand holds once its code has run.
enum operand_kind_t {
    operand_none = 0,   // nothing (void, or an error already reported)
    operand_constant,   // no code: the value field holds it
    operand_value,      // the value is in the top cell
    operand_variable,   // a named variable, not loaded yet
    operand_address,    // the top cell holds the object's address
    operand_function,   // a script function (symbol), not loaded yet
    operand_builtin     // a host builtin (handle), not loaded yet
};

struct operand_t {
    code_t code;          // computes the operand into the top cell
    type_node_t* type;    // owned chain
    int kind;
    val_t value;          // constants; builtins: the handle in uival
    symbol_t* symbol;     // named operands
    int string_length;    // string literals: length, else -1
    symbol_t* addressed;  // the variable whose address this is (`&x`)
};

// Data of a function type node.
struct func_info_t {
    int param_count;
    type_node_t** params;   // owned chains
    int varargs;            // "()" or a trailing "..."
    uint32_t handle;        // the script function's handle (0 until needed),
                            // or the host builtin's when `builtin` is set
    int builtin;            // a prototype given to a registered builtin
    uint32_t* literals;     // string literals the body refers to (script
    int literal_count;      // addresses), freed with the function
    char* comment;          // first comment of the body, or null (its
                            // callback stub is kept by its handle, see
                            // callback_stub.h)
    int declared_in_block;  // first declared by a prototype inside a function:
                            // calls compiled there rely on its type
};

// The comment hook's receiver while a function body is compiled: keeps the
// first comment of the body with the function.
void store_function_comment(const char* text);

// Takes a string literal the lexer made (its checked pointer): inside a
// function body it becomes the function's; elsewhere it is interned in the
// environment's string table, so that it outlives the top-level code.
val_t keep_string_literal(val_t literal);
// Frees a literal the lexer made that nobody took.
void drop_string_literal(val_t literal);

// A double narrowed to float; beyond float's range it becomes an infinity
// (the conversion itself would be undefined).
inline float narrow_to_float(double value) {
    if (value > 3.4028234663852886e38)
        return __builtin_inff();
    if (value < -3.4028234663852886e38)
        return -__builtin_inff();
    return float(value);
}

// Type helpers.
inline int code_of(const type_node_t* t) { return type_code(t); }
inline type_node_t* type_next(const type_node_t* t) { return t ? t->next : nullptr; }
inline bool is_integer_code(int c) { return c >= type_code_char && c <= type_code_longlong; }
inline bool is_arith_code(int c) { return c >= type_code_char && c <= type_code_double; }
inline bool is_double_code(int c) { return c == type_code_float || c == type_code_double; }
inline bool is_pointer_code(int c) { return c == type_code_pointer || c == type_code_array; }
inline bool is_aggregate_code(int c) { return c == type_code_struct || c == type_code_union; }
inline bool is_function_code(int c) {
    return c == type_code_function || c == type_code_declared_function || c == type_code_builtin;
}
func_info_t* function_info(const type_node_t* t);
// make_type that gives `next` back when the new node cannot be had, so that
// a short memory never leaks the rest of a chain (type nodes survive
// roll-backs).
inline type_node_t* wrap_type(int code, type_node_t* next) {
    type_node_t* node = make_type(code, next);
    if (!node)
        free_type_chain(next);
    return node;
}

// Operand life.
void clear_operand(operand_t* o);
void release_operand(operand_t* o);
void set_operand_type(operand_t* o, type_node_t* type);
// Appends the source's code to the destination's and releases the source
// (the destination keeps its type, or takes the source's when it has none).
void append_expression(operand_t* destination, operand_t* source);
void swap_expression_records(operand_t* first, operand_t* second);

// append_code_and_free that, when the destination cannot grow, still
// releases what the source's instructions own (switch tables, type
// handles), and reports the shortage.
int join_code(code_t* destination, code_t* source);
void emit(code_t* code, unsigned opcode, int32_t value = 0, int ext = 0);
void emit_value(code_t* code, unsigned opcode, val_t value, int ext = 0);
// A pointer to the aggregate of `size` bytes at `offset` in the frame's
// aggregate area (the area's cell is filled in when the frame is complete).
void emit_aggregate_pointer(code_t* code, uint32_t offset, uint32_t size);

// Expression typing.
void emit_operand(operand_t* o);
// An emitted value as C passes it to `...`: a narrow integer as an int, a
// float as a double.
void promote_argument(operand_t* o);
// The handle that calls of a script function name (0: none, a call reports
// the missing function).
uint32_t script_function_handle(const symbol_t* symbol, func_info_t* info);
void cast_operand(operand_t* o, const type_node_t* target, int explicit_cast);
// The same for the right side of an assignment (`assigning` 1): dropping the
// pointed-to object's const is then reported as the assignment's fault.
void cast_operand_as(operand_t* o, const type_node_t* target, int explicit_cast, int assigning);
// 1 when a pointer of type `from` converted to `to` would let its object be
// written although `from` points to it as const.
int drops_pointed_const(const type_node_t* from, const type_node_t* to);
int binary_operation(int op, operand_t* left, operand_t* right);
// The type code an arithmetic operation on operands of these type codes
// gives (the usual arithmetic conversions).
int arithmetic_result_code(int left, int right);
void unary_operator(operand_t* o, int op);
void emit_assign(operand_t* target, operand_t* value, int op);
void emit_incdec(operand_t* o, int op, int postfix);
void emit_condition_jump(operand_t* o, int jump_if_true);
void address_of(operand_t* o);
void dereference(operand_t* o);
int is_local_symbol(const symbol_t* s);
char* type_to_text(const type_node_t* type, char* buffer);

// Parser entry points used across files.
int parse_assignment(operand_t* o);
int parse_expression(operand_t* o);
int parse_conditional(operand_t* o);
int compile_declaration(code_t* out);
// A declaration where a statement was expected: reported with the name of
// the object it declares, and compiled all the same.
int compile_misplaced_declaration(code_t* out);
// The type model's hooks for function types (freeing, comparing, printing
// their parameter records), installed before every text.
void install_declaration_hooks();
int compile_type_name(type_node_t** type);
int starts_declaration(int token);
int parse_statement(code_t* out);
int compile_function_body(symbol_t* function, code_t* body);
// Frees the function types written out in casts of the item just compiled
// (the copies its operands made borrow their parameter records).
void release_cast_types();

// The global cell a symbol names, or a scratch cell when it has none (a
// failed cell allocation, already reported): writes never land outside the
// cell table.
val_t* symbol_global_cell(const symbol_t* s);

// Parser state shared by the files.
struct compiler_state_t {
    int level;               // 1 at file level
    int in_function;         // compiling a function body
    symbol_t* function;      // the function being defined
    int local_cells;         // local cells in use in the current frame
    int max_local_cells;
    int aggregate_size;      // running size of the frame's aggregate area
    int max_aggregate_size;
    int loop_depth;
    int switch_depth;
};
extern compiler_state_t compiler;

// Tokens.
int next_code();     // next token, line comments skipped
void give_back();    // retract the last token
int expect(int code, const char* text);

}  // namespace interp

#endif
