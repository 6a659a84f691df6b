#include "C_TeclaEnter.h"

#include "ui/DBGrids.h"
#include "ui/StdCtrls.h"

namespace framework {

namespace {

constexpr char32_t Enter = 13;

// Enter in a data grid: the next column, from the last back to the first; the grid gets the key.
bool ColunaSeguinte(TWinControl* active) {
  auto* grid = dynamic_cast<TDBGrid*>(active);
  if (!grid) return false;
  int n = grid->ColumnCount();
  if (n > 0) grid->SetSelectedIndex(grid->SelectedIndex() + 1 < n ? grid->SelectedIndex() + 1 : 0);
  return true;
}

}  // namespace

void TrataEnter(TCustomForm& Form, char32_t& Key, EnterNoMemo Memo) {
  if (Key != Enter) return;
  TWinControl* active = Form.ActiveControl();
  if (ColunaSeguinte(active)) return;
  if (Memo == EnterNoMemo::QuebraLinha && dynamic_cast<TCustomMemo*>(active)) return;
  Key = 0;
  Form.SelectNext(active, true, true);
}

void TrataEnterFilter5(TCustomForm& Form, char32_t& Key) {
  if (Key != Enter) return;
  TWinControl* active = Form.ActiveControl();
  if (!active || ColunaSeguinte(active)) return;
  Key = 0;
  try {
    Form.SelectNext(active, true, true);
  } catch (const Exception&) {
  }
}

}  // namespace framework
