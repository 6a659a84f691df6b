#pragma once
// The point-of-sale family of the manager: the consumer invoice NFC-e (model 65) of a sale coupon
// of NORVA_PDV.CUPOM, and the same coupon as NF-e. A point-of-sale program creates the manager
// without showing it and calls these operations itself; their statements run on the
// point-of-sale connection DBXConnection (ConexaoPDV), except the order-category lookups, which
// run on the module's database. The emission-mode control of the terminals and of the Manager eDoc, the
// service status, the coupon's log, the situation setters, the answer parser and the coupon's
// TX2 text are here.
#include <memory>
#include <string>
#include <vector>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/FDQuery.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"
#include "U_eDocTipos.h"
#include "U_eDoc_Nucleo.h"

class TStringList;

enum TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };

// One coupon being sent: its TX2 lines and what the send learns of it.
struct TNFCe {
  double id_NFCe = 0;
  std::vector<std::string> NFCe;
  std::string chave_acesso;
  std::string situacao;
  std::string descricao_situacao;
  TTipoEnvioNFCe TipoEnvio = teNFCE;
};

// A parsed service status. Modo: 0 Normal, 1 FS-DA, 2 DPEC, 3 SCAN, 4 SVC-AN or EPEC, 5 SVC-RS.
struct TStatusNFCe {
  std::string Ambiente;
  std::string SitScan;
  std::string SitSefaz;
  int Modo = 0;
};

