// Format: the original's "%" directives over an argument list.
#include <cstdio>

#include "Currency.h"
#include "rtl/Decimal.h"
#include "SysUtils.h"
#include "Variants.h"

// A currency is held as its raw integer, so no digit is lost; a variant is held by address only
// and has to outlive the TVarRec.
TVarRec::TVarRec(const Currency& v) : kind_(Kind::Currency), int_(v.Raw()) {}
TVarRec::TVarRec(const Variant& v) : kind_(Kind::Variant), ptr_(&v) {}

namespace {

using rtl::detail::Decimal;

// Being noreturn, it can end a chain of kind tests: the code after the chain runs only when a
// branch has set the value.
[[noreturn]] void InvalidFormat(const std::string& format) {
    throw EConvertError("Format '%s' invalid or incompatible with argument", {format});
}

[[noreturn]] void MissingArgument(const std::string& format) {
    throw EConvertError("No argument for format '%s'", {format});
}

bool IsFloatKind(TVarRec::Kind k) {
    return k == TVarRec::Kind::Extended || k == TVarRec::Kind::Currency;
}

// A currency goes by its integer and four scale digits, not through a double: raw 12345 is exactly
// 1.2345.
Decimal DecimalOf(const TVarRec& a) {
    if (a.kind() == TVarRec::Kind::Currency) return rtl::detail::ToDecimal(a.AsInt64(), 4);
    return rtl::detail::ToDecimal(a.AsExtended());
}

// precision is a minimum count of digits and leaves the sign out: -5 with precision 3 gives
// "-005".
std::string Digits(std::int64_t v, bool isUnsigned, int precision, int base) {
    std::string out;
    bool neg = false;
    if (base == 16) {
        out = IntToHex(v, 1);
    } else if (isUnsigned) {
        out = std::to_string(static_cast<std::uint64_t>(v));
    } else {
        neg = v < 0;
        out = std::to_string(v);
        // The sign is cut from the text rather than the value negated, since the smallest 64-bit
        // integer has no positive counterpart.
        if (neg) out.erase(0, 1);
    }
    if (static_cast<int>(out.size()) < precision) out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
    return neg ? "-" + out : out;
}

}  // namespace

// Reads the global settings at the time of the call, so a change made at run time takes effect in
// the next one.
std::string Format(const std::string& format, std::initializer_list<TVarRec> args) {
    return Format(format, args, FormatSettings);
}

