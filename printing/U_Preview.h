/*
 * Declares the preview window, its controls and the handlers the constructor binds to them. A
 * caller creates the form, passes a report to Execute and releases the form once that returns; the
 * report has to live until then.
 */
#pragma once
// TF_Preview: the module's one on-screen report preview. Execute binds the report to the viewer
// and shows the window modally; the report is generated when the page edit first takes the focus.
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "framework/NumEdit.h"
#include "ui/StdCtrls.h"
#include "report/ppReport.h"
#include "report/ppViewer.h"

class TF_Preview : public TForm {
 public:
  explicit TF_Preview(TComponent* AOwner);
  std::string ClassName() const override { return "TF_Preview"; }

  // Blocks until the user closes the window. The same form can be given another report afterwards,
  // since each showing starts afresh.
  void Execute(TppReport* Report);

  TToolBar* ToolBar1;
  TSpeedButton* B_Sair;
  TSpeedButton* B_Imprime;
  TToolButton* ToolButton7;
  TPanel* Panel2;
  TLabel* Label2;
  TSpeedButton* SpeedButton3;
  TSpeedButton* SpeedButton4;
  TNumEdit* NumEdit1;
  TSpeedButton* SpeedButton5;
  TSpeedButton* SpeedButton6;
  TPanel* Panel3;
  TLabel* Label3;
  TComboBox* AdrockComboBox1;
  TppViewer* ppViewer1;
  TPanel* Panel1;
  TLabel* L_Status;
  TPopupMenu* PopupMenu1;
  TMenuItem* Imprime1;
  TMenuItem* N1;
  TMenuItem* Irparapgina1;
  TMenuItem* Zoom1;
  TMenuItem* N3;
  TMenuItem* Sair1;

  virtual void FormShow(TObject* Sender);
  virtual void NumEdit1Enter(TObject* Sender);
  virtual void NumEdit1Exit(TObject* Sender);
  // Serves the page edit but acts on the viewer's scroll bars and pages; Key is read and not
  // changed.
  virtual void NumEdit1KeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  virtual void ppViewer1PageChange(TObject* Sender);
  virtual void ppViewer1StatusChange(TObject* Sender);
  virtual void SpeedButton3Click(TObject* Sender);
  virtual void SpeedButton4Click(TObject* Sender);
  virtual void SpeedButton5Click(TObject* Sender);
  virtual void SpeedButton6Click(TObject* Sender);
  virtual void B_ImprimeClick(TObject* Sender);
  virtual void B_SairClick(TObject* Sender);
  virtual void AdrockComboBox1Change(TObject* Sender);
  virtual void Imprime1Click(TObject* Sender);
  virtual void Sair1Click(TObject* Sender);
  virtual void Irparapgina1Click(TObject* Sender);
  virtual void Zoom1Click(TObject* Sender);

 private:
  // True once the report was generated in the current showing: FormShow clears it and
  // NumEdit1Enter sets it, which stops later entries from generating again.
  bool Executed = false;
};

extern TF_Preview* F_Preview;
