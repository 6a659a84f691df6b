#pragma once
// TMemTable: a table that lives in memory only. Its columns are declared (AddFieldDef) before it
// opens; it opens empty, and the rows inserted, edited and deleted stay in memory until it closes.
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"

class TMemTable : public TDataSet {
 public:
  explicit TMemTable(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
  std::string ClassName() const override { return "TMemTable"; }

  // A column: ftString (of `size` characters), ftInteger, ftFloat, ftDateTime, ftMemo or ftBlob.
  void AddFieldDef(const std::string& name, TFieldType type, int size = 0);
  void ClearFieldDefs();

 protected:
  std::unique_ptr<oracle::Cursor> CreateCursor() override;
  bool CanWriteByItself() const override { return true; }
  void WriteByItself(TUpdateKind) override {}

 private:
  std::vector<oracle::Column> columns_;
};
