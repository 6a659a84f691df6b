#pragma once
// What a query block's WHERE tells of its ORDER BY keys: a key its conditions keep from being
// NULL needs no NULLS FIRST / NULLS LAST, so that SQLite may read it in the order of an index.
#include <utility>
#include <vector>

#include "Tokenizer.h"

namespace oracle {

// Whether the tokens [kb, ke) name a column (alias.name or schema.table.name) that one of the
// block's AND-ed conditions `conjuncts` compares with a comparison operator (key = …, key < …) or
// tests with IS NOT NULL: no row the block gives holds NULL there.
bool KeptFromNull(const std::vector<Token>& t, size_t kb, size_t ke,
                  const std::vector<std::pair<size_t, size_t>>& conjuncts);

}  // namespace oracle
