// The declaration compiler: specifiers, declarators, structures, enums,
// storage, initialisers, `@` bindings and function definitions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/callback_stub.h"
#include "interpreter/compiler_internal.h"
#include "interpreter/initialiser_image.h"
#include "interpreter/lexer.h"
#include "interpreter/name_index.h"
#include "interpreter/nesting_guard.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

namespace {

struct specifiers_t {
    type_node_t* type;   // owned
    int storage;
};

bool is_specifier_token(int token) {
    switch (token) {
    case token_auto: case token_static: case token_register: case token_typedef: case token_extern:
    case token_char: case token_int: case token_float: case token_double: case token_void:
    case token_short: case token_long: case token_signed: case token_unsigned: case token_const:
    case token_volatile: case token_enum: case token_struct: case token_union: case token_typedef_name:
        return true;
    default:
        return false;
    }
}

// The text of a token as written, for messages that quote it: names,
// keywords and one-character tokens (other tokens give nothing).
std::string token_spelling(const token_t* token) {
    if ((token->code == token_identifier || token->code == token_typedef_name) && token->symbol)
        return token->symbol->name;
    for (int i = 0; i < lexer_keyword_count; ++i)
        if (lexer_keywords[i].code == token->code)
            return lexer_keywords[i].name;
    if (token->code > 0 && token->code < 256)
        return std::string(1, char(token->code));
    return "";
}

uint32_t round_up(uint32_t offset, uint32_t alignment) {
    return alignment ? (offset + alignment - 1) & ~(alignment - 1) : offset;
}

int parse_constant_int(const char* message, bool* ok) {
    operand_t o;
    clear_operand(&o);
    parse_conditional(&o);
    int code = code_of(o.type);
    int value = 0;
    *ok = o.kind == operand_constant && !o.code.count && is_integer_code(code);
    if (*ok)
        value = o.value.ival;
    else
        script_error("%s", message);
    release_operand(&o);
    return value;
}

type_node_t* parse_declarator(type_node_t* base, symbol_t** name, int abstract);
// Where specifiers are read: a declaration of objects (whose names belong
// to the current level), a parameter, or elsewhere (members, type names).
enum specifiers_context_t { specifiers_elsewhere, specifiers_declaration, specifiers_parameter };
int parse_specifiers(int first, specifiers_t* out, int context = specifiers_elsewhere);

void parse_enum_body() {
    int value = 0;
    for (;;) {
        int token = next_code();
        if (token == '}')
            return;
        if (token != token_identifier) {
            script_error("Expected identifier in enumeration");
            give_back();
            return;
        }
        symbol_t* s = current_token()->symbol;
        bool refused = false;
        if (code_of(s->type) != type_code_undeclared && s->level == compiler.level) {
            // The name keeps what it was declared as; the constant is read
            // and counted all the same.
            script_error(" Redeclaration of parameter `%s'\n", s->name);
            refused = true;
        } else if (code_of(s->type) != type_code_undeclared) {
            s = insert_symbol(namespace_ordinary, s->name, type_code_int);
            if (!s)
                return;
        }
        if (next_code() == token_assign) {
            bool ok;
            value = parse_constant_int("Assignment must be constant", &ok);
        } else {
            give_back();
        }
        if (!refused) {
            set_symbol_type(s, wrap_type(type_code_int, nullptr));
            if (s->type)
                s->type->qualifiers |= qualifier_constant_value;
            s->storage_class = storage_enum_constant;
            s->level = uint16_t(compiler.level);
            s->value = int_value(value);
            order_symbol_by_level(s);
        }
        value++;
        token = next_code();
        if (token == '}')
            return;
        if (token != ',') {
            script_error("Enumeration declaration error");
            give_back();
            return;
        }
    }
}

type_node_t* parse_enum() {
    set_current_namespace(namespace_tags);
    int token = next_code();
    set_current_namespace(namespace_ordinary);
    if (token == token_identifier || token == token_typedef_name)
        token = next_code();
    if (token == '{')
        parse_enum_body();
    else
        give_back();
    return wrap_type(type_code_int, nullptr);
}

// A member array with room for one more element. Arrays grow by half again
// their length (the tracked record knows how much a block holds), so a long
// member list is not copied once per member.
void* room_for_member(void* array, uint32_t count, size_t element) {
    size_t needed = (size_t(count) + 1) * element;
    const tracked_block_t* record = array ? tracked_record_of(array) : nullptr;
    if (record && record->size >= needed)
        return array;
    return tracked_realloc(__FILE__, __LINE__, array, (size_t(count) + count / 2 + 1) * element);
}

void add_member(struct_info_t* info, type_node_t* type, const char* name, bool is_union) {
    uint32_t n = info->member_count;
    // Each array keeps its old block when it cannot grow.
    void* types = room_for_member(info->member_types, n, sizeof(type_node_t*));
    if (types)
        info->member_types = static_cast<type_node_t**>(types);
    void* names = room_for_member(info->member_names, n, sizeof(char*));
    if (names)
        info->member_names = static_cast<char**>(names);
    void* offsets = room_for_member(info->member_offsets, n, sizeof(uint32_t));
    if (offsets)
        info->member_offsets = static_cast<uint32_t*>(offsets);
    char* copied = copy_text(name);
    if (!types || !names || !offsets || !copied) {
        script_error("Out of memory");
        free_type_chain(type);
        tracked_free(__FILE__, __LINE__, copied);
        return;
    }
    uint32_t size = type_size(type), alignment = type_align(type);
    uint32_t offset = is_union ? 0 : round_up(info->size, alignment);
    // A structure is held to the sizes arrays are held to: its size must not
    // wrap to a small one that its members' offsets reach beyond.
    if (uint64_t(offset) + size > max_array_bytes) {
        script_error("Ilegal struct/union size specified (max=%ld bytes)", static_cast<long>(max_array_bytes));
        free_type_chain(type);
        tracked_free(__FILE__, __LINE__, copied);
        return;
    }
    info->member_types[n] = type;
    info->member_names[n] = copied;
    info->member_offsets[n] = offset;
    info->member_count = n + 1;
    if (alignment > info->alignment)
        info->alignment = alignment;
    if (is_union)
        info->size = size > info->size ? size : info->size;
    else
        info->size = offset + size;
}

// Calls `visit` once for every member of that name the body holds so far;
// `members` indexes the members by name (values are member numbers).
template <typename Visit>
void for_each_member_named(const struct_info_t* info, const name_index_t* members, const char* name,
                           Visit visit) {
    if (!name_index_usable(members)) {
        for (uint32_t i = 0; i < info->member_count; ++i)
            if (strcmp(info->member_names[i], name) == 0)
                visit();
        return;
    }
    name_index_find(members, name_index_hash(name), [&](uintptr_t value) {
        if (strcmp(info->member_names[value], name) == 0)
            visit();
        return false;
    });
}

void index_last_member(const struct_info_t* info, name_index_t* members, uint32_t count_before) {
    if (info->member_count > count_before)
        name_index_insert(members, name_index_hash(info->member_names[count_before]), count_before);
}

void parse_struct_members(struct_info_t* info, bool is_union, name_index_t* members);

void parse_struct_body(struct_info_t* info, bool is_union) {
    nesting_guard_t guard;
    if (guard.refused())
        return;
    // Members by name, while the body is read: the check for a repeated
    // name would otherwise walk every member before.
    name_index_t members = {};
    for (uint32_t i = 0; i < info->member_count; ++i)
        name_index_insert(&members, name_index_hash(info->member_names[i]), i);
    parse_struct_members(info, is_union, &members);
    name_index_free(&members);
    info->size = round_up(info->size, info->alignment);
    info->complete = 1;
}

void parse_struct_members(struct_info_t* info, bool is_union, name_index_t* members) {
    for (;;) {
        int token = next_code();
        if (token == '}')
            break;
        specifiers_t spec = {};
        if (!is_specifier_token(token) || !parse_specifiers(token, &spec)) {
            script_error("Struct/Union list declaration error");
            while (token != '}' && token != token_end)
                token = next_code();
            break;
        }
        for (;;) {
            symbol_t* name = nullptr;
            type_node_t* type = parse_declarator(copy_type_chain(spec.type), &name, 0);
            // The name's symbol may go with a scope closed further on.
            std::string member = name ? name->name : "";
            if (next_code() == ':') {
                script_error("Bit fields not supported");
                bool ok;
                parse_constant_int("Constant int expression needed", &ok);
            } else {
                give_back();
            }
            const char* text = member.c_str();
            for_each_member_named(info, members, text,
                                  [] { script_error("Duplication of identifier in struct/union"); });
            const struct_info_t* member_info = is_aggregate_code(code_of(type)) ? type_struct_info(type) : nullptr;
            if (is_aggregate_code(code_of(type)) && !(member_info && member_info->complete)) {
                // Not kept: a structure that held itself would have no end
                // for its initialisers to reach.
                script_error("Illegal Struct/Union member");
                free_type_chain(type);
            } else {
                if (!type_size(type))
                    script_error("Incomplete data type for struct/union member %s", text);
                uint32_t count_before = info->member_count;
                add_member(info, type, text, is_union);
                index_last_member(info, members, count_before);
            }
            token = next_code();
            if (token == ',')
                continue;
            if (token != ';') {
                script_error("Struct/Union member declaration error");
                give_back();
            }
            break;
        }
        free_type_chain(spec.type);
    }
}

std::vector<const struct_info_t*> structures_being_read;

type_node_t* parse_struct(int keyword) {
    bool is_union = keyword == token_union;
    int code = is_union ? type_code_union : type_code_struct;
    set_current_namespace(namespace_tags);
    int token = next_code();
    set_current_namespace(namespace_ordinary);
    symbol_t* tag = nullptr;
    if (token == token_identifier || token == token_typedef_name) {
        tag = current_token()->symbol;
        token = next_code();
    }
    if (tag && token != '{' && code_of(tag->type) == code)
        return (give_back(), copy_type_chain(tag->type));
    type_node_t* type = wrap_type(code, nullptr);
    struct_info_t* info = static_cast<struct_info_t*>(tracked_calloc(__FILE__, __LINE__, 1, sizeof(struct_info_t)));
    if (!type || !info) {
        script_error("Out of memory");
        tracked_free(__FILE__, __LINE__, info);
        return type;
    }
    type->data = info;
    if (tag && code_of(tag->type) == code && tag->level == compiler.level && token == '{') {
        struct_info_t* existing = type_struct_info(tag->type);
        bool reading = false;
        for (const struct_info_t* open : structures_being_read)
            reading = reading || open == existing;
        if (existing && !existing->complete && !reading) {
            // The body of a structure declared before: filled in place, so
            // that what already points to it sees it complete.
            free_type_chain(type);
            record_structure_fill(tag, existing);
            structures_being_read.push_back(existing);
            parse_struct_body(existing, is_union);
            structures_being_read.pop_back();
            return copy_type_chain(tag->type);
        }
        // A second body for a tag of this scope (perhaps inside its own
        // first body, still being read): refused, and read as untagged.
        script_error("Redefinition of struct/union %s", tag->name);
        tag = nullptr;
    }
    if (tag) {
        if (code_of(tag->type) != type_code_undeclared && tag->level != compiler.level)
            tag = insert_symbol(namespace_tags, tag->name, code);
        if (tag) {
            set_symbol_type(tag, type);
            tag->level = uint16_t(compiler.level);
            order_symbol_by_level(tag);
        }
    }
    if (token == '{' && info) {
        structures_being_read.push_back(info);
        parse_struct_body(info, is_union);
        structures_being_read.pop_back();
    } else {
        give_back();
    }
    if (tag)
        return copy_type_chain(type);
    // An untagged structure: the declarations own it through their copies;
    // a hidden tag keeps it for the scope.
    symbol_t* hidden = make_hidden_tag(code, compiler.level);
    if (hidden) {
        set_symbol_type(hidden, type);
        return copy_type_chain(type);
    }
    // Without its hidden tag nothing would own the structure once the
    // declaration frees its specifiers, while the names it declares would
    // still borrow it: it goes now, and the declaration has no type.
    script_error("Out of memory");
    free_type_chain(type);
    return nullptr;
}

struct slots_t {
    int base, size, sign, is_const, storage;
};

int parse_specifiers(int token, specifiers_t* out, int context) {
    slots_t slots = {};
    type_node_t* base = nullptr;
    int longs = 0;
    bool any = false;
    for (;; token = next_code()) {
        int* slot = nullptr;
        int value = token;
        switch (token) {
        case token_auto: value = storage_auto; slot = &slots.storage; break;
        case token_static: value = storage_static; slot = &slots.storage; break;
        case token_register: value = storage_register; slot = &slots.storage; break;
        case token_typedef: value = storage_typedef; slot = &slots.storage; break;
        case token_extern:
            script_error("The 'extern' modifier it's not allowed.\n   Try define your variable in the 'Global Code' editor\n   or in the 'Variables' panel, without 'extern' modifier.");
            value = storage_extern;
            slot = &slots.storage;
            break;
        case token_char: case token_int: case token_float: case token_double: case token_void:
            slot = &slots.base;
            break;
        case token_enum: case token_struct: case token_union:
            if (slots.base) {
                slot = &slots.base;
                break;
            }
            slots.base = token;
            base = token == token_enum ? parse_enum() : parse_struct(token);
            any = true;
            continue;
        case token_typedef_name:
            if (slots.base || slots.size || slots.sign) {
                // The name is the declarator's when it may be declared
                // again here: a typedef of another level, or a typedef.
                const symbol_t* named = current_token()->symbol;
                if (context == specifiers_declaration && named->level == compiler.level && slots.storage != storage_typedef)
                    script_error("Illegal use of typedef %s", named->name);
                give_back();
                goto done;
            }
            slots.base = token;
            base = copy_type_chain(current_token()->symbol->type);
            any = true;
            continue;
        case token_short: slot = &slots.size; break;
        case token_long:
            if (slots.size == token_long && longs == 1) {
                longs = 2;
                continue;
            }
            longs = 1;
            slot = &slots.size;
            break;
        case token_signed: case token_unsigned: slot = &slots.sign; break;
        case token_const: slots.is_const = 1; any = true; continue;
        case token_volatile: any = true; continue;
        default:
            give_back();
            goto done;
        }
        if (*slot)
            script_error("invalid specification");
        *slot = value;
        any = true;
    }
done:
    if (!any)
        return 0;
    int code = type_code_int;
    bool bad = false;
    if (slots.base == token_char)
        code = slots.sign == token_unsigned ? type_code_uchar : type_code_char;
    else if (slots.base == token_float)
        code = type_code_float;
    else if (slots.base == token_double)
        code = type_code_double;
    else if (slots.base == token_void)
        code = type_code_void;
    else if (slots.size == token_short)
        code = slots.sign == token_unsigned ? type_code_ushort : type_code_short;
    else if (slots.size == token_long)
        code = slots.sign == token_unsigned ? type_code_ulong : type_code_long;
    else if (slots.sign == token_unsigned)
        code = type_code_uint;
    if (slots.size == token_short && slots.base && slots.base != token_int) bad = true;
    if (slots.size == token_long && slots.base && slots.base != token_int && slots.base != token_double) bad = true;
    if (slots.size == token_long && slots.base == token_double) code = type_code_double;
    if (slots.sign && slots.base && slots.base != token_int && slots.base != token_char) bad = true;
    if (bad)
        script_error("invalid type specification");
    if (!base)
        base = wrap_type(code, nullptr);
    if (slots.is_const && base)
        base->qualifiers |= qualifier_read_only;
    out->type = base;
    out->storage = slots.storage;
    // A parameter's storage class has its own message.
    if (compiler.level == 1 && context != specifiers_parameter &&
        (slots.storage == storage_auto || slots.storage == storage_register))
        script_error("Illegal storage class usage");
    return 1;
}

void free_function_info(type_node_t* node) {
    func_info_t* info = static_cast<func_info_t*>(node->data);
    if (!info)
        return;
    for (int i = 0; i < info->param_count; ++i)
        free_type_chain(info->params[i]);
    tracked_free(__FILE__, __LINE__, info->params);
    for (int i = 0; i < info->literal_count; ++i)
        tracked_free(__FILE__, __LINE__, script_translate(info->literals[i], 1));
    tracked_free(__FILE__, __LINE__, info->literals);
    tracked_free(__FILE__, __LINE__, info->comment);
    if (info->handle && !info->builtin) {
        // The function's callback stub goes with it (builtins have none).
        release_callback_stub(info->handle);
        release_handle(info->handle);
    }
    tracked_free(__FILE__, __LINE__, info);
    node->data = nullptr;
}

int same_function_type(const type_node_t* a, const type_node_t* b) {
    const func_info_t* x = static_cast<const func_info_t*>(a->data);
    const func_info_t* y = static_cast<const func_info_t*>(b->data);
    if (!x || !y)
        return 0;
    if (x == y)
        return 1;
    if (!types_compatible(a->next, b->next))
        return 0;
    if (x->varargs && x->param_count == 0)
        return 1;
    if (y->varargs && y->param_count == 0)
        return 1;
    if (x->param_count != y->param_count || x->varargs != y->varargs)
        return 0;
    for (int i = 0; i < x->param_count; ++i)
        if (!types_compatible(x->params[i], y->params[i]))
            return 0;
    return 1;
}

// "int , * char , ..." : each parameter's chain, then the varargs marker.
void function_parameters_text(const type_node_t* node, char* out, size_t size) {
    const func_info_t* info = function_info(node);
    std::string text;
    for (int i = 0; info && i < info->param_count; ++i) {
        char one[160];
        if (i)
            text += ", ";
        text += type_chain_text(info->params[i], one, sizeof one);
    }
    if (info && info->varargs)
        text += info->param_count ? ", ..." : "...";
    snprintf(out, size, "%s", text.c_str());
}

// Parameter names of the function being declared, in order, for a
// definition that may follow.
std::vector<symbol_t*> last_parameter_names;

func_info_t* parse_parameters() {
    func_info_t* info = static_cast<func_info_t*>(tracked_calloc(__FILE__, __LINE__, 1, sizeof(func_info_t)));
    last_parameter_names.clear();
    if (!info) {
        script_error("Out of memory");
        return nullptr;
    }
    int token = next_code();
    if (token == ')') {
        info->varargs = 1;  // "()" takes any arguments
        return info;
    }
    std::vector<type_node_t*> params;
    std::vector<symbol_t*> names;  // a parameter's own list may nest
    for (bool first = true;; first = false) {
        if (token == '.') {
            if (next_code() != '.' || next_code() != '.')
                script_error("Expected ...");
            info->varargs = 1;
            token = next_code();
            break;
        }
        specifiers_t spec = {};
        if (token == token_identifier) {
            if (first)
                script_error("Unknown type '%s': possible old C type declaration", current_token()->symbol->name);
            else
                script_error("Unknown type '%s'", current_token()->symbol->name);
            while (token != ')' && token != token_end)
                token = next_code();
            break;
        }
        if (!is_specifier_token(token) || !parse_specifiers(token, &spec, specifiers_parameter)) {
            script_error(first ? "Syntax error" : "Parameter declaration error");
            while (token != ')' && token != token_end)
                token = next_code();
            break;
        }
        if (spec.storage && spec.storage != storage_register) {
            next_code();
            std::string after = token_spelling(current_token());
            give_back();
            script_error("Illegal storage class for parameter %s", after.c_str());
        }
        symbol_t* name = nullptr;
        type_node_t* type = parse_declarator(spec.type, &name, 1);
        // Arrays and functions are passed as pointers.
        if (code_of(type) == type_code_array)
            set_type_code(type_code_pointer, type);
        else if (is_function_code(code_of(type)))
            type = wrap_type(type_code_pointer, type);
        bool lone_void = first && code_of(type) == type_code_void && !name;
        token = next_code();
        if (lone_void && token == ')') {
            free_type_chain(type);
            break;
        }
        params.push_back(type);
        names.push_back(name);
        if (token != ',')
            break;
        token = next_code();
    }
    if (token != ')') {
        script_error("Syntax error");
        give_back();
    }
    last_parameter_names = names;
    info->param_count = int(params.size());
    if (!params.empty()) {
        info->params = static_cast<type_node_t**>(tracked_malloc(__FILE__, __LINE__, sizeof(type_node_t*) * params.size()));
        if (info->params) {
            for (size_t i = 0; i < params.size(); ++i)
                info->params[i] = params[i];
        } else {
            script_error("Out of memory");
            for (type_node_t* param : params)
                free_type_chain(param);
            info->param_count = 0;
        }
    }
    return info;
}

// Suffixes of a direct declarator: array sizes and parameter lists.
type_node_t* parse_suffixes(type_node_t* base, int abstract) {
    nesting_guard_t guard;
    if (guard.refused())
        return base;
    int token = next_code();
    if (token == '[') {
        long count = 0;
        uint32_t oversized_before = oversized_constant_count();
        if (next_code() != ']') {
            give_back();
            operand_t o;
            clear_operand(&o);
            parse_conditional(&o);
            int code = code_of(o.type);
            if (oversized_constant_count() != oversized_before)
                count = 1;  // refused already: nothing is built of the value cut to 32 bits
            else if (o.kind == operand_constant && !o.code.count && is_integer_code(code))
                count = long(o.value.ival);
            else if (!abstract)
                script_error("Constant int expression needed");
            release_operand(&o);
            expect(']', "]");
        }
        type_node_t* element = parse_suffixes(base, abstract);
        type_node_t* array = wrap_type(type_code_array, element);
        if (array)
            set_type_array_count(array, count);
        else
            script_error("Out of memory");
        return array;
    }
    if (token == '(') {
        func_info_t* info = parse_parameters();
        std::vector<symbol_t*> names = last_parameter_names;
        type_node_t* result = parse_suffixes(base, abstract);
        type_node_t* function = wrap_type(type_code_declared_function, result);
        if (!function) {
            script_error("Out of memory");
            type_node_t holder = {};
            holder.data = info;
            free_function_info(&holder);
            return nullptr;
        }
        function->data = info;
        last_parameter_names = names;
        return function;
    }
    give_back();
    return base;
}

type_node_t* parse_declarator(type_node_t* base, symbol_t** name, int abstract) {
    nesting_guard_t guard;
    if (guard.refused())
        return base;
    int token = next_code();
    bool pointer = token == '*';
    int pointers = 0;
    while (token == '*') {
        ++pointers;
        base = wrap_type(type_code_pointer, base);
        for (token = next_code();; token = next_code()) {
            if (token == token_const)
                base->qualifiers |= qualifier_read_only;
            else if (token == token_safe)
                base->qualifiers &= uint8_t(~qualifier_unsafe);
            else if (token == token_unsafe)
                base->qualifiers |= qualifier_unsafe;
            else if (token != token_volatile)
                break;
        }
    }
    // Each `*` nests the type one level deeper, as a parenthesis does.
    nesting_guard_t pointer_levels(pointers);
    if (pointer_levels.refused())
        return base;
    type_node_t* inner = nullptr;
    bool nested = false;
    // A declared function's parameters are the list next to its name: in
    // `int (*f(int a))(int c)` those of the inner declarator.
    std::vector<symbol_t*> inner_names;
    if (token == '(') {
        int next = next_code();
        give_back();
        // Without a name, `(` before `[` can only open a nested declarator:
        // a parameter list never starts with one.
        if (next == '*' || next == '(' || (next == token_identifier && !abstract) || (next == '[' && abstract)) {
            nested = true;
            // The inner declarator applies to what the suffixes make of the
            // base: build it on an empty chain and append later.
            inner = parse_declarator(nullptr, name, abstract);
            inner_names = last_parameter_names;
            expect(')', ")");
        } else {
            if (!abstract)
                script_error("Direct declarator error");
            give_back();
        }
    } else if (token == token_identifier || token == token_typedef_name) {
        if (abstract == 2)
            script_error("extraneous identifier `%s'", current_token()->symbol->name);
        *name = current_token()->symbol;
    } else {
        // A pointer declarator that names nothing (the callers report a
        // declarator that does not start at all).
        if (!abstract && pointer)
            script_error("Declarator error");
        give_back();
    }
    (void)nested;
    type_node_t* outer = parse_suffixes(base, abstract);
    if (is_function_code(code_of(inner)))
        last_parameter_names = inner_names;
    return inner ? append_type(inner, outer) : outer;
}

// Storage ----------------------------------------------------------------

// A function's address (`f` or `&f`) is a constant: its code is the one
// instruction that pushes the function's handle.
bool take_function_address(operand_t* value) {
    const instr_t* only = value->code.count == 1 ? value->code.instructions : nullptr;
    if (!only || only->opcode != op_const_pointer || code_of(value->type) != type_code_pointer ||
        !is_function_code(code_of(value->type->next)))
        return false;
    value->value = only->operand;
    value->kind = operand_constant;
    free_code_block(&value->code);
    return true;
}

void write_scalar(unsigned char* image, const type_node_t* type, operand_t* value) {
    cast_operand(value, type, 0);
    if (value->kind != operand_constant && !take_function_address(value)) {
        script_error("Expected constant expression as an initialiser");
        return;
    }
    if (value->code.count) {
        script_error("Expected constant expression as an initialiser");
        return;
    }
    uint32_t word = value->value.uival;
    switch (code_of(type)) {
    case type_code_char: case type_code_uchar: image[0] = uint8_t(word); break;
    case type_code_short: case type_code_ushort: memcpy(image, &word, 2); break;
    case type_code_float: {
        float f = narrow_to_float(value->value.dval);
        memcpy(image, &f, 4);
        break;
    }
    case type_code_double: memcpy(image, &value->value.dval, 8); break;
    case type_code_pointer:
        if (is_unsafe_pointer(type))
            memcpy(image, &value->value.p.p, 4);
        else
            memcpy(image, &value->value.p, 12);
        break;
    default:
        if (is_integer_code(code_of(type)))
            memcpy(image, &word, 4);
        else
            script_error("Unknown initialiserXXX");
    }
}

// Reads an initialiser for an object of `type` at `offset` of the image.
// `flat`: inside braces, where a nested aggregate may take a flat run.
// `outermost`: the declared object itself, the only array whose unknown
// size the list may set.
void parse_initialiser(initialiser_image_t& image, type_node_t* type, size_t offset, bool flat,
                       bool outermost = false);

void parse_array_elements(initialiser_image_t& image, type_node_t* type, size_t offset, bool braced,
                          bool outermost) {
    uint32_t element_size = type_size(type->next);
    if (!element_size) {
        script_error("Ilegal array domain in initialisation");
        return;
    }
    long count = type_array_count(type);
    bool grows = count == 0 && outermost;
    long index = 0;
    for (;;) {
        int token = next_code();
        if (token == '}') {
            // Inside braces the brace ends this array; in a flat run it ends
            // the enclosing list, whose reader takes it.
            if (!braced)
                give_back();
            break;
        }
        give_back();
        if (!grows && index >= count) {
            if (!braced)
                return;
            script_error(count == 0 ? "Illegal domain for initialisation" : "Too many initialisers");
            while (token != '}' && token != token_end)
                token = next_code();
            return;
        }
        image.extend_to(offset + size_t(index + 1) * element_size);
        parse_initialiser(image, type->next, offset + size_t(index) * element_size, true);
        index++;
        token = next_code();
        if (token == ',') {
            // A flat run that filled this array leaves the comma to the
            // enclosing list, whose next element follows it.
            if (!braced && !grows && index >= count) {
                give_back();
                return;
            }
            continue;
        }
        if (braced && token != '}') {
            script_error("Init decl list error");
            give_back();
        } else if (!braced) {
            give_back();
        }
        break;
    }
    if (grows)
        set_type_array_count(type, index);
}

void parse_struct_members(initialiser_image_t& image, type_node_t* type, size_t offset, bool braced) {
    struct_info_t* info = type_struct_info(type);
    uint32_t limit = info ? info->member_count : 0;
    if (code_of(type) == type_code_union && limit > 1)
        limit = 1;
    for (uint32_t i = 0;; ++i) {
        int token = next_code();
        if (token == '}') {
            if (!braced)
                give_back();
            return;
        }
        give_back();
        if (i >= limit) {
            if (!braced)
                return;
            script_error("Too many initialisers");
            while (token != '}' && token != token_end)
                token = next_code();
            return;
        }
        parse_initialiser(image, info->member_types[i], offset + info->member_offsets[i], true);
        token = next_code();
        if (token == ',') {
            if (!braced && i + 1 >= limit) {
                give_back();
                return;
            }
            continue;
        }
        if (braced && token != '}') {
            script_error("Init decl list error");
            give_back();
        } else if (!braced) {
            give_back();
        }
        return;
    }
}

void parse_initialiser(initialiser_image_t& image, type_node_t* type, size_t offset, bool flat,
                       bool outermost) {
    nesting_guard_t guard;
    if (guard.refused())
        return;
    int code = code_of(type);
    int token = next_code();
    if (code == type_code_array) {
        int element = code_of(type->next);
        if (token == token_string && (element == type_code_char || element == type_code_uchar)) {
            const token_t* t = current_token();
            uint32_t length = t->value.p.ep - t->value.p.sp - 1;
            const char* text = static_cast<const char*>(script_translate(t->value.p.sp, length + 1));
            long count = type_array_count(type);
            if (count == 0) {
                count = long(length) + 1;
                set_type_array_count(type, count);
            } else if (long(length) >= count) {
                script_warning("Array of chars is too long");
            }
            // The array's bytes, never its count as given: a negative or
            // oversized count is refused (and reported) by type_size.
            size_t room = type_size(type);
            size_t copied = size_t(length) + 1 < room ? size_t(length) + 1 : room;
            image.extend_to(offset + room);
            if (text)
                image.write(offset, text, copied);
            drop_string_literal(t->value);
            return;
        }
        if (token == token_string) {
            // A string fills arrays of characters only.
            script_error("Illegal initialisation");
            drop_string_literal(current_token()->value);
            return;
        }
        if (token == '{') {
            parse_array_elements(image, type, offset, true, outermost);
            return;
        }
        give_back();
        if (!flat) {
            script_error("missing { in initialisation of an array");
            return;
        }
        parse_array_elements(image, type, offset, false, false);
        return;
    }
    if (is_aggregate_code(code)) {
        if (token == '{') {
            parse_struct_members(image, type, offset, true);
            return;
        }
        give_back();
        parse_struct_members(image, type, offset, false);
        return;
    }
    bool braced = token == '{';
    if (!braced)
        give_back();
    operand_t value;
    clear_operand(&value);
    parse_assignment(&value);
    // A scalar is at most 12 bytes (a checked pointer): the buffer has room
    // for whatever write_scalar stores.
    unsigned char scalar[16] = {};
    write_scalar(scalar, type, &value);
    size_t size = type_size(type);
    image.write(offset, scalar, size < sizeof scalar ? size : sizeof scalar);
    image.extend_to(offset + size);
    release_operand(&value);
    if (braced)
        expect('}', "}");
}

// A block of script memory holding a copy of the image (zero-filled to size).
// Script blocks come zeroed, and memory never used before is not touched to
// zero it: a large object costs the machine only the pages it writes.
uint32_t make_storage(const initialiser_image_t& image, uint32_t size) {
    void* block = tracked_script_malloc_exempt(__FILE__, __LINE__, size ? size : 1);
    if (!block) {
        script_error("Out of memory");
        return 0;
    }
    image.write_over_zeros(static_cast<unsigned char*>(block), size);
    return script_address_of(block);
}

void store_variable_code(code_t* out, symbol_t* s, operand_t* value) {
    operand_t target;
    clear_operand(&target);
    target.kind = operand_variable;
    target.symbol = s;
    target.type = copy_type_chain(s->type);
    if (target.type)
        target.type->qualifiers &= uint8_t(~qualifier_read_only);  // the initialisation itself
    emit_assign(&target, value, token_assign);
    join_code(out, &target.code);
    target.code = code_t{};
    release_operand(&target);
}

symbol_t* redeclaration_error(const symbol_t* s) {
    script_error(" Redeclaration of parameter `%s'\n", s->name);
    return nullptr;
}

// A builtin's symbol: the host function's own, or the prototype given to it.
bool is_builtin_symbol(const symbol_t* s) {
    int code = code_of(s->type);
    if (code == type_code_builtin)
        return true;
    const func_info_t* info = is_function_code(code) ? function_info(s->type) : nullptr;
    return info && info->builtin;
}

// A refused definition's body is passed over whole: read as statements it
// would only report names its parameters should have declared.
void skip_function_body() {
    if (next_code() != '{') {
        give_back();
        return;
    }
    for (int depth = 1; depth > 0;) {
        int token = next_code();
        if (token == token_end) {
            give_back();
            return;
        }
        if (token == '{')
            ++depth;
        else if (token == '}')
            --depth;
    }
}

// What a file-level declaration does with a name declared before at file
// level.
enum redeclaration_t {
    redeclaration_refused,   // reported
    redeclaration_reused,    // the symbol as it is; the declaration's type goes
    redeclaration_retyped,   // the symbol took the declaration's type
    redeclaration_shadowed   // a new symbol of this source hides it
};

// Another prototype of a declared builtin becomes its type; the host
// function stays its body and the symbol stays with the source that
// declared the builtin, so removing the text that gave the prototype
// cannot take the builtin away. A body would replace the host function for
// every later script: refused.
redeclaration_t redeclare_builtin(symbol_t* s, type_node_t* type, int storage, bool body) {
    if (body) {
        script_error("Illegal redefinition of builtin function %s", s->name);
        return redeclaration_refused;
    }
    if (!is_function_code(code_of(type)) || (storage & storage_typedef)) {
        redeclaration_error(s);
        return redeclaration_refused;
    }
    script_warning("2nd prototype for builtin -> %s", s->name);
    const func_info_t* old_info = function_info(s->type);
    uint32_t handle = old_info && old_info->handle ? old_info->handle : find_script_builtin(s->name);
    set_symbol_type(s, type);
    if (func_info_t* info = function_info(type)) {
        info->builtin = 1;
        info->handle = handle;
    }
    return redeclaration_retyped;
}

// A function known only by its prototype takes a differing declaration's
// type; calls compiled against the prototype keep its handle.
redeclaration_t retype_prototype(symbol_t* s, type_node_t* type) {
    record_symbol_change(s);
    claim_symbol_for_source(s);
    func_info_t* old_info = function_info(s->type);
    func_info_t* new_info = function_info(type);
    if (old_info && new_info && !old_info->builtin) {
        new_info->handle = old_info->handle;
        old_info->handle = 0;
    }
    set_symbol_type(s, type);
    return redeclaration_retyped;
}

// A symbol an earlier text made, taken over by this one: a roll-back of this
// text gives it back its id and source.
redeclaration_t reuse_symbol(symbol_t* s) {
    record_symbol_change(s);
    claim_symbol_for_source(s);
    return redeclaration_reused;
}

redeclaration_t refuse_redeclaration(const symbol_t* s) {
    redeclaration_error(s);
    return redeclaration_refused;
}

// Symbols belong to the source (a global code, the action scripts) whose
// text declared them: a file-level name another source declared is taken
// over only where both declarations mean one object (a prototype and its
// body, a binding and its plain type), and a static name is the source's
// own.
redeclaration_t redeclare_at_file_level(symbol_t* s, type_node_t* type, int storage, bool body) {
    if (is_builtin_symbol(s))
        return redeclare_builtin(s, type, storage, body);
    int code = code_of(s->type);
    bool own = symbol_of_current_source(s) != 0;
    bool is_static = (storage & storage_static) != 0;
    bool variable = !(s->storage_class & (storage_typedef | storage_enum_constant));
    // A typedef of a function type is no prototype: no declaration makes it
    // a function.
    bool prototype = variable && code == type_code_declared_function;
    if (types_compatible(s->type, type)) {
        if (code == type_code_function && body)
            return own ? reuse_symbol(s) : refuse_redeclaration(s);
        if (own && variable)
            return reuse_symbol(s);
        if (!own && is_static)
            return redeclaration_shadowed;
        if (!own && prototype)
            return reuse_symbol(s);
        return refuse_redeclaration(s);
    }
    // A variable bound to an address keeps its binding.
    if (code == type_code_reference && types_compatible(type_next(s->type), type))
        return redeclaration_reused;
    if (!own && is_static)
        return redeclaration_shadowed;
    // Calls compiled through a prototype inside a block cannot take a new type.
    const func_info_t* info = prototype ? function_info(s->type) : nullptr;
    if (info && info->declared_in_block)
        return refuse_redeclaration(s);
    if (prototype && is_function_code(code_of(type)) && !(storage & storage_typedef))
        return retype_prototype(s, type);
    return refuse_redeclaration(s);
}

// Declares the symbol for a declarator: a fresh one when the name is known
// at another level or namespace; reuse when undeclared. `body`: a function
// definition follows. `*existing` is set when an existing symbol is kept
// as it is (the caller frees the type); otherwise the type is the symbol's.
symbol_t* declare_symbol(symbol_t* s, type_node_t* type, int storage, bool body, bool* existing,
                         bool at_file_level = false) {
    *existing = false;
    int code = code_of(s->type);
    // A function declared inside a block belongs to the block, like the
    // types its prototype may name, which go with the block, unless the
    // caller found it is the file's function.
    int level = at_file_level ? 1 : compiler.level;
    bool fresh = false;
    if (code == type_code_undeclared) {
        if (body && find_script_builtin(s->name)) {
            script_error("Illegal redefinition of builtin function %s", s->name);
            return nullptr;
        }
        // A public file-level name another source keeps private would be
        // two objects under one name.
        if (level == 1 && !(storage & storage_static) &&
            find_private_symbol_elsewhere(namespace_ordinary, s->name)) {
            redeclaration_error(s);
            fresh = true;
        } else {
            claim_symbol_for_source(s);
        }
    } else if (s->level == level && s->name_space == namespace_ordinary && level == 1) {
        switch (redeclare_at_file_level(s, type, storage, body)) {
        case redeclaration_refused: return nullptr;
        case redeclaration_reused: *existing = true; return s;
        case redeclaration_retyped: return s;
        case redeclaration_shadowed: fresh = true; break;
        }
    } else if (s->level == level && s->name_space == namespace_ordinary) {
        if (is_function_code(code) && is_function_code(code_of(type)) && types_compatible(s->type, type)) {
            *existing = true;
            return s;
        }
        return redeclaration_error(s);
    } else {
        fresh = true;
    }
    if (fresh && !(s = insert_symbol(namespace_ordinary, s->name, type_code_int)))
        return nullptr;
    set_symbol_type(s, type);
    s->storage_class = uint8_t(storage);
    s->level = uint16_t(level);
    if (level == 1 && (storage & storage_static))
        s->storage_class |= storage_private;
    order_symbol_by_level(s);
    return s;
}

// A prototype inside a block of a function the file has declared names that
// function: calls after it reach the function's code.
bool prototype_of_file_function(const symbol_t* name, const type_node_t* type) {
    return compiler.level > 1 && is_function_code(code_of(type)) && name->level == 1 &&
           name->name_space == namespace_ordinary && is_function_code(code_of(name->type)) &&
           types_compatible(name->type, type);
}

// Whether a file-level name's type has a node that `holds` accepts.
template <typename Holds>
bool file_level_name_holds(Holds holds) {
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket)
        for (const symbol_t* s = symbol_bucket(bucket); s; s = s->next)
            if (s->level == 1)
                for (const type_node_t* node = s->type; node; node = node->next)
                    if (holds(node))
                        return true;
    return false;
}

