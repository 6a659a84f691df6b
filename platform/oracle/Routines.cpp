/*
 * Keeps a process-wide table of routines by upper-cased name and gives their bodies tolerant
 * access to call arguments. Text and Number both read through Arg, so a missing argument behaves
 * as Null. Failures leave as Error carrying the ORA code.
 */
#include "Routines.h"

#include <cstdio>

#include "oracle/Decimal.h"
#include "Tokenizer.h"

namespace oracle {

Routines& Routines::Instance() {
  static Routines routines;
  return routines;
}

void Routines::Add(Routine routine) {
  routine.name = UpperAscii(routine.name);
  // Copied first, because the move below empties the routine's own name.
  const std::string key = routine.name;
  routines_[key] = std::move(routine);
}

const Routine* Routines::Find(const std::string& name) const {
  // Names are not folded here, so callers pass them upper-case.
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : &it->second;
}

const Value& RoutineCall::Arg(size_t i) const {
  static const Value null;
  return i < args.size() ? args[i] : null;
}

std::string RoutineCall::Text(size_t i) const {
  const Value& v = Arg(i);
  switch (v.type) {
    case ValueType::Null: return {};
    case ValueType::Integer: return std::to_string(v.integer);
    case ValueType::Date: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6f", v.date);
      return buf;
    }
    default: return v.text;
  }
}

double RoutineCall::Number(size_t i) const {
  const Value& v = Arg(i);
  if (v.type == ValueType::Integer) return static_cast<double>(v.integer);
  if (v.type == ValueType::Number) return v.number;
  if (v.type == ValueType::Text) {
    // A decimal comma is accepted: "12,5" is parsed as "12.5". Text that does not parse falls
    // through to ORA-01722.
    std::string t = v.text;
    for (char& c : t)
      if (c == ',') c = '.';
    if (auto d = Decimal::Parse(t)) return d->ToDouble();
  }
  if (v.type == ValueType::Null) return 0;
  throw Error(1722, "ORA-01722: invalid number");
}

void RaiseApplicationError(int code, const std::string& text) {
  // Codes come in positive: 20001 yields "ORA-20001: " plus the text.
  if (code < 20000 || code > 20999)
    throw Error(21000, "ORA-21000: error number argument to raise_application_error of -" + std::to_string(code) + " is out of range");
  throw Error(code, "ORA-" + std::to_string(code) + ": " + text);
}

}  // namespace oracle
