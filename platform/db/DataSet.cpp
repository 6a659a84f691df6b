/*
 * Holds a query's rows in memory and moves a current record over them. OpenRows reads a first
 * batch into store_ and BindFields ties fields to its slots; FetchRow brings more rows when Reach
 * asks for a position. order_ lists the records in sequence, view_ those that the filter and
 * update types admit, and cur_ is an index into view_. Edits stay in buffer_ until Post writes
 * them out or, with cached updates, notes them in info_. Filters, calculations and updates read
 * other records through PeekGuard.
 */
#include "rtl/SysUtils.h"
#include "DataSet.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <atomic>

#include "rtl/Classes.h"
#include "DataSource.h"
#include "DBDatabase.h"
#include "Field.h"
#include "Filter.h"
#include "Values.h"

using namespace db::detail;

// Reads another record through the fields for a while (calculated fields, filters, updates).
class TDataSet::PeekGuard {
 public:
  // Keeps the previous peek, so guards can nest: when a filter or calculation ends, even by an
  // exception, the fields read the outer record again. This holds only if guards end in the
  // reverse order of their creation.
  PeekGuard(const TDataSet& ds, const RowRef& row, int record)
      : ds_(ds), row_(ds.peek_), record_(ds.peekRecord_) {
    ds.peek_ = row;
    ds.peekRecord_ = record;
  }
  ~PeekGuard() {
    ds_.peek_ = row_;
    ds_.peekRecord_ = record_;
  }
  PeekGuard(const PeekGuard&) = delete;
  PeekGuard& operator=(const PeekGuard&) = delete;

 private:
  const TDataSet& ds_;
  RowRef row_;
  int record_;
};

namespace {

// Rows fetched when a dataset opens: more than a screen of a grid shows.
constexpr size_t kFirstRows = 100;

TField* CreateField(TFieldType type, TComponent* owner) {
  switch (type) {
    case ftInteger: return new TIntegerField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftFMTBcd: return new TFMTBCDField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftMemo: return new TMemoField(owner);
    case ftBlob: return new TBlobField(owner);
    case ftGraphic: return new TGraphicField(owner);
    // Types without a case of their own, such as ftWideString or ftBytes, get a string field.
    default: return new TStringField(owner);
  }
}

// A key of a name that names SameText finds equal share: its size, and its first and last eight
// bytes (fewer in a shorter name) with each byte's letter-case bit cleared.
uint64_t NameKey(const std::string& name) {
  // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41), but also '{' into '['. An equal key
  // therefore proves nothing until SameText agrees; a different key settles it.
  constexpr uint64_t kCase = 0x2020202020202020ULL;
  const size_t n = name.size();
  uint64_t first = 0, last = 0;
  if (n >= 8) {
    std::memcpy(&first, name.data(), 8);
    std::memcpy(&last, name.data() + n - 8, 8);
  } else {
    for (size_t i = 0; i < n; ++i) first |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
  }
  // In a name of eight letters both words are the same, and without the rotation they would cancel
  // out and leave just the length as the key.
  return (first & ~kCase) ^ std::rotl(last & ~kCase, 17) ^ n;
}

// The type of a column that has none declared, from its first value that is not Null (a string
// when all are); the size of a string column that declares none, its longest value.
[[gnu::noinline]] void TypeAndSizeFromRows(const RowStore& store, size_t c, TFieldType& type, int& size) {
  // Only rows already in the store are looked at, which at opening means the first kFirstRows at
  // most. A value further on has no say in the type or the size.
  const size_t rows = store.Rows();
  if (type == ftUnknown) {
    type = ftString;
    for (size_t r = 0; r < rows; ++r) {
      const ValueView v = store.Get(store.Row(r), c);
      if (!v.IsNull()) {
        type = TypeOfValue(v);
        break;
      }
    }
  }
  if (IsStringType(type) && size == 0)
    for (size_t r = 0; r < rows; ++r) {
      const ValueView v = store.Get(store.Row(r), c);
      std::string held;
      size = std::max(size, static_cast<int>(v.type == oracle::ValueType::Number ? NumberText(v, held).size() : v.text.size()));
    }
}

// One key of Locate, converted once for the key field's type.
struct KeyMatcher {
  int slot = 0;
  enum { Null, Text, Number, Date } kind = Null;
  std::string text;
  double number = 0;
  bool caseless = false;
  bool partial = false;
  TFieldType type = ftUnknown;

  // A null or empty key leaves kind at Null and then matches only null cells. The options count
  // for text keys alone; number and date keys are compared for equality.
  KeyMatcher(const TField* field, int fieldSlot, const Variant& key, TLocateOptions options) : slot(fieldSlot) {
    type = field->DataType();
    if (key.IsNull() || key.IsEmpty()) return;
    if (IsFloatType(type) || IsIntegerType(type)) {
      kind = Number;
      number = key.AsDouble();
    } else if (IsDateType(type)) {
      kind = Date;
      number = key.AsDateTime();
    } else {
      kind = Text;
      caseless = options.Contains(loCaseInsensitive);
      partial = options.Contains(loPartialKey);
      text = caseless ? AnsiUpperCase(key.AsString()) : key.AsString();
    }
  }

  bool Matches(const ValueView& v) const {
    if (kind == Null) return v.IsNull();
    if (v.IsNull()) return false;
    switch (kind) {
      case Number:
        return ToDouble(v) == number;
      case Date:
        return ToDateTime(v) == number;
      case Text: {
        std::string converted;
        // converted and folded own the characters that raw and t may point to, so they must live
        // until the comparison is done.
        std::string_view raw = v.type == oracle::ValueType::Text ? v.text : std::string_view(converted = ToText(v, type));
        std::string folded;
        std::string_view t = caseless ? std::string_view(folded = AnsiUpperCase(std::string(raw))) : raw;
        // With both options, the key "ana" is held as "ANA" and matches "Anabel", whose first
        // three letters fold to the same text.
        if (partial) return t.substr(0, text.size()) == text;
        return t == text;
      }
      case Null:
        break;
    }
    return false;
  }
};

}  // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) { FieldsChanged(); }

TDataSet::~TDataSet() {
  // Copied first, so that the loop below does not depend on a list which RemoveDataSource
  // shortens.
  std::vector<TDataSource*> sources = dataSources_;
  // The data sources hear of the closing while the dataset still exists; afterwards they, the
  // update object and the fields lose their pointer to it.
  if (state_ != dsInactive) SetState(dsInactive);
  for (TDataSource* s : sources) s->SetDataSet(nullptr);
  if (updateObject_) updateObject_->SetDataSet(nullptr);
  for (TField* f : fields_) f->dataSet_ = nullptr;
  for (TField* f : spare_) f->dataSet_ = nullptr;
  for (TField* f : persistent_) f->dataSet_ = nullptr;
}