// A structure or union that a file-level name holds outlives every block.
bool structure_of_file_level(const void* info) {
    return file_level_name_holds([info](const type_node_t* node) {
        return (node->code == type_code_struct || node->code == type_code_union) && node->data == info;
    });
}

// A function type that a file-level name owns (a typedef's) outlives every
// block; one a block's typedef owns goes with the block.
bool function_type_of_file_level(const void* info) {
    return file_level_name_holds([info](const type_node_t* node) {
        return is_function_code(node->code) && !node->borrowed && node->data == info;
    });
}

// Whether a type names a structure or union that goes when the current
// block ends (declared in it, or in the prototype's own parameter list), or
// is a function type taken from a typedef of the block.
// Parameter lists are walked by recursion, as deep as typedefs nest them; a
// type nested beyond max_nesting_depth is taken as naming such types (its
// prototype stays with the block).
bool names_block_types(const type_node_t* type, int depth = 0) {
    if (depth > max_nesting_depth)
        return true;
    for (const type_node_t* node = type; node; node = node->next) {
        if ((node->code == type_code_struct || node->code == type_code_union) &&
            !structure_of_file_level(node->data))
            return true;
        const func_info_t* info = is_function_code(node->code) ? function_info(node) : nullptr;
        if (info && node->borrowed && !function_type_of_file_level(info))
            return true;
        for (int i = 0; info && i < info->param_count; ++i)
            if (names_block_types(info->params[i], depth + 1))
                return true;
    }
    return false;
}

