#pragma once
// The preview window of a prepared report: the current page as a picture, page and zoom buttons,
// and "Imprimir", which spools the document. It shows a Preview model; the view draws the picture.
#include <memory>
#include <string>

#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "Preview.h"
#include "Spool.h"
#include "ui/StdCtrls.h"

namespace report {

class PreviewForm : public TForm {
 public:
  // `settings`: the printer, copies and paper the job chose, which "Imprimir" prints with.
  PreviewForm(TComponent* AOwner, Document doc, std::string title, PrintSettings settings = {});
  std::string ClassName() const override { return "TQRStandardPreview"; }

  Preview& Model() { return model_; }
  // Shows the current page in the picture and the page label ("Página 1 de 3").
  void Refresh();

  TPanel* Botoes;
  TSpeedButton* Primeira;
  TSpeedButton* Anterior;
  TSpeedButton* Proxima;
  TSpeedButton* Ultima;
  TSpeedButton* ZoomPagina;
  TSpeedButton* ZoomLargura;
  TSpeedButton* Zoom100;
  TSpeedButton* Imprimir;
  TSpeedButton* Fechar;
  TLabel* Pagina;
  TImage* Imagem;

 private:
  Preview model_;
  std::string title_;
  PrintSettings settings_;
};

// Shows the document modally in a preview window owned by the application.
void ShowPreview(Document doc, const std::string& title, const PrintSettings& settings = {});

}  // namespace report
