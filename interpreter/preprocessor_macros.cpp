// The macro table: definitions in order, named by index, found by a 32-bit
// name sum before the names are compared.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interpreter/preprocessor_state.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

uint32_t index_hash_of(const pp_macro_t* macro) {
    return name_index_hash(macro->name);
}

// After entries moved in the table, every index value is stale.
void rebuild_macro_index() {
    name_index_clear(&pp.macro_index);
    for (int i = 0; i < pp.macro_count; ++i)
        name_index_insert(&pp.macro_index, index_hash_of(pp.macros[i]), uintptr_t(i));
}

bool macro_has_name(const pp_macro_t* macro, uint32_t hash, const char* name, size_t length) {
    return macro->hash == hash && strncmp(macro->name, name, length) == 0 && macro->name[length] == '\0';
}

// The one empty replacement every macro without one shares.
char shared_empty_text[1] = "";

// Parameters are stored as the bytes -1 .. -max.
const int max_macro_parameters = 127;

bool grow_macro_table() {
    if (pp.macro_count < pp.macro_capacity)
        return true;
    int capacity = pp.macro_capacity ? pp.macro_capacity * 2 : 32;
    void* table = tracked_realloc(__FILE__, __LINE__, pp.macros, sizeof(pp_macro_t*) * capacity);
    if (!table)
        return false;
    set_block_mark(__FILE__, __LINE__, table, tracked_mark_keep);
    pp.macros = static_cast<pp_macro_t**>(table);
    pp.macro_capacity = capacity;
    return true;
}

void free_macro(pp_macro_t* macro) {
    tracked_free(__FILE__, __LINE__, macro->name);
    if (macro->replacement != shared_empty_text)
        tracked_free(__FILE__, __LINE__, macro->replacement);
    tracked_free(__FILE__, __LINE__, macro->no_expand);
    tracked_free(__FILE__, __LINE__, macro);
}

// Macros looked at by removals by source.
uint64_t removal_steps = 0;

// A running text: macros from `item_mark` on are its own (or its nested
// texts'); what it takes away of the older ones is retired from `retired`
// on.
struct macro_floor_t {
    uint32_t item_mark;
    size_t retired;
};
std::vector<macro_floor_t> macro_floors;
// Macros the running texts took out of the table that are older than the
// text that took them: kept whole until no running text can fail any more,
// so that a roll-back puts them back as they were.
std::vector<pp_macro_t*> retired_macros;

// A macro leaving the table: freed, unless a running text that is younger
// than the macro may still fail and want it back.
void retire_macro(pp_macro_t* macro) {
    if (!macro_floors.empty() && macro->item < macro_floors.back().item_mark)
        retired_macros.push_back(macro);
    else
        free_macro(macro);
}

// Back in its place in definition order. The table had room for it when it
// was taken out, and nothing younger than the roll-back's mark is left.
void put_back_macro(pp_macro_t* macro) {
    int at = pp.macro_count;
    while (at > 0 && pp.macros[at - 1]->item > macro->item)
        --at;
    memmove(pp.macros + at + 1, pp.macros + at, sizeof(pp_macro_t*) * size_t(pp.macro_count - at));
    pp.macros[at] = macro;
    pp.macro_count++;
}

// A parameter name as collected ("a " keeps its blank) must be an
// identifier.
bool valid_parameter(const char* name) {
    if (!is_ident_start(static_cast<unsigned char>(*name)))
        return false;
    const char* p = name + 1;
    while (is_ident_char(static_cast<unsigned char>(*p)))
        ++p;
    while (is_blank(*p))
        ++p;
    return *p == '\0';
}

// The parameter an identifier of the replacement names: the first whose name
// begins with the identifier's characters; 0 when none does.
int parameter_number(const pp_arguments_t& parameters, const char* identifier, size_t length) {
    for (int i = 0; i < parameters.count; ++i)
        if (strncmp(parameters.items[i], identifier, length) == 0)
            return i + 1;
    return 0;
}

