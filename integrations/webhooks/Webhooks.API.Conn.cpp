/*
 * Sends JSON documents to an API registered in the integration tables and logs the outcome there.
 * RequestJson reads the address and login, sends the body, checks the answer and passes the result
 * to GravaLogIntegracao, which closes older pending rows before it inserts the new one. The
 * creation event opens the database connection, so it has to run before a request is made.
 * RequestJson also fills segredos_, which the log writer uses to mask the texts it stores. The
 * HTTP client and the queries are members reused from call to call, so calls on one instance must
 * not overlap.
 */
#include "Webhooks.API.Conn.h"

#include "db/DB.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "host/U_Configuracao.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"

TConexao* ConexaoWebhooks = nullptr;

namespace {

constexpr const char* kJsonForaPadrao =
    "Atenção Json fora do padrão esperado pelo Vendrali ERP! Campos esperados: status e message, por favor verifique!";

// The resource rows of an API matched by name containment, its url set.
constexpr const char* kRecursoPorNome =
    "SELECT R.NOME_RECURSO, R.STORED_PROCEDURE"
    "  FROM NORVA_MAT.INTEGRACAO_RECURSO R, NORVA_MAT.INTEGRACAO_API A"
    " WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
    "   AND A.URL IS NOT NULL"
    "   AND INSTR(UPPER(A.NOME), UPPER(:nome_api)) > 0";

// The failure of an answer outside the expected form; the answer is kept for the log.
class EJsonForaPadrao : public Exception {
 public:
  // The base message is the fixed text, so a handler that sees just an Exception still shows the
  // user the expected fields; the raw answer travels separately.
  explicit EJsonForaPadrao(std::string answer) : Exception(kJsonForaPadrao), answer_(std::move(answer)) {}
  const std::string& Answer() const { return answer_; }

 private:
  std::string answer_;
};

// Writes on the integration connection; a lock held by another connection past the wait is told as such.
template <typename F>
void GravaNaConexao(F&& grava) {
  // Oracle reports error 54 when a resource is busy and the wait was refused or ran out. That code
  // alone is reworded; other database errors pass through unchanged with their own message.
  try {
    grava();
  } catch (const EDBEngineError& e) {
    if (e.ErrorCode() != 54) throw;
    throw EDatabaseError(
        "A conexão de integração esperou o tempo limite pelo banco de dados, bloqueado por uma gravação de outra "
        "conexão ainda não confirmada; o log da integração não foi gravado. (" + e.Message() + ")");
  }
}

}  // namespace

// Only builds and wires the components. The connection is still closed at the end, because its
// login is copied from the host in DataModuleCreate. AfterConnect is assigned here so that it is
// in place before that first Open.
TConexao::TConexao(TComponent* AOwner) : TDataModule(AOwner) {
  SetName("Conexao_Webhooks");
  IdSSLIOHandlerSocketOpenSSL1 = std::make_unique<TIdSSLIOHandlerSocketOpenSSL>();
  idHTTP = std::make_unique<TIdHTTP>();
  idHTTP->IOHandler = IdSSLIOHandlerSocketOpenSSL1.get();
  idHTTP->AllowCookies = true;
  Conexao = new TFDConnection(this);
  Conexao->SetName("Conexao");
  Conexao->Params().Add("DriverID=Ora");
  Conexao->AfterConnect = [this](TObject* Sender) { ConexaoAfterConnect(Sender); };
  auto consulta = [this](const char* nome) {
    auto* q = new TFDQuery(this);
    q->SetName(nome);
    q->SetConnection(Conexao);
    return q;
  };
  // The name must match exactly once upper-cased, unlike the containment search of
  // kRecursoPorNome, so the caller passes it in upper case. One trailing slash is cut from the URL
  // because RequestJson adds its own: "host/api/" is read as "host/api" and becomes
  // "host/api/servico".
  TDadosAPI = consulta("TDadosAPI");
  TDadosAPI->SQL().SetText(
      "SELECT ID_INTEGRACAO_API, NOME,"
      "       CASE WHEN SUBSTR(URL, -1) = '/' THEN SUBSTR(URL, 1, LENGTH(URL) - 1) ELSE URL END URL,"
      "       TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA"
      "  FROM NORVA_MAT.INTEGRACAO_API WHERE UPPER(NOME) = :nome_api");
  TIntegracaoRecurso = consulta("TIntegracaoRecurso");
  TIntegracaoLog = consulta("TIntegracaoLog");
  OnCreate = [this](TObject* Sender) { DataModuleCreate(Sender); };
}

