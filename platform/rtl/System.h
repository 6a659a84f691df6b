#pragma once
// Core types of the runtime: the integer aliases and the number routines
// every unit uses (Round, Trunc, Frac, Int). TObject lives in Component.h.
#include <cstdint>
#include <string>

#include "Component.h"

using String = std::string;  // UTF-8 text everywhere
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using Char = char;

inline constexpr const char* sLineBreak = "\r\n";

// Round to the nearest integer; ties go to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int64_t Round(double x);
// Integer part towards zero.
std::int64_t Trunc(double x);
// Integer part as a floating value, and the fractional part (same sign as x).
double Int(double x);
double Frac(double x);
