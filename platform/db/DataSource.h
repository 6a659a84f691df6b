#pragma once
// TDataSource: joins a dataset to the controls (and detail datasets) that show it. It follows the
// dataset's state, tells its links every data event, and raises OnStateChange when the state
// changes and OnDataChange when the data or the current record changed (Field set when a single
// field changed).
#include <functional>
#include <vector>

#include "rtl/Component.h"
#include "DB.h"

class TDataLink;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;
  std::string ClassName() const override { return "TDataSource"; }

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool AutoEdit() const { return autoEdit_; }  // controls may put the dataset into edit
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  TDataSetState State() const { return state_; }

  // Puts the dataset into edit when AutoEdit and it is browsing.
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const;

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

  int DataLinkCount() const { return static_cast<int>(links_.size()); }
  TDataLink* DataLinks(int index) const { return links_.at(static_cast<size_t>(index)); }

  // Called by the dataset.
  void DataEvent(TDataEvent event, intptr_t info);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataLink;
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void NotifyDataLinks(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetState(TDataSetState state);
  void DoDataChange(intptr_t info);

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  bool freeing_ = false;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};
