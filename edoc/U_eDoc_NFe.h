#pragma once
// The NF-e family of the manager: the invoices of the NFe, load (Romaneio) and purchase-order
// (Ordem de Compra) tabs and their selection under key 1, the TX2 text, the send in batch, the
// answers applied to the invoices, resolve, cancel, e-mail, XML export, printing and preview, the
// hooks into the other services around a send, and the load's controls. It reaches the Manager
// eDoc through the core and shows its work through its view of the screen.
#include <string>
#include <vector>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/UpdateSQL.h"
#include "U_eDocBoleto.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Nucleo.h"
#include "rtl/Variants.h"

class TeDoc_ArquivoExpedicao;
class TeDoc_NFSe;
class TStringList;
class TppDBPipeline;
class TppReport;

class TeDoc_NFe : public TComponent {
 public:
  // `vista` may be null: the operations then show nothing.
  TeDoc_NFe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_NFe"; }

  TNucleoEDoc* const Nucleo;
  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;
  // The NFS-e family, handed over once both are made (null: none).
  TeDoc_NFSe* FamiliaNFSe = nullptr;

  // ---- datasets -----------------------------------------------------------------------------
  // The tabs' invoices (the screen's grids and labels show them), the selection under key 1, the
  // company's commercial parameters and the cancellation row of one invoice.
  TQuery* Q_NFe = nullptr;
  TQuery* Q_Romaneio = nullptr;
  TQuery* Q_OrdemCompra = nullptr;
  TDataSource* DS_NFe = nullptr;
  TDataSource* DS_Romaneio = nullptr;
  TDataSource* DS_OrdemCompra = nullptr;
  TQuery* Q_NFeSelecionada = nullptr;
  TUpdateSQL* UPD_NFeSelecionada = nullptr;
  TQuery* Q_ParametrosVendas = nullptr;
  TQuery* Q_cancelamento = nullptr;
  std::vector<TQuery*> Q_TagsNFeSecoes;  // the TX2 sections' datasets, in the order of the alias tables
  virtual void Q_NFeAfterOpen(TDataSet* DataSet);

  // ---- what the entries read about the company and the purchase order -------------------------
  bool utilizaSistemaMonitoramento = false;
  // the company monitors its trips through a REST layout (P, T or X)
  bool utilizaMonitoramentoViagemREST = false;
  bool utilizaIntegracaoSafeTrace = false;
  bool V_ValidaSigSifApuracaoFechamentoAbate = false;
  bool V_ExistGuiaRecolhimento = false;
  int V_QtdeReentradaSelecionado = 0;
  // Q_ParametrosVendas for the company of the active tab's current row.
  void abrirParametrosVendas();
  // Whether that company has the commercial parameter `coluna` at 1.
  bool parametroVendasAtivo(const std::string& coluna);
  void lerIntegracoesNFe();
  // The purchase order has a slaughter batch whose SIGSIF tally is closed and not reopened.
  bool apuracaoAbateFechada(int id_ordem_compra_gado);
  // Whether the purchase order `ordem` has ICMS collection slips while `empresa` asks for them.
  static bool guiasRecolhimento(double ordem, double empresa);
  // The purchase order of a settlement entry invoice (origin "FE") of `nota`; 0 for any other.
  static double ordemCompraDaNota(TDataSet* nota);

  // ---- selection ----------------------------------------------------------------------------
  TQuery* selecionarNFe();
  void coletarSelecaoRomaneio();
  void coletarSelecaoOrdemCompra();
  bool verificarEnvioResolucaoNFe(const std::string& Operacao);
  void remarcarSelecao(TQuery* query);
  void verificaSelecaoExportaXml(TQuery* query);
  void verificaSelecaoReenviarEmail(TQuery* query);
  // The notes left out of the cancellation (those with a return occurrence) come back.
  std::vector<int> verificaSelecaoCancelamento(TQuery* query);
  void verificaSelecaoObservacoes(TQuery* query);
  void verificaSelecaoAutorizada(TQuery* query);
  void verificaSelecaoFaturamento(TQuery* query);