// Step 3 of a definition: parameter names become their bytes, blank runs
// one blank. False after reporting an open quote.
bool rewrite_parameters(const char* replacement, const pp_arguments_t& parameters,
                        pp_text_t* out) {
    char quote = 0;
    for (const char* p = replacement; *p;) {
        if (copy_quoted_text(p, quote, out))
            continue;
        char c = *p;
        if (is_ident_start(static_cast<unsigned char>(c))) {
            const char* start = p;
            while (is_ident_char(static_cast<unsigned char>(*p)))
                ++p;
            int number = parameter_number(parameters, start, size_t(p - start));
            if (number)
                text_append_char(out, char(-number));
            else
                text_append(out, start, size_t(p - start));
        } else if (is_blank(c)) {
            while (is_blank(*p))
                ++p;
            text_append_char(out, ' ');
        } else {
            text_append_char(out, c);
            ++p;
        }
    }
    if (quote) {
        preprocessor_error(quote == '"' ? "Missing end \" in macro token sequence"
                                        : "Missing end ' in macro token sequence");
        return false;
    }
    return true;
}

bool is_parameter_byte(char c, int count) {
    int value = static_cast<signed char>(c);
    return value < 0 && -value <= count;
}

// Step 4: every ## outside quotes goes with the blanks around it; parameters
// beside it are inserted as written. False after reporting.
bool join_operands(pp_text_t* text, int count, uint8_t* no_expand) {
    char quote = 0;
    size_t write = 0;
    char* data = text->data;
    for (size_t read = 0; read < text->length;) {
        char c = data[read];
        if (quote) {
            if (c == quote)
                quote = 0;
            data[write++] = c;
            ++read;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            data[write++] = c;
            ++read;
            continue;
        }
        if (c == '#' && read + 1 < text->length && data[read + 1] == '#') {
            while (write > 0 && is_blank(data[write - 1]))
                --write;
            if (write == 0) {
                preprocessor_error("macro definition begins with ##");
                return false;
            }
            read += 2;
            while (read < text->length && is_blank(data[read]))
                ++read;
            if (read >= text->length) {
                preprocessor_error("macro definition ends with ##");
                return false;
            }
            if (is_parameter_byte(data[write - 1], count))
                no_expand[-static_cast<signed char>(data[write - 1])] = 1;
            if (is_parameter_byte(data[read], count))
                no_expand[-static_cast<signed char>(data[read])] = 1;
            continue;
        }
        data[write++] = c;
        ++read;
    }
    text->length = write;
    if (text->data)
        text->data[write] = '\0';
    return true;
}

bool same_definition(const pp_macro_t* macro, int count, const char* replacement) {
    return macro->parameter_count == count && strcmp(macro->replacement, replacement) == 0;
}

void add_macro(const char* name, size_t name_length, const char* replacement, int count,
               uint8_t* no_expand, bool empty_parameter_list) {
    uint32_t item = next_item_number();
    pp_macro_t* macro = static_cast<pp_macro_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(pp_macro_t)));
    char* name_copy = macro ? pp_copy(name, name_length) : nullptr;
    char* replacement_copy =
        !name_copy ? nullptr
        : *replacement ? pp_copy(replacement, strlen(replacement))
                       : shared_empty_text;
    if (!replacement_copy || !grow_macro_table()) {
        tracked_free(__FILE__, __LINE__, name_copy);
        if (replacement_copy != shared_empty_text)
            tracked_free(__FILE__, __LINE__, replacement_copy);
        tracked_free(__FILE__, __LINE__, macro);
        tracked_free(__FILE__, __LINE__, no_expand);
        report_preprocessor_memory();
        return;
    }
    macro->name = name_copy;
    macro->replacement = replacement_copy;
    macro->parameter_count = count;
    macro->no_expand = no_expand;
    macro->empty_parameter_list = empty_parameter_list;
    macro->hash = macro_name_hash(name, name_length);
    macro->source_name = preprocessor_source_name();
    macro->item = item;
    pp.macros[pp.macro_count++] = macro;
    name_index_insert(&pp.macro_index, name_index_hash(name, name_length), uintptr_t(pp.macro_count - 1));
}

