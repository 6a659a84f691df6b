/*
 * Declares the exception hierarchy: a base that owns one message string, and a macro that makes
 * the derived classes with inherited constructors and their own class names. Handlers can catch by
 * family, since an EFOpenError is also an EStreamError and an Exception, and still learn the exact
 * type from the virtual ClassName. Catch by reference: a copy into the base type would lose that
 * name.
 */
#pragma once
// Exception classes. Every exception carries a message; the formatted
// constructor takes a Format pattern and its arguments:
//   throw EConvertError("'%s' is not a valid integer value", {text});
#include <exception>
#include <initializer_list>
#include <string>

#include "FormatArg.h"

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    Exception(const std::string& format, std::initializer_list<TVarRec> args);
    ~Exception() override = default;

    const std::string& Message() const { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    // The pointer leads into message_, so it holds only until SetMessage is called or the
    // exception is destroyed.
    const char* what() const noexcept override { return message_.c_str(); }
    virtual std::string ClassName() const { return "Exception"; }

private:
    std::string message_;
};

// ClassName returns the macro argument as text, so it follows the class name by itself. The
// semicolon that ends the class comes from the place of use.
#define NORVA_RTL_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        std::string ClassName() const override { return #Name; }          \
    }

// The silent exception: it stops the operation and shows nothing.
class EAbort : public Exception {
public:
    EAbort();
    using Exception::Exception;
    std::string ClassName() const override { return "EAbort"; }
};
[[noreturn]] void Abort();

NORVA_RTL_EXCEPTION(EConvertError, Exception);
NORVA_RTL_EXCEPTION(EDatabaseError, Exception);
NORVA_RTL_EXCEPTION(EVariantError, Exception);
NORVA_RTL_EXCEPTION(EVariantTypeCastError, EVariantError);
NORVA_RTL_EXCEPTION(EVariantOverflowError, EVariantError);
NORVA_RTL_EXCEPTION(EVariantInvalidOpError, EVariantError);
NORVA_RTL_EXCEPTION(EListError, Exception);
NORVA_RTL_EXCEPTION(EStringListError, Exception);
NORVA_RTL_EXCEPTION(EInOutError, Exception);
NORVA_RTL_EXCEPTION(EStreamError, Exception);
NORVA_RTL_EXCEPTION(EFOpenError, EStreamError);
NORVA_RTL_EXCEPTION(EFCreateError, EStreamError);
NORVA_RTL_EXCEPTION(EEncodingError, Exception);
NORVA_RTL_EXCEPTION(EMathError, Exception);
NORVA_RTL_EXCEPTION(EZeroDivide, EMathError);
NORVA_RTL_EXCEPTION(EOverflow, EMathError);
NORVA_RTL_EXCEPTION(EInvalidOp, EMathError);
NORVA_RTL_EXCEPTION(ENotSupportedException, Exception);
