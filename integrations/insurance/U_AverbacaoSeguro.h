#pragma once
// The cargo-insurance endorsement of one CT-e with the insurer of its insurance row (responsibility
// 4) through the insurer's SOAP service: the CT-e's XML and the insurer's settings read, the XML
// sent, the insurer's XML reply turned into a result. Nothing is written here: the manager stores
// and logs the outcome.
#include <memory>
#include <string>

#include "U_AverbacaoSeguroATM.h"
#include "soap/HTTPRIO.h"

enum TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TEnvioAverbacao {
  bool utilizaWebService = false;
  std::string usuario, senha, codAtm, xmlCte, xmlCteCancel;
  int retorno = -1;  // 1 web service used, 0 not used, -1 no qualifying insurance row
};

struct TXMLAverbacao {
  std::string XML, NumDoc, SerieDoc, FilialDoc, CNPJEmissor, DataAverbacao, HoraAverbacao, ProtocoloAverbacao,
      CodigoErro, ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
  TTipoRetorno tipoRetorno = trErroAverbacao;
};

// Operation 0 endorses, 1 cancels the endorsement. Transport failures, faults and a reply that is not
// the insurer's XML raise; the error texts never hold the insurer's password.
TXMLAverbacao AverbarSeguroCTe(int Operacao, double IdCTe);
TEnvioAverbacao LerEnvioAverbacao(double IdCTe);
// `Cancelamento`: the reply answers a cancellation, whose "001" (already done) is not an endorsement.
TXMLAverbacao InterpretarRetornoAverbacao(const std::string& Retorno, bool Cancelamento = false);
// The insurer's port at `Addr` (empty: the service address, the setting NORVA_AVERBACAO_URL). The
// description-driven proxy (`UseWSDL`) is not built and raises saying so.
std::shared_ptr<U_AverbacaoSeguroATM::ATMWebSvrPortType> ObterServicoAverbacao(bool UseWSDL = false,
                                                                              const std::string& Addr = {},
                                                                              soap::THTTPRIO* HTTPRIO = nullptr);
// The insurer's service address: NORVA_AVERBACAO_URL, else the built-in one.
std::string EnderecoServicoAverbacao();