TConexao::~TConexao() = default;

// Opens a second session with the host connection's login, so log rows are written apart from
// whatever transaction the host has open. Without a host connection there is nothing to copy and
// it raises.
void TConexao::DataModuleCreate(TObject* Sender) {
  if (!DataModule_Library) throw EDatabaseError("A conexão de integração precisa da conexão do sistema");
  const TStringList& host = DataModule_Library->Database1->Params();
  Conexao->Params().SetValue("Database", host.Values("SERVER NAME"));
  Conexao->Params().SetValue("User_Name", host.Values("USER NAME"));
  Conexao->Params().SetValue("Password", host.Values("PASSWORD"));
  Conexao->Params().SetValue("DEFAULT COMPANY", host.Values("DEFAULT COMPANY"));
  Conexao->Open();
}

void TConexao::ConexaoAfterConnect(TObject* Sender) {
  // A role enabled by SET ROLE lasts for the session, so it has to be enabled again at every
  // connect; that is why this sits in the connect event and not after the Open.
  Conexao->ExecSQL("SET ROLE NORVA_USER IDENTIFIED BY " + SenhaRoleNorvaUser(Conexao->Params().Values("Database")));
}

bool TConexao::RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso) {
  auto q = framework::ConsultaAvulsa(std::string(kRecursoPorNome) + " AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)");
  q->ParamByName("nome_api")->SetAsString(ANomeApi);
  q->ParamByName("nome_recurso")->SetAsString(ANomeRecurso);
  q->Open();
  return !q->IsEmpty();
}

// Gives the path to call for a resource. When several rows match, the lowest id wins, which keeps
// the choice stable; when none does, the resource name itself serves as the path.
std::string TConexao::RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso) {
  auto q = framework::ConsultaAvulsa(std::string(kRecursoPorNome) +
                        " AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso) ORDER BY R.ID_INTEGRACAO_RECURSO");
  q->ParamByName("nome_api")->SetAsString(ANomeApi);
  q->ParamByName("nome_recurso")->SetAsString(ANomeRecurso);
  q->Open();
  return q->IsEmpty() ? ANomeRecurso : q->FieldByName("STORED_PROCEDURE")->AsString();
}

// The reverse of RetornaNomeServico, with the same tie-break. An unknown path comes back
// unchanged, and the id lookup in GravaLogIntegracao then searches for it as a resource name.
std::string TConexao::RetornaNomeRecurso(const std::string& ANomeApi, const std::string& AServico) {
  auto q = framework::ConsultaAvulsa(std::string(kRecursoPorNome) +
                        " AND UPPER(R.STORED_PROCEDURE) = UPPER(:servico) ORDER BY R.ID_INTEGRACAO_RECURSO");
  q->ParamByName("nome_api")->SetAsString(ANomeApi);
  q->ParamByName("servico")->SetAsString(AServico);
  q->Open();
  return q->IsEmpty() ? AServico : q->FieldByName("NOME_RECURSO")->AsString();
}

