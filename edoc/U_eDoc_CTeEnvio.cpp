// Sending and resolving CT-e: the checks of the selection, the batch mode and the one-document-
// per-request mode (layout 4.00), the consultation of the results and their application to
// NORVA_FIS.CTE, resolve and discard at the Manager, the result lines and the service status.
// A CT-e's text is built before it is marked in processing, and what the send changed is put
// back when its text cannot be built or the Manager refuses the request.
#include "ui/Dialogs.h"
#include "net/FormEncoding.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_NFe.h"
#include "U_eDocApoio.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

using edoc::Contem;
using edoc::TextoInteiro;

// The order counts: enviarLoteCTe splits each answer line at the Manager's delimiter and takes the
// key from position 1, which is the second name here, chave. A field put in before it would make
// every Locate by key miss.
const char* const kCamposConsultaLoteCTe =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,"
    "xmlcteautorizado";

// What a CT-e holds before the send touches it, put back when its text cannot be built or the
// Manager refuses the request.
edoc::SituacoesAnteriores AnterioresCTe() {
  // The three columns setarFormaEmissaoCTe writes are in this list. That method commits, so no
  // rollback can undo it; a further column written there has to be added here too, or a restore
  // leaves it changed.
  return {"NORVA_FIS.CTE", "ID_CTE",
          {"SITUACAO", "FORMA_EMISSAO", "CONTINGENCIA_DATA", "CONTINGENCIA_JUSTIFICATIVA", "USUARIO_TRANSMISSAO"}};
}

// Each line ends in CRLF, the last one included, so the single line "Formato=tx2" is posted with a
// line break after it and an empty list gives an empty text.
std::string Texto(const TStringList& l) {
  std::string t;
  for (int i = 0; i < l.Count(); ++i) t += l.Strings(i) + "\r\n";
  return t;
}

}  // namespace

// ---- send --------------------------------------------------------------------------------------

