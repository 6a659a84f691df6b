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
#include "U_eDoc_NFSe.h"
#include "U_eDocCaminhos.h"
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

void TF_eDoc::avisarImpressao(const std::string& recusados, int impressos) {
  const std::string aviso =
      "Os Documentos " + recusados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  if (impressos == 0)
    MessageDlg(aviso, mtWarning, {mbOK});
  else if (!recusados.empty())
    MessageDlg(aviso + "\rOS outros Documentos Selecionados foram impressos!", mtWarning, {mbOK});
  else
    MessageDlg("Documentos impressos na impressora padrão!", mtInformation, {mbOK});
}

namespace {

// A print run of the MDF-e or CT-e selection (the buttons disabled): a document in normal form
// whose situation (column `situacao`) is not one of `impressas` is refused by its number (column
// `numero`); each other one goes to the Manager as the print job `pedido` (up to its key) +
// encoded key + `depois`.
void ImprimeSelecao(TF_eDoc* tela, TQuery* selecao, const char* situacao, const std::vector<std::string>& impressas,
                    const char* numero, const std::string& pedido, const std::string& depois) {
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
  tela->avisarImpressao(recusados, impressos);
}

}  // namespace

void TF_eDoc::imprimirMDFe() {
  habilitarBotoes(false, false);
  ImprimeSelecao(this, MDFe->selecionarMDFe(), "SITUACAO_MDFE", {"E", "A", "C"}, "NUMERO_MDFE",
                 Nucleo->ServerURL + edoc::caminhos::kMDFeImprime,
                 "&Impressora=" + net::FormEncode(impressoraManager()) + "&ModoImpressao=Impressora&quantidade=1&Url=0");
}

// ---- CT-e ---------------------------------------------------------------------------------------

void TeDoc_CTe::imprimirCTe() {
  Tela->habilitarBotoes(false, false);
  ImprimeSelecao(Tela, selecionarCTe(), "SITUACAO", {"A", "C"}, "NUMERO_DOCUMENTO",
                 Nucleo->ServerURL + edoc::caminhos::kCTeImprime, "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
}

// ---- NF-e and NFS-e -----------------------------------------------------------------------------

namespace {

// A note the Manager has no printed form of: not authorised, in normal form.
bool NaoAutorizada(TQuery* nota) {
  return nota->FieldByName("SITUACAO")->AsString() != "A" && nota->FieldByName("FORMA_EMISSAO")->AsInteger() == 1;
}

bool Cancelada(TQuery* nota) { return nota->FieldByName("SITUACAO")->AsString() == "C"; }

std::string NomeDanfes() { return "Danfe" + FormatDateTime("ddmmyyyyhhmmss", Now()) + ".pdf"; }

// The print request of a note up to its key; an NFS-e is named by its city, number and series.
std::string PedidoImpressao(const std::string& servidor, const std::string& cidade, TQuery* nota, bool nfse) {
  namespace c = edoc::caminhos;
  const std::string chave = net::FormEncode(nota->FieldByName("CHAVE_ACESSO")->AsString());
  if (!nfse) return servidor + c::kNFeImprime + chave;
  return servidor + c::kNFSeImprime + net::FormEncode(cidade) + "&NumRPS=" +
         net::FormEncode(nota->FieldByName("NUMERO_DOCUMENTO")->AsString()) +
         "&SerieRPS=" + net::FormEncode(nota->FieldByName("SERIE")->AsString()) + "&ChaveNota=" + chave;
}

}  // namespace

void TF_eDoc::baixarPDFNota(TQuery* nota, bool nfse, TStringList& arquivos) {
  const std::string numero = nota->FieldByName("NUMERO_DOCUMENTO")->AsString();
  const std::string chave = nota->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string pedido =
      PedidoImpressao(Nucleo->ServerURL, nfse ? NFSe->cidadeNFSe() : "", nota, nfse) + (nfse ? "&url=1" : "&url=1&ModoImpressao=PDF");
  // a note the Manager cannot hand out is left out; the others are fetched all the same
  baixarPDFManager(pedido, GetNomeDiretorioTemp() + (nfse ? numero : chave) + ".pdf",
                   (nfse ? "da NFS-e " : "da NF-e ") + numero, arquivos);
}

void TF_eDoc::imprimirNFe() {
  const bool nfse = abaNFSeVisivel();
  // A print job the Manager refused is not counted as printed: it is reported after the walk.
  std::string recusaManager;
  try {
    LimpaClausulaIn(5);
    habilitarBotoes(false, false);
    TQuery* selecao = selecionarNFe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      return;
    }
    configurarImpressaoUnidadeTributada();
    const bool pdf = selecao->FieldByName("IMPRIME_DOCUMENTO_PDF")->AsInteger() != 0;
    const std::string impressora = net::FormEncode(impressoraManager());
    std::string recusados;
    int impressos = 0;
    TStringList arquivos;
    for (; !selecao->Eof(); selecao->Next()) {
      const std::string numero = selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
      if (NaoAutorizada(selecao)) {
        if (pdf || (Cancelada(selecao) && selecao->FieldByName("NFE_TARJA_CANCELADA")->AsInteger() == 1)) {
          InsereClausulaIn(5, selecao->FieldByName("ID_NOTA_FISCAL")->Value());
          if (!pdf) ++impressos;
        } else {
          recusados += (recusados.empty() ? "" : ", ") + numero;
        }
        continue;
      }
      if (pdf) {
        baixarPDFNota(selecao, nfse, arquivos);
        continue;
      }
      try {
        Nucleo->validaException(Nucleo->IdHTTP1->Get(PedidoImpressao(Nucleo->ServerURL, nfse ? NFSe->cidadeNFSe() : "", selecao, nfse) +
                                     "&Impressora=" + impressora + "&ModoImpressao=Impressora&quantidade=1&Url=0"));
      } catch (const Exception& e) {
        recusaManager = e.Message();
        break;
      }
      ++impressos;
    }
    if (recusaManager.empty()) {
      if (arquivos.Count() > 0) {
        ImprimeArquivo(MesclaPDFs(arquivos, NomeDanfes()));
        ++impressos;
      }
      avisarImpressao(recusados, impressos);
      if (!selecao->IsEmpty() && Cancelada(selecao) && selecao->FieldByName("NFE_TARJA_CANCELADA")->AsInteger() == 1) {
        Q_DanfeConferencia->Close();
        Q_DanfeConferencia->Open();
        if (!Q_DanfeConferencia->IsEmpty()) {
          habilitarBotoes(false, false);
          setarTarjaRelatorio("Documento", " ", "Cancelado");
          Relatorio->DeviceType = dtPrinter;
          Relatorio->Print();
        }
      }
    }
  } catch (const Exception&) {
    // what the Manager could not hand out is left out
  }
  if (!recusaManager.empty()) throw Exception(recusaManager);
}

