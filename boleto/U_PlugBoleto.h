#pragma once
// The client of the slip-registration service PlugBoleto: registers receivable titles, reads their
// situation, asks for their printed slips and stores or prints the PDFs. Every operation makes the
// HTTP clients it needs; the bodies come from the field mapping (U_DeDadosParaJSON).
#include <memory>
#include <string>

#include "net/IdHTTP.h"
#include "ui/Graphics.h"

class TDataSet;
class TCustomRichEdit;

// The installation's settings of the service, read from the environment each time:
//   NORVA_PLUGBOLETO_URL            scheme and host of the API (prefix of /api/v1/boletos...)
//   NORVA_PLUGBOLETO_URL_IMPRESSAO  scheme and host of the finished print batches (the API's when unset)
//   NORVA_PLUGBOLETO_CNPJ_SH        the software house's CNPJ   (header "cnpj-sh")
//   NORVA_PLUGBOLETO_TOKEN_SH       the software house's token  (header "token-sh"; never logged)
//   NORVA_PLUGBOLETO_CNPJ_CEDENTE   the assignor's CNPJ         (header "cnpj-cedente")
struct TConfiguracaoPlugBoleto {
  std::string Url;
  std::string UrlImpressao;
  std::string CnpjSH;
  std::string TokenSH;
  std::string CnpjCedente;
  // Raises an exception naming the first setting missing.
  static TConfiguracaoPlugBoleto Ler();
};

// One slip PDF on its way into NORVA_FIN.TITULO_RECEBER_BOLETO.
struct TDadosBoleto {
  double sequencialTitulo = 0;
  double valorBoleto = 0;
  std::string nomeArquivo;
  std::string origem;
  std::string justificativa;
  std::string arquivoBoleto;  // the PDF's bytes
};

void IncluirBoletosPlugBoleto(TDataSet* Titulos, TDataSet* Observacoes, TCustomRichEdit* Log);
void ConsultarBoletosPlugBoleto(TDataSet* Titulos, const std::string& Modulo, const std::string& Tela,
                                const std::string& Justificativa);
void ImprimirLotePlugBoleto(TDataSet* Titulos, const std::string& Acao, TCustomRichEdit* Log, const std::string& Pasta);

// A client with the content type and the three headers of the settings.
std::unique_ptr<TIdHTTP> criarClienteHTTPPlugBoleto(const TConfiguracaoPlugBoleto& Configuracao);
bool situacaoPermiteImpressao(const std::string& Situacao);
void gravarBoletoPlugBoleto(const TDadosBoleto& Dados, const std::string& Modulo, const std::string& Justificativa);
void exibirLogPlugBoleto(TCustomRichEdit* Log, const std::string& Texto, TColor Cor);

namespace plugboleto {
// How many times, and how far apart, a print batch is fetched until it is a PDF.
constexpr int kTentativasDownload = 8;
constexpr int kIntervaloDownloadMs = 1000;
// The print batch's file name.
inline constexpr const char* kArquivoLote = "VENDRALIPlugBoleto.pdf";
// An id or protocol as it may stand in a file name or a path: letters, digits, "-" and "_".
bool IdentificadorSeguro(const std::string& Texto);
}  // namespace plugboleto