// A prototype inside a block of a function the file has not declared yet
// declares the file's function, so that calls after it reach the body the
// file defines later. A prototype naming types of the block stays with the
// block, as those types do.
bool prototype_of_later_file_function(const symbol_t* name, const type_node_t* type, int storage) {
    return compiler.level > 1 && is_function_code(code_of(type)) && code_of(name->type) == type_code_undeclared &&
           !(storage & (storage_static | storage_typedef)) && !names_block_types(type);
}

}  // namespace

// The area's cell is known once the frame is complete (-1 until then). The
// pointer's area is the aggregate's own bytes, whatever is declared after it.
void emit_aggregate_pointer(code_t* code, uint32_t offset, uint32_t size) {
    val_t operand = int_value(-1);
    operand.p.sp = size;
    emit_value(code, op_aggregate_pointer, operand, int(offset));
}

namespace {

void declare_local_storage(code_t* out, symbol_t* s) {
    s->value.ival = compiler.local_cells++;
    if (compiler.local_cells > compiler.max_local_cells)
        compiler.max_local_cells = compiler.local_cells;
    int code = code_of(s->type);
    if (code == type_code_array || is_aggregate_code(code)) {
        uint32_t size = type_size(s->type);
        uint32_t offset = round_up(uint32_t(compiler.aggregate_size), type_align(s->type));
        compiler.aggregate_size = int(offset + (size ? size : 1));
        if (compiler.aggregate_size > compiler.max_aggregate_size)
            compiler.max_aggregate_size = compiler.aggregate_size;
        emit_aggregate_pointer(out, offset, size ? size : 1);
        emit(out, op_store_var_pointer, s->value.ival, 1);
    }
}

// True when it made the object's storage now: a fresh block, zero
// throughout, that an initialiser need only write its own bytes into.
bool declare_global_storage(symbol_t* s) {
    if (s->value.ival < 0 && !assign_symbol_cell(s, 1))
        return false;
    int code = code_of(s->type);
    if (code == type_code_array || is_aggregate_code(code)) {
        val_t* cell = symbol_global_cell(s);
        if (cell->p.p)
            return false;
        uint32_t size = type_size(s->type);
        uint32_t address = make_storage(initialiser_image_t(), size);
        *cell = pointer_value(address, address, address + size);
        return address != 0;
    }
    return false;
}

// An address known before the text runs: a constant pointer, a string, a
// global array or the address of a global object.
bool is_address_constant(const operand_t* value) {
    int code = code_of(value->type);
    if (code == type_code_array)
        return value->kind == operand_constant || (value->kind == operand_variable && is_local_symbol(value->symbol) == 0);
    if (code != type_code_pointer)
        return false;
    return (value->kind == operand_constant && !value->code.count) ||
           (value->addressed && is_local_symbol(value->addressed) == 0);
}

// A name bound to an address and declared again with an initialiser: the
// bound object is assigned when the text runs; its cell keeps the binding.
void initialise_bound_object(code_t* out, symbol_t* s) {
    operand_t value;
    clear_operand(&value);
    parse_assignment(&value);
    operand_t target;
    clear_operand(&target);
    target.symbol = s;
    target.type = copy_type_chain(type_next(s->type));
    emit(&target.code, op_load_var_pointer, s->value.ival, is_local_symbol(s));
    target.kind = operand_address;
    emit_assign(&target, &value, token_assign);
    join_code(out, &target.code);
    target.code = code_t{};
    release_operand(&target);
}

// `fresh_storage`: a global's storage was made by this declaration and is
// zero still, so the initialiser's bytes are all it needs; storage that was
// there before is zeroed over the image's extent first.
void initialise_object(code_t* out, symbol_t* s, bool local, bool fresh_storage) {
    int code = code_of(s->type);
    if (code == type_code_reference)
        return initialise_bound_object(out, s);
    bool aggregate = code == type_code_array || is_aggregate_code(code);
    if (local && is_aggregate_code(code)) {
        // An automatic structure given an expression of its type (not a
        // list in braces) starts as a copy of that value.
        bool braced = next_code() == '{';
        give_back();
        if (!braced) {
            operand_t value;
            clear_operand(&value);
            parse_assignment(&value);
            store_variable_code(out, s, &value);
            return;
        }
    }
    if (aggregate) {
        initialiser_image_t image;
        bool unknown = code == type_code_array && type_array_count(s->type) == 0;
        parse_initialiser(image, s->type, 0, false, true);
        uint32_t size = type_size(s->type);
        if (unknown && !local) {
            // The size came from the initialiser: storage follows it.
            val_t* cell = symbol_global_cell(s);
            uint32_t address = make_storage(image, size);
            *cell = pointer_value(address, address, address + size);
            return;
        }
        if (!local) {
            val_t* cell = symbol_global_cell(s);
            unsigned char* storage = static_cast<unsigned char*>(script_translate(cell->p.p, size));
            if (storage && fresh_storage)
                image.write_over_zeros(storage, size);
            else if (storage)
                image.copy_to(storage, size);
            return;
        }
        if (!compiler.in_function) {
            script_error("Initialisation not supported for non scalar local types");
            return;
        }
        // The initialiser gave the size: the area is placed now, before
        // the copy into it.
        if (unknown)
            declare_local_storage(out, s);
        uint32_t image_address = make_storage(image, size);
        emit(out, op_load_var_pointer, s->value.ival, 1);
        emit_value(out, op_copy_const_block, pointer_value(image_address, image_address, image_address + size), int(size));
        return;
    }
    operand_t value;
    clear_operand(&value);
    parse_assignment(&value);
    if (!local && value.addressed && is_local_symbol(value.addressed) == 1) {
        // Storage that outlives the frame cannot start from a local's address.
        script_error("Illegal initialization: illegal address operation");
        release_operand(&value);
        return;
    }
    if (!local && is_address_constant(&value) && code_of(s->type) == type_code_pointer &&
        !types_compatible_decayed(value.type, s->type)) {
        script_warning("Suspicious pointer conversion");
        cast_operand(&value, s->type, 1);
    }
    if (!local && (s->storage_class & storage_static)) {
        val_t* cell = symbol_global_cell(s);
        unsigned char image[16] = {};
        write_scalar(image, s->type, &value);
        memcpy(cell, image, 12);
        release_operand(&value);
        return;
    }
    if (!local && value.kind == operand_constant && !value.code.count) {
        val_t* cell = symbol_global_cell(s);
        unsigned char image[16] = {};
        write_scalar(image, s->type, &value);
        memcpy(cell, image, 12);
        release_operand(&value);
        return;
    }
    store_variable_code(out, s, &value);
}

// `name @ address`: the name designates the object at that script address.
void bind_to_address(symbol_t* s) {
    operand_t value;
    clear_operand(&value);
    parse_assignment(&value);
    if (is_function_code(code_of(type_next(s->type)))) {
        script_error("Cannot bind a function to an address");
        release_operand(&value);
        return;
    }
    if (value.kind != operand_constant || value.code.count || !is_integer_code(code_of(value.type))) {
        script_error("Expected constant expression as an initialiser");
        release_operand(&value);
        return;
    }
    uint32_t address = value.value.uival;
    uint32_t size = type_size(type_next(s->type));
    val_t* cell = symbol_global_cell(s);
    *cell = pointer_value(address, address, address + size);
    release_operand(&value);
}

void define_function(symbol_t* s, type_node_t* type, const std::vector<symbol_t*>& names);

// {=== Prototypes of function definitions, for the host

// The host's receiver of each defined function's prototype text (the
// script bridge keeps them per global code); null: nobody listens.
void (*function_prototype_reporter)(const char* prototype) = nullptr;

// The tag ("struct NAME") or typedef name of a structure or union node,
// found by its structure information; false when it has neither.
bool aggregate_type_name(const type_node_t* node, std::string* out) {
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket)
        for (const symbol_t* s = symbol_bucket(bucket); s; s = s->next) {
            if (!s->type || s->type->data != node->data || s->type->code != node->code)
                continue;
            if (s->name_space == namespace_tags) {
                *out = std::string(node->code == type_code_union ? "union " : "struct ") + s->name;
                return true;
            }
            if (s->storage_class == storage_typedef) {
                *out = s->name;
                return true;
            }
        }
    return false;
}

