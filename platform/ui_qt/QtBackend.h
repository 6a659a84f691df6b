#pragma once
// The Qt widget set: shows the forms of the model in real windows and answers its boxes and
// dialogs with Qt's. It mirrors the model and keeps no state of the forms' own.
#include <QElapsedTimer>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <unordered_map>

#include "ui/Backend.h"

class QWidget;
class TControl;
class TWinControl;

namespace ui_qt {

class WidgetMirror;

class QtBackend : public ui::Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  void ComponentChanged(TComponent* component, std::string_view property) override;
  void ComponentDestroyed(TComponent* component) override;
  void FormShown(TCustomForm* form) override;
  void FormHidden(TCustomForm* form) override;
  void CursorChanged(TCursor cursor) override;
  void ClipboardChanged(const std::string& text) override;
  void Beep() override;

  ui::MessageBoxAnswer MessageBox(const ui::MessageBoxRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool ExecuteDialog(TCommonDialog& dialog) override;
  void ModalStep(TCustomForm* form) override;
  void ProcessMessages() override;

  // The mirror of `control`, made (with those of its children) when it has none yet.
  WidgetMirror* MirrorOf(TControl* control, QWidget* parent);
  // The window of a form, or nullptr while it has never been shown.
  QWidget* WindowOf(TCustomForm* form) const;
  // Runs a person's action on the model as the application runs events.
  void Act(TObject* sender, const std::function<void()>& action);

 private:
  void AdvanceClock();
  void FocusActiveControl(TCustomForm* form);
  // Qt's own dialogs (print, folders, files) speak the screens' language (1 Portuguese, 2
  // Spanish, 3 English).
  void SpeakLanguage(int language);

  // Counts the model's own loops running now (modal steps, ProcessMessages).
  struct Busy {
    explicit Busy(int& depth) : depth_(depth) { ++depth_; }
    ~Busy() { --depth_; }
    int& depth_;
  };

  std::unordered_map<TComponent*, std::unique_ptr<WidgetMirror>> mirrors_;
  TWinControl* focused_ = nullptr;  // the control FocusActiveControl last gave the focus
  int busy_ = 0;
  QElapsedTimer elapsed_;
  qint64 lastTick_ = 0;
  QTimer heartbeat_;  // wakes the modal loop so that the model's timers fire on time
  QTranslator qtTexts_;
  int language_ = 0;
};

}  // namespace ui_qt
