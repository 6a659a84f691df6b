#include <cmath>
#include <limits>

#include "Variants.h"

namespace {

bool IsIntegerType(TVarType t) {
    switch (t) {
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64:
            return true;
        default:
            return false;
    }
}

bool IsStringType(TVarType t) { return t == varOleStr || t == varString || t == varUString; }

bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varCurrency || t == varDate; }

[[noreturn]] void CastError(TVarType from, TVarType to) {
    throw EVariantTypeCastError("Could not convert variant of type (%s) into type (%s)",
                                {VarTypeAsText(from), VarTypeAsText(to)});
}

[[noreturn]] void Overflow() { throw EVariantOverflowError("Variant overflow"); }

std::int64_t RangeChecked(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    if (v < lo || v > hi) Overflow();
    return v;
}

std::int64_t RoundChecked(double d) {
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) Overflow();
    return Round(d);
}

}  // namespace

Variant Variant::FromDateTime(TDateTime v) {
    Variant r;
    r.type_ = varDate;
    r.u_.d = v;
    return r;
}

Variant Variant::FromAnsiString(std::string v) {
    Variant r(std::move(v));
    r.type_ = varString;
    return r;
}

Variant Variant::FromOleStr(std::string v) {
    Variant r(std::move(v));
    r.type_ = varOleStr;
    return r;
}

std::int64_t Variant::AsInt64() const {
    switch (type_) {
        case varEmpty:
            return 0;
        case varBoolean:
            return u_.i ? -1 : 0;
        case varSingle:
        case varDouble:
        case varDate:
            return RoundChecked(u_.d);
        case varCurrency:
            return Round(static_cast<double>(u_.i) / Currency::Scale);
        case varUInt64:
            if (u_.i < 0) Overflow();
            return u_.i;
        default:
            break;
    }
    if (IsIntegerType(type_)) return u_.i;
    if (IsStringType(type_)) {
        std::int64_t i;
        double d;
        bool b;
        if (TryStrToInt64(s_, i)) return i;
        if (TryStrToFloat(s_, d)) return RoundChecked(d);
        if (TryStrToBool(s_, b)) return b ? -1 : 0;
    }
    CastError(type_, varInt64);
}

int Variant::AsInteger() const {
    std::int64_t v;
    try {
        v = AsInt64();
    } catch (const EVariantTypeCastError&) {
        CastError(type_, varInteger);
    }
    return static_cast<int>(RangeChecked(v, INT32_MIN, INT32_MAX));
}

double Variant::AsDouble() const {
    switch (type_) {
        case varEmpty:
            return 0;
        case varBoolean:
            return u_.i ? -1 : 0;
        case varSingle:
        case varDouble:
        case varDate:
            return u_.d;
        case varCurrency:
            return static_cast<double>(u_.i) / Currency::Scale;
        case varUInt64:
            return static_cast<double>(static_cast<std::uint64_t>(u_.i));
        default:
            break;
    }
    if (IsIntegerType(type_)) return static_cast<double>(u_.i);
    if (IsStringType(type_)) {
        double d;
        bool b;
        if (TryStrToFloat(s_, d)) return d;
        if (TryStrToBool(s_, b)) return b ? -1 : 0;
    }
    CastError(type_, varDouble);
}

Currency Variant::AsCurrency() const {
    if (type_ == varCurrency) return Currency::FromRaw(u_.i);
    if (IsIntegerType(type_) || type_ == varEmpty || type_ == varBoolean) {
        std::int64_t v = AsInt64();
        if (v > 922337203685477LL || v < -922337203685477LL) Overflow();
        return Currency::FromRaw(v * Currency::Scale);
    }
    if (IsStringType(type_)) {
        Currency c;
        if (TryStrToCurr(s_, c)) return c;
        bool b;
        if (TryStrToBool(s_, b)) return Currency(b ? -1 : 0);
        CastError(type_, varCurrency);
    }
    if (type_ == varNull) CastError(type_, varCurrency);
    try {
        return Currency(u_.d);
    } catch (const EOverflow&) {
        Overflow();
    }
}

TDateTime Variant::AsDateTime() const {
    if (IsStringType(type_)) {
        TDateTime d;
        if (TryStrToDateTime(s_, d)) return d;
        CastError(type_, varDate);
    }
    if (type_ == varNull) CastError(type_, varDate);
    return AsDouble();
}

