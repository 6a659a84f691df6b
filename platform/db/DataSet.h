#pragma once
// TDataSet: rows of a result held in memory, a current record, fields over it, states
// (inactive, browse, edit, insert ...), navigation, editing with Before/After events, calculated
// fields, filters, Locate, bookmarks, and cached updates written through an update object.
//
// The first rows of the result are fetched when the dataset opens and packed into the dataset's
// row store (each value in the bytes it needs); fields read those values in place. The cursor
// stays open for the others, fetched when navigation, a search, a grid or a filter reach them,
// and all of them before the session runs a statement that writes. RecordCount of a result not
// fetched to its end comes from a count of its own (CountRows) where the dataset can make one. Edits go to a record buffer that
// Post writes back. With CachedUpdates, posted changes stay in memory (with the values as read,
// for OldValue and ":OLD_" parameters) until ApplyUpdates writes them and CommitUpdates forgets
// them; without, Post and Delete write through the update object at once.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/Component.h"
#include "DB.h"
#include "RowStore.h"
#include "ValueRows.h"
#include "oracle/Session.h"
#include "rtl/Variants.h"

namespace db::detail {
class FilterExpression;
}

class TDataSource;
class TStrings;

// What writes a dataset's changes: TUpdateSQL (and anything like it).
class TDataSetUpdateObject : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TDataSetUpdateObject"; }
  TDataSet* DataSet() const { return dataSet_; }
  virtual void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }
  // Writes the dataset's current update record (its fields give new and old values).
  virtual void Apply(TUpdateKind UpdateKind) = 0;

 private:
  TDataSet* dataSet_ = nullptr;
};

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;
  std::string ClassName() const override { return "TDataSet"; }

  // ---- opening and state
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  void Refresh();  // runs the statement again and stays on the same record number when it can
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }  // a field was written in the current edit
  virtual bool CanModify() const;

  // ---- navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const;
  int RecordCount() const;
  // The records, counted no further than `limit`: the result is read up to there and the rest is
  // neither read nor counted (a window of `limit` rows asks this).
  int RecordCountUpTo(int limit) const;
  int RecNo() const;  // 1-based, 0 when empty
  void SetRecNo(int recNo);
  // Moves to the first record whose key fields ("ID" or "A;B") equal the values.
  bool Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options = {});
  bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
              TLocateOptions options = {});
  // The result field(s) of the first matching record without moving; Null when none.
  Variant Lookup(const std::string& keyFields, const Variant& keyValue, const std::string& resultField);

  // ---- bookmarks
  TBookmark GetBookmark() const { return Bookmark(); }
  TBookmark Bookmark() const;
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
  void GotoBookmark(const TBookmark& bookmark);  // "Record not found" when it is gone
  void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark{}; }
  bool BookmarkValid(const TBookmark& bookmark) const;

  // ---- editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // posts a changed record, cancels an unchanged one
  void UpdateRecord();     // asks the controls to write their pending values
  void ClearFields();

  // ---- fields
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;
  // Whether each field is null in the current record, read in one pass (nulos[i] for Fields(i)).
  void NullFields(std::vector<char>& nulos) const;
  // The values of the current record, one per field in Fields order, where the record holds
  // them (valid until the record changes; Null for a field bound to no column).
  void RecordCells(std::vector<db::detail::ValueView>& cells) const;
  TField* FieldByName(const std::string& name) const;  // "Field 'X' not found" when absent
  TField* FindField(const std::string& name) const;
  // Changes whenever the dataset's list of fields is rebuilt; no two datasets share a value, so
  // that a field found once may be kept by the value it was found under.
  uint64_t FieldsStamp() const { return fieldsStamp_; }
  Variant FieldValues(const std::string& name) const;
  void SetFieldValues(const std::string& name, const Variant& value);
  void GetFieldNames(TStrings& list) const;
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool on) { autoCalcFields_ = on; }

  // ---- controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- filter: "qtd_itens_leitor >= 1", "SITUACAO = 'A' and not (VALOR > 10)", "NOME = 'AN*'"
  const std::string& Filter() const { return filterText_; }
  void SetFilter(const std::string& filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions options);

  // ---- cached updates
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool cached);
  TDataSetUpdateObject* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TDataSetUpdateObject* updateObject);
  bool UpdatesPending() const;
  void ApplyUpdates();   // writes every pending change; they stay pending until CommitUpdates
  void CommitUpdates();  // forgets the applied changes
  void CancelUpdates();  // puts every record back as read
  // Undoes the cached change of the current record only: an edit gets its values as read back,
  // a cached insert goes, a cached delete (in view through rtDeleted) brings the record back as it
  // was before the delete. The other pending changes stay.
  void RevertRecord();
  TUpdateRecordTypes UpdateRecordTypes() const { return updateRecordTypes_; }
  void SetUpdateRecordTypes(TUpdateRecordTypes types);
  TUpdateStatus UpdateStatus() const;

  // ---- events (empty by default)
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TUpdateRecordEvent OnUpdateRecord;
  TUpdateErrorEvent OnUpdateError;

  // ---- for data sources, links and fields
  int DataSourceCount() const { return static_cast<int>(dataSources_.size()); }
  void DataEvent(TDataEvent event, intptr_t info = 0) {
    // with the controls disabled most events tell nothing (a walk's moves among them)
    if (disableCount_ > 0 && event != deFieldChange && event != deUpdateState && event != deLayoutChange) return;
    Notify(event, info);
  }

 protected:
  // Runs the dataset's statement; the dataset then reads the rows of the cursor as it needs them.
  virtual std::unique_ptr<oracle::Cursor> CreateCursor();
  // The rows the open statement gives, counted by a statement of their own; -1 when the dataset
  // cannot count them without reading them.
  virtual int64_t CountRows() { return -1; }
  // Writes the current update record when neither cached updates nor an update object do.
  virtual void WriteByItself(TUpdateKind kind);
  virtual bool CanWriteByItself() const { return false; }
  // Called after a change was posted or deleted (and written when not cached), before AfterPost
  // or AfterDelete.
  virtual void ChangeStored() {}
  virtual void DoAfterOpen() {}   // after the rows are read, before AfterOpen
  virtual void DoAfterClose() {}  // after the rows are dropped, before AfterClose
  void CheckActive() const {
    if (!Active()) NotActive();
  }
  void CheckInactive() const;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Column of a field, as the cursor reported it (empty for calculated fields).
  const oracle::Column* ColumnOf(const TField* field) const;

 private:
  friend class TField;
  friend class TDataSource;
  class PeekGuard;
  struct RecordInfo {
    // The packed row as read, once changed in the cache (the store keeps it), and its calculated
    // values.
    const uint8_t* old = nullptr;
    std::unique_ptr<oracle::Value[]> oldCalc;
    uint32_t changeSeq = 0;
    uint32_t changeSeqBeforeDelete = 0;  // what a cached delete replaced, for RevertRecord
    TUpdateStatus status = usUnmodified;
    TUpdateStatus statusBeforeDelete = usUnmodified;
    bool deleted = false;  // a cached delete: kept for ApplyUpdates, hidden unless rtDeleted
  };
  // A record as fields read it: a packed row of the store with its calculated values beside it,
  // or a buffer of whole values (edits, inserts), by slot.
  struct RowRef {
    const uint8_t* packed = nullptr;
    const oracle::Value* calc = nullptr;  // slots from the result's column count on
    const oracle::Value* values = nullptr;
    explicit operator bool() const { return packed || values; }
  };

  void AddField(TField* field);
  void RemoveField(TField* field);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

  void Notify(TDataEvent event, intptr_t info);  // DataEvent's work
  [[noreturn]] void NotActive() const;
  void SetState(TDataSetState state);
  void OpenRows();
  bool FetchRow();                     // one more row of the cursor; false at its end
  bool Reach(size_t position) const;   // fetches until the view holds `position`; false past the end
  void FetchAll() const;
  bool Filtering() const { return filtered_ && (!filterText_.empty() || OnFilterRecord); }
  void BindFields();
  void DropRows();
  void Fire(const TDataSetNotifyEvent& event);
  void BeginInsertAppend(bool append);
  void CheckCanModify() const;
  void CheckRequiredFields() const;
  void WriteChange(TUpdateKind kind);
  void ApplyRecord(int record, TUpdateKind kind);
  void RebuildView();
  void KeepPosition(int position);  // after the view changed: the nearest record to position
  bool Pending(const RecordInfo& info) const;
  bool InView(const RecordInfo& info) const;
  bool Accepts(int record);
  // Fills the calculated fields of a record (record: its storage index, -1 when new) into calc,
  // which holds the values of the slots from calcBase on; row is the record as read.
  void CalculateRecord(const RowRef& row, oracle::Value* calc, size_t calcBase, int record);
  void CalculateBuffer();  // of the edit buffer
  bool CalculatedFieldsPresent() const;
  void AfterMove();
  int CurrentRecord() const;  // storage index of the current record, -1 when none
  int EditedRecord() const;   // the record the edit buffer belongs to, -1 when inserting
  int PositionOf(int record) const;  // index in the view, -1 when not visible
  bool MatchRecord(int record, const std::vector<TField*>& fields, const std::vector<Variant>& keys,
                   TLocateOptions options) const;
  std::vector<TField*> KeyFields(const std::string& keyFields) const;
  std::vector<oracle::Value> CopyRow(int record) const;
  RowRef RecordRow(int record) const;
  const RecordInfo& Info(int record) const;  // an unchanged record's when none is kept
  RecordInfo& Changed(int record);            // kept from now on
  void StoreBuffer(int record);  // the edit buffer becomes the record's values
  void SaveOld(RecordInfo& info, int record);     // keeps the record as read, before a cached change
  void RestoreOld(RecordInfo& info, int record);  // puts it back

  // Fields read and write through these.
  RowRef ActiveRow() const;
  RowRef OldRow() const;  // empty: no old values (inserting)
  db::detail::ValueView CellOf(const RowRef& row, int slot) const;
  // The double of a field's cell in the current record where the store holds it as a number or a
  // date; false for any other (the field converts its cell).
  bool StoredDouble(int slot, double& out) const;
  bool CellIsNull(const RowRef& row, int slot) const;
  void WriteField(TField* field, oracle::Value value);
  RowRef RowOfRecNo(int recNo) const;
  bool FieldModified(const TField* field) const;
  void SetFieldModified(const TField* field, bool modified);

  TDataSetState state_ = dsInactive;
  bool modified_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool autoCalcFields_ = true;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;

  std::vector<TField*> fields_;      // in order: the result's columns, then calculated fields
  // Where FindField found each name last (an index into fields_, checked at every use, so that a
  // renamed or moved field only costs one search); emptied whenever fields_ is rebuilt.
  struct NameHash {
    size_t operator()(const std::string& name) const;
  };
  struct SameName {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  mutable std::unordered_map<std::string, size_t, NameHash, SameName> fieldIndex_;
  uint64_t fieldsStamp_;
  void FieldsChanged();  // fieldIndex_ emptied, a new stamp
  std::vector<TField*> persistent_;  // fields created by code, in creation order
  std::vector<TField*> spare_;       // dynamic fields of an earlier opening, reused by name
  std::vector<oracle::Column> columns_;

  // Record storage: row r is store_.Row(r) (the result's columns) and calc_.Row(r) (the values of
  // the calculated fields, when there are any); a record has stride_ slots.
  db::detail::RowStore store_;
  std::vector<oracle::CellView> fetchCells_;  // the cursor's row viewed, where it does not pack it itself
  db::detail::ValueRows calc_;
  size_t stride_ = 0;
  size_t ncols_ = 0;
  std::vector<RecordInfo> info_;  // empty until a record changes in the cache: then one per record
  std::vector<int> order_;  // every record that still belongs to the dataset, in display order
  std::vector<int> view_;   // the visible ones: not deleted, accepted by the filter
  std::unique_ptr<oracle::Cursor> cursor_;  // the rest of the result, while rows remain
  size_t fetched_ = 0;                      // rows read from it
  mutable int64_t counted_ = -1;            // CountRows of this opening, once asked
  int cur_ = -1;            // index in view_
  uint32_t changeSeq_ = 0;

  // Edit buffer (dsEdit, dsInsert).
  std::vector<oracle::Value> buffer_;
  std::vector<bool> bufferModified_;
  int insertAt_ = 0;

  // A record other than the current one being read (calculated fields, filter, updates, grids).
  mutable RowRef peek_;
  mutable int peekRecord_ = -1;
  oracle::Value* calcRow_ = nullptr;  // where OnCalcFields writes: the values of slots from calcBase_ on
  size_t calcBase_ = 0;

  std::string filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  std::unique_ptr<db::detail::FilterExpression> filter_;

  bool cachedUpdates_ = false;
  TUpdateRecordTypes updateRecordTypes_{rtModified, rtInserted, rtUnmodified};
  TDataSetUpdateObject* updateObject_ = nullptr;
  std::vector<TDataSource*> dataSources_;
};


