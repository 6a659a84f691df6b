#include "HeapPolicy.h"

#include <malloc.h>

namespace rtl {

void KeepFreedHeap() {
  static const bool done = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);  // freed heap stays, up to 256 MB
    mallopt(M_TOP_PAD, 16 << 20);          // the heap grows by 16 MB at a time
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // blocks below 32 MB come from the heap
    return true;
  }();
  (void)done;
}

}  // namespace rtl
