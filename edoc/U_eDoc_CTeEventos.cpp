// What the CT-e family does with CT-e already handed to the Manager eDoc: cancel them (the
// checks, the request with the CT-e in processing, then the database cancel in one transaction
// once the authority has cancelled, the final setter), have their e-mail sent again, and preview them.
#include "framework/C_Componentes.h"
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "net/HttpClient.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "U_eDoc_CTe.h"
#include "U_eDocApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::AvisoMDFe;
using edoc::Campo;
using edoc::Conexao;
using edoc::DepoisDosCampos;
using edoc::DesfazTransacao;
using edoc::JustificativaEfetiva;
using edoc::MensagemFalhaCancelamento;
using edoc::RestauraAutorizado;

// Field `indice` of an answer (from 0), up to the next delimiter.
std::string Campo(const std::string& retorno, const std::string& delimitador, int indice) {
  // Counts from 0: with ";" as the delimiter, index 1 of "9001;135;Evento registrado" first leaves
  // "135;Evento registrado" and then "135". The last field has no delimiter after it and is
  // returned whole, as is the remainder when the delimiter is empty. The three arguments tell this
  // overload from edoc::Campo, which builds the request fields.
  std::string resto = DepoisDosCampos(retorno, delimitador, indice);
  const size_t p = delimitador.empty() ? std::string::npos : resto.find(delimitador);
  return p == std::string::npos ? resto : resto.substr(0, p);
}

// The warnings of a selection check before the cancellation dialog.
struct AvisosSelecao {
  // Filled by position in a braced list, so the order must hold. The refused numbers are placed
  // between the first two texts, and documento goes into the middle of the SCAN warning.
  const char *recusadasInicio, *recusadasFim, *vazia, *documento;
};

// Refuses (warning, abort) a selection with documents not authorised, an empty one, or one with a
// document sent in SCAN contingency (no emission mode has that code).
void VerificaSelecaoCancelamento(TQuery* selecao, const AvisosSelecao& avisos, std::string& reimprime) {
  // The whole selection is read before a warning appears, so the message can name all refused
  // documents at once, such as "12,15". Abort then leaves the caller through EAbort.
  reimprime = "0";
  std::string numeros;
  int total = 0, scan = 0;
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    ++total;
    if (selecao->FieldByName("SITUACAO")->AsString() != "A")
      numeros += (numeros.empty() ? "" : ",") + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
    // FindField gives null when the selection has no such column, so queries without
    // TIPO_DOCUMENTO can be checked too.
    if (TField* tipo = selecao->FindField("TIPO_DOCUMENTO"); tipo && tipo->AsString() == "1") reimprime = "1";
    if (selecao->FieldByName("FORMA_EMISSAO")->AsInteger() == 3) ++scan;
  }
  selecao->First();
  if (!numeros.empty()) {
    MessageDlg(avisos.recusadasInicio + numeros + avisos.recusadasFim, mtWarning, {mbOK});
    Abort();
  }
  // An empty selection has no refused numbers, so it passes the test above and is caught here by
  // the count.
  if (total == 0) {
    MessageDlg(avisos.vazia, mtWarning, {mbOK});
    Abort();
  }
  if (scan > 0) {
    MessageDlg(std::string("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe ") +
                   avisos.documento + " selecionada transmitida em Contigência SCAN ",
               mtWarning, {mbOK});
    Abort();
  }
}

}  // namespace

// ---- cancellation -------------------------------------------------------------------------------

void TeDoc_CTe::CriaConsultasCancelamentoCTe() {
  // Left joins keep the CT-e's row even when its issuer, company or state has no match, and the
  // time zone then falls back to -03:00. TRANSLATE strips the punctuation: "12.345.678/0001-90"
  // becomes "12345678000190". The date is returned as text in the format that cancelarCTe's
  // TO_DATE reads back, so the two masks must change together.
  Q_CancelamentoCTe = framework::CriaConsulta(
      this, "Q_CancelamentoCTe",
      "SELECT C.ID_CTE, C.JUSTIFICATIVA_CANCELAMENTO, C.DATA_CANCELAMENTO, C.SITUACAO, C.CHAVE_ACESSO,\n"
      "       C.USUARIO_TRANSMISSAO,\n"
      "       TRANSLATE(EM.CPF_CNPJ, '#./- ', '#') CNPJ, TO_CHAR(NVL(C.DATA_CANCELAMENTO, SYSDATE), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_CTE,\n"
      "       NVL(ES.FUSO_HORARIO, '-03:00') FUSO\n"
      "  FROM NORVA_FIS.CTE C\n"
      "  LEFT JOIN NORVA_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE\n"
      "  LEFT JOIN NORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
      "  LEFT JOIN NORVA_MAT.ESTADO ES ON ES.UF = E.UF\n"
      " WHERE C.ID_CTE = :ID_CTE");
}

