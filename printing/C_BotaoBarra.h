#pragma once
// The tool-bar buttons of the printing screens: flat, navy bold caption under the glyph.
#include <string>

#include "ui/Buttons.h"
#include "ui/Controls.h"

namespace printing {

TSpeedButton* CriaBotaoBarra(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                             const std::string& Caption, const std::string& Hint);

}  // namespace printing