  // ---- sending ------------------------------------------------------------------------------
  void enviarNFe(TQuery* query);
  void enviarLoteNFe(TQuery* query, TRetornoManager& retorno);
  double gerarNumeroLoteNFe(TStringList* lista);
  void aplicarFormaEmissaoNFe(int id_nota);
  void setarFormaEmissaoNFe(int IdNota, int CodigoForma, const std::string& TextoMotivo);
  void aplicarRetornoNFe(const TRetornoManager& retorno, bool reenviarEPEC);
  void setarSituacaoNFeProcessamento(double id);
  void setarSituacaoNFeAutorizada(const TRetornoManager& retorno);
  void setarSituacaoNFeDigitacao(double id);
  void setarSituacaoNFeDenegada(double id);
  void setarSituacaoNFeCancelada(const std::string& chave, const std::string& protocolo, const std::string& data,
                                 double id);
  void validarRegraTransportadora(double id);
  void consultarNFe(const std::string& chave, TRetornoManager& retorno, double id);
  void descartarNFe(const std::string& chave);
  void reenviarNFeIgnorandoModo(const std::string& id, const std::string& chave, TRetornoManager& retorno);
  void gravarXMLNFe(const TRetornoManager& retorno);

  // ---- the TX2 text -------------------------------------------------------------------------
  // Builds the invoice's text; `gravar` false leaves storing it to gravarTX2NFe (a batch stores
  // all its texts together).
  void gerarTX2NFe(TNFe& NFe, bool gravar = true);
  void gravarTX2NFe(const TNFe& NFe);
  void gravarTX2NFe(const std::vector<TNFe>& notas);
  std::string modeloDocumentoNota(double id_nota_fiscal);
  double tipoDocumentoNota(double id_nota_fiscal);
  bool romaneioTemItemComLote(double sequencial_romaneio);
  void validarCategoriaNotaEntrada(double id_nota_fiscal);
  void validarSeriePessoaFisica(int Serie, bool EmitentePessoaFisica);
  void incluirAutorizadosXML(edoc::LinhasTX2 lista, int id_nota);
  // The item's import declaration with its additions ("INCLUIRPARTE=DI" … "SALVARPARTE=DI").
  void incluirDeclaracaoImportacaoTX2(edoc::LinhasTX2 lista, int id_item_nota);
  void incluirTagsExportacaoItem(edoc::LinhasTX2 lista, int id_item_nota);
  void incluirGrupoExportacaoTX2(edoc::LinhasTX2 lista, int IdItemNota);
  void incluirPagamentoTX2(edoc::LinhasTX2 Lista, int IdNotaFiscal);
  std::string retornaCNPJIntermediadorNFe(double idNotaFiscal);
  std::string retornaPerfilNFe(double idNotaFiscal);
  void buscarEmailsNota(int IdNota, std::string& Destinatarios, std::string& Numero, std::string& Transportadoras);
  void incluirEmailNFe(TNFe& NFe);
  // The validity of technical note `codigo` (version 1) for the payment groups, read once per
  // company, model and environment while a batch scope lives.
  Variant vigenciaPagamentoNFe(const std::string& codigo, const std::string& modelo, const std::string& ambiente,
                               double empresa);
  double dataServidorLoteNFe();

  // ---- the hooks around a send: each does nothing while its feature is off ---------------------
  // Supplier Pay: the invoices of key 1 whose customer's credit analysis form is 2, and the
  // package's blocks; the pre-authorisation's refusal stops the send, the others are logged.
  TQuery *Q_SupplierPayClientes = nullptr, *Q_SupplierPayPreAutorizacao = nullptr, *Q_SupplierPayFaturamento = nullptr,
         *Q_SupplierPayBoletos = nullptr, *Q_SupplierPayCancelamento = nullptr, *Q_SupplierNotaCancelamento = nullptr;
  void validarPreAutorizacaoSupplierPay();
  void consultarPagamentosCartao(TQuery* query);
  void enviarFaturamentoSupplierPay();
  void solicitarBoletosSupplierPay();
  void capturarPagamentosCartao(TQuery* query);
  // The traceability document of each load of the sent invoices; each load's outcome is a log line.
  void enviarXMLSafeTrace();
  // The trip-monitoring send over REST of the selected invoices' loads (layouts P, T and X).
  void enviarMonitoramentoViagemRomaneios(TQuery* query);
  // After a load's send: the carrier's e-mail and the customers' expedition files, queued in
  // NORVA.NOTIFICACAO for the sender outside the module.
  void EnviarEmailTransportadora(TQuery* query);
  void enviarArquivosExpedicao(TQuery* Notas);
  void gerarArquivoExpedicao(TDataSet* Campos, const std::string& NumeroDocumento, double CodigoEmpresa,
                             const std::string& NomeDestinatario, double IdLayout, double IdNotaFiscal,
                             double IdEntidade);
  void enfileirarEmailExpedicao(const std::string& Arquivo, const std::string& Email, double CodigoEmpresa,
                                const std::string& NumeroDocumento, const std::string& Chave);
  TQuery* Q_Transportadora = nullptr;
  TQuery* qryAutoTexto = nullptr;
  TQuery* Q_DadosEmailTransp = nullptr;
  TQuery* Q_InserirNotificacao = nullptr;
  TeDoc_ArquivoExpedicao* ArquivoExpedicao = nullptr;  // the writer of the files
  int FcontrolaExibicaoMSGExpedicao = 0;  // 1 when a file was produced for the last note handled
  bool vExisteAutoTexto = false;          // the company's expedition e-mail template exists
  // The supplier-payment cancellation of a cancelled invoice (a failure is logged in red, the
  // invoice stays cancelled).
  void cancelarSupplierPay(double IdNotaFiscal);
  // The SOAP trip monitoring (layout "R") of the loads of the notes under key 1: each load whose
  // notes are all issued and that is still pending is sent; each accepted load whose notes are no
  // longer issued is cancelled. A load's failure is logged and the next one follows.
  TQuery* Q_RomaneioEnvioXMLMonitoramento = nullptr;
  TQuery* romaneiosMonitoramento();
  double empresaMonitoramento();
  void enviarViagemMonitoramentoRavex();
  void cancelarViagemMonitoramentoRavex();
  // The load's reclassification posted to the webhooks, when it has items to reclassify and the
  // resource is configured; a failure stops the caller.
  bool romaneioPossuiReclassificacao(double SequencialRomaneio);
  void enviarReclassificacao(const std::string& SequencialRomaneio, const std::string& Operacao);

