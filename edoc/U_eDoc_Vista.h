#pragma once
// What a document family may ask of the screen that shows it: data handed over and effects asked
// for, never the screen's controls. The manager's form is one; a family made without the screen
// gets Nenhuma(), which shows nothing and answers as an empty screen.
#include <string>
#include <vector>

#include "host/U_RotinasGlobais.h"
#include "U_eDocTipos.h"
#include "rtl/Variants.h"

class TDataSet;
class TQuery;
class TppReport;

// The screen's document tabs.
enum class TAbaEDoc { NFe, CTe, NFSe, Romaneio, OrdemCompra, Viagem, MDFe };

class TVistaEDoc {
 public:
  virtual ~TVistaEDoc() = default;

  // ---- data handed over ---------------------------------------------------------------------
  // The environment the service status shows, as it is shown; empty before any status.
  virtual std::string ambiente() const { return {}; }
  // The screen is shown.
  virtual bool visivel() const { return false; }
  // A tab is offered (its sheet visible), or is the one in front.
  virtual bool abaVisivel(TAbaEDoc /*aba*/) const { return false; }
  virtual bool abaAtiva(TAbaEDoc /*aba*/) const { return false; }
  // The NFS-e tab is offered and in front.
  virtual bool abaNFSeVisivel() { return false; }
  // The dataset of the tab in front (`padrao` when none is).
  virtual TQuery* datasetAbaAtiva(TQuery* padrao) { return padrao; }
  // The ids (column `coluna`) of the rows ticked in a tab's grid over `dados`, under key 1;
  // `reentregas` counts the ticked redeliveries.
  virtual void coletarMarcados(TAbaEDoc /*aba*/, TDataSet* /*dados*/, const char* /*coluna*/,
                               int* /*reentregas*/ = nullptr) {}
  // The values of a column of a tab's grid, in the order the grid shows its rows.
  virtual std::vector<Variant> colunaDaGrade(TAbaEDoc /*aba*/, const char* /*coluna*/) { return {}; }
  // Ticks (1), unticks (0) or flips (-1) every row of a tab's grid over `dados`, located by `chave`.
  virtual void marcarLinhas(TAbaEDoc /*aba*/, TQuery* /*dados*/, const char* /*chave*/, int /*Marca*/) {}
  // The emission mode chosen for the NF-e, the CT-e and the MDF-e, with the contingency reason.
  virtual void formaEmissaoAtual(TFormaEmissao& Forma) { Forma = {1, "Normal", ""}; }
  virtual void formaEmissaoCTe(TFormaEmissao& Forma) { Forma = {1, "Normal", ""}; }
  virtual void formaEmissaoMDFe(TFormaEmissao& Forma) { Forma = {1, "NORMAL", ""}; }
  virtual std::string lerMotivoContingencia() { return {}; }
  // An answer telling of an expired certificate (shown on the communication-failure panel).
  virtual bool verificarCertificadoVencido(const std::string& Retorno) {
    return AnsiUpperCase(Retorno).find("CERTIFICADO VENCIDO EM") != std::string::npos;
  }
  // The user's printing preference and the index chosen in the printers list (-1: none).
  virtual TQuery* preferenciasUsuario() { return nullptr; }
  virtual int impressoraEscolhida() const { return -1; }
  // The Manager printer of a print request (empty: the Manager's default).
  virtual std::string impressoraManager() { return {}; }
  // What the cancellation dialog handed over, and the reprint choice offered to it.
  TDadosCancelamento Cancelamento;
  // Shows the cancellation dialog; true when it was confirmed.
  virtual bool abrirDialogoCancelamento() { return false; }
  // The dialog cancels several documents read by the scanner.
  virtual bool variosDocumentosComLeitor() const { return false; }
  // The remittance type of the slips of the screen's selection (empty: no slip service).
  virtual std::string tipoRemessaBoletos() { return {}; }
  // The folder the documents fetched from the Manager are written to.
  virtual std::string GetNomeDiretorioTemp() { return RetornaPastaTemporaria(); }
  // Which family's answers are read: an MDF-e's have the closing fields (the MDF-e tab offered and
  // shown), a CT-e's XML ends in </cteProc> (the CT-e side in front), an NFS-e's situation is its
  // own description (the NFS-e tab in front).
  virtual bool abaMDFeVisivel() { return false; }
  virtual bool ladoCTeAtivo() { return false; }
  virtual bool abaNFSeAtiva() { return false; }
  // The dataset whose current row names the company of the Manager's parameters (none: null).
  virtual TDataSet* datasetAtivo() { return nullptr; }
  // The title of the error boxes.
  virtual std::string titulo() { return "Gerenciador e-Doc"; }

  // ---- effects asked for ----------------------------------------------------------------------
  // The operation buttons enabled or not (SemComunicacao: the Manager could not be reached).
  virtual void habilitarBotoes(bool /*Habilitar*/, bool /*SemComunicacao*/) {}
  // The buttons of a paper CT-e (print and preview only); a CT-e issued outside the system may
  // be cancelled.
  virtual void habilitarBotoesCTePapel() {}
  virtual void habilitarCancelamento() {}
  // One document's answer of the Manager in the progress log, and the log emptied.
  virtual void exibirRetorno(const TRetornoManager& /*retorno*/, const std::string& /*prefixo*/) {}
  virtual void limparProgresso() {}
  // A tab offered.
  virtual void mostrarAba(TAbaEDoc /*aba*/) {}
  // The single note's cancellation group shown or hidden.
  virtual void mostrarCancelamentoNFe(bool /*Mostrar*/) {}
  // The service status of the NF-e, the CT-e and the NFS-e asked again and shown.
  virtual void verificarStatusServico() {}
  virtual void atualizarStatusCTe() {}
  virtual void atualizarStatusNFSe() {}
  // The MDF-e status: whether it may be asked now, the asking held or let go, the answer shown and
  // the next asking in `intervalo` ms.
  virtual bool statusMDFeLivre() const { return true; }
  virtual void segurarStatusMDFe(bool /*Segurar*/) {}
  virtual void exibirStatusServicoMDFe(const std::string& /*retorno*/) {}
  virtual void agendarStatus(int /*intervalo*/) {}
  // The registration run of the slips of the screen's selection.
  virtual void registrarBoletos() {}
  // A conference report on screen.
  virtual void mostrarRelatorioConferencia(TppReport* /*relatorio*/) {}
  // The closing message of a print run: the refused numbers, how many were printed, and whether
  // the jobs went to the Manager's printer.
  virtual void avisarImpressao(const std::string& /*recusados*/, int /*impressos*/, bool /*noManager*/) {}

  static TVistaEDoc& Nenhuma() {
    static TVistaEDoc nenhuma;
    return nenhuma;
  }
  // A family's view: the one it is given, else Nenhuma().
  static TVistaEDoc* DaFamilia(TVistaEDoc* vista) { return vista ? vista : &Nenhuma(); }
};
