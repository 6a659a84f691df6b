#include "RowStore.h"

#include <cstring>

namespace db::detail {

namespace {

constexpr size_t kChunkBytes = 256 * 1024;

// The fewest bytes that hold `v` sign-extended (1 to 8): its bits past the sign, and the sign.
unsigned IntegerBytes(int64_t v) {
  const uint64_t magnitude = static_cast<uint64_t>(v ^ (v >> 63));
  const unsigned bits = 64 - static_cast<unsigned>(__builtin_clzll((magnitude << 1) | 1));
  return (bits + 7) / 8;
}

// A cell's end written at its offset of `Width` bytes.
template <unsigned Width>
void WriteEnd(uint8_t* offsets, size_t column, size_t end) {
  if constexpr (Width == 1) {
    offsets[column] = static_cast<uint8_t>(end);
  } else if constexpr (Width == 2) {
    const auto v = static_cast<uint16_t>(end);
    std::memcpy(offsets + 2 * column, &v, 2);
  } else {
    const auto v = static_cast<uint32_t>(end);
    std::memcpy(offsets + 4 * column, &v, 4);
  }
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
  for (const Chunk& c : chunks_) bytes += c.size + kTail;
  return bytes;
}

uint8_t* RowStore::AllocateInNext(size_t bytes) {
  while (chunk_ < chunks_.size() && chunks_[chunk_].size - used_ < bytes) {
    ++chunk_;
    used_ = 0;
  }
  if (chunk_ == chunks_.size()) {
    Chunk c;
    c.size = bytes > kChunkBytes ? bytes : kChunkBytes;
    c.bytes.reset(new uint8_t[c.size + kTail]);
    chunks_.push_back(std::move(c));
    used_ = 0;
  }
  uint8_t* at = chunks_[chunk_].bytes.get() + used_;
  used_ += bytes;
  return at;
}

[[gnu::always_inline]] inline size_t RowStore::CellBytes(const oracle::CellView& v) {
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

// A cell that is not Null, of the `size` CellBytes gave it.
[[gnu::always_inline]] inline void RowStore::WriteCell(uint8_t* at, const oracle::CellView& v, size_t size) {
  at[0] = static_cast<uint8_t>(v.type);
  switch (v.type) {
    case oracle::ValueType::Integer: {
      // the whole word: its bytes past the cell go where the next cell, the next row or the
      // chunk's tail lies, written after this one
      const uint64_t bits = static_cast<uint64_t>(v.integer);
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at + 1, &bits, sizeof bits);
      } else {
        for (size_t i = 0; i + 1 < size; ++i) at[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
      }
      return;
    }
    case oracle::ValueType::Number:
      std::memcpy(at + 1, &v.number, sizeof(double));
      if (!v.text.empty()) std::memcpy(at + 1 + sizeof(double), v.text.data(), v.text.size());
      return;
    case oracle::ValueType::Date:
      std::memcpy(at + 1, &v.number, sizeof(double));
      return;
    default:
      if (!v.text.empty()) std::memcpy(at + 1, v.text.data(), v.text.size());
  }
}

inline unsigned RowStore::OffsetWidth(size_t payload) {
  if (payload <= 0xFF) return 1;
  if (payload <= 0xFFFF) return 2;
  return 4;
}

template <unsigned Width>
[[gnu::always_inline]] inline void RowStore::WriteCells(const oracle::CellView* cells, const uint32_t* sizes, uint8_t* offsets, uint8_t* at) const {
  size_t end = 0;
  for (size_t c = 0; c < columns_; ++c) {
    const size_t size = sizes[c];
    if (size > 0) WriteCell(at + end, cells[c], size);
    end += size;
    WriteEnd<Width>(offsets, c, end);
  }
}

// In one pass where the row fits the chunk being filled at the offset width of the row before
// (the rows of a query are mostly alike): each cell measured and written, the room left checked
// at each. Null when the row needs more room or another width: nothing is kept then.
template <unsigned Width>
[[gnu::always_inline]] inline const uint8_t* RowStore::PackInPlace(const oracle::CellView* cells) {
  if (chunk_ >= chunks_.size()) return nullptr;
  const size_t head = 1 + Width * columns_;
  const size_t room = chunks_[chunk_].size - used_;
  if (room < head) return nullptr;
  uint8_t* row = chunks_[chunk_].bytes.get() + used_;
  uint8_t* offsets = row + 1;
  uint8_t* at = offsets + Width * columns_;
  const size_t payloadRoom = room - head;
  size_t end = 0;
  for (size_t c = 0; c < columns_; ++c) {
    const size_t size = CellBytes(cells[c]);
    if (size > payloadRoom - end) return nullptr;
    if (size > 0) WriteCell(at + end, cells[c], size);
    end += size;
    WriteEnd<Width>(offsets, c, end);
  }
  if (OffsetWidth(end) != Width) return nullptr;
  row[0] = static_cast<uint8_t>(Width);
  used_ += head + end;
  return row;
}

const uint8_t* RowStore::PackViews(const oracle::CellView* cells) {
  const uint8_t* row;
  switch (width_) {
    case 1:
      row = PackInPlace<1>(cells);
      break;
    case 2:
      row = PackInPlace<2>(cells);
      break;
    default:
      row = PackInPlace<4>(cells);
  }
  return row ? row : PackMeasured(cells);
}

// Its cells measured, then written after their offsets with the sizes the measure found.
const uint8_t* RowStore::PackMeasured(const oracle::CellView* cells) {
  sizes_.resize(columns_);
  uint32_t* sizes = sizes_.data();
  size_t payload = 0;
  for (size_t c = 0; c < columns_; ++c) payload += sizes[c] = static_cast<uint32_t>(CellBytes(cells[c]));
  const unsigned width = OffsetWidth(payload);
  width_ = width;
  uint8_t* row = Allocate(1 + width * columns_ + payload);
  row[0] = static_cast<uint8_t>(width);
  uint8_t* offsets = row + 1;
  uint8_t* at = offsets + width * columns_;
  switch (width) {
    case 1:
      WriteCells<1>(cells, sizes, offsets, at);
      break;
    case 2:
      WriteCells<2>(cells, sizes, offsets, at);
      break;
    default:
      WriteCells<4>(cells, sizes, offsets, at);
  }
  return row;
}

// Each cell begins where the one before it ends.
template <unsigned Width>
void RowStore::GetCellsOf(const uint8_t* row, size_t count, ValueView* out) const {
  const uint8_t* offsets = row + 1;
  const uint8_t* cells = offsets + Width * columns_;
  size_t begin = 0;
  for (size_t c = 0; c < count; ++c) {
    const size_t end = ReadOffset(offsets, Width, c);
    out[c] = ValueView();
    if (end != begin) Decode(cells + begin, end - begin - 1, out[c]);
    begin = end;
  }
}

void RowStore::GetCells(const uint8_t* row, size_t count, ValueView* out) const {
  switch (row[0]) {
    case 1:
      GetCellsOf<1>(row, count, out);
      break;
    case 2:
      GetCellsOf<2>(row, count, out);
      break;
    default:
      GetCellsOf<4>(row, count, out);
  }
}

bool RowStore::IsNull(const uint8_t* row, size_t column) const {
  const unsigned width = row[0];
  const uint8_t* offsets = row + 1;
  const size_t begin = column == 0 ? 0 : ReadOffset(offsets, width, column - 1);
  return begin == ReadOffset(offsets, width, column);
}

}  // namespace db::detail
