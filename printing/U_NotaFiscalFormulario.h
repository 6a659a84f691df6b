#pragma once
// Invoices printed on pre-printed forms with the layout of their category: the invoice and item
// queries every layout prints over (the layout designer offers the same ones), the run-time data
// sources and pipelines the layouts name ("DS_NotaFiscal", "RBpp_NotaFiscal", "DS_ItemNota",
// "RBpp_ItemNota"), the report rebuilt for each invoice from its layout row, the check of the
// selection and the mark of a printed invoice. The electronic-document manager owns one and
// delegates its "Imprime" to it.
#include <functional>
#include <string>

#include "rtl/Component.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/UpdateSQL.h"
#include "ui/Controls.h"
#include "report/ppReport.h"

// A new report named "CurrentReport" owned by `Owner`, whose template is the layout row of
// `pp_Reports` (description and LAYOUT BLOB, saved as text to the database).
TppReport* NovoReportLayout(TComponent* Owner, TppDBPipeline* pp_Reports);

class TImpressaoNotaFormulario : public TComponent {
 public:
  explicit TImpressaoNotaFormulario(TComponent* AOwner);
  std::string ClassName() const override { return "TImpressaoNotaFormulario"; }

  // The statements of Q_NotaFiscal and Q_ItemNota (parameter id_nota_fiscal).
  static void SqlNotaFiscal(TStrings& sql);
  static void SqlItemNota(TStrings& sql);

  TQuery* Q_NotaFiscal;
  TQuery* Q_ItemNota;
  TQuery* ppQ_Reports;  // one layout row, parameter ID_LAYOUT_NOTA_FISCAL
  TDataSource* ppDS_Reports;
  TppDBPipeline* pp_Reports;
  TppReport* CurrentReport = nullptr;
  // The printer of the user's preferences (`impressora`); blank: the default printer.
  std::string Impressora;

  // What the screen that owns the printing (the manager) gives it once, at its creation: the
  // confirmation of the number printed on the next blank form (its dialog "Formulário de
  // Confirmação"; true when it closes with OK), and the grid's ticks put back on a selection.
  std::function<bool(double numero)> ConfirmaNumeroNota;
  std::function<void(TDataSet* selecao)> remarcarSelecaoNotas;

  // "Imprime" on the ticked invoices: the selection checked (nothing more when it fails), the
  // form set, the first one's number confirmed, then every invoice of `query` (fields
  // ID_NOTA_FISCAL and NUMERO_DOCUMENTO) printed and marked printed, in order. Stops at the first
  // failure, which goes to the caller, the invoices printed before it staying in 'A'; in every
  // case the selection is ticked again.
  void imprimirNotasFormulario(TDataSet* query, int marcadas);
  // The selection check before printing: `marcadas` ticked invoices, and the invoices under
  // selection key 1 all in typing. Shows the warnings; false when one fails.
  static bool validarSelecaoImpressaoFormulario(int marcadas);
  // The paper form "Custom" of 18 x 18 cm, selected for the application's printer.
  static void AtribuiPropriedadesImpressora();
  // One invoice: a fresh report, its pipelines, its layout, printed, marked printed.
  void imprimirNota(double id_nota_fiscal);

  void CriaNovoReport();
  void criarPipelinesNotaFiscal(double id_nota_fiscal);
  void removerPipelinesNotaFiscal();
  virtual void Q_NotaFiscalAfterScroll(TDataSet* DataSet);
  static void setarNotaImpressa(double id_nota);

  // The buttons of the manager's panel "Pnl_Impressao" that the form printing and its
  // cancellations enable and disable.
  struct ControlesImpressao {
    TControl* BtnCancelaIntegral;
    TControl* BtnCancelaFormulario;
    TControl* btnDocumentosPy;
    TControl* btnComprovantePy;
  };
  // "Integral", "Documentos" and "Comprovante" enabled as `habilitar` says, "Formulário" only while
  // the active tab is the loads' (`abaRomaneio`); `habilitarCasoException` enables "Documentos"
  // and "Comprovante" whatever `habilitar` says.
  static void habilitaControlesImpressao(const ControlesImpressao& controles, bool habilitar,
                                         bool habilitarCasoException, bool abaRomaneio);
};
