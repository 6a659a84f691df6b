#pragma once
// TField: one column of a dataset's current record. Fields read their value from the dataset's
// record storage (no copy), convert it on each As... read and write the converted value back.
// A dataset builds its fields from the result's columns when it opens (dynamic fields, owned by
// the dataset); fields created by code before opening (persistent fields) keep their settings and
// are bound to the column of the same name, and calculated fields (FieldKind fkCalculated) get
// their values in the dataset's OnCalcFields.
#include <cstdint>
#include <string>

#include "rtl/Component.h"
#include "rtl/Currency.h"
#include "DB.h"
#include "rtl/SysUtils.h"
#include "Values.h"
#include "rtl/Variants.h"

class TField : public TComponent {
 public:
  TField(TComponent* AOwner, TFieldType dataType);
  ~TField() override;
  std::string ClassName() const override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name) { fieldName_ = std::move(name); }
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  bool Calculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkInternalCalc; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  int Index() const;    // position in the dataset's Fields, -1 when not in one
  int FieldNo() const;  // 1-based position of a data field among the result's columns, 0 otherwise
  bool IsBlob() const;  // memo and blob fields

  std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
  std::string DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { displayWidth_ = width; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool CanModify() const;

  // Formats: DisplayFormat for DisplayText (",0.00" gives "1.234,50"; dates "dd/mm/yyyy"),
  // EditFormat for Text of numbers, EditMask for the text of string fields ("00000-000").
  const std::string& DisplayFormat() const { return displayFormat_; }
  // A new display format or edit mask of an open dataset's field reaches its data-aware
  // controls, as a changed record would.
  void SetDisplayFormat(std::string format);
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(std::string format) { editFormat_ = std::move(format); }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(std::string mask);
  bool Currency() const { return currency_; }  // floats shown as money when no DisplayFormat
  void SetCurrency(bool currency) { currency_ = currency; }

  // The value of the current record.
  Variant Value() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  Variant OldValue() const;  // as read from the database (before cached changes); Null when inserting
  Variant NewValue() const { return Value(); }
  bool IsNull() const;
  void Clear();

  std::string AsString() const;
  void SetAsString(const std::string& value);
  int AsInteger() const;
  void SetAsInteger(int value);
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t value);
  double AsFloat() const;
  void SetAsFloat(double value);
  ::Currency AsCurrency() const;
  void SetAsCurrency(::Currency value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);

  // Text is the value as edited (EditFormat for numbers, the raw text of masked strings);
  // DisplayText is the value as shown (DisplayFormat, EditMask). OnGetText/OnSetText replace both.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string DisplayText() const;

  // The same reads for another record of the dataset, without moving to it (grids use them).
  // recNo counts from 1 as RecNo does.
  Variant ValueAt(int recNo) const;
  std::string AsStringAt(int recNo) const;
  std::string DisplayTextAt(int recNo) const;

  // Blob and memo contents as bytes, and to and from files (EFOpenError / EFCreateError).
  std::string AsBytes() const { return AsString(); }
  void SetAsBytes(const std::string& bytes);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // True once the value was written in the current edit (the dataset clears it on post or cancel).
  bool Modified() const;
  void SetModified(bool modified);

  void FocusControl();

  // The stored value itself, without conversion, where it lies (valid until the record changes).
  db::detail::ValueView Cell() const;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 protected:
  void SetDataType(TFieldType type) { dataType_ = type; }

 private:
  friend class TDataSet;
  void WriteCell(oracle::Value value);
  std::string FormatText(const db::detail::ValueView& v, bool display) const;
  std::string GetText(const db::detail::ValueView& v, bool display) const;
  db::detail::ValueView CellAt(int recNo) const;

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_;
  TFieldKind fieldKind_ = fkData;
  int size_ = 0;
  int precision_ = 0;
  std::string displayLabel_;
  int displayWidth_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  bool currency_ = false;
  std::string displayFormat_;
  std::string editFormat_;
  std::string editMask_;
  int slot_ = -1;      // position of the value in a record of the dataset's storage
  int fieldNo_ = 0;    // 1-based column of the result, 0 for calculated fields
  bool dynamic_ = false;
};

// The typed field classes; each reports the original's class name.
#define NORVA_DB_FIELD_CLASS(Name, Type)                                  \
  class Name : public TField {                                          \
   public:                                                              \
    explicit Name(TComponent* AOwner = nullptr) : TField(AOwner, Type) {} \
  }

NORVA_DB_FIELD_CLASS(TStringField, ftString);
NORVA_DB_FIELD_CLASS(TIntegerField, ftInteger);
NORVA_DB_FIELD_CLASS(TSmallintField, ftSmallint);
NORVA_DB_FIELD_CLASS(TLargeintField, ftLargeint);
NORVA_DB_FIELD_CLASS(TFloatField, ftFloat);
NORVA_DB_FIELD_CLASS(TCurrencyField, ftCurrency);
NORVA_DB_FIELD_CLASS(TBCDField, ftBCD);
NORVA_DB_FIELD_CLASS(TFMTBCDField, ftFMTBcd);
NORVA_DB_FIELD_CLASS(TBooleanField, ftBoolean);
NORVA_DB_FIELD_CLASS(TDateField, ftDate);
NORVA_DB_FIELD_CLASS(TTimeField, ftTime);
NORVA_DB_FIELD_CLASS(TDateTimeField, ftDateTime);
NORVA_DB_FIELD_CLASS(TMemoField, ftMemo);
NORVA_DB_FIELD_CLASS(TBlobField, ftBlob);
NORVA_DB_FIELD_CLASS(TGraphicField, ftGraphic);

#undef NORVA_DB_FIELD_CLASS
