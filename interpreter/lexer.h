// The lexer: turns the preprocessor's lines into tokens for the compiler.
// Keywords, identifiers (looked up in the symbol table as they are read, and
// entered as undeclared when unknown), integer, floating, character and
// string constants, and operators. A ring of three token records lets the
// parser take back up to three tokens.
//
// Only string literals allocate: their text is a block in script memory,
// where the compiled code and scripts can read it; it belongs to whoever
// takes the token's value.
//
// Main thread only.
#ifndef TVK_INTERPRETER_LEXER_H
#define TVK_INTERPRETER_LEXER_H

#include <cstddef>
#include <cstdint>

#include "interpreter/code_block.h"

namespace interp {

struct symbol_t;
struct keyword_t;

// Token codes (single characters are their own code).
enum token_code_t : int {
    token_end = 0,
    token_auto = 300,
    token_break = 301,
    token_case = 302,
    token_char = 303,
    token_const = 304,
    token_continue = 305,
    token_default = 306,
    token_do = 307,
    token_double = 308,
    token_longjmp = 309,
    token_setjmp = 310,
    token_else = 311,
    token_enum = 312,
    token_extern = 313,
    token_float = 314,
    token_for = 315,
    token_goto = 316,
    token_if = 318,
    token_int = 319,
    token_long = 320,
    token_register = 321,
    token_return = 322,
    token_safe = 323,
    token_short = 324,
    token_signed = 325,
    token_sizeof = 326,
    token_static = 327,
    token_struct = 328,
    token_switch = 329,
    token_typedef = 330,
    token_union = 331,
    token_unsigned = 332,
    token_unsafe = 333,
    token_void = 334,
    token_volatile = 335,
    token_while = 336,
    token_hex_form = 351,     // internal: never reaches the parser
    token_octal_form = 352,   // internal
    token_string = 353,
    token_character = 354,
    token_int_constant = 358,
    token_uint_constant = 359,
    token_long_constant = 360,
    token_ulong_constant = 361,
    token_float_constant = 362,
    token_double_constant = 363,
    token_identifier = 364,
    token_typedef_name = 365,
    token_increment = 367,
    token_decrement = 368,
    token_arrow = 369,
    token_shift_left = 370,
    token_shift_right = 371,
    token_less = 374,
    token_less_equal = 375,
    token_equal = 376,
    token_not_equal = 377,
    token_greater = 378,
    token_greater_equal = 379,
    token_or = 380,
    token_bit_or = 381,
    token_bit_xor = 382,
    token_and = 383,
    token_bit_and = 384,
    token_not = 386,
    token_assign = 388,
    token_add_assign = 389,
    token_sub_assign = 390,
    token_mul_assign = 391,
    token_div_assign = 392,
    token_mod_assign = 393,
    token_shift_right_assign = 394,
    token_shift_left_assign = 395,
    token_and_assign = 396,
    token_or_assign = 397,
    token_xor_assign = 398,
    token_line_comment = 399
};

// One token: the code first and the value after it, the shape of the
// compiler's operand record. Identifiers carry their symbol.
struct token_t {
    int code;
    val_t value;       // ival, dval, or the string literal's checked pointer
    symbol_t* symbol;  // identifiers and typedef names
};

// The 36 keywords, in the order they are searched.
extern const keyword_t lexer_keywords[];
extern const int lexer_keyword_count;
// The code of the keyword `text` (of `length` characters, zero-terminated),
// or 0: the same answer as find_keyword_code on lexer_keywords, by hash.
int lexer_keyword_code(const char* text, size_t length);

// The longest identifier; one more character is refused.
const int max_identifier_length = 64;
// Characters of a number or identifier the token text buffer holds.
const int token_text_size = 131;

void start_lexer(const char* text);
int lexer_get_char();
void lexer_unget_char(int c);
int next_token();
void retract_token();
const token_t* current_token();
int read_escape(int c);
// 1 when the character last read through read_escape came from an escape.
int escape_flag();
// The line messages give for the current token.
int lexer_line();
// How many integer constants were refused as too large ("Value is too
// large") so far; such a constant goes on with its low 32 bits. A reader
// that must not build anything of a cut value (an array's size) compares
// the count before and after its expression.
uint32_t oversized_constant_count();

// Internal to the lexer's files: readers of constants, called with the
// first character already read. Each fills the token and returns its code.
int lex_number(int first, token_t* token);
int lex_character(token_t* token);
int lex_string(token_t* token);
// The start of the token being read follows the read position.
void lexer_begin_token();
void lexer_end_token();

}  // namespace interp

#endif
