/*
 * Converts between calendar fields, day counts whose fraction is the time of day, and the blob
 * form kept in SQLite. ToCivil, DayOfWeek and Encode first pass through ToSeconds, directly or by
 * RoundToSecond, so a value settles on the same whole second in each. The calendar arithmetic runs
 * in days from 1970 and is shifted by kEpochTo1899 on the way in and out. No state is kept between
 * calls.
 */
#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace oracle::dt {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromEpoch(int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so the year starts in March and the
  // leap day falls at its end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromEpoch(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr int64_t kEpochTo1899 = -25569;  // 1899-12-30 is 25569 days before 1970-01-01

int64_t ToSeconds(double days) { return static_cast<int64_t>(std::llround(days * 86400.0)); }

}  // namespace

int64_t DayNumber(int year, int month, int day) {
  return DaysFromEpoch(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochTo1899;
}

bool ValidDate(int year, int month, int day) {
  // The month is checked before the call, because DaysInMonth indexes its table with month - 1
  // unchecked.
  return year >= -4712 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return days[month - 1];
}

double FromCivil(const Civil& c) {
  const int64_t seconds = DayNumber(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  return static_cast<double>(seconds) / 86400.0;
}

Civil ToCivil(double days) {
  const int64_t seconds = ToSeconds(days);
  int64_t day = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates toward zero, so a moment before the base date leaves a negative rest. For
  // -1 second, day 0 and rest -1 become day -1 and rest 86399, which is 1899-12-29 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --day;
  }
  Civil c;
  CivilFromEpoch(day + kEpochTo1899, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

int DayOfWeek(double days) {
  const int64_t day = static_cast<int64_t>(std::floor(RoundToSecond(days)));
  // 1899-12-30 was a Saturday.
  return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
}

double RoundToSecond(double days) { return static_cast<double>(ToSeconds(days)) / 86400.0; }

std::string Encode(double days) {
  const uint64_t bits = static_cast<uint64_t>(ToSeconds(days)) ^ (uint64_t{1} << 63);
  std::string out(kBlobSize, '\0');
  out[0] = static_cast<char>(kMarker);
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
  return out;
}

double WallClockNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  Civil c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return FromCivil(c);
}

}  // namespace oracle::dt
