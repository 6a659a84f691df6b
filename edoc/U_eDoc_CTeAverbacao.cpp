// The cargo-insurance endorsement of CT-e from the manager: after a send, resolve or cancellation
// and on the "Averbar Seguro" buttons, each CT-e of the selection is endorsed with its insurer (or
// its endorsement cancelled), the outcome stored in its insurance row and mirrored into the trip
// orders' insurance rows and into the first manifest insurance row still without it (one a pass);
// then the pending cancellations of cancelled CT-e are sent again.
#include <set>
#include <vector>

#include "U_eDoc_CTe.h"

#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "integrations/insurance/U_AverbacaoSeguro.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// The cancelled CT-e whose endorsement cancellation is pending, with an insurer that resends pending
// ones and an emission recent enough: the lowest qualifying insurance row of each.
const char* const kCtePendenteAverbacaoSeguro = R"SQL(SELECT C.ID_CTE
  FROM NORVA_FIS.CTE C, NORVA_FIS.CTE_SEGURO CS, NORVA_FIS.SEGURADORA S
 WHERE C.SITUACAO = 'C'
   AND CS.ID_CTE_SEGURO = (SELECT MIN(X.ID_CTE_SEGURO) FROM NORVA_FIS.CTE_SEGURO X
                            WHERE X.ID_CTE = C.ID_CTE AND X.RESPONSAVEL_SEGURO = 4
                              AND X.SITUACAO_AVERBACAO = 'P' AND X.XML_RETORNO_AVERBACAO IS NOT NULL)
   AND S.ID_SEGURADORA = CS.ID_SEGURADORA
   AND S.BO_ENVIAR_AVERBACAO_PENDENTE = 1
   AND ABS(TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO)) <= S.NUMERO_DIA_ENVIO
 ORDER BY C.ID_CTE)SQL";

// The block commits by itself, and in Oracle a COMMIT ends the whole transaction of its session,
// so earlier pending changes on that session become permanent too.
const char* const kInsereAverbacao = R"SQL(BEGIN
  INSERT INTO NORVA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)
  VALUES (NORVA_FIS.SQ_MDFE_SEGURO_AVERBACAO.NEXTVAL, :ID_MDFE_SEGURO, :NUMERO_AVERBACAO);
  COMMIT;
END;)SQL";

// Removes a single row by its id and commits in the same call; an id that no longer exists deletes
// nothing and raises no error.
const char* const kExcluiAverbacao = R"SQL(BEGIN
  DELETE FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO_AVERBACAO = :ID_MDFE_SEGURO_AVERBACAO;
  COMMIT;
END;)SQL";

// Creates the query on first use and keeps it in the member passed by reference, so the SQL text
// counts only on that first call. It comes back closed, ready for new parameters.
TQuery* Consulta(TComponent* dono, TQuery*& q, const char* nome, const char* sql) {
  if (!q) q = framework::CriaConsulta(dono, nome, sql);
  q->Close();
  return q;
}

// The insurer's "dd/mm/yyyy" and "hh:nn:ss" when they make a date, else the server's date and time.
TDateTime DataAverbacao(const TXMLAverbacao& r) {
  TDateTime d;
  const std::string texto = Trim(r.DataAverbacao) + " " + Trim(r.HoraAverbacao);
  // The date is tested on its own so that a lone time is not taken for a full date. An answer with
  // 05/03/2024 and 14:30:00 yields that moment; text that does not parse yields the server's
  // clock.
  if (!Trim(r.DataAverbacao).empty() && TryStrToDateTime(texto, d)) return d;
  return RetornaDataServidor();
}

// The first column of `sql` over a CT-e and an endorsement number, read before anything changes.
std::vector<double> Ids(const char* sql, double idCte, const std::string& numero) {
  // The SQL must contain both parameters, :ID_CTE and :NUMERO_AVERBACAO. Callers use only the
  // first id, so the ORDER BY in their SQL decides which row is changed.
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("ID_CTE")->SetAsFloat(idCte);
  q->ParamByName("NUMERO_AVERBACAO")->SetAsString(numero);
  q->Open();
  std::vector<double> ids;
  for (; !q->Eof(); q->Next()) ids.push_back(q->Fields(0)->AsFloat());
  return ids;
}

