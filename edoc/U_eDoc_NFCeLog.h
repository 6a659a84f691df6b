#pragma once
// The coupon's log as the point of sale keeps it: the rich text its log box saves, read back into
// a box line by line with each line's colour and weight.
#include <string>

#include "ui/ComCtrls.h"

namespace edoc {

// Adds to `caixa` the lines of `texto`: rich text as TCustomRichEdit::RtfText writes it, or plain
// text (one line a line).
void CarregarLogRtf(TRichEdit* caixa, const std::string& texto);
// Adds the lines of `origem` to `caixa`, each with its colour and style.
void AcrescentarLinhas(TRichEdit* caixa, TRichEdit* origem);

}  // namespace edoc
