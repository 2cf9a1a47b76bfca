// The symbol table: buckets, look-up by namespace with file-private names,
// scope order, claims by source, and the small shared operations.
#include "interpreter/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "interpreter/lexer.h"
#include "interpreter/name_index.h"
#include "interpreter/preprocessor.h"
#include "interpreter/tracked_memory.h"

namespace interp {

namespace {

symbol_t* buckets[symbol_bucket_count];
uint32_t symbol_counter = 1;
int lookup_namespace = namespace_ordinary;
int private_skipped = 0;
script_env_t* environment = nullptr;

// Beside the buckets: for every name, the first symbol of that name in its
// bucket; the others follow through `next_of_name` in bucket order. A look-up
// thus walks the symbols of its name, not the whole bucket (thousands of
// symbols once a text declares many names). Unusable after memory ran out:
// the buckets are walked then, until a full walk of the table rebuilds it.
name_index_t name_index;

// And for every source, one of its symbols in the table; the rest follow
// through the source ring. Unusable after memory ran out, like the name
// index (whole walks then, until a full walk rebuilds it).
name_index_t source_index;
// Symbols in the table whose previous source is not their source: only they
// can carry a removed source outside that source's own ring.
uint32_t foreign_previous = 0;

// While texts are compiled (begin_symbol_log to end_symbol_log): the bucket
// of each symbol given an id, in the order of the ids. A failed text's
// roll-back then walks only the buckets its symbols went to, not the whole
// table (thousands of symbols, once per declaration refused past the names
// limit). A symbol's id only goes back to an id it had before (undo), in
// the same bucket, so the notes of the ids from a mark on name every bucket
// holding a symbol of the mark. Past kIdLogCap notes the log gives up until
// the outermost text ends: roll-backs walk the whole table then.
struct id_note_t {
    uint32_t id;
    uint32_t bucket;
};
const size_t kIdLogCap = size_t(1) << 20;
std::vector<id_note_t> id_log;
int id_log_depth = 0;
bool id_log_on = false;
uint32_t id_log_base = 0;  // the log covers the ids from here on
uint64_t removal_steps = 0;

void note_symbol_id(const symbol_t* symbol) {
    if (!id_log_on)
        return;
    if (id_log.size() >= kIdLogCap) {
        id_log_on = false;
        id_log.clear();
        return;
    }
    id_log.push_back({symbol->id, uint32_t(hash_name(symbol->name))});
}

const char* const directive_words[] = {"define", "elif",  "else",    "endif",  "error", "if",
                                       "ifdef",  "ifndef", "include", "pragma", "undef"};

// Source names are interned, one stored copy per name, so a symbol's source
// is compared by address: a symbol kept outside the table (a parameter in a
// prototype's type, a structure member) may still carry the copy of a source
// that has since been removed, which must not be read.
bool is_private_elsewhere(const symbol_t* symbol) {
    return (symbol->storage_class & storage_private) &&
           symbol->source_name != preprocessor_source_name();
}

symbol_t* first_of_name(uint32_t hash, const char* name) {
    symbol_t* first = nullptr;
    name_index_find(&name_index, hash, [&](uintptr_t value) {
        symbol_t* symbol = reinterpret_cast<symbol_t*>(value);
        if (strcmp(symbol->name, name) != 0)
            return false;
        first = symbol;
        return true;
    });
    return first;
}

void set_first_of_name(uint32_t hash, symbol_t* old_first, symbol_t* new_first) {
    if (old_first && new_first)
        name_index_replace(&name_index, hash, uintptr_t(old_first), uintptr_t(new_first));
    else if (old_first)
        name_index_remove(&name_index, hash, uintptr_t(old_first));
    else if (new_first)
        name_index_insert(&name_index, hash, uintptr_t(new_first));
}

uint32_t source_hash(const char* source) {
    uintptr_t address = uintptr_t(source);
    return name_index_hash(reinterpret_cast<const char*>(&address), sizeof address);
}

bool previous_is_foreign(const symbol_t* symbol) {
    return symbol->previous_source && symbol->previous_source != symbol->source_name;
}

// The source ring joined last: texts declare their names one after another
// under one source.
symbol_t* last_joined_first = nullptr;

symbol_t* first_of_source(const char* source) {
    if (last_joined_first && last_joined_first->source_name == source)
        return last_joined_first;
    symbol_t* first = nullptr;
    name_index_find(&source_index, source_hash(source), [&](uintptr_t value) {
        symbol_t* symbol = reinterpret_cast<symbol_t*>(value);
        if (symbol->source_name != source)
            return false;
        first = symbol;
        return true;
    });
    return first;
}

// For a symbol entering the table.
void join_source(symbol_t* symbol) {
    if (previous_is_foreign(symbol))
        foreign_previous++;
    symbol_t* first = name_index_usable(&source_index) ? first_of_source(symbol->source_name) : nullptr;
    if (!first) {
        symbol->source_prev = symbol->source_next = symbol;
        name_index_insert(&source_index, source_hash(symbol->source_name), uintptr_t(symbol));
        last_joined_first = name_index_usable(&source_index) ? symbol : nullptr;
        return;
    }
    last_joined_first = first;
    symbol->source_prev = first;
    symbol->source_next = first->source_next;
    first->source_next->source_prev = symbol;
    first->source_next = symbol;
}

// For a symbol leaving the table.
void leave_source(symbol_t* symbol) {
    if (!symbol->source_next)
        return;
    if (previous_is_foreign(symbol) && foreign_previous > 0)
        foreign_previous--;
    if (symbol == last_joined_first)
        last_joined_first = nullptr;
    if (name_index_usable(&source_index)) {
        uint32_t hash = source_hash(symbol->source_name);
        if (symbol->source_next == symbol)
            name_index_remove(&source_index, hash, uintptr_t(symbol));
        else
            name_index_replace(&source_index, hash, uintptr_t(symbol), uintptr_t(symbol->source_next));
    }
    symbol->source_prev->source_next = symbol->source_next;
    symbol->source_next->source_prev = symbol->source_prev;
    symbol->source_prev = symbol->source_next = nullptr;
}

// Builds the rings anew from the buckets, after the index could not grow.
void rebuild_source_rings() {
    name_index_clear(&source_index);
    last_joined_first = nullptr;
    foreign_previous = 0;
    for (symbol_t* head : buckets)
        for (symbol_t* symbol = head; symbol; symbol = symbol->next)
            symbol->source_prev = symbol->source_next = nullptr;
    for (symbol_t* head : buckets)
        for (symbol_t* symbol = head; symbol; symbol = symbol->next)
            join_source(symbol);
}

// For a symbol just linked at its bucket's head.
void chain_at_head(symbol_t* symbol) {
    if (!name_index_usable(&name_index))
        return;
    symbol_t* first = first_of_name(symbol->name_hash, symbol->name);
    symbol->next_of_name = first;
    set_first_of_name(symbol->name_hash, first, symbol);
}

void unchain(symbol_t* symbol) {
    leave_source(symbol);
    if (!name_index_usable(&name_index))
        return;
    symbol_t* first = first_of_name(symbol->name_hash, symbol->name);
    if (first == symbol) {
        set_first_of_name(symbol->name_hash, symbol, symbol->next_of_name);
    } else {
        for (symbol_t* before = first; before; before = before->next_of_name)
            if (before->next_of_name == symbol) {
                before->next_of_name = symbol->next_of_name;
                break;
            }
    }
    symbol->next_of_name = nullptr;
}

// For a symbol linked somewhere inside its bucket: it follows the last
// symbol of its name in front of it.
void chain_in_place(symbol_t* symbol) {
    if (!name_index_usable(&name_index))
        return;
    symbol_t* before = nullptr;
    for (symbol_t* s = buckets[hash_name(symbol->name)]; s != symbol; s = s->next)
        if (s->name_hash == symbol->name_hash && strcmp(s->name, symbol->name) == 0)
            before = s;
    if (!before)
        return chain_at_head(symbol);
    symbol->next_of_name = before->next_of_name;
    before->next_of_name = symbol;
}

// Builds the chains anew from the buckets, after the index could not grow.
void rebuild_name_chains() {
    name_index_clear(&name_index);
    for (symbol_t* head : buckets)
        for (symbol_t* symbol = head; symbol; symbol = symbol->next)
            symbol->next_of_name = nullptr;
    for (symbol_t* head : buckets)
        for (symbol_t* symbol = head; symbol && name_index_usable(&name_index); symbol = symbol->next) {
            symbol_t* last = first_of_name(symbol->name_hash, symbol->name);
            if (!last) {
                name_index_insert(&name_index, symbol->name_hash, uintptr_t(symbol));
                continue;
            }
            while (last->next_of_name)
                last = last->next_of_name;
            last->next_of_name = symbol;
        }
}

// The symbols that may carry a name, in bucket order: the name's chain, or
// the whole bucket while the index is unusable. Stops when `visit` answers
// true and returns that symbol.
template <typename Visit>
symbol_t* find_of_name(const char* name, Visit visit) {
    if (name_index_usable(&name_index)) {
        for (symbol_t* symbol = first_of_name(name_index_hash(name), name); symbol;
             symbol = symbol->next_of_name)
            if (visit(symbol))
                return symbol;
        return nullptr;
    }
    for (symbol_t* symbol = buckets[hash_name(name)]; symbol; symbol = symbol->next)
        if (symbol->name[0] == name[0] && strcmp(symbol->name, name) == 0 && visit(symbol))
            return symbol;
    return nullptr;
}

}  // namespace

void set_symbol_environment(script_env_t* env) { environment = env; }
script_env_t* symbol_environment() { return environment; }

int hash_name(const char* name, int size) {
    uint32_t h = 0;
    for (const char* p = name; p && *p; ++p)
        h = uint32_t(int32_t(static_cast<signed char>(*p))) + 2 * h;
    return size > 0 ? int(h % uint32_t(size)) : 0;
}

symbol_t* symbol_bucket(int index) {
    return index >= 0 && index < symbol_bucket_count ? buckets[index] : nullptr;
}

symbol_t* insert_symbol(int name_space, const char* name, int type_code) {
    if (!name)
        return nullptr;
    // The name lives in the symbol's own block, just behind it: a text of
    // many names pays one block per name instead of two, and the name goes
    // with the symbol however the symbol is freed.
    size_t name_bytes = strlen(name) + 1;
    symbol_t* symbol = static_cast<symbol_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(symbol_t) + name_bytes));
    if (!symbol)
        return nullptr;
    symbol->name = reinterpret_cast<char*>(symbol + 1);
    memcpy(symbol->name, name, name_bytes);
    symbol->type = make_type(type_code, nullptr);
    if (!symbol->type) {
        tracked_free(__FILE__, __LINE__, symbol);
        return nullptr;
    }
    symbol->id = symbol_counter++;
    note_symbol_id(symbol);
    symbol->value.ival = -1;
    symbol->name_space = uint8_t(name_space);
    symbol->source_name = preprocessor_source_name();
    symbol->name_hash = name_index_hash(name);
    int bucket = hash_name(name);
    symbol->next = buckets[bucket];
    buckets[bucket] = symbol;
    chain_at_head(symbol);
    join_source(symbol);
    return symbol;
}

