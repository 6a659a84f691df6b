#include "C_TeclaEnter.h"

#include "StdCtrls.h"

namespace framework {

namespace {
constexpr char32_t Enter = 13;
}

void TrataEnter(TCustomForm& Form, char32_t& Key, EnterNoMemo Memo) {
  if (Key != Enter) return;
  TWinControl* active = Form.ActiveControl();
  if (Memo == EnterNoMemo::QuebraLinha && dynamic_cast<TCustomMemo*>(active)) return;
  Key = 0;
  Form.SelectNext(active, true, true);
}

void TrataEnterFilter5(TCustomForm& Form, char32_t& Key) {
  if (Key != Enter) return;
  TWinControl* active = Form.ActiveControl();
  if (!active) return;
  Key = 0;
  try {
    Form.SelectNext(active, true, true);
  } catch (const Exception&) {
  }
}

}  // namespace framework
