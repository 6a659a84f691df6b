#include "RowStore.h"

#include <cstring>

#include "rtl/HeapPolicy.h"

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
    // a dataset's chunks are freed with it and made again by the next: the heap keeps them
    rtl::KeepFreedHeap();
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

inline unsigned RowStore::OffsetWidth(size_t payload) {
  if (payload <= 0xFF) return 1;
  if (payload <= 0xFFFF) return 2;
  return 4;
}

namespace {

// The first and the last Word of `n` bytes (Word <= n <= 2 Word), which overlap below two words.
template <class Word>
[[gnu::always_inline]] inline void CopyEnds(uint8_t* to, const char* from, size_t n) {
  Word first, last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
}

struct Bytes16 {
  unsigned char b[16];
};

// `n` bytes copied in place, without a call for the short texts most cells hold.
[[gnu::always_inline]] inline void CopyBytes(uint8_t* to, const char* from, size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n > 16) {
    CopyEnds<Bytes16>(to, from, n);
  } else if (n >= 8) {
    CopyEnds<uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = static_cast<uint8_t>(from[0]);
    to[n / 2] = static_cast<uint8_t>(from[n / 2]);
    to[n - 1] = static_cast<uint8_t>(from[n - 1]);
  }
}

}  // namespace

// A cell written at `at` where `room` bytes are left: its size (0 for Null), or kNoRoom with
// nothing written when it needs more. Texts and nulls first: most cells are one or the other.
[[gnu::always_inline]] inline size_t RowStore::WriteCellIn(uint8_t* at, const oracle::CellView& v, size_t room) {
  const oracle::ValueType type = v.type;
  if (type == oracle::ValueType::Text || type == oracle::ValueType::Blob) {
    const std::string_view text = v.text;  // read before the row's bytes are written
    const size_t size = 1 + text.size();
    if (size > room) return kNoRoom;
    at[0] = static_cast<uint8_t>(type);
    CopyBytes(at + 1, text.data(), text.size());
    return size;
  }
  if (type == oracle::ValueType::Null) return 0;
  if (type == oracle::ValueType::Integer) {
    const size_t size = 1 + IntegerBytes(v.integer);
    if (size > room) return kNoRoom;
    at[0] = static_cast<uint8_t>(type);
    // the whole word: its bytes past the cell go where the next cell, the next row or the
    // chunk's tail lies, written after this one
    const uint64_t bits = static_cast<uint64_t>(v.integer);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at + 1, &bits, sizeof bits);
    } else {
      for (size_t i = 0; i + 1 < size; ++i) at[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return size;
  }
  // a number, its exact text after its double when it has one; a date
  const size_t size = 1 + sizeof(double) + (type == oracle::ValueType::Number ? v.text.size() : 0);
  if (size > room) return kNoRoom;
  at[0] = static_cast<uint8_t>(type);
  std::memcpy(at + 1, &v.number, sizeof(double));
  if (size > 1 + sizeof(double)) std::memcpy(at + 1 + sizeof(double), v.text.data(), size - 1 - sizeof(double));
  return size;
}

template <unsigned Width>
[[gnu::always_inline]] inline void RowStore::WriteCells(const oracle::CellView* cells, const uint32_t* sizes, uint8_t* offsets, uint8_t* at) const {
  size_t end = 0;
  for (size_t c = 0; c < columns_; ++c) {
    end += WriteCellIn(at + end, cells[c], sizes[c]);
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
  const size_t columns = columns_;  // read once: the row's bytes written may alias it
  size_t end = 0;
  for (size_t c = 0; c < columns; ++c) {
    const size_t size = WriteCellIn(at + end, cells[c], payloadRoom - end);
    if (size == kNoRoom) return nullptr;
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