// ---- fields

void TDataSet::AddField(TField* field) {
  persistent_.push_back(field);
  // In an open dataset the new field waits in persistent_ and is bound to a column at the next
  // opening.
  if (!Active()) fields_ = persistent_;
  FieldsChanged();
}

void TDataSet::RemoveField(TField* field) {
  auto drop = [field](std::vector<TField*>& v) { v.erase(std::remove(v.begin(), v.end(), field), v.end()); };
  drop(persistent_);
  drop(fields_);
  drop(spare_);
  FieldsChanged();
  field->slot_ = -1;
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    DatabaseError("Field index out of range", this);
  return fields_[static_cast<size_t>(index)];
}

void TDataSet::NullFields(std::vector<char>& nulos) const {
  nulos.assign(fields_.size(), 1);
  const RowRef row = ActiveRow();
  for (size_t i = 0; i < fields_.size(); ++i) {
    const TField* f = fields_[i];
    // A field that belongs to another dataset or has no slot counts as null.
    nulos[i] = f->dataSet_ != this || f->slot_ < 0 || CellIsNull(row, f->slot_);
  }
}

void TDataSet::RecordCells(std::vector<ValueView>& cells) const {
  const size_t n = fields_.size();
  cells.resize(n);
  ValueView* out = cells.data();
  const RowRef row = ActiveRow();
  // a stored row's columns are read straight from the store, each cell written once; the fields
  // bound to the columns in their order, from the first on, in one walk of the row
  const bool stored = row.packed && !row.values;
  size_t i = 0;
  if (stored) {
    // With fields on slots 0, 1, 2 and 5, the walk stops at 3, GetCells fills three cells at once
    // and the loop below fetches the fourth. Calculated slots start at ncols_ and stay out of the
    // walk.
    const size_t inOrder = std::min(n, ncols_);
    while (i < inOrder && fields_[i]->dataSet_ == this && fields_[i]->slot_ == static_cast<int>(i)) ++i;
    store_.GetCells(row.packed, i, out);
  }
  for (; i < n; ++i) {
    const TField* f = fields_[i];
    if (f->dataSet_ != this || f->slot_ < 0) {
      out[i] = ValueView();
      continue;
    }
    const auto slot = static_cast<size_t>(f->slot_);
    out[i] = stored && slot < ncols_ ? store_.Get(row.packed, slot) : CellOf(row, f->slot_);
  }
}

// Folds a to z to capitals before mixing, so names that differ only in the case of those letters
// get one hash, as a map that compares with SameName needs.
size_t TDataSet::NameHash::operator()(const std::string& name) const {
  size_t h = 14695981039346656037ULL;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211ULL;
  return h;
}

bool TDataSet::SameName::operator()(const std::string& a, const std::string& b) const { return SameText(a, b); }

TField* TDataSet::FindField(const std::string& name) const {
  // A remembered index is checked against the field's present name, since a field can be renamed
  // after the lookup. A stale entry is dropped and the list is searched again.
  if (auto it = fieldIndex_.find(name); it != fieldIndex_.end()) {
    if (it->second < fields_.size() && SameText(fields_[it->second]->FieldName(), name)) return fields_[it->second];
    fieldIndex_.erase(it);
  }
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i]->FieldName(), name)) {
      // Keeps stale names from piling up: with 10 fields the index is emptied once it holds 56
      // entries.
      if (fieldIndex_.size() >= 4 * fields_.size() + 16) fieldIndex_.clear();
      fieldIndex_.emplace(name, i);
      return fields_[i];
    }
  return nullptr;
}

void TDataSet::FieldsChanged() {
  // The counter is shared by all datasets, so two equal stamps mean the same dataset with no
  // FieldsChanged in between.
  static std::atomic<uint64_t> next{0};
  fieldIndex_.clear();
  fieldsStamp_ = ++next;
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Field '" + name + "' not found", this);
  return f;
}

Variant TDataSet::FieldValues(const std::string& name) const { return FieldByName(name)->Value(); }

void TDataSet::SetFieldValues(const std::string& name, const Variant& value) {
  FieldByName(name)->SetValue(value);
}

void TDataSet::GetFieldNames(TStrings& list) const {
  list.Clear();
  for (TField* f : fields_) list.Add(f->FieldName());
}

const oracle::Column* TDataSet::ColumnOf(const TField* field) const {
  // fieldNo_ counts columns from 1; calculated fields have 0 and so no column.
  if (!field || field->fieldNo_ <= 0 || static_cast<size_t>(field->fieldNo_) > columns_.size()) return nullptr;
  return &columns_[static_cast<size_t>(field->fieldNo_ - 1)];
}

bool TDataSet::CalculatedFieldsPresent() const {
  for (TField* f : fields_)
    if (f->Calculated()) return true;
  return false;
}

// ---- rows

const TDataSet::RecordInfo& TDataSet::Info(int record) const {
  // info_ stays empty until a record changes, and rows fetched later lie beyond its end. Both
  // cases read as unmodified without making room for them.
  static const RecordInfo unchanged;
  const auto r = static_cast<size_t>(record);
  return r < info_.size() ? info_[r] : unchanged;
}

TDataSet::RecordInfo& TDataSet::Changed(int record) {
  // Growing moves the entries, so a reference taken from Info or Changed earlier must not be used
  // after this call.
  if (info_.size() < store_.Rows()) info_.resize(store_.Rows());
  return info_[static_cast<size_t>(record)];
}

TDataSet::RowRef TDataSet::OldRow() const {
  int r;
  if (peek_) {
    r = peekRecord_;
  } else {
    // A record being inserted has no earlier values.
    if (state_ == dsInsert) return {};
    r = CurrentRecord();
  }
  if (r < 0 || stride_ == 0) return {};
  const RecordInfo& info = Info(r);
  RowRef row = RecordRow(r);
  // Without saved values the stored row itself is the old one: during an edit the new values are
  // still in buffer_, not in the store.
  if (info.old) {
    row.packed = info.old;
    row.calc = info.oldCalc.get();
  }
  return row;
}

TDataSet::RowRef TDataSet::RowOfRecNo(int recNo) const {
  if (!Active() || stride_ == 0) return {};
  int i = recNo - 1;
  // The record being inserted takes up a number of its own. With insertAt_ 2, record number 3 is
  // the buffer and number 4 is view_[2].
  if (state_ == dsInsert) {
    if (i == insertAt_) return RowRef{nullptr, nullptr, buffer_.data()};
    if (i > insertAt_) --i;
  } else if (state_ == dsEdit && i == cur_) {
    return RowRef{nullptr, nullptr, buffer_.data()};
  }
  if (i < 0 || !Reach(static_cast<size_t>(i))) return {};
  return RecordRow(view_[static_cast<size_t>(i)]);
}

