/*
 * Base form for report dialogs, where an heir supplies what preview and print do. The two stored
 * events hold the handlers found on the buttons when FormCreate runs, and the private guard calls
 * them while BotaoClicado is set.
 */
#pragma once
// The print-dialog base: "&Visualiza" and "&Imprime" run the heir's handlers through a guard that
// refuses a second click while one still runs.
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

class TF_Print_Form : public TForm {
 public:
  explicit TF_Print_Form(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Print_Form"; }

  TPanel* Panel_ToolBar;
  TPanel* Panel_TopToolBar;
  TToolBar* ToolBar1;
  TBevel* Bevel_Panel;
  TSpeedButton* B_Visualiza;
  TSpeedButton* B_Imprime;
  TSpeedButton* B_Sair;
  TPrintDialog* PrintDialog1;
  TPopupMenu* PopupMenu1;
  TMenuItem* Visualiza1;
  TMenuItem* Imprime1;
  TMenuItem* N1;
  TMenuItem* Sair1;

  // True from the start of a guarded click until its handler returns or throws; shared by preview
  // and print.
  bool BotaoClicado = false;
  TNotifyEvent EventoVisualizaFilho;
  TNotifyEvent EventoImprimeFilho;

  virtual void FormCreate(TObject* Sender);
  virtual void FormKeyPress(TObject* Sender, char32_t& Key);
  virtual void FormShow(TObject* Sender);
  virtual void B_VisualizaClick(TObject* Sender);
  virtual void B_ImprimeClick(TObject* Sender);
  virtual void B_ConfiguraClick(TObject* Sender);
  virtual void B_SairClick(TObject* Sender);

 private:
  // Takes the focus off the active control before it tests the flag, and passes on the handler's
  // exceptions.
  void CliqueProtegido(TObject* Sender, const TNotifyEvent& Evento);
};