bool TeDoc_CTe::validarSelecaoCTe(const std::string& operacao) {
  // The checks don't stop at the first failure: each one shows its own warning and lowers this
  // flag, so the user sees all that is wrong in one pass.
  bool valida = true;
  if (Q_CTeSelecionado->IsEmpty()) {
    MessageDlg("Atenção! Selecione um CTe para prosseguir! ", mtWarning, {mbOK});
    valida = false;
  }
  // The rows come from NORVA.CLAUSULA_IN under key 1, not from the query on the form, so the
  // selection must have been stored there beforehand. A null SITUACAO counts as 'D' and a null
  // FECHADO as 0. For 'E' a closed CT-e in 'D' passes and one in 'P' is returned as refused; for
  // 'R' it is the reverse. A CT-e that isn't closed is returned for both operations.
  auto q = framework::ConsultaAvulsa(
      "SELECT ID_CTE FROM NORVA_FIS.CTE\n"
      " WHERE ID_CTE IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      "   AND ((:OPERACAO = 'E' AND NVL(SITUACAO, 'D') <> 'D') OR (:OPERACAO = 'R' AND NVL(SITUACAO, 'D') <> 'P')\n"
      "        OR NVL(FECHADO, 0) = 0)");
  q->ParamByName("OPERACAO")->SetAsString(operacao);
  q->Open();
  if (!q->IsEmpty()) {
    MessageDlg(operacao == "E" ? "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão "
                                 "resolver caso tenha CTe em Processamento."
                               : "Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar "
                                 "caso tenha CTe em Digitação.",
               mtWarning, {mbOK});
    valida = false;
  }
  // The NF-e family may be absent, so its pointer is tested first. The linked notes are looked up
  // only while its Q_Romaneio is open and has rows.
  if (FamiliaNFe && FamiliaNFe->Q_Romaneio->Active() && !FamiliaNFe->Q_Romaneio->IsEmpty()) {
    auto notas = framework::ConsultaAvulsa(
        "SELECT F.NUMERO_DOCUMENTO FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P, NORVA_MAT.NOTA_SAIDA N, NORVA_NFE.NOTA_FISCAL F\n"
        " WHERE P.ID_CTE = :ID_CTE AND N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "   AND F.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND NVL(F.SITUACAO, 'D') <> 'A'\n"
        " ORDER BY F.NUMERO_DOCUMENTO");
    // Collects one entry for each linked note whose situation isn't 'A', for example "CTe 15 - NFe
    // 301,CTe 15 - NFe 302". The list refuses the selection only when sending.
    std::string lista;
    for (Q_CTeSelecionado->First(); !Q_CTeSelecionado->Eof(); Q_CTeSelecionado->Next()) {
      notas->Close();
      notas->ParamByName("ID_CTE")->SetValue(Q_CTeSelecionado->FieldByName("ID_CTE")->Value());
      notas->Open();
      for (; !notas->Eof(); notas->Next())
        lista += (lista.empty() ? "" : ",") + std::string("CTe ") +
                 Q_CTeSelecionado->FieldByName("NUMERO_DOCUMENTO")->AsString() + " - NFe " + notas->Fields(0)->AsString();
    }
    // The loop above leaves the query at its end; this puts it back on the first row for whoever
    // reads the selection next.
    Q_CTeSelecionado->First();
    if (operacao == "E" && !lista.empty()) {
      MessageDlg("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r" + lista,
                 mtWarning, {mbOK});
      valida = false;
    }
  }
  // Form 5 is the one setarFormaEmissaoCTe stores with a contingency date and a justification, so
  // the reason typed on the panel is checked before a send. A resolve doesn't look at it.
  if (operacao == "E") {
    TFormaEmissao forma;
    Vista->formaEmissaoCTe(forma);
    if (!edoc::MotivoContingenciaInformado(forma.codigo == 5, Vista->lerMotivoContingencia())) valida = false;
  }
  return valida;
}

namespace {

// A CT-e action of the panel: any failure re-ticks the selection and goes into the log in red.
void AcaoCTe(TeDoc_CTe* f, TQuery* selecao, const std::function<void()>& acao) {
  edoc::AcaoSobreSelecao(f->Nucleo, [f, selecao] { f->remarcarSelecaoCTe(selecao); }, acao);
}

}  // namespace

// Validation comes first, so a refused selection leaves status, progress and database alone. The
// insurance step runs after the send has returned; an exception that leaves enviarLoteCTe skips it
// and goes to the handler in AcaoCTe.
void TeDoc_CTe::enviarCTeFacade(TQuery* selecao) {
  AcaoCTe(this, selecao, [&] {
    if (!validarSelecaoCTe("E")) return;
    if (!selecao->IsEmpty()) Vista->atualizarStatusCTe();
    Vista->limparProgresso();
    enviarLoteCTe(selecao);
    Nucleo->exibirLog("", clBlack);
    processarAverbacaoSeguroCTe(selecao);
  });
}

// Writes the emission form chosen on the panel to the CT-e, in a block with its own COMMIT.
// Callers that need to undo it must have read the earlier values first. With form 5 the date
// becomes SYSDATE and the reason is stored; with form 1 both columns become null.
void TeDoc_CTe::setarFormaEmissaoCTe(TCTe& rec) {
  TFormaEmissao forma;
  Vista->formaEmissaoCTe(forma);
  const bool fsda = forma.codigo == 5;
  const std::string motivo = Vista->lerMotivoContingencia();
  try {
    auto q = framework::ConsultaAvulsa(
        "BEGIN\n"
        "  UPDATE NORVA_FIS.CTE SET FORMA_EMISSAO = :FORMA_EMISSAO,\n"
        "         CONTINGENCIA_DATA = DECODE(:FORMA_EMISSAO, 5, SYSDATE, NULL),\n"
        "         CONTINGENCIA_JUSTIFICATIVA = :CONTINGENCIA_JUSTIFICATIVA\n"
        "   WHERE ID_CTE = :ID_CTE;\n"
        "  COMMIT;\n"
        "END;");
    q->ParamByName("FORMA_EMISSAO")->SetAsInteger(forma.codigo);
    q->ParamByName("CONTINGENCIA_JUSTIFICATIVA")->SetValue(fsda && !motivo.empty() ? Variant(motivo) : Null());
    q->ParamByName("ID_CTE")->SetAsInteger(rec.id_cte);
    q->ExecSQL();
  } catch (const std::exception& e) {
    throw Exception("Problemas ao setar a forma de Emissão do CTe! " + std::string(e.what()));
  }
  // Kept only in memory: the batch mode looks this description up again by ID_CTE when it
  // interprets the answer lines.
  rec.descricaoFormaEmissao = forma.descricao;
}

// Writes the header that must come before the CT-e texts and returns the lot number. The caller
// has to keep that number, since the results are later consulted by it: a sequence value of 812
// gives "idLote=812" here and "lote=812" in the filter.
double TeDoc_CTe::gerarLoteCTe(TStringList* lote) {
  const double numero = RetornaSequence("norva_fis.sq_cte_numero_lote");
  const std::string versao = Trim(Nucleo->Q_Parametros->FieldByName("VERSAO_CTE_MODAL")->AsString());
  lote->Clear();
  lote->Add("incluirenviCTe");
  lote->Add("idLote=" + TextoInteiro(numero));
  lote->Add("versao=" + versao);
  lote->Add("salvarenviCTe");
  lote->Add("Formato=tx2");
  return numero;
}

void TeDoc_CTe::enviarLoteCTe(TQuery* selecao) {
  edoc::RecusaNumeracaoAutomatica(Nucleo->verificarNumeracaoAutomatica("CTE"), "CT-e");
  if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
  // Only the exact text "4.00", after trimming, selects one request per document. Another value,
  // or an empty one, goes to the batch mode below.
  const bool porDocumento = Trim(Nucleo->Q_Parametros->FieldByName("VERSAO_CTE_MODAL")->AsString()) == "4.00";

  if (porDocumento) {
    // One request per CT-e, in the order the visible tab's grid shows them.
    const TAbaEDoc aba = Vista->abaVisivel(TAbaEDoc::CTe) ? TAbaEDoc::CTe : TAbaEDoc::Viagem;
    // The grid can show CT-e that aren't selected. Locate filters those out and also moves the
    // selection to the matching row, from which the fields below are read.
    for (const Variant& numero : Vista->colunaDaGrade(aba, "NUMERO_DOCUMENTO")) {
      if (!selecao->Locate("NUMERO_DOCUMENTO", numero)) continue;
      TStringList texto;
      texto.Add("Formato=tx2");
      TCTe rec;
      rec.id_cte = selecao->FieldByName("ID_CTE")->AsInteger();
      rec.chave_acesso = selecao->FieldByName("CHAVE_ACESSO")->AsString();
      const std::string n = selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
      edoc::SituacoesAnteriores anterior = AnterioresCTe();
      const bool valida = validarTagsCTe(n, rec.id_cte);
      if (valida) {
        // Has to run before setarFormaEmissaoCTe, which overwrites and commits the very columns
        // saved here.
        anterior.Le(Variant(rec.id_cte));
        try {
          setarFormaEmissaoCTe(rec);
          gerarTX2CTe(rec);
          // Marked last, once gerarTX2CTe has succeeded. A failure in one of the three steps goes
          // to the catch, which puts the earlier values back and passes the message on, so nothing
          // is posted for this CT-e.
          setarSituacaoCTeProcessamento(rec.id_cte);
        } catch (const std::exception& e) {
          anterior.RestauraELanca(e.what());
        }
        for (const std::string& l : rec.CTe) texto.Add(l);
        Nucleo->exibirLog("CTe " + n + " enviado a SEFAZ.", clBlack);
        Nucleo->exibirLog("CTe " + n + " aguardando retorno da SEFAZ", clBlack);
      }
      const std::string resposta =
          Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeEnvia, {"arquivo=" + net::FormEncode(Texto(texto))});
      // The first test only tells whether the answer is a refusal, which leaves room to restore
      // the columns before validaException raises the error. In the opposite order the throw would
      // skip the restore. That error leaves the loop, so the CT-e further down the grid aren't
      // sent.
      if (Nucleo->validaExceptionSemRetornarExcecao(resposta)) {
        // The Manager refused the request: it holds no such CT-e.
        anterior.Restaura();
        Nucleo->validaException(resposta);
      }
      if (!valida) continue;
      const TRetornoManager ret = consultarCTe(rec.chave_acesso, rec.id_cte);
      if (ret.situacao != "A") continue;  // stays in processing for a later resolve
      // A failure while storing or showing one result is logged in red and the loop goes on with
      // the next CT-e, since each one was a request of its own.
      try {
        aplicarRetornoCTe(ret, false);
        exibirRetornoCTe(ret);
        Nucleo->exibirLog("", clBlack);
      } catch (const std::exception& e) {
        Nucleo->exibirLog(e.what(), clRed);
      }
    }
    return;
  }

  Nucleo->exibirLog("Montando lote de envio CTe...", clBlack);
  TStringList lote;
  const double numeroLote = gerarLoteCTe(&lote);
  // One object gathers the earlier values of all CT-e in the lot, because they stand or fall
  // together: if the third text can't be built, the first two are put back as well.
  edoc::SituacoesAnteriores anteriores = AnterioresCTe();
  std::vector<TCTe> registros;
  try {
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      TCTe rec;
      rec.id_cte = selecao->FieldByName("ID_CTE")->AsInteger();
      // A record starts with the chave_acesso held by the one added before it; the first starts
      // with an empty one. CT-e skipped by the tag check never enter registros and so pass nothing
      // on.
      if (!registros.empty()) rec.chave_acesso = registros.back().chave_acesso;
      const std::string n = selecao->FieldByName("NUMERO_DOCUMENTO")->AsString();
      // A CT-e that fails the tag check is left out before anything of it is read or changed, and
      // the others still go into the lot.
      if (!validarTagsCTe(n, rec.id_cte)) continue;
      anteriores.Le(Variant(rec.id_cte));
      setarFormaEmissaoCTe(rec);
      gerarTX2CTe(rec);
      for (const std::string& l : rec.CTe) lote.Add(l);
      Nucleo->exibirLog("CTe " + n + " adicionado ao lote.", clBlack);
      // Moved only after its lines were copied into the lot. The record stays in use for its id,
      // when marking in processing, and for its form description, when reading the results.
      registros.push_back(std::move(rec));
    }
    // Only once every text is ready are the CT-e marked in processing.
    for (const TCTe& rec : registros) setarSituacaoCTeProcessamento(rec.id_cte);
  } catch (const std::exception& e) {
    anteriores.RestauraELanca(e.what());
  }

  if (!registros.empty()) Nucleo->exibirLog("Enviando Lote...aguardando retorno da SEFAZ", clBlack);
  std::string resposta;
  try {
    resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeEnvia, {"arquivo=" + net::FormEncode(Texto(lote))});
  } catch (const std::exception& e) {
    // Nothing is restored here, unlike after a refusal: without an answer it isn't known whether
    // the lot arrived, and putting a CT-e back in digitação could lead to sending it twice.
    throw Exception(std::string(e.what()) + "\rO lote " + TextoInteiro(numeroLote) +
                    " pode ter chegado ao Manager eDoc: os CTe permanecem em Processamento. Utilize o botão Resolver.");
  }
  if (Nucleo->validaExceptionSemRetornarExcecao(resposta)) {
    // Restored before validaException, whose throw would otherwise skip it. The refusal concerns
    // the whole lot, so each CT-e read into anteriores is put back.
    anteriores.Restaura();
    Nucleo->validaException(resposta);
  }
  const std::string consulta =
      Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeConsultaCampos + kCamposConsultaLoteCTe +
                   "&Visao=TspdCTe&Filtro=lote=" + TextoInteiro(numeroLote));
  Nucleo->validaException(consulta);

  // Reopened so that the search by CHAVE_ACESSO below works on the rows as the database holds them
  // after the send.
  selecao->Close();
  selecao->Open();
  TStringList linhas;
  linhas.SetText(consulta);
  for (int i = 0; i < linhas.Count(); ++i) {
    const std::string linha = linhas[i];
    std::vector<std::string> campos = QuebraTexto(linha, Nucleo->delimitador);
    // A line with fewer than two fields gives an empty key and is skipped, as is a key that isn't
    // in the reopened selection.
    const std::string chave = campos.size() > 1 ? Trim(campos[1]) : std::string();
    if (chave.empty() || !selecao->Locate("CHAVE_ACESSO", Variant(chave))) continue;
    const double id = selecao->FieldByName("ID_CTE")->AsFloat();
    // Stays empty when the row isn't among the CT-e that went into this lot.
    std::string modo;
    for (const TCTe& r : registros)
      if (r.id_cte == static_cast<int>(id)) modo = r.descricaoFormaEmissao;
    try {
      const TRetornoManager ret = Nucleo->tratarRetornoContingencia(static_cast<int>(id), chave, false, modo, linha);
      aplicarRetornoCTe(ret, false);
      exibirRetornoCTe(ret);
    } catch (const std::exception& e) {
      // After a failed line the panel's emission form is written to the CT-e again, and with form
      // 5 the contingency date becomes the current one. The loop then goes on, so one bad line
      // doesn't hide the results of the others.
      try {
        TCTe rec;
        rec.id_cte = static_cast<int>(id);
        setarFormaEmissaoCTe(rec);
      } catch (const std::exception&) {
        // the line's own failure is the one reported
      }
      Nucleo->exibirLog(e.what(), clRed);
    }
  }
}