bool TDataSet::CellIsNull(const RowRef& row, int slot) const {
  if (row.values) return row.values[slot].IsNull();
  if (!row.packed || slot < 0) return true;
  const auto s = static_cast<size_t>(slot);
  if (s < ncols_) return store_.IsNull(row.packed, s);
  return !row.calc || row.calc[s - ncols_].IsNull();
}

int TDataSet::EditedRecord() const { return state_ == dsInsert ? -1 : CurrentRecord(); }

int TDataSet::PositionOf(int record) const {
  auto it = std::find(view_.begin(), view_.end(), record);
  return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

std::vector<oracle::Value> TDataSet::CopyRow(int record) const {
  // Columns come first and calculated values after them, the layout of buffer_, so a field's slot_
  // indexes the copy directly.
  std::vector<oracle::Value> values(stride_);
  const RowRef row = RecordRow(record);
  for (size_t c = 0; c < ncols_; ++c) values[c] = store_.Get(row.packed, c).ToValue();
  for (size_t c = ncols_; c < stride_; ++c) values[c] = row.calc[c - ncols_];
  return values;
}

void TDataSet::StoreBuffer(int record) {
  const auto r = static_cast<size_t>(record);
  store_.SetRow(r, store_.Pack([this](size_t c) -> const oracle::Value& { return buffer_[c]; }));
  // The calculated values are moved, not copied, so the buffer is spent after this call.
  if (stride_ > ncols_) std::move(buffer_.begin() + static_cast<std::ptrdiff_t>(ncols_), buffer_.end(), calc_.Row(r));
}

void TDataSet::RestoreOld(RecordInfo& info, int record) {
  const auto r = static_cast<size_t>(record);
  store_.SetRow(r, info.old);
  if (info.oldCalc) std::move(info.oldCalc.get(), info.oldCalc.get() + (stride_ - ncols_), calc_.Row(r));
  info.old = nullptr;
  info.oldCalc.reset();
}

void TDataSet::SaveOld(RecordInfo& info, int record) {
  const RowRef row = RecordRow(record);
  // Only the pointer to the packed row is kept, which relies on SetRow leaving the earlier row in
  // place. Calculated values are overwritten in place and therefore need a real copy.
  info.old = row.packed;
  if (stride_ > ncols_) {
    info.oldCalc = std::make_unique<oracle::Value[]>(stride_ - ncols_);
    std::copy(row.calc, row.calc + (stride_ - ncols_), info.oldCalc.get());
  }
}

void TDataSet::WriteField(TField* field, oracle::Value value) {
  if (field->slot_ < 0) DatabaseError("Field '" + field->FieldName() + "' is not bound", this);
  if (state_ == dsCalcFields || state_ == dsInternalCalc) {
    if (!field->Calculated() || !calcRow_) DatabaseError("Field '" + field->FieldName() + "' cannot be modified", this);
    // calcBase_ adapts the slot to the target. With 5 columns, the first calculated field has slot
    // 5: index 0 in a row of calc_ (base 5), index 5 in buffer_ (base 0).
    calcRow_[static_cast<size_t>(field->slot_) - calcBase_] = std::move(value);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  if (field->ReadOnly()) DatabaseError("Field '" + field->FieldName() + "' cannot be modified", this);
  oracle::Value& cell = buffer_[static_cast<size_t>(field->slot_)];
  oracle::Value previous = std::move(cell);
  // The new value goes in before OnValidate, so the handler reads it through the field. If the
  // handler throws, the previous value returns and neither the modified flag nor an event is set
  // off.
  cell = std::move(value);
  if (field->OnValidate) {
    try {
      field->OnValidate(field);
    } catch (...) {
      buffer_[static_cast<size_t>(field->slot_)] = std::move(previous);
      throw;
    }
  }
  bufferModified_[static_cast<size_t>(field->slot_)] = true;
  // Sent ahead of OnChange; Notify recalculates on this event, so the OnChange handler sees fresh
  // calculated fields when autoCalcFields_ is on.
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
  if (field->OnChange) field->OnChange(field);
}

bool TDataSet::FieldModified(const TField* field) const {
  if ((state_ != dsEdit && state_ != dsInsert) || field->slot_ < 0) return false;
  return bufferModified_[static_cast<size_t>(field->slot_)];
}

void TDataSet::SetFieldModified(const TField* field, bool modified) {
  if ((state_ != dsEdit && state_ != dsInsert) || field->slot_ < 0) return;
  bufferModified_[static_cast<size_t>(field->slot_)] = modified;
}

void TDataSet::CalculateRecord(const RowRef& row, oracle::Value* calc, size_t calcBase, int record) {
  // Cleared on each run, so a field that the handler leaves alone becomes Null instead of keeping
  // the value of an earlier calculation.
  for (TField* f : fields_)
    if (f->Calculated()) calc[static_cast<size_t>(f->slot_) - calcBase] = oracle::Value::Null();
  if (!OnCalcFields) return;
  // The outer state, target and base are saved because a calculation can start inside another
  // operation, such as an edit, and has to hand back exactly what it found.
  TDataSetState savedState = state_;
  oracle::Value* savedRow = calcRow_;
  size_t savedBase = calcBase_;
  PeekGuard peek(*this, row, record);
  state_ = dsCalcFields;
  calcRow_ = calc;
  calcBase_ = calcBase;
  try {
    OnCalcFields(this);
  } catch (...) {
    state_ = savedState;
    calcRow_ = savedRow;
    calcBase_ = savedBase;
    throw;
  }
  state_ = savedState;
  calcRow_ = savedRow;
  calcBase_ = savedBase;
}

void TDataSet::CalculateBuffer() {
  // The buffer is both the row read and the row written, hence base 0. A record being inserted has
  // no number yet and is passed as -1.
  CalculateRecord(RowRef{nullptr, nullptr, buffer_.data()}, buffer_.data(), 0, EditedRecord());
}

// ---- opening and closing

std::unique_ptr<oracle::Cursor> TDataSet::CreateCursor() {
  DatabaseError("The dataset has no statement to open", this);
}

void TDataSet::WriteByItself(TUpdateKind) { DatabaseError("Cannot modify a read-only dataset", this); }

// Cached updates alone are enough to allow editing; whether the changes can be written is settled
// only when they are applied.
bool TDataSet::CanModify() const { return cachedUpdates_ || updateObject_ || CanWriteByItself(); }

void TDataSet::NotActive() const { DatabaseError("Cannot perform this operation on a closed dataset", this); }

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (event) event(this);
}

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  // Each real change of state starts with a clean flag, so entering an edit or leaving one needs
  // no reset of its own.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::OpenRows() {
  cursor_.reset();
  fetched_ = 0;
  counted_ = -1;
  std::unique_ptr<oracle::Cursor> cursor = CreateCursor();
  if (!cursor) DatabaseError("Error creating cursor handle", this);
  columns_ = cursor->Columns();
  size_t ncols = columns_.size();
  size_t ncalc = 0;
  for (TField* f : persistent_)
    if (f->Calculated()) ++ncalc;
  ncols_ = ncols;
  stride_ = ncols + ncalc;
  store_.Reset(ncols);
  calc_.Reset(ncalc);
  // the cursor's cells go straight into the store: an integer or a number without the text its
  // binary value gives (NumberText makes it when asked)
  fetchCells_.resize(ncols);
  bool more = true;
  // The row limit is tested before Next, so more stays true when the limit ends the loop. A result
  // of exactly 100 rows keeps its cursor, and the next fetch finds the end.
  while (fetched_ < kFirstRows && (more = CallServer([&] { return cursor->Next(); }))) {
    store_.AddRowOf(*cursor, fetchCells_.data());
    if (ncalc > 0) calc_.AddRow();
    ++fetched_;
  }
  if (more) cursor_ = std::move(cursor);
  else store_.Trim();
  size_t rows = store_.Rows();
  info_.clear();
  order_.resize(rows);
  for (size_t r = 0; r < rows; ++r) order_[r] = static_cast<int>(r);
  // The order matters: calculations need the fields bound to their slots, and the filter run by
  // RebuildView may read calculated fields.
  BindFields();
  if (OnCalcFields && ncalc > 0)
    for (size_t r = 0; r < rows; ++r) CalculateRecord(RecordRow(static_cast<int>(r)), calc_.Row(r), ncols, static_cast<int>(r));
  RebuildView();
  // the rows of the moment the query ran, also when the session writes before they are read
  if (cursor_) cursor_->ReadRestBeforeWrites([this] { FetchAll(); });
  cur_ = Reach(0) ? 0 : -1;
  bof_ = true;
  eof_ = view_.empty();
}

