#pragma once
// The CF-e SAT commands of norva-pdv ("sat-..."), on the manager's point-of-sale family.
#include <string>
#include <vector>

class TeDoc_NFCe;
class TRichEdit;

inline const char* const kUsoSAT =
    "  sat-envia CUPOM [FORMA] | sat-reenvia CUPOM [FORMA] | sat-consulta CUPOM\n"
    "  sat-cancela CUPOM USUARIO JUSTIFICATIVA...        CancelarCFe with the coupon's key\n"
    "  sat-imprime PDV CHAVE                             ImprimirCFE on the terminal's print form\n";

// Runs a "sat-..." command; what it returns, for the RESULT line.
std::string ExecutaSAT(TeDoc_NFCe& nfce, TRichEdit* fita, const std::vector<std::string>& p);
