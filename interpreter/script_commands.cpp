// Interactive commands (see script_commands.h).
#include "interpreter/script_commands.h"

#include <cstdio>
#include <unordered_map>

#include "interpreter/lexer.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

// Handlers by the index a command symbol holds as its value: a symbol's value
// is a 32-bit word, too small for a host address.
const int max_commands = 16;
command_handler_t handlers[max_commands];
int handler_count = 0;

// Longest word read_command_word keeps.
const int command_word_size = 1024;
char command_word[command_word_size];

int next_significant_token() {
    int token;
    do {
        token = next_token();
    } while (token == token_line_comment);
    return token;
}

bool is_placeholder(const symbol_t* symbol) {
    return symbol && type_code(symbol->type) == type_code_undeclared;
}

bool is_integer_constant(int token) {
    return token == token_int_constant || token == token_uint_constant || token == token_long_constant ||
           token == token_ulong_constant;
}

bool is_name(int token) {
    return token == token_identifier || token == token_typedef_name;
}

bool is_struct_node(const type_node_t* node) {
    return node->code == type_code_struct || node->code == type_code_union;
}

bool chain_holds(const type_node_t* chain, const type_node_t* node) {
    for (; chain; chain = chain->next)
        if (chain == node)
            return true;
    return false;
}

// Structures nest only so deep in member lists searched for a borrower.
const int max_member_depth = 8;

// Type nodes looked at by borrower searches (see borrower_search_steps).
uint64_t search_steps = 0;

// One search for a borrower: what it looks for, and the structures whose
// members it has searched without finding one, each with the shallowest
// depth it searched them at. Many symbols share one structure type (an
// actor variable per actor name): its members are searched once a walk,
// not once per symbol.
struct borrower_search_t {
    const type_node_t* removed_chain;
    const void* info;
    std::unordered_map<const void*, int> searched;
};

// A node of the chain, or of the member types of structures it reaches, that
// borrows `info`; null when none. Members of `info` itself are passed over:
// a structure cannot own its own description.
type_node_t* borrower_in_chain(type_node_t* chain, borrower_search_t& search, int depth) {
    for (type_node_t* node = chain; node; node = node->next) {
        search_steps++;
        if (!is_struct_node(node) || chain_holds(search.removed_chain, node))
            continue;
        if (node->borrowed && node->data == search.info)
            return node;
        const struct_info_t* members = static_cast<const struct_info_t*>(node->data);
        if (!members || node->data == search.info || depth >= max_member_depth || !members->member_types)
            continue;
        // Searched as deep or deeper already: nothing there.
        auto known = search.searched.find(members);
        if (known != search.searched.end() && known->second <= depth)
            continue;
        for (uint32_t i = 0; i < members->member_count; i++)
            if (type_node_t* found = borrower_in_chain(members->member_types[i], search, depth + 1))
                return found;
        search.searched[members] = depth;
    }
    return nullptr;
}

// A node of another symbol's type (or of a structure member it reaches) that
// borrows `info`, or null.
type_node_t* find_borrower(const type_node_t* removed_chain, const void* info) {
    borrower_search_t search{removed_chain, info, {}};
    for (int bucket = 0; bucket < symbol_bucket_count; bucket++)
        for (symbol_t* symbol = symbol_bucket(bucket); symbol; symbol = symbol->next)
            if (type_node_t* found = borrower_in_chain(symbol->type, search, 0))
                return found;
    return nullptr;
}

// One item of ":rm": a memory item number or a name.
void remove_item(int token) {
    const token_t* current = current_token();
    if (is_integer_constant(token)) {
        long item = current->value.lval;
        if (block_mark_of_item(uint32_t(item)) == tracked_mark_leak)
            free_item(uint32_t(item));
        else
            script_error("Memory item %ld is not a leak\n", item);
        return;
    }
    if (!is_name(token)) {
        script_error("UnExpected input to rm");
        return;
    }
    symbol_t* symbol = current->symbol;
    if (is_placeholder(symbol)) {
        char name[max_identifier_length + 1];
        snprintf(name, sizeof name, "%s", symbol->name);
        delete_symbol(symbol);
        symbol = lookup_symbol(namespace_tags, name);
        if (!symbol) {
            script_error("Unknown identifier %s", name);
            return;
        }
    }
    transfer_shared_structures(symbol->type);
    delete_symbol(symbol);
}

}  // namespace

