#pragma once
// Variant: a value of one of the VCL variant types, or Empty (Unassigned) or
// Null. Conversions follow the original: Empty reads as 0, "" or False, Null
// does not convert and raises EVariantTypeCastError
// "Could not convert variant of type (Null) into type (Integer)".
#include <cstdint>
#include <string>

#include "Currency.h"
#include "SysUtils.h"

using TVarType = std::uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;

class Variant {
public:
    Variant() = default;  // Empty
    Variant(bool v) : type_(varBoolean) { u_.i = v ? 1 : 0; }
    Variant(signed char v) : type_(varShortInt) { u_.i = v; }
    Variant(unsigned char v) : type_(varByte) { u_.i = v; }
    Variant(short v) : type_(varSmallint) { u_.i = v; }
    Variant(unsigned short v) : type_(varWord) { u_.i = v; }
    Variant(int v) : type_(varInteger) { u_.i = v; }
    Variant(unsigned v) : type_(varLongWord) { u_.i = v; }
    Variant(long v) : type_(varInt64) { u_.i = v; }
    Variant(long long v) : type_(varInt64) { u_.i = v; }
    Variant(unsigned long v) : type_(varUInt64) { u_.i = static_cast<std::int64_t>(v); }
    Variant(unsigned long long v) : type_(varUInt64) { u_.i = static_cast<std::int64_t>(v); }
    Variant(float v) : type_(varSingle) { u_.d = v; }
    Variant(double v) : type_(varDouble) { u_.d = v; }
    Variant(Currency v) : type_(varCurrency) { u_.i = v.Raw(); }
    Variant(const char* v) : type_(varUString), s_(v ? v : "") {}
    Variant(std::string v) : type_(varUString), s_(std::move(v)) {}

    static Variant FromDateTime(TDateTime v);   // varDate
    static Variant FromAnsiString(std::string v);  // varString
    static Variant FromOleStr(std::string v);   // varOleStr

    TVarType VType() const { return type_; }
    bool IsNull() const { return type_ == varNull; }
    bool IsEmpty() const { return type_ == varEmpty; }

    // Conversions; each raises the original's errors on what does not convert.
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    std::string AsString() const;

    // Arithmetic as the original: Null in gives Null out, text converts to a number.
    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend Variant operator/(const Variant& a, const Variant& b);

    // Comparison: Null equals only Null and orders before every other value;
    // text against text by code point, otherwise by number.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
    friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
    friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

private:
    TVarType type_ = varEmpty;
    union {
        std::int64_t i;
        double d;
    } u_{0};
    std::string s_;

    friend Variant Null();
};

Variant Null();
Variant Unassigned();
TVarType VarType(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsClear(const Variant& v);
bool VarIsNumeric(const Variant& v);  // integer or floating types, currency
bool VarIsOrdinal(const Variant& v);  // integer types and Boolean
bool VarIsFloat(const Variant& v);    // single, double, currency, date
bool VarIsStr(const Variant& v);      // varOleStr, varString, varUString
std::string VarTypeAsText(TVarType type);  // "Integer", "Null", "UnicodeString" ...
Variant VarAsType(const Variant& v, TVarType type);
std::string VarToStr(const Variant& v);  // Null gives ""
std::string VarToStrDef(const Variant& v, const std::string& def);
TDateTime VarToDateTime(const Variant& v);
Variant VarFromDateTime(TDateTime v);
