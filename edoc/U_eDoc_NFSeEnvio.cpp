// Sending NFS-e: the batch of RPS texts, the answer line by line (an RPS the Manager already
// holds is consulted by number and series; any other line opens the NFS-e key dialog, is resolved
// by its handle and consulted again), the two-attempt resolve, and the e-mail of an NFS-e.
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "ui/Forms.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_NFe.h"
#include "U_eDoc_NFSe.h"
#include "U_eDocApoio.h"
#include "U_eDocSetaChaveNFSe.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::PrimeiraLinha;

// The text between `abre` and the next ")" after it (empty when absent): the RPS number and
// series of an "already exists" answer.
std::string Entre(const std::string& texto, const std::string& abre) {
  // For "rps(1520) série(1)", `abre` "rps(" gives "1520" and "série(" gives "1". The search is
  // case-sensitive, so `abre` must be spelled as in the answer, accent included.
  const size_t p = texto.find(abre);
  if (p == std::string::npos) return "";
  const size_t inicio = p + abre.size();
  const size_t fim = texto.find(')', inicio);
  // Without a closing ")" the rest of the text is returned instead of an error.
  return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

// The Manager's "nothing found" answer is recognised by the word "nenhum" in upper, lower or mixed
// case, because the text is upper-cased first. Both the send and the resolve decide by this test
// whether there is an invoice to read from the answer.
bool SemRegistro(const std::string& retorno) { return AnsiUpperCase(retorno).find("NENHUM") != std::string::npos; }

}  // namespace

// Entry point of the send. Nothing is touched until the NF-e family accepts operation "E", and the
// old progress text is cleared before the batch writes its own. The batch itself is handed over as
// a callback, together with the one that re-marks the selection.
void TeDoc_NFSe::enviarNFSeFacade(TQuery* selecao) {
  if (!FamiliaNFe->verificarEnvioResolucaoNFe("E")) return;
  if (!selecao->IsEmpty()) Vista->atualizarStatusNFSe();
  Nucleo->RichProgresso()->Lines()->Clear();
  edoc::AcaoSobreSelecao(Nucleo, [this, selecao] { FamiliaNFe->remarcarSelecao(selecao); }, [&] { enviarLoteNFSe(selecao); });
}

