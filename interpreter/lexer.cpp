// The lexer's reading of characters and lines, the token ring, identifiers
// and operators.
#include "interpreter/lexer.h"

#include <cstring>

#include "interpreter/preprocessor.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"

namespace interp {

// The one list of keywords and their codes, in the header's search order; the hash index below
// points into it rather than copying it.
const keyword_t lexer_keywords[] = {
    {"__longjmp", token_longjmp}, {"__setjmp", token_setjmp}, {"auto", token_auto},
    {"break", token_break},       {"case", token_case},       {"char", token_char},
    {"const", token_const},       {"continue", token_continue}, {"default", token_default},
    {"do", token_do},             {"double", token_double},   {"else", token_else},
    {"enum", token_enum},         {"extern", token_extern},   {"float", token_float},
    {"for", token_for},           {"goto", token_goto},       {"if", token_if},
    {"int", token_int},           {"long", token_long},       {"register", token_register},
    {"return", token_return},     {"safe", token_safe},       {"short", token_short},
    {"signed", token_signed},     {"sizeof", token_sizeof},   {"static", token_static},
    {"struct", token_struct},     {"switch", token_switch},   {"typedef", token_typedef},
    {"union", token_union},       {"unsigned", token_unsigned}, {"unsafe", token_unsafe},
    {"void", token_void},         {"volatile", token_volatile}, {"while", token_while},
};
const int lexer_keyword_count = int(sizeof lexer_keywords / sizeof lexer_keywords[0]);

namespace {

// The keywords by hash: every identifier is looked up, and most are not
// keywords, so one or two probes replace the walk of the list. Built once
// from the list, which stays the one place keywords are named.
const int keyword_slots = 128;  // a power of two, over three times the keywords

// Each slot points at a keyword_t in lexer_keywords or is null; a null slot ends a probe.
struct keyword_index_t {
    const keyword_t* slots[keyword_slots];
};

// Hashes on the first byte, the last byte and the length only, so no lookup reads the middle of a
// name: for "int", (105*31 + 116*7 + 3*3) & 127 = 4076 & 127 = 108. The length must be at least 1.
int keyword_hash(const char* text, size_t length) {
    unsigned char first = static_cast<unsigned char>(text[0]);
    unsigned char last = static_cast<unsigned char>(text[length - 1]);
    return int((first * 31u + last * 7u + length * 3u) & (keyword_slots - 1));
}

// Uses linear probing: a keyword whose slot is taken goes to the next free one, wrapping at 128.
// With 36 keywords in 128 slots some slot stays null, which is what ends every lookup loop.
keyword_index_t build_keyword_index() {
    keyword_index_t index = {};
    for (int i = 0; i < lexer_keyword_count; ++i) {
        int slot = keyword_hash(lexer_keywords[i].name, strlen(lexer_keywords[i].name));
        while (index.slots[slot])
            slot = (slot + 1) & (keyword_slots - 1);
        index.slots[slot] = &lexer_keywords[i];
    }
    return index;
}

// Built on first use, so that no other start-up code can find it empty.
const keyword_index_t& keyword_index() {
    static const keyword_index_t index = build_keyword_index();
    return index;
}

// Stands in for a line when no text is given or a text has ended: lexer_get_char sees the end
// marker at once and returns 0 however often it is asked.
const char empty_line[] = {end_of_text_marker, '\0'};

// The lexer's state is single and file-wide: start_lexer resets it, and line, position and
// token_start always refer to the line text being read.
const char* line = empty_line;
size_t position = 0;
size_t token_start = 0;
// line_counter counts from 1 and rises with each newline character met within the current line
// text. line_base is that text's first line number, so lexer_line gives line_base + line_counter -
// 1.
int line_counter = 1;
int line_base = 0;
// While true, lexer_get_char stops at the end of the line text instead of fetching the next one,
// so a token never runs across lines.
bool reading_token = false;

// Holds the last three tokens read. ring_index is the slot the next token goes into, can_retract
// is how many may be taken back, and retracted is how many taken back are still to be handed out
// again.
token_t ring[3];
int ring_index = 0;
int can_retract = 0;
int retracted = 0;
const token_t* current = &ring[0];

bool is_identifier_start(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool is_identifier_char(int c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }

// The end of a text stays on the line of the text's last token: once the
// text's input is closed, the preprocessor counts the lines of the input
// below it, which are no line of the text.
void use_line(const char* text) {
    bool ends_text = !text || text[0] == end_of_text_marker;
    // Computed before line_counter is reset below, since it needs the old count.
    int ended_on = line_base + line_counter - 1;
    line = text ? text : empty_line;
    position = 0;
    token_start = 0;
    line_counter = 1;
    // A new text takes its base from the preprocessor. An ended text keeps its last line: base 40
    // with counter 3 leaves 42.
    line_base = ends_text ? ended_on : preprocessor_line();
}

int read_identifier(int first, token_t* token) {
    char text[token_text_size + 1];
    int length = 0;
    int c = first;
    while (is_identifier_char(c)) {
        // Characters past the buffer are counted but not stored; because max_identifier_length is
        // below token_text_size, any identifier that reaches the terminator below fits.
        if (length < token_text_size)
            text[length] = char(c);
        ++length;
        c = lexer_get_char();
    }
    lexer_unget_char(c);
    // A 65-character name is consumed whole and then refused, yielding token_end.
    if (length > max_identifier_length) {
        script_error("Identifier is too large");
        return token_end;
    }
    text[length] = '\0';
    // Keywords are matched before the symbol table is asked, so they never enter it.
    int keyword = lexer_keyword_code(text, size_t(length));
    if (keyword)
        return keyword;
    // An unknown name is entered as undeclared, so each identifier token carries a symbol; typedef
    // storage turns it into a typedef name token.
    symbol_t* symbol = lookup_symbol(current_namespace(), text);
    if (!symbol)
        symbol = insert_symbol(current_namespace(), text, type_code_undeclared);
    if (!symbol) {
        script_error("Out of memory");
        return token_end;
    }
    token->symbol = symbol;
    return (symbol->storage_class & storage_typedef) ? token_typedef_name : token_identifier;
}

// c followed by '=' gives `with_equals`, else `alone`.
int with_equals(int alone, int with) {
    int c = lexer_get_char();
    if (c == '=')
        return with;
    lexer_unget_char(c);
    return alone;
}

// The rest of the line after //.
int skip_line_comment() {
    while (lexer_get_char() != 0) {
    }
    return token_line_comment;
}

int read_shift(int first) {
    int code = first == '<' ? token_shift_left : token_shift_right;
    int c = lexer_get_char();
    while (c == '<' || c == '>')
        c = lexer_get_char();
    if (c == '=')
        return first == '<' ? token_shift_left_assign : token_shift_right_assign;
    lexer_unget_char(c);
    return code;
}

// c is always read ahead; each branch that does not use it puts it back, either directly or before
// with_equals reads it again.
int read_operator(int first) {
    int c = lexer_get_char();
    switch (first) {
    case '+':
        if (c == '+') return token_increment;
        if (c == '=') return token_add_assign;
        break;
    case '-':
        if (c == '-') return token_decrement;
        if (c == '>') return token_arrow;
        if (c == '=') return token_sub_assign;
        break;
    case '<':
        if (c == '<') return read_shift('<');
        if (c == '=') return token_less_equal;
        lexer_unget_char(c);
        return token_less;
    case '>':
        if (c == '>') return read_shift('>');
        if (c == '=') return token_greater_equal;
        lexer_unget_char(c);
        return token_greater;
    case '&':
        if (c == '&') return token_and;
        if (c == '=') return token_and_assign;
        lexer_unget_char(c);
        return token_bit_and;
    case '|':
        if (c == '|') return token_or;
        if (c == '=') return token_or_assign;
        lexer_unget_char(c);
        return token_bit_or;
    case '^':
        lexer_unget_char(c);
        return with_equals(token_bit_xor, token_xor_assign);
    case '!':
        lexer_unget_char(c);
        return with_equals(token_not, token_not_equal);
    case '=':
        lexer_unget_char(c);
        return with_equals(token_assign, token_equal);
    case '*':
        lexer_unget_char(c);
        return with_equals('*', token_mul_assign);
    case '/':
        if (c == '/') return skip_line_comment();
        lexer_unget_char(c);
        return with_equals('/', token_div_assign);
    case '%':
        lexer_unget_char(c);
        return with_equals('%', token_mod_assign);
    default:
        break;
    }
    // One-character operators and any other byte return their own code, masked to a byte.
    lexer_unget_char(c);
    return first & 0xFF;
}

int read_token(token_t* token) {
    memset(token, 0, sizeof *token);
    // Cleared so that skipping blanks and newlines may cross into the following preprocessed
    // lines.
    reading_token = false;
    int c;
    for (;;) {
        c = lexer_get_char();
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\n') {
            line_counter++;
            continue;
        }
        break;
    }
    if (c == 0)
        return token->code = token_end;
    // From here to lexer_end_token the token cannot extend past the current line text.
    lexer_begin_token();
    int code;
    if (is_identifier_start(c)) {
        code = read_identifier(c, token);
    } else if (c >= '0' && c <= '9') {
        code = lex_number(c, token);
    } else if (c == '.') {
        int next = lexer_get_char();
        lexer_unget_char(next);
        // A dot followed by a digit starts a number such as .5; otherwise it is the member
        // operator. The peeked character is put back either way.
        code = next >= '0' && next <= '9' ? lex_number(c, token) : '.';
    } else if (c == '"') {
        code = lex_string(token);
    } else if (c == '\'') {
        code = lex_character(token);
    } else {
        code = read_operator(c);
    }
    lexer_end_token();
    // Instructions emitted from here on carry the token's line.
    set_emit_line(unsigned(lexer_line()));
    return token->code = code;
}

}  // namespace

// Null or empty text is no keyword. The probe ends at the first null slot, and comparing first
// bytes before strcmp skips most mismatches cheaply.
int lexer_keyword_code(const char* text, size_t length) {
    if (!text || length == 0)
        return 0;
    const keyword_index_t& index = keyword_index();
    for (int slot = keyword_hash(text, length); index.slots[slot]; slot = (slot + 1) & (keyword_slots - 1)) {
        const keyword_t* keyword = index.slots[slot];
        if (keyword->name[0] == text[0] && strcmp(keyword->name, text) == 0)
            return keyword->code;
    }
    return 0;
}

void lexer_begin_token() {
    reading_token = true;
    // The token's first character has already been read, so the token starts one position back.
    token_start = position ? position - 1 : 0;
}

void lexer_end_token() { reading_token = false; }

void start_lexer(const char* text) {
    // An empty text ends on its first line.
    line_base = 1;
    line_counter = 1;
    use_line(text);
    reading_token = false;
    ring_index = 0;
    can_retract = 0;
    retracted = 0;
    memset(ring, 0, sizeof ring);
    current = &ring[0];
}

int lexer_get_char() {
    for (;;) {
        // Reads through unsigned char so a high byte is not confused with the marker or with 0 by
        // its sign, then hands it back as a signed char value.
        unsigned char c = static_cast<unsigned char>(line[position]);
        // The end marker is not stepped over, so every later call returns 0 again.
        if (c == static_cast<unsigned char>(end_of_text_marker))
            return 0;
        if (c != 0) {
            ++position;
            return static_cast<signed char>(c);
        }
        // At the end of a line text, a token in progress reads 0; otherwise the next preprocessed
        // line replaces the text and reading goes on.
        if (reading_token)
            return 0;
        use_line(next_preprocessed_line());
    }
}

void lexer_unget_char(int c) {
    // A 0 consumed nothing, and at position 0 the previous character belonged to a line text
    // already replaced, so neither can be put back.
    if (c == 0 || position == 0)
        return;
    --position;
    // Keeps token_start at or before the read position when a token's first character is put back.
    if (token_start > position)
        token_start = position;
}

int next_token() {
    token_t* token = &ring[ring_index];
    // A token that was taken back is still in this slot, so it is returned again without reading.
    if (retracted > 0)
        retracted--;
    else
        read_token(token);
    ring_index = (ring_index + 1) % 3;
    // Capped at three, the ring's size: older tokens have been overwritten.
    if (can_retract < 3)
        can_retract++;
    current = token;
    return token->code;
}

void retract_token() {
    if (can_retract <= 0)
        return;
    can_retract--;
    retracted++;
    // Steps back one slot modulo 3, from 0 to 2 for example, so next_token next returns the slot
    // it last filled.
    ring_index = (ring_index + 2) % 3;
}

const token_t* current_token() { return current; }

int lexer_line() { return line_base + line_counter - 1; }

}  // namespace interp
