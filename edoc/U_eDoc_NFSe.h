#pragma once
// The NFS-e family of the manager: the service invoices of the NFS-e tab, the RPS text, the send,
// resolve and discard at the Manager eDoc, the answers applied to the invoices, the e-mail, the
// cancellation request and the XML export. It reaches the Manager eDoc through the core and shows
// its work through its view of the screen.
#include <string>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/UpdateSQL.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Nucleo.h"

class TStringList;
class TppDBPipeline;
class TppReport;

class TeDoc_NFe;

class TeDoc_NFSe : public TComponent {
 public:
  // `vista` may be null: the operations then show nothing.
  // `nfe` is the NF-e family, whose notes and setters the NFS-e share.
  TeDoc_NFSe(TComponent* AOwner, TNucleoEDoc* nucleo, TeDoc_NFe* nfe, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_NFSe"; }

  TNucleoEDoc* const Nucleo;
  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;
  TeDoc_NFe* const FamiliaNFe;

  // ---- datasets -----------------------------------------------------------------------------
  // The NFS-e tab's invoices (the screen's grid shows them).
  TQuery* Q_NFSe = nullptr;
  TDataSource* DS_NFSe = nullptr;
  // ---- cancellation and XML export ---------------------------------------------------------
  // The cancellation request of the NFS-e of Q_cancelamento; the result is "C" only when the
  // Manager's consultation then reports the NFS-e cancelled, else the situation it reports.
  // `respondeu` is set once the Manager answered the request.
  TRetornoManager cancelarNFSeManager(double id_nota, bool& respondeu);
  // The NFS-e's XML, exported by the Manager and fetched from its own address, into `pasta` as
  // its number + ".xml".
  void exportarXMLNFSe(const std::string& pasta, double id);
  // ---- selection, RPS text, sending, resolve, discard, e-mail -----------------------------------
  static const char* const kCamposConsultaNFSe;
  TUpdateSQL* UPD_NFSe = nullptr;
  TQuery* Q_NFSeDadosImpressao = nullptr;
  TQuery* Q_TagsNFSe = nullptr;
  TQuery* Q_TagsNFSeBirigui = nullptr;
  TQuery* Q_TagsNFSeFaturas = nullptr;
  TQuery* Q_TagsNFSeServicos = nullptr;
  // The ticked NFS-e under key 1, and the selected-invoice dataset reopened on them.
  TQuery* selecionarNFSe();
  virtual void Q_NFSeAfterOpen(TDataSet* DataSet);
  // The company of the connection is in the municipal layout (its city is "BIRIGUI").
  bool municipioVarianteNFSe();
  // The company's city, as the NFS-e requests name it.
  std::string cidadeNFSe();
  void enviarNFSeFacade(TQuery* selecao);
  void enviarLoteNFSe(TQuery* selecao);
  // Copies the invoice's number, series and key from the database into the grid and the selection.
  void atualizarNumeracaoNFSe(TQuery* selecao, int id);
  // The NFS-e key dialog for one NFS-e number.
  void informarChaveNFSe(const std::string& numero);
  void resolverNFSeFacade(TQuery* selecao);
  void gerarNFSe(TNFe& NFe);
  void incluirImpressoraNFSe(TStringList* lista);
  // The NFS-e's e-mail lines of the TX2: the customer's and the carrier's billing addresses.
  void incluirEmailNFSe(TNFe& NFe);
  TRetornoManager lerRetornoNFSe(const std::string& linha);
  void aplicarRetornoNFSe(const TRetornoManager& ret);
  // GET of the NFS-e consultation with `filtro` ("handle=...", "idintegracao=..."); `visao` is the
  // spelling of the view parameter the request uses.
  std::string consultarNFSe(const std::string& filtro, const std::string& visao);
  std::string consultarRPSNFSe(const std::string& numero, const std::string& serie);
  std::string buscarHandleNFSe(int id);
  void descartarNFSe(int id);
  void enviarEmailNFSe(int id, const std::string& nome, const std::string& numero, double entidade);
  void gerenciaReenvioemailsNFSe(TQuery* selecao);
  void verificaSelecaoReenviarEmailNFSe(TQuery* selecao);

  // ---- the conference report of NFS-e listed under key 5 --------------------------------------
  // Built over the DANFE's duplicates (`fatura`) and items (`item`), the NF-e family's.
  void CriaRelatorioConferenciaNFSe(TQuery* fatura, TppDBPipeline* ppFatura, TQuery* item, TppDBPipeline* ppItem);
  TQuery* Q_DanfeConferenciaNFSe = nullptr;
  TppDBPipeline* ppDanfeConferenciaNFSe = nullptr;
  TppReport* RelatorioNFSe = nullptr;
  // The report's bands: the current NFS-e's duplicates and its items reopened.
  void ppGroupHeaderBand9BeforePrint(TObject* Sender);
  void ppDetailBand19BeforePrint(TObject* Sender);

 private:
  TQuery* Q_DanfeConferenciaFatura = nullptr;
  TQuery* Q_DanfeConferenciaItem = nullptr;
  void CriaConsultasNFSe();
  void CriaConsultasTX2NFSe();
};
