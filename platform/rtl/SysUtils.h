#pragma once
// String, number, date and file routines under their usual names.
// Text is UTF-8; lengths and positions (Length, Copy, Pos, Delete, Insert)
// count characters (code points), 1-based as in the original.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Currency.h"
#include "Exception.h"
#include "FormatArg.h"
#include "FormatSettings.h"
#include "System.h"

using TDateTime = double;  // days since 1899-12-30; the fraction is the time of day

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
inline constexpr int DateDelta = 693594;  // days from 0001-01-01 to 1899-12-30

// ---- characters and lengths --------------------------------------------
int Length(std::string_view s);                      // characters
std::string Copy(std::string_view s, int index, int count);  // index from 1
std::string Copy(std::string_view s, int index);     // to the end
int Pos(std::string_view sub, std::string_view s);   // 0 when absent
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
void Delete(std::string& s, int index, int count);
void Insert(std::string_view sub, std::string& s, int index);
std::string StringOfChar(char ch, int count);
std::string StringOfChar(std::string_view ch, int count);  // one UTF-8 character
std::string LeftStr(std::string_view s, int count);
std::string RightStr(std::string_view s, int count);

// ---- case and trimming --------------------------------------------------
std::string Trim(std::string_view s);       // drops characters <= ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // 'a'..'z' only
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);  // accented letters too ("ação" -> "AÇÃO")
std::string AnsiLowerCase(std::string_view s);
int CompareStr(std::string_view a, std::string_view b);   // byte order (= code point order)
int CompareText(std::string_view a, std::string_view b);  // ignores ASCII case
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);  // ignores case of all letters
bool AnsiSameText(std::string_view a, std::string_view b);
bool SameStr(std::string_view a, std::string_view b);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = int;  // rfReplaceAll | rfIgnoreCase
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);
std::string QuotedStr(std::string_view s);                  // 'O''Brien'
std::string AnsiQuotedStr(std::string_view s, char quote);
std::string AnsiDequotedStr(std::string_view s, char quote);

// ---- integers -----------------------------------------------------------
std::string IntToStr(std::int64_t v);
std::string IntToHex(std::int64_t v, int digits);  // upper case, at least `digits`
int StrToInt(const std::string& s);                // EConvertError "'abc' is not a valid integer value"
std::int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int def);
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def);
bool TryStrToInt(const std::string& s, int& v);
bool TryStrToInt64(const std::string& s, std::int64_t& v);
bool StrToBool(const std::string& s);  // "True"/"False" in any case or a number
bool StrToBoolDef(const std::string& s, bool def);
bool TryStrToBool(const std::string& s, bool& v);
std::string BoolToStr(bool v, bool useBoolStrs = false);  // "-1"/"0", or "True"/"False"

// ---- floating values ----------------------------------------------------
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
std::string FloatToStr(double v);  // 15 significant digits, "1,5"
std::string FloatToStr(double v, const TFormatSettings& settings);
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);
// Masks with 0 # . , E+ E- ; and quoted literals: ",0.00", "#,0.000", "0.00".
// Rounds half away from zero on the decimal digits.
std::string FormatFloat(const std::string& format, double v);
std::string FormatFloat(const std::string& format, double v, const TFormatSettings& settings);
double StrToFloat(const std::string& s);  // EConvertError "'x' is not a valid floating point value"
double StrToFloat(const std::string& s, const TFormatSettings& settings);
double StrToFloatDef(const std::string& s, double def);
double StrToFloatDef(const std::string& s, double def, const TFormatSettings& settings);
bool TryStrToFloat(const std::string& s, double& v);
bool TryStrToFloat(const std::string& s, double& v, const TFormatSettings& settings);

// ---- Format -------------------------------------------------------------
// %[index:][-][width][.prec]type, type one of d u e f g n m p s x; '*' takes
// width or precision from the arguments. "%%" is a percent sign.
std::string Format(const std::string& format, std::initializer_list<TVarRec> args);
std::string Format(const std::string& format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings);

// ---- dates and times ----------------------------------------------------
TDateTime Now();   // the local clock (see rtl::SetLocalClock)
TDateTime Date();  // today at 00:00
TDateTime Time();  // the time of day of Now
TDateTime EncodeDate(Word year, Word month, Word day);  // EConvertError on a bad date
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
int DayOfWeek(TDateTime date);  // 1 Sunday .. 7 Saturday
bool IsLeapYear(Word year);
TDateTime IncMonth(TDateTime date, int months = 1);  // keeps the time; clamps the day

// Format patterns: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz t tt c am/pm a/p ampm / : and 'quoted' or "quoted" literals.
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& settings);
std::string DateToStr(TDateTime date);          // ShortDateFormat
std::string TimeToStr(TDateTime time);          // LongTimeFormat
std::string DateTimeToStr(TDateTime dt);        // date, then the time when not midnight
TDateTime StrToDate(const std::string& s);      // EConvertError "'x' is not a valid date"
TDateTime StrToTime(const std::string& s);      // EConvertError "'x' is not a valid time"
TDateTime StrToDateTime(const std::string& s);  // EConvertError "'x' is not a valid date and time"
TDateTime StrToDate(const std::string& s, const TFormatSettings& settings);
TDateTime StrToTime(const std::string& s, const TFormatSettings& settings);
TDateTime StrToDateTime(const std::string& s, const TFormatSettings& settings);
TDateTime StrToDateDef(const std::string& s, TDateTime def);
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def);
bool TryStrToDate(const std::string& s, TDateTime& v);
bool TryStrToTime(const std::string& s, TDateTime& v);
bool TryStrToDateTime(const std::string& s, TDateTime& v);

// ---- files (paths with '/') --------------------------------------------
inline constexpr char PathDelim = '/';
std::string ExtractFilePath(const std::string& fileName);  // with the trailing delimiter
std::string ExtractFileDir(const std::string& fileName);   // without it
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);   // ".pdf"
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);

namespace rtl {
// The workstation clock that Now, Date and Time read. By default the system
// clock; tests may pin it to a fixed moment or shift it by an offset in days.
void SetLocalClock(TDateTime fixed);
void SetLocalClockOffset(double days);
void ResetLocalClock();
// The system clock as a local TDateTime, unaffected by the settings above.
TDateTime SystemNow();
}  // namespace rtl
