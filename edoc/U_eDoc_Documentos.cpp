// The manager's "Documentos": on the invoices' side their financial documents or their titles'
// registration, on the CT-e and MDF-e side the trip documents of the ticked CT-e, then the entry
// invoices of their freight letters; and "Comprovantes" (the delivery receipt and
// the stub list of the ticked notes).
#include <functional>

#include "db/Field.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Exception.h"
#include "ui/Dialogs.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_CartaFrete.h"
#include "U_eDoc_Comprovantes.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFeDocumentos.h"
#include "U_eDocApoio.h"

void TF_eDoc::btnDocumentosClick(TObject*) {
  const bool notas = !abaMDFeVisivel() && !ladoCTeAtivo();
  if (!documentosPelaRemessa(notas)) return;
  comBotoesDocumentos([this, notas] {
    if (notas)
      TeDoc_NFeDocumentos(nullptr, NFe, &F_eDoc).imprimirDocumentosFinanceiros();
    else
      CartaFrete->imprimirDocumentosViagem();
  });
}

bool TF_eDoc::documentosPelaRemessa(bool notas) {
  // by the remittance type, on every side: "PM" or "PA" hands the titles to the registration
  // service and stops, "SM" goes on here, any other does nothing. The service is reached only from
  // the invoices' side and never from the NFS-e tab: elsewhere the title query has no selection of
  // its own and would take whatever titles keys 9 and 10 still hold.
  const TServicosBoleto& s = ServicosBoleto();
  const std::string tipo = s.RetornarTipoRemessa ? s.RetornarTipoRemessa(*this, *NFe) : std::string("SM");
  if (tipo == "PM" || tipo == "PA") {
    if (notas && PageControl1->ActivePage() != TabSheetNFSe && s.RegistrarBoletosPlugBoleto)
      s.RegistrarBoletosPlugBoleto(*this, *NFe);
    return false;
  }
  return tipo == "SM";
}

void TF_eDoc::comBotoesDocumentos(const std::function<void()>& acao) {
  // the buttons held while it runs: the print-only panel's in country 5860
  const Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  const bool painelImpressao = !VarIsNull(pais) && pais.AsDouble() == 5860;
  auto habilita = [this, painelImpressao](bool h) {
    if (painelImpressao)
      habilitaControlesImpressao(h, false);
    else
      habilitarBotoes(h, false);
  };
  habilita(false);
  struct Reabilita {
    std::function<void(bool)> habilita;
    ~Reabilita() { habilita(true); }
  } reabilita{habilita};
  acao();
}

void TF_eDoc::btnComprovanteClick(TObject*) { Comprovantes->imprimirComprovantes(); }
