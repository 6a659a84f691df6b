#pragma once
// The programs' C++ heap (Heap.cpp, linked into the host, test and bench programs only, never into
// a library): `operator new` and `operator delete` keep each thread's freed small blocks for its
// next allocations, since a screen's components and their strings, or a batch's lines, are made
// and freed together. Every block stays one of the C heap's, of the size it would have had.
#include <cstddef>

// Whether this build replaces them: not under a sanitizer, which must see each block freed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORVA_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NORVA_OWN_HEAP 0
#endif
#endif
#ifndef NORVA_OWN_HEAP
#define NORVA_OWN_HEAP 1
#endif

namespace rtl::heap {

// Bytes of freed blocks the calling thread keeps (always 0 where NORVA_OWN_HEAP is 0).
size_t Kept();

// Gives the calling thread's kept blocks back to the C heap: mallinfo2 counts kept blocks as in
// use, and malloc_trim cannot hand their pages back.
void GiveBack();

}  // namespace rtl::heap
