#include "RowStore.h"

#include <cstring>

namespace db::detail {

namespace {

constexpr size_t kChunkBytes = 256 * 1024;

unsigned IntegerBytes(int64_t v) {
  unsigned n = 1;
  while (n < 8) {
    const int64_t limit = int64_t{1} << (8 * n - 1);
    if (v >= -limit && v < limit) break;
    ++n;
  }
  return n;
}

}  // namespace

void RowStore::Reset(size_t columns) {
  columns_ = columns;
  rows_.clear();
  chunk_ = 0;
  used_ = 0;
}

void RowStore::Release() {
  rows_.clear();
  rows_.shrink_to_fit();
  chunks_.clear();
  chunk_ = 0;
  used_ = 0;
}

void RowStore::Trim() {
  if (chunk_ + 1 < chunks_.size()) chunks_.resize(used_ == 0 ? chunk_ : chunk_ + 1);
  if (chunks_.empty()) {
    chunk_ = 0;
    used_ = 0;
  }
}

size_t RowStore::BytesHeld() const {
  size_t bytes = rows_.capacity() * sizeof(const uint8_t*);
  for (const Chunk& c : chunks_) bytes += c.size;
  return bytes;
}

uint8_t* RowStore::Allocate(size_t bytes) {
  while (chunk_ < chunks_.size() && chunks_[chunk_].size - used_ < bytes) {
    ++chunk_;
    used_ = 0;
  }
  if (chunk_ == chunks_.size()) {
    Chunk c;
    c.size = bytes > kChunkBytes ? bytes : kChunkBytes;
    c.bytes.reset(new uint8_t[c.size]);
    chunks_.push_back(std::move(c));
    used_ = 0;
  }
  uint8_t* at = chunks_[chunk_].bytes.get() + used_;
  used_ += bytes;
  return at;
}

size_t RowStore::CellBytes(const oracle::CellView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return 0;
    case oracle::ValueType::Integer:
      return 1 + IntegerBytes(v.integer);
    case oracle::ValueType::Number:
      return 1 + sizeof(double) + v.text.size();
    case oracle::ValueType::Date:
      return 1 + sizeof(double);
    case oracle::ValueType::Text:
    case oracle::ValueType::Blob:
      break;
  }
  return 1 + v.text.size();
}

size_t RowStore::WriteCell(uint8_t* at, const oracle::CellView& v) {
  if (v.type == oracle::ValueType::Null) return 0;
  at[0] = static_cast<uint8_t>(v.type);
  switch (v.type) {
    case oracle::ValueType::Integer: {
      const unsigned n = IntegerBytes(v.integer);
      uint64_t bits = static_cast<uint64_t>(v.integer);
      for (unsigned i = 0; i < n; ++i) at[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
      return 1 + n;
    }
    case oracle::ValueType::Number:
      std::memcpy(at + 1, &v.number, sizeof(double));
      if (!v.text.empty()) std::memcpy(at + 1 + sizeof(double), v.text.data(), v.text.size());
      return 1 + sizeof(double) + v.text.size();
    case oracle::ValueType::Date:
      std::memcpy(at + 1, &v.number, sizeof(double));
      return 1 + sizeof(double);
    default:
      if (!v.text.empty()) std::memcpy(at + 1, v.text.data(), v.text.size());
      return 1 + v.text.size();
  }
}

unsigned RowStore::OffsetWidth(size_t payload) {
  if (payload <= 0xFF) return 1;
  if (payload <= 0xFFFF) return 2;
  return 4;
}

void RowStore::WriteOffset(uint8_t* offsets, unsigned width, size_t column, size_t end) {
  switch (width) {
    case 1:
      offsets[column] = static_cast<uint8_t>(end);
      break;
    case 2: {
      const auto v = static_cast<uint16_t>(end);
      std::memcpy(offsets + 2 * column, &v, 2);
      break;
    }
    default: {
      const auto v = static_cast<uint32_t>(end);
      std::memcpy(offsets + 4 * column, &v, 4);
    }
  }
}

// Its cells measured, then written after their offsets (the helpers above inline here).
const uint8_t* RowStore::PackViews(const oracle::CellView* cells) {
  size_t payload = 0;
  for (size_t c = 0; c < columns_; ++c) payload += CellBytes(cells[c]);
  const unsigned width = OffsetWidth(payload);
  uint8_t* row = Allocate(1 + width * columns_ + payload);
  row[0] = static_cast<uint8_t>(width);
  uint8_t* offsets = row + 1;
  uint8_t* at = offsets + width * columns_;
  size_t end = 0;
  for (size_t c = 0; c < columns_; ++c) {
    end += WriteCell(at + end, cells[c]);
    WriteOffset(offsets, width, c, end);
  }
  return row;
}

bool RowStore::IsNull(const uint8_t* row, size_t column) const {
  const unsigned width = row[0];
  const uint8_t* offsets = row + 1;
  const size_t begin = column == 0 ? 0 : ReadOffset(offsets, width, column - 1);
  return begin == ReadOffset(offsets, width, column);
}

}  // namespace db::detail
