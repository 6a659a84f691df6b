#pragma once
// Record storage of a dataset: each row packed into as few bytes as its values need (laid out as
// oracle/PackedRow.h says), rows laid one after another in large chunks that stay with the store
// when it is emptied, so that opening the dataset again fills memory it already has. Values are
// read where they lie.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "oracle/PackedRow.h"
#include "oracle/Session.h"
#include "Values.h"

namespace db::detail {

class RowStore {
 public:
  void Reset(size_t columns);  // empty, for rows of `columns` values; the memory stays for new rows
  void Release();              // empty, memory given back
  void Trim();                 // gives back the chunks no row uses
  size_t Rows() const { return rows_.size(); }
  size_t Columns() const { return columns_; }

  // Packs the values get(0) .. get(columns - 1) (each a const oracle::Value&) and adds them as the
  // last row; returns its index.
  template <class Get>
  size_t AddRow(Get&& get) {
    rows_.push_back(Pack(get));
    return rows_.size() - 1;
  }
  // The same from the cells of a row as a cursor holds them, `columns` of them.
  size_t AddViews(const oracle::CellView* cells) {
    rows_.push_back(PackViews(cells));
    return rows_.size() - 1;
  }
  // The cursor's current row, packed by the cursor where it fits the chunk being filled, else
  // viewed into `views` (`columns` of them) and packed from there.
  size_t AddRowOf(const oracle::Cursor& cursor, oracle::CellView* views);
  // Packs values without adding a row (a changed record gets its new packed row this way).
  template <class Get>
  const uint8_t* Pack(Get&& get) {
    views_.resize(columns_);
    for (size_t c = 0; c < columns_; ++c) views_[c] = oracle::CellView::Of(get(c));
    return PackViews(views_.data());
  }
  const uint8_t* PackViews(const oracle::CellView* cells);

  const uint8_t* Row(size_t r) const { return rows_[r]; }
  void SetRow(size_t r, const uint8_t* packed) { rows_[r] = packed; }
  ValueView Get(const uint8_t* row, size_t column) const;
  // The first `count` cells of a row into out[0] .. out[count - 1], as Get gives them, in one walk
  // of the row's offsets.
  void GetCells(const uint8_t* row, size_t count, ValueView* out) const;
  bool GetDouble(const uint8_t* row, size_t column, double& out) const;
  bool IsNull(const uint8_t* row, size_t column) const;  // without decoding the cell

  size_t BytesHeld() const;  // chunk memory and row index, for measurements

 private:
  static size_t CellBytes(const oracle::CellView& v);
  const uint8_t* PackMeasured(const oracle::CellView* cells);
  template <unsigned Width>
  void WriteCells(const oracle::CellView* cells, const uint32_t* sizes, uint8_t* offsets, uint8_t* at) const;
  const uint8_t* CellAt(const uint8_t* row, size_t column, size_t& size) const;
  static int64_t ReadInteger(const uint8_t* data, size_t size);
  static void Decode(const uint8_t* cell, size_t size, ValueView& v);
  template <unsigned Width>
  void GetCellsOf(const uint8_t* row, size_t count, ValueView* out) const;
  static size_t ReadOffset(const uint8_t* offsets, unsigned width, size_t column) {
    switch (width) {
      case 1:
        return offsets[column];
      case 2: {
        uint16_t v;
        std::memcpy(&v, offsets + 2 * column, 2);
        return v;
      }
      default: {
        uint32_t v;
        std::memcpy(&v, offsets + 4 * column, 4);
        return v;
      }
    }
  }
  static double ReadDouble(const uint8_t* at) {
    double d;
    std::memcpy(&d, at, sizeof d);
    return d;
  }
  // `bytes` of the chunk being filled, or of the next one with room.
  uint8_t* Allocate(size_t bytes) {
    if (chunk_ < chunks_.size() && chunks_[chunk_].size - used_ >= bytes) {
      uint8_t* at = chunks_[chunk_].bytes.get() + used_;
      used_ += bytes;
      return at;
    }
    return AllocateInNext(bytes);
  }
  uint8_t* AllocateInNext(size_t bytes);

