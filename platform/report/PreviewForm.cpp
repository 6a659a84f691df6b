/*
 * Builds the preview window in code and ties its buttons to a Preview model. A page or zoom button
 * changes the model and then calls Refresh, which passes the picture's size to the model, updates
 * the label and renders the page again. Resizing the window takes the same path. ShowPreview
 * creates the form, runs it modally and frees it afterwards.
 */
#include "PreviewForm.h"

#include "Renderer.h"
#include "Spool.h"

namespace report {

namespace {

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const std::string& name) {
  T* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

TSpeedButton* Button(PreviewForm* f, TWinControl* parent, const std::string& name, const std::string& caption,
                     std::function<void()> action) {
  auto* b = Make<TSpeedButton>(f, parent, name);
  b->SetCaption(caption);
  // The action runs first, so that Refresh draws the page and zoom it has just set.
  b->OnClick = [f, action = std::move(action)](TObject*) {
    action();
    f->Refresh();
  };
  return b;
}

}  // namespace

PreviewForm::PreviewForm(TComponent* AOwner, Document doc, std::string title, PrintSettings settings)
    : TForm(AOwner), model_(std::move(doc)), title_(std::move(title)), settings_(std::move(settings)) {
  SetName("QRStandardPreview");
  SetCaption(title_);
  SetPosition(poScreenCenter);
  SetWindowState(wsMaximized);
  Botoes = Make<TPanel>(this, this, "Botoes");
  Botoes->SetAlign(alTop);
  Botoes->SetHeight(30);
  Primeira = Button(this, Botoes, "Primeira", "Primeira", [this] { model_.First(); });
  Anterior = Button(this, Botoes, "Anterior", "Anterior", [this] { model_.Prior(); });
  Proxima = Button(this, Botoes, "Proxima", "Próxima", [this] { model_.Next(); });
  Ultima = Button(this, Botoes, "Ultima", "Última", [this] { model_.Last(); });
  ZoomPagina = Button(this, Botoes, "ZoomPagina", "Página inteira", [this] { model_.SetZoomMode(ZoomMode::FitPage); });
  ZoomLargura = Button(this, Botoes, "ZoomLargura", "Largura", [this] { model_.SetZoomMode(ZoomMode::FitWidth); });
  Zoom100 = Button(this, Botoes, "Zoom100", "100%", [this] { model_.SetZoomPercent(100); });
  Imprimir = Button(this, Botoes, "Imprimir", "Imprimir", [this] { Spool::Print(model_.Doc(), title_, settings_); });
  // Made without Button, because its handler closes the window and needs no Refresh afterwards.
  Fechar = Make<TSpeedButton>(this, Botoes, "Fechar");
  Fechar->SetCaption("Fechar");
  Fechar->OnClick = [this](TObject*) { Close(); };
  Pagina = Make<TLabel>(this, Botoes, "Pagina");
  Imagem = Make<TImage>(this, this, "Imagem");
  Imagem->SetAlign(alClient);
  Imagem->SetCenter(true);
  SetBounds(0, 0, 900, 700);
  // Set after the widgets exist, since Refresh uses Botoes, Pagina and Imagem.
  OnResize = [this](TObject*) { Refresh(); };
  Refresh();
}

void PreviewForm::Refresh() {
  // While the picture has no size yet, the client area stands in for it, less the button bar's
  // height.
  model_.SetViewport(Imagem->Width() > 0 ? Imagem->Width() : ClientWidth(),
                     Imagem->Height() > 0 ? Imagem->Height() : ClientHeight() - Botoes->Height());
  Pagina->SetCaption("Página " + std::to_string(model_.PageNumber()) + " de " + std::to_string(model_.PageCount()));
  // An empty document has no page to render, and the model's page number still says 1, so the
  // picture is cleared instead.
  if (model_.PageCount() == 0) {
    Imagem->Picture()->Clear();
    return;
  }
  Imagem->Picture()->SetData(RenderPagePng(model_.Doc(), model_.PageNumber() - 1, model_.ZoomPercent() / 100.0));
}

void ShowPreview(Document doc, const std::string& title, const PrintSettings& settings) {
  auto* form = TCustomForm::Create<PreviewForm>(Application, std::move(doc), title, settings);
  try {
    form->ShowModal();
  } catch (...) {
    // The form is freed on both ways out, here before the exception travels on to the caller.
    form->Free();
    throw;
  }
  form->Free();
}

}  // namespace report
