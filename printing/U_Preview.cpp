/*
 * Builds and drives a report preview window: a toolbar with paging and zoom groups, a viewer
 * filling the rest, a status line and a popup menu. The constructor creates the controls and binds
 * their events; Execute takes a report and blocks until the window closes. The page edit is the
 * centre of it: entering it generates the report, leaving it jumps to the typed page, and its key
 * handler scrolls the viewer. The viewer reports back through its page and status events, which
 * refresh the edit and the status label.
 */
#include "U_Preview.h"

#include "C_BotaoBarra.h"
#include "framework/C_Componentes.h"
#include "rtl/SysUtils.h"

using framework::Cria;
using framework::CriaItem;

TF_Preview* F_Preview = nullptr;

namespace {

// The width also picks the height: 87 gives a toolbar button 50 high, another width the small one
// of 22 used in the paging group. Buttons start at 0, 0, so those outside the toolbar need a
// SetBounds afterwards.
TSpeedButton* Botao(TF_Preview* f, TWinControl* parent, const std::string& name, const std::string& caption,
                    const std::string& hint, int width) {
  TSpeedButton* b = printing::CriaBotaoBarra(f, parent, name, caption, hint);
  b->SetBounds(0, 0, width, width == 87 ? 50 : 22);
  return b;
}

// The label comes back through the reference, so the form's own field must be passed in. The
// caption takes the top 16 pixels; callers place their controls from y = 20 down.
TPanel* Grupo(TF_Preview* f, const std::string& name, TLabel*& label, const std::string& labelName,
              const std::string& caption) {
  auto* p = Cria<TPanel>(f, name, f->ToolBar1);
  p->SetBevelOuter(bvLowered);
  p->SetBounds(0, 0, 160, 50);
  label = Cria<TLabel>(f, labelName, p);
  label->SetCaption(caption);
  label->SetBounds(4, 2, 150, 14);
  return p;
}

}  // namespace

