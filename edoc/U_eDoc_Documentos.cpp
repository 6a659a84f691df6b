// The manager's "Documentos": on the invoices' side their financial documents or their titles'
// registration, on the CT-e and MDF-e side the trip documents of the ticked CT-e, then the entry
// invoices of their freight letters; and "Comprovantes" (the delivery receipt and
// the stub list of the ticked notes).
#include <functional>

#include "db/Field.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "printing/U_eDoc_Impressao_Comprovantes.h"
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
  // by the remittance type, on every side: "PM" or "PA" hands the titles to the registration
  // service and stops, "SM" goes on here, any other does nothing. The service is reached only from
  // the invoices' side and never from the NFS-e tab: elsewhere the title query has no selection of
  // its own and would take whatever titles keys 9 and 10 still hold.
  const TServicosBoleto& s = ServicosBoleto();
  const std::string tipo = s.RetornarTipoRemessa ? s.RetornarTipoRemessa(this) : std::string("SM");
  if (tipo == "PM" || tipo == "PA") {
    if (notas && PageControl1->ActivePage() != TabSheetNFSe && s.RegistrarBoletosPlugBoleto)
      s.RegistrarBoletosPlugBoleto(this);
    return;
  }
  if (tipo != "SM") return;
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
  if (notas) {
    TeDoc_NFeDocumentos documentos(nullptr, NFe, &F_eDoc);
    documentos.imprimirDocumentosFinanceiros();
    return;
  }
  LimpaClausulaIn(16);
  try {
    TQuery* selecao = CTe->selecionarCTe();
    for (selecao->First(); !selecao->Eof(); selecao->Next())
      InsereClausulaIn(16, Variant(selecao->FieldByName("ID_CTE")->AsInteger()));
  } catch (const std::exception&) {
  }
  edoc::ComDialogo<TF_eDocImpressaoDocumentos>(nullptr, F_eDocImpressaoDocumentos, [this](TF_eDocImpressaoDocumentos* f) {
    f->imprimeCartaFrete = [this](bool imprimir) { CartaFrete->imprimeCartaFrete(imprimir); };
    f->previewAbastecimentoViagem = [this](bool imprimir) { CTe->previewAbastecimentoViagem(imprimir); };
    f->ShowModal();
  });
  CartaFrete->geraNotaEntradaCartaFrete();
}

void TF_eDoc::btnComprovanteClick(TObject*) {
  try {
    TQuery* notas = NFe->selecionarNFe();
    if (notas->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para Impressão do Comprovante!", mtWarning, {mbOK});
      Abort();
    }
    std::string recusados;
    for (notas->First(); !notas->Eof(); notas->Next()) {
      const std::string situacao = notas->FieldByName("SITUACAO")->AsString();
      if (situacao != "A" && situacao != "C" && situacao != "G" && notas->FieldByName("FORMA_EMISSAO")->AsInteger() == 1 &&
          !Comprovantes->categoriaSemValidadeFiscal(notas->FieldByName("ID_NOTA_FISCAL")->AsInteger()))
        recusados += (recusados.empty() ? "" : ", ") + notas->FieldByName("NUMERO_DOCUMENTO")->AsString();
    }
    if (!recusados.empty()) {
      MessageDlg("Os Documentos " + recusados +
                     " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                 mtWarning, {mbOK});
      return;
    }
    LimpaClausulaIn(13);
    edoc::ComDialogo<TF_eDoc_Impressao_Comprovantes>(this, F_eDoc_Impressao_Comprovantes,
                                                     [this](TF_eDoc_Impressao_Comprovantes* d) {
      if (d->ShowModal() != mrOk) return;
      if (d->cbxComprovanteEntrega->Checked()) Comprovantes->imprimeComprovante(13, d->vVisualiza);
      if (d->cbxRelacaoCanhotos->Checked()) Comprovantes->imprimirRelacaoCanhotos(d->vVisualiza);
    });
  } catch (const EAbort&) {
    // a refusal already spoke; any other error reaches the error dialog
  }
}