// ---- answers -------------------------------------------------------------------------------------

TRetornoManager TeDoc_CTe::consultarCTe(const std::string& chave, double id_cte) {
  const std::string resposta = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeConsultaChave + chave);
  // An error answer has to raise here, before interpretarRetornoManager would read its text as the
  // fields of a result.
  Nucleo->validaException(resposta);
  return Nucleo->interpretarRetornoManager(resposta, id_cte);
}

void TeDoc_CTe::gravarXMLCTe(const TRetornoManager& ret) {
  // The XML that came with the answer is preferred; the Manager is asked for it by key only when
  // there is none.
  std::string xml = ret.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = Nucleo->IdHTTP1->Get(Nucleo->ServerURL + edoc::caminhos::kCTeXML + ret.chaveAcesso);
    } catch (const std::exception&) {
      return;  // the stored XML stays as it is
    }
  }
  // The Manager can answer with an error text in place of the XML. Such a text is recognised by
  // the word in upper or lower case and isn't stored over the column.
  if (Contem(AnsiUpperCase(xml), "EXCEPTION")) return;
  auto q = framework::ConsultaAvulsa("UPDATE NORVA_FIS.CTE SET ARQUIVO_CTE = :XML WHERE ID_CTE = :ID_CTE");
  q->ParamByName("XML")->SetAsString(xml);
  q->ParamByName("ID_CTE")->SetAsFloat(ret.id_documento);
  q->ExecSQL();
}

