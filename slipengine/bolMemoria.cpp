// The C library's allocator, set when the engine loads. A return or remittance of many titles and
// a batch of slip pages make and free many blocks over a large heap; by default glibc hands the
// top of the heap back to the kernel whenever a free leaves it large enough, and maps every large
// block anew, so the next title or page faults in and zero-fills the same pages again.
#include <malloc.h>

#include "bolRegraBanco.h"

namespace slipengine {

void PreparaMemoria() {
  static const bool feito = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);  // freed heap stays, up to 256 MB
    mallopt(M_TOP_PAD, 16 << 20);          // the heap grows by 16 MB at a time
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // blocks below 32 MB come from the heap
    return true;
  }();
  (void)feito;
}

}  // namespace slipengine
