// The NF-e family's printing (the invoice, load, purchase-order and NFS-e tabs): print jobs on a
// Manager printer, or the Manager's PDFs merged and sent to the local printer; the preview of the
// merged PDFs and the conference report of the notes the Manager cannot print.
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocCaminhos.h"
#include "U_eDocTexto.h"
#include "report/ppReport.h"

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

void TeDoc_NFe::baixarPDFNota(TQuery* nota, bool nfse, TStringList& arquivos) {
  const std::string numero = nota->FieldByName("NUMERO_DOCUMENTO")->AsString();
  const std::string chave = nota->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string pedido =
      PedidoImpressao(Nucleo->ServerURL, nfse ? FamiliaNFSe->cidadeNFSe() : "", nota, nfse) + (nfse ? "&url=1" : "&url=1&ModoImpressao=PDF");
  // a note the Manager cannot hand out is left out; the others are fetched all the same
  Nucleo->baixarPDFManager(pedido, edoc::ArquivoDoDocumento(Vista->GetNomeDiretorioTemp(), nfse ? numero : chave, ".pdf", !nfse),
                           (nfse ? "da NFS-e " : "da NF-e ") + numero, arquivos);
}

void TeDoc_NFe::imprimirNFe() {
  const bool nfse = FamiliaNFSe && Vista->abaNFSeVisivel();
  // A print job the Manager refused is not counted as printed: it is reported after the walk.
  std::string recusaManager;
  try {
    LimpaClausulaIn(5);
    Vista->habilitarBotoes(false, false);
    TQuery* selecao = selecionarNFe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      return;
    }
    Nucleo->configurarImpressaoUnidadeTributada();
    const bool pdf = selecao->FieldByName("IMPRIME_DOCUMENTO_PDF")->AsInteger() != 0;
    const std::string impressora = net::FormEncode(Vista->impressoraManager());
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
        Nucleo->validaException(Nucleo->IdHTTP1->Get(PedidoImpressao(Nucleo->ServerURL, nfse ? FamiliaNFSe->cidadeNFSe() : "", selecao, nfse) +
                                     "&Impressora=" + impressora + "&ModoImpressao=Impressora&quantidade=1&Url=0"));
      } catch (const Exception& e) {
        recusaManager = e.Message();
        break;
      }
      ++impressos;
    }
    if (recusaManager.empty()) {
      // a merged file lp did not take is told by its own box, and is no printed document
      bool naoImpresso = false;
      if (arquivos.Count() > 0) {
        if (ImprimeArquivo(MesclaPDFs(arquivos, NomeDanfes())))
          ++impressos;
        else
          naoImpresso = true;
      }
      if (!naoImpresso || !recusados.empty()) Vista->avisarImpressao(recusados, impressos, !pdf);
      if (!selecao->IsEmpty() && Cancelada(selecao) && selecao->FieldByName("NFE_TARJA_CANCELADA")->AsInteger() == 1) {
        Q_DanfeConferencia->Close();
        Q_DanfeConferencia->Open();
        if (!Q_DanfeConferencia->IsEmpty()) {
          Vista->habilitarBotoes(false, false);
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

void TeDoc_NFe::previewNFe() { previewNotas(false); }

void TeDoc_NFe::previewNotas(bool nfse) {
  TQuery* selecao = nullptr;
  try {
    LimpaClausulaIn(5);
    Vista->habilitarBotoes(false, false);
    selecao = nfse ? FamiliaNFSe->selecionarNFSe() : selecionarNFe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      Abort();
    }
    if (!nfse) Nucleo->configurarImpressaoUnidadeTributada();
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
  Vista->habilitarBotoes(true, false);
  TQuery* conferencia = nfse ? FamiliaNFSe->Q_DanfeConferenciaNFSe : Q_DanfeConferencia;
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
  Vista->mostrarRelatorioConferencia(nfse ? FamiliaNFSe->RelatorioNFSe : Relatorio);
}

void TeDoc_NFe::setarTarjaRelatorio(const std::string& linha1, const std::string& linha2, const std::string& linha3) {
  report::Band* cab = Relatorio->Band(report::BandKind::PageHeader);
  const std::string linhas[] = {linha1, linha2, linha3};
  for (int i = 0; i < 3; ++i)
    static_cast<report::Label*>(cab->Find("lblTarja" + std::to_string(i + 1)))->caption = linhas[i];
}

void TeDoc_NFe::RelatorioBeforePrint() {
  auto* logo = static_cast<report::Image*>(Relatorio->Band(report::BandKind::PageHeader)->Find("imgLogo"));
  if (!logo->enabled || logo->tag != 0) return;
  logo->tag = 1;
  try {
    std::unique_ptr<TPicture> figura(RetornaLogotipoEmpresa());
    if (figura && !figura->Data().empty()) logo->SetPng(figura->Data());
  } catch (const std::exception&) {
    // a logo that cannot be read leaves the box empty
  }
}
