#pragma once
// The MDF-e family of the manager: the manifests of the MDF-e tab and their selection, the TX2
// text, the send in batch, the answers applied to the manifests, resolve, cancel, close, another
// driver, e-mail, XML export and the merged preview. It reaches the Manager eDoc through the core;
// it shows its work through its view of the screen.
#include <memory>
#include <string>
#include <vector>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/UpdateSQL.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Nucleo.h"
#include "rtl/Variants.h"

class TStringList;

class TeDoc_MDFe : public TComponent {
 public:
  // `vista` may be null: the operations then show nothing.
  TeDoc_MDFe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_MDFe"; }

  TNucleoEDoc* const Nucleo;
  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;

  // ---- datasets -----------------------------------------------------------------------------
  // The MDF-e tab's manifests (the screen's grid shows them) and the selection under key 1.
  TQuery* Q_MDFe = nullptr;
  TDataSource* DS_MDFe = nullptr;
  TQuery* Q_MDFeSelecionado = nullptr;
  TUpdateSQL* UPD_MDFe = nullptr;

  // ---- the entry and the service status -----------------------------------------------------
  // The released manifests listed under key 16 opened, the connection pointed at the first one's
  // emitter; false (after a warning) when none is listed.
  bool abrirMDFe();
  void consultarStatusServicoMDFe();

  // ---- selection ------------------------------------------------------------------------------
  // The ticked manifests under key 1, and Q_MDFeSelecionado reopened on them.
  TQuery* selecionarMDFe();
  void remarcarSelecaoMDFe(TQuery* query);
  bool validarSelecaoMDFe(const std::string& operacao);
  void verificaSelecaoExportaXMLMDFe(TQuery* selecao);
  void verificaSelecaoCancelamentoMDFe(TQuery* selecao);
  void verificaSelecaoReenviarEmailMDFe(TQuery* selecao);
  void verificaSelecaoObservacaoMDFe(TQuery* selecao);

  // ---- answers applied to the manifests ----------------------------------------------
  static const char* const kCamposConsultaMDFe;
  void consultarMDFe(const std::string& chave, TRetornoManager& ret, double id_mdfe);
  bool empresaModeloMDFe(double id_mdfe, double& codigo_empresa, std::string& modelo);
  // The same for the company and model of one manifest; 01/01/2021 when it does not exist.
  Variant retornarVigenciaNotaTecnicaMDFe(const std::string& CodigoNota, double Versao, double IdMDFe);
  // In force: the date lies after 01/01/2021 and not after the server's date and time.
  bool notaTecnicaVigente(const std::string& CodigoNota, double Versao, double IdMDFe);
  void setarFormaEmissaoMDFe(TMDFe& rec);
  void setarSituacaoMDFeProcessamento(double id_mdfe);
  // The manifest into processing only from situation `de` ("D" typing, "A" authorised), in one
  // conditional update: false when it was not there (another station took it first).
  bool marcarMDFeProcessamento(double id_mdfe, const char* de);
  void setarSituacaoMDFeAutorizado(const TRetornoManager& ret);
  void setarSituacaoMDFeDenegado(double id_mdfe);
  void setarSituacaoMDFeDigitacao(double id_mdfe);
  void setarSituacaoMDFeCancelado(double id_mdfe, const std::string& chave_acesso);
  void setarSituacaoMDFeEncerrado(const TRetornoManager& ret);
  std::string buscarXMLCancelamentoMDFe(const std::string& chave);
  void gravarXMLMDFe(const TRetornoManager& ret);
  void descartarMDFe(const std::string& chave);
  void aplicarRetornoMDFe(const TRetornoManager& ret, bool resolvendo);
  void exibirRetornoMDFe(const TRetornoManager& ret);
  // ---- sending ----------------------------------------------------------------------------------
  void enviarMDFe(TQuery* selecao);
  void enviarLoteMDFe(TQuery* selecao, TRetornoManager& result);
  // Refuses (warning and abort) a selected manifest whose load has an invoice that is not
  // authorised, cancelled or in contingency.
  void verificarNotasCargaMDFe(TQuery* selecao);
  // Points the connection at the selection's emitter; a selection of several emitters or
  // companies is refused.
  void configurarParametrosMDFe(TQuery* selecao);
  // Points the connection at the emitter of one manifest (the company's own number when the
  // manifest has none).
  void configurarParametrosMDFe(double id_mdfe);
  // Without `gravar` the text stays in rec, for the batch's gravarTX2MDFe of all its texts.
  void gerarTX2MDFe(TMDFe& rec, double idLote, bool gravar = true);
  void gravarTX2MDFe(const TMDFe& rec);
  // The texts of a batch, stored in one transaction; a failure there is ignored, as for one text.
  void gravarTX2MDFe(const std::vector<TMDFe>& registros);
  void incluirCIOTTX2(TMDFe& rec, TStringList* lista);
  void incluirContratanteTX2(TMDFe& rec, TStringList* lista);
  void incluirSeguroTX2(TMDFe& rec, TStringList* lista);
  bool notaTecnica2021001Vigente(double IdMDFe);
  // The texts of one batch are built while one of these lives.
  using LoteTX2MDFe = TNucleoEDoc::LoteTX2;