void TeDoc_CTe::verificaSelecaoCancelamentoCTe(TQuery* selecao) {
  VerificaSelecaoCancelamento(selecao, {"Não é permitido o cancelamento da(s) CTe(s) ",
                                        " pois somente é permitido o cancelamento de CTe Autorizadas! ",
                                        "Atenção! Selecione uma CTe para prosseguir! ", "CTe"},
                              Vista->Cancelamento.reimprimeSelecao);
  // The shared check may have set this flag to "1"; for CT-e it is put back to "0" whatever the
  // check found.
  Vista->Cancelamento.reimprimeSelecao = "0";
}

void TeDoc_CTe::gerenciaCancelamentoCTe(TQuery* selecao) {
  if (!Vista->abrirDialogoCancelamento()) return;
  Vista->atualizarStatusCTe();
  // Each CT-e goes through its own complete cancellation. Those refused with a warning just return
  // and the loop goes on, while an exception ends it: the CT-e after that one aren't touched, and
  // those already cancelled stay so.
  for (selecao->First(); !selecao->Eof(); selecao->Next()) cancelarCTe(selecao->FieldByName("ID_CTE")->AsFloat());
  remarcarSelecaoCTe(selecao);
}

void TeDoc_CTe::cancelarCTe(double id_cte) {
  // Cancels one CT-e in three stages: checks that change nothing, the request to the Manager with
  // the CT-e in processing, and the database cancel in one transaction. Failing before the
  // authority accepts can return it to authorised; failing after that can't, because the
  // cancellation already exists there.
  TQuery* q = Q_CancelamentoCTe;
  q->Close();
  q->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  q->Open();
  // The situation is read afresh from the database, since the selection may have been loaded
  // before another station changed the CT-e.
  if (q->FieldByName("SITUACAO")->AsString() != "A") {
    MessageDlg("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!", mtWarning, {mbOK});
    return;
  }
  if (Nucleo->documentoEmMDFeAtivo(id_cte, 0)) {
    // documentoEmMDFeAtivo leaves its query open, and the description shown comes from there, so
    // the call has to come first.
    MessageDlg(AvisoMDFe("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação ",
                         Nucleo->Q_MDFeDocumentos->FieldByName("DESCRICAO_SITUACAO")->AsString()),
               mtWarning, {mbOK});
    return;
  }
  if (verificarTituloRecebidoCTe(id_cte)) {
    MessageDlg("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa "
               "do Titulo se quiser continuar o Cancelamento!\"",
               mtWarning, {mbOK});
    return;
  }
  const std::string chave = q->FieldByName("CHAVE_ACESSO")->AsString();
  const std::string data = q->FieldByName("DATA_CANCELAMENTO_CTE")->AsString();
  const std::string fuso = q->FieldByName("FUSO")->AsString();
  // Kept in a member because validaRetornoCancelamentoCTe stores it later, and it must be the same
  // text that was sent to the Manager.
  cancJustificativaCTe = JustificativaEfetiva(Vista->Cancelamento.cancJustificativa, q->FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString());
  // Read before the CT-e is marked in processing, so that a refusal can put back the user who had
  // transmitted it.
  const Variant transmissor = q->FieldByName("USUARIO_TRANSMISSAO")->Value();
  setarSituacaoCTeProcessamento(id_cte);
  retornoCancelamentoCTe.clear();
  if (!Vista->Cancelamento.cancelamento_nota) return;
  Nucleo->exibirLog("Configurando Cancelamento...", clBlack);
  // The database cancel of the CT-e's own effects, in a transaction of its own.
  auto cancelaNoBanco = [&] {
    // Has no COMMIT of its own: both callers open a transaction first, so these effects and the
    // change of SITUACAO are committed or undone together. The date was fixed when the query was
    // opened.
    auto cancela = framework::ConsultaAvulsa(
        "BEGIN\n"
        "  NORVA.PKG_NORVA.SET_USUARIO(USER);\n"
        "  NORVA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), 'C');\n"
        "END;");
    cancela->ParamByName("id_cte")->SetAsFloat(id_cte);
    cancela->ParamByName("data_cancelamento")->SetAsString(data);
    cancela->ExecSQL();
  };
  // Doesn't return: it shows the box and then throws, and the reason itself travels in the
  // exception. Whatever has to be undone or restored must be done before calling it.
  auto falha = [&](const std::string& mensagem) {
    Application->MessageBox(
        "Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !",
        Vista->titulo(), MB_OK | MB_ICONERROR);
    throw Exception(mensagem);
  };
  // Issued outside the system: the authority holds no such CT-e; its cancel is final here.
  if (documentoEmitidoForaSistemaCTe(id_cte) != 0) {
    try {
      edoc::IniciaTransacao();
      cancelaNoBanco();
      auto marca = framework::ConsultaAvulsa(
          "UPDATE NORVA_FIS.CTE SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
          "       USUARIO_CANCELAMENTO = TRIM(USER) WHERE ID_CTE = :id_cte");
      marca->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
      marca->ParamByName("id_cte")->SetAsFloat(id_cte);
      marca->ExecSQL();
      Conexao()->Commit();
    } catch (const EAbort&) {
      DesfazTransacao();
      throw;
    } catch (const std::exception& e) {
      // The rollback comes before the restore; done the other way round, it could undo the
      // restored values along with the failed cancel.
      DesfazTransacao();
      restaurarCTeAutorizado(id_cte, transmissor);
      falha(e.what());
    }
    return;
  }
  // Write, call, write: the CT-e is in processing while the Manager answers, and no transaction
  // is open meanwhile.
  std::string retorno;
  try {
    Nucleo->exibirLog("Carregando dados Cancelamento...", clBlack);
    Nucleo->exibirLog("Recebendo Retorno...", clBlack);
    retorno = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeCancela,
                                    {Campo("ChaveNota", chave), Campo("Justificativa", cancJustificativaCTe),
                                     Campo("fuso", fuso), Campo("CNPJ", q->FieldByName("CNPJ")->AsString()),
                                     Campo("Grupo", Nucleo->Q_Parametros->FieldByName("EDOC_GRUPO")->AsString())});
    // An error answer raises here, before its text is taken for a protocol and a return code.
    Nucleo->validaException(retorno);
    const std::string codigo = Trim(Campo(retorno, Nucleo->delimitador, 1));
    edoc::ExigeCodigoDeRetorno(codigo, retorno, "ao cancelamento", "a CTe");
    // Only 101 and 135 count as cancelled. For another code the message is what follows the code,
    // or the whole answer when nothing follows, with 200 given as its length limit.
    if (codigo != "101" && codigo != "135") {
      const std::string texto = DepoisDosCampos(retorno, Nucleo->delimitador, 2);
      throw Exception(edoc::TrechoResposta(texto.empty() ? retorno : texto, 200));
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Refused by the Manager or the authority: the CT-e is authorised as it was. Without an
    // answer it could read, it stays in processing for Resolve.
    if (!edoc::SemRespostaLegivel(e)) restaurarCTeAutorizado(id_cte, transmissor);
    falha(MensagemFalhaCancelamento(e, "CTe"));
  }
  try {
    // Opened only now that the answer is known. If validaRetornoCancelamentoCTe throws, what
    // cancelaNoBanco did is undone with it.
    edoc::IniciaTransacao();
    cancelaNoBanco();
    validaRetornoCancelamentoCTe(retorno, id_cte);
    Conexao()->Commit();
  } catch (const EAbort&) {
    DesfazTransacao();
    throw;
  } catch (const std::exception& e) {
    // Only the transaction is undone, and the CT-e isn't put back to authorised: the authority has
    // cancelled it, so it must wait in processing until a resolve brings the result in.
    DesfazTransacao();
    falha("O Manager eDoc cancelou a CTe, mas o cancelamento não foi gravado: " + TraduzMensagem(e.what()) +
          "\rA CTe permanece em Processamento. Utilize o botão Resolver.");
  }
  // Reached only after the commit, when the row already holds 'C'. Here the last argument is "N";
  // aplicarRetornoCTe passes "R" for a cancellation found by consulting.
  setarSituacaoCTeCancelado(id_cte, chave, "N");
}

