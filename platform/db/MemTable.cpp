/*
 * Gives a dataset its columns without a server. Declared columns gather in a list while the table
 * is closed, and opening copies that list into a cursor that describes them and yields no row. The
 * table therefore starts empty with its fields known.
 */
#include "MemTable.h"

namespace {

class EmptyCursor : public oracle::Cursor {
 public:
  explicit EmptyCursor(std::vector<oracle::Column> columns) : columns_(std::move(columns)) {}
  const std::vector<oracle::Column>& Columns() const override { return columns_; }
  bool Next() override { return false; }

 private:
  const oracle::Value& Cell(size_t) const override { return null_; }
  std::vector<oracle::Column> columns_;
  oracle::Value null_;
};

// Several field types share one kind: ftSmallint and ftLargeint are both Integer. A type not
// listed, such as ftBoolean or ftCurrency, raises an error, so AddFieldDef adds no column for it.
oracle::ColumnKind KindOf(TFieldType type) {
  switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
      return oracle::ColumnKind::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
      return oracle::ColumnKind::Integer;
    case ftFloat:
      return oracle::ColumnKind::Number;
    case ftDate:
    case ftDateTime:
      return oracle::ColumnKind::Date;
    case ftMemo:
    case ftWideMemo:
      return oracle::ColumnKind::Clob;
    case ftBlob:
      return oracle::ColumnKind::Blob;
    default:
      break;
  }
  DatabaseError("Field type not supported by an in-memory table");
}

}  // namespace

void TMemTable::AddFieldDef(const std::string& name, TFieldType type, int size) {
  CheckInactive();
  oracle::Column c;
  c.name = name;
  c.kind = KindOf(type);
  // The size counts for strings alone: ftInteger declared with 10 is stored with 0.
  c.size = c.kind == oracle::ColumnKind::String ? size : 0;
  columns_.push_back(std::move(c));
}

void TMemTable::ClearFieldDefs() {
  CheckInactive();
  columns_.clear();
}

std::unique_ptr<oracle::Cursor> TMemTable::CreateCursor() {
  if (columns_.empty()) DatabaseError("The in-memory table has no columns", this);
  return std::make_unique<EmptyCursor>(columns_);
}
