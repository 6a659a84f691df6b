#pragma once
// Faults of a statement's grammar that Oracle refuses and SQLite would run: a clause left without
// its expression (ORA-00936), and a query that mixes group functions with plain columns without
// GROUP BY (ORA-00937).
#include <vector>

#include "Tokenizer.h"

namespace oracle {

// Throws Error for the first such fault of the statement's significant tokens.
void CheckGrammar(const std::vector<Token>& tokens);

}  // namespace oracle