bool base_type_text(const type_node_t* t, std::string* out) {
    static const struct {
        int code;
        const char* text;
    } names[] = {{type_code_char, "char"},        {type_code_uchar, "unsigned char"}, {type_code_short, "short"},
                 {type_code_ushort, "unsigned short"}, {type_code_int, "int"},        {type_code_uint, "unsigned"},
                 {type_code_long, "long"},        {type_code_ulong, "unsigned long"}, {type_code_longlong, "long long"},
                 {type_code_float, "float"},      {type_code_double, "double"},      {type_code_void, "void"}};
    std::string base;
    for (const auto& name : names)
        if (name.code == t->code)
            base = name.text;
    if (base.empty() && (t->code == type_code_struct || t->code == type_code_union) && !aggregate_type_name(t, &base))
        return false;
    if (base.empty())
        return false;
    *out = (t->qualifiers & qualifier_read_only) ? "const " + base : base;
    return true;
}

bool declarator_text(const type_node_t* t, const std::string& inner, std::string* out);

bool parameter_list_text(const type_node_t* t, std::string* out) {
    const func_info_t* info = function_info(t);
    if (!info)
        return false;
    std::string list;
    for (int i = 0; i < info->param_count; ++i) {
        std::string parameter;
        if (!declarator_text(info->params[i], "", &parameter))
            return false;
        list += (i ? ", " : "") + parameter;
    }
    if (info->varargs && info->param_count)
        list += ", ...";
    *out = list;
    return true;
}

