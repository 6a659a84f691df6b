/*
 * Holds the rules shared by the console's REST clients and writes their call log. An operation
 * letter is turned into an index by RetornaMetodo, and the log word and the operation name derive
 * from that index; SituacaoIntegracao does the same for HTTP statuses. GravaLogIntegracaoApi joins
 * these pieces: it finds the resource, inserts a log row, fills in its texts and updates the
 * resource. The database functions take the caller's connection and build a short-lived query on
 * it through Consulta. No state is kept between calls.
 */
#include "U_ConsoleIntegracao.h"

#include <charconv>
#include <memory>

#include "db/DBDatabase.h"
#include "db/FDQuery.h"
#include "db/Field.h"
#include "db/Query.h"
#include "host/U_RotinasGlobais.h"

namespace {

// A query on `conexao`: a FireDAC connection's own, or one naming the database.
std::unique_ptr<TQuery> Consulta(TDatabase& conexao, const std::string& sql) {
  std::unique_ptr<TQuery> q;
  // The connection's real type decides the query class; both come back as TQuery, so callers need
  // not know which one they use. They have no owner component, and the returned pointer frees
  // them.
  if (auto* fd = dynamic_cast<TFDConnection*>(&conexao)) {
    auto f = std::make_unique<TFDQuery>(nullptr);
    f->SetConnection(fd);
    q = std::move(f);
  } else {
    q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(conexao.DatabaseName());
  }
  q->SQL().SetText(sql);
  return q;
}

// Whole numbers only: digits with an optional sign.
bool NumeroInteiro(const std::string& texto, long long& valor) {
  if (texto.empty()) return false;
  // from_chars does not accept a leading plus, so it is stepped over by hand.
  const char* inicio = texto.data() + (texto[0] == '+' ? 1 : 0);
  const char* fim = texto.data() + texto.size();
  auto [p, ec] = std::from_chars(inicio, fim, valor);
  // Requiring the end of the text refuses "12a" and "12 ", and ec reports a number too large for
  // long long.
  return ec == std::errc() && p == fim;
}

}  // namespace

int RetornaMetodo(const std::string& AOperacao) {
  // An empty text takes the default branch and counts as PATCH.
  switch (AOperacao.empty() ? '\0' : AOperacao[0]) {
    case 'I': return 0;
    case 'U': return 1;
    case 'G': return 2;
    case 'D': return 3;
    default: return 4;
  }
}

std::string PalavraLogIntegracao(const std::string& AOperacao) {
  static const char* const palavras[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};
  return palavras[RetornaMetodo(AOperacao)];
}

std::string RetornaOperacao(const std::string& AOperacao) {
  // Only "I" and "D" have a name of their own; "G" and unknown letters give "update" as "U" does.
  switch (RetornaMetodo(AOperacao)) {
    case 0: return "insert";
    case 3: return "delete";
    default: return "update";
  }
}

// Statuses outside the listed ranges reach the last line: 404 is pending on the client side, 422
// is unknown. Only 200 to 299 gives resolve 0.
TSituacaoIntegracao SituacaoIntegracao(int s) {
  if (s >= 200 && s <= 299) return {"Integração Concluida", "Integração OK", 0};
  if (s >= 300 && s <= 414) return {"Integração Pendente (Cliente)", "Integração com pendências", 1};
  if (s >= 500 && s <= 511) return {"Integração Pendente (Servidor)", "Integração com pendências", 1};
  if (s == 10061) return {"Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1};
  return {"ERRO DESCONHECIDO", "Integração com pendências", 1};
}

TJSONObject RetornaErroJson(const std::string& AMensagem) {
  TJSONObject erro = TJSONObject::object();
  // A fixed text, not the status of the call, which RequestJson reports separately in AStatusCode.
  erro["errorCode"] = "404";
  erro["status"] = "Erro";
  erro["message"] = AMensagem;
  return erro;
}

TJSONObject RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                            const std::string& Aid_integracao, const TExibeLog& log) {
  long long id = 0;
  if (!NumeroInteiro(Aid_integracao, id)) {
    // Reset because a refused text may already have stored a value: "12a" leaves 12 in id.
    id = 0;
    if (log) log("O id de integração \"" + Aid_integracao + "\" não é um número inteiro: enviado como 0.", clRed);
  }
  // The ordered JSON type keeps members in the order they are added here.
  TJSONObject head = TJSONObject::object();
  head["documento"] = ADocumento;
  head["operacao"] = AOperacao;
  head["id_integracao"] = id;
  return head;
}