// The values under a key of the selection lists, to put back later.
std::vector<double> LerClausulaIn(int chave) {
  auto q = framework::ConsultaAvulsa("SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE ORDER BY NUMERO");
  q->ParamByName("CHAVE")->SetAsInteger(chave);
  q->Open();
  std::vector<double> valores;
  for (; !q->Eof(); q->Next()) valores.push_back(q->Fields(0)->AsFloat());
  return valores;
}

}  // namespace

TQuery* TeDoc_CTe::selecionarCTeAverbacaoPendente() {
  // Overwrites key 1, so a caller that still needs the user's selection must save it beforehand,
  // as processarAverbacaoSeguroCTe does. The result is the shared Q_CTeSelecionado, not the
  // pending query, so both passes read the same columns.
  LimpaClausulaIn(1);
  TQuery* q = Consulta(this, Q_CtePendenteAverbacaoSeguro, "Q_CtePendenteAverbacaoSeguro", kCtePendenteAverbacaoSeguro);
  q->Open();
  for (; !q->Eof(); q->Next()) InsereClausulaIn(1, Variant(q->FieldByName("ID_CTE")->AsFloat()));
  Q_CTeSelecionado->Close();
  Q_CTeSelecionado->Open();
  return Q_CTeSelecionado;
}

void TeDoc_CTe::processarAverbacaoSeguroCTe(TQuery* Selecao) {
  // The user's selection is kept apart: the pending pass lists its own CT-e under key 1.
  const std::vector<double> selecao = LerClausulaIn(1);
  // Puts the saved ids back under key 1 and reopens the dataset on them; used on both the normal
  // and the error path.
  auto restaura = [&] {
    LimpaClausulaIn(1);
    for (double id : selecao) InsereClausulaIn(1, Variant(id));
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
  };
  try {
    if (!Selecao->IsEmpty()) Vista->atualizarStatusCTe();
    // One set serves both passes. If cancelled CT-e 501 fails in the first pass and is left
    // pending, the second list may bring it again, and the set keeps it from being sent twice.
    std::set<double> tentados;
    averbarSeguroCTes(Selecao, &tentados);
    // Must come after the first pass has finished: building the pending list reopens
    // Q_CTeSelecionado, which may be the very dataset that pass was walking.
    averbarSeguroCTes(selecionarCTeAverbacaoPendente(), &tentados);
    restaura();
    remarcarSelecaoCTe(Q_CTeSelecionado);
  } catch (const std::exception& e) {
    // A second failure while restoring is swallowed so that the log still gets the error that
    // stopped the work.
    try {
      restaura();
      remarcarSelecaoCTe(Q_CTeSelecionado);
    } catch (const std::exception&) {
    }
    Nucleo->exibirLog(e.what(), clRed);
  }
}

