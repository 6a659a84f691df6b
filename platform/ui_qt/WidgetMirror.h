#pragma once
// One Qt widget that shows one control of the model. The model keeps every state: a mirror
// re-reads what the model notifies, and turns what a person does into the model's own actions.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string_view>

#include "ui/Controls.h"

class QEvent;
class QKeyEvent;

namespace ui_qt {

class QtBackend;

class WidgetMirror : public QObject {
 public:
  WidgetMirror(QtBackend& backend, TControl* control, QWidget* widget);
  ~WidgetMirror() override;

  TControl* Control() const { return control_; }
  QWidget* Widget() const { return widget_; }
  // Where the mirrors of child controls go (a group box or tab page may hold them inside).
  virtual QWidget* ChildArea() const { return widget_; }

  // Re-reads `property` from the model; an empty name re-reads everything. Nothing once the
  // widget is gone (a parent's window closed first).
  void Sync(std::string_view property) {
    if (widget_) Refresh(property);
  }
  // The model says its child controls changed: mirrors are made for new ones.
  void SyncChildren();

 protected:
  virtual void Refresh(std::string_view property);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Runs a person's action on the model; an exception goes to Application.OnException. Then
  // re-reads `resync` (what the model may have refused or moved), unless the action freed the control.
  void Act(const std::function<void()>& action, std::string_view resync = {});
  // Before a key reaches the model: a text control hands over its caret and selection.
  virtual void BeforeKey() {}
  // Keys the Qt widget keeps for itself (the up and down arrows of a list, for example).
  virtual bool QtKeepsKey(const QKeyEvent& event) const { return false; }

  QtBackend& backend_;
  TControl* control_;
  QPointer<QWidget> widget_;

 private:
  bool KeyPressed(QKeyEvent& event);
  bool PopupAsked();
  void SyncGeometry();
  void SyncLook();
};

}  // namespace ui_qt
