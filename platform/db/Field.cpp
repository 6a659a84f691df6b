/*
 * Converts between a dataset's record storage and the types callers ask for. Reads take a view of
 * the cell at slot_ in the dataset's active row and convert it by dataType_; writes build a value
 * for that type and pass through WriteCell to the dataset's WriteField. Display and edit text
 * share one formatter, after which OnGetText may replace the result. The At methods do the same
 * reads on the row of a given record number. Without a dataset or a slot a field reads as null,
 * while a write without a dataset is an error.
 */
#include "Field.h"

#include <fstream>
#include <iterator>

#include "DataSet.h"
#include "EditMask.h"
#include "Values.h"

using namespace db::detail;

namespace {

// Numbers typed as shown: "1.234,50" is 1234,5 when the thousand separators group by three.
std::string WithoutThousands(const std::string& text) {
  // Walks left from the decimal separator and counts digits per group. With '.' grouping and ','
  // decimal, "1.234,50" counts 4, 3, 2, meets the separator at three, then counts 1, giving
  // "1234,50". Text that breaks the pattern is returned unchanged, so "1.5" stays "1.5".
  char th = FormatSettings.ThousandSeparator;
  if (th == 0 || text.find(th) == std::string::npos) return text;
  size_t end = text.find(FormatSettings.DecimalSeparator);
  if (end == std::string::npos) end = text.size();
  // A leading sign is left out of the scan but still copied to the result.
  size_t begin = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  int digits = 0;
  bool sawSeparator = false;
  for (size_t i = end; i-- > begin;) {
    char c = text[i];
    if (c == th) {
      if (digits != 3) return text;
      sawSeparator = true;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return text;
    }
  }
  // The leftmost group needs one to three digits, so ".234" and "1234.567" are left as typed.
  if (!sawSeparator || digits == 0 || digits > 3) return text;
  std::string out;
  // Separators after the decimal separator are kept, so the conversion that follows still sees
  // them.
  for (size_t i = 0; i < text.size(); ++i)
    if (i >= end || text[i] != th) out += text[i];
  return out;
}

}  // namespace

TField::TField(TComponent* AOwner, TFieldType dataType) : TComponent(AOwner), dataType_(dataType) {}

TField::~TField() {
  // The dataset lists its fields by pointer, so a dying field must leave the list first.
  if (dataSet_) dataSet_->RemoveField(this);
}

// The name follows the data type and not the C++ class: a plain TField of type ftInteger also
// reports TIntegerField.
std::string TField::ClassName() const {
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: return "TStringField";
    case ftSmallint: return "TSmallintField";
    case ftInteger: return "TIntegerField";
    case ftWord: return "TWordField";
    case ftAutoInc: return "TAutoIncField";
    case ftLargeint: return "TLargeintField";
    case ftBoolean: return "TBooleanField";
    case ftFloat: return "TFloatField";
    case ftCurrency: return "TCurrencyField";
    case ftBCD: return "TBCDField";
    case ftFMTBcd: return "TFMTBCDField";
    case ftDate: return "TDateField";
    case ftTime: return "TTimeField";
    case ftDateTime: return "TDateTimeField";
    case ftMemo: case ftFmtMemo: case ftWideMemo: case ftOraClob: return "TMemoField";
    case ftGraphic: return "TGraphicField";
    case ftBlob: case ftOraBlob: case ftBytes: case ftVarBytes: return "TBlobField";
    case ftUnknown: break;
  }
  return "TField";
}

// Moving a field needs both the old and the new dataset inactive, as slots are bound when a
// dataset opens. Passing nullptr just detaches the field; passing the current dataset does
// nothing.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    dataSet_->CheckInactive();
    dataSet_->RemoveField(this);
  }
  if (dataSet) {
    dataSet->CheckInactive();
    dataSet->AddField(this);
  }
  dataSet_ = dataSet;
}

int TField::Index() const {
  if (!dataSet_) return -1;
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (dataSet_->Fields(i) == this) return i;
  return -1;
}

int TField::FieldNo() const { return fieldNo_; }

bool TField::IsBlob() const { return IsBlobType(dataType_); }

int TField::DisplayWidth() const {
  // An explicit width wins. Otherwise a string of size 40 is 40 wide, and a string without a size
  // falls through to 10.
  if (displayWidth_ > 0) return displayWidth_;
  if (IsStringType(dataType_) && size_ > 0) return size_;
  if (dataType_ == ftDateTime) return 18;
  return 10;
}