bool TDataSet::FetchRow() {
  if (!cursor_) return false;
  bool more = false;
  try {
    more = CallServer([&] { return cursor_->Next(); });
  } catch (...) {
    // After a failed fetch the cursor is given up. The rows read so far stay usable and later
    // calls report that there are no more.
    cursor_.reset();
    throw;
  }
  if (!more) {
    cursor_.reset();
    store_.Trim();
    return false;
  }
  const size_t r = store_.AddRowOf(*cursor_, fetchCells_.data());
  ++fetched_;
  const int record = static_cast<int>(r);
  if (stride_ > ncols_) {
    calc_.AddRow();
    // Calculated before the filter is asked, because the filter may test a calculated field.
    if (OnCalcFields) CalculateRecord(RecordRow(record), calc_.Row(r), ncols_, record);
  }
  // Listed even if the filter turns it down, so a later RebuildView can show it without reading it
  // again.
  order_.push_back(record);
  // a record just read has no change kept: it is shown as an unmodified one is
  const bool shown = r < info_.size() ? InView(info_[r]) : updateRecordTypes_.Contains(rtUnmodified);
  if (shown && (!Filtering() || Accepts(record))) view_.push_back(record);
  return true;
}

bool TDataSet::Reach(size_t position) const {
  // Fetches until view_ has an entry at this position, or returns false when the rows run out.
  // Under a filter one more visible record may cost many fetched rows. It is const for its
  // callers, although it fills the store.
  auto& self = const_cast<TDataSet&>(*this);
  while (view_.size() <= position)
    if (!self.FetchRow()) return false;
  return true;
}

void TDataSet::FetchAll() const {
  auto& self = const_cast<TDataSet&>(*this);
  while (self.FetchRow()) {
  }
}

void TDataSet::BindFields() {
  // Gathers the fields in bound, columns first and calculated fields last, and makes them fields_
  // only once everything fits. A column takes a persistent field of its name, else a spare one of
  // the same name and type, else a new one.
  size_t ncols = columns_.size();
  std::vector<TField*> bound;
  bound.reserve(ncols + persistent_.size());
  // most columns say their type and size; the others are read from the rows, out of line
  auto typeAndSize = [&](size_t c, TFieldType& type, int& size) {
    const oracle::Column& col = columns_[c];
    type = TypeOfColumn(col);
    size = col.size;
    if (type == ftUnknown || (size == 0 && IsStringType(type))) TypeAndSizeFromRows(store_, c, type, size);
  };
  // Opened again on the same columns: the fields of the last opening, in their order, take them
  // as they are (their names were told apart then).
  bool again = spare_.size() >= ncols &&
               std::none_of(persistent_.begin(), persistent_.end(), [](TField* p) { return !p->Calculated(); });
  // Compared exactly with the raw column name: a field renamed to tell duplicates apart, such as
  // ID_1 for a second ID, fails here and sends the whole binding the long way.
  for (size_t c = 0; again && c < ncols; ++c) again = spare_[c]->FieldName() == columns_[c].name;
  if (again) {
    for (size_t c = 0; again && c < ncols; ++c) {
      TFieldType type;
      int size;
      typeAndSize(c, type, size);
      TField* f = spare_[c];
      // One changed type is enough to give up the shortcut. The fields are still in spare_ at this
      // point, so the long way can pick up those that fit.
      if (f->DataType() != type) {
        again = false;
        break;
      }
      f->size_ = size;
      f->slot_ = static_cast<int>(c);
      f->fieldNo_ = static_cast<int>(c + 1);
      bound.push_back(f);
    }
    if (again)
      spare_.erase(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(ncols));
    else
      bound.clear();
  }
  // the names taken, each with its key: names of another key are told apart without comparing
  // their letters
  std::vector<std::string> names;
  std::vector<uint64_t> keys;
  if (!again) {
    names.reserve(ncols);
    keys.reserve(ncols);
  }
  auto taken = [&](const std::string& name, uint64_t key) {
    for (size_t k = 0; k < keys.size(); ++k)
      if (keys[k] == key && SameText(names[k], name)) return true;
    return false;
  };
  for (size_t c = again ? ncols : 0; c < ncols; ++c) {
    const oracle::Column& col = columns_[c];
    std::string name = col.name;
    uint64_t key = NameKey(name);
    // Three columns called ID become ID, ID_1 and ID_2. A number already used by an earlier column
    // is passed over.
    for (int n = 1; taken(name, key); ++n) key = NameKey(name = col.name + "_" + std::to_string(n));
    names.push_back(name);
    keys.push_back(key);

    TFieldType type;
    int size;
    typeAndSize(c, type, size);

    TField* f = nullptr;
    for (TField* p : persistent_)
      if (!p->Calculated() && p->slot_ < 0 && SameText(p->FieldName(), name)) {
        f = p;
        break;
      }
    if (!f) {
      auto it = std::find_if(spare_.begin(), spare_.end(), [&](TField* s) {
        // The type has to agree as well, since it decided the class of the field when it was
        // created.
        return SameText(s->FieldName(), name) && s->DataType() == type;
      });
      if (it != spare_.end()) {
        f = *it;
        spare_.erase(it);
      }
    }
    if (!f) {
      f = CreateField(type, this);
      f->dynamic_ = true;
      f->dataSet_ = this;
      f->SetFieldName(name);
    }
    // A persistent field keeps the size it was given.
    if (f->dynamic_) f->size_ = size;
    f->slot_ = static_cast<int>(c);
    f->fieldNo_ = static_cast<int>(c + 1);
    bound.push_back(f);
  }
  int slot = static_cast<int>(ncols);
  for (TField* p : persistent_) {
    if (p->Calculated()) {
      // Calculated slots follow the columns: with 5 columns the first one gets slot 5.
      p->slot_ = slot++;
      p->fieldNo_ = 0;
      bound.push_back(p);
    } else if (p->slot_ < 0) {
      std::string missing = p->FieldName();
      // These fields are not in fields_ yet, so DropRows would miss them. They are unbound here,
      // and the dynamic ones go back to spare_ before the error is raised.
      for (TField* b : bound) {
        b->slot_ = -1;
        if (b->dynamic_) spare_.push_back(b);
      }
      DatabaseError("Field '" + missing + "' not found", this);
    }
  }
  fields_ = std::move(bound);
  FieldsChanged();
}

