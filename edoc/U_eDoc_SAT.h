#pragma once
// The CF-e SAT operations of the manager's point-of-sale family: send, resend (reconciling with
// the device first) and cancel a coupon through its terminal's SAT device. They frame the TSAT
// calls with the coupon's situation, the tape log and, for the cancellation, a transaction that
// holds only the coupon's writes.
#include <string>

#include "U_eDocTipos.h"
#include "U_eDoc_NFCe.h"

class TRichEdit;

class TeDoc_SAT {
 public:
  explicit TeDoc_SAT(TeDoc_NFCe& nfce) : NFCe(nfce) {}

  // Only a coupon in typing is sent; every failure ends in the log and in descricaoRetorno.
  TRetornoManager EnviarCFeSAT(double id_Cupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                               TTipoEnvioNFCe TipoEnvio);
  bool ReenviarCFe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                   const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
  // An error ends in an error box and a silent abort.
  void CancelarCFe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                   TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);

  TeDoc_NFCe& NFCe;

 private:
  void log(const std::string& texto, TRichEdit* mmFita, double id);
  std::string situacaoCupom(double id);
};
