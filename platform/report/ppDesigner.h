#pragma once
// TppDesigner: the end-user designer of a TppReport. The template is edited as its text (the
// XML of ppTemplate.h) beside the data sources the report can print (the pipelines of the
// report's owner marked Visible) and their fields; a field can be inserted into a band, and the
// report previews with the data the pipelines hold at the moment. Edits of the text are applied
// to the report (which marks it Modified) before a preview, a save and the close; the form's
// OnClose is the designer's close event, where the owner asks whether to save.
#include <string>

#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

class TppReport;
class TppViewer;

class TppDesigner : public TForm {
 public:
  explicit TppDesigner(TComponent* AOwner);
  std::string ClassName() const override { return "TppDesigner"; }

  TppReport* Report() const { return report_; }
  void SetReport(TppReport* report) { report_ = report; }
  bool AllowSaveToFile = false;

  TPanel* Ferramentas;
  TButton* B_Aplicar;
  TButton* B_Visualizar;
  TButton* B_Salvar;
  TButton* B_AbrirArquivo;
  TButton* B_SalvarArquivo;
  TButton* B_Fechar;
  TPanel* PainelDados;
  TLabel* L_Fontes;
  TListBox* ListaFontes;
  TLabel* L_Campos;
  TListBox* ListaCampos;
  TLabel* L_Banda;
  TComboBox* ComboBanda;
  TButton* B_InserirCampo;
  TMemo* MemoModelo;
  TppViewer* Visualizador;

  // Applies the text being edited to the report; false, after an error box, when it is no template.
  bool Aplicar();
  // Generates the report with the data at hand into the viewer.
  void Visualizar();
  // The template's own save (its SaveTo).
  void Salvar();
  // Adds the chosen field of the chosen data source to the chosen band, under the others.
  void InserirCampo();
  // The data sources and the fields of the chosen one.
  void ListaDados();

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;

 private:
  void Mostra();  // the report's template into the text
  TppReport* report_ = nullptr;
  std::string aplicado_;  // the text the report holds
};
