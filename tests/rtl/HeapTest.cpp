// The programs' C++ heap: blocks of every size around its classes' edges, freed sized, unsized
// and by libstdc++'s own code, handed between threads, kept within a thread's budget and given
// back when the thread ends; failures as the standard has them. And the C heap's policy: freed
// large blocks stay for the next ones.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Heap.h"
#include "rtl/HeapPolicy.h"

namespace {

void* volatile sink;  // keeps the compiler from leaving out an allocation

size_t InUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Sizes on both sides of the classes' edges (chunks of 16 bytes, from 32 to 1040) and past them.
std::vector<size_t> Sizes() {
  std::vector<size_t> n{0, 1, 7, 8, 9, 200000};
  for (size_t edge : {24, 40, 56, 120, 504, 1016, 1032, 1048, 4096})
    for (size_t d : {1, 16}) n.insert(n.end(), {edge - d, edge, edge + d});
  return n;
}

void Fill(unsigned char* p, size_t n, size_t seed) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(seed * 31 + i);
}

bool Holds(const unsigned char* p, size_t n, size_t seed) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != static_cast<unsigned char>(seed * 31 + i)) return false;
  return true;
}

struct Block {
  unsigned char* p;
  size_t n;
  int form;  // new, new[], new nothrow, new[] nothrow
};

void Free(const Block& b, bool sized) {
  if (b.form == 0 || b.form == 2) {
    if (sized)
      ::operator delete(b.p, b.n);
    else if (b.form == 0)
      ::operator delete(b.p);
    else
      ::operator delete(b.p, std::nothrow);
  } else if (sized) {
    ::operator delete[](b.p, b.n);
  } else if (b.form == 1) {
    ::operator delete[](b.p);
  } else {
    ::operator delete[](b.p, std::nothrow);
  }
}

TEST(RtlHeap, BlocksOfEverySizeHoldTheirBytesWhileOthersComeAndGo) {
  const std::vector<size_t> sizes = Sizes();
  for (int round = 0; round < 3; ++round) {
    std::vector<Block> live;
    for (size_t i = 0; i < sizes.size() * 4; ++i) {
      const size_t n = sizes[i % sizes.size()];
      const int form = static_cast<int>(i % 4);
      void* p = form == 0   ? ::operator new(n)
                : form == 1 ? ::operator new[](n)
                : form == 2 ? ::operator new(n, std::nothrow)
                            : ::operator new[](n, std::nothrow);
      ASSERT_NE(p, nullptr) << n;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << n;
      EXPECT_GE(malloc_usable_size(p), n);
      Fill(static_cast<unsigned char*>(p), n, i);
      live.push_back({static_cast<unsigned char*>(p), n, form});
    }
    // every other block freed, in each form, then as many taken again: the rest untouched
    for (size_t i = 0; i < live.size(); i += 2) {
      Free(live[i], i % 3 == 0);
      live[i] = {static_cast<unsigned char*>(::operator new(live[i].n)), live[i].n, 0};
      Fill(live[i].p, live[i].n, i + 1000);
    }
    for (size_t i = 0; i < live.size(); ++i) {
      EXPECT_TRUE(Holds(live[i].p, live[i].n, i % 2 == 0 ? i + 1000 : i)) << live[i].n;
      Free(live[i], i % 3 == 1);
    }
  }
}

TEST(RtlHeap, LibstdcxxOwnCodeAllocatesAndFreesWithTheProgramsCode) {
  std::vector<std::string> texts, expected;
  for (int i = 0; i < 3000; ++i) {
    std::ostringstream out;  // its buffer grown and its text made inside libstdc++
    out << std::string(static_cast<size_t>(i % 300), 'x') << i;
    texts.push_back(out.str());
    expected.push_back(std::string(static_cast<size_t>(i % 300), 'x') + std::to_string(i));
    if (i % 3 == 0) {  // an earlier one freed here and made again
      const size_t k = static_cast<size_t>(i / 2);
      texts[k] = std::string(static_cast<size_t>(i % 700), 'y');
      expected[k] = texts[k];
    }
  }
  EXPECT_EQ(texts, expected);
}

TEST(RtlHeap, OverAlignedBlocksKeepTheirAlignment) {
  for (size_t alignment : {32, 64, 256, 4096})
    for (size_t n : {1, 24, 100, 5000}) {
      const auto a = static_cast<std::align_val_t>(alignment);
      void* p = ::operator new(n, a);
      void* q = ::operator new[](n, a, std::nothrow);
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment << " " << n;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u) << alignment << " " << n;
      std::memset(p, 1, n);
      std::memset(q, 2, n);
      ::operator delete(p, n, a);
      ::operator delete[](q, a);
    }
  struct alignas(64) Line {
    char bytes[64];
  };
  std::vector<Line> lines(100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(lines.data()) % 64, 0u);
}

std::new_handler handler_before;
int handler_calls = 0;

void GiveUpOnSecondCall() {
  if (++handler_calls == 2) std::set_new_handler(handler_before);
}