void TConexao::GravaLogIntegracao(const std::string& ANomeApi, const std::string& AServico,
                                  const std::string& AMetodoLog, int AStatusCode, const std::string& AChave,
                                  const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                                  const std::string& APrefixo, const std::string& AMensagem) {
  // The identifier is part of the key by which later calls find pending rows, so the prefix and
  // the word must be composed the same way for calls that should resolve each other.
  const std::string identificador =
      APrefixo.empty() ? PalavraLogIntegracao(AMetodoLog) : APrefixo + " " + PalavraLogIntegracao(AMetodoLog);
  const TSituacaoIntegracao situacao = SituacaoIntegracao(AStatusCode);
  const std::string nomeRecurso = RetornaNomeRecurso(ANomeApi, AServico);

  TIntegracaoRecurso->Close();
  TIntegracaoRecurso->SQL().SetText(
      "SELECT ID_INTEGRACAO_RECURSO FROM NORVA_MAT.INTEGRACAO_RECURSO"
      " WHERE UPPER(NOME_RECURSO) = UPPER(:nome_recurso) AND INSTR(UPPER(STORED_PROCEDURE), UPPER(:servico)) > 0"
      " ORDER BY ID_INTEGRACAO_RECURSO");
  TIntegracaoRecurso->ParamByName("nome_recurso")->SetAsString(nomeRecurso);
  TIntegracaoRecurso->ParamByName("servico")->SetAsString(AServico);
  TIntegracaoRecurso->Open();
  // A path that belongs to no registered resource leaves no log row and raises nothing; the
  // request itself goes on.
  if (TIntegracaoRecurso->IsEmpty()) return;
  const double idRecurso = TIntegracaoRecurso->FieldByName("ID_INTEGRACAO_RECURSO")->AsFloat();
  TIntegracaoRecurso->Close();

  // The new id is taken on this connection, which writes the row: a lock held elsewhere is then
  // told as such instead of as a missing sequence.
  double id = 0;
  GravaNaConexao([&] {
    try {
      id = Conexao->ExecSQLScalar("SELECT NORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL SEQUENCIAL FROM DUAL").AsDouble();
    } catch (const EDBEngineError& e) {
      // A lock error is rethrown untouched so that GravaNaConexao can reword it; any other failure
      // of this select is reported as the missing sequence.
      if (e.ErrorCode() == 54) throw;
      throw Exception("Sequence norva_mat.sq_integracao_log não existe!");
    }
  });
  // Taken once, so the log row and the resource's pointer carry the same moment.
  const TDateTime agora = Now();
  const std::string envio = OcultaSegredos(AJsonEnvio, segredos_);
  const std::string retorno = OcultaSegredos(AJsonRetorno, segredos_);
  // Without a message of its own the row repeats the answer in the message column, masked like the
  // other two texts.
  const std::string mensagem = OcultaSegredos(AMensagem.empty() ? AJsonRetorno : AMensagem, segredos_);

  GravaNaConexao([&] {
    // the new call resolves the earlier pending rows of the same resource, identifier and key,
    // whatever its outcome: each failure is resolved by the call that came after it
    TIntegracaoLog->Close();
    // With pending rows 10 and 12 and a new id of 15, both get ID_RESOLVE_INTEGRACAO 15 and
    // RESOLVE_INTEGRACAO 0. The comparison with :id leaves out rows numbered after this call,
    // which another session may have written meanwhile.
    TIntegracaoLog->SQL().SetText(
        "UPDATE NORVA_MAT.INTEGRACAO_LOG SET ID_RESOLVE_INTEGRACAO = :id, RESOLVE_INTEGRACAO = 0"
        " WHERE ID_INTEGRACAO_RECURSO = :recurso AND IDENTIFICADOR = :identificador AND CHAVE = :chave"
        "   AND RESOLVE_INTEGRACAO = 1 AND ID_INTEGRACAO_LOG < :id");
    TIntegracaoLog->ParamByName("id")->SetAsFloat(id);
    TIntegracaoLog->ParamByName("recurso")->SetAsFloat(idRecurso);
    TIntegracaoLog->ParamByName("identificador")->SetAsString(identificador);
    TIntegracaoLog->ParamByName("chave")->SetAsString(AChave);
    TIntegracaoLog->ExecSQL();
    // Read before the same query object is reused for the insert, which would replace the count.
    const bool resolveu = TIntegracaoLog->RowsAffected() > 0;
    TIntegracaoLog->SQL().SetText(
        "INSERT INTO NORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR,"
        " CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
        " VALUES (:id, :recurso, :momento, :identificador, :chave, :situacao, :envio, :retorno, :mensagem, :resolve)");
    TIntegracaoLog->ParamByName("id")->SetAsFloat(id);
    TIntegracaoLog->ParamByName("recurso")->SetAsFloat(idRecurso);
    TIntegracaoLog->ParamByName("momento")->SetAsDateTime(agora);
    TIntegracaoLog->ParamByName("identificador")->SetAsString(identificador);
    TIntegracaoLog->ParamByName("chave")->SetAsString(AChave);
    TIntegracaoLog->ParamByName("situacao")->SetAsString(situacao.situacao);
    TIntegracaoLog->ParamByName("envio")->SetAsMemo(envio);
    TIntegracaoLog->ParamByName("retorno")->SetAsMemo(retorno);
    TIntegracaoLog->ParamByName("mensagem")->SetAsMemo(mensagem);
    // The value 1 marks the row as pending, which is what the update above looks for on the next
    // call with the same key.
    TIntegracaoLog->ParamByName("resolve")->SetAsInteger(situacao.resolve);
    TIntegracaoLog->ExecSQL();
    // the resource moves only with a call that resolved nothing
    if (resolveu) return;
    // The return before this leaves only the lambda, after the log row was inserted; it skips just
    // this update of the resource.
    TIntegracaoRecurso->SQL().SetText(
        "UPDATE NORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro, ULTIMA_MENSAGEM = :mensagem"
        " WHERE ID_INTEGRACAO_RECURSO = :recurso");
    TIntegracaoRecurso->ParamByName("ponteiro")->SetAsString(PonteiroIntegracao(agora));
    TIntegracaoRecurso->ParamByName("mensagem")->SetAsString(situacao.ultimaMensagem);
    TIntegracaoRecurso->ParamByName("recurso")->SetAsFloat(idRecurso);
    TIntegracaoRecurso->ExecSQL();
  });
}

