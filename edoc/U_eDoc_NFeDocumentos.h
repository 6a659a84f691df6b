#pragma once
// The financial documents of the selected invoices ("Documentos" on the invoices' tabs): their
// trade bills in the company's layout, their slips, the vouchers of their returns and the list of
// the loads' customers' notes still without a signed stub. Made for one run and freed after it.
#include <map>
#include <string>

#include "db/DBTables.h"
#include "report/ppDBPipeline.h"
#include "report/ppReport.h"

class TF_eDoc;
class TFormularioBoleto;
class TeDoc_NFe;

// A trade-bill layout of the customer's own libraries: a routine given the manager's global form
// variable.
using TLayoutDuplicataCliente = void (*)(TF_eDoc** Tela);

class TeDoc_NFeDocumentos : public TComponent {
 public:
  // `formularioGlobal`: the manager's global form variable a customer layout is given.
  TeDoc_NFeDocumentos(TComponent* AOwner, TeDoc_NFe* nfe, TF_eDoc** formularioGlobal = nullptr);
  std::string ClassName() const override { return "TeDoc_NFeDocumentos"; }

  TeDoc_NFe* const NFe;
  TF_eDoc** const FormularioGlobal;
  // The unused vouchers of the returns whose entry is invoice :ID_NOTA_FISCAL.
  TQuery* QVoucher = nullptr;
  TppReport* ppVoucher = nullptr;
  // The notes of the customers of the loads under key 14 still without a stub, for the companies
  // that ask for them.
  TQuery* Q_Relatorio = nullptr;
  TppReport* ppCanhotosPendentes = nullptr;

  // The whole run over the selection of the active tab: the trade bills, then the check that the
  // selection is authorised before the slips and the voucher; keys 7, 8 and 9 are cleared at the
  // end of every path.
  void imprimirDocumentosFinanceiros();
  // The trade bills of the notes under key 8 in the layout `imprime_duplicata` names.
  void imprimirDuplicatas(TFormularioBoleto* Formulario);
  // The voucher of the note, when it is the entry of a return whose bulletin was not used.
  void imprimirVoucher(const Variant& IdNotaFiscal);
  void imprimirCanhotosPendentes();

  // The customer layouts this module can call, by name in upper case: none is linked here.
  static const std::map<std::string, TLayoutDuplicataCliente>& LayoutsDuplicataCliente();

 private:
  TppDBPipeline* ppDBVoucher = nullptr;
  TppDBPipeline* ppDBCanhotos = nullptr;
  void visualizar(TppReport* Relatorio);
};