// Besides copying the values, this leaves `selecao` positioned on the invoice when it is found
// there. enviarLoteNFSe relies on that to log the right number.
void TeDoc_NFSe::atualizarNumeracaoNFSe(TQuery* selecao, int id) {
  auto q = framework::ConsultaAvulsa(
      "SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
  q->ParamByName("ID_NOTA_FISCAL")->SetAsInteger(id);
  q->Open();
  // An invoice missing from the database leaves both datasets and their cursors as they were.
  if (q->IsEmpty()) return;
  for (TQuery* dados : {Q_NFSe, selecao}) {
    // The Active() test comes first so that Locate is not tried on a closed dataset. A dataset
    // that does not hold the invoice is skipped and the other one is still updated.
    if (!dados->Active() || !dados->Locate("ID_NOTA_FISCAL", Variant(id))) continue;
    dados->Edit();
    // FindField gives null for a column the dataset lacks, so the grid and the selection need not
    // both carry the three columns.
    for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO"})
      if (TField* f = dados->FindField(c)) f->SetValue(q->FieldByName(c)->Value());
    dados->Post();
  }
  // Lets the screen repaint between the invoices of a batch, which otherwise runs without
  // returning to the message loop.
  Application->ProcessMessages();
}

void TeDoc_NFSe::enviarLoteNFSe(TQuery* selecao) {
  Nucleo->exibirLog("Montando lote de envio NFSe...", clBlack);
  // The header lines go once at the top of the batch, before the first RPS block; the "padrao"
  // line is left out for the municipal layout.
  std::string texto = "formato=tx2\r\n";
  if (!municipioVarianteNFSe()) texto += "padrao=TecnoNFSe\r\n";
  texto += "nomecidade=" + cidadeNFSe() + "\r\n";
  // Every RPS is built before any invoice is marked: a failure on the way leaves them as they were.
  std::vector<TNFe> notas;
  // This pass moves the cursor of `selecao` and collects the ids in `notas`. The next loop walks
  // the vector instead, because atualizarNumeracaoNFSe repositions the same cursor with Locate.
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    TNFe nfe;
    nfe.id_nota = selecao->FieldByName("ID_NOTA_FISCAL")->AsInteger();
    gerarNFSe(nfe);
    notas.push_back(std::move(nfe));
  }
  for (const TNFe& nfe : notas) {
    // The state change comes before the numbering is read again, so the grid and the selection
    // receive what the database holds after it. The log line below then reads the number from the
    // row that call located.
    FamiliaNFe->setarSituacaoNFeProcessamento(nfe.id_nota);
    atualizarNumeracaoNFSe(selecao, nfe.id_nota);
    texto += nfe.NFe.Texto();
    Nucleo->exibirLog("NFSe " + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString() + " adicionada ao lote.", clBlack);
  }

  Nucleo->exibirLog("Enviando Lote...aguardando retorno...", clBlack);
  // The whole batch travels as one form field. Encoding it keeps the line breaks and "=" signs of
  // the RPS text from being taken as form syntax.
  const std::string resposta =
      Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFSeEnvia, {"arquivo=" + net::FormEncode(texto)});
  TStringList linhas;
  linhas.SetText(resposta);
  for (int i = 0; i < linhas.Count(); ++i) {
    // Each answer line has its own try: an error is logged in red, the selection is re-marked, and
    // the next line is still handled.
    try {
      std::string linha = linhas[i];
      // Zero means that the invoice id written in the answer is used; it is replaced only when an
      // "already exists" line is matched to an invoice of this batch.
      int idNota = 0;
      if (AnsiUpperCase(linha).find("ESPDMANNFSEJAEXISTE") != std::string::npos) {
        const std::string rps = Entre(linha, "rps("), serie = Entre(linha, "série(");
        // Looks for the batch invoice whose trimmed number equals the RPS number, compared as
        // text. With no match `idNota` stays 0 and the id read from the consultation is kept.
        for (const TNFe& nfe : notas)
          if (selecao->Locate("ID_NOTA_FISCAL", Variant(nfe.id_nota)) &&
              Trim(selecao->FieldByName("NUMERO_DOCUMENTO")->AsString()) == Trim(rps))
            idNota = nfe.id_nota;
        // The consultation's answer replaces the original line, so both branches end with the same
        // kind of text and share the steps after the if.
        linha = consultarRPSNFSe(rps, serie);
        Nucleo->validaException(linha);
        // The RPS stays in processing, where Resolve looks for it again.
        if (Trim(linha).empty() || SemRegistro(linha))
          throw Exception("NFS-e: o Manager eDoc diz que já tem o RPS " + rps + " série " + serie +
                          ", mas a consulta não o encontrou; a NFS-e permanece em Processamento. Utilize o botão "
                          "Resolver.");
      } else {
        const size_t p = linha.find(Nucleo->delimitador);
        // The handle is what precedes the first delimiter; a line without a delimiter gives an
        // empty handle.
        const std::string handle = p == std::string::npos ? std::string() : linha.substr(0, p);
        if (Trim(handle).empty()) break;
        Nucleo->validaException(linha);
        // the key dialog offers the number of this line's own invoice (its integration id)
        const std::vector<std::string> campos = QuebraTexto(linha, Nucleo->delimitador);
        std::string numero;
        // The second field is the integration id. Text that is not a number becomes -1 instead of
        // raising, and when no invoice is located the dialog opens with an empty number.
        if (campos.size() > 1 && selecao->Locate("ID_NOTA_FISCAL", Variant(StrToFloatDef(Trim(campos[1]), -1))))
          numero = selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
        // The dialog is modal, so the batch waits here and the resolve request goes out after it
        // closes.
        informarChaveNFSe(numero);
        Nucleo->IdHTTP1->Post(edoc::caminhos::kNFSeResolve,
                      {"NomeCidade=" + net::FormEncode(cidadeNFSe()), "Handle=" + net::FormEncode(handle)});
        // The invoice is consulted again by its handle, since the send answer was read before the
        // resolve and cannot show its outcome.
        linha = consultarNFSe("handle=" + net::FormEncode(handle), "visao");
      }
      // Checks the consultation's answer before it is parsed, so an error reported there reaches
      // the log and not the invoice.
      Nucleo->validaException(linha);
      TRetornoManager ret = lerRetornoNFSe(PrimeiraLinha(linha));
      // the RPS found by number and series is the invoice of that number, whatever id it is held under
      if (idNota) ret.id_documento = idNota;
      aplicarRetornoNFSe(ret);
      Vista->exibirRetorno(ret, "NFS-e");
    } catch (const std::exception& e) {
      Nucleo->exibirLog(e.what(), clRed);
      FamiliaNFe->remarcarSelecao(selecao);
    }
  }
  Nucleo->exibirLog("", clBlack);
  // Runs once after the last line has been read, even when some lines failed, because their errors
  // were caught inside the loop.
  FamiliaNFe->boletosAposEnvio(selecao);
  FamiliaNFe->remarcarSelecao(selecao);
}

