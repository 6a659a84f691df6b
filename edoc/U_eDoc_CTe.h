#pragma once
// The CT-e family of the manager, with its trips: the CT-e and trip tabs' datasets and their
// selection, the TX2 text and its pre-send check, the send in batch or one document per request,
// the answers applied to NORVA_FIS.CTE, resolve, discard, cancel, e-mail, XML export, print and
// preview, the DACTE conference reports and the trip fuelling report. It reaches the Manager eDoc
// through the core and shows its work through its view of the screen.
#include <set>
#include <string>
#include <vector>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/UpdateSQL.h"
#include "U_eDocTipos.h"
#include "U_eDoc_CTeTipos.h"
#include "U_eDoc_Nucleo.h"
#include "integrations/insurance/U_AverbacaoSeguro.h"
#include "report/Items.h"
#include "rtl/Variants.h"

class TeDoc_NFe;
class TStringList;
class TppDBPipeline;
class TppReport;

class TeDoc_CTe : public TComponent {
 public:
  // `vista` may be null: the operations then show nothing.
  TeDoc_CTe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista = nullptr, TeDoc_NFe* nfe = nullptr);
  std::string ClassName() const override { return "TeDoc_CTe"; }

  TNucleoEDoc* const Nucleo;
  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;
  // The NF-e family whose load list the trip CT-e follow (null: none).
  TeDoc_NFe* const FamiliaNFe;

  // ---- datasets -----------------------------------------------------------------------------
  // The CT-e tab's CT-e (key 15) and the trip tab's (key 14), the screen's grids show them, and
  // the selection under key 1.
  TQuery* Q_Cte = nullptr;
  TDataSource* DS_Cte = nullptr;
  TQuery* Q_Viagem = nullptr;
  TDataSource* DS_Viagem = nullptr;
  TQuery* Q_CTeSelecionado = nullptr;
  TUpdateSQL* UPD_Cte = nullptr;
  TUpdateSQL* UPD_Viagem = nullptr;
  // The manifests of the trip of a CT-e row.
  TQuery* Q_ViagemMDFe = nullptr;
  // The CT-e emitter chosen on the manager (entity code; 0 for none): the CT-e voiding starts with it.
  double FEmitente_CTe = 0;

  // ---- selection ------------------------------------------------------------------------------
  // The ticked CT-e of the visible tab under key 1, and Q_CTeSelecionado reopened on them.
  TQuery* selecionarCTe();
  // The ticked rows of the standalone CT-e grid or of the trip grid under key 1 (the caller clears it).
  void selecionarCTeAvulso();
  void selecionarCTeViagem();
  // After a tick in one of the two grids: key 1 rewritten from that grid, and the buttons by the
  // last CT-e of the selection (electronic, paper, issued outside the system).
  void marcarCTeGrade(bool viagem);
  void remarcarSelecaoCTe(TQuery* selecao);
  bool validarSelecaoCTe(const std::string& operacao);
  void verificaSelecaoExportaXMLCTe(TQuery* selecao);
  void verificaSelecaoReenviarEmailCTe(TQuery* selecao);
  // Observations are written to CT-e in typing only.
  void verificarObservacoesCTe(TQuery* selecao);
  // The CT-e of a load's exit notes on the trip tab, shown when it has rows.
  void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
  virtual void Q_CteAfterOpen(TDataSet* DataSet);

  // ---- sending and answers ------------------------------------------------------------------
  void enviarCTeFacade(TQuery* selecao);
  void resolverCTeFacade(TQuery* selecao);
  void enviarLoteCTe(TQuery* selecao);
  // Draws the batch number and writes the batch header into `lote`.
  double gerarLoteCTe(TStringList* lote);
  TRetornoManager consultarCTe(const std::string& chave, double id_cte);
  void aplicarRetornoCTe(const TRetornoManager& ret, bool descartar);
  void gravarXMLCTe(const TRetornoManager& ret);
  void descartarCTe(const std::string& chave);
  TRetornoManager resolverCTe(double id_cte, const std::string& chave);
  void setarFormaEmissaoCTe(TCTe& rec);
  void setarSituacaoCTeProcessamento(double id_cte);
  void setarSituacaoCTeDigitacao(double id_cte);
  void setarSituacaoCTeDenegado(double id_cte);
  void setarSituacaoCTeAutorizado(const TRetornoManager& ret);
  void setarSituacaoCTeCancelado(double id_cte, const std::string& chave_acesso, const std::string& tipo);
  std::string buscarXMLCancelamentoCTe(const std::string& chave);
  void exibirRetornoCTe(const TRetornoManager& ret);
  // The cargo-insurance endorsement after a send, resolve or cancellation and on the "Averbar
  // Seguro" buttons: each CT-e of `Selecao` once, then the pending cancellations of cancelled CT-e;
  // the user's selection under key 1 put back and re-ticked. Errors are logged, not raised.
  TQuery* Q_CtePendenteAverbacaoSeguro = nullptr;
  TQuery* Q_insereAverbacao = nullptr;
  TQuery* Q_ExcluiAverbacao = nullptr;
  void processarAverbacaoSeguroCTe(TQuery* Selecao);
  // `Tentados` (may be null): the CT-e sent in this pass, skipped when they come again.
  void averbarSeguroCTes(TQuery* Lista, std::set<double>* Tentados = nullptr);
  void gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe);
  TQuery* selecionarCTeAverbacaoPendente();
  bool verificarServicoParalisado(const std::string& Resposta);
  // The cancellation event XML of an answer, up to its closing tag; false (Xml empty) when the
  // answer has none.
  bool extrairProcEventoCTe(const std::string& Resposta, std::string& Xml);
  // The category's outside-system flag of a CT-e (0 when none).
  double documentoEmitidoForaSistemaCTe(double IdCTe);
  // "Desfazer Manifestação": the billing of the trip's ticked CT-e undone, each in a transaction
  // of its own; a CT-e of the load `sequencialRomaneio` (0: none chosen) by the load's routine.
  void desfazerFaturamentoCTe(int sequencialRomaneio);
  void desfaturarCTe(int IdViagem, int IdCTe, int sequencialRomaneio);
  // A receivable title of the CT-e has an amount received.
  bool verificarTituloRecebidoCTe(double id_cte);

  // ---- TX2 text and the pre-send check ---------------------------------------------------------
  void gerarTX2CTe(TCTe& rec);
  void gravarTX2CTe(const TCTe& rec);
  // The "emaildestinatario=" line: the billing e-mails of the CT-e's taker.
  void incluirEmailDestinatarioCTe(TCTe& rec);
  // The "emaildestinatario=" line of a CT-e's TX2 lines (`CTe`): the billing e-mails of its taker.
  void incluirEmailDestinatarioCTe(int id_cte, std::vector<std::string>& CTe);
  bool validarTagsCTe(const std::string& ChaveAcesso, double IdCTe);
  static bool validarUF(const std::string& UF);
  TQuery* Q_TagsCTe = nullptr;
  TQuery* Q_TagsCTeVeiculos = nullptr;
  TQuery* Q_TagsCTeDocumentosNF = nullptr;
  TQuery* Q_TagsCTeOutros = nullptr;
  TQuery* Q_TagsCTeComp = nullptr;
  TQuery* Q_TagsCTeCarga = nullptr;
  TQuery* Q_TagsCTeSeguro = nullptr;
  TQuery* Q_TagsCTeChavesAnteriores = nullptr;
  TQuery* Q_TagsCTeMultimodal = nullptr;
  TQuery* Q_TagsCTeEmitenteAnterior = nullptr;
  TQuery* Q_TagsCTeComplemento = nullptr;
  TQuery* Q_TagsCTeComplementoComp = nullptr;
  TQuery* Q_TagsCTeValePedagio = nullptr;
  TQuery* Q_TagsCTeVeiculo = nullptr;
  TQuery* Q_TagsCTeMotorista = nullptr;

  // ---- cancellation -------------------------------------------------------------------------
  TQuery* Q_CancelamentoCTe = nullptr;
  std::string retornoCancelamentoCTe;
  std::string cancJustificativaCTe;  // the justification the running CT-e cancellation sends
  void verificaSelecaoCancelamentoCTe(TQuery* selecao);
  void gerenciaCancelamentoCTe(TQuery* selecao);
  void cancelarCTe(double id_cte);
  std::string validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte);
  void restaurarCTeAutorizado(double id, const Variant& transmissor);

  // ---- follow-up: e-mail, XML export, print and preview ---------------------------------------
  // Each selected CT-e to the billing addresses of the party its taker role names.
  void gerenciaReenvioEmailsCte(TQuery* selecao);
  void reenviarEmailCTe(const std::string& chave, const std::string& destinatario, const std::string& numero,
                        double id_entidade);
  void exportarXMLCTe(const std::string& chave, const std::string& pasta);
  void imprimirCTe();
  // The Manager's PDFs merged and opened, then the conference reports of the CT-e it cannot print.
  void previewCTe();

  // ---- the DACTE conference reports (issued CT-e under key 5, manual ones under key 25) --------
  TQuery* Q_DacteConferencia = nullptr;
  TQuery* Q_DacteDocumentos = nullptr;
  TQuery* Q_DacteServicos = nullptr;
  TQuery* Q_DacteTransportador = nullptr;  // the vehicles of the CT-e at hand
  TppDBPipeline* ppDacteConferencia = nullptr;
  TppDBPipeline* ppDacteDocumentos = nullptr;
  TppDBPipeline* ppDacteServicos = nullptr;
  TppDBPipeline* ppDacteTransportador = nullptr;
  TppReport* DacteConferencia = nullptr;
  TppReport* ppRCT = nullptr;
  // What the bands show.
  struct ConferenciaCTe {
    bool logoVisivel = true;
    int logoTag = 0;
    std::string logo;  // the company logo's bytes once loaded
    std::string paginaTexto;
    bool cnpjEmitenteVisivel = false, descricaoDocumentoVisivel = false, chaveVisivel = false;
  } conferenciaCTe;
  // Module-wide count of the conference report's CT-e headers printed in one run.
  static int contadorPaginaCTe;
  // The header band, the document band, the dataset's formats.
  void ppHeaderBand1BeforePrint(TObject* Sender);
  void ppDetailBand6BeforePrint(TObject* Sender);
  // The detail band: the vehicles of the conference row's CT-e.
  void ppDetailBand4BeforePrint(TObject* Sender);
  virtual void Q_DacteConferenciaAfterOpen(TDataSet* DataSet);

  // ---- the trip fuelling report -----------------------------------------------------------------
  TQuery* Q_AbastecimentoViagem = nullptr;
  TDataSource* DS_AbastecimentoViagem = nullptr;
  TppDBPipeline* ppDBAbastecimentoViagem = nullptr;
  TppReport* ppRViagemAbastecimento = nullptr;
  report::Image* ppImageLogo = nullptr;
  report::Shape* ppLineDivisao = nullptr;
  void previewAbastecimentoViagem(bool p_imprimir);
  virtual void ppRViagemAbastecimentoBeforePrint(TObject* Sender);
  virtual void ppDetailBand12BeforePrint(TObject* Sender);

 private:
  void CriaConsultasCTe();
  void CriaConsultasTX2CTe();
  void CriaConsultasCancelamentoCTe();
  void CriaRelatoriosConferenciaCTe();
  void CriaConsultasAbastecimento();
};