// The record accessors every field read goes through, inline.
inline int TDataSet::CurrentRecord() const {
  if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return -1;
  return view_[static_cast<size_t>(cur_)];
}

inline TDataSet::RowRef TDataSet::RecordRow(int record) const {
  RowRef row;
  row.packed = store_.Row(static_cast<size_t>(record));
  if (stride_ > ncols_) row.calc = calc_.Row(static_cast<size_t>(record));
  return row;
}

inline TDataSet::RowRef TDataSet::ActiveRow() const {
  if (peek_) return peek_;
  if (stride_ == 0) return {};
  if (state_ == dsEdit || state_ == dsInsert) return RowRef{nullptr, nullptr, buffer_.data()};
  const int r = CurrentRecord();
  return r < 0 ? RowRef{} : RecordRow(r);
}

inline db::detail::ValueView TDataSet::CellOf(const RowRef& row, int slot) const {
  if (row.values) return row.values[slot];
  if (!row.packed || slot < 0) return {};
  const auto s = static_cast<size_t>(slot);
  if (s < ncols_) return store_.Get(row.packed, s);
  return row.calc ? db::detail::ValueView(row.calc[s - ncols_]) : db::detail::ValueView();
}

[[gnu::always_inline]] inline bool TDataSet::StoredDouble(int slot, double& out) const {
  const RowRef row = ActiveRow();
  return row.packed && !row.values && static_cast<size_t>(slot) < ncols_ &&
         store_.GetDouble(row.packed, static_cast<size_t>(slot), out);
}
