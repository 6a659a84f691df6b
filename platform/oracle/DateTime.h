#pragma once
// Oracle DATE values: days since 1899-12-30 (the fraction is the time of day), whole seconds.
// In SQLite a date is a 9-byte blob (a marker byte, then the seconds as a big-endian integer with
// the sign bit flipped), so that dates compare and sort correctly and are told apart from numbers.
#include <cstdint>
#include <cstring>
#include <string>

namespace oracle::dt {

struct Civil {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

constexpr int kBlobSize = 9;
constexpr unsigned char kMarker = 0xD7;

double FromCivil(const Civil& c);  // days since 1899-12-30
Civil ToCivil(double days);
int64_t DayNumber(int year, int month, int day);  // days since 1899-12-30 of a calendar date
bool ValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
int DayOfWeek(double days);  // 1 Sunday .. 7 Saturday
double RoundToSecond(double days);

std::string Encode(double days);  // the blob form
inline bool IsEncoded(const void* data, int size) {
  return size == kBlobSize && data && *static_cast<const unsigned char*>(data) == kMarker;
}
// The seconds since 1899-12-30 of the blob form, and the blob form of seconds.
inline int64_t EncodedSeconds(const void* data) {
  uint64_t big = 0;
  std::memcpy(&big, static_cast<const unsigned char*>(data) + 1, sizeof big);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t bits = __builtin_bswap64(big);  // stored big-endian
#else
  const uint64_t bits = big;
#endif
  return static_cast<int64_t>(bits ^ (uint64_t{1} << 63));
}
inline void EncodeSeconds(int64_t seconds, unsigned char* out) {
  const uint64_t bits = static_cast<uint64_t>(seconds) ^ (uint64_t{1} << 63);
  out[0] = kMarker;
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<unsigned char>((bits >> (56 - 8 * i)) & 0xFF);
}
inline double Decode(const void* data) { return static_cast<double>(EncodedSeconds(data)) / 86400.0; }

double WallClockNow();  // the machine's local time as days since 1899-12-30

}  // namespace oracle::dt