void TeDoc_NFSe::informarChaveNFSe(const std::string& numero) {
  auto* dialogo = TCustomForm::Create<TF_eDocSetaChaveNFSe>(this);
  try {
    // The number is filled in before the form is shown, so the user finds it ready.
    dialogo->edNFSe->SetText(numero);
    dialogo->ShowModal();
  } catch (...) {
    // The dialog is freed on both paths. Its owner is this component, so without this an exception
    // would leave it alive until the owner is destroyed.
    dialogo->Free();
    throw;
  }
  dialogo->Free();
}

// Resolves the selected invoices one at a time: first by integration id, then by number and
// series. What is found is applied to the invoice; what is not found goes back to typing so that
// it can be sent again.
void TeDoc_NFSe::resolverNFSeFacade(TQuery* selecao) {
  if (!FamiliaNFe->verificarEnvioResolucaoNFe("R")) return;
  if (!selecao->IsEmpty()) Vista->atualizarStatusNFSe();
  Nucleo->RichProgresso()->Lines()->Clear();
  Nucleo->exibirLog("Resolvendo...", clBlack);
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    // The try is per invoice, so a failed consultation does not stop the ones that follow.
    try {
      const int id = selecao->FieldByName("ID_NOTA_FISCAL")->AsInteger();
      const std::string numero = selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
      Nucleo->exibirLog("NFSe " + numero, clBlack);
      Nucleo->exibirLog("Consultando primeira tentativa...", clBlack);
      // The integration id is the invoice's own id, so this attempt does not depend on its number.
      std::string retorno = consultarNFSe("idintegracao=" + IntToStr(id), "visao");
      Nucleo->validaException(retorno);
      if (SemRegistro(retorno)) {
        Nucleo->exibirLog("  NFSe não localizada...", clBlack);
        Nucleo->exibirLog("Consultando segunda tentativa......", clBlack);
        // Overwrites the first answer, so the test below judges whichever attempt was made last.
        retorno = consultarRPSNFSe(numero, selecao->FieldByName("SERIE")->AsString());
        Nucleo->validaException(retorno);
      }
      if (!SemRegistro(retorno)) {
        Nucleo->exibirLog("Resolvendo NFSe...", clBlack);
        // the answer belongs to the invoice being resolved, whatever integration id the Manager
        // holds the RPS under (none, when only its number and series found it)
        TRetornoManager ret = lerRetornoNFSe(PrimeiraLinha(retorno));
        ret.id_documento = id;
        aplicarRetornoNFSe(ret);
        Vista->exibirRetorno(ret, "NFS-e");
      } else {
        // Reached when both attempts answered that there is no record. A consultation that raises
        // goes to the catch instead and leaves the situation unchanged, since an error does not
        // prove that the Manager lacks the invoice.
        FamiliaNFe->setarSituacaoNFeDigitacao(id);
        Nucleo->exibirLog("  NFSe não localizada, envie-a novamente...", clBlack);
      }
    } catch (const std::exception& e) {
      Nucleo->exibirLog(e.what(), clRed);
      FamiliaNFe->remarcarSelecao(selecao);
    }
  }
  Nucleo->exibirLog("", clBlack);
  FamiliaNFe->remarcarSelecao(selecao);
}