// The parameter list after the name; false after reporting.
bool read_parameter_list(char* text, size_t* position, pp_arguments_t* parameters) {
    pp_scan_t scan = {text, strlen(text), false};
    if (!collect_macro_arguments(&scan, position, parameters)) {
        preprocessor_error("Illegal macro definition");
        return false;
    }
    // "()" names no parameter.
    if (parameters->count == 1 && parameters->items[0][0] == '\0') {
        free_arguments(parameters);
        return true;
    }
    if (parameters->count > max_macro_parameters) {
        preprocessor_error("Illegal macro definition");
        return false;
    }
    for (int i = 0; i < parameters->count; ++i)
        if (!valid_parameter(parameters->items[i])) {
            preprocessor_error("Illegal macro definition");
            return false;
        }
    return true;
}

void trim_trailing_blanks(char* text) {
    size_t length = strlen(text);
    while (length > 0 && (is_blank(text[length - 1]) || text[length - 1] == '\n'))
        text[--length] = '\0';
}

// Defines from name, parameter list and replacement (steps 3 to 5).
void finish_definition(const char* name, size_t name_length, const pp_arguments_t& parameters,
                       const char* replacement, bool empty_parameter_list) {
    int count = parameters.count;
    pp_text_t body = {nullptr, 0, 0, 64, max_expansion_bytes, false, false};
    uint8_t* no_expand = nullptr;
    if (count > 0) {
        no_expand = static_cast<uint8_t*>(tracked_malloc(__FILE__, __LINE__, size_t(count) + 1));
        if (!no_expand) {
            report_preprocessor_memory();
            return;
        }
        if (!rewrite_parameters(replacement, parameters, &body)) {
            tracked_free(__FILE__, __LINE__, no_expand);
            text_free(&body);
            return;
        }
    } else {
        text_append(&body, replacement, strlen(replacement));
    }
    if (body.failed || !join_operands(&body, count, no_expand)) {
        if (body.failed)
            report_text_failure(&body);
        tracked_free(__FILE__, __LINE__, no_expand);
        text_free(&body);
        return;
    }
    const char* final_text = text_string(&body);
    int existing = find_macro_n(name, name_length);
    if (existing >= 0) {
        if (!same_definition(pp.macros[existing], count, final_text)) {
            char* shown = pp_copy(name, name_length);
            preprocessor_error("Re-declaration of macro %s", shown ? shown : "");
            tracked_free(__FILE__, __LINE__, shown);
        }
        tracked_free(__FILE__, __LINE__, no_expand);
    } else {
        add_macro(name, name_length, final_text, count, no_expand, empty_parameter_list);
    }
    text_free(&body);
}

void set_replacement(pp_macro_t* macro, const char* text) {
    char* copy = pp_copy(text, strlen(text));
    if (!copy)
        return;
    if (macro->replacement != shared_empty_text)
        tracked_free(__FILE__, __LINE__, macro->replacement);
    macro->replacement = copy;
    set_block_mark(__FILE__, __LINE__, copy, tracked_mark_keep);
}

// The four macros whose text follows the input and the clock.
void refresh_dynamic_macro(int index, const char* name) {
    char text[600];
    if (strcmp(name, "__FILE__") == 0) {
        snprintf(text, sizeof text, "\"%s\"", preprocessor_source_name());
    } else if (strcmp(name, "__LINE__") == 0) {
        snprintf(text, sizeof text, "%d", preprocessor_line());
    } else if (strcmp(name, "__DATE__") == 0 || strcmp(name, "__TIME__") == 0) {
        time_t now = time(nullptr);
        struct tm local = {};
        localtime_r(&now, &local);
        char when[32];
        strftime(when, sizeof when, name[2] == 'D' ? "%b %e %Y" : "%H:%M:%S", &local);
        snprintf(text, sizeof text, "\"%s\"", when);
    } else {
        return;
    }
    set_replacement(pp.macros[index], text);
}

void print_replacement(const pp_macro_t* macro) {
    const char* text = macro->replacement;
    for (size_t i = 0; text[i]; ++i) {
        if (is_parameter_byte(text[i], macro->parameter_count)) {
            if (i > 0 && is_ident_char(static_cast<unsigned char>(text[i - 1])))
                printf(" ## ");
            printf("%c", 'a' - 1 - static_cast<signed char>(text[i]));
            if (is_ident_char(static_cast<unsigned char>(text[i + 1])))
                printf(" ## ");
        } else {
            printf("%c", text[i]);
        }
    }
}

}  // namespace

