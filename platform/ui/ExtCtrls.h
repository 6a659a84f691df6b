/*
 * Holds the state of simple visual controls and of the timer. Setters of the controls store a
 * value and call Changed with the property's name, which is how a change is announced; drawing is
 * not done here. The radio group adds a selection tied to its item list, and an edit of the list
 * can clear it. The timer is not a control: it registers with Application, which polls Armed and
 * Due and calls Fire.
 */
#pragma once
// Panels, bevels, shapes, images, radio groups and the timer.
#include <memory>
#include <string>

#include "StdCtrls.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {}
  std::string ClassName() const override { return "TCustomPanel"; }
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  // Like the other inline setters here, it announces the property even when the value stays the
  // same; SetItemIndex, in contrast, is silent then.
  void SetBevelOuter(TPanelBevel v) { bevelOuter_ = v; Changed("BevelOuter"); }
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v) { bevelInner_ = v; Changed("BevelInner"); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed("Alignment"); }

 private:
  TPanelBevel bevelOuter_ = bvRaised, bevelInner_ = bvNone;
  TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
  std::string ClassName() const override { return "TPanel"; }
};

class TBevel : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::string ClassName() const override { return "TBevel"; }
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::string ClassName() const override { return "TShape"; }
  TBrush* Brush() { return &brush_; }
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType v) { shape_ = v; Changed("Shape"); }

 private:
  TBrush brush_;
  TShapeType shape_ = stRectangle;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The control takes the picture's OnChange for itself, so that edits made through Picture()
    // are announced. Code that assigns its own handler there cuts off these notices.
    picture_.OnChange = [this](TObject*) { Changed("Picture"); };
  }
  std::string ClassName() const override { return "TImage"; }
  TPicture* Picture() { return &picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Changed("Stretch"); }
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; Changed("Center"); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Changed("Transparent"); }

 private:
  TPicture picture_;
  bool stretch_ = false, center_ = false, transparent_ = false;
};

class TCustomRadioGroup : public TCustomGroupBox {
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  std::string ClassName() const override { return "TCustomRadioGroup"; }
  // Edits through this pointer run the callback given in the constructor, which resets an index
  // that no longer fits and announces "Items".
  TStrings* Items() { return items_.get(); }
  int ItemIndex() const { return itemIndex_; }
  // A new index runs OnClick, whether the user or the code chose it.
  virtual void SetItemIndex(int v);
  // The person picks an item.
  virtual void UserSelect(int index) { SetItemIndex(index); }
  int Columns() const { return columns_; }
  void SetColumns(int v) { columns_ = v; Changed("Columns"); }

 private:
  std::unique_ptr<ui::ItemStrings> items_;
  // -1 means that no item is selected.
  int itemIndex_ = -1;
  int columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
 public:
  using TCustomRadioGroup::TCustomRadioGroup;
  std::string ClassName() const override { return "TRadioGroup"; }
};

// Fires OnTimer every Interval milliseconds of the application's clock, from the message loop
// (Application.ProcessMessages and the modal loops) or while the clock is advanced.
class TTimer : public TComponent {
 public:
  // Throws EInvalidOperation when there is no Application, since the timer needs its clock and its
  // timer list.
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  // Switching on starts a full interval from now; time that had run before switching off does not
  // count.
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  // A different interval restarts the wait from now, while setting the same one leaves the due
  // time alone. With 0 the timer is not armed and does not fire.
  void SetInterval(unsigned v);

  TNotifyEvent OnTimer;

  // The clock's side.
  bool Armed() const { return enabled_ && interval_ > 0 && OnTimer != nullptr; }
  // The clock reading at which the timer fires. It means something only while Armed() is true; a
  // disabled timer keeps its old value.
  std::int64_t Due() const { return due_; }
  void Fire();

 private:
  void Arm();
  // A timer starts enabled, so assigning OnTimer is enough to arm it. The first interval counts
  // from construction, not from that assignment.
  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::int64_t due_ = 0;
};