void TeDoc_NFSe::enviarEmailNFSe(int id, const std::string& nome, const std::string& numero, double entidade) {
  try {
    const std::string assunto = "Envio de Nota de Serviço Eletronica - " + numero;
    const std::string texto = "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: " + numero;
    Nucleo->exibirLog("Configurando envio de email...", clBlack);
    Nucleo->exibirLog("Carregando parâmetros...", clBlack);
    // Reads the customer's addresses of type 'FA' in the order of their ids; one request is sent
    // for each row.
    auto q = framework::ConsultaAvulsa(
        "SELECT EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = 'FA'\n"
        " ORDER BY ID_ENTIDADE_EMAIL");
    q->ParamByName("ID_ENTIDADE")->SetAsFloat(entidade);
    q->Open();
    // With no address registered the method ends here, before the handle is requested from the
    // Manager.
    if (q->IsEmpty()) {
      Nucleo->exibirLog("Não existe email cadastrado para destinatário: " + nome + ", nota :" + numero, clRed);
      return;
    }
    // Fetched once, as the handle belongs to the invoice and is the same for its recipients.
    const std::string handle = buscarHandleNFSe(id);
    for (; !q->Eof(); q->Next()) {
      // each value its own field, URL-encoded
      const std::vector<std::string> campos = {
          "EmailTomador=" + net::FormEncode(q->FieldByName("EMAIL")->AsString()),
          "Handle=" + net::FormEncode(handle),
          "CNPJ=" + net::FormEncode(Nucleo->Q_Parametros->FieldByName("CNPJ")->AsString()),
          "NomeCidade=" + net::FormEncode(cidadeNFSe()),
          "EmailCCo=",
          "EmailCC=",
          "Assunto=" + net::FormEncode(assunto),
          "Texto=" + net::FormEncode(texto)};
      Nucleo->exibirLog("Enviando email...", clBlack);
      const std::string retorno = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kNFSeEmail, campos);
      Nucleo->exibirLog("Recuperando retorno...", clBlack);
      // An error answer raises, and since the try surrounds the loop, the invoice's remaining
      // addresses are then not attempted.
      Nucleo->validaException(retorno);
      // The "OK," mark is removed for display: "OK,enviado" for note 15 is logged as "enviado!
      // Nota: 15 ! Destinatário :" and the name.
      Nucleo->exibirLog(StringReplace(retorno, "OK,", "", rfReplaceAll) + "! Nota: " + numero + " ! Destinatário :" + nome,
                clGreen);
    }
  } catch (const std::exception& e) {
    Vista->habilitarBotoes(true, false);
    // The error is logged and not rethrown, so gerenciaReenvioemailsNFSe goes on to the next
    // invoice.
    Nucleo->exibirLog(e.what(), clRed);
  }
}

void TeDoc_NFSe::verificaSelecaoReenviarEmailNFSe(TQuery* selecao) {
  std::string numeros;
  int linhas = 0;
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    ++linhas;
    const std::string s = selecao->FieldByName("SITUACAO")->AsString();
    // Situations are judged by their first letter, and the empty test must come first because s[0]
    // is read after it. With notes 10, 11 and 12 in situations "A", "R" and empty, the list
    // becomes "11,12".
    if (s.empty() || (s[0] != 'A' && s[0] != 'C'))
      numeros += (numeros.empty() ? "" : ",") + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
  }
  selecao->First();
  if (!numeros.empty()) {
    MessageDlg("Para a(s) NFSe(s) " + numeros +
                   " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de NFSes "
                   "Autorizadas ou Canceladas! ",
               mtWarning, {mbOK});
    // Abort raises a silent exception, so the caller's later steps do not run. One refused invoice
    // therefore blocks the e-mails of the whole selection.
    Abort();
  }
  // An empty selection passes the test above with no refused numbers, so it needs its own check.
  if (linhas == 0) {
    MessageDlg("Atenção! Selecione uma NFS-e para prosseguir! ", mtWarning, {mbOK});
    Abort();
  }
}

void TeDoc_NFSe::gerenciaReenvioemailsNFSe(TQuery* selecao) {
  // Comes before the question, so the user is not asked to confirm a selection that would be
  // refused.
  verificaSelecaoReenviarEmailNFSe(selecao);
  if (MessageDlg("Deseja reenviar o email da NFS-e?", mtConfirmation, {mbYes, mbNo}) != mrYes) return;
  Nucleo->RichProgresso()->Lines()->Clear();
  // The buttons are disabled while the e-mails go out; both the normal end and the catch below
  // enable them again.
  Vista->habilitarBotoes(false, false);
  try {
    for (selecao->First(); !selecao->Eof(); selecao->Next())
      enviarEmailNFSe(selecao->FieldByName("ID_NOTA_FISCAL")->AsInteger(), selecao->FieldByName("NOME_DEST")->AsString(),
                      selecao->FieldByName("NUMERO_DOCUMENTO")->AsString(),
                      selecao->FieldByName("ID_ENTIDADE_DEST")->AsFloat());
  } catch (...) {
    Vista->habilitarBotoes(true, false);
    throw;
  }
  Vista->habilitarBotoes(true, false);
}
