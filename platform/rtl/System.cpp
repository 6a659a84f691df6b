#include "System.h"

#include <cmath>

std::int64_t Round(double x) {
    // nearbyint uses the default rounding mode: to nearest, ties to even.
    return static_cast<std::int64_t>(std::nearbyint(x));
}

std::int64_t Trunc(double x) { return static_cast<std::int64_t>(std::trunc(x)); }

double Int(double x) { return std::trunc(x); }

double Frac(double x) { return x - std::trunc(x); }
