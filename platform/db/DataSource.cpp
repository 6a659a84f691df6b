/*
 * Passes a dataset's state and events on to the attached links and to the event handlers. Events
 * come in through DataEvent: deUpdateState leads through UpdateState to SetState, while other
 * events reach the links first and the handlers after them, and are dropped while the source is
 * inactive. state_ is a cached copy, recomputed when the dataset or the enabled flag changes.
 */
#include "DataSource.h"

#include <algorithm>

#include "DataLink.h"
#include "DataSet.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Set before detaching, so that SetState still tells the links about the change but returns
  // before OnStateChange.
  freeing_ = true;
  SetDataSet(nullptr);
  // Walks a copy because a detaching link can erase itself from links_ through RemoveDataLink,
  // which would invalidate the loop's iterators.
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->AddDataSource(this);
    FreeNotification(dataSet_);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  UpdateState();
}

void TDataSource::Edit() {
  if (autoEdit_ && state_ == dsBrowse && dataSet_) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const { return dataSet && dataSet == dataSet_; }

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == dataSet_) {
    // The dataset is going away, so the pointer is just cleared; SetDataSet would call back into
    // it.
    dataSet_ = nullptr;
    UpdateState();
  }
}

void TDataSource::AddDataLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveDataLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::NotifyDataLinks(TDataEvent event, intptr_t info) {
  // A link may leave the source while it is told (a control freed by a handler).
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links)
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // Only deFieldChange carries a TField pointer in info; the other events pass 0, so
      // OnDataChange gets a null Field.
      DoDataChange(event == deFieldChange ? info : 0);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::UpdateState() {
  SetState(enabled_ && dataSet_ ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState state) {
  if (state_ == state) return;
  TDataSetState prior = state_;
  state_ = state;
  NotifyDataLinks(deUpdateState, 0);
  if (freeing_ || Destroying()) return;
  if (OnStateChange) OnStateChange(this);
  // Going from dsInactive to dsBrowse also announces layout and data; dsBrowse to dsEdit ends
  // after OnStateChange.
  if (prior == dsInactive) {
    NotifyDataLinks(deLayoutChange, 0);
    NotifyDataLinks(deDataSetChange, 0);
    DoDataChange(0);
  }
}

void TDataSource::DoDataChange(intptr_t info) {
  if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
}
