#include "SqliteMemory.h"

#include <dlfcn.h>
#include <link.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace oracle {

namespace {

// Each block starts with its size (header included), so that a free knows its class. Blocks up
// to kLargest bytes come in classes (16-byte steps to 1 KB, four steps per doubling to 4 KB); a
// thread keeps the blocks it frees in a list per class, up to a count and a byte budget, and
// gives larger ones and the rest back to the C heap.
constexpr size_t kHeader = 8;
constexpr size_t kLargest = 4096;
constexpr int kClasses = 64 + 8;
constexpr size_t kBudget = 32 << 10;  // bytes a thread keeps per class
constexpr unsigned kMostKept = 256;   // blocks a thread keeps per class

[[gnu::always_inline]] inline int ClassOf(size_t total) {
  if (total <= 1024) return static_cast<int>((total + 15) / 16) - 1;
  const size_t n = total - 1;
  const int e = 63 - __builtin_clzll(n);  // 10 or 11
  const int k = static_cast<int>((n >> (e - 2)) & 3);
  return 64 + (e - 10) * 4 + k;
}

[[gnu::always_inline]] inline size_t ClassSize(int c) {
  if (c < 64) return static_cast<size_t>(c + 1) * 16;
  const int e = 10 + (c - 64) / 4, k = (c - 64) % 4;
  return static_cast<size_t>(5 + k) << (e - 2);
}

struct Free {
  Free* next;
};

// Plain data, so that it is there until the thread's very end (SQLite may free after the
// thread's objects are gone: then the blocks go straight back to the heap).
struct Cache {
  Free* head[kClasses];
  unsigned count[kClasses];
  bool registered;
  bool closed;
};
thread_local Cache cache;

void Drain() {
  for (int c = 0; c < kClasses; ++c) {
    while (Free* f = cache.head[c]) {
      cache.head[c] = f->next;
      std::free(reinterpret_cast<char*>(f) - kHeader);
    }
    cache.count[c] = 0;
  }
}

// Gives a thread's kept blocks back as the thread ends.
struct Leaving {
  ~Leaving() {
    Drain();
    cache.closed = true;
  }
};

[[gnu::noinline]] void Register() {
  thread_local Leaving leaving;
  (void)leaving;
  cache.registered = true;
}

void* Fresh(size_t total) {
  auto* b = static_cast<uint64_t*>(std::malloc(total));
  if (!b) return nullptr;
  *b = total;
  return reinterpret_cast<char*>(b) + kHeader;
}

void* Malloc(int n) {
  if (n <= 0) return nullptr;
  const size_t want = static_cast<size_t>(n) + kHeader;
  if (want > kLargest) return Fresh(want);
  const int c = ClassOf(want);
  if (Free* f = cache.head[c]) {
    cache.head[c] = f->next;
    --cache.count[c];
    return f;
  }
  return Fresh(ClassSize(c));
}

void Release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  const size_t total = *reinterpret_cast<const uint64_t*>(block);
  if (total <= kLargest && !cache.closed) {
    const int c = ClassOf(total);
    if (cache.count[c] < kMostKept && cache.count[c] * total < kBudget) {
      if (!cache.registered) Register();
      auto* f = static_cast<Free*>(p);
      f->next = cache.head[c];
      cache.head[c] = f;
      ++cache.count[c];
      return;
    }
  }
  std::free(block);
}

int Size(void* p) {
  if (!p) return 0;
  return static_cast<int>(*reinterpret_cast<const uint64_t*>(static_cast<char*>(p) - kHeader) - kHeader);
}

void* Realloc(void* p, int n) {
  if (!p) return Malloc(n);
  if (n <= 0) {
    Release(p);
    return nullptr;
  }
  const int had = Size(p);
  if (n <= had) return p;
  void* q = Malloc(n);
  if (!q) return nullptr;
  std::memcpy(q, p, static_cast<size_t>(had));
  Release(p);
  return q;
}

int Roundup(int n) {
  if (n <= 0) return n;
  const size_t want = static_cast<size_t>(n) + kHeader;
  if (want > kLargest) return static_cast<int>((static_cast<size_t>(n) + 7) & ~size_t{7});
  return static_cast<int>(ClassSize(ClassOf(want)) - kHeader);
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

// Whether this code is the program's own: a library opened with dlopen may be closed while
// SQLite, loaded by others too, still holds the allocator's addresses.
bool InTheProgram() {
  Dl_info info{};
  link_map* own = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&Malloc), &info, reinterpret_cast<void**>(&own), RTLD_DL_LINKMAP) || !own)
    return false;
  void* program = dlopen(nullptr, RTLD_NOW);
  link_map* first = nullptr;
  const bool found = program && dlinfo(program, RTLD_DI_LINKMAP, &first) == 0;
  if (program) dlclose(program);
  return found && first == own;
}

}  // namespace

bool InstallSqliteMemory() {
#if defined(__SANITIZE_ADDRESS__)
  return false;  // the sanitizer sees each block as SQLite frees it
#else
  if (!InTheProgram()) return false;
  static const sqlite3_mem_methods methods = {Malloc, Release, Realloc, Size, Roundup, Init, Shutdown, nullptr};
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
#endif
}

}  // namespace oracle