// Levels of declarator text being written: one a node of the chain, which
// typedefs may make as long as a text; a deeper type is not spelt.
int open_declarator_texts = 0;

struct declarator_text_level_t {
    declarator_text_level_t() { ++open_declarator_texts; }
    ~declarator_text_level_t() { --open_declarator_texts; }
};

// C declarator text of a type chain around `inner` (a name or nothing).
bool declarator_text(const type_node_t* t, const std::string& inner, std::string* out) {
    declarator_text_level_t level;
    if (!t || open_declarator_texts > max_nesting_depth)
        return false;
    switch (t->code) {
    case type_code_pointer: {
        std::string pointed = "*" + inner;
        int next = t->next ? t->next->code : 0;
        if (next == type_code_array || next == type_code_function || next == type_code_declared_function)
            pointed = "(" + pointed + ")";
        return declarator_text(t->next, pointed, out);
    }
    case type_code_array: {
        long count = type_array_count(t);
        return declarator_text(t->next, inner + "[" + (count > 0 ? std::to_string(count) : "") + "]", out);
    }
    case type_code_function:
    case type_code_declared_function: {
        std::string list;
        if (!parameter_list_text(t, &list))
            return false;
        return declarator_text(t->next, inner + "(" + list + ")", out);
    }
    default: {
        std::string base;
        if (!base_type_text(t, &base))
            return false;
        *out = inner.empty() ? base : base + " " + inner;
        return true;
    }
    }
}