symbol_t* lookup_symbol(int name_space, const char* name) {
    private_skipped = 0;
    if (!name)
        return nullptr;
    return find_of_name(name, [name_space](const symbol_t* symbol) {
        if (symbol->name_space != name_space)
            return false;
        if (is_private_elsewhere(symbol)) {
            private_skipped = 1;
            return false;
        }
        return true;
    });
}

int private_name_skipped() { return private_skipped; }

symbol_t* find_private_symbol_elsewhere(int name_space, const char* name) {
    if (!name)
        return nullptr;
    return find_of_name(name, [name_space](const symbol_t* symbol) {
        return symbol->name_space == name_space && is_private_elsewhere(symbol);
    });
}

symbol_t* first_symbol_of_name(const char* name, bool (*accept)(const symbol_t*)) {
    if (!name)
        return nullptr;
    return find_of_name(name, accept);
}

void unlink_symbol(symbol_t* symbol) {
    for (symbol_t** link = &buckets[hash_name(symbol->name)]; *link; link = &(*link)->next)
        if (*link == symbol) {
            *link = symbol->next;
            symbol->next = nullptr;
            unchain(symbol);
            return;
        }
}

namespace {

// In place when nothing in front of it has a lower level and the symbol
// behind it no higher one. Identifiers nobody declared (level 0) may sit
// anywhere; one declared now may have newer symbols of lower levels in front
// of it, which would hide it from the removal of its scope.
bool placed_by_level(const symbol_t* symbol) {
    for (const symbol_t* s = buckets[hash_name(symbol->name)]; s && s != symbol; s = s->next)
        if (s->level != 0 && s->level < symbol->level)
            return false;
    return !symbol->next || symbol->level >= symbol->next->level;
}

}  // namespace