std::string TeDoc_CTe::validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte) {
  // Positions 0, 1 and 2 hold the protocol, the code and the message, the last taken with any
  // delimiters inside it. The code is tested again here, so no protocol is stored for a
  // cancellation that wasn't accepted.
  const std::string protocolo = Trim(Campo(retorno, Nucleo->delimitador, 0));
  const std::string codigo = Trim(Campo(retorno, Nucleo->delimitador, 1));
  retornoCancelamentoCTe = DepoisDosCampos(retorno, Nucleo->delimitador, 2);
  if (codigo != "101" && codigo != "135") throw Exception(retornoCancelamentoCTe.empty() ? retorno : retornoCancelamentoCTe);
  // Relies on the transaction opened by cancelarCTe and doesn't commit, so it must not be called
  // outside one.
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,\n"
      "       USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO = 'C'\n"
      " WHERE ID_CTE = :id_cte");
  q->ParamByName("protocolo")->SetAsString(protocolo);
  q->ParamByName("justificativa")->SetAsString(cancJustificativaCTe);
  q->ParamByName("id_cte")->SetAsFloat(id_cte);
  q->ExecSQL();
  Nucleo->exibirLog("", clGreen);
  Nucleo->exibirLog(retornoCancelamentoCTe, clGreen);
  return codigo;
}