// Hands "TYPE NAME(PARAMETERS);" to the host; a type the text cannot
// spell (an unnamed structure) reports nothing.
void report_function_prototype(const symbol_t* function, const type_node_t* type) {
    if (!function_prototype_reporter || !function || !type)
        return;
    std::string text;
    if (!declarator_text(type, function->name, &text) || text.size() > 255)
        return;
    text += ";";
    function_prototype_reporter(text.c_str());
}

// }===

}  // namespace

void drop_string_literal(val_t literal) {
    void* block = literal.p.sp ? script_translate(literal.p.sp, 1) : nullptr;
    if (block)
        tracked_free(__FILE__, __LINE__, block);
}

val_t keep_string_literal(val_t literal) {
    uint32_t length = literal.p.ep - literal.p.sp;
    const char* text = static_cast<const char*>(script_translate(literal.p.sp, length ? length : 1));
    if (!text)
        return literal;
    func_info_t* info = compiler.in_function && compiler.function ? function_info(compiler.function->type) : nullptr;
    if (info) {
        void* grown = tracked_realloc(__FILE__, __LINE__, info->literals,
                                      sizeof(uint32_t) * size_t(info->literal_count + 1));
        if (!grown) {
            script_error("Out of memory");
            return literal;
        }
        info->literals = static_cast<uint32_t*>(grown);
        info->literals[info->literal_count++] = literal.p.sp;
        return literal;
    }
    // A text that failed never runs: its literals go with its roll-back.
    if (script_failed())
        return literal;
    // The table holds texts up to their zero: one with a zero inside keeps
    // its own block, listed in the table so that it goes when the texts
    // interned with it are taken back.
    if (memchr(text, 0, length ? length - 1 : 0)) {
        if (!strings_hold(const_cast<char*>(text)))
            script_error("Out of memory");
        return literal;
    }
    char* interned = strings_intern(text);
    uint32_t address = interned ? script_address_of(interned) : 0;
    if (!address) {
        script_error("Out of memory");
        return literal;
    }
    drop_string_literal(literal);
    return pointer_value(address, address, address + length);
}