void order_symbol_by_level(symbol_t* symbol) {
    if (placed_by_level(symbol))
        return;
    unlink_symbol(symbol);
    symbol_t** link = &buckets[hash_name(symbol->name)];
    while (*link && (*link)->level > symbol->level)
        link = &(*link)->next;
    symbol->next = *link;
    *link = symbol;
    chain_in_place(symbol);
    join_source(symbol);
}

int claim_symbol_for_source(symbol_t* symbol) {
    int code = type_code(symbol->type);
    const char* source = preprocessor_source_name();
    bool own = symbol->source_name == source;
    // An identifier the lexer met in an earlier text and that this text now
    // declares becomes this text's: a roll-back of the text, or the removal
    // of its source, must take the declaration with it.
    if (own || code == type_code_function || code == type_code_declared_function ||
        code == type_code_builtin || code == type_code_undeclared) {
        symbol->id = symbol_counter++;
        note_symbol_id(symbol);
        set_symbol_sources(symbol, source, symbol->source_name);
    }
    return code;
}

void set_symbol_sources(symbol_t* symbol, const char* source, const char* previous) {
    bool in_table = symbol->source_next != nullptr;
    if (in_table)
        leave_source(symbol);
    symbol->source_name = source;
    symbol->previous_source = previous;
    if (in_table)
        join_source(symbol);
}

