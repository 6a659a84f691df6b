// Printing through the Manager eDoc: print jobs on a printer the Manager drives, and the documents
// it hands out by address, fetched only from the Manager's own host and port.
#include "Dialogs.h"
#include "FormEncoding.h"
#include "U_FuncoesTexto.h"
#include "U_RotinasGlobais.h"
#include "U_eDoc.h"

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
  if (!MesmoServidor(endereco, ServerURL))
    throw Exception("Atenção! O Manager eDoc indicou o documento " + documento + " fora do seu endereço: " + endereco);
  IdHTTP1->Download(endereco, arquivo);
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

void TF_eDoc::imprimirMDFe() {
  habilitarBotoes(false, false);
  TQuery* selecao = selecionarMDFe();
  if (selecao->IsEmpty()) {
    MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
    Abort();
  }
  const std::string impressora = net::FormEncode(impressoraManager());
  std::string recusados;
  int impressos = 0;
  for (; !selecao->Eof(); selecao->Next()) {
    const std::string s = selecao->FieldByName("SITUACAO_MDFE")->AsString();
    if (s != "E" && s != "A" && s != "C" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      recusados += (recusados.empty() ? "" : ", ") + selecao->FieldByName("NUMERO_MDFE")->AsString();
      continue;
    }
    validaException(IdHTTP1->Get(ServerURL + "/ManagerAPIWeb/mdfe/imprime?ChaveNota=" +
                                 net::FormEncode(selecao->FieldByName("CHAVE_ACESSO")->AsString()) +
                                 "&Impressora=" + impressora + "&ModoImpressao=Impressora&quantidade=1&Url=0"));
    ++impressos;
  }
  avisarImpressao(recusados, impressos);
}

// ---- CT-e ---------------------------------------------------------------------------------------

void TF_eDoc::imprimirCTe() {
  habilitarBotoes(false, false);
  TQuery* selecao = selecionarCTe();
  if (selecao->IsEmpty()) {
    MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
    Abort();
  }
  std::string recusados;
  int impressos = 0;
  for (; !selecao->Eof(); selecao->Next()) {
    const std::string s = selecao->FieldByName("SITUACAO")->AsString();
    if (s != "A" && s != "C" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      recusados += (recusados.empty() ? "" : ", ") + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
      continue;
    }
    validaException(IdHTTP1->Get(ServerURL + "/ManagerAPIWeb/cte/imprime?ChaveNota=" +
                                 net::FormEncode(selecao->FieldByName("CHAVE_ACESSO")->AsString()) +
                                 "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"));
    ++impressos;
  }
  avisarImpressao(recusados, impressos);
}

void TF_eDoc::previewCTe() {
  LimpaClausulaIn(5);
  LimpaClausulaIn(25);
  habilitarBotoes(false, false);
  contadorPaginaCTe = 0;
  try {
    TQuery* selecao = selecionarCTe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      Abort();
    }
    TStringList arquivos;
    for (; !selecao->Eof(); selecao->Next()) {
      const std::string s = selecao->FieldByName("SITUACAO")->AsString();
      if (s != "A" && s != "C" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() != 5) {
        InsereClausulaIn(selecao->FieldByName("DOCUMENTO_MANUAL")->AsInteger() != 0 ? 25 : 5,
                         selecao->FieldByName("ID_CTE")->Value());
        continue;
      }
      const std::string chave = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      const std::string endereco =
          Trim(IdHTTP1->Get(ServerURL + "/ManagerAPIWeb/cte/imprime?ChaveNota=" + net::FormEncode(chave) + "&url=1"));
      validaException(endereco);
      const std::string arquivo = GetNomeDiretorioTemp() + chave + ".pdf";
      baixarDocumentoManager(endereco, arquivo, "do CTe " + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString());
      arquivos.Add(arquivo);
    }
    if (arquivos.Count() > 0) AbreArquivo(MesclaPDFs(arquivos, "Dactes" + FormatDateTime("ddmmyyyyhhmmss", Now()) + ".pdf"));
  } catch (const std::exception&) {
    // what the Manager could not hand out is left out; the conference reports follow
  }
  habilitarBotoes(true, false);
  contadorPaginaCTe = 0;
  for (int manual : {0, 1}) {
    Q_DacteConferencia->Close();
    Q_DacteConferencia->ParamByName("manual")->SetAsInteger(manual);
    Q_DacteConferencia->Open();
    if (!Q_DacteConferencia->IsEmpty()) mostrarRelatorioConferencia(manual ? ppRCT : DacteConferencia);
  }
}