// Tells whether a user may edit the field. Calculated fields report false, and WriteCell does not
// consult this itself.
bool TField::CanModify() const {
  return !readOnly_ && fieldKind_ == fkData && dataSet_ && dataSet_->CanModify();
}

ValueView TField::Cell() const {
  if (!dataSet_ || slot_ < 0) return {};
  return dataSet_->CellOf(dataSet_->ActiveRow(), slot_);
}

Variant TField::Value() const { return ToVariant(Cell(), dataType_); }
void TField::SetValue(const Variant& value) { WriteCell(FromVariant(value, dataType_)); }

Variant TField::OldValue() const {
  // Calculated fields have no database value to go back to, and an inserted record has no old row,
  // so both give Null.
  if (!dataSet_ || slot_ < 0 || Calculated()) return Null();
  const TDataSet::RowRef row = dataSet_->OldRow();
  return row ? ToVariant(dataSet_->CellOf(row, slot_), dataType_) : Null();
}

bool TField::IsNull() const { return !dataSet_ || slot_ < 0 || dataSet_->CellIsNull(dataSet_->ActiveRow(), slot_); }
void TField::Clear() { WriteCell(oracle::Value::Null()); }

std::string TField::AsString() const { return ToText(Cell(), dataType_); }
void TField::SetAsString(const std::string& value) {
  // Grouping is removed for numeric types alone; a string field keeps "1.234" exactly as typed.
  if (IsFloatType(dataType_) || IsIntegerType(dataType_)) {
    WriteCell(FromText(WithoutThousands(value), dataType_));
    return;
  }
  WriteCell(FromText(value, dataType_));
}

// The value is narrowed from 64 bits, so numbers outside the int range need AsLargeInt.
int TField::AsInteger() const { return static_cast<int>(ToInt64(Cell())); }
void TField::SetAsInteger(int value) { WriteCell(FromVariant(Variant(value), dataType_)); }
int64_t TField::AsLargeInt() const { return ToInt64(Cell()); }
void TField::SetAsLargeInt(int64_t value) {
  WriteCell(FromVariant(Variant(static_cast<long long>(value)), dataType_));
}
double TField::AsFloat() const {
  double d;
  // Takes the double the dataset already holds when it has one; otherwise the cell is converted.
  if (dataSet_ && slot_ >= 0 && dataSet_->StoredDouble(slot_, d)) return d;
  return ToDouble(Cell());
}
void TField::SetAsFloat(double value) { WriteCell(FromVariant(Variant(value), dataType_)); }
::Currency TField::AsCurrency() const { return ToCurrency(Cell()); }
void TField::SetAsCurrency(::Currency value) { WriteCell(FromVariant(Variant(value), dataType_)); }
TDateTime TField::AsDateTime() const {
  double d;  // a date's days, or a number's as ToDateTime gives them
  if (dataSet_ && slot_ >= 0 && dataSet_->StoredDouble(slot_, d)) return d;
  return ToDateTime(Cell());
}
void TField::SetAsDateTime(TDateTime value) {
  WriteCell(FromVariant(Variant::FromDateTime(value), dataType_));
}
bool TField::AsBoolean() const { return ToBoolean(Cell()); }
void TField::SetAsBoolean(bool value) {
  if (IsStringType(dataType_)) {
    WriteCell(oracle::Value::FromText(value ? "T" : "F"));
    return;
  }
  WriteCell(FromVariant(Variant(value), dataType_));
}