// Source names are stored once (the interpreter's own name is a constant of
// its own), so the address decides: a game text named "::script::" does not
// own what the interpreter's texts and builtins declared.
int symbol_of_current_source(const symbol_t* symbol) {
    return symbol->source_name == preprocessor_source_name();
}

void set_symbol_type(symbol_t* symbol, type_node_t* type) {
    record_symbol_change(symbol);
    if (symbol->type != type && !symbol_type_kept_for_undo(symbol))
        keep_replaced_type(symbol, symbol->type);
    symbol->type = type;
}

void reset_builtin_symbol(symbol_t* symbol) {
    type_node_t* type = make_type(type_code_builtin, nullptr);
    if (!type) {
        // Keep the old chain rather than none: the builtin stays callable.
        return;
    }
    free_type_chain(symbol->type);
    free_replaced_types(symbol);  // the prototypes that went with it
    symbol->type = type;
    set_symbol_sources(symbol, interpreter_source_name(), symbol->previous_source);
}

void mark_symbol_index(int mark) {
    name_index_set_mark(&name_index, mark);
    name_index_set_mark(&source_index, mark);
}

void set_current_namespace(int name_space) { lookup_namespace = name_space; }
int current_namespace() { return lookup_namespace; }

uint32_t symbol_mark() { return symbol_counter; }
uint32_t symbol_count() {
    uint32_t count = 0;
    for (const symbol_t* head : buckets)
        for (const symbol_t* symbol = head; symbol; symbol = symbol->next)
            ++count;
    return count;
}

