#include "System.h"

#include <cmath>

#include "Exception.h"

namespace {

// Integer results must fit in 64 bits; anything else is an invalid operation.
double CheckedIntegral(double x) {
    if (!(x >= -9.2233720368547758e18 && x < 9.2233720368547758e18))
        throw EInvalidOp("Invalid floating point operation");
    return x;
}

}  // namespace

std::int64_t Round(double x) {
    // nearbyint uses the default rounding mode: to nearest, ties to even.
    return static_cast<std::int64_t>(CheckedIntegral(std::nearbyint(x)));
}

std::int64_t Trunc(double x) { return static_cast<std::int64_t>(CheckedIntegral(std::trunc(x))); }

double Int(double x) { return std::trunc(x); }

double Frac(double x) { return x - std::trunc(x); }