void TDataSet::DropRows() {
  for (TField* f : fields_) {
    f->slot_ = -1;
    // Dynamic fields are kept, not deleted, so the next opening can reuse the same objects.
    if (f->dynamic_) spare_.push_back(f);
  }
  // Needed after a failed binding, when a persistent field may hold a slot without being in the
  // list above.
  for (TField* f : persistent_) f->slot_ = -1;
  fields_ = persistent_;
  FieldsChanged();
  cursor_.reset();
  fetched_ = 0;
  counted_ = -1;
  store_.Reset(0);
  calc_.Release();
  info_.clear();
  order_.clear();
  view_.clear();
  buffer_.clear();
  bufferModified_.clear();
  stride_ = 0;
  ncols_ = 0;
  cur_ = -1;
  bof_ = eof_ = true;
}

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    Fire(BeforeOpen);
    try {
      OpenRows();
    } catch (...) {
      // The state has not left dsInactive yet, so a failed opening only has to clear what was
      // loaded.
      DropRows();
      throw;
    }
    // Comes before the change of state, so the links that hear of it find the dataset already
    // attached by its heir.
    DoAfterOpen();
    SetState(dsBrowse);
    Fire(AfterOpen);
    Fire(AfterScroll);
    return;
  }
  Fire(BeforeClose);
  // The links are told first and stop reading before the rows go. An edit still open is not
  // posted; its buffer goes with the rows.
  SetState(dsInactive);
  DropRows();
  DoAfterClose();
  Fire(AfterClose);
}

void TDataSet::Refresh() {
  CheckActive();
  Fire(BeforeRefresh);
  CheckBrowseMode();
  int keep = cur_;
  try {
    DropRows();
    OpenRows();
  } catch (...) {
    // A failed refresh leaves the dataset closed, in the order of SetActive(false) but without
    // BeforeClose and AfterClose.
    SetState(dsInactive);
    DropRows();
    DoAfterClose();
    throw;
  }
  if (keep > 0) Reach(static_cast<size_t>(keep));
  if (!view_.empty()) {
    // The position is kept, not the record: position 7 with only 3 rows left becomes 2.
    cur_ = std::clamp(keep, 0, static_cast<int>(view_.size()) - 1);
    bof_ = eof_ = false;
  }
  DataEvent(deDataSetChange);
  Fire(AfterRefresh);
  Fire(AfterScroll);
}

// ---- navigation

bool TDataSet::IsEmpty() const { return state_ != dsInsert && !Reach(0); }

int TDataSet::RecordCount() const {
  // The row count can stand in for fetching only if each row still to come would be visible, so a
  // filter or hidden unmodified records rule it out.
  if (cursor_ && !Filtering() && updateRecordTypes_.Contains(rtUnmodified)) {
    // the rows not fetched yet are unchanged and visible
    if (counted_ < 0) counted_ = const_cast<TDataSet&>(*this).CountRows();
    // With 100 rows fetched, 98 of them in view after two deletes, and 250 counted, the result is
    // 98 + 250 - 100 = 248. A count below the rows already fetched is not used, and all rows are
    // read instead.
    if (cursor_ && counted_ >= static_cast<int64_t>(fetched_))
      return static_cast<int>(view_.size() + static_cast<size_t>(counted_) - fetched_);
  }
  FetchAll();
  return static_cast<int>(view_.size());
}

int TDataSet::RecordCountUpTo(int limit) const {
  if (limit <= 0) return 0;
  // Fetches no further than the limit needs; a limit of 2 tells one record from several without
  // reading them all.
  return Reach(static_cast<size_t>(limit - 1)) ? limit : static_cast<int>(view_.size());
}

int TDataSet::RecNo() const {
  if (state_ == dsInsert) return insertAt_ + 1;
  return cur_ + 1;
}

void TDataSet::AfterMove() {
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  cur_ = Reach(0) ? 0 : -1;
  // bof_ and eof_ record how the position was reached, not the position itself: Locate may land on
  // the first record and leaves bof_ false.
  bof_ = true;
  eof_ = view_.empty();
  AfterMove();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  FetchAll();
  cur_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  AfterMove();
}

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  // Fetches only as far as the target, which also shows whether the move runs past the last row.
  if (distance > 0 && cur_ + distance >= 0) Reach(static_cast<size_t>(cur_ + distance));
  int n = static_cast<int>(view_.size());
  bof_ = eof_ = false;
  if (n == 0) {
    bof_ = eof_ = true;
    return 0;
  }
  int target = cur_ + distance;
  // From index 8 of 10 rows, a move by 5 aims at 13, stops at 9, sets eof_ and returns 1. Landing
  // exactly on the last row does not set eof_.
  if (target >= n) {
    target = n - 1;
    eof_ = true;
  }
  if (target < 0) {
    target = 0;
    bof_ = true;
  }
  int moved = target - cur_;
  cur_ = target;
  // Links get the distance really moved; a move that only ran into an end sends no scroll.
  if (moved != 0) DataEvent(deDataSetScroll, moved);
  Fire(AfterScroll);
  return moved;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (recNo > 0) Reach(static_cast<size_t>(recNo - 1));
  if (view_.empty()) return;
  // Numbers start at 1 and are clamped: 0 or less goes to the first record, a number past the end
  // to the last.
  int target = std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1;
  if (target == cur_) return;
  Fire(BeforeScroll);
  cur_ = target;
  bof_ = eof_ = false;
  AfterMove();
}

