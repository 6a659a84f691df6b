#pragma once
// The window of one form: its main menu above a client area that holds the controls.
#include "WidgetMirror.h"

class QMenuBar;
class TCustomForm;

namespace ui_qt {

class FormMirror : public WidgetMirror {
 public:
  FormMirror(QtBackend& backend, TCustomForm* form);
  QWidget* ChildArea() const override { return client_; }
  void Refresh(std::string_view property) override;
  void RefreshMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Sizeable() const;
  TCustomForm* form_;
  QMenuBar* menuBar_;
  QWidget* client_;
  bool placed_ = false;
};

}  // namespace ui_qt