void TeDoc_CTe::restaurarCTeAutorizado(double id, const Variant& transmissor) {
  RestauraAutorizado("NORVA_FIS.CTE", "ID_CTE", id, transmissor);
}

// ---- e-mail ----------------------------------------------------------------------------------------

void TeDoc_CTe::gerenciaReenvioEmailsCte(TQuery* selecao) {
  // The position is the value of TOMADOR_PAPEL, and the name is the prefix of the columns read
  // below: 3 gives DESTINATARIO_ID_ENTIDADE and DESTINATARIO_RAZAO_SOCIAL. Changing the order
  // would send the e-mail to another party.
  static const char* const kPapeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
  for (selecao->First(); !selecao->Eof(); selecao->Next()) {
    const int papel = selecao->FieldByName("TOMADOR_PAPEL")->AsInteger();
    double entidade = 0;
    std::string nome;
    // The null test matters because a null read as an integer gives 0, which would pass for
    // REMETENTE. A null or out-of-range role goes on with entity 0 and an empty name.
    if (!selecao->FieldByName("TOMADOR_PAPEL")->IsNull() && papel >= 0 && papel <= 4) {
      const std::string prefixo = kPapeis[papel];
      entidade = selecao->FieldByName(prefixo + "_ID_ENTIDADE")->AsFloat();
      nome = selecao->FieldByName(prefixo + "_RAZAO_SOCIAL")->AsString();
    }
    reenviarEmailCTe(selecao->FieldByName("CHAVE_ACESSO")->AsString(), nome,
                     selecao->FieldByName("NUMERO_DOCUMENTO")->AsString(), entidade);
  }
}