  // ---- slips of the notes sent ------------------------------------------------------------------
  // Per note listed under key 7: its company, load, outgoing note and whether it gets a duplicate
  // ("S") instead of a slip.
  TQuery* Q_Documentos_Financeiros = nullptr;
  // The step after a send: by the remittance type, the slip run or the registration service.
  void boletosAposEnvio(TQuery* Notas);
  // The slips of the authorised notes of a selection; errors are logged in red.
  void gerarBoletosNotas(TQuery* Notas, TOperacaoBoleto Operacao);
  // Every group of the titles of the notes under key 7 has an authorisation code or a homologated
  // account layout; false without any title.
  bool verificarHomologacaoTitulos();
  // No title of the notes under key 9 is still open.
  bool titulosBaixados();

  // ---- follow-up: resolve, e-mail, XML export ----------------------------------------------------
  // Resolves the invoices of Q_Notas from its current row on (only the ticked ones of a list with
  // a SEL column); refused outside Normal mode and when the selection is not all in processing.
  void resolverNFeFacade(TQuery* Q_Notas);
  // Consults one invoice and resolves it at the Manager while it is pending; a refusal puts it back
  // to typing (after a discard unless the Manager no longer knows it or the certificate expired),
  // no answer at all leaves it in processing. Errors are logged, not raised.
  void resolverNFe(int id, const std::string& chave, TRetornoManager& retorno);
  void gerenciaReenvioemails(TQuery* selecao);
  void enviarEmailNFe(const std::string& chave, const std::string& nome_dest, const std::string& numero,
                      double id_entidade);
  void gerenciaExportacao(TQuery* selecao, const std::string& caminho);
  void exportarXMLNFe(const std::string& chave, const std::string& pasta, double id);

  // ---- printing and preview (the NFS-e tab's too) ------------------------------------------------
  // Print jobs on a Manager printer, or the Manager's PDFs merged and sent to the local printer;
  // notes the Manager cannot print go under key 5 to the conference report.
  void imprimirNFe();
  void previewNFe();
  // The Manager's PDFs merged and opened, then the conference report.
  void previewNotas(bool nfse);
  // The PDF of the selection's current note fetched from the Manager into the temporary folder and
  // added to `arquivos`; a note the Manager cannot hand out is left out.
  void baixarPDFNota(TQuery* nota, bool nfse, TStringList& arquivos);
  // The DANFE conference report of the notes listed under key 5 (the screen lays it out), its
  // details the NFS-e report shares, and its stamp: "Documento", "para", "Conferência" or
  // "Documento", " ", "Cancelado".
  TQuery* Q_DanfeConferencia = nullptr;
  TQuery* Q_DanfeConferenciaItem = nullptr;
  TQuery* Q_DanfeConferenciaFatura = nullptr;  // the duplicates of the current conference note
  TppDBPipeline* ppDanfeConferencia = nullptr;
  TppDBPipeline* ppDanfeConferenciaItem = nullptr;
  TppDBPipeline* ppDanfeConferenciaFatura = nullptr;
  TppReport* Relatorio = nullptr;
  void setarTarjaRelatorio(const std::string& linha1, const std::string& linha2, const std::string& linha3);
  void RelatorioBeforePrint();
  // "Desfazer Faturamento": the billing of the load's ticked notes undone, each note after the
  // reclassification webhook of its load, in a transaction of its own.
  void desfazerFaturamento();
  // The DANFE conference report with its datasets.
  void CriaRelatorioConferencia();