void TeDoc_CTe::aplicarRetornoCTe(const TRetornoManager& ret, bool descartar) {
  // The XML is stored before the situation is looked at, whatever that situation is. Situations
  // without a branch below, such as "REJEITADA", leave SITUACAO as it is.
  gravarXMLCTe(ret);
  const std::string& s = ret.situacao;
  if (s == "A")
    setarSituacaoCTeAutorizado(ret);
  else if (s == "G")
    setarSituacaoCTeDenegado(ret.id_documento);
  else if (s == "C")
    setarSituacaoCTeCancelado(ret.id_documento, ret.chaveAcesso, "R");
  else if (s == "P")
    setarSituacaoCTeProcessamento(ret.id_documento);
  else if (s == "D" && descartar) {
    // Discarded at the Manager first: if that throws, the CT-e isn't put back in digitação while
    // the Manager may still hold it. Both send modes pass descartar as false, so only a resolve
    // gets here.
    descartarCTe(ret.chaveAcesso);
    setarSituacaoCTeDigitacao(ret.id_documento);
  }
}

void TeDoc_CTe::descartarCTe(const std::string& chave) {
  try {
    const std::string resposta =
        Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeDescarta, {"chaveNota=" + net::FormEncode(chave)});
    try {
      Nucleo->validaException(resposta);
    } catch (const std::exception&) {
      // A document the Manager doesn't have needs no discarding, so this answer counts as success.
      // The cut word matches both "encontrado" and "encontrada"; the search minds upper and lower
      // case.
      if (Contem(resposta, "não foi encontrad")) return;
      throw;
    }
  } catch (const std::exception& e) {
    throw Exception("Problemas ao descartar CTe do Manager e-Doc!" + std::string(e.what()));
  }
}

