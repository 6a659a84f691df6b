/*
 * Converts between dateTime text, separate calendar and clock fields, and TDateTime. Parsing moves
 * one position through the text with small helpers, each step running only if the one before
 * succeeded, and stores the fields after the whole text has passed. The zone is kept as a flag and
 * an offset in minutes beside the fields, which are not shifted by it.
 */
#include "XSDateTime.h"

#include <cctype>
#include <cstdio>

#include "rtl/DateUtils.h"

namespace soap {

namespace {

const TTypeInfo dateTimeInfo{.Kind = TTypeKind::Scalar, .Unit = "", .Name = "TXSDateTime",
                             .ItemKind = TKind::DateTime};

// Reads exactly `width` digits at `p`.
bool Digits(const std::string& s, std::size_t& p, int width, int& out) {
  // On failure the position stays put, though `out` may hold a partial number.
  if (p + width > s.size()) return false;
  out = 0;
  for (int i = 0; i < width; ++i) {
    char c = s[p + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  p += width;
  return true;
}

bool Expect(const std::string& s, std::size_t& p, char c) {
  if (p >= s.size() || s[p] != c) return false;
  ++p;
  return true;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is no leap year, 2000 is one.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

const TTypeInfo& TXSDateTime::ClassInfo() const { return dateTimeInfo; }

void TXSDateTime::XSToNative(const std::string& text) {
  std::size_t p = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, ms = 0;
  bool zone = false;
  int zoneMinutes = 0;
  bool ok = Digits(text, p, 4, y) && Expect(text, p, '-') && Digits(text, p, 2, mo) &&
            Expect(text, p, '-') && Digits(text, p, 2, d) && Expect(text, p, 'T') &&
            Digits(text, p, 2, h) && Expect(text, p, ':') && Digits(text, p, 2, mi) &&
            Expect(text, p, ':') && Digits(text, p, 2, se);
  if (ok && p < text.size() && text[p] == '.') {
    ++p;
    int digits = 0;
    ms = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
      // Digits past the third are read but dropped, not rounded, and the loop below pads short
      // fractions: .5 gives 500, .1239 gives 123.
      if (digits < 3) ms = ms * 10 + (text[p] - '0');
      ++digits;
      ++p;
    }
    if (digits == 0) ok = false;
    for (int i = digits; i < 3; ++i) ms *= 10;
  }
  if (ok && p < text.size()) {
    zone = true;
    if (text[p] == 'Z') {
      ++p;
    } else if (text[p] == '+' || text[p] == '-') {
      int sign = text[p] == '-' ? -1 : 1;
      ++p;
      int zh = 0, zm = 0;
      ok = Digits(text, p, 2, zh) && Expect(text, p, ':') && Digits(text, p, 2, zm) && zh <= 14 &&
           zm < 60;
      if (ok) zoneMinutes = sign * (zh * 60 + zm);
    } else {
      ok = false;
    }
  }
  // The month range is tested before DaysInMonth, which uses the month as an array index; text
  // left over after the zone fails too.
  ok = ok && p == text.size() && y >= 1 && mo >= 1 && mo <= 12 && d >= 1 &&
       d <= DaysInMonth(y, mo) && h < 24 && mi < 60 && se < 60;
  if (!ok) throw EConvertError("'%s' is not a valid dateTime", {text});
  // Reached only with valid input, so a failed parse leaves the old value whole.
  year_ = y, month_ = mo, day_ = d, hour_ = h, minute_ = mi, second_ = se, msec_ = ms;
  hasZone_ = zone;
  zoneMinutes_ = zoneMinutes;
}

std::string TXSDateTime::NativeToXS(TXSDateTimeForm form) const {
  const bool always = form == TXSDateTimeForm::MillisecondsUTC;
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_,
                        hour_, minute_, second_);
  std::string text(buf, n);
  if (msec_ || always) {
    std::snprintf(buf, sizeof buf, ".%03d", msec_);
    text += buf;
  }
  if (hasZone_ || always) {
    // A value without a zone gets Z in the MillisecondsUTC form, its clock fields unchanged; a
    // nonzero offset is written out even there.
    if (!hasZone_ || zoneMinutes_ == 0) {
      text += 'Z';
    } else {
      // The sign is taken off before dividing, or -30 would lose it in the hour part: it writes as
      // -00:30, and -90 as -01:30.
      int m = zoneMinutes_ < 0 ? -zoneMinutes_ : zoneMinutes_;
      std::snprintf(buf, sizeof buf, "%c%02d:%02d", zoneMinutes_ < 0 ? '-' : '+', m / 60, m % 60);
      text += buf;
    }
  }
  return text;
}

TDateTime TXSDateTime::AsDateTime() const {
  return EncodeDateTime(year_, month_, day_, hour_, minute_, second_, msec_);
}

void TXSDateTime::SetAsDateTime(TDateTime value) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  year_ = y, month_ = mo, day_ = d, hour_ = h, minute_ = mi, second_ = s, msec_ = ms;
  // TDateTime carries no zone, so an earlier one is dropped.
  hasZone_ = false;
  zoneMinutes_ = 0;
}

void TXSDateTime::SetTimeZoneMinutes(int minutes) {
  if (minutes < -14 * 60 || minutes > 14 * 60)
    throw EConvertError("%d minutes is not a valid time-zone offset", {minutes});
  // An offset of 0 still counts as a zone and writes as Z.
  hasZone_ = true;
  zoneMinutes_ = minutes;
}

bool TXSDateTime::operator==(const TXSDateTime& o) const {
  // Fields are compared, not instants: 12:00:00Z and 13:00:00+01:00 on one day differ.
  return year_ == o.year_ && month_ == o.month_ && day_ == o.day_ && hour_ == o.hour_ &&
         minute_ == o.minute_ && second_ == o.second_ && msec_ == o.msec_ &&
         hasZone_ == o.hasZone_ && zoneMinutes_ == o.zoneMinutes_;
}

}  // namespace soap