std::string Format(const std::string& format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& fs) {
    const TVarRec* argv = args.begin();
    const int argc = static_cast<int>(args.size());
    std::string out;
    int next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Hands out the arguments in order. The error text quotes the directive from its '%' up to
        // the current character.
        auto takeArg = [&]() -> const TVarRec& {
            if (next >= argc) MissingArgument(format.substr(start, i - start + 1));
            return argv[next++];
        };
        // Reads a width or precision, either digits or '*', which uses up an integer argument:
        // "%*d" with {5, 42} gives "   42". Returns false when neither is there, and i then stays
        // where it was.
        auto readNumber = [&](int& value) -> bool {
            if (i < format.size() && format[i] == '*') {
                ++i;
                const TVarRec& a = takeArg();
                if (a.kind() != TVarRec::Kind::Integer && a.kind() != TVarRec::Kind::Int64)
                    InvalidFormat(format);
                value = static_cast<int>(a.AsInt64());
                return true;
            }
            bool any = false;
            value = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                value = value * 10 + (format[i++] - '0');
                any = true;
            }
            return any;
        };
        int width = -1, precision = -1;
        bool left = false;
        int number;
        // "%3:s" chooses the argument; later directives continue after it.
        std::size_t digitsEnd = i;
        while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9') ++digitsEnd;
        // The digits were only looked ahead at: without a colon, as in "%5d", i has not moved and
        // they are read again below as the width.
        if (digitsEnd > i && digitsEnd < format.size() && format[digitsEnd] == ':') {
            // The index counts from zero: "%1:s %s" prints the second and then the third argument.
            next = std::stoi(format.substr(i, digitsEnd - i));
            i = digitsEnd + 1;
        }
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        if (readNumber(number)) width = number;
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A point without digits means precision 0, which is not the same as no point at all
            // (-1, the type's default).
            precision = readNumber(number) ? number : 0;
        }
        if (i >= format.size()) InvalidFormat(format);
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "%D" works as "%d".
        char type = static_cast<char>(format[i] | 0x20);
        // Taken after any '*' values, so the argument list runs width, precision, value.
        const TVarRec& arg = takeArg();
        ++i;

        std::string text;
        TVarRec::Kind kind = arg.kind();
        // Null unless the argument is a variant, so the cases below also use it as the test for
        // one.
        const Variant* var = kind == TVarRec::Kind::Variant ? &arg.AsVariant() : nullptr;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                std::int64_t v;
                if (kind == TVarRec::Kind::Integer || kind == TVarRec::Kind::Int64)
                    v = arg.AsInt64();
                else if (var)
                    v = var->AsInt64();
                else
                    InvalidFormat(format);
                // Drops the sign extension of a 32-bit argument: int -1 prints as 4294967295, not
                // as a 64-bit number of twenty digits.
                if (type == 'u' && kind == TVarRec::Kind::Integer) v = static_cast<std::uint32_t>(v);
                text = Digits(v, type == 'u', precision, type == 'x' ? 16 : 10);
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                Decimal d;
                // Integer arguments are not widened here: "%f" with the int 5 throws, and the
                // caller has to pass 5.0. Currency values, also inside a variant, stay exact.
                if (IsFloatKind(kind))
                    d = DecimalOf(arg);
                else if (var && var->VType() == varCurrency)
                    d = rtl::detail::ToDecimal(var->AsCurrency().Raw(), 4);
                else if (var)
                    d = rtl::detail::ToDecimal(var->AsDouble());
                else
                    InvalidFormat(format);
                switch (type) {
                    case 'e':
                        // For 'e' and 'g' the directive's precision is passed on as FloatText's
                        // precision, 15 if not given.
                        text = rtl::detail::FloatText(d, ffExponent, precision < 0 ? 15 : precision, 3, fs);
                        break;
                    case 'g':
                        text = rtl::detail::FloatText(d, ffGeneral, precision < 0 ? 15 : precision, 0, fs);
                        break;
                    case 'f':
                        // For 'f', 'n' and 'm' the directive's precision goes into the digits
                        // argument instead, and FloatText's own precision is fixed at 18.
                        text = rtl::detail::FloatText(d, ffFixed, 18, precision < 0 ? 2 : precision, fs);
                        break;
                    case 'n':
                        text = rtl::detail::FloatText(d, ffNumber, 18, precision < 0 ? 2 : precision, fs);
                        break;
                    default:
                        text = rtl::detail::FloatText(d, ffCurrency, 18,
                                                      precision < 0 ? fs.CurrencyDecimals : precision, fs);
                }
                break;
            }
            case 's': {
                if (kind == TVarRec::Kind::String)
                    text = std::string(arg.AsString());
                else if (kind == TVarRec::Kind::Char)
                    text = std::string(1, static_cast<char>(arg.AsInt64()));
                else if (var)
                    text = VarToStr(*var);
                else
                    InvalidFormat(format);
                // For text the precision is a maximum, and Copy counts from 1: "%.3s" with
                // "abcdef" gives "abc".
                if (precision >= 0 && precision < Length(text)) text = Copy(text, 1, precision);
                break;
            }
            case 'p': {
                if (kind != TVarRec::Kind::Pointer) InvalidFormat(format);
                text = IntToHex(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(arg.AsPointer())), 16);
                break;
            }
            default:
                InvalidFormat(format);
        }
        int len = Length(text);
        // The width is a minimum: longer text is left whole, and a negative width from '*' pads
        // nothing.
        if (width > len) {
            std::string pad(static_cast<std::size_t>(width - len), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    // Arguments that no directive took are ignored.
    return out;
}