std::vector<TField*> TDataSet::KeyFields(const std::string& keyFields) const {
  std::vector<TField*> out;
  size_t start = 0;
  while (start <= keyFields.size()) {
    size_t end = keyFields.find(';', start);
    if (end == std::string::npos) end = keyFields.size();
    std::string name = Trim(keyFields.substr(start, end - start));
    // Blanks around a name and empty parts, as after a closing semicolon, are ignored; an unknown
    // name raises an error.
    if (!name.empty()) out.push_back(FieldByName(name));
    start = end + 1;
  }
  return out;
}

bool TDataSet::MatchRecord(int record, const std::vector<TField*>& fields, const std::vector<Variant>& keys,
                           TLocateOptions options) const {
  const RowRef row = RecordRow(record);
  for (size_t k = 0; k < fields.size(); ++k)
    if (!KeyMatcher(fields[k], fields[k]->slot_, keys[k], options).Matches(CellOf(row, fields[k]->slot_))) return false;
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options) {
  return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<TField*> fields = KeyFields(keyFields);
  if (fields.size() != keyValues.size()) DatabaseError("Locate: key fields and values differ in number", this);
  Fire(BeforeScroll);
  std::vector<KeyMatcher> matchers;
  for (size_t k = 0; k < fields.size(); ++k) matchers.emplace_back(fields[k], fields[k]->slot_, keyValues[k], options);
  // Searches the view from its first record, not from the current one, fetching as it goes. The
  // first match wins; without one all rows have been read and the position is unchanged.
  for (size_t i = 0; Reach(i); ++i) {
    const RowRef row = RecordRow(view_[i]);
    bool all = true;
    for (const KeyMatcher& m : matchers)
      if (!m.Matches(CellOf(row, m.slot))) {
        all = false;
        break;
      }
    if (!all) continue;
    cur_ = static_cast<int>(i);
    bof_ = eof_ = false;
    AfterMove();
    return true;
  }
  return false;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValue, const std::string& resultField) {
  CheckActive();
  std::vector<TField*> fields = KeyFields(keyFields);
  TField* result = FieldByName(Trim(resultField));
  std::vector<Variant> keys{keyValue};
  if (fields.size() != 1) DatabaseError("Lookup: one key field expected", this);
  // Reads stored rows only: the current record does not move, no scroll events run, and an edit in
  // progress is neither posted nor seen.
  for (size_t i = 0; Reach(i); ++i)
    if (MatchRecord(view_[i], fields, keys, {}))
      return ToVariant(CellOf(RecordRow(view_[i]), result->slot_), result->DataType());
  return Null();
}

// ---- bookmarks

TBookmark TDataSet::Bookmark() const { return TBookmark{CurrentRecord()}; }

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  // A bookmark holds the record's number in the store, not its place in view_, so it survives
  // inserts and filter changes as long as the record is visible. Refresh numbers the records anew.
  return !bookmark.Empty() && PositionOf(static_cast<int>(bookmark.record)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckActive();
  CheckBrowseMode();
  int pos = bookmark.Empty() ? -1 : PositionOf(static_cast<int>(bookmark.record));
  if (pos < 0) DatabaseError("Record not found", this);
  Fire(BeforeScroll);
  cur_ = pos;
  bof_ = eof_ = false;
  AfterMove();
}

// ---- editing

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (state_ == dsEdit || state_ == dsInsert) {
    // The controls write their pending values first; that may set modified_, which then decides
    // between Post and Cancel.
    UpdateRecord();
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord);
}