TF_Preview::TF_Preview(TComponent* AOwner) : TForm(AOwner) {
  SetName("F_Preview");
  SetCaption("Visualização");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 979, 692);
  SetWindowState(wsMaximized);

  ToolBar1 = Cria<TToolBar>(this, "ToolBar1", this);
  ToolBar1->SetAlign(alTop);
  ToolBar1->SetHeight(55);
  ToolBar1->SetButtonWidth(87);
  ToolBar1->SetButtonHeight(50);
  B_Sair = Botao(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela", 87);
  B_Imprime = Botao(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", 87);
  ToolButton7 = Cria<TToolButton>(this, "ToolButton7", ToolBar1);
  ToolButton7->SetStyle(tbsDivider);

  Panel2 = Grupo(this, "Panel2", Label2, "Label2", "Paginação");
  SpeedButton3 = Botao(this, Panel2, "SpeedButton3", "", "Primeira página", 22);
  SpeedButton4 = Botao(this, Panel2, "SpeedButton4", "", "Página anterior", 22);
  NumEdit1 = Cria<TNumEdit>(this, "NumEdit1", Panel2);
  NumEdit1->SetHint("Ir para a página ...");
  NumEdit1->SetShowHint(true);
  NumEdit1->SetDecimals(0);
  NumEdit1->SetAlignment(taCenter);
  NumEdit1->SetShowSeparator(true);
  NumEdit1->Font()->SetStyle(fsBold);
  NumEdit1->SetTabOrder(0);
  SpeedButton5 = Botao(this, Panel2, "SpeedButton5", "", "Próxima página", 22);
  SpeedButton6 = Botao(this, Panel2, "SpeedButton6", "", "Última página", 22);
  SpeedButton3->Glyph()->LoadFromResourceName("first");
  SpeedButton4->Glyph()->LoadFromResourceName("prior");
  SpeedButton5->Glyph()->LoadFromResourceName("next");
  SpeedButton6->Glyph()->LoadFromResourceName("last");
  B_Sair->Glyph()->LoadFromResourceName("exit");
  B_Imprime->Glyph()->LoadFromResourceName("print");
  // Lays the paging controls out left to right with gaps of 2: the buttons land at x = 4 and 28,
  // the edit at 52 (50 wide), the last two buttons at 104 and 128, ending at 150 inside the 160
  // wide panel.
  int x = 4;
  for (TControl* c : std::initializer_list<TControl*>{SpeedButton3, SpeedButton4, NumEdit1, SpeedButton5, SpeedButton6}) {
    c->SetBounds(x, 20, c == NumEdit1 ? 50 : 22, 22);
    x += c->Width() + 2;
  }

  Panel3 = Grupo(this, "Panel3", Label3, "Label3", "Zoom");
  AdrockComboBox1 = Cria<TComboBox>(this, "AdrockComboBox1", Panel3);
  AdrockComboBox1->SetHint("Zoom");
  AdrockComboBox1->SetShowHint(true);
  AdrockComboBox1->SetStyle(csOwnerDrawFixed);
  AdrockComboBox1->SetBounds(4, 20, 150, 22);
  // These texts are the keys AdrockComboBox1Change compares with, so a renamed item must be
  // renamed there too. The first one has to stay the page-width zoom, which FormShow selects and
  // the viewer starts with.
  for (const char* item : {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                           "100%", "150%"})
    AdrockComboBox1->Items()->Add(item);

  Panel1 = Cria<TPanel>(this, "Panel1", this);
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(15);
  L_Status = Cria<TLabel>(this, "L_Status", Panel1);
  L_Status->SetCaption("...");
  L_Status->Font()->SetStyle(fsBold);
  L_Status->Font()->SetColor(clBlack);
  L_Status->SetBounds(4, 0, 600, 15);

  ppViewer1 = Cria<TppViewer>(this, "ppViewer1", this);
  ppViewer1->SetAlign(alClient);
  ppViewer1->SetZoomSetting(zsPageWidth);
  ppViewer1->SetDeadSpace(30);
  ppViewer1->SetPageColor(clWindow);
  ppViewer1->SetColor(clBtnShadow);

  PopupMenu1 = Cria<TPopupMenu>(this, "PopupMenu1");
  Imprime1 = CriaItem(this, PopupMenu1, "Imprime1", "Imprime", "Ctrl+P");
  N1 = CriaItem(this, PopupMenu1, "N1", "-", "");
  Irparapgina1 = CriaItem(this, PopupMenu1, "Irparapgina1", "Ir para página ...", "Ctrl+G");
  Zoom1 = CriaItem(this, PopupMenu1, "Zoom1", "Zoom", "Ctrl+Z");
  N3 = CriaItem(this, PopupMenu1, "N3", "-", "");
  Sair1 = CriaItem(this, PopupMenu1, "Sair1", "Sair", "Esc");
  SetPopupMenu(PopupMenu1);

  // The lambdas call virtual methods, so a derived form changes a reaction by overriding the
  // method, without binding the event again.
  OnShow = [this](TObject* s) { FormShow(s); };
  NumEdit1->OnEnter = [this](TObject* s) { NumEdit1Enter(s); };
  NumEdit1->OnExit = [this](TObject* s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](TObject* s, TKey& k, TShiftState sh) { NumEdit1KeyDown(s, k, sh); };
  ppViewer1->OnPageChange = [this](TObject* s) { ppViewer1PageChange(s); };
  ppViewer1->OnStatusChange = [this](TObject* s) { ppViewer1StatusChange(s); };
  SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
  SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
  SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
  SpeedButton6->OnClick = [this](TObject* s) { SpeedButton6Click(s); };
  B_Imprime->OnClick = [this](TObject* s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
  AdrockComboBox1->OnChange = [this](TObject* s) { AdrockComboBox1Change(s); };
  Imprime1->OnClick = [this](TObject* s) { Imprime1Click(s); };
  Sair1->OnClick = [this](TObject* s) { Sair1Click(s); };
  Irparapgina1->OnClick = [this](TObject* s) { Irparapgina1Click(s); };
  Zoom1->OnClick = [this](TObject* s) { Zoom1Click(s); };
}

// The report is bound before the window shows, because entering the page edit looks for it in the
// viewer. Nothing here frees the report; it stays with the caller.
void TF_Preview::Execute(TppReport* Report) {
  ppViewer1->SetReport(Report);
  ShowModal();
}

// Clearing the flag at each showing lets a form that is shown again generate its newly bound
// report.
void TF_Preview::FormShow(TObject*) {
  Executed = false;
  AdrockComboBox1->SetItemIndex(0);
}

// Generates the report once per showing, however often the edit is entered. The flag is set after
// PrintToDevices, so an exception there leaves it false and the next entry tries again.
void TF_Preview::NumEdit1Enter(TObject*) {
  if (Executed) return;
  if (ppViewer1->Report()) ppViewer1->Report()->PrintToDevices();
  Executed = true;
}

// Goes through text to reach an integer, which relies on the edit having zero decimals: 12 becomes
// "12" and then page 12, while a fraction would not convert.
void TF_Preview::NumEdit1Exit(TObject*) {
  ppViewer1->GotoPage(StrToInt(FloatToStr(static_cast<double>(NumEdit1->Value()))));
}

// Lets the keyboard scroll the viewer while the focus stays in the page edit; Enter jumps to the
// page without leaving it.
void TF_Preview::NumEdit1KeyDown(TObject* Sender, TKey& Key, TShiftState Shift) {
  TViewerScrollBar* v = ppViewer1->ScrollBox()->VertScrollBar();
  TViewerScrollBar* h = ppViewer1->ScrollBox()->HorzScrollBar();
  const int altura = ppViewer1->ScrollBox()->ClientHeight();
  // True with Ctrl alone: Ctrl+Shift+End, for one, scrolls to the bottom of the page and does not
  // go to the last page.
  const bool soCtrl = (Shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl;
  switch (Key) {
    case VK_RETURN:
      NumEdit1Exit(Sender);
      break;
    // Page Up moves ten increments, and at the top turns to the previous page and shows its
    // bottom, so reading continues upwards. With a range of 1000 and a visible height of 400, the
    // bottom is position 600.
    case VK_PRIOR:
      if (v->Position() != 0) {
        v->SetPosition(v->Position() - 10 * v->Increment());
      } else {
        ppViewer1->PriorPage();
        v->SetPosition(v->Range() - altura);
      }
      break;
    // The mirror of Page Up: only when the position is exactly the bottom (range less visible
    // height) does it turn the page and start at the top.
    case VK_NEXT:
      if (v->Position() != v->Range() - altura) {
        v->SetPosition(v->Position() + 10 * v->Increment());
      } else {
        ppViewer1->NextPage();
        v->SetPosition(0);
      }
      break;
    case VK_END:
      if (soCtrl)
        ppViewer1->LastPage();
      else
        v->SetPosition(v->Range() - altura);
      break;
    case VK_HOME:
      if (soCtrl)
        ppViewer1->FirstPage();
      else
        v->SetPosition(0);
      break;
    case VK_LEFT:
      h->SetPosition(h->Position() - h->Increment());
      break;
    case VK_UP:
      v->SetPosition(v->Position() - v->Increment());
      break;
    case VK_RIGHT:
      h->SetPosition(h->Position() + h->Increment());
      break;
    case VK_DOWN:
      v->SetPosition(v->Position() + v->Increment());
      break;
    default:
      break;
  }
}

// Keeps the edit in step when the page changes by button or key, so that leaving it later does not
// jump back to an old number.
void TF_Preview::ppViewer1PageChange(TObject*) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(TObject*) { L_Status->SetCaption(ppViewer1->Status()); }

void TF_Preview::SpeedButton3Click(TObject*) { ppViewer1->FirstPage(); }

void TF_Preview::SpeedButton4Click(TObject*) { ppViewer1->PriorPage(); }

void TF_Preview::SpeedButton5Click(TObject*) { ppViewer1->NextPage(); }

void TF_Preview::SpeedButton6Click(TObject*) { ppViewer1->LastPage(); }

void TF_Preview::B_ImprimeClick(TObject*) { ppViewer1->Print(); }

void TF_Preview::B_SairClick(TObject*) { Close(); }

void TF_Preview::AdrockComboBox1Change(TObject*) {
  static const std::pair<const char*, int> percentuais[] = {{"10%", 10}, {"25%", 25}, {"50%", 50},
                                                            {"75%", 75}, {"100%", 100}, {"150%", 150}};
  const std::string texto = AdrockComboBox1->Text();
  if (texto == "Largura da Página") {
    ppViewer1->SetZoomSetting(zsPageWidth);
  } else if (texto == "Página Inteira") {
    ppViewer1->SetZoomSetting(zsWholePage);
  } else if (texto == "Tamanho Normal") {
    ppViewer1->SetZoomPercentage(100);
  } else {
    // Percentages are found by their text, "75%" giving 75; a text not in the table leaves the
    // zoom as it was.
    for (const auto& [t, p] : percentuais)
      if (texto == t) ppViewer1->SetZoomPercentage(p);
  }
  // Returns the focus to the page edit, where the scrolling keys are handled.
  NumEdit1->SetFocus();
}

// Menu items click the toolbar button, so both ways share one handler.
void TF_Preview::Imprime1Click(TObject*) { B_Imprime->Click(); }

void TF_Preview::Sair1Click(TObject*) { B_Sair->Click(); }

// Focusing the edit also runs NumEdit1Enter, which generates the report if that has not happened
// yet.
void TF_Preview::Irparapgina1Click(TObject*) { NumEdit1->SetFocus(); }

void TF_Preview::Zoom1Click(TObject*) { AdrockComboBox1->SetFocus(); }