void TeDoc_CTe::exibirRetornoCTe(const TRetornoManager& ret) {
  const std::string& s = ret.situacao;
  const std::string inicio = "CTe: " + ret.numero_documento + " : Resultado: ";
  // A CT-e in processing under FS-DA is shown in green, as a cancelled one is, and without the
  // return code. In processing under another form it falls through to the red line below.
  if ((s == "P" && ret.descricaoFormaEmissao == "FS-DA") || s == "C") {
    Nucleo->exibirLog(inicio + ret.descricaoRetorno, clGreen);
    return;
  }
  const TColor cor = s == "P" || s == "D" || s == "G" ? clRed : s == "A" ? clGreen : clBlack;
  Nucleo->exibirLog(inicio + Trim(ret.codigoRetorno) + "  " + ret.descricaoRetorno, cor);
}

// ---- resolve -------------------------------------------------------------------------------------

void TeDoc_CTe::resolverCTeFacade(TQuery* selecao) {
  Vista->limparProgresso();
  TFormaEmissao forma;
  Vista->formaEmissaoCTe(forma);
  // Tested before AcaoCTe starts, so with an emission form other than 1 no CT-e of the selection
  // is consulted or changed.
  if (!edoc::ResolveNoModoNormal(forma.codigo == 1)) return;
  AcaoCTe(this, selecao, [&] {
    if (!validarSelecaoCTe("R")) return;
    if (!selecao->IsEmpty()) Vista->atualizarStatusCTe();
    // resolverCTe logs its own failures and doesn't pass them on, so one CT-e that can't be
    // resolved doesn't keep the next from being tried.
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
      resolverCTe(selecao->FieldByName("ID_CTE")->AsFloat(), selecao->FieldByName("CHAVE_ACESSO")->AsString());
      Nucleo->exibirLog("", clBlack);
    }
    processarAverbacaoSeguroCTe(selecao);
  });
}

