#pragma once
// SQLite's memory: the small blocks its statements allocate and free at every row (texts a
// function returns, values a co-routine copies) are kept by each thread for the next ones.

namespace oracle {

// Hands SQLite the allocator before SQLite starts, when this code can never be unloaded (it is
// the program's own, not a library's that a dlclose could take away under SQLite). False when it
// is not installed (SQLite has started, a sanitizer watches the heap, or the code is a library's).
bool InstallSqliteMemory();

}  // namespace oracle
