// Printing through the Manager eDoc: the print run of a selection as jobs on a printer the Manager
// drives.
#include <algorithm>

#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocCaminhos.h"
#include "U_eDoc_Impressao.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

void edoc::ImprimeSelecao(TNucleoEDoc* nucleo, TVistaEDoc* vista, TQuery* selecao, const char* situacao,
                          const std::vector<std::string>& impressas, const char* numero, const std::string& pedido,
                          const std::string& depois) {
  if (selecao->IsEmpty()) {
    MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
    Abort();
  }
  std::string recusados;
  int impressos = 0;
  // Starts at the cursor's present row without rewinding, so the selection must arrive standing on
  // its first row.
  for (; !selecao->Eof(); selecao->Next()) {
    const std::string s = selecao->FieldByName(situacao)->AsString();
    // Both conditions are needed to refuse. With `impressas` {"A"}, a "D" whose FORMA_EMISSAO is 1
    // is refused, while a "D" with 2 is still sent.
    if (std::find(impressas.begin(), impressas.end(), s) == impressas.end() &&
        selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      recusados += (recusados.empty() ? "" : ", ") + selecao->FieldByName(numero)->AsString();
      continue;
    }
    // An exception answer throws and ends the run: the jobs sent before it stand, later documents
    // are not tried, and the closing notice is not given.
    nucleo->validaException(
        nucleo->IdHTTP1->Get(pedido + net::FormEncode(selecao->FieldByName("CHAVE_ACESSO")->AsString()) + depois));
    ++impressos;
  }
  vista->avisarImpressao(recusados, impressos, true);
}

