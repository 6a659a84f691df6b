/*
 * Builds a speed button through framework::CriaBotao and gives it the bar's flat look; the font is
 * changed only when there is a caption.
 */
#include "C_BotaoBarra.h"

#include "framework/C_Componentes.h"

namespace printing {

TSpeedButton* CriaBotaoBarra(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                             const std::string& Caption, const std::string& Hint) {
  TSpeedButton* b = framework::CriaBotao(Owner, Parent, Name, Caption, Hint);
  b->SetFlat(true);
  if (!Caption.empty()) {
    b->Font()->SetColor(clNavy);
    b->Font()->SetStyle(fsBold);
  }
  return b;
}

}  // namespace printing
