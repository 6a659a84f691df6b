#pragma once
// The window of one form.
#include "WidgetMirror.h"

class TCustomForm;

namespace ui_qt {

class FormMirror : public WidgetMirror {
 public:
  FormMirror(QtBackend& backend, TCustomForm* form);
  void Refresh(std::string_view property) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TCustomForm* form_;
  bool placed_ = false;
};

}  // namespace ui_qt
