// What the manager does with manifests already handed to the Manager eDoc: resolve those left in
// processing, cancel, close and register another driver on authorised ones, have their e-mail
// sent again, export their XML into a folder, and show their printed documents merged.
#include "framework/C_Componentes.h"
#include "framework/C_PesquisaGlobal5.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_MDFe.h"
#include "U_eDocApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"
#include "U_eDoc_Impressao.h"

namespace {

using edoc::Campo;

// The event's date and time as the Manager takes it: "YYYY-MM-DDTHH24:MI:SS" and the time zone.
const char* const kDataHoraEvento =
    "REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE DATA_HORA_EVENTO";

// The fields of an event answer: protocol, return code, text.
struct RetornoEvento {
  // The code comes trimmed, so that it can be compared with "135" directly; the protocol and the
  // text stay as they were cut from the answer.
  std::string protocolo, codigo, texto;
};

// Cuts the answer at the first two delimiters and leaves the rest whole. With "|" as delimiter,
// "123| 135 |Evento registrado|x" gives protocol "123", code "135" and text "Evento registrado|x":
// a delimiter inside the text does no harm. An answer with no delimiter goes entirely to the
// protocol, and code and text stay empty.
RetornoEvento LeRetornoEvento(const std::string& retorno, const std::string& delimitador) {
  RetornoEvento r;
  std::string resto = Trim(retorno);
  auto proximo = [&]() {
    // A search for an empty delimiter would match at position 0 and each field would come out
    // empty, so without a delimiter the first field takes the whole answer.
    const size_t p = delimitador.empty() ? std::string::npos : resto.find(delimitador);
    std::string campo = p == std::string::npos ? resto : resto.substr(0, p);
    // Once no delimiter is left the remainder is emptied, so the fields that follow come out empty
    // instead of repeating the last one.
    resto = p == std::string::npos ? std::string() : resto.substr(p + delimitador.size());
    return campo;
  };
  r.protocolo = proximo();
  r.codigo = Trim(proximo());
  r.texto = resto;
  return r;
}

}  // namespace

