#pragma once
// Menus of the model as Qt menus, built afresh each time they are shown or change.
class QMenu;
class QMenuBar;
class QWidget;
class TMenuItem;
class TPopupMenu;

namespace ui_qt {

class QtBackend;

// Fills `bar` with the top items of a main menu.
void FillMenuBar(QtBackend& backend, QMenuBar& bar, TMenuItem* root);
// Opens a popup menu at the mouse (the model has run its OnPopup); returns after the choice.
void ShowPopupMenu(QtBackend& backend, TPopupMenu* menu, QWidget* over);

}  // namespace ui_qt
