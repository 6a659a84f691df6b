#pragma once
// TDataLink: how a data-aware control, a grid or a detail dataset hears a dataset through a
// TDataSource. An heir overrides the notifications it cares about:
//   ActiveChanged    the dataset opened or closed (or the source was switched or disabled)
//   DataSetChanged   the whole content may differ (open, refresh, post, cancel, insert, delete)
//   DataSetScrolled  the current record moved; by default calls DataSetChanged
//   RecordChanged    a field of the current record changed (Field), or the record (nullptr)
//   EditingChanged   the dataset entered or left edit/insert
//   UpdateData       the dataset is about to post: write the control's pending value now
//   LayoutChanged    the field list changed; by default calls DataSetChanged
//   CheckBrowseMode  the dataset is about to leave edit state
//   FocusControl     FocusControl of a field was asked; a control showing it takes the focus
#include <cstdint>

#include "DB.h"
#include "DataSource.h"

class TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;  // the source's dataset, or nullptr

  bool Active() const { return active_; }     // the source is enabled and its dataset open
  bool Editing() const { return editing_; }   // the dataset is in edit or insert
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Puts the dataset into edit when the source allows it (AutoEdit); true when editing.
  bool Edit();
  // Writes this link's pending value (runs UpdateData once, guarded against re-entry).
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField* Field) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetActive(bool active);
  void SetEditing(bool editing);

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};

// inline: a grid asks it at every cell
inline TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
