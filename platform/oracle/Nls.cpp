/*
 * Converts numbers and dates to and from text with Oracle-style format models, taking decimal
 * mark, group mark, currency and default date format from the Nls passed in. A date model is split
 * into elements once per thread and cached; formatting and parsing both walk that element list,
 * one writing text, the other moving a position through the input. A number model is compiled by
 * its constructor into digit lists and flags, after which Format or FormatWhole reduces a value to
 * sign, integer digits and decimals, and Write lays them out. Bad input or a bad number model ends
 * in an Error with an ORA code.
 */
#include "Nls.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "DateTime.h"
#include "Session.h"
#include "oracle/Text.h"
#include "Tokenizer.h"

namespace oracle {

namespace {

// Indexed by month minus 1. The longest name, FEVEREIRO, sets the width of 9 that FormatDate pads
// MONTH to.
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Accepted by ParseDate next to the Portuguese names; FormatDate does not write them.
const char* const kMonthsEnglish[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Starts on Sunday because FormatDate indexes it with dt::DayOfWeek minus 1. The longest name,
// SEGUNDA-FEIRA, sets the width of 13 used for DAY.
const char* const kDays[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// The code is padded to five digits, so 1722 gives "ORA-01722: invalid number". Being noreturn, it
// can end a function that returns a value.
[[noreturn]] void Fail(int code, const char* text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d", code);
  throw Error(code, std::string(buf) + ": " + text);
}

// One element of a date format model.
struct DateElement {
  std::string code;     // upper-case element ("YYYY", "MON" ...), empty for a literal
  std::string literal;  // literal text
  int caseStyle = 0;    // for names: 0 upper, 1 capitalised, 2 lower
};

// Takes the first code in the table that matches at each position, so a code must stand before any
// shorter code it begins with: MONTH before MON, HH24 before HH, DDD before DD before D. Otherwise
// HH24 would be read as HH followed by the literal 24.
std::vector<DateElement> ParseDateModel(const std::string& model) {
  static const char* const codes[] = {"SYYYY", "YYYY", "RRRR", "HH24", "HH12", "MONTH", "A.M.", "P.M.", "YYY",
                                      "DDD",   "DAY",  "MON",  "YY",   "RR",   "MM",    "DD",   "DY",   "HH",
                                      "MI",    "SS",   "AM",   "PM",   "FM",   "FX",    "WW",   "Y",    "D",
                                      "J",     "Q",    "W"};
  std::vector<DateElement> out;
  // Used for matching only. Index i addresses both strings, so the upper-cased copy must keep the
  // model's length.
  const std::string upper = UpperAscii(model);
  size_t i = 0;
  while (i < model.size()) {
    if (model[i] == '"') {
      // Quoted text is a literal even where it spells a code. Without a closing quote it runs to
      // the end of the model, and i then passes the end and stops the loop.
      const size_t q = model.find('"', i + 1);
      const size_t end = q == std::string::npos ? model.size() : q;
      out.push_back({"", model.substr(i + 1, end - i - 1), 0});
      i = end + 1;
      continue;
    }
    bool matched = false;
    for (const char* c : codes) {
      const size_t len = std::strlen(c);
      if (upper.compare(i, len, c) == 0) {
        DateElement el{c, "", 0};
        // The first two letters decide the style: "month" is lower, "Month" capitalised, "MONTH"
        // upper. The len check keeps one-letter codes from looking at a character that belongs to
        // the next element.
        if (std::isalpha(static_cast<unsigned char>(model[i])) && std::islower(static_cast<unsigned char>(model[i])))
          el.caseStyle = 2;
        else if (len > 1 && std::islower(static_cast<unsigned char>(model[i + 1])))
          el.caseStyle = 1;
        out.push_back(el);
        i += len;
        matched = true;
        break;
      }
    }
    if (!matched) {
      // Anything that is not a code, such as '-' or a blank, becomes a literal of one character;
      // the parser depends on seeing these one by one.
      out.push_back({"", std::string(1, model[i]), 0});
      ++i;
    }
  }
  return out;
}

// The elements of a model, read once: a statement formats every row with the same few models.
const std::vector<DateElement>& DateModel(const std::string& model) {
  // One cache per thread, so no lock is needed.
  thread_local std::unordered_map<std::string, std::vector<DateElement>> models;
  if (auto it = models.find(model); it != models.end()) return it->second;
  // Clearing destroys the lists behind references returned earlier. A caller must finish with its
  // list before asking for another model; adding entries alone leaves the references valid.
  if (models.size() >= 256) models.clear();
  return models.emplace(model, ParseDateModel(model)).first->second;
}

std::string Styled(const std::string& upperName, int style) {
  if (style == 2) return text::Lower(upperName);
  if (style == 1) return text::InitCap(upperName);
  return upperName;
}

// Width is measured by text::Length, not by s.size(), because names such as MARÇO hold a non-ASCII
// letter. A longer text is returned uncut; MAIO at width 9 gets five blanks.
std::string Pad(const std::string& s, size_t width) {
  const size_t len = text::Length(s);
  return len >= width ? s : s + std::string(width - len, ' ');
}

// v in decimal, with zeros after the sign up to `width` characters when `fill`.
std::string Num(long v, int width, bool fill) {
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::string s(buf, end);
  // The sign counts towards the width: -5 at width 4 becomes "-005".
  if (fill && s.size() < static_cast<size_t>(width)) s.insert(v < 0 ? 1 : 0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

std::string NumberText(const Decimal& d, const Nls& nls) {
  std::string s = d.ToString();
  const size_t point = s.find('.');
  if (point != std::string::npos) {
    s[point] = nls.decimal;
    if (s.rfind("0", 0) == 0 && point == 1) s.erase(0, 1);
    else if (s.rfind("-0", 0) == 0 && point == 2) s.erase(1, 1);
  }
  return s;
}

Decimal TextToNumber(const std::string& t, const Nls& nls) {
  if (auto d = Decimal::Parse(t, nls.decimal)) return *d;
  // With a comma as the session's mark, "1.5" still gets a second try with a point. Text that
  // already contains the session's mark is not retried, since its point could be a group mark.
  if (nls.decimal != '.' && t.find(nls.decimal) == std::string::npos)
    if (auto d = Decimal::Parse(t, '.')) return *d;
  Fail(1722, "invalid number");
}

// Tries the session's date format with a time appended. The time is optional in the input because
// ParseDate stops quietly when the text runs out.
double TextToDate(const std::string& t, const Nls& nls) {
  try {
    return ParseDate(t, nls.dateFormat + " HH24:MI:SS", nls, dt::WallClockNow());
  } catch (const Error&) {
    // For text of blanks only, the search returns npos, and adding 1 wraps to 0, which gives an
    // empty string.
    const std::string trimmed = t.substr(0, t.find_last_not_of(' ') + 1);
    // Only text with dashes in the ISO places, like 2024-03-15, gets the second try, and an error
    // from that try replaces the first. Other text rethrows the original error.
    if (trimmed.size() >= 10 && trimmed[4] == '-' && trimmed[7] == '-')
      return ParseDate(trimmed, "YYYY-MM-DD HH24:MI:SS", nls, dt::WallClockNow());
    throw;
  }
}

std::string FormatDate(double days, const std::string& model, const Nls& nls) {
  const dt::Civil c = dt::ToCivil(days);
  // FM is a switch: each occurrence turns blank and zero padding off or on again for the elements
  // after it, so one model can mix both.
  bool fm = false;
  std::string out;
  for (const auto& el : DateModel(model.empty() ? nls.dateFormat : model)) {
    // Each code in ParseDateModel's table has a branch below; a new code without one would print
    // nothing. Hours 0 and 12 both show as 12 under HH12. WW and W count blocks of seven days from
    // 1 January or the first of the month, so day 8 opens week 2 whatever its weekday.
    const std::string& k = el.code;
    if (k.empty()) out += el.literal;
    else if (k == "FM") fm = !fm;
    else if (k == "FX") continue;
    else if (k == "YYYY" || k == "RRRR" || k == "SYYYY") out += Num(c.year, 4, !fm);
    else if (k == "YYY") out += Num(c.year % 1000, 3, !fm);
    else if (k == "YY" || k == "RR") out += Num(c.year % 100, 2, !fm);
    else if (k == "Y") out += Num(c.year % 10, 1, !fm);
    else if (k == "MM") out += Num(c.month, 2, !fm);
    else if (k == "MON") out += Styled(kMonthsShort[c.month - 1], el.caseStyle);
    else if (k == "MONTH") out += fm ? Styled(kMonths[c.month - 1], el.caseStyle) : Pad(Styled(kMonths[c.month - 1], el.caseStyle), 9);
    else if (k == "DD") out += Num(c.day, 2, !fm);
    else if (k == "DDD") out += Num(static_cast<long>(dt::DayNumber(c.year, c.month, c.day) - dt::DayNumber(c.year, 1, 1) + 1), 3, !fm);
    else if (k == "D") out += Num(dt::DayOfWeek(days), 1, false);
    else if (k == "DY") out += Styled(kDaysShort[dt::DayOfWeek(days) - 1], el.caseStyle);
    else if (k == "DAY") out += fm ? Styled(kDays[dt::DayOfWeek(days) - 1], el.caseStyle) : Pad(Styled(kDays[dt::DayOfWeek(days) - 1], el.caseStyle), 13);
    else if (k == "HH24") out += Num(c.hour, 2, !fm);
    else if (k == "HH" || k == "HH12") out += Num(c.hour % 12 == 0 ? 12 : c.hour % 12, 2, !fm);
    else if (k == "MI") out += Num(c.minute, 2, !fm);
    else if (k == "SS") out += Num(c.second, 2, !fm);
    else if (k == "AM" || k == "PM") out += c.hour < 12 ? "AM" : "PM";
    else if (k == "A.M." || k == "P.M.") out += c.hour < 12 ? "A.M." : "P.M.";
    else if (k == "J") out += Num(static_cast<long>(dt::DayNumber(c.year, c.month, c.day) + 2415019), 7, false);
    else if (k == "Q") out += Num((c.month - 1) / 3 + 1, 1, false);
    else if (k == "WW") out += Num(static_cast<long>((dt::DayNumber(c.year, c.month, c.day) - dt::DayNumber(c.year, 1, 1)) / 7 + 1), 2, !fm);
    else if (k == "W") out += Num((c.day - 1) / 7 + 1, 1, false);
  }
  return out;
}

// Reads the input element by element into separate fields and checks the date only at the end,
// because the limit for a day depends on a month and year that may come later in the model.
double ParseDate(const std::string& input, const std::string& model, const Nls& nls, double now) {
  const dt::Civil today = dt::ToCivil(now);
  // Values for elements the input does not supply: current year and month, first day, midnight.
  // The YYY, YY and Y elements also borrow their missing leading digits from the current year.
  int year = today.year, month = today.month, day = 1, hour = 0, minute = 0, second = 0, dayOfYear = 0;
  bool pm = false, hasMeridian = false, julian = false;
  long julianDay = 0;
  size_t p = 0;
  const std::string& s = input;
  auto skipBlanks = [&] {
    while (p < s.size() && s[p] == ' ') ++p;
  };
  // Stops after maxDigits digits, which lets YYYYMMDD split "20240315" into 2024, 3 and 15 without
  // separators.
  auto readNumber = [&](size_t maxDigits) -> long {
    skipBlanks();
    size_t start = p;
    bool negative = false;
    // A sign is considered only for the year and Julian elements of four digits or more. For short
    // fields such as DD a '-' is left alone, as it normally separates fields.
    if (p < s.size() && (s[p] == '-' || s[p] == '+') && maxDigits >= 4) negative = s[p++] == '-';
    long v = 0;
    while (p < s.size() && p - start < maxDigits + (negative ? 1 : 0) && std::isdigit(static_cast<unsigned char>(s[p])))
      v = v * 10 + (s[p++] - '0');
    if (p == start || (negative && p == start + 1)) Fail(1858, "a non-numeric character was found where a numeric was expected");
    return negative ? -v : v;
  };
  for (const auto& el : DateModel(model.empty() ? nls.dateFormat : model)) {
    // Input may end early and the remaining elements keep their defaults: "2024-03" under
    // YYYY-MM-DD gives 1 March 2024.
    if (p >= s.size()) break;
    const std::string& k = el.code;
    if (k.empty()) {
      for (char lc : el.literal) {
        if (p >= s.size()) break;
        if (lc == ' ') {
          skipBlanks();
          continue;
        }
        // Punctuation in the model is loose. It matches any punctuation, so "15/03/2024" fits
        // DD-MM-YYYY, or a run of blanks, or nothing at all before a digit, so "15032024" fits
        // too. Other literal characters must match exactly.
        const bool punct = std::ispunct(static_cast<unsigned char>(lc)) != 0;
        if (s[p] == lc || (punct && std::ispunct(static_cast<unsigned char>(s[p])))) {
          ++p;
        } else if (punct && s[p] == ' ') {
          skipBlanks();
        } else if (!(punct && std::isdigit(static_cast<unsigned char>(s[p])))) {
          Fail(1861, "literal does not match format string");
        }
      }
      continue;
    }
    if (k == "FM" || k == "FX") continue;
    if (k == "YYYY" || k == "SYYYY") year = static_cast<int>(readNumber(4));
    else if (k == "RRRR" || k == "RR") {
      const size_t before = p;
      long v = readNumber(k == "RR" ? 2 : 4);
      // A year written with at most two characters is placed in a century with a fixed split: 49
      // becomes 2049 and 50 becomes 1950. RRRR with four digits is taken as written.
      if (p - before <= 2) v += v < 50 ? 2000 : 1900;
      year = static_cast<int>(v);
    } else if (k == "YYY") year = today.year / 1000 * 1000 + static_cast<int>(readNumber(3));
    else if (k == "YY") year = today.year / 100 * 100 + static_cast<int>(readNumber(2));
    else if (k == "Y") year = today.year / 10 * 10 + static_cast<int>(readNumber(1));
    else if (k == "MM") month = static_cast<int>(readNumber(2));
    else if (k == "MON" || k == "MONTH") {
      skipBlanks();
      // Zero means not found yet; it also ends the outer loop as soon as a name matches.
      month = 0;
      const std::string rest = text::Upper(s.substr(p));
      for (int m = 0; m < 12 && month == 0; ++m) {
        // The full name must be tried before the short one, or MAR would match the start of MARÇO
        // and leave the rest unread. MON and MONTH accept the same names.
        for (const char* name : {kMonths[m], kMonthsShort[m], kMonthsEnglish[m]}) {
          if (rest.rfind(name, 0) == 0) {
            month = m + 1;
            // Advances by the byte length of the table name, which relies on text::Upper not
            // changing the byte length of the input.
            p += std::strlen(name);
            break;
          }
        }
      }
      if (month == 0) Fail(1843, "not a valid month");
    } else if (k == "DD") day = static_cast<int>(readNumber(2));
    else if (k == "DDD") dayOfYear = static_cast<int>(readNumber(3));
    else if (k == "HH24") {
      hour = static_cast<int>(readNumber(2));
      if (hour > 23) Fail(1850, "hour must be between 0 and 23");
    } else if (k == "HH" || k == "HH12") {
      // Kept as 1 to 12 here; the shift to 24 hours waits until the whole model is read, because
      // the AM or PM marker may come before or after the hour.
      hour = static_cast<int>(readNumber(2));
      if (hour < 1 || hour > 12) Fail(1849, "hour must be between 1 and 12");
    } else if (k == "MI") {
      minute = static_cast<int>(readNumber(2));
      // An upper limit is enough, since a two-digit readNumber takes no sign and cannot return a
      // negative value.
      if (minute > 59) Fail(1851, "minutes must be between 0 and 59");
    } else if (k == "SS") {
      second = static_cast<int>(readNumber(2));
      if (second > 59) Fail(1852, "seconds must be between 0 and 59");
    } else if (k == "AM" || k == "PM" || k == "A.M." || k == "P.M.") {
      skipBlanks();
      const std::string w = UpperAscii(s.substr(p, 4));
      hasMeridian = true;
      pm = w.rfind("PM", 0) == 0 || w.rfind("P.M.", 0) == 0;
      // The input, not the model, decides the length: a dot in second place means the
      // four-character form such as P.M., otherwise two characters are taken.
      p += w.rfind(".", 1) == 1 ? 4 : 2;
    } else if (k == "J") {
      julian = true;
      julianDay = readNumber(7);
    } else if (k == "DY" || k == "DAY") {
      // The weekday name is stepped over without being compared with the date.
      skipBlanks();
      while (p < s.size() && s[p] != ' ' && !std::ispunct(static_cast<unsigned char>(s[p]))) ++p;
    } else if (k == "D" || k == "Q" || k == "W" || k == "WW") {
      // Read only to move past the digits; the value has no effect on the result.
      readNumber(2);
    }
  }
  skipBlanks();
  if (p < s.size()) Fail(1830, "date format picture ends before converting entire input string");
  // Taking the hour modulo 12 first makes 12 AM hour 0 and 12 PM hour 12, while 3 PM becomes 15.
  if (hasMeridian) hour = (hour % 12) + (pm ? 12 : 0);
  // A Julian day overrides year, month and day, but the time still counts, as a fraction of 86400
  // seconds. The offset must stay the one FormatDate adds for J.
  if (julian) return static_cast<double>(julianDay - 2415019) + (hour * 3600 + minute * 60 + second) / 86400.0;
  if (year == 0 || year < -4712 || year > 9999) Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
  // A day of the year overrides month and day. Day 60 is 29 February in 2024 but 1 March in 2023.
  // Zero counts as not given.
  if (dayOfYear > 0) {
    if (dayOfYear > (dt::DaysInMonth(year, 2) == 29 ? 366 : 365)) Fail(1848, "day of year must be between 1 and 365 (366 for leap year)");
    return static_cast<double>(dt::DayNumber(year, 1, 1) + dayOfYear - 1) + (hour * 3600 + minute * 60 + second) / 86400.0;
  }
  // Must come before the day check, which passes the month to DaysInMonth.
  if (month < 1 || month > 12) Fail(1843, "not a valid month");
  if (day < 1 || day > dt::DaysInMonth(year, month)) Fail(1847, "day of month must be between 1 and last day of month");
  return dt::FromCivil(dt::Civil{year, month, day, hour, minute, second});
}

// Compiles the model once so that many values can be formatted with it. For 999G990D00, ints_ is
// "999G990" with six digits, fracs_ is "00", firstZero_ is 6 and width_ is 10.
NumberModel::NumberModel(std::string_view rawModel) {
  const std::string model = UpperAscii(std::string(rawModel));
  size_t i = 0;
  if (model.rfind("FM", 0) == 0) fm_ = true, i = 2;
  // With nothing left after an optional FM, formatting falls back to NumberText.
  empty_ = i == model.size();
  // elements: '9', '0', 'G' group, ',' group, 'D' point, 'L' currency, 'S' sign, 'M' (MI) trailing minus
  for (const size_t first = i; i < model.size(); ++i) {
    const char c = model[i];
    // Elements go to the integer list until the point is seen, then to the decimals. Group marks
    // stay in the lists because their places matter. An L is counted apart from width_, as the
    // currency's length is known only when a value is formatted.
    std::string& list = seenPoint_ ? fracs_ : ints_;
    if (c == '9' || c == '0' || c == 'G' || c == ',') list += c, ++width_;
    else if ((c == 'D' || c == '.') && !seenPoint_) seenPoint_ = true, pointIsD_ = c == 'D', ++width_;
    else if (c == 'L') currency_ = true, ++currencies_;
    else if (c == '$') currency_ = dollar_ = true, ++width_;
    else if (c == 'S') (i == first ? leadingSign_ : trailingSign_) = true, ++width_;
    else if (c == 'M' && i + 1 < model.size() && model[i + 1] == 'I') trailingMinus_ = true, ++i, ++width_;
    else Fail(1481, "invalid number format model");
  }
  auto digits = [](const std::string& list) {
    int n = 0;
    for (char c : list) n += c == '9' || c == '0';
    return n;
  };
  fracDigits_ = digits(fracs_);
  intDigits_ = static_cast<size_t>(digits(ints_));
  // find gives npos when no '0' exists; min turns that into the list size, so "no forced zero"
  // lies past the last position.
  firstZero_ = std::min(ints_.find('0'), ints_.size());
  lastDigitPos_ = std::min(ints_.find_last_of("90"), ints_.size());
  // Marks models that Write can fill without blanks, group marks, signs or trimming. Having no
  // group marks also makes an index in ints_ equal to a digit position, which the short path
  // relies on.
  plain_ = fm_ && !leadingSign_ && !trailingSign_ && !trailingMinus_ && !currency_ &&
           ints_.find_first_of("G,") == std::string::npos && fracs_.find_first_not_of('0') == std::string::npos;
}

void NumberModel::Format(const Decimal& value, const Nls& nls, std::string& out) const {
  if (empty_) {
    out = NumberText(value, nls);
    return;
  }
  const Decimal rounded = value.Round(fracDigits_);
  // The sign is taken after rounding, so it belongs to the digits that will be printed.
  const bool negative = rounded.IsNegative();
  const std::string text = rounded.ToString();
  std::string_view digits(text);
  if (negative) digits.remove_prefix(1);
  const size_t point = digits.find('.');
  const std::string_view fracPart = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  Write(negative, digits.substr(0, point), fracPart, nls, out);
}

void NumberModel::FormatWhole(int64_t value, const Nls& nls, std::string& out) const {
  if (empty_) {
    out = NumberText(Decimal::FromInt(value), nls);
    return;
  }
  char buf[24];
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does not
  // fit in the signed type.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const char* end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  Write(value < 0, std::string_view(buf, static_cast<size_t>(end - buf)), {}, nls, out);
}

void NumberModel::Write(bool negative, std::string_view intPart, std::string_view fracPart, const Nls& nls,
                        std::string& out) const {
  // A zero integer part counts as no digits, so it needs no digit position and 0.5 fits a model
  // that has only decimals.
  if (intPart == "0") intPart = {};
  // Too many integer digits fill the field with '#', one extra for the sign: 1234 under 999 gives
  // "####". Decimals cannot overflow, as Format has already rounded them.
  if (intPart.size() > intDigits_) {
    out.assign(width_ + currencies_ * nls.currency.size() + 1, '#');
    return;
  }
  const std::string_view currencyText = dollar_ ? std::string_view("$") : std::string_view(nls.currency);
  // written in place: room for the sign and the currency before the number, two signs after it
  const size_t room = 1 + (currency_ ? currencyText.size() : 0);
  // Sized for the longest result before any pointer into out is taken, because a later growth
  // could move the buffer.
  out.resize(room + ints_.size() + 1 + fracs_.size() + 2);
  char* const numberStart = out.data() + room;
  char* w = numberStart;
  // Number of leading digit positions left without a digit: 42 under 9990 gives 2.
  const size_t lead = intDigits_ - intPart.size();
  const char pointChar = pointIsD_ ? nls.decimal : '.';
  char* start = numberStart;
  if (plain_) {
    // digits and the point only: zeros of the '0' positions before the first digit, the digits,
    // the decimals padded with zeros
    if (negative) *--start = '-';
    // For 7 under FM9900, lead is 3 and firstZero_ is 2, so one zero is written and the result is
    // "07".
    if (lead > firstZero_) w = std::fill_n(w, lead - firstZero_, '0');
    w = std::copy(intPart.begin(), intPart.end(), w);
    // Without this, zero under FM999 would print as empty text.
    if (intPart.empty() && fracDigits_ == 0 && firstZero_ == ints_.size() && !ints_.empty()) *w++ = '0';
    if (seenPoint_) {
      *w++ = pointChar;
      w = std::copy(fracPart.begin(), fracPart.end(), w);
      w = std::fill_n(w, static_cast<size_t>(fracDigits_) - fracPart.size(), '0');
    }
  } else {
    // integer section, right-aligned into the digit positions
    size_t digitIndex = 0;
    bool started = false;
    for (size_t k = 0; k < ints_.size(); ++k) {
      const char e = ints_[k];
      if (e == 'G' || e == ',') {
        // A group mark appears only once a digit has been printed; before that it is a blank, or
        // nothing under FM. With a point as group mark, 1234 under 999G990 gives two blanks and
        // "1.234".
        if (started) *w++ = e == 'G' ? nls.group : ',';
        else if (!fm_) *w++ = ' ';
        continue;
      }
      // Counts digit positions only, while k also counts group marks. The digits are placed by
      // pos, the forced zeros by k.
      const size_t pos = digitIndex++;
      if (pos >= lead) {
        *w++ = intPart[pos - lead];
        started = true;
      } else if (k >= firstZero_ || (intPart.empty() && fracDigits_ == 0 && k == lastDigitPos_)) {
        *w++ = '0';
        started = true;
      } else if (!fm_) {
        *w++ = ' ';
      }
    }
    if (seenPoint_) {
      *w++ = pointChar;
      // Each element of fracs_ writes exactly one character from here, so fracs_[k] and
      // fracStart[k] belong together in the trimming below.
      char* const fracStart = w;
      for (size_t k = 0, d = 0; k < fracs_.size(); ++k) {
        const char e = fracs_[k];
        if (e == 'G') *w++ = nls.group;
        else if (e == ',') *w++ = ',';
        else *w++ = d < fracPart.size() ? fracPart[d] : '0', ++d;
      }
      if (fm_) {
        // trailing zeros of '9' positions go away
        size_t keep = fracs_.size();
        // Walks back from the end and stops at a '0' position or another digit. Under FM990D99,
        // 5.5 loses its last zero, while 5 loses both but keeps the decimal mark.
        for (size_t k = fracs_.size(); k-- > 0;) {
          if (fracs_[k] != '9' || fracStart[k] != '0') break;
          keep = k;
        }
        w = fracStart + keep;
      }
    }
    // sign and currency go right before the first printed character
    const size_t spaces = static_cast<size_t>(std::find_if(numberStart, w, [](char c) { return c != ' '; }) - numberStart);
    char prefix[2] = {0, 0};
    size_t prefixLength = 0;
    if (leadingSign_) prefix[prefixLength++] = negative ? '-' : '+';
    else if (!trailingSign_ && !trailingMinus_ && (negative || !fm_)) prefix[prefixLength++] = negative ? '-' : ' ';
    const size_t currencyLength = currency_ ? currencyText.size() : 0;
    // The leading blanks are rewritten further left to make space for the prefix: -42 under 9999
    // starts as two blanks and "42" and ends as two blanks and "-42".
    start = numberStart - prefixLength - currencyLength;
    std::fill_n(start, spaces, ' ');
    std::copy_n(prefix, prefixLength, start + spaces);
    std::copy_n(currencyText.data(), currencyLength, start + spaces + prefixLength);
    if (trailingSign_) *w++ = negative ? '-' : '+';
    if (trailingMinus_ && (negative || !fm_)) *w++ = negative ? '-' : ' ';
  }
  if (fm_)
    while (start < w && *start == ' ') ++start;
  const size_t length = static_cast<size_t>(w - start);
  // memmove is needed because source and target overlap in the same buffer; the resize after it
  // only cuts off the tail.
  std::memmove(out.data(), start, length);
  out.resize(length);
}

// Compiles the model on every call. Code that formats many values can hold one NumberModel and
// call Format on it.
std::string FormatNumber(const Decimal& value, const std::string& model, const Nls& nls) {
  std::string out;
  NumberModel(model).Format(value, nls, out);
  return out;
}

// The model only tells which symbols to expect; the number of digits is not compared with it.
Decimal ParseNumber(const std::string& input, const std::string& rawModel, const Nls& nls) {
  const std::string model = UpperAscii(rawModel);
  char point = nls.decimal, group = nls.group;
  // A model written with '.' and no D uses fixed symbols instead of the session's: "1,234.50"
  // under 9,999.99 is cleaned to "1234.50".
  if (model.find('D') == std::string::npos && model.find('.') != std::string::npos) point = '.', group = ',';
  std::string cleaned;
  std::string s = input;
  if (model.find('L') != std::string::npos) {
    const size_t c = s.find(nls.currency);
    if (c != std::string::npos) s.erase(c, nls.currency.size());
  }
  for (char c : s) {
    // Blanks and '$' are dropped under any model, the group mark only if the model has a group
    // element. Otherwise it stays in the text passed to Decimal::Parse.
    if (c == ' ' || c == '$' || (c == group && model.find_first_of("G,") != std::string::npos)) continue;
    cleaned += c == point ? '.' : c;
  }
  if (auto d = Decimal::Parse(cleaned, '.')) return *d;
  Fail(1722, "invalid number");
}

}  // namespace oracle
