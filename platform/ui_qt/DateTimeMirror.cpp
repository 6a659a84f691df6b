#include "DateTimeMirror.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

#include <cxDateTimeEdit.h>

#include "Convert.h"
#include "WidgetMirror.h"

namespace ui_qt {

namespace {

class DateTimeMirror : public WidgetMirror {
 public:
  DateTimeMirror(QtBackend& b, TcxDBDateTimeEdit* c, QWidget* parent)
      : WidgetMirror(b, c, new QLineEdit(parent)), edit_(c) {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    QObject::connect(w, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (S(text) != edit_->Text()) Act([e = edit_, t = S(text)] { e->SetText(t); });
    });
    today_ = w->addAction(w->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    today_->setToolTip("Hoje");
    clear_ = w->addAction(w->style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clear_->setToolTip("Limpar");
    QObject::connect(today_, &QAction::triggered, this, [this] { Act([e = edit_] { e->TodayClick(); }, "Text"); });
    QObject::connect(clear_, &QAction::triggered, this, [this] { Act([e = edit_] { e->ClearClick(); }, "Text"); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLineEdit*>(widget_.data());
    if (p.empty() || p == "Text" || p == "Selection") {
      const QString text = Q(edit_->Text());
      if (w->text() != text) w->setText(text);
      w->setCursorPosition(edit_->SelStart());
    }
    if (p.empty() || p == "ReadOnly" || p == "Enabled") {
      const bool ativo = !edit_->ReadOnly() && edit_->Enabled();
      w->setReadOnly(edit_->ReadOnly());
      today_->setEnabled(ativo);
      clear_->setEnabled(ativo);
    }
  }

 protected:
  void BeforeKey() override {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    const int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    edit_->SetSelStart(start);
    edit_->SetSelLength(w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0);
  }

 private:
  TcxDBDateTimeEdit* edit_;
  QAction* today_;
  QAction* clear_;
};

}  // namespace

std::unique_ptr<WidgetMirror> MakeDateTimeMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  if (auto* c = dynamic_cast<TcxDBDateTimeEdit*>(control)) return std::make_unique<DateTimeMirror>(backend, c, parent);
  return nullptr;
}

}  // namespace ui_qt