val_t* symbol_global_cell(const symbol_t* s) {
    static val_t scratch;
    script_env_t* env = symbol_environment();
    val_t* cells = env ? global_cells_of(env) : nullptr;
    if (!cells || !s || s->value.ival < 0 || uint32_t(s->value.ival) >= env->cell_capacity) {
        scratch = val_t{};
        return &scratch;
    }
    return cells + s->value.ival;
}

int starts_declaration(int token) { return is_specifier_token(token); }

int compile_type_name(type_node_t** type) {
    int token = next_code();
    specifiers_t spec = {};
    if (!is_specifier_token(token) || !parse_specifiers(token, &spec)) {
        give_back();
        return 0;
    }
    symbol_t* name = nullptr;
    *type = parse_declarator(spec.type, &name, 2);
    // A type name ends its cast or sizeof: anything else is misplaced.
    if (next_code() != ')')
        script_error("Abstract declaration error");
    give_back();
    return 1;
}

void set_function_prototype_reporter(void (*reporter)(const char* prototype)) {
    function_prototype_reporter = reporter;
}

void install_declaration_hooks() {
    set_function_info_release(free_function_info);
    set_function_type_comparer(same_function_type);
    set_function_parameters_text(function_parameters_text);
}

namespace {

// Set while a declaration stands where a statement was expected: it is
// reported, naming the object once its declarator has been read, and then
// compiled like any other.
bool misplaced_declaration = false;

}  // namespace

int compile_misplaced_declaration(code_t* out) {
    misplaced_declaration = true;
    int compiled = compile_declaration(out);
    misplaced_declaration = false;
    return compiled;
}

