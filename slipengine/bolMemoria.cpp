// The C library's allocator, set when the engine loads: a return or remittance of many titles and
// a batch of slip pages make and free many blocks over a large heap.
#include "bolRegraBanco.h"
#include "rtl/HeapPolicy.h"

namespace slipengine {

void PreparaMemoria() { rtl::KeepFreedHeap(); }

}  // namespace slipengine
