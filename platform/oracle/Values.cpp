#include <cstdlib>
#include <cstring>

#include "DateTime.h"
#include "Decimal.h"
#include "SqliteSession.h"
#include "Tokenizer.h"

namespace oracle {

Value ColumnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return Value::FromInteger(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return Value::FromNumber(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return Value::FromText(std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(st, i);
      const int n = sqlite3_column_bytes(st, i);
      if (dt::IsEncoded(p, n)) return Value::FromDate(dt::Decode(p));
      return Value::FromBlob(std::string(static_cast<const char*>(p), static_cast<size_t>(n)));
    }
    default:
      return Value::Null();
  }
}

Column DescribeColumn(sqlite3_stmt* st, int i) {
  Column c;
  c.name = sqlite3_column_name(st, i);
  const char* decl = sqlite3_column_decltype(st, i);
  if (!decl) return c;
  c.declType = decl;
  const std::string u = UpperAscii(decl);
  int a = 0, b = 0;
  const size_t paren = u.find('(');
  if (paren != std::string::npos) {
    a = std::atoi(u.c_str() + paren + 1);
    const size_t comma = u.find(',', paren);
    if (comma != std::string::npos) b = std::atoi(u.c_str() + comma + 1);
  }
  const std::string base = u.substr(0, paren);
  if (base.find("CHAR") != std::string::npos || base == "LONG") {
    c.kind = ColumnKind::String;
    c.size = a;
  } else if (base == "DATE" || base.rfind("TIMESTAMP", 0) == 0) {
    c.kind = ColumnKind::Date;
  } else if (base == "CLOB" || base == "NCLOB") {
    c.kind = ColumnKind::Clob;
  } else if (base == "BLOB" || base.find("RAW") != std::string::npos) {
    c.kind = ColumnKind::Blob;
  } else if (base == "INTEGER" || base == "INT" || base == "SMALLINT" || (base == "NUMBER" && paren != std::string::npos && b == 0)) {
    c.kind = ColumnKind::Integer;
    c.precision = a;
  } else if (base == "NUMBER" || base == "FLOAT" || base == "DECIMAL" || base == "NUMERIC") {
    c.kind = ColumnKind::Number;
    c.precision = a;
    c.scale = b;
  }
  return c;
}

namespace {

void BindDecimal(sqlite3_stmt* st, int i, const Decimal& d) {
  if (auto v = d.ToInt64()) sqlite3_bind_int64(st, i, *v);
  else sqlite3_bind_double(st, i, d.ToDouble());
}

}  // namespace

void BindValue(sqlite3_stmt* st, int i, const Value& v, BindTarget target, const Nls& nls) {
  switch (v.type) {
    case ValueType::Null:
      sqlite3_bind_null(st, i);
      return;
    case ValueType::Integer:
      sqlite3_bind_int64(st, i, v.integer);
      return;
    case ValueType::Number:
      if (!v.text.empty())
        if (auto d = Decimal::Parse(v.text)) return BindDecimal(st, i, *d);
      sqlite3_bind_double(st, i, v.number);
      return;
    case ValueType::Date: {
      const std::string b = dt::Encode(v.date);
      sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      return;
    }
    case ValueType::Blob:
      sqlite3_bind_blob(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      return;
    case ValueType::Text:
      if (v.text.empty()) {
        sqlite3_bind_null(st, i);
      } else if (target == BindTarget::Number) {
        BindDecimal(st, i, TextToNumber(v.text, nls));
      } else if (target == BindTarget::Date) {
        const std::string b = dt::Encode(TextToDate(v.text, nls));
        sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      }
      return;
  }
}

}  // namespace oracle
