// Type chains a symbol had before its type was replaced (see symbol_table.h).
//
// Invariant: a structure or function record that the chain of a typedef
// name or a tag owns lives as long as the name. Types declared with the name
// (an object of a typedef, a member, a parameter) borrow the record: a
// declaration that gives the name another type, accepted or refused, must
// not take the record from under them. Other names lend their types to
// nobody (an operand's copy ends with its expression): what they replace
// goes at once, so a function defined again and again holds one record.
#include <cstdint>
#include <unordered_map>

#include "interpreter/compiler_internal.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"

namespace interp {

namespace {

struct replaced_type_t {
    type_node_t* chain;
    uint32_t item;  // item mark when replaced: a roll-back frees the text's own
};

std::unordered_multimap<const symbol_t*, replaced_type_t> replaced_types;

// Declarations are made with the type of a typedef name or of a tag only.
bool lends_its_type(const symbol_t* symbol) {
    return (symbol->storage_class & storage_typedef) || symbol->name_space == namespace_tags;
}

// Only a node that owns its record can leave a borrower without it.
bool owns_a_record(const type_node_t* chain) {
    for (; chain; chain = chain->next)
        if (!chain->borrowed && chain->data && (is_function_code(chain->code) || is_aggregate_code(chain->code)))
            return true;
    return false;
}

}  // namespace

void keep_replaced_type(const symbol_t* symbol, type_node_t* chain) {
    if (!chain)
        return;
    if (!symbol || !lends_its_type(symbol) || !owns_a_record(chain)) {
        free_type_chain(chain);
        return;
    }
    replaced_types.insert({symbol, {chain, next_item_number()}});
}

void free_types_replaced_since(const symbol_t* symbol, uint32_t item_mark) {
    if (replaced_types.empty())
        return;
    auto range = replaced_types.equal_range(symbol);
    for (auto it = range.first; it != range.second;) {
        if (it->second.item >= item_mark) {
            free_type_chain(it->second.chain);
            it = replaced_types.erase(it);
        } else {
            ++it;
        }
    }
}

void free_replaced_types(const symbol_t* symbol) { free_types_replaced_since(symbol, 0); }

void mark_replaced_types(const symbol_t* symbol, int mark) {
    auto range = replaced_types.equal_range(symbol);
    for (auto it = range.first; it != range.second; ++it)
        for (type_node_t* node = it->second.chain; node; node = node->next)
            set_block_mark(__FILE__, __LINE__, node, mark);
}

uint32_t replaced_type_count() { return uint32_t(replaced_types.size()); }

}  // namespace interp