  // A chunk's bytes, and past its size a tail of a word that no row uses: a cell's integer is read
  // and written as a whole word.
  static constexpr size_t kTail = oracle::packed::kTail;
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
  };
  size_t columns_ = 0;
  std::vector<oracle::CellView> views_;  // the values Pack packs
  std::vector<uint32_t> sizes_;          // the bytes of each cell of the row PackMeasured packs
  std::vector<const uint8_t*> rows_;
  std::vector<Chunk> chunks_;
  unsigned width_ = 1;  // the offset width of the row packed last
  size_t chunk_ = 0;    // the chunk being filled
  size_t used_ = 0;     // bytes of it already given out
};

// Where a cell lies in its row: its type byte, and its size past it; null for a Null cell.
inline const uint8_t* RowStore::CellAt(const uint8_t* row, size_t column, size_t& size) const {
  const unsigned width = row[0];
  const uint8_t* offsets = row + 1;
  const size_t begin = column == 0 ? 0 : ReadOffset(offsets, width, column - 1);
  const size_t end = ReadOffset(offsets, width, column);
  if (begin == end) return nullptr;
  size = end - begin - 1;
  return offsets + width * columns_ + begin;
}

// An integer of `size` bytes (1 to 8), sign-extended: read as a whole word, which the chunk's tail
// keeps inside its memory, and its bytes past the cell shifted out.
inline int64_t RowStore::ReadInteger(const uint8_t* data, size_t size) {
  uint64_t bits;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, data, sizeof bits);
  } else {
    bits = 0;
    for (size_t i = 0; i < size; ++i) bits |= static_cast<uint64_t>(data[i]) << (8 * i);
  }
  const unsigned unused = 64 - 8 * static_cast<unsigned>(size);
  return static_cast<int64_t>(bits << unused) >> unused;
}

// The value of a cell that is not Null (its type byte at `cell`, `size` bytes past it) into v,
// whose other members stay as they are.
inline void RowStore::Decode(const uint8_t* cell, size_t size, ValueView& v) {
  v.type = static_cast<oracle::ValueType>(cell[0]);
  const uint8_t* data = cell + 1;
  switch (v.type) {
    case oracle::ValueType::Integer:
      v.integer = ReadInteger(data, size);
      v.number = static_cast<double>(v.integer);
      break;
    case oracle::ValueType::Number:
      v.number = ReadDouble(data);
      v.text = std::string_view(reinterpret_cast<const char*>(data) + sizeof(double), size - sizeof(double));
      break;
    case oracle::ValueType::Date:
      v.date = ReadDouble(data);
      break;
    default:
      v.text = std::string_view(reinterpret_cast<const char*>(data), size);
  }
}

// A cell where its row holds it, inline: every field read goes through it.
inline ValueView RowStore::Get(const uint8_t* row, size_t column) const {
  ValueView v;
  size_t size = 0;
  const uint8_t* cell = CellAt(row, column, size);
  if (cell) Decode(cell, size, v);
  return v;
}

// The double a cell gives as a number (an integer's, a number's, a date's days), without making
// its view; false for a Null cell and a text or blob, which the caller converts.
inline bool RowStore::GetDouble(const uint8_t* row, size_t column, double& out) const {
  size_t size = 0;
  const uint8_t* cell = CellAt(row, column, size);
  if (!cell) return false;
  switch (static_cast<oracle::ValueType>(cell[0])) {
    case oracle::ValueType::Integer:
      out = static_cast<double>(ReadInteger(cell + 1, size));
      return true;
    case oracle::ValueType::Number:
    case oracle::ValueType::Date:
      out = ReadDouble(cell + 1);
      return true;
    default:
      return false;
  }
}

}  // namespace db::detail
