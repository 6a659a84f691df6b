#pragma once
// What the point of sale's send and follow-up share: the log's separator, the Manager's path of a
// kind, and the access key as it may go into an address or a file name.
#include <exception>
#include <string>

#include "U_eDoc_NFCe.h"
#include "U_eDocCaminhos.h"

namespace edoc::nfce {

inline const std::string kSeparador(40, '-');

// The fields of a point-of-sale consult, in the order the answer parser reads them.
inline constexpr const char* kCamposConsulta =
    "Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
    "nprotcanc,xmldestinatario";

// The Manager's NFC-e root for an NFC-e, its NF-e root for any other kind.
inline std::string Raiz(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? caminhos::kNFCeRaiz : caminhos::kNFeRaiz; }

// The trimmed key; "Atenção! Chave de acesso inválida: ..." when it is no access key.
std::string Chave(const std::string& chave);
// The same, but an empty key stays empty: the Manager is asked with it as the coupon has it.
std::string ChaveOuVazia(const std::string& chave);

}  // namespace edoc::nfce

// Holds the coupon's log back while a send runs (TeDoc_NFCe::adiaLog_).
class TeDoc_NFCe::AdiamentoLog {
 public:
  explicit AdiamentoLog(TeDoc_NFCe& nfce) : nfce_(nfce) { nfce_.adiaLog_ = true; }
  // what is still pending when the send is cut short (an abort) is stored as it stands
  ~AdiamentoLog() {
    nfce_.adiaLog_ = false;
    try {
      nfce_.gravarLogPendente();
    } catch (const std::exception&) {
    }
  }
  // the send's end: stored, or its error raised
  void Fim() {
    nfce_.adiaLog_ = false;
    nfce_.gravarLogPendente();
  }

 private:
  TeDoc_NFCe& nfce_;
};
