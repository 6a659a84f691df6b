/*
 * Builds the messages: the pattern constructor runs Format at once, so what() later only reads
 * stored text.
 */
#include "Exception.h"

#include "SysUtils.h"

Exception::Exception(std::string message) : message_(std::move(message)) {}

Exception::Exception(const std::string& format, std::initializer_list<TVarRec> args)
    : message_(Format(format, args)) {}

EAbort::EAbort() : Exception(std::string("Operation aborted")) {}

void Abort() { throw EAbort(); }
