#pragma once
// The delivery papers of the selected notes: the delivery receipt (one page per `linhas` items of a
// note, the totals and the receipt sentence after its last page) and the list of invoice stubs.
#include <string>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "report/Band.h"
#include "report/Items.h"
#include "rtl/Component.h"

class TeDoc_NFe;
class TppDBPipeline;
class TppReport;

class TeDoc_Comprovantes : public TComponent {
 public:
  TeDoc_Comprovantes(TComponent* AOwner, TeDoc_NFe* nfe, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_Comprovantes"; }

  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;
  // The NF-e family whose selected notes the stub list shows.
  TeDoc_NFe* const FamiliaNFe;

  // The receipt's pages: each note under key 1 with items, page by page.
  TQuery* Q_ComprovanteQuebra = nullptr;
  // The items of one note (filtered to the page's lines), the note's titles and its totals with the
  // receipt sentence.
  TQuery* Q_Comprovante = nullptr;
  TQuery* Q_ComprovanteTitulos = nullptr;
  TQuery* Q_ComprovanteTotal = nullptr;
  // The slaughter origins of the boxes of the orders under key 13 whose company prints them, after
  // the receipts.
  TQuery* Q_ComprovanteRastreabilidade = nullptr;
  TppReport* ppComprovante = nullptr;
  // The stubs of the notes under key 13.
  TQuery* Q_Canhotos = nullptr;
  TppReport* ppCanhotos = nullptr;
  report::Image* ppImage3 = nullptr;
  // The logo of the traceability lines' header.
  report::Image* ppImageRastreabilidade = nullptr;

  // The receipt's page items shown only on the last page (the totals), or only on the others (the
  // dotted continuation); the copy label and the page label of the title.
  report::Label *lblItens = nullptr, *lblContinua = nullptr, *lblVia = nullptr, *lblPagina = nullptr;
  std::vector<report::Item*> Totais;
  // The page footer: the payment receipt of the page's note.
  report::Band* ppReciboPagamento = nullptr;
  report::Label* lblRecibo = nullptr;

  void imprimeComprovante(int linhas, bool Visualiza);
  void imprimirRelacaoCanhotos(bool Visualiza);
  // "Comprovantes": for the selected notes, all authorised, cancelled or denied unless in
  // contingency or of a category without fiscal validity, the receipt and the stub list the
  // dialog asks for.
  void imprimirComprovantes();
  // The note's order category produces documents without fiscal validity.
  bool categoriaSemValidadeFiscal(int IdNotaFiscal);
  virtual void Q_CanhotosAfterOpen(TDataSet* DataSet);
  // The stub list's logo, loaded once per screen.
  virtual void ppRelatorioBeforePrint(TObject* Sender);

 private:
  void CriaComprovante();
  void CriaCanhotos();
  // The detail band of a receipt page: its items and titles, the totals on the last page.
  void DetalheComprovante();
  // The note's totals, for the footer under its last page's items.
  void AbreTotal();
  // After the receipts, on pages of their own: the traceability lines of each order.
  void CriaRastreabilidade(report::Band& resumo);
  bool detalheImpresso_ = false;
  TQuery* Q_ListaPedido = nullptr;  // lists a note's order under key 13
  report::Band* rodapePagina_ = nullptr;  // the footer under a page's items
};
