#pragma once
// A result row packed into as few bytes as its values need, as a dataset stores it and as a cursor
// can write it straight from where it holds the row.
//
// A packed row: one byte for the width w of its offsets (1, 2 or 4), the end offset of every
// column's cell (w bytes each, from the start of the cells), then the cells. An empty cell is
// Null; any other begins with its value type, followed by the integer in as few bytes as hold
// it (sign-extended), the double of a date, the double and exact text of a number, or the bytes
// of a text or blob.
//
// The memory a row is packed into has a tail of a word past the room it is given: an integer is
// written as a whole word.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Session.h"

namespace oracle::packed {

inline constexpr size_t kTail = 8;
inline constexpr size_t kNoRoom = ~size_t{0};

// The fewest bytes that hold `v` sign-extended (1 to 8): its bits past the sign, and the sign.
inline unsigned IntegerBytes(int64_t v) {
  const uint64_t magnitude = static_cast<uint64_t>(v ^ (v >> 63));
  const unsigned bits = 64 - static_cast<unsigned>(__builtin_clzll((magnitude << 1) | 1));
  return (bits + 7) / 8;
}

inline unsigned OffsetWidth(size_t payload) {
  if (payload <= 0xFF) return 1;
  if (payload <= 0xFFFF) return 2;
  return 4;
}

// A cell's end written at its offset of `Width` bytes.
template <unsigned Width>
[[gnu::always_inline]] inline void WriteEnd(uint8_t* offsets, size_t column, size_t end) {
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

// A cell written at `at` where `room` bytes are left: its size (0 for Null), or kNoRoom with
// nothing written when it needs more. Texts and nulls first: most cells are one or the other.
[[gnu::always_inline]] inline size_t WriteCellIn(uint8_t* at, const CellView& v, size_t room) {
  const ValueType type = v.type;
  if (type == ValueType::Text || type == ValueType::Blob) {
    const std::string_view text = v.text;  // read before the row's bytes are written
    const size_t size = 1 + text.size();
    if (size > room) return kNoRoom;
    at[0] = static_cast<uint8_t>(type);
    CopyBytes(at + 1, text.data(), text.size());
    return size;
  }
  if (type == ValueType::Null) return 0;
  if (type == ValueType::Integer) {
    const size_t size = 1 + IntegerBytes(v.integer);
    if (size > room) return kNoRoom;
    at[0] = static_cast<uint8_t>(type);
    // the whole word: its bytes past the cell go where the next cell, the next row or the
    // memory's tail lies, written after this one
    const uint64_t bits = static_cast<uint64_t>(v.integer);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at + 1, &bits, sizeof bits);
    } else {
      for (size_t i = 0; i + 1 < size; ++i) at[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return size;
  }
  // a number, its exact text after its double when it has one; a date
  const size_t size = 1 + sizeof(double) + (type == ValueType::Number ? v.text.size() : 0);
  if (size > room) return kNoRoom;
  at[0] = static_cast<uint8_t>(type);
  std::memcpy(at + 1, &v.number, sizeof(double));
  if (size > 1 + sizeof(double)) std::memcpy(at + 1 + sizeof(double), v.text.data(), size - 1 - sizeof(double));
  return size;
}

// The row of `columns` cells packed at `row` with offsets of `Width` bytes, in one pass where it
// fits `room` bytes: each cell read by read(c, view), then measured and written, the room left
// checked at each. Its bytes, or 0 when it needs more room or another width (what was written
// then is no row).
template <unsigned Width, class Read>
[[gnu::always_inline]] inline size_t PackInPlace(uint8_t* row, size_t room, size_t columns, Read&& read) {
  const size_t head = 1 + Width * columns;
  if (room < head) return 0;
  uint8_t* offsets = row + 1;
  uint8_t* at = offsets + Width * columns;
  const size_t payloadRoom = room - head;
  size_t end = 0;
  for (size_t c = 0; c < columns; ++c) {
    CellView v;
    read(c, v);
    const size_t size = WriteCellIn(at + end, v, payloadRoom - end);
    if (size == kNoRoom) return 0;
    end += size;
    WriteEnd<Width>(offsets, c, end);
  }
  if (OffsetWidth(end) != Width) return 0;
  row[0] = static_cast<uint8_t>(Width);
  return head + end;
}

// The same at the width given at run time (1, 2 or 4).
template <class Read>
[[gnu::always_inline]] inline size_t PackInPlaceAt(unsigned width, uint8_t* row, size_t room, size_t columns, Read&& read) {
  switch (width) {
    case 1:
      return PackInPlace<1>(row, room, columns, read);
    case 2:
      return PackInPlace<2>(row, room, columns, read);
    default:
      return PackInPlace<4>(row, room, columns, read);
  }
}

}  // namespace oracle::packed