class TeDoc_NFCe : public TComponent {
 public:
  // `vista` may be null; with a screen, its environment names the environment.
  TeDoc_NFCe(TComponent* AOwner, TNucleoEDoc* nucleo, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_NFCe"; }

  TNucleoEDoc* const Nucleo;
  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;

  TTipoConexao FtipoConexao = tcDBE;
  TOrigemEnvio_Log fOrigemEnvioNota = oePDV;
  bool exceptionStandBy = false;

  // ---- datasets (FireDAC, bound to ConexaoPDV at each use) ------------------------------------
  TFDQuery* Q_NFCe = nullptr;
  TFDQuery* Q_Parametros_NFCe_DBE = nullptr;
  TFDQuery* Q_existeCST900_NFCe = nullptr;
  TFDQuery* Q_TagsNFCe = nullptr;
  TFDQuery* Q_TagsNFCe_Soma_Totais = nullptr;
  TFDQuery* Q_TagsNFCeExtra = nullptr;
  TFDQuery* Q_TagsNFCeItem = nullptr;
  TFDQuery* Q_ParteNFCe = nullptr;
  // The intermediary group, on the module's database.
  TQuery* Q_Parte_YB = nullptr;

  // ---- the Manager eDoc's emission modes and the terminals --------------------------------------
  bool verificarManagerAtivoNFCe();
  std::string ConsultaFormaEmissaoNFCE();
  std::string ConsultaFormaEmissaoNFE();
  // `modo`: the emission-type code ("1" normal, "5" FS-DA, "9" off line).
  void SetarModoManagerNFCe(const std::string& modo);
  // `modo`: a mode name ("Normal", "FS-DA", "SCAN", "DPEC", "EPEC", "SVCAN", "SVCRS").
  void AlterarModoNFeParametros(const std::string& modo);
  std::string ConsultarStatusNFeParametros();
  TStatusNFCe ValidarStatusNFeParametros(const std::string& retorno);
  void AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                const std::string& Motivo_Contingencia, double Data_Contingencia);
  void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                             const std::string& Motivo, const std::string& Usuario,
                             const std::string& ContingenciaForma, TTipoConexao TipoConexao);

  // ---- parameters, log, status -------------------------------------------------------------------
  void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                               TOrigemEnvio_Log Origem_Envio_log);
  void RegistrarLogNFCe(const std::string& Ocorrencia, TRichEdit* mmFita, double idCupom);
  TStatusNFCe ConsultarStatusNFCe(TRichEdit* mmFita);
  TStatusNFCe ConsultarStatusNFe(TRichEdit* mmFita);
  TStatusNFCe ValidarStatusNFCe(const std::string& retorno);
  double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);

  // ---- consulting and answers --------------------------------------------------------------------
  TRetornoManager ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, TRichEdit* mmFita,
                                TTipoEnvioNFCe TipoEnvio);
  TRetornoManager ConsultarSituacaoNFCe(const std::string& chave, TTipoEnvioNFCe TipoEnvio, double id);
  TRetornoManager interpretarRetornoNFCe(const std::string& retorno, double id);
  void AplicarRetornoNFCe(const TRetornoManager& retorno, TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
  void SetarNFCeAutorizada(const TRetornoManager& retorno);
  void SetarNFCeDenegada(double id);
  void SetarNFCeDigitacao(double id);
  void SetarNFCeProcessamento(double id);
  void setarNFCeNaoTransmitida(double IdCupom);
  // The current row's situation allows the action ("E" send, "R" resolve); else a warning and false.
  bool ValidarSituacaoNFCe(TDataSet* dataset, const std::string& acao, const TFormaEmissao& forma);
  static std::string RemoverCDATA(const std::string& texto);
  // SUBSTR(NORVA_PDV.DESCRICAO_SITUACAO(situacao), 1, 100); a failure warns and gives "".
  std::string descricaoSituacaoNFCe(const std::string& situacao);

  // ---- sending, resolving, resending (U_eDoc_NFCeEnvio.cpp) ---------------------------------------
  // True only for a coupon that ends authorised, or registered in a contingency form.
  bool EnviarNFCe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                  TTipoEnvioNFCe TipoEnvio);
  TRetornoManager EnviarNFCeManager(TRichEdit* mmFita, const TFormaEmissao& forma, double idCupom);
  // The coupon as NF-e (U_eDoc_NFeCupom.cpp); raises nothing: a failure is logged in red and its
  // text left in result.descricaoRetorno.
  void enviarNFeCupom(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                      TRetornoManager& result, TTipoEnvioNFCe TipoEnvio);
  std::string ResolverNFCe(double id_cupom, const std::string& chave_Acesso, TRichEdit* mmFita,
                           TTipoEnvioNFCe TipoEnvio);
  bool ReenviarNFCe(double idCupom, TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                    const std::string& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
  void TratarRejeicaoManagerNFCe(const std::string& retorno, double idCupom);
  void tratarRetornoContingenciaNFCe(const std::string& chave, const std::string& retorno, TRetornoManager& result,
                                     const std::string& forma, TTipoEnvioNFCe TipoEnvio, double idCupom);
  void DescartarNFCe(double id_cupom, const std::string& chave_Acesso, TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
  void setarSituacaoCupomCancelado(const std::string& dataCancelamento, const std::string& motivo,
                                   const std::string& usuario, double idCupom);
  TRetornoManager interpretarRetornoCancelamentoNFCe(const std::string& retorno);
  void interpretarRetornoInutilizacaoNFCe(const std::string& retorno, TRetornoManager& result);
  void validarRejeicaoInutilizacaoNFCe(const std::string& retorno);
  void atualizarDataEmissaoCupom(double idCupom);
  void GravarXMLRetornoSefaz(const std::string& XMLEnvio_RetornadoSEFAZ, const std::string& RetornoSEFAZ,
                             double id_cupom);
  TDateTime fDataServidor();
  TDateTime ServerDate();

  // ---- cancelling and voiding (U_eDoc_NFCeSeguimento.cpp) ---------------------------------------------
  // The coupon's own key is cancelled; a failure shows its box and ends in a silent abort.
  void CancelarNFCe(double id_Cupom, const std::string& chave_Acesso, const std::string& Justificativa,
                    TRichEdit* mmFita, const std::string& UserName, TTipoEnvioNFCe TipoEnvio);
  TRetornoManager InutilizarNFCe(const std::string& Serie, const std::string& NotaIni, const std::string& NotaFin,
                                 const std::string& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);

  // ---- printing, e-mail, XML (U_eDoc_NFCeImpressao.cpp) -------------------------------------------
  std::string ImprimirNFe_NFCeManagerEdoc(const std::string& ID_CUPOM, const std::string& chave_acesso,
                                          TTipoEnvioNFCe TipoEnvio, const std::string& TipoImpressao);
  void ImprimirNFCe(const std::string& chave_acesso, TRichEdit* mmFita);
  void PreviewNFCe(const std::string& chave_acesso, TRichEdit* mmFita);
  void EnviarEmailNFCe(double idCupom, const std::string& Emails, const std::string& Chave_Acesso, TRichEdit* mmFita,
                       TTipoEnvioNFCe TipoEnvio);
  void RecuperarXMLNFCe(const std::string& chave_acesso, TRichEdit* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
  // Adds the configured contingency reasons to the combo's items; none is left selected.
  void CarregarMotivosContingenciaNFCe(TComboBox* Combo);

  // ---- the TX2 text -------------------------------------------------------------------------------
  void GerarTX2NFCe(TNFCe& nfce, TRichEdit* mmFita);
  void IncluirItensTX2NFCe(TStringList* lista, double id);
  void IncluirPagamentosTX2NFCe(TStringList* lista, double id);
  void IncluirEmailTX2NFCe(TStringList* lista, double id, TTipoEnvioNFCe TipoEnvio);
  void GravarTX2NFCe(const TNFCe& nfce);
  void incluirCamposTX2NFCe(TStringList* lista, TDataSet* query);
  // The date (days since 1899-12-30) from which a technical note is in force; 0 when none is known.
  double consultarVigenciaNotaTecnicaPDV(const std::string& CodigoNota, const std::string& ModeloDocumento,
                                         const std::string& Ambiente, double Versao, double Empresa);
  double retornaCategoriaCupom(double idCupom);
  std::string retornaCNPJIntermediadorCupom(double categoria);
  std::string retornaPerfilCupom(double categoria);

 private:
  std::string pastaTemporaria();
  // The PDF whose address the Manager answers to `pedido`, saved as the key's file; the file's path.
  std::string baixarPDFNFCe(const std::string& pedido, const std::string& chave);
  bool ExisteFechamentoCaixa(double idCupom);
  TRetornoManager CancelarNFCeManager(const std::string& chave, const std::string& Justificativa,
                                      TTipoEnvioNFCe TipoEnvio);
  void GravarProtocoloCancelamentoNFCe(const std::string& protocolo, double idCupom);
  // While a send runs, the coupon's log is stored before each exchange with the Manager and at the
  // end instead of at each line: at each of those points the stored log is the one the line by
  // line writing would have left.
  class AdiamentoLog;
  bool adiaLog_ = false;
  double idLogPendente_ = 0;
  std::string logPendente_;
  void gravarLogPendente();
  void descarregarLogPendente();
  void gravarLog(double idCupom, const std::string& texto, bool comCaixa);
  // Set by the sends when they ended in an exception they logged and kept.
  bool envioComExcecao_ = false;
  // The Manager's outcome as the NF-e send of a coupon read it.
  TRetornoManager retornoNFeCupom_;
  // The coupon's access key (Q_NFCe opened on it when closed), refused when it is no access key.
  std::string chaveDoCupom(double idCupom);
  // Posts the request's lines as the form field "arquivo" to `caminho`, after the two send lines.
  std::string enviarTextoCupom(const std::string& caminho, const std::vector<std::string>& pedido, TRichEdit* mmFita,
                               double idCupom);
  // The send's outcome in the log (green or red) and the first print of an authorised or
  // registered document.
  void desfechoEnvioCupom(const TRetornoManager& r, const TFormaEmissao& forma, const std::string& chave,
                          TTipoEnvioNFCe tipo, TRichEdit* mmFita, double idCupom);
  // The Manager's answer to the discard.
  std::string DescartarNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio);
  // A failure of a send in red; the stand-by exception noted in exceptionStandBy.
  void logFalhaEnvio(const std::string& mensagem, TRichEdit* mmFita, double idCupom);
  // A line of the coupon's log in `cor` (bold unless black); `id` 0 keeps it in the box only.
  void logCor(const std::string& texto, TRichEdit* mmFita, double id, TColor cor);
  // The environment's name: the screen's label, else the status the Manager reports (asked once
  // while a text is built).
  std::string ambienteNFCe();
  std::string ambienteDoTexto_;
  // The query bound to ConexaoPDV, closed.
  TFDQuery* naConexaoPDV(TFDQuery* q);
  // A query of its own on ConexaoPDV.
  std::unique_ptr<TFDQuery> consultaPDV(const std::string& sql);
  void CriaConsultasTX2();
  // One anonymous block on the point-of-sale connection; an error raised with `prefixo` before it.
  void executarBlocoPDV(const std::string& sql, const std::string& prefixo,
                        const std::vector<std::pair<std::string, Variant>>& valores);
  // One block on the module's database (tcBDE) or on the point-of-sale connection (tcDBE); errors unchanged.
  void executarNoCaminho(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& valores,
                         TTipoConexao caminho);
  std::string get(const std::string& caminho);
};