std::string TField::FormatText(const ValueView& v, bool display) const {
  // Null gives empty text before a format is applied, so no format can turn it into a zero or a
  // date.
  if (v.IsNull()) return std::string();
  if (IsStringType(dataType_)) {
    // The mask applies to display only. Types that count as both string and blob, such as memos,
    // show their plain text.
    if (display && !editMask_.empty() && !IsBlobType(dataType_)) return FormatMaskText(editMask_, ToText(v, dataType_));
    return ToText(v, dataType_);
  }
  if (IsIntegerType(dataType_) || IsFloatType(dataType_)) {
    // Edit text falls back to the display format when there is no edit format. It can then carry
    // thousand separators, which SetAsString takes out again on the way back.
    const std::string& format = (display || editFormat_.empty()) ? displayFormat_ : editFormat_;
    bool bcd = dataType_ == ftBCD || dataType_ == ftFMTBcd;
    if (!format.empty()) return bcd ? FormatCurr(format, ToCurrency(v)) : FormatFloat(format, ToDouble(v));
    // The currency look is the last resort for display; edit text stays a plain number that can be
    // typed over.
    if (IsFloatType(dataType_) && currency_ && display)
      return FloatToStrF(ToDouble(v), ffCurrency, 15, FormatSettings.CurrencyDecimals);
    return ToText(v, dataType_);
  }
  if (IsDateType(dataType_)) {
    // Dates use the display format for display alone; their edit text keeps the default form.
    if (display && !displayFormat_.empty()) return FormatDateTime(displayFormat_, ToDateTime(v));
    return ToText(v, dataType_);
  }
  if (dataType_ == ftBoolean) return ToBoolean(v) ? "True" : "False";
  if (IsBlobType(dataType_)) return "(BLOB)";
  return ToText(v, dataType_);
}

std::string TField::GetText(const ValueView& v, bool display) const {
  std::string text = FormatText(v, display);
  // The handler receives the formatted text and may change it. It also runs for null values, so it
  // can supply text for an empty cell.
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, display);
  return text;
}

std::string TField::Text() const { return GetText(Cell(), false); }
std::string TField::DisplayText() const { return GetText(Cell(), true); }

void TField::SetText(const std::string& text) {
  // With a handler set nothing is stored here: the handler must write the field itself.
  if (OnSetText) {
    OnSetText(this, text);
    return;
  }
  SetAsString(IsStringType(dataType_) ? db::detail::UnmaskText(editMask_, text) : text);
}

ValueView TField::CellAt(int recNo) const {
  if (!dataSet_ || slot_ < 0) return {};
  const TDataSet::RowRef row = dataSet_->RowOfRecNo(recNo);
  return row ? dataSet_->CellOf(row, slot_) : ValueView();
}

Variant TField::ValueAt(int recNo) const {
  const ValueView v = CellAt(recNo);
  return v.IsNull() ? Null() : ToVariant(v, dataType_);
}

std::string TField::AsStringAt(int recNo) const { return ToText(CellAt(recNo), dataType_); }

// A record number without a row gives empty text and does not call OnGetText. For other rows the
// handler should use the text it is given, since its sender still reads the active row.
std::string TField::DisplayTextAt(int recNo) const {
  if (!dataSet_ || slot_ < 0) return std::string();
  const TDataSet::RowRef row = dataSet_->RowOfRecNo(recNo);  // the row looked up once
  return row ? GetText(dataSet_->CellOf(row, slot_), true) : std::string();
}

void TField::SetAsBytes(const std::string& bytes) {
  if (IsStringType(dataType_)) {
    WriteCell(oracle::Value::FromText(bytes));
    return;
  }
  // Empty contents are stored as null in fields that are not strings.
  WriteCell(bytes.empty() ? oracle::Value::Null() : oracle::Value::FromBlob(bytes));
}

void TField::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // Opening is checked before the field is touched, so a missing file leaves the old value in
  // place. Binary mode keeps line ends as they are in the file.
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\". No such file or directory");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SetAsBytes(bytes);
}

void TField::SaveToFile(const std::string& fileName) const {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  const std::string bytes = AsString();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
}

bool TField::Modified() const { return dataSet_ && dataSet_->FieldModified(this); }
void TField::SetModified(bool modified) {
  if (dataSet_) dataSet_->SetFieldModified(this, modified);
}

void TField::FocusControl() {
  // The field travels as an integer in the event; each field link compares it with its own field.
  if (dataSet_) dataSet_->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(this));
}

void TField::WriteCell(oracle::Value value) {
  if (!dataSet_) DatabaseError("Field '" + fieldName_ + "' has no dataset");
  dataSet_->WriteField(this, std::move(value));
}

void TField::SetDisplayFormat(std::string format) {
  // An unchanged format raises no event, which spares the controls a needless refresh.
  if (format == displayFormat_) return;
  displayFormat_ = std::move(format);
  if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(deDataSetChange);
}

void TField::SetEditMask(std::string mask) {
  if (mask == editMask_) return;
  editMask_ = std::move(mask);
  if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(deDataSetChange);
}