  // ---- cancellation: database cancel and request in one transaction, setters -------------------
  std::string retornoCancelamentoNFe;
  // The NF-e cancellation flow; the notes `deixadas` (ids) are left out.
  void gerenciaCancelamento(TQuery* selecao, const std::vector<int>& deixadas);
  void cancelarNFe(const std::string& chave, double id_nota);
  TRetornoManager validaRetornoCancelamento(const std::string& retorno, double id_nota, const std::string& chave_acesso);
  std::string buscarXMLCancelamentoNFe(const std::string& chave);
  // Back to authorised, with the user who sent it, after a cancellation the Manager refused.
  void restaurarNFeAutorizada(double id, const Variant& transmissor);
  // The cancellation event's XML, protocol, date and C on an invoice already cancelled in the
  // database, inside the replication mode; committed.
  void gravarNFeCancelada(double id, const std::string& chave, const std::string& protocolo, const std::string& data);
  // The database cancel of invoice `id` (its cancellation row read for it), inside the caller's
  // transaction: the justification (or the stored one, or the default text) and, with
  // `doDialogo`, the dialog's motive, reprint, reception and destination order.
  void cancelarNFeBanco(double id, const std::string& data_cancelamento, bool doDialogo);
  // A printed (not electronic) invoice cancelled in the database alone, without the Manager eDoc.
  void cancelarNotaFormulario(double IdNotaFiscal);
  // The company's sales parameters, for the company of the screen's parameters.
  void abrirParametrosVendasCancelamento();

  // ---- the load's controls ------------------------------------------------------------------
  // Stops (error box and abort) unless an invoice leaving on DataSaida may be billed on the
  // company's billing date DataFaturamento.
  void validarDataFaturamento(const std::string& DataFaturamento, const std::string& DataSaida, double CodigoEmpresa);
  // The check above for each invoice of the load grid in normal emission, when the billing-date
  // control is on (first step of Envia, Resolve and Cancela).
  void validarDataFaturamentoRomaneio();
  // The billing-date control, its date and the company it is checked for.
  int vParametroDataFaturamento = 0;
  int vCodigoEmpresa = 0;
  std::string vDataFaturamento;
  // Gives the units a sale invoice used back to the other sales of the same purchases.
  void restaurarControleICMSSTRetido(const std::string& SequencialNotaSaida);
  // Deletes the retained ICMS-ST control rows of a sale invoice, inside the caller's transaction.
  void excluirControleICMSSTRetido(double SequencialNotaSaida);
  // The FORMATO of an expedition-file layout; empty when there is none.
  std::string retornaFormatoLayoutExpedicao(double IdLayout);

 private:
  void CriaConsultasNFe();
  void CriaConsultasExpedicao();
  void CriaConsultasSupplierPay();
  void abrirSupplierPayClientes(int filtrarAutorizada);
  void executarSupplierPay(TQuery* bloco, double IdNotaFiscal);
  void processarSupplierPay(TQuery* bloco, const std::string& inicio, const std::string& fim, bool voltaProcessamento);
  TQuery* SecaoNFe(const std::string& nome);
  // The screen's current NF-e mode; Normal without a screen.
  TFormaEmissao formaEmissao();
  // ---- while one invoice's TX2 is built ---------------------------------------------------------
  // What its groups look up about the invoice, read once per text, and whether its optional
  // groups have rows.
  struct NotaTX2 {
    double id = 0;
    std::string modelo = "55";
    double tipo = 0, empresa = 0;
    std::string cnpjIntermediador, perfil, numero;
    bool referencias = false, exportacaoItens = false, importacaoItens = false, duplicatas = false,
         autorizados = false, exportacao = false, observacao = false, cartao = false;
    int linhasCabecalho = -1;  // the lines up to the header's fields, once written
  };
  struct LeituraNFeTX2;
  LeituraNFeTX2* leituraTX2_ = nullptr;
  const NotaTX2* notaTX2(double id_nota_fiscal) const;
  // Room for as many lines and bytes as the last text had: the invoices of a batch are alike.
  int linhasUltimoTexto_ = 0;
  size_t bytesUltimoTexto_ = 0;
};