TRetornoManager TeDoc_CTe::resolverCTe(double id_cte, const std::string& chave) {
  // Returned even after a failure. If the error came before the consultation, the caller gets it
  // without a situation.
  TRetornoManager ret;
  try {
    // Checked again for each CT-e, because another station may have resolved it between the check
    // of the selection and this point.
    if (!edoc::AindaEmProcessamento("NORVA_FIS.CTE", "ID_CTE", "SITUACAO", id_cte))
      throw Exception("Atenção! O CTe de chave " + chave +
                      " não está mais em Processamento: outra estação já o resolveu. Nada foi alterado.");
    Nucleo->exibirLog("Consultando CTe ...", clBlack);
    ret = consultarCTe(chave, id_cte);
    const std::string s = ret.situacao;
    // A settled situation such as "A", "C" or "D" is applied as consulted. An empty one, "P",
    // "REGISTRADA", "ENVIADA" or "REJEITADA" makes the code below ask the Manager to resolve the
    // CT-e.
    if (!s.empty() && s != "P" && s != "REGISTRADA" && s != "ENVIADA" && s != "REJEITADA") {
      if (ret.descricaoRetorno.empty()) ret.descricaoRetorno = "CTe Resolvido, faça as correções e transmita novamente";
    } else {
      Nucleo->exibirLog("Setando parâmetros ...", clBlack);
      Nucleo->exibirLog("Resolvendo CTe...", clBlack);
      std::string resposta;
      try {
        resposta = Nucleo->IdHTTP1->Post(Nucleo->ServerURL + edoc::caminhos::kCTeResolve, {"chaveNota=" + net::FormEncode(chave)});
      } catch (const net::EHttpTransportError& e) {
        // The authority may already hold the CT-e: it stays in processing for a later resolve.
        throw Exception("Falha de comunicação com o Manager eDoc ao resolver o CTe; ele permanece em Processamento.\r" +
                        std::string(e.what()));
      }
      try {
        // Abort serves as a signal here: the catch just below recognises EAbort and swaps it for a
        // readable message, so a halted service takes the same way back to digitação as an error
        // answer.
        if (verificarServicoParalisado(resposta)) Abort();
        Nucleo->validaException(resposta);
      } catch (const std::exception& e) {
        const std::string texto = dynamic_cast<const EAbort*>(&e)
                                      ? std::string("Serviço da SEFAZ paralisado: o CTe voltou para Digitação.")
                                      : e.what();
        // An answer naming this exception skips the discard. In the other cases the discard comes
        // first, and if it fails the CT-e stays in processing, because the next line isn't
        // reached.
        if (!Contem(texto, "EspdManCTeHandleNotFoundException")) descartarCTe(chave);
        setarSituacaoCTeDigitacao(id_cte);
        throw Exception(texto);
      }
      ret = Nucleo->tratarRetornoContingencia(static_cast<int>(id_cte), chave, true, "", resposta);
    }
    Nucleo->exibirLog("Processando retorno...", clBlack);
    // True lets a result "D" discard the CT-e at the Manager and reopen it for correction, which
    // the send modes don't do.
    aplicarRetornoCTe(ret, true);
    exibirRetornoCTe(ret);
  } catch (const std::exception& e) {
    Nucleo->exibirLog(e.what(), clRed);
  }
  return ret;
}