  TQuery* Q_TagsMDFe = nullptr;
  TQuery* Q_TagsMDFeMunicipioCarregamento = nullptr;
  TQuery* Q_TagsMDFePercurso = nullptr;
  TQuery* Q_TagsMunicipioDescarga = nullptr;
  TQuery* Q_TagsMDFeCTe = nullptr;
  TQuery* Q_TagsMDFeCT = nullptr;
  // The kinds of document each unloading municipality of a manifest has.
  TQuery* Q_TiposDocumentoDescarga = nullptr;
  // Which sections of a manifest's text have rows.
  TQuery* Q_SecoesMDFe = nullptr;
  TQuery* Q_TagsMDFeNFe = nullptr;
  TQuery* Q_TagsMDFeNF = nullptr;
  TQuery* Q_TagsMDFeLacre = nullptr;
  TQuery* Q_TagsMDFeModalRodoviario = nullptr;
  TQuery* Q_TagsMDFeCiotRodoviario = nullptr;
  TQuery* Q_TagsMDFeCondutor = nullptr;
  TQuery* Q_TagsMDFeReboque = nullptr;
  TQuery* Q_TagsMDFeValePedagio = nullptr;
  TQuery* Q_TagsMDFeContratante = nullptr;
  TQuery* Q_TagsMDFeSeguro = nullptr;
  TQuery* Q_TagsMDFeAverbacao = nullptr;
  TQuery* Q_TagsMDFeInfPag = nullptr;
  TQuery* Q_TagsMDFeComp = nullptr;
  TQuery* Q_TagsMDFeInfPrazo = nullptr;

  // ---- follow-up: resolve, cancel, close, driver, e-mail, XML export, preview -------------
  TQuery* Q_CancelamentoMDFe = nullptr;
  TQuery* Q_EncerramentoMDFe = nullptr;
  TQuery* Q_DadosCondutorMDFe = nullptr;
  TQuery* Q_MDFeEmail = nullptr;
  std::string retornoCancelamentoMDFe;
  void resolverMDFe(TQuery* selecao);
  void resolverDocumentoMDFe(double id, const std::string& chave, TRetornoManager& ret);
  void gerenciaCancelamentoMDFe(TQuery* selecao);
  void cancelarDocumentoMDFe(double id);
  std::string validaRetornoCancelamentoMDFe(const std::string& retorno, double id_mdfe);
  // Back to authorised, with the user who sent it, after a refused cancellation.
  void RestauraAutorizada(double id, const Variant& transmissor);
  // Takes out the last driver of CPF `cpf` written on manifest `id`.
  void RetiraCondutor(double id, const std::string& cpf);
  void gerenciaEncerramentoMDFe(TQuery* selecao);
  void encerrarDocumentoMDFe(double id);
  void incluirCondutorMDFe();
  Variant pesquisarCondutor();
  void gravarCondutorMDFe(TQuery* condutor, double id);
  // The driver-inclusion event of manifest `id` (its event dataset open) for `nome` and `cpf`:
  // the Manager's answer, a failed request raised in words.
  std::string postarInclusaoCondutorMDFe(const std::string& chave, const std::string& nome, const std::string& cpf);
  // Resolve's repair of a manifest the Manager holds authorised: a driver written by an inclusion
  // whose answer never came back is registered again (or found registered), or taken out when
  // the Manager refuses it.
  void repararCondutoresMDFe(double id, const std::string& chave);
  void gerenciaReenvioEmailsMDFe(TQuery* selecao);
  void reenviarEmailMDFe(const std::string& chave, double id, const std::string& numero);
  void exportarXMLMDFe(const std::string& chave, const std::string& pasta);
  // Print jobs of the selection on the Manager's printer.
  void imprimirMDFe();
  void previewMDFe();
  // The manifests of a load's master load and of a trip CT-e on the MDF-e tab, shown when there are any.
  void verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem);
  void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
  TQuery* Q_VerificaFatVia_MDFe = nullptr;
  // The MDF-e variants of the selection buttons: every row of the grid ticked with `valor` (the
  // dataset opened again first), or each row's tick flipped.
  void marcarTodosMDFe(int valor);
  void inverterSelecaoMDFe();
  virtual void Q_MDFeAfterOpen(TDataSet* DataSet);
  // The last MDF-e status answer reported an expired certificate.
  bool certificadoVencidoMDFe = false;

 private:
  void CriaConsultasMDFe();
  void CriaConsultasTX2MDFe();
  void CriaConsultasMDFeEventos();
  static std::string SqlReboques();
  // ---- technical notes while one manifest's TX2 is built ---------------------------------------
  // Its groups ask for the notes of the same manifest several times: its company and model, the
  // server's date and each note's validity are read once per text.
  struct VigenciasTX2 {
    double idMDFe = 0;
    bool lido = false;  // the manifest's company and model
    bool achado = false;
    double empresa = 0;
    std::string modelo;
    double hoje = -1;  // the server's date, once read
    std::vector<std::pair<std::pair<std::string, double>, Variant>> notas;
  };
  VigenciasTX2* vigenciasTX2_ = nullptr;
  std::unique_ptr<TQuery> empresaModeloMDFe_;
  struct LeituraTX2;
};
