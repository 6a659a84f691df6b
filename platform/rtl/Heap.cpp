// The programs' replacement of the global `operator new` and `operator delete`. Linked into the
// programs only: a library's copy would be hidden inside it, and blocks would cross between two
// allocators. Each block is the C heap's own, asked for at the size requested, so that any code
// may free it (libstdc++, a library opened with dlopen, another thread, even free()); a thread
// keeps the small blocks it frees in a list per size class, within a count and a byte budget, and
// takes its next blocks of the class from there, past the C heap's bins. Over-aligned forms go
// straight to the C heap. Under a sanitizer nothing is replaced: it must see every block.
#include "Heap.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if NORVA_OWN_HEAP

namespace {

// The C heap's chunk for a request of n bytes is n plus its 8-byte size field, rounded up to 16
// and at least 32: the classes are those chunks, 32 to 1040 bytes (1032 usable).
constexpr size_t kLargest = 1032;
constexpr unsigned kClasses = 64;
constexpr unsigned kMostKept = 4096;  // blocks a thread keeps per class
constexpr size_t kBudget = 512 << 10;  // bytes a thread keeps in all (each of a pool's threads too)

// The class whose chunk a request of n bytes (n <= kLargest) gets.
[[gnu::always_inline]] inline unsigned ClassOf(size_t n) { return n < 9 ? 0 : static_cast<unsigned>((n + 23) >> 4) - 2; }

// The largest class a block of `usable` bytes (kLargest at most) can serve.
[[gnu::always_inline]] inline unsigned ClassHolding(size_t usable) { return static_cast<unsigned>((usable + 8) >> 4) - 2; }

[[gnu::always_inline]] inline size_t ChunkOf(unsigned c) { return (static_cast<size_t>(c) + 2) << 4; }

struct Free {
  Free* next;
};

// Plain data, there until the thread's very end: blocks freed after the thread's objects are gone
// go straight back to the C heap. Local-exec: this code belongs in a program, never a library.
struct Cache {
  Free* head[kClasses];
  uint32_t count[kClasses];
  size_t bytes;
  bool registered;
  bool closed;
};
[[gnu::tls_model("local-exec")]] constinit thread_local Cache cache{};

void Drain() {
  for (unsigned c = 0; c < kClasses; ++c) {
    while (Free* f = cache.head[c]) {
      cache.head[c] = f->next;
      std::free(f);
    }
    cache.count[c] = 0;
  }
  cache.bytes = 0;
}

// Gives a thread's kept blocks back as the thread ends.
struct Leaving {
  ~Leaving() {
    Drain();
    cache.closed = true;
  }
};

[[gnu::noinline]] void Register() {
  cache.registered = true;
  thread_local Leaving leaving;
  (void)leaving;
}

[[gnu::always_inline]] inline void Keep(void* p, unsigned c) {
  Cache& k = cache;
  const size_t chunk = ChunkOf(c);
  if (k.count[c] < kMostKept && k.bytes + chunk <= kBudget && !k.closed) {
    if (!k.registered) Register();
    auto* f = static_cast<Free*>(p);
    f->next = k.head[c];
    k.head[c] = f;
    ++k.count[c];
    k.bytes += chunk;
    return;
  }
  std::free(p);
}

[[gnu::noinline]] void* Fresh(size_t n) {
  for (;;) {
    if (void* p = std::malloc(n)) return p;  // malloc(0) gives a block of its own too
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

[[gnu::always_inline]] inline void* Allocate(size_t n) {
  if (n <= kLargest) {
    const unsigned c = ClassOf(n);
    Cache& k = cache;
    if (Free* f = k.head[c]) {
      Free* next = f->next;
      k.head[c] = next;
      // The next block of the class is brought in now: its link is what the next request reads,
      // and a block kept long ago is no longer in the cache.
      __builtin_prefetch(next, 1);
      --k.count[c];
      k.bytes -= ChunkOf(c);
      return f;
    }
  }
  return Fresh(n);
}

[[gnu::always_inline]] inline void Release(void* p) {
  if (!p) return;
  const size_t usable = malloc_usable_size(p);
  if (usable <= kLargest)
    Keep(p, ClassHolding(usable));
  else
    std::free(p);
}

// The size a sized delete is given is the one its block was asked for (the sanitizer's build,
// which checks that, sees every delete).
[[gnu::always_inline]] inline void Release(void* p, size_t n) {
  if (!p) return;
  if (n <= kLargest)
    Keep(p, ClassOf(n));
  else
    std::free(p);
}

void* AllocateAligned(size_t n, std::align_val_t a) {
  const size_t alignment = std::max(static_cast<size_t>(a), sizeof(void*));
  for (;;) {
    void* p = nullptr;
    if (posix_memalign(&p, alignment, n ? n : 1) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

template <typename F>
void* OrNull(F allocate) noexcept {
  try {
    return allocate();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return OrNull([n] { return Allocate(n); }); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return OrNull([n] { return Allocate(n); }); }
void* operator new(size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return OrNull([n, a] { return AllocateAligned(n, a); });
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return OrNull([n, a] { return AllocateAligned(n, a); });
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t n) noexcept { Release(p, n); }
void operator delete[](void* p, size_t n) noexcept { Release(p, n); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace rtl::heap {

size_t Kept() { return cache.bytes; }

void GiveBack() { Drain(); }

}  // namespace rtl::heap

#else

namespace rtl::heap {

size_t Kept() { return 0; }

void GiveBack() {}

}  // namespace rtl::heap

#endif
