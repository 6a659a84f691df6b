/*
 * Copies a tree of model menu items into Qt actions and submenus, for a form's menu bar and for
 * popup menus. Captions, ticks and enabled states are read once while the menu is built, so a
 * later change in the model shows only after another build. A chosen action goes back through the
 * backend's Act, which runs the item's Click; the action holds a plain pointer to the item, so the
 * item has to outlive it.
 */
#include "MenuMirror.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include "ui/Menus.h"

#include "Convert.h"
#include "QtBackend.h"

namespace ui_qt {

namespace {

QKeySequence KeysOf(TShortCut shortCut) {
  return shortCut ? QKeySequence(Q(ShortCutToText(shortCut))) : QKeySequence();
}

void FillMenu(QtBackend& backend, QMenu& menu, TMenuItem* parent) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    // An item with children becomes a submenu and gets no triggered handler, so opening it does
    // not run its own Click.
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(Q(item->Caption()));
      sub->setEnabled(item->Enabled());
      FillMenu(backend, *sub, item);
      continue;
    }
    QAction* action = menu.addAction(Q(item->Caption()));
    action->setEnabled(item->Enabled());
    // Only a ticked item is made checkable. An unticked one therefore cannot tick itself when
    // chosen; a new tick comes from the model at the next build.
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    // Shown only: the model dispatches shortcuts itself from the key route.
    action->setShortcut(KeysOf(item->ShortCut()));
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setStatusTip(Q(item->Hint()));
    QObject::connect(action, &QAction::triggered, &menu, [&backend, item] { backend.Act(item, [item] { item->Click(); }); });
  }
}

}  // namespace

void FillMenuBar(QtBackend& backend, QMenuBar& bar, TMenuItem* root) {
  bar.clear();
  // A null root leaves the bar empty, since it was cleared first.
  for (int i = 0; root && i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!item->Visible()) continue;
    if (item->Count() == 0) {
      QAction* action = bar.addAction(Q(item->Caption()));
      action->setEnabled(item->Enabled());
      QObject::connect(action, &QAction::triggered, &bar, [&backend, item] { backend.Act(item, [item] { item->Click(); }); });
      continue;
    }
    QMenu* menu = bar.addMenu(Q(item->Caption()));
    menu->setEnabled(item->Enabled());
    FillMenu(backend, *menu, item);
  }
}

void ShowPopupMenu(QtBackend& backend, TPopupMenu* popup, QWidget* over) {
  QMenu menu(over);
  FillMenu(backend, menu, popup->Items());
  // exec runs its own event loop until the menu closes, so the menu can live on the stack. A menu
  // with nothing but separators counts as empty and is not opened.
  if (!menu.isEmpty()) menu.exec(QCursor::pos());
}

}  // namespace ui_qt
