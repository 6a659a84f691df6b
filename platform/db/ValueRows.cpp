/*
 * Hands out rows from chunks whose row count is a power of two, so a shift finds a row's chunk and
 * a mask its place there.
 */
#include "ValueRows.h"

namespace db::detail {

namespace {
constexpr size_t kChunkBytes = 64 * 1024;  // below the allocator's mmap threshold: freed chunks get reused
}

void ValueRows::Reset(size_t stride) {
  chunks_.clear();
  rows_ = 0;
  stride_ = stride;
  // A stride of 0 counts as 1, as a row of 0 bytes would keep the loop below from ending. Rows of
  // 1000 bytes give shift_ 6: 64 rows fit, 128 do not.
  size_t rowBytes = (stride ? stride : 1) * sizeof(oracle::Value);
  shift_ = 0;
  while ((rowBytes << (shift_ + 1)) <= kChunkBytes) ++shift_;
  mask_ = (size_t{1} << shift_) - 1;
}

void ValueRows::Release() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  rows_ = 0;
}

oracle::Value* ValueRows::AddRow() {
  if ((rows_ >> shift_) == chunks_.size()) chunks_.push_back(std::make_unique<oracle::Value[]>((mask_ + 1) * stride_));
  return Row(rows_++);
}

}  // namespace db::detail