void TeDoc_CTe::averbarSeguroCTes(TQuery* Lista, std::set<double>* Tentados) {
  for (Lista->First(); !Lista->Eof(); Lista->Next()) {
    const double id = Lista->FieldByName("ID_CTE")->AsFloat();
    // a CT-e is sent once per pass: a cancellation that just failed waits for the next one
    if (Tentados && !Tentados->insert(id).second) continue;
    // The CT-e's own situation chooses the operation: "C" asks the insurer to cancel the
    // endorsement, anything else asks for a new one.
    const bool cancelamento = Lista->FieldByName("SITUACAO")->AsString() == "C";
    const std::string palavra = cancelamento ? "Cancelamento Averbação" : "Averbado";
    const TXMLAverbacao r = AverbarSeguroCTe(cancelamento ? 1 : 0, id);
    switch (r.tipoRetorno) {
      case trAverbado:
        Nucleo->exibirLog("", clGreen);
        gravarRetornoAverbacao(r, cancelamento, id);
        Nucleo->exibirLog("Averbação Seguro. CTe " + r.NumDoc + " " + palavra +
                              " com Sucesso! Protocolo Averbação: " + r.ProtocoloAverbacao,
                          clGreen);
        break;
      case trErroAverbacao:
        Nucleo->exibirLog("", clRed);
        // Code 001 leaves the insurance row untouched and takes the document number from the
        // answer. Other codes mark the row pending and take the number from the list.
        if (r.CodigoErro != "001") gravarRetornoAverbacao(r, cancelamento, id);
        Nucleo->exibirLog("Averbação Seguro. CTe " +
                              (r.CodigoErro == "001" ? r.NumDoc : Lista->FieldByName("NUMERO_DOCUMENTO")->AsString()) +
                              ". Erro: " + r.CodigoErro + " | " + r.DescCompletaErro,
                          clRed);
        break;
      case trTeste:
        Nucleo->exibirLog("", clGreen);
        // A test answer is stored just like a real endorsement, since gravarRetornoAverbacao
        // counts both as success.
        gravarRetornoAverbacao(r, cancelamento, id);
        Nucleo->exibirLog("Averbação Seguro. CTe " + r.NumDoc +
                              " Averbado com Sucesso! Protocolo Averbação: " + r.ProtocoloAverbacao,
                          clGreen);
        break;
      // Without a web service or an insurer there is nothing to store, and the CT-e passes without
      // a log line.
      case trNaoUtilizaWebService:
      case trNaoPossuiSeguradora: break;
    }
  }
}