void TDataSet::ClearFields() {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  for (TField* f : fields_)
    if (!f->Calculated()) buffer_[static_cast<size_t>(f->slot_)] = oracle::Value::Null();
  if (CalculatedFieldsPresent()) CalculateBuffer();
  DataEvent(deRecordChange);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  // Editing an empty dataset starts a new record instead.
  if (!Reach(0)) {
    Insert();
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  // The buffer must be ready before SetState, because links notified there already read the fields
  // in edit state.
  buffer_ = CopyRow(CurrentRecord());
  bufferModified_.assign(stride_, false);
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Insert() { BeginInsertAppend(false); }
void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::BeginInsertAppend(bool append) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  // The rest has to be read first, or rows fetched later would land behind the appended record.
  if (append) FetchAll();
  // A position in view_: Insert goes before the current record, Append after the last, and both
  // give 0 in an empty view.
  insertAt_ = append ? static_cast<int>(view_.size()) : std::max(cur_, 0);
  buffer_.assign(stride_, oracle::Value::Null());
  bufferModified_.assign(stride_, false);
  SetState(dsInsert);
  try {
    Fire(OnNewRecord);
    if (CalculatedFieldsPresent()) CalculateBuffer();
  } catch (...) {
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    throw;
  }
  // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
  // that nobody touched afterwards.
  modified_ = false;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::CheckRequiredFields() const {
  for (TField* f : fields_)
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull())
      DatabaseError("Field '" + f->DisplayName() + "' must have a value");
}

void TDataSet::WriteChange(TUpdateKind kind) {
  if (updateObject_)
    updateObject_->Apply(kind);
  else
    WriteByItself(kind);
}

void TDataSet::Post() {
  CheckActive();
  // Raises the error when nothing is being edited. Pending control values arrive before
  // BeforePost, and the required fields are checked last, so the handler can still fill them.
  UpdateRecord();
  DataEvent(deCheckBrowseMode);
  Fire(BeforePost);
  CheckRequiredFields();
  bool inserting = state_ == dsInsert;
  // Written before anything changes locally: if it throws, the dataset stays in edit or insert
  // with its buffer intact.
  if (!cachedUpdates_) WriteChange(inserting ? ukInsert : ukModify);
  if (inserting) {
    int r = static_cast<int>(store_.AddRow([this](size_t c) -> const oracle::Value& { return buffer_[c]; }));
    if (stride_ > ncols_)
      std::move(buffer_.begin() + static_cast<std::ptrdiff_t>(ncols_), buffer_.end(), calc_.AddRow());
    if (cachedUpdates_) {
      RecordInfo& info = Changed(r);
      info.status = usInserted;
      info.changeSeq = ++changeSeq_;
    }
    if (insertAt_ < static_cast<int>(view_.size())) {
      // order_ also holds hidden records, so the place is found through the visible record that
      // the new one precedes, not by using insertAt_ as an index.
      auto at = std::find(order_.begin(), order_.end(), view_[static_cast<size_t>(insertAt_)]);
      order_.insert(at, r);
    } else {
      order_.push_back(r);
    }
    // The new record is shown without asking the filter; the next RebuildView decides whether it
    // stays.
    view_.insert(view_.begin() + insertAt_, r);
    cur_ = insertAt_;
  } else {
    int r = CurrentRecord();
    if (cachedUpdates_) {
      RecordInfo& info = Changed(r);
      // Only the first change saves the old row, so repeated edits still go back to the original
      // values. An edited cached insert keeps usInserted and is applied as one insert.
      if (info.status == usUnmodified) {
        SaveOld(info, r);
        info.status = usModified;
      }
      // A repeated edit moves the record to the end of the order in which updates are applied.
      info.changeSeq = ++changeSeq_;
    }
    StoreBuffer(r);
  }
  SetState(dsBrowse);
  bof_ = eof_ = false;
  ChangeStored();
  DataEvent(deDataSetChange);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforeCancel);
  // Going back to browse is enough to drop the buffer: the store was not touched, and cur_ still
  // points to the record left by the edit or insert.
  SetState(dsBrowse);
  if (view_.empty()) {
    cur_ = -1;
    bof_ = eof_ = true;
  }
  DataEvent(deDataSetChange);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (!Reach(0)) DatabaseError("Cannot perform this operation on an empty dataset", this);
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  int r = CurrentRecord();
  if (!cachedUpdates_) {
    {
      // Makes the fields show the stored record during the write, even if the delete was called in
      // the middle of an edit.
      PeekGuard peek(*this, RecordRow(r), r);
      WriteChange(ukDelete);
    }
    order_.erase(std::find(order_.begin(), order_.end(), r));
  } else {
    RecordInfo& info = Changed(r);
    if (info.deleted) DatabaseError("Record already deleted", this);
    // Kept so that RevertRecord can undo the delete alone and return to the earlier change.
    info.statusBeforeDelete = info.status;
    info.changeSeqBeforeDelete = info.changeSeq;
    // A cached insert has no original to keep, and a modified record has saved its own already.
    if (info.status != usInserted && !info.old) SaveOld(info, r);
    info.status = usDeleted;
    info.deleted = true;
    info.changeSeq = ++changeSeq_;
  }
  // Fetches the following row, so that wasLast is not mistaken for the end of what happened to be
  // loaded.
  Reach(static_cast<size_t>(cur_ + 1));
  bool wasLast = cur_ == static_cast<int>(view_.size()) - 1;
  // A cached delete stays visible when updateRecordTypes_ includes rtDeleted.
  if (!cachedUpdates_ || !InView(Info(r))) view_.erase(view_.begin() + cur_);
  SetState(dsBrowse);
  if (view_.empty()) {
    cur_ = -1;
    bof_ = eof_ = true;
  } else {
    if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
    bof_ = false;
    eof_ = wasLast;
  }
  ChangeStored();
  DataEvent(deDataSetChange);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

// ---- controls and events

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    // Taken at the outermost call only. EnableControls compares it with the state then and reports
    // the difference once, when the count is back at 0.
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_);
}

void TDataSet::Notify(TDataEvent event, intptr_t info) {
  // This part runs even while controls are disabled, since the modified flag and the calculated
  // values belong to the data and not to its display.
  if (event == deFieldChange) {
    TField* f = reinterpret_cast<TField*>(info);
    if (f && !f->Calculated()) modified_ = true;
    if ((state_ == dsEdit || state_ == dsInsert) && autoCalcFields_ && f && !f->Calculated() &&
        CalculatedFieldsPresent())
      CalculateBuffer();
  }
  if (disableCount_ > 0) {
    // A closing or a new field list while disabled turns the closing event into deLayoutChange, so
    // that controls look at the fields again and not just at the rows.
    if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) enableEvent_ = deLayoutChange;
    return;
  }
  // A handler may attach or detach sources, so a copy is walked and a source is called only if it
  // is still registered.
  std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* s : sources)
    if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end()) s->DataEvent(event, info);
}

void TDataSet::AddDataSource(TDataSource* source) { dataSources_.push_back(source); }