void TF_eDoc::previewNFe() { previewNotas(false); }
void TF_eDoc::previewNFSe() { previewNotas(true); }

void TF_eDoc::previewNotas(bool nfse) {
  TQuery* selecao = nullptr;
  try {
    LimpaClausulaIn(5);
    habilitarBotoes(false, false);
    selecao = nfse ? NFSe->selecionarNFSe() : selecionarNFe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      Abort();
    }
    if (!nfse) configurarImpressaoUnidadeTributada();
    TStringList sDanfes;
    if (!nfse) Nucleo->exibirLog("Buscando documentos eletrônicos...", clBlack);
    for (; !selecao->Eof(); selecao->Next()) {
      if (NaoAutorizada(selecao)) {
        InsereClausulaIn(5, selecao->FieldByName("ID_NOTA_FISCAL")->Value());
        continue;
      }
      if (!nfse)
        Nucleo->exibirLog("Realizando download da NF-e " + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString() + " ...", clBlack);
      baixarPDFNota(selecao, nfse, sDanfes);
      Application->ProcessMessages();
    }
    if (sDanfes.Count() > 0) {
      if (!nfse) Nucleo->exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", clBlack);
      AbreArquivo(MesclaPDFs(sDanfes, NomeDanfes()));
    }
  } catch (const Exception&) {
    // what the Manager could not hand out is left out; the conference report follows
  }
  habilitarBotoes(true, false);
  TQuery* conferencia = nfse ? Q_DanfeConferenciaNFSe : Q_DanfeConferencia;
  conferencia->Close();
  conferencia->Open();
  if (conferencia->IsEmpty() || !selecao) return;
  const bool cancelada = Cancelada(nfse ? conferencia : selecao);
  if (cancelada && selecao->FieldByName("NFE_TARJA_CANCELADA")->AsInteger() == 0) {
    MessageDlg("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!", mtWarning, {mbOK});
    Abort();
  }
  if (!nfse) {
    if (cancelada)
      setarTarjaRelatorio("Documento", " ", "Cancelado");
    else
      setarTarjaRelatorio("Documento", "para", "Conferência");
  }
  mostrarRelatorioConferencia(nfse ? RelatorioNFSe : Relatorio);
}

// The sanitary certificates and transit guides of the selected authorised notes.
void TF_eDoc::BtnCertificadosClick(TObject*) {
  TQuery* selecao = selecionarNFe();
  verificaSelecaoAutorizada(selecao);
  ImprimeCertificadosDaSelecao(selecao);
}
