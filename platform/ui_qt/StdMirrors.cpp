/*
 * Shows the standard controls as Qt widgets and picks the mirror class for a control. Refresh
 * copies from the model to the widget, one property by name or all of them for an empty name,
 * while the widgets' signals carry a person's action back through Act. The model has the last
 * word, so a handler asks it for a change instead of storing the widget's state. The text boxes
 * also hand their caret and selection to the model in BeforeKey, converting between the widget's
 * positions and the model's.
 */
#include "Mirrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/Buttons.h"
#include "ui/DBCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include "Convert.h"
#include "DateTimeMirror.h"
#include "Glyphs.h"
#include "GroupFrame.h"
#include "WidgetMirror.h"

namespace ui_qt {

namespace {

// "&Salvar" marks its accelerator; a label shows it plainly, "&&" as one "&".
QString LabelText(const std::string& caption) {
  QString out;
  const QString in = Q(caption);
  for (int i = 0; i < in.size(); ++i) {
    // Skips the mark and copies what follows it: "&Salvar" gives "Salvar" and "R&&D" gives "R&D".
    // A lone "&" at the very end has nothing after it and is kept.
    if (in[i] == '&' && i + 1 < in.size()) ++i;
    out += in[i];
  }
  return out;
}

Qt::Alignment ToQtAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

class LabelMirror : public WidgetMirror {
 public:
  LabelMirror(QtBackend& b, TCustomLabel* c, QWidget* parent) : WidgetMirror(b, c, new QLabel(parent)), label_(c) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLabel*>(widget_.data());
    if (p.empty() || p == "Text") w->setText(LabelText(label_->Caption()));
    if (p.empty() || p == "Alignment") w->setAlignment(ToQtAlignment(label_->Alignment()) | Qt::AlignTop);
    if (p.empty() || p == "WordWrap") w->setWordWrap(label_->WordWrap());
    // Each of these can change the caption's width or the label's place, so the fit is worked out
    // again after the base class has done its part.
    if (p.empty() || p == "Text" || p == "Bounds" || p == "Font" || p == "AutoSize" || p == "Alignment" ||
        p == "WordWrap")
      FitCaption(*w);
  }