void delete_symbol(symbol_t* symbol) {
    if (!symbol)
        return;
    unlink_symbol(symbol);
    free_symbol(symbol);
}

namespace {

// Removes every symbol of the buckets that `doomed` picks, keeping builtins
// that `keep_builtins` asks for; only the buckets `walked` marks, when given.
template <typename Predicate>
void remove_where(Predicate doomed, bool keep_builtins, void (*release)(symbol_t*) = free_symbol,
                  const bool* walked = nullptr) {
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket) {
        if (walked && !walked[bucket])
            continue;
        symbol_t** link = &buckets[bucket];
        while (*link) {
            symbol_t* symbol = *link;
            removal_steps++;
            if (!doomed(symbol)) {
                link = &symbol->next;
                continue;
            }
            if (keep_builtins && type_code(symbol->type) == type_code_builtin) {
                reset_builtin_symbol(symbol);
                link = &symbol->next;
                continue;
            }
            *link = symbol->next;
            unchain(symbol);
            release(symbol);
        }
    }
    // The walk over every symbol is paid already (or, for some buckets, as
    // good as).
    if (!name_index_usable(&name_index))
        rebuild_name_chains();
    if (!name_index_usable(&source_index))
        rebuild_source_rings();
}

}  // namespace

void remove_symbols_from_mark(uint32_t mark) {
    auto doomed = [mark](const symbol_t* symbol) { return symbol->id >= mark; };
    if (!id_log_on || mark < id_log_base)
        return remove_where(doomed, true, free_rolled_back_symbol);
    auto since = std::lower_bound(id_log.begin(), id_log.end(), mark,
                                  [](const id_note_t& note, uint32_t id) { return note.id < id; });
    bool walked[symbol_bucket_count] = {};
    for (auto note = since; note != id_log.end(); ++note)
        walked[note->bucket] = true;
    remove_where(doomed, true, free_rolled_back_symbol, walked);
}

void begin_symbol_log() {
    if (id_log_depth++ > 0)
        return;
    id_log.clear();
    id_log_on = true;
    id_log_base = symbol_counter;
}

void end_symbol_log() {
    if (id_log_depth == 0 || --id_log_depth > 0)
        return;
    id_log_on = false;
    std::vector<id_note_t>().swap(id_log);
}

uint64_t symbol_removal_steps() { return removal_steps; }

void forget_source_name(const char* stored_name) {
    static const char removed[] = "::removed::";
    if (!stored_name)
        return;
    bool whole_walk = !name_index_usable(&source_index) || foreign_previous > 0;
    while (symbol_t* symbol = whole_walk ? nullptr : first_of_source(stored_name)) {
        const char* previous = symbol->previous_source == stored_name ? removed : symbol->previous_source;
        set_symbol_sources(symbol, removed, previous);
    }
    if (!whole_walk)
        return;
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket)
        for (symbol_t* symbol = buckets[bucket]; symbol; symbol = symbol->next) {
            const char* source = symbol->source_name == stored_name ? removed : symbol->source_name;
            const char* previous = symbol->previous_source == stored_name ? removed : symbol->previous_source;
            if (source != symbol->source_name || previous != symbol->previous_source)
                set_symbol_sources(symbol, source, previous);
        }
}

