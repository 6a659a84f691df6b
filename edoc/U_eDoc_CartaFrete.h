#pragma once
// The freight letters of the selected CT-e: the letters never printed (key 6) are recorded and
// printed, the ones already printed (key 5) go through the reprint control (a clean second copy
// only for the users of NORVA_FIS.PARAMETROS_USUARIO_2VIA, else the copies marked "Sem Valor").
// Each letter gets the wording of its own CIOT and the header setting of its own CT-e's carrier.
// After the trip documents, the letters become entry invoices of their carriers.
#include <string>

#include "U_eDoc_Vista.h"
#include "db/DBTables.h"
#include "db/UpdateSQL.h"
#include "report/Items.h"
#include "rtl/Component.h"

class TeDoc_CTe;
class TppDBPipeline;
class TppReport;

class TeDoc_CartaFrete : public TComponent {
 public:
  TeDoc_CartaFrete(TComponent* AOwner, TeDoc_CTe* cte, TVistaEDoc* vista = nullptr);
  std::string ClassName() const override { return "TeDoc_CartaFrete"; }

  // What the family asks of the screen (nothing shown when made without it).
  TVistaEDoc* const Vista;
  // The CT-e family whose ticked CT-e the letters are printed for.
  TeDoc_CTe* const FamiliaCTe;

  // The letters of the ticked CT-e under keys 1 and 6 (not printed), and under 1 and 5 (printed).
  TQuery* Q_CartaFrete = nullptr;
  TDataSource* DS_CartaFrete = nullptr;
  TQuery* Q_CartaFreteImpressa = nullptr;
  TDataSource* dsCartaFreteImpressa = nullptr;
  // The print rows of one letter (cached updates, inserted through updImpressaoCartaFrete).
  TQuery* qryImpressaocartaFrete = nullptr;
  TUpdateSQL* updImpressaoCartaFrete = nullptr;

  // The letter report: three copies of a letter on one page.
  TppDBPipeline* ppBDECartaFrete = nullptr;
  TppReport* ppCartaFrete = nullptr;
  report::Memo *ppMemo1 = nullptr, *ppMemo2 = nullptr, *ppMemo3 = nullptr;
  report::Label* pplblcontrato = nullptr;
  report::Label* ppLabel278 = nullptr;
  report::Image *ppLogoEmpresa = nullptr, *ppLogoEmpresa1 = nullptr, *ppLogoEmpresa2 = nullptr;
  report::Label *pplblSemValor1 = nullptr, *pplblSemValor2 = nullptr, *pplblSemValor3 = nullptr;
  // The issuer's header of the three copies (logos, name, CNPJ, registration, address, CEP with their
  // captions, the copies' titles), shown or hidden together.
  std::vector<report::Item*> Cabecalho;

  // The ticked authorised CT-e's letters printed (true) or previewed (false).
  void imprimeCartaFrete(bool p_imprimir);
  void controlarReimpressaoCartaFrete(bool p_imprimir);
  void registrarImpressaoCartaFrete(double sequencial_carta_frete);
  virtual void qryImpressaocartaFreteAfterInsert(TDataSet* DataSet);
  virtual void qryImpressaocartaFreteAfterPost(TDataSet* DataSet);
  // Before each letter: the wording of its CIOT and its carrier's header.
  virtual void ppCartaFreteBeforePrint(TObject* Sender);
  void verificarCabecalhoCartaFrete();
  void exibirCabecalhoCartaFrete();
  // The letters of both datasets made entry invoices (the printed ones only when they have none).
  void geraNotaEntradaCartaFrete();
  // "Documentos" on the CT-e and MDF-e side: the trip documents of the ticked CT-e (key 16) in
  // their dialog, then the entry invoices of their freight letters.
  void imprimirDocumentosViagem();

 private:
  void CriaRelatorio();
  void MarcasSemValor(bool visiveis);
  // Prints or previews the letters of `dados`.
  void Saida(TDataSource* dados, bool p_imprimir);
  void DetalheAntesDeImprimir();
};