// ---- the tax authority's answers -----------------------------------------------------------------

bool TeDoc_CTe::verificarServicoParalisado(const std::string& Resposta) {
  // The word is required along with the code, since the digits 108 or 109 may also turn up inside
  // a key or a protocol number. An answer holding both codes is reported as 108.
  const bool paralisado = Contem(AnsiUpperCase(Resposta), "PARALISADO");
  if (paralisado && Contem(Resposta, "108")) {
    Nucleo->exibirLog("SEFAZ: Serviço paralizado Momentaneamente", clRed);
    return true;
  }
  if (paralisado && Contem(Resposta, "109")) {
    Nucleo->exibirLog("SEFAZ: Serviço paralizado sem Previsão", clRed);
    return true;
  }
  return false;
}

bool TeDoc_CTe::extrairProcEventoCTe(const std::string& Resposta, std::string& Xml) {
  // Skips the first nine characters; an answer of nine or fewer leaves nothing to search, and the
  // result is false with an empty Xml.
  const std::string resto = Resposta.size() > 9 ? Resposta.substr(9) : std::string();
  const std::string fim = "</procEventoCTe>";
  const size_t p = resto.find(fim);
  // Without the closing tag there is no event XML to keep.
  Xml = p == std::string::npos ? std::string() : resto.substr(0, p + fim.size());
  // The cut keeps the closing tag, which is 16 characters long: found at position 40 of the
  // remainder, it gives an Xml of 56 characters.
  return !Xml.empty();
}