void TDataSet::RemoveDataSource(TDataSource* source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

// ---- filter

bool TDataSet::Accepts(int record) {
  PeekGuard peek(*this, RecordRow(record), record);
  TDataSetState saved = state_;
  state_ = dsFilter;
  bool accept = true;
  try {
    // Both tests have to agree; OnFilterRecord is not asked about a record that the filter text
    // has turned down.
    if (filter_) accept = filter_->Accepts(filterOptions_);
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
  return accept;
}

void TDataSet::RebuildView() {
  bool filtering = filtered_ && (!filterText_.empty() || OnFilterRecord);
  // filter_ is built once here and then also used by FetchRow for the rows still to come. Only
  // fetched records are walked, and cur_ is left alone, so the caller must set a position
  // afterwards.
  filter_.reset();
  if (filtering && !Trim(filterText_).empty()) filter_ = std::make_unique<FilterExpression>(filterText_, *this);
  view_.clear();
  view_.reserve(order_.size());
  for (int r : order_) {
    if (!InView(Info(r))) continue;
    if (filtering && !Accepts(r)) continue;
    view_.push_back(r);
  }
}

void TDataSet::SetFilter(const std::string& filter) {
  if (filter == filterText_) return;
  filterText_ = filter;
  if (Active() && filtered_) {
    // An open edit is settled before the rebuild, because cur_ and insertAt_ are positions in the
    // old view. The new view starts at its first record.
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  filterOptions_ = options;
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    First();
  }
}

// ---- cached updates

void TDataSet::SetCachedUpdates(bool cached) {
  if (cached == cachedUpdates_) return;
  // Switching off in an open dataset discards the changes not yet applied.
  if (!cached && Active()) CancelUpdates();
  cachedUpdates_ = cached;
}

void TDataSet::SetUpdateObject(TDataSetUpdateObject* updateObject) {
  if (updateObject == updateObject_) return;
  if (updateObject_) {
    updateObject_->SetDataSet(nullptr);
    RemoveFreeNotification(updateObject_);
  }
  updateObject_ = updateObject;
  if (updateObject_) {
    updateObject_->SetDataSet(this);
    FreeNotification(updateObject_);
  }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == updateObject_) updateObject_ = nullptr;
}

// A cached insert deleted again writes nothing.
bool TDataSet::Pending(const RecordInfo& info) const {
  return info.status != usUnmodified && !(info.deleted && info.statusBeforeDelete == usInserted);
}

bool TDataSet::InView(const RecordInfo& info) const {
  // The deleted flag is tested first, so a record edited and then deleted counts as deleted and
  // not as modified.
  TUpdateRecordType type = info.deleted                ? rtDeleted
                           : info.status == usModified ? rtModified
                           : info.status == usInserted ? rtInserted
                                                       : rtUnmodified;
  return updateRecordTypes_.Contains(type);
}

bool TDataSet::UpdatesPending() const {
  for (int r : order_)
    if (Pending(Info(r))) return true;
  return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
  // During a peek the record being looked at gives the status, even while a new one is being
  // inserted.
  if (state_ == dsInsert && !peek_) return usInserted;
  int r = peek_ ? peekRecord_ : CurrentRecord();
  if (r < 0) return usUnmodified;
  return Info(r).status;
}

void TDataSet::ApplyRecord(int record, TUpdateKind kind) {
  for (;;) {
    PeekGuard peek(*this, RecordRow(record), record);
    // A handler must set the action itself; left at uaFail, the update counts as failed.
    TUpdateAction action = uaFail;
    try {
      if (OnUpdateRecord) {
        OnUpdateRecord(this, kind, action);
        // Raised inside the try, so OnUpdateError is asked about this failure just as about one
        // from the server.
        if (action == uaFail) DatabaseError("Update failed", this);
      } else {
        WriteChange(kind);
        action = uaApplied;
      }
    } catch (EAbort&) {
      throw;
    } catch (EDatabaseError& e) {
      if (!OnUpdateError) throw;
      TUpdateAction answer = uaFail;
      OnUpdateError(this, e, kind, answer);
      if (answer == uaFail) throw;
      action = answer;
    }
    if (action == uaAbort) Abort();
    // Leaves the peek and goes through the handlers again for the same record.
    if (action == uaRetry) continue;
    return;
  }
}

void TDataSet::ApplyUpdates() {
  CheckActive();
  if (!cachedUpdates_) DatabaseError("Cached updates not enabled", this);
  CheckBrowseMode();
  std::vector<int> pending;
  for (int r : order_)
    if (Pending(Info(r))) pending.push_back(r);
  // in the order they were made; usually that of the records already (edited as walked)
  const auto made = [this](int a, int b) { return Info(a).changeSeq < Info(b).changeSeq; };
  // If record 5 was changed first and record 2 after it, 5 is applied first. The statuses are not
  // reset here; that waits for CommitUpdates.
  if (!std::is_sorted(pending.begin(), pending.end(), made)) std::sort(pending.begin(), pending.end(), made);
  for (int r : pending) {
    TUpdateStatus s = Info(r).status;
    ApplyRecord(r, s == usInserted ? ukInsert : (s == usDeleted ? ukDelete : ukModify));
  }
}

void TDataSet::CommitUpdates() {
  if (!Active()) return;
  // Deleted records leave the sequence for good, while their rows remain in the store.
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [this](int r) { return Info(r).deleted; }),
               order_.end());
  for (RecordInfo& info : info_) {
    info.status = usUnmodified;
    info.statusBeforeDelete = usUnmodified;
    // The present values become the baseline; the next cached change saves a fresh old row.
    info.old = nullptr;
    info.oldCalc.reset();
  }
}

void TDataSet::CancelUpdates() {
  if (!Active()) return;
  Cancel();
  // Inserted records go, also those inserted and then deleted; the remaining ones get their saved
  // values and a clean status back.
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [this](int r) {
                                const RecordInfo& info = Info(r);
                                return info.status == usInserted ||
                                       (info.deleted && info.statusBeforeDelete == usInserted);
                              }),
               order_.end());
  if (!info_.empty())
    for (int r : order_) {
      RecordInfo& info = info_[static_cast<size_t>(r)];
      if (info.old) RestoreOld(info, r);
      info.status = usUnmodified;
      info.deleted = false;
      info.statusBeforeDelete = usUnmodified;
    }
  for (RecordInfo& info : info_) info.status = usUnmodified;
  int keep = cur_;
  RebuildView();
  KeepPosition(keep);
  DataEvent(deDataSetChange);
}

void TDataSet::KeepPosition(int position) {
  if (view_.empty()) {
    cur_ = -1;
    bof_ = eof_ = true;
  } else {
    cur_ = std::clamp(position, 0, static_cast<int>(view_.size()) - 1);
    bof_ = eof_ = false;
  }
}

void TDataSet::RevertRecord() {
  CheckActive();
  if (!cachedUpdates_) DatabaseError("Cached updates not enabled", this);
  Cancel();
  int r = CurrentRecord();
  if (r < 0 || Info(r).status == usUnmodified) return;
  RecordInfo& info = Changed(r);
  // Undoes one step at a time: a record modified and then deleted becomes modified again with its
  // former sequence number, and a second call restores its values.
  if (info.deleted) {
    info.deleted = false;
    info.status = info.statusBeforeDelete;
    info.changeSeq = info.changeSeqBeforeDelete;
    info.statusBeforeDelete = usUnmodified;
    // In this case the old row was saved by the delete itself and is no longer needed.
    if (info.status == usUnmodified) {
      info.old = nullptr;
      info.oldCalc.reset();
    }
  } else if (info.status == usModified) {
    RestoreOld(info, r);
    info.status = usUnmodified;
  } else if (info.status == usInserted) {
    info.status = usUnmodified;
    order_.erase(std::find(order_.begin(), order_.end(), r));
  } else {
    return;
  }
  int keep = cur_;
  RebuildView();
  // Stays on the reverted record if it is still visible, otherwise on the same position, as for a
  // reverted insert.
  int pos = PositionOf(r);
  KeepPosition(pos >= 0 ? pos : keep);
  DataEvent(deDataSetChange);
}

void TDataSet::SetUpdateRecordTypes(TUpdateRecordTypes types) {
  if (types == updateRecordTypes_) return;
  if (!Active()) {
    updateRecordTypes_ = types;
    return;
  }
  CheckBrowseMode();
  // The record number is taken before the rebuild, because positions change; if the record is no
  // longer in view, the first one becomes current.
  int r = CurrentRecord();
  updateRecordTypes_ = types;
  Fire(BeforeScroll);
  RebuildView();
  int pos = r < 0 ? -1 : PositionOf(r);
  KeepPosition(pos >= 0 ? pos : 0);
  AfterMove();
}