// Matched by the stored copy of the name, as symbol_of_current_source does.
void remove_symbols_of_source(const char* source_name) {
    const char* stored = stored_source_name(source_name);
    if (!stored)
        return;
    auto of_source = [stored](const symbol_t* symbol) { return symbol->source_name == stored; };
    symbol_t* first = name_index_usable(&source_index) ? first_of_source(stored) : nullptr;
    if (!first && name_index_usable(&source_index) && name_index_usable(&name_index))
        return;  // nothing of that source in the table
    if (!first)
        return remove_where(of_source, false);
    // The buckets that hold the source's symbols, walked in their order as a
    // walk of the whole table would.
    bool walked[symbol_bucket_count] = {};
    symbol_t* symbol = first;
    do {
        walked[hash_name(symbol->name)] = true;
        symbol = symbol->source_next;
    } while (symbol != first);
    remove_where(of_source, false, free_symbol, walked);
}

namespace {

// A source to remove and its place in the order the caller gave.
struct ranked_source_t {
    const char* stored;
    uint32_t rank;
};

struct doomed_symbol_t {
    symbol_t* symbol;
    uint32_t rank;
};

// The rank of the symbol's source among the sorted ones (the first place a
// source named twice was given), or -1.
int64_t rank_of_source(const ranked_source_t* sorted, uint32_t count, const char* source) {
    const ranked_source_t* end = sorted + count;
    const ranked_source_t* at = std::lower_bound(
        sorted, end, source, [](const ranked_source_t& entry, const char* key) {
            return std::less<const char*>()(entry.stored, key);
        });
    return at != end && at->stored == source ? int64_t(at->rank) : -1;
}

uint32_t count_symbols_of_sources(const ranked_source_t* sorted, uint32_t count) {
    uint32_t found = 0;
    for (symbol_t* head : buckets)
        for (symbol_t* symbol = head; symbol; symbol = symbol->next)
            if (rank_of_source(sorted, count, symbol->source_name) >= 0)
                ++found;
    return found;
}

// Takes the sources' symbols out of the buckets in one walk, in bucket order.
uint32_t unlink_symbols_of_sources(const ranked_source_t* sorted, uint32_t count,
                                   doomed_symbol_t* doomed) {
    uint32_t found = 0;
    for (symbol_t*& head : buckets) {
        symbol_t** link = &head;
        while (*link) {
            symbol_t* symbol = *link;
            int64_t rank = rank_of_source(sorted, count, symbol->source_name);
            if (rank < 0) {
                link = &symbol->next;
                continue;
            }
            *link = symbol->next;
            unchain(symbol);
            doomed[found++] = {symbol, uint32_t(rank)};
        }
    }
    return found;
}

// Frees them source by source in the caller's order, each source's in bucket
// order: the order one removal a source would free them in (cells go back to
// the free list in that order).
void free_in_source_order(const doomed_symbol_t* doomed, uint32_t found, uint32_t* starts,
                          uint32_t count, symbol_t** ordered) {
    for (uint32_t i = 0; i < found; ++i)
        starts[doomed[i].rank + 1]++;
    for (uint32_t rank = 0; rank < count; ++rank)
        starts[rank + 1] += starts[rank];
    for (uint32_t i = 0; i < found; ++i)
        ordered[starts[doomed[i].rank]++] = doomed[i].symbol;
    for (uint32_t i = 0; i < found; ++i)
        free_symbol(ordered[i]);
}

}  // namespace

