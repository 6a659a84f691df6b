#pragma once
// The C heap's blocks in use, as the memory figures read them. The programs' C++ heap (rtl/Heap.h)
// keeps a thread's freed small blocks for its next ones: mallinfo2 counts those as in use and
// malloc_trim cannot hand their pages back, so the calling thread's are given back to the C heap
// first and both measures stay those of the C heap alone.
#include <malloc.h>

#include <cstddef>

#include "rtl/Heap.h"

namespace bench {

inline size_t HeapInUse() {
  rtl::heap::GiveBack();
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

inline void TrimHeap() {
  rtl::heap::GiveBack();
  malloc_trim(0);
}

}  // namespace bench