void TeDoc_CTe::reenviarEmailCTe(const std::string& chave, const std::string& destinatario, const std::string& numero,
                                 double id_entidade) {
  try {
    // The shared routine gets two functions: the first posts the request for one address, the
    // second turns the Manager's answer into the line to show. The text before them is the message
    // for an entity without an address.
    Nucleo->enviarParaEmailsEntidade(
        id_entidade, "Não existe email cadastrado para destinatário: " + destinatario + ", cte :" + numero,
        [&](const std::string& email) {
          return Nucleo->IdHTTP1->Post(
              Nucleo->ServerURL + edoc::caminhos::kCTeEmail,
              {edoc::Campo("EmailDestinatario", email), edoc::Campo("ChaveNota", chave), edoc::Campo("EmailCCo", ""),
               edoc::Campo("EmailCC", ""), edoc::Campo("Assunto", "Envio de Conhecimento Transporte Eletrônico CT-e: " + numero),
               edoc::Campo("Texto", "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico"),
               edoc::Campo("AnexaPDF", "1")});
        },
        [&](const std::string& retorno) { return retorno + "! CTe: " + numero + " ! Destinatário :" + destinatario; });
  } catch (const EAbort&) {
    // Caught ahead of Exception so that an abort still stops the whole run. Other failures are
    // logged in red, and the caller goes on to the next CT-e.
    throw;
  } catch (const Exception& e) {
    Vista->habilitarBotoes(true, false);
    Nucleo->exibirLog(e.what(), clRed);
  }
}

// ---- preview ---------------------------------------------------------------------------------------

void TeDoc_CTe::previewCTe() {
  // Keys 5 and 25 are emptied first, so that ids from an earlier preview don't mix with the ones
  // inserted below.
  LimpaClausulaIn(5);
  LimpaClausulaIn(25);
  Vista->habilitarBotoes(false, false);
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
      // A CT-e neither authorised nor cancelled has its id stored for the conference report, under
      // key 25 when it is manual and 5 otherwise. Form 5 is the exception: situation "D" with form
      // 1 goes to the conference, while "D" with form 5 is fetched from the Manager as a PDF.
      if (s != "A" && s != "C" && selecao->FieldByName("FORMA_EMISSAO")->AsInteger() != 5) {
        InsereClausulaIn(selecao->FieldByName("DOCUMENTO_MANUAL")->AsInteger() != 0 ? 25 : 5,
                         selecao->FieldByName("ID_CTE")->Value());
        continue;
      }
      // a CT-e the Manager cannot hand out is left out; the others are fetched all the same
      const std::string chave = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      Nucleo->baixarPDFManager(Nucleo->ServerURL + edoc::caminhos::kCTeImprime + net::FormEncode(chave) + "&url=1",
                               edoc::ArquivoDoDocumento(Vista->GetNomeDiretorioTemp(), chave, ".pdf"),
                               "do CTe " + selecao->FieldByName("NUMERO_DOCUMENTO")->AsString(), arquivos);
    }
    // Merged only when at least one PDF was fetched. The time in the name keeps previews made in
    // different seconds from sharing a file.
    if (arquivos.Count() > 0) AbreArquivo(MesclaPDFs(arquivos, "Dactes" + FormatDateTime("ddmmyyyyhhmmss", Now()) + ".pdf"));
  } catch (const Exception&) {
    // what the Manager could not hand out is left out; the conference reports follow
  }
  // The Abort of an empty selection is also caught above, so the buttons disabled at the start are
  // enabled again in that case too.
  Vista->habilitarBotoes(true, false);
  contadorPaginaCTe = 0;
  // Runs the conference query twice, first for the CT-e that aren't manual and then for the manual
  // ones, as each kind has its own report. The query has to be closed before its parameter
  // changes, and a kind without rows shows nothing.
  for (int manual : {0, 1}) {
    Q_DacteConferencia->Close();
    Q_DacteConferencia->ParamByName("manual")->SetAsInteger(manual);
    Q_DacteConferencia->Open();
    if (!Q_DacteConferencia->IsEmpty()) Vista->mostrarRelatorioConferencia(manual ? ppRCT : DacteConferencia);
  }
}

bool TeDoc_CTe::verificarTituloRecebidoCTe(double id_cte) {
  // Counts the linked titles with some amount received, so a partial payment blocks the
  // cancellation too. COUNT returns one row even without titles; the result is then 0 and the
  // cancellation may go on.
  auto q = framework::ConsultaAvulsa(
      "SELECT COUNT(1) FROM NORVA_FIS.CTE_TITULO_RECEBER T\n"
      " WHERE T.ID_CTE = :ID_CTE\n"
      "   AND NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER) > 0");
  q->ParamByName("ID_CTE")->SetAsFloat(id_cte);
  q->Open();
  return q->Fields(0)->AsInteger() > 0;
}