int compile_declaration(code_t* out) {
    bool misplaced = misplaced_declaration;
    misplaced_declaration = false;
    int token = next_code();
    if (token == token_typedef_name && compiler.in_function) {
        // A label named like a type starts a statement.
        int next = next_code();
        give_back();
        give_back();
        if (next == ':')
            return 0;
        token = next_code();  // the type name is the current token again
    }
    specifiers_t spec = {};
    if (!is_specifier_token(token) || !parse_specifiers(token, &spec, specifiers_declaration)) {
        give_back();
        return 0;
    }
    token = next_code();
    if (token == ';') {
        if (misplaced)
            script_error("Unexpected declaration");
        free_type_chain(spec.type);
        return 1;
    }
    give_back();
    for (;;) {
        symbol_t* name = nullptr;
        type_node_t* type = parse_declarator(copy_type_chain(spec.type), &name, 0);
        std::vector<symbol_t*> parameter_names = last_parameter_names;
        if (misplaced) {
            if (name)
                script_error("Unexpected declaration %s", name->name);
            else
                script_error("Unexpected declaration");
            misplaced = false;
        }
        if (!name) {
            script_error("Init decl list error");
            free_type_chain(type);
            break;
        }
        int code = code_of(type);
        if (is_function_code(code) && (is_function_code(code_of(type->next)) || code_of(type->next) == type_code_array)) {
            script_error("Illegal return type for %s", name->name);
        }
        token = next_code();
        if (is_function_code(code) && token == '{') {
            if (compiler.in_function || compiler.level != 1) {
                // Only at file level (a block of top-level code included).
                script_error("Illegal function definition in %s", compiler.function ? compiler.function->name : "block");
                free_type_chain(type);
                break;
            }
            give_back();
            bool existing;
            type_node_t* kept = type;
            symbol_t* s = declare_symbol(name, kept, storage_static & spec.storage, true, &existing);
            if (!s) {
                free_type_chain(kept);
                free_type_chain(spec.type);
                skip_function_body();
                return 1;
            }
            if (existing) {
                // Recorded before the handle moves: a roll-back gives the
                // earlier definition back its type, handle and code.
                record_symbol_change(s);
                // The definition's parameter record replaces the prototype's;
                // calls compiled against the prototype keep its handle.
                func_info_t* old_info = function_info(s->type);
                func_info_t* new_info = function_info(kept);
                if (old_info && new_info && !old_info->builtin) {
                    new_info->handle = old_info->handle;
                    old_info->handle = 0;
                }
                set_symbol_type(s, kept);
            }
            report_function_prototype(s, s->type);
            define_function(s, s->type, parameter_names);
            free_type_chain(spec.type);
            return 1;
        }
        bool is_typedef = spec.storage & storage_typedef;
        bool existing = false;
        bool fresh_storage = false;
        bool binding = token == '@';
        if (binding && !is_typedef)
            type = wrap_type(type_code_reference, type);
        type_node_t* owned = type;
        bool names_file_function = !is_typedef && !binding && prototype_of_file_function(name, owned);
        bool declares_file_function = !is_typedef && !binding && !names_file_function &&
                                      prototype_of_later_file_function(name, owned, spec.storage);
        symbol_t* s = names_file_function
                          ? name
                          : declare_symbol(name, owned, spec.storage, false, &existing, declares_file_function);
        if (names_file_function)
            existing = true;
        if (declares_file_function && s && !existing && function_info(s->type))
            function_info(s->type)->declared_in_block = 1;
        if (!s) {
            free_type_chain(owned);
        } else if (existing) {
            free_type_chain(owned);
        } else if (is_typedef) {
            s->storage_class = storage_typedef;
        } else if (is_function_code(code) && find_script_builtin(s->name) && function_info(s->type)) {
            // A prototype of a host builtin gives the builtin its type; the
            // name stays an ordinary symbol of this text (it goes with a
            // roll-back), calling the builtin's handle.
            function_info(s->type)->builtin = 1;
            function_info(s->type)->handle = find_script_builtin(s->name);
        } else if (is_function_code(code)) {
            if (s->value.ival < 0)
                assign_symbol_cell(s, 1);
        } else if (binding || compiler.level == 1 || (spec.storage & storage_static)) {
            fresh_storage = declare_global_storage(s);
        } else if (!(code == type_code_array && type_array_count(s->type) == 0 && token == token_assign)) {
            declare_local_storage(out, s);
        }
        if (s && code == type_code_array && type_array_count(s->type) == 0 && token != token_assign && !is_typedef && !binding && code == type_code_array && !existing)
            script_error("Ilegal size specified for %s", s->name);
        if (token == '@' && s) {
            bind_to_address(s);
            token = next_code();
        } else if (token == token_assign && s && is_function_code(code_of(s->type))) {
            script_error("Illegal initialization of function %s", s->name);
            while ((token = next_code()) != ';' && token != ',' && token != token_end) {
            }
        } else if (token == token_assign && s && !is_typedef) {
            initialise_object(out, s, is_local_symbol(s) == 1, fresh_storage);
            token = next_code();
        }
        if (token == ',')
            continue;
        if (token != ';') {
            script_error("Declaration error");
            give_back();
            while ((token = next_code()) != ';' && token != token_end && token != '}') {
            }
            if (token == '}')
                give_back();
        }
        // The semicolon that ends the declaration ends an error episode.
        if (token == ';')
            clear_script_recovering();
        break;
    }
    free_type_chain(spec.type);
    return 1;
}

namespace {

// A structure argument arrives as the caller's address; the function works
// on its own copy in its aggregate area.
void copy_structure_parameter(code_t* out, symbol_t* p) {
    uint32_t size = type_size(p->type);
    int cell = compiler.local_cells++;
    if (compiler.local_cells > compiler.max_local_cells)
        compiler.max_local_cells = compiler.local_cells;
    uint32_t offset = round_up(uint32_t(compiler.aggregate_size), type_align(p->type));
    compiler.aggregate_size = int(offset + size);
    if (compiler.aggregate_size > compiler.max_aggregate_size)
        compiler.max_aggregate_size = compiler.aggregate_size;
    emit_aggregate_pointer(out, offset, size);
    emit(out, op_store_var_pointer, cell, 1);
    emit(out, op_bump, 1);
    emit(out, op_load_var_pointer, p->value.ival, 1);
    emit(out, op_copy_struct, int32_t(size));
    emit(out, op_store_var_pointer, p->value.ival, 1);
}

void define_function(symbol_t* s, type_node_t* type, const std::vector<symbol_t*>& names) {
    func_info_t* info = function_info(type);
    // A function that gets no cell (the global names are used up) has been
    // reported: its body is not read as top-level statements.
    if (s->value.ival < 0 && !assign_symbol_cell(s, 1)) {
        skip_function_body();
        return;
    }
    if (s->has_body)
        script_warning("Function Re-definition of %s", s->name);
    set_type_code(type_code_function, type);
    compiler_state_t saved = compiler;
    compiler.level = 2;
    compiler.in_function = 1;
    compiler.function = s;
    compiler.local_cells = 0;
    compiler.max_local_cells = 0;
    compiler.aggregate_size = 0;
    compiler.max_aggregate_size = 0;
    compiler.loop_depth = 0;
    compiler.switch_depth = 0;
    int count = info ? info->param_count : 0;
    // A function returning a structure gets the caller's result area as a
    // hidden first argument.
    int shift = is_aggregate_code(code_of(type_next(type))) ? 2 : 1;
    code_t prologue = {};
    for (int i = 0; i < count; ++i) {
        symbol_t* name = i < int(names.size()) ? names[size_t(i)] : nullptr;
        if (!name) {
            script_error("Missing name for Paramater %d", i + 1);
            continue;
        }
        symbol_t* p = name;
        if (code_of(p->type) != type_code_undeclared)
            p = insert_symbol(namespace_ordinary, name->name, type_code_int);
        if (!p)
            continue;
        set_symbol_type(p, copy_type_chain(info->params[i]));
        p->storage_class = 0;
        p->level = 2;
        p->value.ival = -(i + shift);  // arguments lie just below the frame
        order_symbol_by_level(p);
        if (is_aggregate_code(code_of(p->type)))
            copy_structure_parameter(&prologue, p);
    }
    code_t body = prologue;
    compile_function_body(s, &body);
    remove_symbols_of_level(2);
    compiler = saved;
}

}  // namespace

}  // namespace interp