symbol_t* add_command(const char* name, command_handler_t handler) {
    if (!name || !handler)
        return nullptr;
    symbol_t* symbol = lookup_symbol(namespace_commands, name);
    int index = -1;
    if (symbol && type_code(symbol->type) == type_code_command)
        index = symbol->value.ival;
    if (index < 0 || index >= handler_count) {
        if (handler_count == max_commands)
            return nullptr;
        index = handler_count++;
    }
    if (!symbol)
        symbol = insert_symbol(namespace_commands, name, type_code_command);
    if (!symbol)
        return nullptr;
    set_type_code(type_code_command, symbol->type);
    handlers[index] = handler;
    symbol->value.ival = index;
    symbol->level = 1;
    order_symbol_by_level(symbol);
    return symbol;
}

void register_script_commands() {
    symbol_t* existing = lookup_symbol(namespace_commands, "rm");
    if (!existing || type_code(existing->type) != type_code_command)
        add_command("rm", rm_command);
}

void run_command_item() {
    int outer_namespace = current_namespace();
    set_current_namespace(namespace_commands);
    int token = next_significant_token();
    const token_t* current = current_token();
    if (token == '-') {
        include_path_command();
    } else if (is_name(token) && type_code(current->symbol->type) == type_code_command) {
        int index = current->symbol->value.ival;
        if (index >= 0 && index < handler_count)
            handlers[index]();
    } else if (is_name(token)) {
        if (is_placeholder(current->symbol))
            delete_symbol(current->symbol);
        script_error("Unknown command");
    } else {
        script_error("Expected an command");
    }
    set_current_namespace(outer_namespace);
}

void write_help_hint() {
    fputs("\t If you want help, enter :help\n", stdout);
    fputs("\n", stdout);
}

int rm_command() {
    int outer_namespace = current_namespace();
    set_current_namespace(namespace_ordinary);
    int token;
    do {
        remove_item(next_significant_token());
        token = next_significant_token();
    } while (token == ',');
    retract_token();
    set_current_namespace(outer_namespace);
    return 1;
}

int include_path_command() {
    int token = next_significant_token();
    if (!is_name(token)) {
        script_error("Expected command switch");
        return 0;
    }
    symbol_t* symbol = current_token()->symbol;
    char letter = symbol->name[0];
    if (is_placeholder(symbol))
        delete_symbol(symbol);
    const char* word = read_command_word();
    switch (letter) {
    case 'L':
        print_include_paths();
        break;
    case 'R':
        if (!*word || !remove_include_path(word))
            script_warning("Failed to remove path");
        break;
    case 'I':
        if (!*word || !add_include_path(word))
            script_warning("Failed to add path");
        break;
    default:
        script_error("Unknown command switch");
        return 0;
    }
    return 1;
}

const char* read_command_word() {
    // Read as one token: the lexer then stops at the end of the line instead
    // of going on to the next one.
    lexer_begin_token();
    int c = lexer_get_char();
    while (c == ' ' || c == '\t')
        c = lexer_get_char();
    int length = 0;
    while (c != 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        if (c == '\\') {
            c = lexer_get_char();
            if (c == 0)
                break;
        }
        if (length < command_word_size - 1)
            command_word[length++] = char(c);
        c = lexer_get_char();
    }
    if (c != 0)
        lexer_unget_char(c);
    lexer_end_token();
    command_word[length] = '\0';
    return command_word;
}

uint64_t borrower_search_steps() { return search_steps; }

void transfer_shared_structures(type_node_t* chain) {
    for (type_node_t* node = chain; node; node = node->next) {
        if (!is_struct_node(node) || node->borrowed || !node->data)
            continue;
        type_node_t* borrower = find_borrower(chain, node->data);
        if (!borrower)
            continue;
        borrower->borrowed = 0;
        node->borrowed = 1;
    }
}

int is_function_type(int code) {
    return code == type_code_function || code == type_code_declared_function || code == type_code_builtin;
}

int is_not_function_type(int code) {
    return !is_function_type(code);
}

}  // namespace interp
