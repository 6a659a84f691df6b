/*
 * Packs rows into large chunks and reads them back in place. A row is one byte giving the offset
 * width, then the end offset of each cell, then the cells; a cell of no bytes is Null. Adding
 * first tries to pack straight into the free space at the last row's width, and falls back to
 * measuring the cells and allocating. Space is given out front to back, and the row index points
 * into the chunks, whose bytes do not move, so row pointers hold until the store is reset or
 * released.
 */
#include "RowStore.h"

#include <cstring>

#include "rtl/HeapPolicy.h"

namespace db::detail {

namespace {

constexpr size_t kChunkBytes = 256 * 1024;

}  // namespace

// The chunks stay and are filled again from the first, so row pointers and text views taken
// earlier must not be used after this.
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
  // The chunk being filled goes too if nothing was taken from it. With five chunks and chunk_ at
  // 2, three remain if it is partly used and two if not; in the second case chunk_ equals the
  // count, and the next allocation makes a new chunk.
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
  // A row never spans chunks: what is left of a chunk too small for it stays unused. Chunks kept
  // by Reset are tried in turn before a new one is made.
  while (chunk_ < chunks_.size() && chunks_[chunk_].size - used_ < bytes) {
    ++chunk_;
    used_ = 0;
  }
  if (chunk_ == chunks_.size()) {
    // a dataset's chunks are freed with it and made again by the next: the heap keeps them
    rtl::KeepFreedHeap();
    Chunk c;
    // A row larger than the usual 262144 bytes gets a chunk of exactly its size; the tail is added
    // outside size, so it is never given out.
    c.size = bytes > kChunkBytes ? bytes : kChunkBytes;
    c.bytes.reset(new uint8_t[c.size + kTail]);
    chunks_.push_back(std::move(c));
    used_ = 0;
  }
  uint8_t* at = chunks_[chunk_].bytes.get() + used_;
  used_ += bytes;
  return at;
}

// Counts the type byte as well, so empty text takes 1 byte and stays distinct from Null, which
// takes 0. A number holds its double and its text: "12.5" needs 1 + 8 + 4 = 13.
[[gnu::always_inline]] inline size_t RowStore::CellBytes(const oracle::CellView& v) {
  switch (v.type) {
    case oracle::ValueType::Null:
      return 0;
    case oracle::ValueType::Integer:
      return 1 + oracle::packed::IntegerBytes(v.integer);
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

template <unsigned Width>
[[gnu::always_inline]] inline void RowStore::WriteCells(const oracle::CellView* cells, const uint32_t* sizes, uint8_t* offsets, uint8_t* at) const {
  // Offsets are ends, relative to the first cell: cells of 2, 0 and 5 bytes give 2, 2 and 7, and
  // the repeated 2 marks the Null.
  size_t end = 0;
  for (size_t c = 0; c < columns_; ++c) {
    end += oracle::packed::WriteCellIn(at + end, cells[c], sizes[c]);
    oracle::packed::WriteEnd<Width>(offsets, c, end);
  }
}

// In one pass where the row fits the chunk being filled at the offset width of the row before
// (the rows of a query are mostly alike); else measured first.
const uint8_t* RowStore::PackViews(const oracle::CellView* cells) {
  if (chunk_ < chunks_.size()) {
    uint8_t* row = chunks_[chunk_].bytes.get() + used_;
    const size_t bytes = oracle::packed::PackInPlaceAt(width_, row, chunks_[chunk_].size - used_, columns_,
                                                      [cells](size_t c, oracle::CellView& v) __attribute__((always_inline)) { v = cells[c]; });
    // Zero means the row did not fit; used_ has not moved, so the same space is still free for the
    // measured attempt.
    if (bytes) {
      used_ += bytes;
      return row;
    }
  }
  return PackMeasured(cells);
}

size_t RowStore::AddRowOf(const oracle::Cursor& cursor, oracle::CellView* views) {
  if (chunk_ < chunks_.size()) {
    uint8_t* row = chunks_[chunk_].bytes.get() + used_;
    if (const size_t bytes = cursor.PackRow(row, chunks_[chunk_].size - used_, width_)) {
      used_ += bytes;
      rows_.push_back(row);
      return rows_.size() - 1;
    }
  }
  cursor.ViewRow(views);
  return AddViews(views);
}

// Its cells measured, then written after their offsets with the sizes the measure found.
const uint8_t* RowStore::PackMeasured(const oracle::CellView* cells) {
  sizes_.resize(columns_);
  uint32_t* sizes = sizes_.data();
  size_t payload = 0;
  // Stores each cell's size while adding it to the total.
  for (size_t c = 0; c < columns_; ++c) payload += sizes[c] = static_cast<uint32_t>(CellBytes(cells[c]));
  // The last end offset equals the payload, so a width that holds the payload holds every offset.
  // It is remembered as the guess for the next row.
  const unsigned width = oracle::packed::OffsetWidth(payload);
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
  // The cells start after the offsets of all columns, even when fewer are asked for.
  const uint8_t* cells = offsets + Width * columns_;
  size_t begin = 0;
  for (size_t c = 0; c < count; ++c) {
    const size_t end = ReadOffset(offsets, Width, c);
    // Decode sets only the members its type uses, so whatever an earlier row left in the slot is
    // cleared first; for a Null cell this is the whole result.
    out[c] = ValueView();
    if (end != begin) Decode(cells + begin, end - begin - 1, out[c]);
    begin = end;
  }
}

void RowStore::GetCells(const uint8_t* row, size_t count, ValueView* out) const {
  // The width is read from the row itself, since rows of different widths lie side by side in one
  // store.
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
