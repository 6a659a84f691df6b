#pragma once
// The server session: what the host hands to the module as its database handle.
// The dataset layer (platform/db) reaches the database only through this interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

enum class ValueType { Null, Integer, Number, Text, Date, Blob };

// One SQL value. Number keeps its exact decimal text (e.g. "1234.5") beside the double,
// so that money and weights survive the trip without binary rounding.
struct Value {
  ValueType type = ValueType::Null;
  int64_t integer = 0;  // Integer
  double number = 0;    // Number (also set for Integer)
  double date = 0;      // Date: days since 1899-12-30, fraction = time of day
  std::string text;     // Text, Blob bytes, or the exact decimal text of a Number

  bool IsNull() const { return type == ValueType::Null; }
  static Value Null() { return {}; }
  static Value FromInteger(int64_t v) {
    Value r;
    r.type = ValueType::Integer;
    r.integer = v;
    r.number = static_cast<double>(v);
    r.text = std::to_string(v);
    return r;
  }
  static Value FromNumber(double v);                   // exact text made from the shortest round-trip form
  static Value FromDecimal(std::string decimalText);  // "-12.3400" and the like, '.' as decimal point
  static Value FromText(std::string v) {               // '' becomes Null, as on Oracle
    Value r;
    if (v.empty()) return r;
    r.type = ValueType::Text;
    r.text = std::move(v);
    return r;
  }
  static Value FromDate(double days) {
    Value r;
    r.type = ValueType::Date;
    r.date = days;
    return r;
  }
  static Value FromBlob(std::string bytes) {
    Value r;
    r.type = ValueType::Blob;
    r.text = std::move(bytes);
    return r;
  }
};

// Declared type of a result column, as the table's DDL gives it.
enum class ColumnKind { String, Integer, Number, Date, Clob, Blob, Unknown };

struct Column {
  std::string name;      // as Oracle gives it: unquoted names upper-case, quoted aliases exact
  ColumnKind kind = ColumnKind::Unknown;
  std::string declType;  // e.g. "VARCHAR2(60)", "NUMBER(15,2)", "DATE"; empty for expressions
  int size = 0;          // character length of strings
  int precision = 0;     // NUMBER(p,s)
  int scale = 0;
};

enum class BindDirection { In, Out, InOut };

// A bound parameter, by name without the colon ("CHAVE" for :Chave; names compare case-insensitively).
struct Bind {
  std::string name;
  Value value;
  BindDirection direction = BindDirection::In;
};

// An error as the server reports it: code 1 for ORA-00001, 20001 for ORA-20001 ...
// what() is the full text, "ORA-00001: unique constraint (NORVA.PK_X) violated".
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& fullText) : std::runtime_error(fullText), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// A cell of a row where its cursor holds it: a text or a blob by its bytes there, valid until the
// cursor moves; a number by its binary value (`text` the exact form of a long one, else empty).
struct CellView {
  ValueType type = ValueType::Null;
  int64_t integer = 0;  // Integer
  double number = 0;    // Integer and Number; the days of a Date
  std::string_view text;
  static CellView Of(const Value& v) {
    CellView c;
    c.type = v.type;
    c.integer = v.integer;
    c.number = v.type == ValueType::Date ? v.date : v.number;
    if (v.type != ValueType::Integer && v.type != ValueType::Date) c.text = v.text;
    return c;
  }
};

// Rows of a query, read forward once.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<Column>& Columns() const = 0;
  virtual bool Next() = 0;                   // moves to the next row; false at the end
  // Of the current row.
  const Value& Get(size_t column) const {
    return column < width_ && !textPending_[column] ? cells_[column] : Cell(column);
  }
  // The same, where an Integer or a Number may come without its text (`text` empty then): for
  // callers that read the binary value only, so that no text is made for them.
  const Value& GetBinary(size_t column) const {
    return column < width_ && textPending_[column] != kUnread ? cells_[column] : BinaryCell(column);
  }
  // The current row's cells, one a column into `out`, as GetBinary gives them: for a caller that
  // copies the row into storage of its own.
  virtual void ViewRow(CellView* out) const {
    for (size_t c = 0; c < Columns().size(); ++c) out[c] = CellView::Of(GetBinary(c));
  }
  // The current row packed at `row` as PackedRow.h lays it out, with offsets of `width` bytes,
  // where it fits `room` bytes (and the tail past them): its bytes; 0 when it needs more room or
  // another width, or from a cursor without a way of its own (the caller packs its views then).
  virtual size_t PackRow(uint8_t* row, size_t room, unsigned width) const {
    (void)row, (void)room, (void)width;
    return 0;
  }
  // For a cursor kept open while other statements run: the session calls `readRest` before it
  // runs a statement that writes or starts a transaction, and the owner reads the cursor to its
  // end there, so that its rows stay those of the moment the query ran. Once only.
  virtual void ReadRestBeforeWrites(std::function<void()> readRest) { (void)readRest; }

 protected:
  // The cell Get gives where the row does not stand in place, or past its width, or for a number
  // whose text is still to be made.
  virtual const Value& Cell(size_t column) const = 0;
  // The same without the text of a number (by default the same as Cell).
  virtual const Value& BinaryCell(size_t column) const { return Cell(column); }

  // A cursor whose current row stands in one place sets its cells there, and by cell whether a
  // number's text is still to be made (or, kUnread, the cell itself still to be read): Get and
  // GetBinary read them without a call.
  static constexpr char kUnread = 2;
  Value* cells_ = nullptr;
  char* textPending_ = nullptr;
  size_t width_ = 0;
};

class ISession {
 public:
  virtual ~ISession() = default;

  // Runs one statement: a query, DML, DDL or an anonymous PL/SQL block. Values only through binds;
  // Out and InOut binds are written back. A query returns its cursor; any other statement returns null.
  // Outside an explicit transaction every statement commits by itself.
  virtual std::unique_ptr<Cursor> Execute(std::string_view sql, std::vector<Bind>& binds) = 0;
  std::unique_ptr<Cursor> Execute(std::string_view sql) {
    std::vector<Bind> none;
    return Execute(sql, none);
  }
  virtual int64_t RowsAffected() const = 0;  // of the last DML statement

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  virtual std::string UserName() const = 0;  // the Oracle user, as `USER` gives it
  virtual bool Connected() const = 0;        // false once the connection is lost or closed
  // The file of the installation's database this session works on; empty for a database in
  // memory and for another program's database reached as a data source.
  virtual std::string DatabaseFile() const { return {}; }
  // For a database on a server, the folder of the installation's settings as the program that
  // opened it set it (SetServerSettingsFolder): a module of its own reads them there. Empty else.
  virtual std::string ServerSettingsFolder() const { return {}; }

  // Queries that belong together (the texts of one document) read one snapshot of the data until
  // the matching end, in place of one each; nested pairs count. Any statement that writes ends the
  // snapshot first and then runs, and commits, as it would without one; inside a transaction the
  // pair changes nothing.
  virtual void BeginReadSnapshot() {}
  virtual void EndReadSnapshot() {}
};

// A read snapshot for the lifetime of the object.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(ISession& session) : session_(session) { session_.BeginReadSnapshot(); }
  ~ReadSnapshot() { session_.EndReadSnapshot(); }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  ISession& session_;
};

}  // namespace oracle
