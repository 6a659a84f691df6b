#pragma once
// Enter in the framework's forms (key preview on): in a data grid it moves to the next column,
// from the last back to the first; elsewhere it is swallowed and the focus moves to the next
// control in tab order.
#include "ui/Forms.h"

namespace framework {

enum class EnterNoMemo {
  QuebraLinha,   // a memo receives the line break
  ProximoCampo,  // memos are treated like other controls
};

void TrataEnter(TCustomForm& Form, char32_t& Key, EnterNoMemo Memo);
// The parameter-dialog variant: nothing without a focused control, focus failures ignored.
void TrataEnterFilter5(TCustomForm& Form, char32_t& Key);

}  // namespace framework