uint32_t macro_name_hash(const char* name, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t group = 0;
        for (size_t j = 0; j < 4 && i + j < length; ++j)
            group |= uint32_t(static_cast<unsigned char>(name[i + j])) << (8 * j);
        sum += group;
    }
    return sum;
}

// The first macro of that name in definition order (a name is defined once,
// so it is the only one).
int find_macro_n(const char* name, size_t length) {
    uint32_t hash = macro_name_hash(name, length);
    if (!name_index_usable(&pp.macro_index)) {
        for (int i = 0; i < pp.macro_count; ++i)
            if (macro_has_name(pp.macros[i], hash, name, length))
                return i;
        return -1;
    }
    int first = -1;
    name_index_find(&pp.macro_index, name_index_hash(name, length), [&](uintptr_t value) {
        int i = int(value);
        if ((first < 0 || i < first) && macro_has_name(pp.macros[i], hash, name, length))
            first = i;
        return false;
    });
    return first;
}

int lookup_macro(const char* name, size_t length) {
    int index = find_macro_n(name, length);
    if (index >= 0 && length == 8 && name[0] == '_' && name[1] == '_')
        refresh_dynamic_macro(index, pp.macros[index]->name);
    return index;
}

int find_macro(const char* name) {
    if (!name)
        return -1;
    int index = find_macro_n(name, strlen(name));
    if (index >= 0 && name[0] == '_' && name[1] == '_')
        refresh_dynamic_macro(index, name);
    return index;
}

int macro_count() { return pp.macro_count; }

const char* macro_replacement(int index) {
    return index >= 0 && index < pp.macro_count ? pp.macros[index]->replacement : nullptr;
}

int macro_parameter_count(int index) {
    return index >= 0 && index < pp.macro_count ? pp.macros[index]->parameter_count : -1;
}

void define_macro(char* text) {
    size_t position = 0;
    while (is_blank(text[position]))
        ++position;
    size_t name_start = position;
    while (text[position] && !is_blank(text[position]) && text[position] != '(')
        ++position;
    size_t name_length = position - name_start;
    if (!is_ident_start(static_cast<unsigned char>(text[name_start]))) {
        preprocessor_error("Illegal macro identifier");
        return;
    }
    pp_arguments_t parameters = {};
    bool empty_parameter_list = false;
    if (text[position] == '(') {
        ++position;
        if (!read_parameter_list(text, &position, &parameters)) {
            free_arguments(&parameters);
            return;
        }
        empty_parameter_list = parameters.count == 0;
    }
    while (is_blank(text[position]))
        ++position;
    char* replacement = text + position;
    trim_trailing_blanks(replacement);
    finish_definition(text + name_start, name_length, parameters, replacement, empty_parameter_list);
    free_arguments(&parameters);
}

void define_macro_option(const char* text) {
    if (!text)
        return;
    size_t length = strlen(text);
    char* copy = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, length + 3));
    if (!copy) {
        report_preprocessor_memory();
        return;
    }
    memcpy(copy, text, length + 1);
    char* equals = strchr(copy, '=');
    if (equals)
        *equals = ' ';
    else
        strcat(copy, " 1");
    define_macro(copy);
    tracked_free(__FILE__, __LINE__, copy);
}

void remove_macro_at(int index) {
    if (index < 0 || index >= pp.macro_count)
        return;
    bool last = index == pp.macro_count - 1;
    if (last)
        name_index_remove(&pp.macro_index, index_hash_of(pp.macros[index]), uintptr_t(index));
    retire_macro(pp.macros[index]);
    memmove(pp.macros + index, pp.macros + index + 1,
            sizeof(pp_macro_t*) * size_t(pp.macro_count - index - 1));
    pp.macro_count--;
    if (!last)
        rebuild_macro_index();
}

