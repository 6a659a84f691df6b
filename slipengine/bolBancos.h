#pragma once
// The engine's own bank classes: the closed table of the 27 banks, and the slip-box formatting of
// each (written where banks share a rule, once for all of them).
#include <array>
#include <string>

#include "bolRegraBanco.h"

class TbolTitulo;

// In registration order.
const std::array<const TbolRegraBanco*, 27>& RegrasBancos();

// Two digits of the year of the title's document (bank 237 with correspondent 422); an unset
// document date raises.
std::string AnoDocumento237(const TbolTitulo& ATitulo);

namespace bolFormatacao {

using TFormatacao = void(const TbolTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                         std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco);

TFormatacao F001, F004, F021, F033, F104, F212, F224, F237, F275, F329, F341, F347, F356, F399, F409, F422,
    F453, F457, F479, F604, F643, F653, F707, F745, F748, F756;

}  // namespace bolFormatacao