TEST(RtlHeap, AFailedAllocationCallsTheNewHandlerUntilItIsGoneThenThrows) {
  if (!NORVA_OWN_HEAP) GTEST_SKIP() << "the sanitizer's allocator answers an impossible size itself";
  const size_t impossible = SIZE_MAX / 2;
  handler_before = std::set_new_handler(GiveUpOnSecondCall);
  handler_calls = 0;
  EXPECT_THROW(sink = ::operator new(impossible), std::bad_alloc);
  EXPECT_EQ(handler_calls, 2);
  EXPECT_EQ(::operator new[](impossible, std::nothrow), nullptr);
  EXPECT_THROW(sink = ::operator new(impossible, std::align_val_t{64}), std::bad_alloc);
  EXPECT_EQ(::operator new(impossible, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(RtlHeap, LibrariesOpenedLaterFindTheProgramsOperators) {
  if (!NORVA_OWN_HEAP) GTEST_SKIP() << "the sanitizer's operators are the program's";
  using New = void* (*)(size_t);
  using SizedDelete = void (*)(void*, size_t) noexcept;
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "_Znwm"), reinterpret_cast<void*>(static_cast<New>(&::operator new)));
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZdlPvm"), reinterpret_cast<void*>(static_cast<SizedDelete>(&::operator delete)));
}

// Frees `count` blocks of the sizes `size(i)` gives, all taken first; gives what the thread then keeps.
template <typename Size>
size_t KeptAfterFreeing(int count, Size size) {
  rtl::heap::GiveBack();
  std::vector<void*> blocks;
  for (int i = 0; i < count; ++i) blocks.push_back(::operator new(size(i)));
  for (void* p : blocks) ::operator delete(p);
  return rtl::heap::Kept();
}

TEST(RtlHeap, AThreadKeepsWithinItsBudgetAndGivesBackWhatItKept) {
  if (!NORVA_OWN_HEAP) GTEST_SKIP() << "nothing is kept under a sanitizer";
  rtl::heap::GiveBack();
  EXPECT_EQ(rtl::heap::Kept(), 0u);
  // many of one class: a count per class bounds them; of every class, the bytes
  const size_t ofOne = KeptAfterFreeing(60000, [](int) { return size_t{20}; });
  EXPECT_GT(ofOne, 100000u);
  EXPECT_LT(ofOne, 60000u * 32 / 2);
  const size_t kept = KeptAfterFreeing(60000, [](int i) { return static_cast<size_t>(16 + i % 64 * 16); });
  EXPECT_GT(kept, 256u << 10);
  EXPECT_LE(kept, 512u << 10);
  // a block of a kept class comes from the kept ones
  void* again = ::operator new(40);
  EXPECT_LT(rtl::heap::Kept(), kept);
  ::operator delete(again, 40);
  EXPECT_EQ(rtl::heap::Kept(), kept);
  const size_t held = InUse();
  rtl::heap::GiveBack();
  EXPECT_EQ(rtl::heap::Kept(), 0u);
  EXPECT_GE(held - InUse(), kept * 9 / 10);
}

TEST(RtlHeap, BlocksCrossThreadsAndAThreadThatEndsGivesBackWhatItKept) {
  if (!NORVA_OWN_HEAP) GTEST_SKIP() << "nothing is kept under a sanitizer";
  rtl::heap::GiveBack();
  const size_t before = InUse();
  std::vector<unsigned char*> made;
  size_t keptThere = 0;
  std::thread([&] {
    for (size_t i = 0; i < 8000; ++i) {
      made.push_back(static_cast<unsigned char*>(::operator new(100)));
      Fill(made.back(), 100, i);
    }
  }).join();
  for (size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(Holds(made[i], 100, i));
  // half freed here, the rest in a thread that then takes blocks of its own and ends
  for (size_t i = 0; i < made.size() / 2; ++i) ::operator delete(made[i], 100);
  std::thread([&] {
    for (size_t i = made.size() / 2; i < made.size(); ++i) ::operator delete(made[i]);
    std::vector<void*> own;
    for (int i = 0; i < 1000; ++i) own.push_back(::operator new(100));
    for (void* p : own) ::operator delete(p, 100);
    keptThere = rtl::heap::Kept();
  }).join();
  EXPECT_GT(keptThere, 100000u);
  rtl::heap::GiveBack();
  EXPECT_LT(InUse(), before + keptThere / 4) << before;
}

// A large block comes from the heap and, freed, stays there: by default glibc maps a block of
// 8 MB of its own and unmaps it when freed, or trims the heap's top, so the next faults it in again.
TEST(HeapPolicy, AFreedLargeBlockStaysInTheHeap) {
#if !NORVA_OWN_HEAP
  GTEST_SKIP() << "a sanitizer keeps the heap's policy";
#endif
  rtl::KeepFreedHeap();
  constexpr size_t kBytes = 8 << 20;
  const struct mallinfo2 before = mallinfo2();
  auto* p = static_cast<unsigned char*>(std::malloc(kBytes));
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, kBytes);
  sink = p;
  const struct mallinfo2 held = mallinfo2();
  EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block was mapped on its own";
  std::free(p);
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.arena, held.arena) << "the heap was trimmed";
  EXPECT_GE(after.fordblks, kBytes);
}

}  // namespace