std::string JsonCompacto(const TJSONObject& json) {
  // Indent -1 writes one line, and accents stay unescaped. With the replace handler, bytes that
  // are not valid UTF-8 become the replacement character; the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PonteiroIntegracao(TDateTime momento) { return DateToStr(momento) + " " + TimeToStr(momento); }

std::string OcultaSegredos(std::string texto, const std::vector<std::string>& segredos) {
  for (const std::string& s : segredos) {
    // An empty text matches at every position, so without this test the loop below would never
    // end.
    if (s.empty()) continue;
    // The search resumes behind the three asterisks, so inserted text is not scanned again for the
    // same secret.
    for (size_t p = texto.find(s); p != std::string::npos; p = texto.find(s, p + 3)) texto.replace(p, s.size(), "***");
  }
  return texto;
}

namespace {

// Shared by the two lookups below, so a resource counts as enabled under the same conditions that
// yield its path. The ordering makes the lowest resource id win when a name occurs twice.
constexpr const char* kRecursoPorId =
    "SELECT R.ID_INTEGRACAO_RECURSO, R.STORED_PROCEDURE"
    "  FROM NORVA_MAT.INTEGRACAO_RECURSO R, NORVA_MAT.INTEGRACAO_API A"
    " WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
    "   AND A.ID_INTEGRACAO_API = :id_api"
    "   AND A.URL IS NOT NULL"
    "   AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)"
    " ORDER BY R.ID_INTEGRACAO_RECURSO";

}  // namespace

bool RecursoHabilitadoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso) {
  auto q = Consulta(conexao, kRecursoPorId);
  q->ParamByName("id_api")->SetAsString(FloatToStr(AIdAPI));
  q->ParamByName("nome_recurso")->SetAsString(ANomeRecurso);
  q->Open();
  return !q->IsEmpty();
}

std::string RetornaNomeServicoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso) {
  auto q = Consulta(conexao, kRecursoPorId);
  q->ParamByName("id_api")->SetAsInteger(static_cast<int>(AIdAPI));
  q->ParamByName("nome_recurso")->SetAsString(ANomeRecurso);
  q->Open();
  // Falling back to the resource name gives the caller a usable path without a separate test.
  return q->IsEmpty() ? ANomeRecurso : q->FieldByName("STORED_PROCEDURE")->AsString();
}

void GravaLogIntegracaoApi(TDatabase& conexao, double AIdAPI, const std::string& ANomeRecurso,
                           const std::string& AMetodoLog, int AStatusCode, const std::string& AChave,
                           const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                           const std::string& APrefixo, const std::string& AMensagem) {
  try {
    const std::string identificador =
        APrefixo.empty() ? PalavraLogIntegracao(AMetodoLog) : APrefixo + " " + PalavraLogIntegracao(AMetodoLog);
    const TSituacaoIntegracao situacao = SituacaoIntegracao(AStatusCode);
    // Unlike kRecursoPorId this lookup does not ask for a URL, so a call refused because the API
    // has none can still be logged.
    auto recurso = Consulta(conexao,
                            "SELECT ID_INTEGRACAO_RECURSO FROM NORVA_MAT.INTEGRACAO_RECURSO"
                            " WHERE UPPER(NOME_RECURSO) = UPPER(:nome_recurso) AND ID_INTEGRACAO_API = :id_api");
    recurso->ParamByName("nome_recurso")->SetAsString(ANomeRecurso);
    recurso->ParamByName("id_api")->SetAsFloat(AIdAPI);
    recurso->Open();
    if (recurso->IsEmpty()) return;
    const double idRecurso = recurso->FieldByName("ID_INTEGRACAO_RECURSO")->AsFloat();

    // The id is drawn before the insert because the later update needs it to find the row.
    auto sequencia = Consulta(conexao, "SELECT NORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL SEQUENCIAL FROM DUAL");
    sequencia->Open();
    const double id = sequencia->FieldByName("SEQUENCIAL")->AsFloat();
    // One reading serves both the log row and the resource's pointer, so the two agree.
    const TDateTime agora = Now();

    auto insere = Consulta(conexao,
                           "INSERT INTO NORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG,"
                           " IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO) VALUES (:id, :recurso, :momento,"
                           " :identificador, :chave, :situacao, :resolve)");
    insere->ParamByName("id")->SetAsFloat(id);
    insere->ParamByName("recurso")->SetAsFloat(idRecurso);
    insere->ParamByName("momento")->SetAsDateTime(agora);
    insere->ParamByName("identificador")->SetAsString(identificador);
    insere->ParamByName("chave")->SetAsString(AChave);
    insere->ParamByName("situacao")->SetAsString(situacao.situacao);
    insere->ParamByName("resolve")->SetAsInteger(situacao.resolve);
    insere->ExecSQL();

    auto textos = Consulta(conexao,
                           "UPDATE NORVA_MAT.INTEGRACAO_LOG SET JSON_ENVIO = :envio, JSON_RETORNO = :retorno,"
                           " MENSAGEM_RETORNO = :mensagem WHERE ID_INTEGRACAO_LOG = :id");
    textos->ParamByName("envio")->SetAsMemo(AJsonEnvio);
    textos->ParamByName("retorno")->SetAsMemo(AJsonRetorno);
    // Without a message of its own the row repeats the answer, which on a failed checkout call is
    // the error JSON.
    textos->ParamByName("mensagem")->SetAsMemo(AMensagem.empty() ? AJsonRetorno : AMensagem);
    textos->ParamByName("id")->SetAsFloat(id);
    textos->ExecSQL();

    // Runs whatever the status was: the pointer moves on failures too, and ULTIMA_MENSAGEM tells
    // the outcome, for instance "Integração com pendências" for 404.
    auto move = Consulta(conexao,
                         "UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro,"
                         " ULTIMA_MENSAGEM = :mensagem WHERE ID_INTEGRACAO_RECURSO = :recurso");
    move->ParamByName("ponteiro")->SetAsString(PonteiroIntegracao(agora));
    move->ParamByName("mensagem")->SetAsString(situacao.ultimaMensagem);
    move->ParamByName("recurso")->SetAsFloat(idRecurso);
    move->ExecSQL();
  } catch (const std::exception&) {
    // logging never fails a checkout call
  }
}