std::string TConexao::RequestJson(const std::string& ANomeApi, const std::string& AOperacao,
                                  const std::string& AServico, const std::string& Aid_integracao,
                                  const TJSONObject& AJson, int& AStatusCode, const std::string& AMetodoLog,
                                  const std::string& AJsonRetorno) {
  // Serialized once, so the log holds the same text that was sent, apart from masked secrets.
  const std::string corpo = JsonCompacto(AJson);
  const int metodo = RetornaMetodo(AOperacao);

  TDadosAPI->Close();
  TDadosAPI->ParamByName("nome_api")->SetAsString(AnsiUpperCase(ANomeApi));
  TDadosAPI->Open();
  // A missing API or URL is answered with an error JSON instead of an exception. Nothing is sent
  // or logged, and AStatusCode keeps the caller's value.
  if (TDadosAPI->IsEmpty() || TDadosAPI->FieldByName("URL")->IsNull())
    return JsonCompacto(RetornaErroJson("URL API não informado."));
  const std::string url = TDadosAPI->FieldByName("URL")->AsString();
  const std::string usuario = TDadosAPI->FieldByName("USUARIO")->AsString();
  const std::string senha = TDadosAPI->FieldByName("SENHA")->AsString();
  // Set before the request starts, so that each handler below already masks this API's password;
  // it replaces the list of the previous call.
  segredos_ = {senha};

  try {
    TIdHTTPRequest& r = idHTTP->Request;
    r.ContentType = "application/json";
    r.ContentEncoding = "UTF-8";
    idHTTP->ProtocolVersion = "1.1";
    r.BasicAuthentication = true;
    r.Username = usuario;
    r.Password = senha;
    r.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    r.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    const std::string endereco = url + "/" + AServico;

    std::string retorno;
    bool enviado = true;
    // An operation that maps to another number sends nothing and leaves retorno empty. The field
    // check below then fails on the empty text, so the call ends as an answer outside the expected
    // form, logged and raised.
    switch (metodo) {
      case 0: retorno = idHTTP->Post(endereco, corpo); break;
      case 1: retorno = idHTTP->Put(endereco, corpo); break;
      case 3: retorno = idHTTP->Delete(endereco, corpo); break;
      default: enviado = false;  // no method of this connection
    }
    if (enviado) AStatusCode = idHTTP->ResponseCode();
    // Accepts the Portuguese key by renaming its first occurrence. The 10 is the length of
    // mensagem plus its two quotes, so the replacement covers the quoted key and not a longer word
    // that contains it.
    if (size_t p = retorno.find("\"mensagem\""); p != std::string::npos) retorno.replace(p, 10, "\"message\"");

    // A plain text search, which does not prove that the answer is a JSON object. The parse
    // further down does that, and just for callers that pass "N".
    if (retorno.find("status") == std::string::npos || retorno.find("message") == std::string::npos)
      throw EJsonForaPadrao(retorno);
    // Written before the body is interpreted, so this row carries the HTTP status whatever the
    // answer's own status field says.
    GravaLogIntegracao(ANomeApi, AServico, AMetodoLog, AStatusCode, Aid_integracao, corpo, retorno, "", "");
    if (AJsonRetorno != "N") return retorno;
    TJSONObject resposta;
    try {
      resposta = TJSONObject::parse(retorno);
    } catch (const nlohmann::json::exception&) {
      throw Exception("A resposta não é um objeto JSON: " + retorno);
    }
    if (!resposta.is_object()) throw Exception("A resposta não é um objeto JSON: " + retorno);
    const auto status = resposta.find("status");
    // The text search can be satisfied by a nested field, as in
    // {"dados":{"status":"OK","message":""}}; with no status at the top level the answer is
    // returned whole.
    if (status == resposta.end()) return retorno;
    // Only the exact text "OK" counts: "ok" or the number 200 goes on to the raise below.
    if (status->is_string() && status->get<std::string>() == "OK") return "OK";
    const auto mensagem = resposta.find("message");
    // A text message is raised without its quotes, any other JSON value in compact form, and a
    // missing one as an empty message.
    throw Exception(mensagem == resposta.end() ? std::string()
                    : mensagem->is_string() ? mensagem->get<std::string>()
                                            : JsonCompacto(*mensagem));
  } catch (const EIdHTTPProtocolException& e) {
    // Indy raises this exception for an HTTP error status, with the server's body in ErrorMessage.
    // The body becomes the result, so the caller has to look at AStatusCode or the text to notice
    // the failure.
    AStatusCode = e.ErrorCode();
    const std::string corpoErro = Trim(e.ErrorMessage());
    std::string resultado = e.ErrorMessage();
    // The trimmed copy serves the tests alone; an ordinary body is logged and returned with its
    // own spacing. A 403 without a body gets a text, since an empty result would tell the caller
    // nothing.
    if (AStatusCode == 403 && corpoErro.empty())
      resultado = JsonCompacto(RetornaErroJson("403 : Permissão negada"));
    else if (corpoErro == "OK")  // an error status never reads as success
      resultado = JsonCompacto(RetornaErroJson(e.Message()));
    GravaLogIntegracao(ANomeApi, AServico, AMetodoLog, AStatusCode, Aid_integracao, corpo, resultado, "", "");
    return OcultaSegredos(resultado, segredos_);
  } catch (const EJsonForaPadrao& e) {
    // A non-empty answer is logged as received, with the fixed text as its message. An empty one
    // is replaced by an error JSON and no message, and the log writer then copies that JSON into
    // the message column. The log status is 404 even when the server replied 200, while
    // AStatusCode keeps the server's value.
    const bool guarda = !e.Answer().empty();
    GravaLogIntegracao(ANomeApi, AServico, AMetodoLog, 404, Aid_integracao, corpo,
                       guarda ? e.Answer() : JsonCompacto(RetornaErroJson(e.Message())), "",
                       guarda ? e.Message() : "");
    throw Exception(e.Message());
  } catch (const std::exception& e) {
    // Masked here as well as in the log writer, because this text is also raised to the caller.
    const std::string mensagem = OcultaSegredos(e.what(), segredos_);
    const std::string aparado = Trim(mensagem);
    // Recognizes a refused connection by position: in "Socket Error # 10061" the code starts at
    // index 15 and takes 5 characters, hence the minimum of 20. The length test comes first
    // because substr throws when its start lies past the end.
    const int status = aparado.size() >= 20 && aparado.substr(15, 5) == "10061" ? 10061 : 404;
    GravaLogIntegracao(ANomeApi, AServico, AMetodoLog, status, Aid_integracao, corpo,
                       JsonCompacto(RetornaErroJson(mensagem)), "", "");
    throw Exception(mensagem);
  }
}
