/*
 * Carries one Format argument as a kind plus a value, so that a braced list can mix types. The
 * implicit constructors pick the kind from the static type; a reader checks kind() first and then
 * calls the accessor that fits, as the others give only defaults. Strings, pointers and variants
 * are not copied, so a TVarRec must not outlive what it was made from.
 */
#pragma once
// One argument of Format (the "array of const" of the original):
//   Format("%s: %d itens, %.2f", {name, count, total})
#include <cstdint>
#include <string>
#include <string_view>

class Currency;
class Variant;

class TVarRec {
public:
    enum class Kind { Integer, Int64, Extended, String, Boolean, Char, Pointer, Currency, Variant };

    TVarRec(int v) : kind_(Kind::Integer), int_(v) {}
    // Stored as Int64 because a 32-bit signed value could not hold 4294967295.
    TVarRec(unsigned v) : kind_(Kind::Int64), int_(v) {}
    TVarRec(long v) : kind_(Kind::Int64), int_(v) {}
    TVarRec(long long v) : kind_(Kind::Int64), int_(v) {}
    // Values above the signed maximum turn negative here; Format's 'u' casts them back to
    // unsigned.
    TVarRec(unsigned long v) : kind_(Kind::Int64), int_(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned long long v) : kind_(Kind::Int64), int_(static_cast<std::int64_t>(v)) {}
    TVarRec(short v) : kind_(Kind::Integer), int_(v) {}
    TVarRec(unsigned short v) : kind_(Kind::Integer), int_(v) {}
    TVarRec(double v) : kind_(Kind::Extended), float_(v) {}
    TVarRec(float v) : kind_(Kind::Extended), float_(v) {}
    TVarRec(long double v) : kind_(Kind::Extended), float_(static_cast<double>(v)) {}
    TVarRec(bool v) : kind_(Kind::Boolean), int_(v ? 1 : 0) {}
    // Going through unsigned char keeps a byte such as E7 at 231 instead of a negative number.
    TVarRec(char v) : kind_(Kind::Char), int_(static_cast<unsigned char>(v)) {}
    // A null pointer becomes empty text, since a string_view cannot be built from null.
    TVarRec(const char* v) : kind_(Kind::String), str_(v ? v : "") {}
    TVarRec(const std::string& v) : kind_(Kind::String), str_(v) {}
    TVarRec(std::string_view v) : kind_(Kind::String), str_(v) {}
    TVarRec(const void* v) : kind_(Kind::Pointer), ptr_(v) {}
    TVarRec(const Currency& v);
    TVarRec(const Variant& v);

    Kind kind() const { return kind_; }
    std::int64_t AsInt64() const { return int_; }
    double AsExtended() const { return float_; }
    std::string_view AsString() const { return str_; }
    const void* AsPointer() const { return ptr_; }
    // Valid only when kind() is Variant; for most other kinds ptr_ is null.
    const Variant& AsVariant() const { return *static_cast<const Variant*>(ptr_); }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    double float_ = 0;
    std::string_view str_;
    const void* ptr_ = nullptr;
};