bool Variant::AsBoolean() const {
    if (IsStringType(type_)) {
        bool b;
        if (TryStrToBool(s_, b)) return b;
        CastError(type_, varBoolean);
    }
    if (type_ == varNull) CastError(type_, varBoolean);
    if (IsFloatType(type_) && type_ != varCurrency) return u_.d != 0;
    return u_.i != 0;
}

std::string Variant::AsString() const {
    switch (type_) {
        case varEmpty:
            return "";
        case varNull:
            CastError(type_, varUString);
        case varBoolean:
            return u_.i ? "True" : "False";
        case varSingle:
            return FloatToStrF(u_.d, ffGeneral, 7, 0);
        case varDouble:
            return FloatToStr(u_.d);
        case varCurrency:
            return CurrToStr(Currency::FromRaw(u_.i));
        case varDate:
            return DateTimeToStr(u_.d);
        case varUInt64:
            return std::to_string(static_cast<std::uint64_t>(u_.i));
        default:
            break;
    }
    if (IsIntegerType(type_)) return IntToStr(u_.i);
    return s_;
}

namespace {

enum class Family { Integer, Float, Currency, Date, String, Boolean };

Family FamilyOf(const Variant& v) {
    TVarType t = v.VType();
    if (t == varEmpty || IsIntegerType(t)) return Family::Integer;
    if (t == varCurrency) return Family::Currency;
    if (t == varDate) return Family::Date;
    if (IsStringType(t)) return Family::String;
    if (t == varBoolean) return Family::Boolean;
    return Family::Float;
}

Variant IntegerResult(std::int64_t v, const Variant& a, const Variant& b) {
    bool wide = a.VType() == varInt64 || b.VType() == varInt64 || a.VType() == varUInt64 ||
                b.VType() == varUInt64 || a.VType() == varLongWord || b.VType() == varLongWord;
    if (!wide && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
    return Variant(static_cast<long long>(v));
}

template <typename IntOp, typename CurOp, typename FloatOp>
Variant Arith(const Variant& a, const Variant& b, IntOp intOp, CurOp curOp, FloatOp floatOp) {
    if (a.IsNull() || b.IsNull()) return Null();
    Family fa = FamilyOf(a), fb = FamilyOf(b);
    if (fa == Family::Float || fb == Family::Float || fa == Family::String || fb == Family::String)
        return Variant(floatOp(a.AsDouble(), b.AsDouble()));
    if (fa == Family::Date || fb == Family::Date) return VarFromDateTime(floatOp(a.AsDouble(), b.AsDouble()));
    if (fa == Family::Currency || fb == Family::Currency) return Variant(curOp(a.AsCurrency(), b.AsCurrency()));
    __int128 r = intOp(static_cast<__int128>(a.AsInt64()), static_cast<__int128>(b.AsInt64()));
    if (r > std::numeric_limits<std::int64_t>::max() || r < std::numeric_limits<std::int64_t>::min()) Overflow();
    return IntegerResult(static_cast<std::int64_t>(r), a, b);
}

int Compare(const Variant& a, const Variant& b) {
    Family fa = FamilyOf(a), fb = FamilyOf(b);
    if (fa == Family::String && fb == Family::String) {
        int c = CompareStr(a.AsString(), b.AsString());
        return c;
    }
    if (a.IsEmpty() && fb == Family::String) return CompareStr("", b.AsString());
    if (b.IsEmpty() && fa == Family::String) return CompareStr(a.AsString(), "");
    if ((fa == Family::Integer || fa == Family::Boolean) && (fb == Family::Integer || fb == Family::Boolean)) {
        std::int64_t x = a.AsInt64(), y = b.AsInt64();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (fa == Family::Currency && fb == Family::Currency) {
        Currency x = a.AsCurrency(), y = b.AsCurrency();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) {
    if (IsStringType(a.VType()) && IsStringType(b.VType())) return Variant(a.AsString() + b.AsString());
    return Arith(
        a, b, [](__int128 x, __int128 y) { return x + y; }, [](Currency x, Currency y) { return x + y; },
        [](double x, double y) { return x + y; });
}

Variant operator-(const Variant& a, const Variant& b) {
    return Arith(
        a, b, [](__int128 x, __int128 y) { return x - y; }, [](Currency x, Currency y) { return x - y; },
        [](double x, double y) { return x - y; });
}

Variant operator*(const Variant& a, const Variant& b) {
    return Arith(
        a, b, [](__int128 x, __int128 y) { return x * y; }, [](Currency x, Currency y) { return x * y; },
        [](double x, double y) { return x * y; });
}

Variant operator/(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return Null();
    if (FamilyOf(a) == Family::Currency && FamilyOf(b) != Family::Float && FamilyOf(b) != Family::String)
        return Variant(a.AsCurrency() / b.AsCurrency());
    double y = b.AsDouble();
    if (y == 0) throw EZeroDivide("Floating point division by zero");
    return Variant(a.AsDouble() / y);
}

bool operator==(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    return Compare(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
    return Compare(a, b) < 0;
}

Variant Null() {
    Variant v;
    v.type_ = varNull;
    return v;
}

Variant Unassigned() { return Variant(); }

TVarType VarType(const Variant& v) { return v.VType(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
bool VarIsNumeric(const Variant& v) {
    return IsIntegerType(v.VType()) || v.VType() == varSingle || v.VType() == varDouble || v.VType() == varCurrency;
}
bool VarIsOrdinal(const Variant& v) { return IsIntegerType(v.VType()) || v.VType() == varBoolean; }
bool VarIsFloat(const Variant& v) { return IsFloatType(v.VType()); }
bool VarIsStr(const Variant& v) { return IsStringType(v.VType()); }

std::string VarTypeAsText(TVarType type) {
    switch (type & varTypeMask) {
        case varEmpty: return "Empty";
        case varNull: return "Null";
        case varSmallint: return "Smallint";
        case varInteger: return "Integer";
        case varSingle: return "Single";
        case varDouble: return "Double";
        case varCurrency: return "Currency";
        case varDate: return "Date";
        case varOleStr: return "OleStr";
        case varBoolean: return "Boolean";
        case varShortInt: return "ShortInt";
        case varByte: return "Byte";
        case varWord: return "Word";
        case varLongWord: return "LongWord";
        case varInt64: return "Int64";
        case varUInt64: return "UInt64";
        case varString: return "String";
        case varUString: return "UnicodeString";
        default: return "$" + IntToHex(type, 4);
    }
}

Variant VarAsType(const Variant& v, TVarType type) {
    if (type == v.VType()) return v;
    if (type == varEmpty) return Variant();
    if (type == varNull) return Null();
    if (v.IsNull()) CastError(varNull, type);
    auto integer = [&](std::int64_t lo, std::int64_t hi) { return RangeChecked(v.AsInt64(), lo, hi); };
    try {
        switch (type) {
            case varSmallint: return Variant(static_cast<short>(integer(INT16_MIN, INT16_MAX)));
            case varInteger: return Variant(static_cast<int>(integer(INT32_MIN, INT32_MAX)));
            case varShortInt: return Variant(static_cast<signed char>(integer(INT8_MIN, INT8_MAX)));
            case varByte: return Variant(static_cast<unsigned char>(integer(0, UINT8_MAX)));
            case varWord: return Variant(static_cast<unsigned short>(integer(0, UINT16_MAX)));
            case varLongWord: return Variant(static_cast<unsigned>(integer(0, UINT32_MAX)));
            case varInt64: return Variant(static_cast<long long>(v.AsInt64()));
            case varUInt64: return Variant(static_cast<unsigned long long>(integer(0, INT64_MAX)));
            case varSingle: return Variant(static_cast<float>(v.AsDouble()));
            case varDouble: return Variant(v.AsDouble());
            case varCurrency: return Variant(v.AsCurrency());
            case varDate: return Variant::FromDateTime(v.AsDateTime());
            case varBoolean: return Variant(v.AsBoolean());
            case varOleStr: return Variant::FromOleStr(v.AsString());
            case varString: return Variant::FromAnsiString(v.AsString());
            case varUString: return Variant(v.AsString());
            default: break;
        }
    } catch (const EVariantTypeCastError&) {
        CastError(v.VType(), type);
    }
    CastError(v.VType(), type);
}

std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

std::string VarToStrDef(const Variant& v, const std::string& def) {
    return v.IsNull() || v.IsEmpty() ? def : v.AsString();
}

TDateTime VarToDateTime(const Variant& v) { return v.AsDateTime(); }

Variant VarFromDateTime(TDateTime v) { return Variant::FromDateTime(v); }
