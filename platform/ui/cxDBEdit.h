#pragma once
// The data-aware DevExpress and RxLib editors: a data-aware edit with the editor's Properties
// and Style.
#include <string>

#include "DBCtrls.h"
#include "cxEdit.h"

// RxLib's data-aware date edit over a date field.
class TDBDateEdit : public ui::DataEdit<TCustomDateEdit> {
 public:
  using ui::DataEdit<TCustomDateEdit>::DataEdit;
  std::string ClassName() const override { return "TDBDateEdit"; }

 protected:
  void ShowField(TField* f, bool) override { SetDate(f->IsNull() ? 0 : f->AsDateTime()); }
  void WriteField(TField* f) override;
};

class TRxDBRichEdit : public TDBMemoOf<TCustomRichEdit> {
 public:
  using TDBMemoOf<TCustomRichEdit>::TDBMemoOf;
  std::string ClassName() const override { return "TRxDBRichEdit"; }
};

class TcxDBTextEdit : public ui::CxTextEditor<TDBEdit, TcxTextEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDBTextEdit"; }
};

class TcxDBMemo : public ui::CxTextEditor<TDBMemo, TcxTextEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDBMemo"; }
};

class TcxDBDateEdit : public ui::CxTextEditor<TDBDateEdit, TcxDateEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDBDateEdit"; }
};

// A number edit over a numeric field.
class TcxDBCalcEdit : public ui::CxTextEditor<TDBEdit, TcxCurrencyEditProperties> {
 public:
  using CxTextEditor::CxTextEditor;
  std::string ClassName() const override { return "TcxDBCalcEdit"; }
  double Value() const { return Trim(Text()).empty() ? 0 : StrToFloat(Trim(Text())); }
};