// Prepares the statements the event methods share. They are created once and then closed, bound
// and opened again for each manifest; the event time is computed by the database when a query
// opens, so a query left open keeps the time of that opening.
void TeDoc_MDFe::CriaConsultasMDFeEventos() {
  Q_CancelamentoMDFe = framework::CriaConsulta(
      this, "Q_CancelamentoMDFe",
      std::string("SELECT ID_MDFE, JUSTIFICATIVA_CANCELAMENTO, DATA_CANCELAMENTO, SITUACAO_MDFE, CHAVE_ACESSO,\n"
                  "       EMITENTE_CNPJ CNPJ, NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE,\n       ") +
          kDataHoraEvento + "\n  FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  // Serves both the closing and the driver inclusion, which takes the event time and the
  // authorisation protocol from it. With the session at -03:00 the event time reads like
  // 2024-05-03T14:07:09-03:00. The closing date falls back to the database's current day while the
  // row has none.
  Q_EncerramentoMDFe = framework::CriaConsulta(
      this, "Q_EncerramentoMDFe",
      std::string("SELECT ID_MDFE, DATA_ENCERRAMENTO, SITUACAO_MDFE, CHAVE_ACESSO, EMITENTE_CNPJ CNPJ,\n       ") +
          kDataHoraEvento +
          ",\n       TO_CHAR(NVL(DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, NUMERO_PROTOCOLO,\n"
          "       EMITENTE_UF_CODIGO_IBGE, EMITENTE_MUNICIPIO_CODIGO\n"
          "  FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  // Finds the person behind an employee code; the entity id, the tax number and the name go from
  // here into the manifest's driver row.
  Q_DadosCondutorMDFe = framework::CriaConsulta(this, "Q_DadosCondutorMDFe",
                                     "SELECT E.ID_ENTIDADE, E.CPF_CNPJ, E.NOME\n"
                                     "  FROM NORVA_RH.FUNCIONARIO F, NORVA_VEN.ENTIDADE E\n"
                                     " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE AND F.CODIGO_FUNCIONARIO = :CODIGO");
  // The billing addresses of the documents' recipients and of the manifest's emitter; those of
  // the CT-e and NF-e recipients come with the tables of those families.
  Q_MDFeEmail = framework::CriaConsulta(this, "Q_MDFeEmail",
                             "SELECT DISTINCT EM.EMAIL\n"
                             "  FROM NORVA_VEN.ENTIDADE_EMAIL EM\n"
                             " WHERE EM.TIPO_MAIL = 'FA'\n"
                             "   AND (EM.ID_ENTIDADE IN (SELECT D.DESTINATARIO_ID_ENTIDADE FROM NORVA_FIS.MDFE_DOCUMENTO D\n"
                             "                            WHERE D.ID_MDFE = :ID_MDFE AND D.ID_CTE IS NULL\n"
                             "                              AND D.ID_NOTA_FISCAL IS NULL)\n"
                             "        OR EM.ID_ENTIDADE IN (SELECT M.EMITENTE_ID_ENTIDADE FROM NORVA_FIS.MDFE M\n"
                             "                               WHERE M.ID_MDFE = :ID_MDFE))\n"
                             " ORDER BY EM.EMAIL");
}

// ---- resolve --------------------------------------------------------------------------------

void TeDoc_MDFe::resolverMDFe(TQuery* selecao) {
  // The progress box is emptied first, so that what it shows afterwards belongs to this run.
  Nucleo->RichProgresso()->Lines()->Clear();
  TFormaEmissao forma;
  Vista->formaEmissaoMDFe(forma);
  // The check receives whether the emission form chosen on the screen is code 1; when it answers
  // false, nothing is selected or sent.
  if (!edoc::ResolveNoModoNormal(forma.codigo == 1)) return;
  edoc::AcaoSobreSelecao(Nucleo, [this, selecao] { remarcarSelecaoMDFe(selecao); }, [&] {
    if (!validarSelecaoMDFe("R")) return;
    // The service status is asked once for the whole batch, and not at all when the selection came
    // back empty.
    if (!selecao->IsEmpty()) consultarStatusServicoMDFe();
    // The loop starts at the record the cursor stands on after the validation; unlike the cancel
    // and close loops it does not call First.
    for (; !selecao->Eof(); selecao->Next()) {
      // A new answer for each manifest, so that no field of the previous one can be applied to
      // this row.
      TRetornoManager ret;
      resolverDocumentoMDFe(selecao->FieldByName("ID_MDFE")->AsFloat(),
                            selecao->FieldByName("CHAVE_ACESSO")->AsString(), ret);
      Nucleo->exibirLog("", clBlack);
    }
    remarcarSelecaoMDFe(selecao);
  });
}

// Settles one manifest left in processing. It consults the Manager first: a situation that is
// already final is applied as it is, and otherwise the Manager is asked to resolve the key and
// that answer is applied. Failures are logged in red and not raised, so the batch goes on with the
// next manifest.
void TeDoc_MDFe::resolverDocumentoMDFe(double id, const std::string& chave, TRetornoManager& ret) {
  try {
    // The selection may be older than the row. Without this check a manifest that another station
    // has just settled would be overwritten with a second answer.
    if (!edoc::AindaEmProcessamento("NORVA_FIS.MDFE", "ID_MDFE", "SITUACAO_MDFE", id))
      throw Exception("Atenção! O MDFe de chave " + chave +
                      " não está mais em Processamento: outra estação já o resolveu. Nada foi alterado.");
    Nucleo->exibirLog("Consultando MDFe ...", clBlack);
    consultarMDFe(chave, ret, id);
    const std::string s = ret.situacao;
    // These situations, and an empty one, say that the outcome is still open. "A", "C" or "E"
    // skips the request and is applied at once, while "REJEITADA" goes through the resolve request
    // below.
    if (!s.empty() && s != "P" && s != "REGISTRADA" && s != "ENVIADA" && s != "REJEITADA") {
      if (ret.descricaoRetorno.empty()) ret.descricaoRetorno = "MDFe Resolvido, faça as correções e transmita novamente";
      // Done while the row is still in processing: if an inclusion cannot be sent, the exception
      // skips the update below and a later resolve tries the drivers again.
      if (s == "A") repararCondutoresMDFe(id, chave);
    } else {
      Nucleo->exibirLog("Setando parâmetros ...", clBlack);
      Nucleo->exibirLog("Resolvendo MDFe...", clBlack);
      // The handlers go from the specific to the general, since C++ takes the first one that
      // matches. Transport and status failures leave the row untouched; the general handler is the
      // one place here that may send it back to typing.
      try {
        Nucleo->validaException(Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kMDFeResolve, {Campo("chaveNota", chave)}));
      } catch (const net::EHttpTransportError& e) {
        // The authority may already hold the manifest: it stays in processing for a later resolve.
        throw Exception("Falha de comunicação com o Manager eDoc ao resolver o MDFe; ele permanece em Processamento.\r" +
                        std::string(e.what()));
      } catch (const net::EHttpStatusError& e) {
        throw Exception("O Manager eDoc não resolveu o MDFe; ele permanece em Processamento.\r" + edoc::FalhaManager(e) +
                        ".");
      } catch (const std::exception& e) {
        // Only an answer that the Manager does not know the manifest sends it back to typing.
        const std::string texto = e.what();
        // The Manager's error is recognised by its class name inside the message, so the text must
        // arrive here unaltered.
        if (texto.find("EspdManMDFeHandleNotFoundException") != std::string::npos) {
          // The return to typing is committed before the error goes on to the outer handler, which
          // shows it in red.
          setarSituacaoMDFeDigitacao(id);
          throw;
        }
        throw Exception(texto + "\rO MDFe permanece em Processamento.");
      }
      // The answer to the resolve request itself serves to detect failures; the result to apply is
      // fetched here and replaces the one of the first consultation.
      ret = Nucleo->tratarRetornoContingencia(static_cast<int>(id), chave, true, "", "");
    }
    Nucleo->exibirLog("Processando retorno...", clBlack);
    // The true flag marks a resolve, which lets an answer in situation "D" put the manifest back
    // in typing and discard it at the Manager.
    aplicarRetornoMDFe(ret, true);
    exibirRetornoMDFe(ret);
  } catch (const EAbort&) {
    // An abort is passed on and so ends the batch; any other failure ends just this manifest.
    throw;
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
}

namespace {

// Reads who transmitted the manifest, as a Variant so that a null stays null. It must be called
// before marcarMDFeProcessamento, which writes the current user over that column;
// RestauraAutorizada later puts the value back.
Variant UsuarioTransmissao(double id) {
  auto q = framework::ConsultaAvulsa("SELECT USUARIO_TRANSMISSAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE");
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->Open();
  return q->FieldByName("USUARIO_TRANSMISSAO")->Value();
}

}  // namespace

// ---- cancel ---------------------------------------------------------------------------------

void TeDoc_MDFe::gerenciaCancelamentoMDFe(TQuery* selecao) {
  // Leaving the dialog without confirming ends here, before any request. The justification typed
  // there serves the whole selection.
  if (!Vista->abrirDialogoCancelamento()) return;
  consultarStatusServicoMDFe();
  // A failure in one manifest is not caught here: it ends the loop, and the manifests after it are
  // neither marked nor sent.
  for (selecao->First(); !selecao->Eof(); selecao->Next()) cancelarDocumentoMDFe(selecao->FieldByName("ID_MDFE")->AsFloat());
  remarcarSelecaoMDFe(selecao);
}

// Cancels one authorised manifest in three stages: mark it in processing, send the event, then
// record the outcome. A request that fails or an unreadable answer leaves it in processing,
// because the event may have been registered; a clear refusal makes it authorised again; code 135
// leads to the cancelled situation.
void TeDoc_MDFe::cancelarDocumentoMDFe(double id) {
  Q_CancelamentoMDFe->Close();
  Q_CancelamentoMDFe->ParamByName("ID_MDFE")->SetAsFloat(id);
  Q_CancelamentoMDFe->Open();
  // Read before the marking below, which replaces this user with the current one.
  const Variant transmissor = UsuarioTransmissao(id);
  // Authorised to processing in one conditional update; no transaction stays open while the
  // Manager answers.
  if (!marcarMDFeProcessamento(id, "A")) {
    MessageDlg("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!", mtWarning, {mbOK});
    return;
  }
  // Emptied so that the text of an earlier cancellation cannot be taken for this one when the
  // request fails.
  retornoCancelamentoMDFe.clear();
  const std::string chave = Q_CancelamentoMDFe->FieldByName("CHAVE_ACESSO")->AsString();
  Nucleo->exibirLog("Configurando Cancelamento...", clBlack);
  Nucleo->exibirLog("Carregando dados Cancelamento...", clBlack);
  Nucleo->exibirLog("Recebendo Retorno...", clBlack);
  std::string retorno;
  // This block holds just the request. Its failure does not tell whether the event arrived, so the
  // row is not restored to authorised.
  try {
    retorno = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kMDFeCancela,
                                    {Campo("ChaveNota", chave), Campo("Justificativa", Vista->Cancelamento.cancJustificativa),
                                     Campo("DHEvento", Q_CancelamentoMDFe->FieldByName("DATA_HORA_EVENTO")->AsString())});
  } catch (const std::exception& e) {
    throw Exception("No cancelamento, " + edoc::FalhaManager(e) + ".\rO cancelamento pode ter chegado ao Manager eDoc: " +
                    "o MDFe permanece em Processamento. Utilize o botão Resolver.");
  }
  // From here on the Manager has answered, and the handlers separate an answer that cannot be read
  // from one that refuses.
  try {
    Nucleo->validaException(retorno);
    const RetornoEvento r = LeRetornoEvento(retorno, Nucleo->delimitador);
    retornoCancelamentoMDFe = r.texto;
    // Checked before the comparison with 135: an answer without a status number would otherwise
    // look like a refusal and restore the manifest.
    edoc::ExigeCodigoDeRetorno(r.codigo, retorno, "ao cancelamento", "o MDFe");
    if (r.codigo != "135") throw Exception(edoc::TrechoResposta(r.texto, 200));
  } catch (const edoc::ERespostaIninteligivel&) {
    // Passed on without restoring the row, which stays in processing until a resolve finds out
    // what happened.
    throw;
  } catch (const std::exception& e) {
    // A refusal the Manager answered leaves the manifest authorised as it was.
    RestauraAutorizada(id, transmissor);
    throw Exception(e.what());
  }
  // The event is registered by now, so a failure in this block must not bring back the authorised
  // situation. The protocol is written first and the consultation follows; whatever is missing is
  // left for a resolve.
  try {
    validaRetornoCancelamentoMDFe(retorno, id);
    setarSituacaoMDFeCancelado(id, chave);
  } catch (const std::exception& e) {
    throw Exception("O Manager eDoc cancelou o MDFe, mas o cancelamento não foi gravado: " + std::string(e.what()) +
                    "\rO MDFe permanece em Processamento. Utilize o botão Resolver.");
  }
}

// Records the cancellation's protocol, justification and user, but not the situation, which
// setarSituacaoMDFeCancelado sets afterwards. Any code other than 135 raises before the update, so
// the value returned is "135".
std::string TeDoc_MDFe::validaRetornoCancelamentoMDFe(const std::string& retorno, double id_mdfe) {
  const RetornoEvento r = LeRetornoEvento(retorno, Nucleo->delimitador);
  retornoCancelamentoMDFe = r.texto;
  if (r.codigo != "135") throw Exception(r.texto);
  // The event's own fields; the situation, date and XML follow from the consultation.
  auto q = framework::ConsultaAvulsa(
      "BEGIN\n"
      "  UPDATE NORVA_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO,\n"
      "         JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(USER)\n"
      "   WHERE ID_MDFE = :ID_MDFE;\n"
      "  COMMIT;\n"
      "END;");
  // The block commits by itself, so this protocol survives a failure of the consultation that
  // follows; setarSituacaoMDFeCancelado keeps it when the consultation brings none.
  q->ParamByName("PROTOCOLO")->SetAsString(Trim(r.protocolo));
  q->ParamByName("JUSTIFICATIVA")->SetAsString(Vista->Cancelamento.cancJustificativa);
  q->ParamByName("ID_MDFE")->SetAsFloat(id_mdfe);
  q->ExecSQL();
  Nucleo->exibirLog("", clGreen);
  Nucleo->exibirLog(r.texto, clGreen);
  return r.codigo;
}

// Undoes marcarMDFeProcessamento: situation "A" and the earlier transmitting user. The update does
// not test the current situation, so it is meant for a caller that marked this row itself and
// knows that the event was refused or has been registered without changing the situation. It
// commits at once.
void TeDoc_MDFe::RestauraAutorizada(double id, const Variant& transmissor) {
  auto q = framework::ConsultaAvulsa(
      "BEGIN UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'A', USUARIO_TRANSMISSAO = :USUARIO WHERE ID_MDFE = :ID_MDFE; "
      "COMMIT; END;");
  // Bound as a Variant, so a row that had no transmitting user gets its null back instead of an
  // empty text.
  q->ParamByName("USUARIO")->SetValue(transmissor);
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->ExecSQL();
}

// ---- close and driver inclusion ---------------------------------------------------------------

namespace {

// The refusal of an event answer: anything but the success code 135 raises its text; an answer
// without a status number raises ERespostaIninteligivel (`evento` names the event).
void ExigeEventoRegistrado(const std::string& retorno, const std::string& delimitador, const std::string& evento) {
  const RetornoEvento r = LeRetornoEvento(retorno, delimitador);
  // Comes before the test for 135, so that the callers can catch the unreadable answer apart and
  // leave the manifest in processing.
  edoc::ExigeCodigoDeRetorno(r.codigo, retorno, evento, "o MDFe");
  // The message joins code and text, as in "573 - " followed by an excerpt of the Manager's words.
  if (r.codigo != "135") throw Exception(r.codigo + " - " + edoc::TrechoResposta(r.texto, 200));
}

}  // namespace

void TeDoc_MDFe::gerenciaEncerramentoMDFe(TQuery* selecao) {
  consultarStatusServicoMDFe();
  // As in the cancellation, an exception leaves the loop, so the manifests after the failed one
  // stay untouched and the selection is not marked again.
  for (selecao->First(); !selecao->Eof(); selecao->Next()) encerrarDocumentoMDFe(selecao->FieldByName("ID_MDFE")->AsFloat());
  remarcarSelecaoMDFe(selecao);
}

// Closes one authorised manifest. It follows the cancellation's stages, but after a registered
// event it consults the key and writes the closing from that answer, not from the event's own
// fields. Failures after the marking show a message box and are raised again; a manifest that is
// not authorised gets a warning and the loop goes on.
void TeDoc_MDFe::encerrarDocumentoMDFe(double id) {
  TQuery* q = Q_EncerramentoMDFe;
  q->Close();
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->Open();
  // Has to be read before the marking, which overwrites the transmitting user.
  const Variant transmissor = UsuarioTransmissao(id);
  if (!marcarMDFeProcessamento(id, "A")) {
    MessageDlg("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!", mtWarning, {mbOK});
    return;
  }
  try {
    Nucleo->exibirLog("Configurando Encerramento...", clBlack);
    Nucleo->exibirLog("Carregando dados Encerramento...", clBlack);
    Nucleo->exibirLog("Recebendo Retorno...", clBlack);
    const std::string chave = q->FieldByName("CHAVE_ACESSO")->AsString();
    std::string retorno;
    try {
      // The place of closing sent is the emitter's own state and city, and the sequence is fixed
      // at 1. The protocol is the one of the authorisation.
      retorno = Nucleo->IdHTTP1->Post(
          Nucleo->ServerURL + edoc::caminhos::kMDFeEncerra,
          {Campo("ChaveNota", chave), Campo("DHEvento", q->FieldByName("DATA_HORA_EVENTO")->AsString()),
           Campo("NumProtocolo", q->FieldByName("NUMERO_PROTOCOLO")->AsString()), Campo("SequenciaEvento", "1"),
           Campo("DataEncerramento", q->FieldByName("DATA_ENCERRAMENTO_MDFE")->AsString()),
           Campo("CodUfEncerramento", q->FieldByName("EMITENTE_UF_CODIGO_IBGE")->AsString()),
           Campo("CodMunicipioEncerramento", q->FieldByName("EMITENTE_MUNICIPIO_CODIGO")->AsString())});
    } catch (const std::exception& e) {
      throw Exception("No encerramento, " + edoc::FalhaManager(e) + ".\rO encerramento pode ter chegado ao Manager " +
                      "eDoc: o MDFe permanece em Processamento. Utilize o botão Resolver.");
    }
    try {
      Nucleo->validaException(retorno);
      // A refusal raises a plain exception and an unreadable answer its own type; the two handlers
      // below depend on that difference.
      ExigeEventoRegistrado(retorno, Nucleo->delimitador, "ao encerramento");
    } catch (const edoc::ERespostaIninteligivel&) {
      // The event may have been registered, so the row is left in processing.
      throw;
    } catch (const std::exception&) {
      // The Manager refused, so the manifest is authorised as before, with its earlier
      // transmitting user.
      RestauraAutorizada(id, transmissor);
      throw;
    }
    Nucleo->exibirLog("Processando retorno...", clBlack);
    TRetornoManager ret;
    try {
      consultarMDFe(chave, ret, id);
      // The setter below returns silently for any situation but "E". Without this test a
      // consultation that still shows "A" would end as a success while the row stayed in
      // processing.
      if (ret.situacao != "E") throw Exception("a consulta do MDFe não o mostra encerrado.");
      setarSituacaoMDFeEncerrado(ret);
    } catch (const std::exception& e) {
      throw Exception("O Manager eDoc registrou o encerramento, mas ele não foi gravado: " + std::string(e.what()) +
                      "\rO MDFe permanece em Processamento. Utilize o botão Resolver.");
    }
    exibirRetornoMDFe(ret);
  } catch (const std::exception& e) {
    Application->MessageBox(
        "Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no campo "
        "\"Progresso\" !",
        Vista->titulo(), MB_OK | MB_ICONERROR);
    // Raised again after the box, so that the batch stops at this manifest.
    throw Exception(e.what());
  }
}

// Lets the user pick a driver and returns what the search window gives back. The list holds just
// the employees whose function is the one configured for drivers; the window is released both on
// success and on failure.
Variant TeDoc_MDFe::pesquisarCondutor() {
  auto* pesquisa = TCustomForm::Create<TF_PesquisaGlobal5>(this);
  Variant codigo;
  try {
    codigo = pesquisa->Open(
        "SELECT F.CODIGO_FUNCIONARIO \"Código\", E.CPF_CNPJ \"CPF\", E.NOME \"Nome\"\n"
        "  FROM NORVA_RH.FUNCIONARIO F, NORVA_VEN.ENTIDADE E\n"
        " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND F.CODIGO_FUNCAO = (SELECT CODIGO_FUNCAO_MOTORISTA FROM NORVA.CONFIG_NORVA)\n"
        " ORDER BY F.CODIGO_FUNCIONARIO",
        1, 2, 3, pgWordSearch, "");
  } catch (...) {
    pesquisa->Free();
    throw;
  }
  pesquisa->Free();
  return codigo;
}

// Adds one chosen driver to each selected manifest. For each it commits the driver row and the
// processing mark, sends the inclusion event, and then either restores the authorised situation or
// takes the driver out again. A failure is logged and ends the batch; manifests already done keep
// their driver.
void TeDoc_MDFe::incluirCondutorMDFe() {
  const Variant codigo = pesquisarCondutor();
  // No driver was chosen: nothing has been changed or sent so far.
  if (VarIsNull(codigo) || VarIsEmpty(codigo)) return;
  TQuery* condutor = Q_DadosCondutorMDFe;
  condutor->Close();
  condutor->ParamByName("CODIGO")->SetAsString(VarToStr(codigo));
  condutor->Open();
  Nucleo->exibirLog("Configurando a Inserção do Condutor...", clBlack);
  if (condutor->IsEmpty()) {
    Nucleo->exibirLog("Condutor " + VarToStr(codigo) + "não localizado...", clRed);
    return;
  }
  TQuery* selecao = Q_MDFeSelecionado;
  // Closed and opened again, so that the situations tested in the loop are read now and not at an
  // earlier opening.
  selecao->Close();
  selecao->Open();
  const std::string nome = condutor->FieldByName("NOME")->AsString();
  // Digits only, as in "111.222.333-44" becoming "11122233344". The same form is stored by
  // gravarCondutorMDFe and compared by RetiraCondutor.
  const std::string cpf = SomenteNumeros(condutor->FieldByName("CPF_CNPJ")->AsString());
  // Used with return, so one manifest that is not authorised ends the whole inclusion, not just
  // its own turn.
  auto naoAutorizada = [this] {
    MessageDlg("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!",
               mtWarning, {mbOK});
    Nucleo->RichProgresso()->Lines()->Clear();
  };
  try {
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      // A first test on the selection, before anything is opened or written; the conditional
      // update further down decides, since another station may change the row in between.
      if (selecao->FieldByName("SITUACAO_MDFE")->AsString() != "A") return naoAutorizada();
      const double id = selecao->FieldByName("ID_MDFE")->AsFloat();
      const std::string chave = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      Nucleo->exibirLog("Configurando a Inserção do Condutor...", clBlack);
      // Opened here for postarInclusaoCondutorMDFe, which reads the event time and the protocol
      // from this query and not from its parameters.
      TQuery* q = Q_EncerramentoMDFe;
      q->Close();
      q->ParamByName("ID_MDFE")->SetAsFloat(id);
      q->Open();
      const Variant transmissor = UsuarioTransmissao(id);
      // Write, call, write: the driver and the manifest in processing are committed before the
      // request, so that a lost answer leaves them where Resolve finds them.
      try {
        // The mark and the driver row stand or fall together. A mark without the driver would give
        // Resolve nothing to send, and a driver without the mark would show an inclusion that was
        // never requested.
        edoc::IniciaTransacao();
        if (!marcarMDFeProcessamento(id, "A")) {
          edoc::DesfazTransacao();
          return naoAutorizada();
        }
        // gravarCondutorMDFe does not commit; the row depends on the confirmation that follows.
        gravarCondutorMDFe(condutor, id);
        edoc::ConfirmaTransacao();
      } catch (...) {
        edoc::DesfazTransacao();
        throw;
      }
      Nucleo->exibirLog("Carregando dados Condutor...", clBlack);
      Nucleo->exibirLog("Recebendo Retorno...", clBlack);
      // If this raises, nothing is undone: the manifest stays in processing with the driver
      // stored, and repararCondutoresMDFe sends the inclusion again at the next resolve.
      const std::string retorno = postarInclusaoCondutorMDFe(chave, nome, cpf);
      try {
        Nucleo->validaException(retorno);
        ExigeEventoRegistrado(retorno, Nucleo->delimitador, "à inclusão do condutor");
      } catch (const edoc::ERespostaIninteligivel&) {
        // The driver stays stored and the manifest in processing, since the inclusion may have
        // been accepted.
        throw;
      } catch (const std::exception& e) {
        // Refused: the driver goes and the manifest is authorised as it was.
        RetiraCondutor(id, cpf);
        RestauraAutorizada(id, transmissor);
        throw Exception(e.what());
      }
      try {
        // An inclusion does not change the manifest's situation, so success also ends in
        // RestauraAutorizada. If that fails the driver must stay, because the Manager has it.
        RestauraAutorizada(id, transmissor);
      } catch (const std::exception& e) {
        throw Exception("O Manager eDoc registrou o condutor, mas o MDFe não voltou a Autorizado: " +
                        std::string(e.what()) + "\rO MDFe permanece em Processamento. Utilize o botão Resolver.");
      }
      Nucleo->exibirLog(LeRetornoEvento(retorno, Nucleo->delimitador).texto, clGreen);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // This handler is outside the loop, so the manifests after the failed one are not attempted.
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// Sends one inclusion event and returns the raw answer for the caller to judge. Q_EncerramentoMDFe
// must be open on the manifest of this key; both callers open it just before. A failed request is
// raised with the advice to resolve, which relies on the driver row being stored already.
std::string TeDoc_MDFe::postarInclusaoCondutorMDFe(const std::string& chave, const std::string& nome,
                                                   const std::string& cpf) {
  TQuery* q = Q_EncerramentoMDFe;
  try {
    return Nucleo->IdHTTP1->Post(
        Nucleo->ServerURL + edoc::caminhos::kMDFeIncluiCondutor,
        {Campo("ChaveNota", chave), Campo("DHEvento", q->FieldByName("DATA_HORA_EVENTO")->AsString()),
         Campo("NumProtocolo", q->FieldByName("NUMERO_PROTOCOLO")->AsString()), Campo("SequenciaEvento", "1"),
         Campo("Documento", "ICO"), Campo("NomeCondutor", nome), Campo("CPFCondutor", cpf)});
  } catch (const std::exception& e) {
    throw Exception("Na inclusão do condutor, " + edoc::FalhaManager(e) + ".\rA inclusão pode ter chegado ao " +
                    "Manager eDoc: o MDFe permanece em Processamento, com o condutor gravado. Utilize o botão Resolver.");
  }
}

// Sends again the drivers whose inclusion may have been lost. It first collects the ones absent
// from the text sent, then posts each in turn: accepted or already known ones stay, refused ones
// are removed. A failed request or an unreadable answer raises, so the resolve stops before the
// manifest is authorised.
void TeDoc_MDFe::repararCondutoresMDFe(double id, const std::string& chave) {
  // The drivers the manifest was authorised with are in the text it was sent with; any other one
  // came from an inclusion event.
  auto q = framework::ConsultaAvulsa(
      "SELECT C.NOME, NORVA.SO_NUMERO(C.CPF) CPF, M.ARQUIVO_TX2\n"
      "  FROM NORVA_FIS.MDFE_MOTORISTA C, NORVA_FIS.MDFE M\n"
      " WHERE M.ID_MDFE = C.ID_MDFE AND C.ID_MDFE = :ID_MDFE\n"
      " ORDER BY C.ID_MDFE_MOTORISTA");
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->Open();
  std::vector<std::pair<std::string, std::string>> incluidos;
  for (; !q->Eof(); q->Next()) {
    const std::string texto = AnsiUpperCase(q->FieldByName("ARQUIVO_TX2")->AsString());
    if (texto.empty()) return;  // without the text sent, no driver can be told apart
    const std::string cpf = q->FieldByName("CPF")->AsString();
    // The closing "\r" makes the whole number match: without it a shorter number would be found at
    // the start of a longer one, as "123" in "1234". The text was put in capitals above, so the
    // case of the tag does not matter.
    if (texto.find("CPF_RODO_14=" + cpf + "\r") == std::string::npos)
      incluidos.emplace_back(q->FieldByName("NOME")->AsString(), cpf);
  }
  if (incluidos.empty()) return;
  // Opened once for all the drivers of this manifest, which therefore go out with the same event
  // time.
  Q_EncerramentoMDFe->Close();
  Q_EncerramentoMDFe->ParamByName("ID_MDFE")->SetAsFloat(id);
  Q_EncerramentoMDFe->Open();
  for (const auto& [nome, cpf] : incluidos) {
    const std::string retorno = postarInclusaoCondutorMDFe(chave, nome, cpf);
    Nucleo->validaException(retorno);
    const RetornoEvento r = LeRetornoEvento(retorno, Nucleo->delimitador);
    edoc::ExigeCodigoDeRetorno(r.codigo, retorno, "à inclusão do condutor", "o MDFe");
    // 573: the Manager already holds the inclusion
    if (r.codigo == "135" || r.codigo == "573") {
      Nucleo->exibirLog("Condutor " + nome + " registrado no Manager eDoc.", clGreen);
    } else {
      // A refusal does not raise: the driver is taken out, the loop goes on with the next one, and
      // the resolve can still authorise the manifest.
      RetiraCondutor(id, cpf);
      Nucleo->exibirLog("O Manager eDoc recusou o condutor " + nome + " (" + r.codigo + " - " + r.texto +
                            "); ele foi retirado do MDFe.",
                        clRed);
    }
  }
}

// Removes the newest row of this driver and no other. If the same number is in rows 40 and 57, row
// 57 goes and 40 stays, so a driver who was there before the refused inclusion is kept. With no
// matching row MAX is null and nothing is deleted.
void TeDoc_MDFe::RetiraCondutor(double id, const std::string& cpf) {
  auto q = framework::ConsultaAvulsa(
      "DELETE FROM NORVA_FIS.MDFE_MOTORISTA\n"
      " WHERE ID_MDFE_MOTORISTA = (SELECT MAX(C.ID_MDFE_MOTORISTA) FROM NORVA_FIS.MDFE_MOTORISTA C\n"
      "                             WHERE C.ID_MDFE = :ID_MDFE AND NORVA.SO_NUMERO(C.CPF) = :CPF)");
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->ParamByName("CPF")->SetAsString(cpf);
  q->ExecSQL();
}

// Inserts the driver without committing, so the caller can tie the row to the change of situation
// in one transaction. An empty query inserts nothing and raises nothing.
void TeDoc_MDFe::gravarCondutorMDFe(TQuery* condutor, double id) {
  if (condutor->IsEmpty()) return;
  auto q = framework::ConsultaAvulsa(
      "INSERT INTO NORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)\n"
      "VALUES (NORVA_FIS.SQ_MDFE_MOTORISTA.NEXTVAL, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF)");
  q->ParamByName("ID_MDFE")->SetAsFloat(id);
  q->ParamByName("ID_ENTIDADE")->SetValue(condutor->FieldByName("ID_ENTIDADE")->Value());
  q->ParamByName("NOME")->SetAsString(condutor->FieldByName("NOME")->AsString());
  q->ParamByName("CPF")->SetAsString(SomenteNumeros(condutor->FieldByName("CPF_CNPJ")->AsString()));
  q->ExecSQL();
}

// ---- e-mail and XML export ----------------------------------------------------------------------

void TeDoc_MDFe::gerenciaReenvioEmailsMDFe(TQuery* selecao) {
  // reenviarEmailMDFe handles its own failures, so a manifest that cannot be sent does not hold
  // back the next ones.
  for (selecao->First(); !selecao->Eof(); selecao->Next())
    reenviarEmailMDFe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), selecao->FieldByName("ID_MDFE")->AsFloat(),
                      selecao->FieldByName("NUMERO_MDFE")->AsString());
}

// Sends one request for each billing address of the manifest. The first failure ends the remaining
// addresses of this manifest and is shown in red; with no address found, nothing is sent.
void TeDoc_MDFe::reenviarEmailMDFe(const std::string& chave, double id, const std::string& numero) {
  try {
    Nucleo->exibirLog("Configurando envio de email...", clBlack);
    Nucleo->exibirLog("Carregando parâmetros...", clBlack);
    Q_MDFeEmail->Close();
    Q_MDFeEmail->ParamByName("ID_MDFE")->SetAsFloat(id);
    Q_MDFeEmail->Open();
    for (Q_MDFeEmail->First(); !Q_MDFeEmail->Eof(); Q_MDFeEmail->Next()) {
      const std::string email = Q_MDFeEmail->FieldByName("EMAIL")->AsString();
      Nucleo->exibirLog("Enviando email...", clBlack);
      const std::string retorno = Nucleo->IdHTTP1->Post(
          Nucleo->ServerURL + edoc::caminhos::kMDFeEmail,
          {Campo("EmailDestinatario", email), Campo("ChaveNota", chave), Campo("EmailCCo", ""), Campo("EmailCC", ""),
           Campo("Assunto", "Envio de Manifesto Eletrônico de Documentos Fiscais"),
           Campo("Texto", "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais"),
           Campo("AnexaPDF", "1")});
      Nucleo->exibirLog("Recuperando retorno...", clBlack);
      // Checked before the green line, so a refusal that came as a normal answer is not shown as a
      // delivery.
      Nucleo->validaException(retorno);
      Nucleo->exibirLog(retorno + "! MDFe: " + numero + " ! Destinatário :" + email, clGreen);
    }
  } catch (const std::exception& e) {
    Vista->habilitarBotoes(true, false);
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// Fetches the manifest's XML and saves it in the folder under a name built from the key. A failure
// is shown in a box and raised again with the same text, so the caller knows that the file was not
// written.
void TeDoc_MDFe::exportarXMLMDFe(const std::string& chave, const std::string& pasta) {
  try {
    Nucleo->exibirLog("Recuperando XML", clBlack);
    const std::string arquivo = edoc::ArquivoDoDocumento(pasta, chave, ".xml");
    TStringList xml;
    xml.SetText(Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeXML + net::FormEncode(chave)));
    // Validated before saving, so that an error answer does not end up on disk as if it were the
    // XML.
    Nucleo->validaException(xml.Text());
    xml.SaveToFile(arquivo);
  } catch (const std::exception& e) {
    const std::string texto = "Problemas ao exportar XML!\r" + std::string(e.what());
    Application->MessageBox(texto, Vista->titulo(), MB_OK | MB_ICONERROR);
    Vista->habilitarBotoes(true, false);
    throw Exception(texto);
  }
}

// ---- observations ------------------------------------------------------------------------------

// ---- print and preview -------------------------------------------------------------------------

void TeDoc_MDFe::imprimirMDFe() {
  Vista->habilitarBotoes(false, false);
  // The printer's name travels in the address, so it is encoded: a space or an "&" in it would
  // otherwise break the parameters.
  edoc::ImprimeSelecao(Nucleo, Vista, selecionarMDFe(), "SITUACAO_MDFE", {"E", "A", "C"}, "NUMERO_MDFE",
                       Nucleo->ServerURL + edoc::caminhos::kMDFeImprime,
                       "&Impressora=" + net::FormEncode(Vista->impressoraManager()) +
                           "&ModoImpressao=Impressora&quantidade=1&Url=0");
}

// Downloads the PDF of each printable manifest into the temporary folder, then merges the files
// and opens the result. The buttons are disabled at the start and enabled again on both ways out,
// abort included.
void TeDoc_MDFe::previewMDFe() {
  Vista->habilitarBotoes(false, false);
  try {
    TQuery* selecao = selecionarMDFe();
    if (selecao->IsEmpty()) {
      MessageDlg("Nenhum Documento Selecionado para ser Impresso!", mtWarning, {mbOK});
      // Goes through the handler at the end like any other exception, which is what enables the
      // buttons again.
      Abort();
    }
    std::string recusados;
    TStringList arquivos;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      const std::string s = selecao->FieldByName("SITUACAO_MDFE")->AsString();
      // A manifest is left out just when both hold: its situation is not closed, authorised or
      // cancelled, and its emission form is 1. One in processing with form 2 is still shown, while
      // the same one with form 1 is listed as refused.
      if (s != "E" && s != "A" && s != "C" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
        recusados += (recusados.empty() ? "" : ", ") + selecao->FieldByName("NUMERO_MDFE")->AsString();
        continue;
      }
      // A manifest the Manager cannot hand out ends the preview with its failure.
      const std::string chave = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      const std::string arquivo = edoc::ArquivoDoDocumento(Vista->GetNomeDiretorioTemp(), chave, ".pdf");
      // With Url=1 the answer is taken as the address of the document, not the document; it is
      // validated before being used for the download.
      const std::string endereco =
          Trim(Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kMDFeImprime + net::FormEncode(chave) + "&Url=1"));
      Nucleo->validaException(endereco);
      Nucleo->baixarDocumentoManager(endereco, arquivo, "do MDFe " + selecao->FieldByName("NUMERO_MDFE")->AsString());
      arquivos.Add(arquivo);
    }
    const std::string aviso =
        "Os Documentos " + recusados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
    // Nothing was downloaded, so there is nothing to merge and the warning is shown alone.
    if (arquivos.Count() == 0) {
      MessageDlg(aviso, mtWarning, {mbOK});
    } else {
      if (!recusados.empty()) MessageDlg(aviso + "\rOS outros Documentos Selecionados foram impressos!", mtWarning, {mbOK});
      // The name carries date and time to the second, as in MDFe03052024140709.pdf, so previews
      // made in different seconds get different files.
      AbreArquivo(MesclaPDFs(arquivos, "MDFe" + FormatDateTime("ddmmyyyyhhmmss", Now()) + ".pdf"));
    }
  } catch (...) {
    Vista->habilitarBotoes(true, false);
    throw;
  }
  Vista->habilitarBotoes(true, false);
}