void remove_symbols_of_sources(const char* const* stored_names, uint32_t count) {
    ranked_source_t* sorted = nullptr;
    uint32_t listed = 0, doomed_count = 0;
    bool indexed = name_index_usable(&source_index) && name_index_usable(&name_index);
    if (indexed && count > 1)
        sorted = static_cast<ranked_source_t*>(tracked_malloc(__FILE__, __LINE__, sizeof *sorted * count));
    if (sorted) {
        for (uint32_t i = 0; i < count; ++i)
            if (stored_names[i])
                sorted[listed++] = {stored_names[i], i};
        std::sort(sorted, sorted + listed, [](const ranked_source_t& a, const ranked_source_t& b) {
            return a.stored != b.stored ? std::less<const char*>()(a.stored, b.stored) : a.rank < b.rank;
        });
        doomed_count = count_symbols_of_sources(sorted, listed);
    }
    size_t doomed_bytes = sizeof(doomed_symbol_t) * doomed_count;
    void* doomed = sorted ? tracked_malloc(__FILE__, __LINE__, doomed_bytes + 1) : nullptr;
    void* starts = doomed ? tracked_calloc(__FILE__, __LINE__, count + 1, sizeof(uint32_t)) : nullptr;
    void* ordered = starts ? tracked_malloc(__FILE__, __LINE__, sizeof(symbol_t*) * doomed_count + 1) : nullptr;
    if (ordered) {
        doomed_symbol_t* list = static_cast<doomed_symbol_t*>(doomed);
        uint32_t found = unlink_symbols_of_sources(sorted, listed, list);
        free_in_source_order(list, found, static_cast<uint32_t*>(starts), count,
                             static_cast<symbol_t**>(ordered));
    } else {
        for (uint32_t i = 0; i < count; ++i)
            if (stored_names[i])
                remove_symbols_of_source(stored_names[i]);
    }
    tracked_free(__FILE__, __LINE__, ordered);
    tracked_free(__FILE__, __LINE__, starts);
    tracked_free(__FILE__, __LINE__, doomed);
    tracked_free(__FILE__, __LINE__, sorted);
}

// Identifiers the lexer entered and nobody declared have no level yet (0)
// and may sit in front of the scope being left: they are passed over, not
// taken as the end of the scope.
void remove_symbols_of_level(int level) {
    for (symbol_t*& head : buckets) {
        symbol_t** link = &head;
        while (*link && ((*link)->level >= level || (*link)->level == 0)) {
            symbol_t* symbol = *link;
            if (symbol->level == 0) {
                link = &symbol->next;
                continue;
            }
            *link = symbol->next;
            unchain(symbol);
            free_symbol(symbol);
        }
    }
}


void remove_temporary_symbols() {
    if (temporary_symbol_count() == 0) {
        // The end of a text is where an index that ran out of memory is
        // built again.
        if (!name_index_usable(&name_index))
            rebuild_name_chains();
        return;
    }
    remove_where([](const symbol_t* symbol) { return symbol->temporary != 0; }, false);
}

// Shared small operations --------------------------------------------------

int find_keyword_code(const keyword_t* table, const char* name, int count) {
    if (!name)
        return 0;
    for (int i = 0; i < count; ++i)
        if (table[i].name[0] == name[0] && strcmp(table[i].name, name) == 0)
            return table[i].code;
    return 0;
}

int is_reserved_word(const char* name) {
    if (!name)
        return 0;
    for (const char* word : directive_words)
        if (strcmp(word, name) == 0)
            return 1;
    return find_keyword_code(lexer_keywords, name, lexer_keyword_count) != 0;
}

char* copy_text(const char* text) {
    if (!text)
        return nullptr;
    size_t bytes = strlen(text) + 1;
    char* copy = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, bytes));
    if (copy)
        memcpy(copy, text, bytes);
    return copy;
}

int object_stack_push(object_stack_t* stack, void* pointer, int32_t first, int32_t second) {
    if (stack->count == stack->capacity) {
        uint32_t capacity = stack->capacity + 2;
        void* entries = tracked_realloc(__FILE__, __LINE__, stack->entries,
                                        sizeof(object_stack_entry_t) * capacity);
        if (!entries)
            return 0;
        stack->entries = static_cast<object_stack_entry_t*>(entries);
        stack->capacity = capacity;
    }
    stack->entries[stack->count++] = object_stack_entry_t{pointer, first, second};
    return 1;
}

int object_stack_pop(object_stack_t* stack, object_stack_entry_t* out) {
    if (stack->count == 0)
        return 0;
    *out = stack->entries[--stack->count];
    if (stack->count == 0) {
        tracked_free(__FILE__, __LINE__, stack->entries);
        stack->entries = nullptr;
        stack->capacity = 0;
    }
    return 1;
}

}  // namespace interp