 private:
  // A label that sizes itself to its caption is as wide as the caption with the window's font,
  // which the model cannot measure: it grows away from its aligned side (a data-aware text keeps
  // the width it is given).
  void FitCaption(QLabel& w) {
    if (!label_->AutoSize() || label_->WordWrap() || label_->Align() != alNone ||
        dynamic_cast<ui::DataAware*>(label_))
      return;
    // The fit starts from the model's bounds, not from the widget's present ones; otherwise each
    // refresh would widen the label further.
    QRect r(label_->Left(), label_->Top(), label_->Width(), label_->Height());
    const QFontMetrics fm(w.font());
    int needed = 0;
    // A caption of several lines needs the width of its longest line.
    for (const QString& line : w.text().split('\n')) needed = std::max(needed, fm.horizontalAdvance(line));
    if (needed > r.width()) {
      // With left 100, width 50 and a caption 71 wide, more is 21. Right-justified, the left edge
      // moves to 79 and the right edge stays; centred, the edges move by 10 and 11; otherwise the
      // width becomes 71. A caption that fits leaves the bounds alone.
      const int more = needed - r.width();
      const TAlignment a = label_->Alignment();
      if (a == taRightJustify) r.setLeft(r.left() - more);
      else if (a == taCenter) r.adjust(-more / 2, 0, more - more / 2, 0);
      else r.setWidth(needed);
    }
    w.setGeometry(r);
  }
  TCustomLabel* label_;
};

// Takes any TButtonControl, so what belongs to TButton or TBitBtn alone is reached by a
// dynamic_cast and skipped for the others.
class ButtonMirror : public WidgetMirror {
 public:
  ButtonMirror(QtBackend& b, TButtonControl* c, QWidget* parent) : WidgetMirror(b, c, new QPushButton(parent)) {
    QObject::connect(static_cast<QPushButton*>(widget_.data()), &QPushButton::clicked, this,
                     [this] { Act([c = control_] { c->Click(); }); });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QPushButton*>(widget_.data());
    if (p.empty() || p == "Text") w->setText(Q(control_->Caption()));
    if (auto* button = dynamic_cast<TButton*>(control_); button && (p.empty() || p == "Default"))
      w->setDefault(button->Default());
    if (auto* bit = dynamic_cast<TBitBtn*>(control_); bit && (p.empty() || p == "Glyph" || p == "Text" || p == "Hint")) {
      const QIcon glyph = GlyphIcon(*bit->Glyph());
      w->setIcon(glyph);
      // A button with neither picture nor caption would be blank, so it shows its hint. This has
      // to come after the caption is set above, which would overwrite it.
      if (glyph.isNull() && bit->Caption().empty()) w->setText(Q(bit->Hint()));
    }
    if (p.empty() || p == "Text" || p == "Glyph" || p == "Hint" || p == "Font" || p == "Bounds") {
      constexpr int kMargin = 6;  // on each side, the frame included
      // A button 75 wide leaves 63 for its text, and 43 beside an icon 16 wide. The font starts
      // from the model's at each pass, so an earlier fit does not carry over into the next.
      int room = control_->Width() - 2 * kMargin;
      if (!w->icon().isNull()) room -= w->iconSize().width() + 4;
      w->setFont(FittedFont(ToQFont(*control_->Font()), w->text(), room));
    }
  }
};

class CheckBoxMirror : public WidgetMirror {
 public:
  CheckBoxMirror(QtBackend& b, TCustomCheckBox* c, QWidget* parent)
      : WidgetMirror(b, c, new QCheckBox(parent)), box_(c) {
    auto* w = static_cast<QCheckBox*>(widget_.data());
    // clicked comes from a person's click and not from setCheckState, so Refresh does not trigger
    // it. Qt has already moved the tick by then; Toggle lets the model decide the real state,
    // which may include the grey one.
    QObject::connect(w, &QCheckBox::clicked, this, [this] {
      Act([box = box_] { box->Toggle(); }, "Checked");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QCheckBox*>(widget_.data());
    if (p.empty() || p == "Text") w->setText(Q(box_->Caption()));
    if (p.empty() || p == "Checked") {
      w->setTristate(box_->AllowGrayed());
      w->setCheckState(box_->State() == cbChecked   ? Qt::Checked
                       : box_->State() == cbGrayed ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    }
  }

 private:
  TCustomCheckBox* box_;
};

class RadioMirror : public WidgetMirror {
 public:
  RadioMirror(QtBackend& b, TRadioButton* c, QWidget* parent) : WidgetMirror(b, c, new QRadioButton(parent)), radio_(c) {
    auto* w = static_cast<QRadioButton*>(widget_.data());
    w->setAutoExclusive(false);  // the model unticks the others
    // Without auto-exclusion Qt unticks a ticked button that is clicked again. The handler
    // therefore asks the model for true each time instead of passing on the widget's state.
    QObject::connect(w, &QRadioButton::clicked, this, [this] {
      Act([r = radio_] { r->SetChecked(true); }, "Checked");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QRadioButton*>(widget_.data());
    if (p.empty() || p == "Text") w->setText(Q(radio_->Caption()));
    if (p.empty() || p == "Checked") w->setChecked(radio_->Checked());
  }

 private:
  TRadioButton* radio_;
};

class EditMirror : public WidgetMirror {
 public:
  EditMirror(QtBackend& b, TCustomEdit* c, QWidget* parent) : WidgetMirror(b, c, new QLineEdit(parent)), edit_(c) {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    // Keys go through the model; what else changes the text (a paste by mouse) is handed over.
    QObject::connect(w, &QLineEdit::textEdited, this, [this](const QString& text) {
      // textEdited is not sent for setText, so Refresh does not come back here. Text the model
      // already holds is not set again.
      if (S(text) != edit_->Text()) Act([e = edit_, t = S(text)] { e->SetText(t); });
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QLineEdit*>(widget_.data());
    if (p.empty() || p == "Text" || p == "Selection") {
      const QString text = Q(edit_->Text());
      // setText moves the caret, drops the selection and clears the undo history, so it is called
      // only for a real difference.
      if (w->text() != text) w->setText(text);
      const int start = ToQtPos(text, edit_->SelStart());
      const int end = ToQtPos(text, edit_->SelStart() + edit_->SelLength());
      // only the box with the focus shows its selection, so that the focus can be seen
      const TCustomForm* form = GetParentForm(edit_);
      // A negative length puts the caret at the left end: a selection from 2 to 5 with the caret
      // at 2 becomes setSelection(5, -3). A box that is not its form's active control gets just a
      // caret.
      if (end == start || !form || form->ActiveControl() != edit_)
        w->setCursorPosition(start);
      else if (edit_->CaretPos() == edit_->SelStart())
        w->setSelection(end, start - end);
      else
        w->setSelection(start, end - start);
    }
    if (p.empty() || p == "ReadOnly") w->setReadOnly(edit_->ReadOnly());
    if (p.empty() || p == "PasswordChar")
      w->setEchoMode(edit_->PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
  }

 protected:
  // A selection made with the mouse is handed over in one step, caret side included.
  void BeforeKey() override {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    const QString text = w->text();
    const int caret = ToCharPos(text, w->cursorPosition());
    if (!w->hasSelectedText()) {
      // The model is told only when its caret differs or it still has a selection that the widget
      // no longer shows.
      if (edit_->SelLength() != 0 || edit_->SelStart() != caret) edit_->SetSelStart(caret);
      return;
    }
    // The same convention as in Refresh, turned round: dragging from 5 back to 2 leaves the caret
    // at the start and is handed over as SetSelection(5, -3), so that later keys extend the right
    // end.
    const int start = ToCharPos(text, w->selectionStart());
    const int end = ToCharPos(text, w->selectionEnd());
    if (caret == start)
      edit_->SetSelection(end, start - end);
    else
      edit_->SetSelection(start, end - start);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::MouseButtonDblClick) {
      auto* w = static_cast<QLineEdit*>(widget_.data());
      // The model picks the word by its own rules. Returning true keeps the event from the line
      // edit, which would otherwise select a word by Qt's.
      const int at = ToCharPos(w->text(), w->cursorPositionAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
      Act([e = edit_, at] { e->SelectWordAt(at); }, "Selection");
      return true;
    }
    return WidgetMirror::eventFilter(watched, event);
  }

 private:
  TCustomEdit* edit_;
};

// The model's text and the widget's differ in length by one character per line break, so each
// position that passes between them goes through ShownPos or ModelPos.
class MemoMirror : public WidgetMirror {
 public:
  MemoMirror(QtBackend& b, TCustomMemo* c, QWidget* parent)
      : WidgetMirror(b, c, new QPlainTextEdit(parent)), memo_(c) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QPlainTextEdit*>(widget_.data());
    if (p.empty() || p == "Text" || p == "Lines" || p == "Selection") {
      // The widget shows line breaks as one character where the model keeps CR LF.
      const QString text = Q(memo_->Text());
      const QString shown = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      // setPlainText resets the caret and the undo history, so it is skipped while the text is the
      // same.
      if (w->toPlainText() != shown) w->setPlainText(shown);
      QTextCursor cursor = w->textCursor();
      // The anchor is the end of the selection opposite the caret: with start 4 and length 3, a
      // caret at 4 gives anchor 7 and a caret at 7 gives anchor 4.
      const int anchor = ShownPos(text, memo_->CaretPos() == memo_->SelStart() ? memo_->SelStart() + memo_->SelLength()
                                                                                 : memo_->SelStart());
      const int caret = ShownPos(text, memo_->CaretPos());
      // The first call drops any old selection and sets the anchor; the second moves the caret and
      // keeps that anchor. Both are capped at the text's length, because Qt refuses a position
      // beyond the end.
      cursor.setPosition(std::min(anchor, static_cast<int>(shown.size())));
      cursor.setPosition(std::min(caret, static_cast<int>(shown.size())), QTextCursor::KeepAnchor);
      w->setTextCursor(cursor);
    }
    if (p.empty() || p == "ReadOnly") w->setReadOnly(memo_->ReadOnly());
    if (p.empty() || p == "WordWrap")
      w->setLineWrapMode(memo_->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }

 protected:
  void BeforeKey() override {
    auto* w = static_cast<QPlainTextEdit*>(widget_.data());
    const QString text = Q(memo_->Text());
    const QTextCursor cursor = w->textCursor();
    // Positions are mapped through the model's text, so this relies on the widget showing that
    // same text. The length is signed: anchor 7 and caret 4 give SetSelection(7, -3).
    const int anchor = ModelPos(text, cursor.anchor()), caret = ModelPos(text, cursor.position());
    if (anchor == caret)
      memo_->SetSelStart(caret);
    else
      memo_->SetSelection(anchor, caret - anchor);
  }

 private:
  // Character positions of the model's text (CR LF counts two) and of the widget's (one).
  static int ShownPos(const QString& text, int chars) {
    // Takes off one for each line break before the position: in "ab", CR LF, "cd" the model's 4,
    // before the "c", is shown at 3.
    const int qt = ToQtPos(text, chars);
    return qt - static_cast<int>(text.left(qt).count(QStringLiteral("\r\n")));
  }
  static int ModelPos(const QString& text, int shown) {
    // Walks the model's text, taking CR LF as one step: the shown position 3 in "ab", CR LF, "cd"
    // passes "a", "b" and the break, and ends at 4. A position past the end stops at the end.
    int qt = 0;
    for (int seen = 0; qt < text.size() && seen < shown; ++seen)
      qt += text.mid(qt, 2) == QStringLiteral("\r\n") ? 2 : 1;
    return ToCharPos(text, qt);
  }
  TCustomMemo* memo_;
};

class ComboMirror : public WidgetMirror {
 public:
  ComboMirror(QtBackend& b, TCustomComboBox* c, QWidget* parent) : WidgetMirror(b, c, new QComboBox(parent)), combo_(c) {
    auto* w = static_cast<QComboBox*>(widget_.data());
    // activated is sent for a person's choice, also when the same item is chosen again, and not
    // for setCurrentIndex.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
      Act([c = combo_, index] { c->UserSelect(index); }, "ItemIndex");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QComboBox*>(widget_.data());
    // The style comes first because the text further down is written only to an editable box.
    if (p.empty() || p == "Style") w->setEditable(combo_->Style() == csDropDown || combo_->Style() == csSimple);
    if (p.empty() || p == "Items") {
      QSignalBlocker block(w);
      w->clear();
      for (int i = 0; i < combo_->Items()->Count(); ++i) w->addItem(Q(combo_->Items()->Strings(i)));
    }
    // Refilling the list disturbs the current item, so a change of Items also sets the index
    // again. The edit text goes last, since setCurrentIndex puts the item's own text in the box;
    // typed text that matches no item would be lost.
    if (p.empty() || p == "Items" || p == "ItemIndex" || p == "Text") {
      QSignalBlocker block(w);
      w->setCurrentIndex(combo_->ItemIndex());
      if (w->isEditable()) w->setEditText(Q(combo_->Text()));
    }
  }

 protected:
  // Combinations with Alt stay with the widget, such as Alt+Down, which opens the list.
  bool QtKeepsKey(const QKeyEvent& e) const override { return e.modifiers() & Qt::AltModifier; }

 private:
  TCustomComboBox* combo_;
};

class ListBoxMirror : public WidgetMirror {
 public:
  ListBoxMirror(QtBackend& b, TCustomListBox* c, QWidget* parent) : WidgetMirror(b, c, new QListWidget(parent)), list_(c) {
    auto* w = static_cast<QListWidget*>(widget_.data());
    // The row is taken from the item at the moment of the click, and the model works out what
    // becomes selected.
    QObject::connect(w, &QListWidget::itemClicked, this, [this, w](QListWidgetItem* item) {
      Act([l = list_, i = w->row(item)] { l->UserSelect(i); }, "Selected");
    });
  }
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    auto* w = static_cast<QListWidget*>(widget_.data());
    if (p.empty() || p == "MultiSelect")
      w->setSelectionMode(list_->MultiSelect() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (p.empty() || p == "Items") {
      QSignalBlocker block(w);
      w->clear();
      for (int i = 0; i < list_->Items()->Count(); ++i) w->addItem(Q(list_->Items()->Strings(i)));
    }
    // Clearing the list loses both selection and current row, so a change of Items restores them
    // from the model.
    if (p.empty() || p == "Items" || p == "ItemIndex" || p == "Selected") {
      QSignalBlocker block(w);
      for (int i = 0; i < w->count(); ++i) w->item(i)->setSelected(list_->Selected(i));
      // NoUpdate moves the current row without touching the selection set just above; the default
      // would select that row as well. An index of -1 leaves no current row.
      w->setCurrentRow(list_->ItemIndex(), QItemSelectionModel::NoUpdate);
    }
  }

 private:
  TCustomListBox* list_;
};

class GroupBoxMirror : public WidgetMirror {
 public:
  GroupBoxMirror(QtBackend& b, TCustomGroupBox* c, QWidget* parent) : WidgetMirror(b, c, new GroupFrame(parent)) {}
  void Refresh(std::string_view p) override {
    WidgetMirror::Refresh(p);
    // The title is all that has to be passed on: GroupFrame works out the title's place and the
    // frame's line from it at each paint.
    if (p.empty() || p == "Text") static_cast<QGroupBox*>(widget_.data())->setTitle(LabelText(control_->Caption()));
  }
};

// A container or a control of no known kind: a plain area in the control's colour.
class PlainMirror : public WidgetMirror {
 public:
  PlainMirror(QtBackend& b, TControl* c, QWidget* parent) : WidgetMirror(b, c, new QFrame(parent)) {
    // Without this a child widget lets its parent's background show through instead of filling its
    // own area.
    widget_->setAutoFillBackground(true);
  }
};

}  // namespace

// Never returns null, which MirrorOf relies on when it syncs the new mirror at once: the special
// factories are tried first, each giving null for a control it does not know, and PlainMirror
// takes whatever is left.
std::unique_ptr<WidgetMirror> MakeMirror(QtBackend& backend, TControl* control, QWidget* parent) {
  std::unique_ptr<WidgetMirror> m = MakeExtMirror(backend, control, parent);
  if (m) return m;
  if ((m = MakeDateTimeMirror(backend, control, parent))) return m;
  if ((m = MakeViewerMirror(backend, control, parent))) return m;
  // The order matters where one class derives from another. As in the VCL, check boxes and radio
  // buttons are also TButtonControls and a memo is also a TCustomEdit; tested after those, they
  // would show as push buttons or as a single-line box.
  if (auto* c = dynamic_cast<TCustomLabel*>(control))
    m = std::make_unique<LabelMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomCheckBox*>(control))
    m = std::make_unique<CheckBoxMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TRadioButton*>(control))
    m = std::make_unique<RadioMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TButtonControl*>(control))
    m = std::make_unique<ButtonMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomMemo*>(control))
    m = std::make_unique<MemoMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomEdit*>(control))
    m = std::make_unique<EditMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomComboBox*>(control))
    m = std::make_unique<ComboMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomListBox*>(control))
    m = std::make_unique<ListBoxMirror>(backend, c, parent);
  else if (auto* c = dynamic_cast<TCustomGroupBox*>(control))
    m = std::make_unique<GroupBoxMirror>(backend, c, parent);
  else
    m = std::make_unique<PlainMirror>(backend, control, parent);
  return m;
}

}  // namespace ui_qt
