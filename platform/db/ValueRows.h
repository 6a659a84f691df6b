#pragma once
// Rows of a fixed number of whole values (the calculated fields of a dataset's records), kept in
// chunks of equal size so that adding rows never moves the ones already stored.
#include <cstddef>
#include <memory>
#include <vector>

#include "oracle/Session.h"

namespace db::detail {

class ValueRows {
 public:
  void Reset(size_t stride);  // empty, for rows of stride values
  void Release();             // empty, memory given back
  size_t Rows() const { return rows_; }
  oracle::Value* AddRow();  // a new last row of Null values, to be filled
  oracle::Value* Row(size_t r) { return chunks_[r >> shift_].get() + (r & mask_) * stride_; }
  const oracle::Value* Row(size_t r) const { return chunks_[r >> shift_].get() + (r & mask_) * stride_; }

 private:
  size_t stride_ = 0;
  size_t rows_ = 0;
  unsigned shift_ = 0;  // a chunk holds 1 << shift_ rows
  size_t mask_ = 0;
  std::vector<std::unique_ptr<oracle::Value[]>> chunks_;
};

}  // namespace db::detail
