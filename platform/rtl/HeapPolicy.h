#pragma once
// The C library's allocator, set once for the process by the parts that make and free large
// amounts of memory over and over (datasets' rows, a return or remittance of many titles, a batch
// of slip pages or TX2 texts).

namespace rtl {

// By default glibc hands the top of the heap back to the kernel whenever a free leaves it large
// enough, and maps every large block anew, so that the next dataset, title or page faults in and
// zero-fills the same pages again: freed heap stays (up to 256 MB), the heap grows by 16 MB at a
// time, and blocks below 32 MB come from the heap. Only the first call acts.
void KeepFreedHeap();

}  // namespace rtl
