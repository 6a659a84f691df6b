// Printing through the Manager eDoc: print jobs on a printer the Manager drives, and the documents
// it hands out by address, fetched only from the Manager's own host and port.
#include <algorithm>

#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_MDFe.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocCaminhos.h"
#include "U_eDoc_Impressao.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

namespace {

// Whether an address lies on the server of `servidor` ("http://host:port"): same scheme, host
// and port, followed by a path.
bool MesmoServidor(const std::string& endereco, const std::string& servidor) {
  const std::string prefixo = servidor + "/";
  return endereco.size() > prefixo.size() && endereco.compare(0, prefixo.size(), prefixo) == 0;
}

}  // namespace

std::string TF_eDoc::impressoraManager() {
  if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return "";
  return ComboBoxImpressoras->Text();
}

void TF_eDoc::baixarDocumentoManager(const std::string& endereco, const std::string& arquivo,
                                     const std::string& documento) {
  if (!MesmoServidor(endereco, Nucleo->ServerURL))
    throw Exception("Atenção! O Manager eDoc indicou o documento " + documento + " fora do seu endereço: " + endereco);
  Nucleo->IdHTTP1->Download(endereco, arquivo);
}

std::string TF_eDoc::baixarPDFManager(const std::string& pedido, const std::string& arquivo,
                                      const std::string& documento, TStringList& arquivos) {
  try {
    const std::string endereco = Trim(Nucleo->IdHTTP1->Get(pedido));
    Nucleo->validaException(endereco);
    baixarDocumentoManager(endereco, arquivo, documento);
    arquivos.Add(arquivo);
    return {};
  } catch (const Exception& e) {
    return e.what();
  }
}

void TF_eDoc::avisarImpressao(const std::string& recusados, int impressos, bool noManager) {
  const std::string aviso =
      "Os Documentos " + recusados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  // a job the Manager took went to a printer of the Manager's machine, not of this one
  const std::string impressora = noManager ? impressoraManager() : std::string();
  const std::string onde =
      noManager ? "\rEnviados ao Manager eDoc em " + Nucleo->ServerURL + ", impressora \"" +
                      (impressora.empty() ? "Impressora Padrão eDoc" : impressora) + "\"."
                : std::string();
  if (impressos == 0)
    MessageDlg(aviso, mtWarning, {mbOK});
  else if (!recusados.empty())
    MessageDlg(aviso + "\rOS outros Documentos Selecionados foram impressos!" + onde, mtWarning, {mbOK});
  else if (impressora.empty())
    MessageDlg("Documentos impressos na impressora padrão!" + onde, mtInformation, {mbOK});
  else
    MessageDlg("Documentos impressos na impressora " + impressora + "!" + onde, mtInformation, {mbOK});
}

void edoc::ImprimeSelecao(TF_eDoc* tela, TQuery* selecao, const char* situacao,
                          const std::vector<std::string>& impressas, const char* numero, const std::string& pedido,
                          const std::string& depois) {
  if (selecao->IsEmpty()) {
    MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
    Abort();
  }
  std::string recusados;
  int impressos = 0;
  for (; !selecao->Eof(); selecao->Next()) {
    const std::string s = selecao->FieldByName(situacao)->AsString();
    if (std::find(impressas.begin(), impressas.end(), s) == impressas.end() &&
        selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      recusados += (recusados.empty() ? "" : ", ") + selecao->FieldByName(numero)->AsString();
      continue;
    }
    tela->Nucleo->validaException(
        tela->Nucleo->IdHTTP1->Get(pedido + net::FormEncode(selecao->FieldByName("CHAVE_ACESSO")->AsString()) + depois));
    ++impressos;
  }
  tela->avisarImpressao(recusados, impressos, true);
}


// The NFS-e preview is the invoices' one over the NFS-e selection.
void TF_eDoc::previewNFSe() { NFe->previewNotas(true); }

// The sanitary certificates and transit guides of the selected authorised notes.
void TF_eDoc::BtnCertificadosClick(TObject*) {
  TQuery* selecao = NFe->selecionarNFe();
  NFe->verificaSelecaoAutorizada(selecao);
  ImprimeCertificadosDaSelecao(selecao);
}