// Macros carry the stored copy of their source's name, so they are matched by
// address: a game text named like the interpreter's own texts ("::script::")
// does not reach the macros those defined. One pass closes the gaps, rather
// than a move of the table's tail for every macro removed.
void remove_macros_of_source(const char* source_name) {
    const char* stored = stored_source_name(source_name);
    if (!stored)
        return;
    int kept = 0;
    for (int i = 0; i < pp.macro_count; ++i) {
        removal_steps++;
        if (pp.macros[i]->source_name == stored)
            retire_macro(pp.macros[i]);
        else
            pp.macros[kept++] = pp.macros[i];
    }
    if (kept == pp.macro_count)
        return;
    pp.macro_count = kept;
    rebuild_macro_index();
}

// A game that loads itself forgets every one of its sources at once: one
// walk and one rebuild of the index for them all, where one removal a name
// walked the whole table each time. The macros leave in the order the
// removals one by one took them (by name as listed, then table order), so
// that the texts under way put back and free them alike.
void remove_macros_of_sources(char* const* stored_names, uint32_t count) {
    std::unordered_map<const char*, uint32_t> rank;
    for (uint32_t i = 0; i < count; ++i)
        if (stored_names[i])
            rank.emplace(stored_names[i], i);
    if (rank.empty())
        return;
    std::vector<std::pair<uint32_t, pp_macro_t*>> leaving;
    int kept = 0;
    for (int i = 0; i < pp.macro_count; ++i) {
        removal_steps++;
        auto found = rank.find(pp.macros[i]->source_name);
        if (found != rank.end())
            leaving.push_back({found->second, pp.macros[i]});
        else
            pp.macros[kept++] = pp.macros[i];
    }
    if (leaving.empty())
        return;
    pp.macro_count = kept;
    std::stable_sort(leaving.begin(), leaving.end(),
                     [](const std::pair<uint32_t, pp_macro_t*>& a, const std::pair<uint32_t, pp_macro_t*>& b) {
                         return a.first < b.first;
                     });
    for (const auto& macro : leaving)
        retire_macro(macro.second);
    rebuild_macro_index();
}

uint64_t macro_removal_steps() { return removal_steps; }

void begin_macro_changes(uint32_t item_mark) {
    macro_floors.push_back({item_mark, retired_macros.size()});
}

void end_macro_changes() {
    if (!macro_floors.empty())
        macro_floors.pop_back();
    // An outer text that fails still takes back what a nested one changed.
    if (!macro_floors.empty())
        return;
    for (pp_macro_t* macro : retired_macros)
        free_macro(macro);
    retired_macros.clear();
}

// Definition order is item order, so the macros from the mark on are the
// table's tail; the retired ones go back between the older ones.
void undo_macro_changes(uint32_t item_mark) {
    int kept = pp.macro_count;
    while (kept > 0 && pp.macros[kept - 1]->item >= item_mark)
        free_macro(pp.macros[--kept]);
    bool changed = kept != pp.macro_count;
    pp.macro_count = kept;
    size_t floor = macro_floors.empty() ? 0 : macro_floors.back().retired;
    while (retired_macros.size() > floor) {
        pp_macro_t* macro = retired_macros.back();
        retired_macros.pop_back();
        if (macro->item >= item_mark)
            free_macro(macro);
        else
            put_back_macro(macro);
        changed = true;
    }
    if (changed)
        rebuild_macro_index();
}

void print_macro(int index, const char* name) {
    if (index < 0 || index >= pp.macro_count)
        return;
    const pp_macro_t* macro = pp.macros[index];
    printf("%s -> #define %s", name, name);
    int highest = 0;
    for (const char* p = macro->replacement; *p; ++p)
        if (is_parameter_byte(*p, macro->parameter_count) && -static_cast<signed char>(*p) > highest)
            highest = -static_cast<signed char>(*p);
    if (macro->parameter_count > 0) {
        printf("(");
        for (int i = 0; i < highest; ++i)
            printf(i ? ",%c" : "%c", 'a' + i);
        printf(")");
    }
    printf("\t");
    print_replacement(macro);
    printf("\n");
}

void show_macros_of_source(const char* source_name) {
    for (int i = 0; i < pp.macro_count; ++i)
        if (source_name && strcmp(pp.macros[i]->source_name, source_name) == 0)
            print_macro(i, pp.macros[i]->name);
}

void free_macro_table() {
    while (pp.macro_count > 0)
        remove_macro_at(pp.macro_count - 1);
}

}  // namespace interp
