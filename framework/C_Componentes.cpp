/*
 * Creates the buttons, menu items and toolbar panels that the framework's forms share, all through
 * Cria, which sets owner, name and parent. Shortcut texts are converted through a cache that lives
 * as long as the program.
 */
#include "C_Componentes.h"

#include <unordered_map>

namespace framework {

TSpeedButton* CriaBotao(TComponent* Owner, TWinControl* Parent, std::string Name,
                        const std::string& Caption, const std::string& Hint) {
  auto* b = Cria<TSpeedButton>(Owner, std::move(Name), Parent);
  b->SetCaption(Caption);
  b->SetHint(Hint);
  b->SetShowHint(true);
  // Same 70 x 26 size that CriaBarraFerramentas gives the toolbar's buttons.
  b->SetBounds(0, 0, 70, 26);
  return b;
}

namespace {

// A shortcut's text read once: the screens make the same few menus at every creation.
TShortCut AtalhoDe(const std::string& Texto) {
  static std::unordered_map<std::string, TShortCut> lidos;
  auto it = lidos.find(Texto);
  // The text is converted only when its key is absent; later items with the same shortcut reuse
  // the stored value.
  if (it == lidos.end()) it = lidos.emplace(Texto, TextToShortCut(Texto)).first;
  return it->second;
}

}  // namespace

TMenuItem* CriaItem(TComponent* Owner, TMenu* Menu, std::string Name, const std::string& Caption,
                    const std::string& ShortCut) {
  auto* item = Cria<TMenuItem>(Owner, std::move(Name));
  item->SetCaption(Caption);
  // An empty text leaves the item without a shortcut and never enters the cache.
  if (!ShortCut.empty()) item->SetShortCut(AtalhoDe(ShortCut));
  Menu->Items()->Add(item);
  return item;
}

// Fills the caller's pointers; the form owns every component. Panel_ToolBar is made first because
// the other three are placed on it.
void CriaBarraFerramentas(TForm* Form, TPanel*& Panel_ToolBar, TPanel*& Panel_TopToolBar, TToolBar*& ToolBar1,
                          TBevel*& Bevel_Panel) {
  Form->SetCaption("<Inserir um Título>");
  Form->SetPosition(poScreenCenter);
  Panel_ToolBar = Cria<TPanel>(Form, "Panel_ToolBar", Form);
  Panel_ToolBar->SetAlign(alTop);
  // Of the 37 pixels, the strip takes 5 and the bevel 2, leaving 30 for the buttons of 26.
  Panel_ToolBar->SetHeight(37);
  Panel_ToolBar->SetColor(clWhite);
  Panel_ToolBar->SetBevelOuter(bvNone);
  Panel_TopToolBar = Cria<TPanel>(Form, "Panel_TopToolBar", Panel_ToolBar);
  Panel_TopToolBar->SetAlign(alTop);
  Panel_TopToolBar->SetHeight(5);
  Panel_TopToolBar->SetColor(clWhite);
  Panel_TopToolBar->SetBevelOuter(bvNone);
  ToolBar1 = Cria<TToolBar>(Form, "ToolBar1", Panel_ToolBar);
  ToolBar1->SetColor(clWhite);
  ToolBar1->SetButtonWidth(70);
  ToolBar1->SetButtonHeight(26);
  ToolBar1->SetShowCaptions(true);
  Bevel_Panel = Cria<TBevel>(Form, "Bevel_Panel", Panel_ToolBar);
  Bevel_Panel->SetAlign(alBottom);
  Bevel_Panel->SetHeight(2);
}

}  // namespace framework
