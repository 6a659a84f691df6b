/*
 * Keeps a radio group's index within its items and a timer's due time in step with the application
 * clock. Timers register with Application, which calls Fire when they fall due.
 */
#include "ExtCtrls.h"

#include "Backend.h"
#include "Forms.h"

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<ui::ItemStrings>([this] {
        // Items were removed from under the selection: it is dropped without a Click, unlike a
        // change through SetItemIndex.
        if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
        Changed("Items");
      })) {
  SetTabStop(true);
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // With three items, 0 to 2 are valid; 3 or -5 clears the selection.
  if (v < -1 || v >= items_->Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  Changed("ItemIndex");
  Click();
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  if (!Application) throw EInvalidOperation("ui::Initialize() has not run: no clock for the timer");
  Application->RegisterTimer(this);
  Arm();
}

TTimer::~TTimer() {
  if (Application) Application->UnregisterTimer(this);
}

// Counts from now, not from the last due time: a 1000 ms timer due at 1000 but fired at 1300 is
// next due at 2300.
void TTimer::Arm() { due_ = Application->Ticks() + interval_; }

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  if (v) Arm();
  ui::NotifyChanged(this, "Enabled");
}

void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  Arm();
  ui::NotifyChanged(this, "Interval");
}

void TTimer::Fire() {
  // Armed before the handler runs, so a message loop inside OnTimer does not find this timer still
  // due and fire it again.
  Arm();
  Application->HandleEvent(this, [this] {
    if (OnTimer) OnTimer(this);
  });
}