void TeDoc_CTe::gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe) {
  const bool ok = Retorno.tipoRetorno == trAverbado || Retorno.tipoRetorno == trTeste;
  // Failure gives P whatever the operation; success gives C for a cancellation and A for an
  // endorsement.
  const std::string situacao = !ok ? "P" : Cancelamento ? "C" : "A";
  if (situacao == "P") {
    // Only the status changes, so the XML of an earlier endorsement survives. The pending list
    // depends on that: it takes a cancelled CT-e in P only when that XML exists, so a failed
    // cancellation can return while a CT-e never endorsed does not.
    auto q = framework::ConsultaAvulsa("UPDATE NORVA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :ID_CTE");
    q->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
    q->ExecSQL();
    return;
  }
  const TDateTime data = DataAverbacao(Retorno);
  if (Cancelamento) {
    auto q = framework::ConsultaAvulsa(
        "UPDATE NORVA_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :XML, NUMERO_AVERBACAO = :NUMERO_AVERBACAO,\n"
        "       USUARIO_CANCELAMENTO = USER, DATA_CANCELAMENTO = :DATA, SITUACAO_AVERBACAO = :SITUACAO\n"
        " WHERE ID_CTE = :ID_CTE");
    q->ParamByName("XML")->SetAsMemo(Retorno.XML);
    q->ParamByName("NUMERO_AVERBACAO")->SetAsString(Retorno.ProtocoloAverbacao);
    q->ParamByName("DATA")->SetAsDateTime(data);
    q->ParamByName("SITUACAO")->SetAsString(situacao);
    q->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
    q->ExecSQL();
    // Finds the manifest rows by the protocol number of the cancellation answer, so only rows
    // stored under that same number match. The lowest id is removed; no match leaves the manifests
    // as they are.
    const std::vector<double> ids = Ids(
        "SELECT C.ID_MDFE_SEGURO_AVERBACAO FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO C, NORVA_FIS.MDFE_SEGURO S,\n"
        "       NORVA_FIS.MDFE_DOCUMENTO T\n"
        " WHERE T.ID_CTE = :ID_CTE AND T.ID_MDFE = S.ID_MDFE AND C.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO\n"
        "   AND C.NUMERO_AVERBACAO = :NUMERO_AVERBACAO ORDER BY C.ID_MDFE_SEGURO_AVERBACAO",
        IdCTe, Retorno.ProtocoloAverbacao);
    if (!ids.empty()) {
      TQuery* exclui = Consulta(this, Q_ExcluiAverbacao, "Q_ExcluiAverbacao", kExcluiAverbacao);
      exclui->ParamByName("ID_MDFE_SEGURO_AVERBACAO")->SetAsFloat(ids.front());
      exclui->ExecSQL();
    }
    return;
  }
  // The XML stored here is what later lets a failed cancellation enter the pending list.
  auto q = framework::ConsultaAvulsa(
      "UPDATE NORVA_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :XML,\n"
      "       NUMERO_AVERBACAO = :NUMERO_AVERBACAO, USUARIO_AVERBACAO = USER, DATA_AVERBACAO = :DATA,\n"
      "       SITUACAO_AVERBACAO = :SITUACAO WHERE ID_CTE = :ID_CTE");
  q->ParamByName("XML")->SetAsMemo(Retorno.XML);
  q->ParamByName("NUMERO_AVERBACAO")->SetAsString(Retorno.ProtocoloAverbacao);
  q->ParamByName("DATA")->SetAsDateTime(data);
  q->ParamByName("SITUACAO")->SetAsString(situacao);
  q->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
  q->ExecSQL();
  // Limits the number to trip orders of this CT-e whose insurer is also one of the CT-e's
  // insurers; rows of other insurers keep theirs.
  auto viagem = framework::ConsultaAvulsa(
      "UPDATE NORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO SET NUMERO_AVERBACAO = :NUMERO_AVERBACAO\n"
      " WHERE ID_CTE_VIAGEM_PEDIDO IN (SELECT P.ID_CTE_VIAGEM_PEDIDO FROM NORVA_FIS.CTE_VIAGEM_PEDIDO P\n"
      "                                 WHERE P.ID_CTE = :ID_CTE)\n"
      "   AND ID_SEGURADORA IN (SELECT CS.ID_SEGURADORA FROM NORVA_FIS.CTE_SEGURO CS WHERE CS.ID_CTE = :ID_CTE)");
  viagem->ParamByName("NUMERO_AVERBACAO")->SetAsString(Retorno.ProtocoloAverbacao);
  viagem->ParamByName("ID_CTE")->SetAsFloat(IdCTe);
  viagem->ExecSQL();
  // NOT EXISTS leaves out manifest insurance rows that already hold this number, so a repeated
  // answer adds no duplicate. If rows 10 and 12 lack it, this call fills 10, and a later one with
  // the same number finds 12. The list is empty when the CT-e is in no manifest with insurance or
  // all its rows have the number.
  const std::vector<double> ids = Ids(
      "SELECT DISTINCT S.ID_MDFE_SEGURO FROM NORVA_FIS.MDFE_SEGURO S, NORVA_FIS.MDFE_DOCUMENTO T\n"
      " WHERE T.ID_CTE = :ID_CTE AND S.ID_MDFE = T.ID_MDFE\n"
      "   AND NOT EXISTS (SELECT 1 FROM NORVA_FIS.MDFE_SEGURO_AVERBACAO C WHERE C.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO\n"
      "                      AND C.NUMERO_AVERBACAO = :NUMERO_AVERBACAO)\n"
      " ORDER BY S.ID_MDFE_SEGURO",
      IdCTe, Retorno.ProtocoloAverbacao);
  if (!ids.empty()) {
    TQuery* insere = Consulta(this, Q_insereAverbacao, "Q_insereAverbacao", kInsereAverbacao);
    insere->ParamByName("ID_MDFE_SEGURO")->SetAsFloat(ids.front());
    insere->ParamByName("NUMERO_AVERBACAO")->SetAsString(Retorno.ProtocoloAverbacao);
    insere->ExecSQL();
  }
}
