/*
 * Sends the checkout's REST calls and logs their outcome in the integration console. RequestJson
 * is the centre: it reads the API's address and credentials through TDadosAPI, prepares the REST
 * objects, executes the request and hands back status and answer through its reference parameters.
 * The database connection opens with the first query, when FDConnectionBeforeConnect copies the
 * host's login and FDConnectionAfterConnect prepares the session. Credentials read on the way
 * enter segredos_, whose texts are masked in the error JSON and the log. Query and REST objects
 * are reused between calls, so one instance serves one call at a time.
 */
#include "VendraliCheckout.API.Conn.h"

#include <cstdio>

#include "db/DB.h"
#include "db/Field.h"
#include "host/U_Configuracao.h"
#include "host/U_Datamodule_Library.h"
#include "rtl/DateUtils.h"

namespace {

constexpr const char* kSemUrl = "URL API não informado.";

// Text that is not a number becomes id 0 instead of raising. The resource lookups and the log use
// this number, while RequestJson binds the id text itself when it reads the API row.
double IdApi(const std::string& AIdAPI) { return StrToFloatDef(AIdAPI, 0); }

}  // namespace

std::string DataHoraCheckout(TDateTime momento) { return FormatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz'Z'", momento); }

TDateTime LeDataHoraCheckout(const std::string& texto) {
  int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, lidos = 0;
  // %n stores how many characters were read and does not count as a field, so six is a full match.
  // The range tests run only after that match; a second of 60 is refused.
  if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &ano, &mes, &dia, &hora, &minuto, &segundo, &lidos) != 6 ||
      !IsValidDate(ano, mes, dia) || hora > 23 || minuto > 59 || segundo > 59)
    throw EConvertError("'" + texto + "' não é uma data ISO 8601 válida");
  int milis = 0;
  // For "2026-03-01T10:20:30.123Z" lidos is 19, the position of the dot.
  size_t p = static_cast<size_t>(lidos);
  if (p < texto.size() && texto[p] == '.') {
    int casas = 0;
    // Digits after the third are consumed but dropped, so ".1234567" gives 123 and the zone is
    // still found behind them.
    for (++p; p < texto.size() && std::isdigit(static_cast<unsigned char>(texto[p])); ++p, ++casas)
      if (casas < 3) milis = milis * 10 + (texto[p] - '0');
    // Short fractions are scaled up to milliseconds: ".5" reads as 5 and becomes 500.
    for (; casas < 3; ++casas) milis *= 10;
  }
  const std::string zona = texto.substr(p);
  const bool zonaValida = zona.empty() || zona == "Z" ||
                          (zona.size() == 6 && (zona[0] == '+' || zona[0] == '-') && zona[3] == ':');
  // The zone is checked for its form but never applied: "10:20:30-03:00" still yields 10:20:30.
  if (!zonaValida) throw EConvertError("'" + texto + "' não é uma data ISO 8601 válida");
  return EncodeDateTime(ano, mes, dia, hora, minuto, segundo, milis);
}

TVendraliCheckoutConn::TVendraliCheckoutConn(TComponent* AOwner) : TDataModule(AOwner) {
  SetName("VendraliCheckoutConn");
  FDConnection = new TFDConnection(this);
  FDConnection->SetName("FDConnection");
  FDConnection->Params().Add("DriverID=Ora");
  // The handlers go through virtual methods, so a derived class can replace either step of
  // connecting.
  FDConnection->BeforeConnect = [this](TObject* Sender) { FDConnectionBeforeConnect(Sender); };
  FDConnection->AfterConnect = [this](TObject* Sender) { FDConnectionAfterConnect(Sender); };
  auto consulta = [this](const char* nome) {
    auto* q = new TFDQuery(this);
    q->SetName(nome);
    q->SetConnection(FDConnection);
    return q;
  };
  TDadosAPI = consulta("TDadosAPI");
  // One trailing slash is cut from the URL, so "host/api/" becomes "host/api". A null URL stays
  // null through the CASE, which RequestJson relies on to detect an API without an address.
  TDadosAPI->SQL().SetText(
      "SELECT ID_INTEGRACAO_API, NOME,"
      "       CASE WHEN SUBSTR(URL, -1) = '/' THEN SUBSTR(URL, 1, LENGTH(URL) - 1) ELSE URL END URL,"
      "       TRIM(USUARIO) USUARIO, TRIM(SENHA) SENHA, TRIM(TOKEN) TOKEN"
      "  FROM NORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :id_integracao_api");
  TIntegracaoRecurso = consulta("TIntegracaoRecurso");
  TIntegracaoLog = consulta("TIntegracaoLog");
  RESTClient = std::make_unique<TRESTClient>();
  RESTResponse = std::make_unique<TRESTResponse>();
  RESTRequest = std::make_unique<TRESTRequest>(RESTClient.get());
  // The request holds a plain pointer to this response. RequestJson therefore assigns a fresh
  // value into the same object; replacing the object would leave the pointer dangling.
  RESTRequest->Response = RESTResponse.get();
  HTTPBasicAuthenticator = std::make_unique<THTTPBasicAuthenticator>("", "");
  OAuth2Authenticator = std::make_unique<TOAuth2Authenticator>();
}

TVendraliCheckoutConn::~TVendraliCheckoutConn() {
  if (FDConnection) FDConnection->Close();
}

// Copies the login at connect time, so the module can be constructed before the host's data module
// exists. Raising here stops the connection; within RequestJson the error ends up in the returned
// JSON.
void TVendraliCheckoutConn::FDConnectionBeforeConnect(TObject*) {
  if (!DataModule_Library) throw EDatabaseError("Não foi possível conectar ao banco de dados.");
  const TStringList& host = DataModule_Library->Database1->Params();
  FDConnection->Params().SetValue("Database", host.Values("SERVER NAME"));
  FDConnection->Params().SetValue("User_Name", host.Values("USER NAME"));
  FDConnection->Params().SetValue("Password", host.Values("PASSWORD"));
}

// Role and NLS settings belong to the Oracle session, so they are set again after each connect.
// The role's password is looked up by the "Database" value that FDConnectionBeforeConnect has just
// stored.
void TVendraliCheckoutConn::FDConnectionAfterConnect(TObject*) {
  FDConnection->ExecSQL("SET ROLE NORVA_USER IDENTIFIED BY " +
                        SenhaRoleNorvaUser(FDConnection->Params().Values("Database")));
  FDConnection->ExecSQL(" BEGIN NORVA.SET_NLS_PARAMETERS; END;");
}

bool TVendraliCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  return RecursoHabilitadoApi(*FDConnection, IdApi(AIdAPI), ANomeRecurso);
}

std::string TVendraliCheckoutConn::RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  return RetornaNomeServicoApi(*FDConnection, IdApi(AIdAPI), ANomeRecurso);
}

// Texts stay in the list for the life of the module, so the secrets of an API called earlier are
// still masked in later logs.
void TVendraliCheckoutConn::AdicionaSegredo(const std::string& segredo) {
  if (!segredo.empty()) segredos_.push_back(segredo);
}

TJSONObject TVendraliCheckoutConn::RetornaPedidoExpirado() {
  // Read once so that the three createdDate members carry the same moment.
  const std::string agora = DataHoraCheckout(Now());
  TJSONObject pagamento = TJSONObject::object();
  pagamento["$id"] = "3";
  pagamento["price"] = "0";
  pagamento["numberOfPayments"] = "1";
  pagamento["createdDate"] = agora;
  pagamento["status"] = "EXPIRED";
  TJSONObject pedido = TJSONObject::object();
  pedido["$id"] = "2";
  pedido["orderNumber"] = "";
  pedido["createdDate"] = agora;
  pedido["payment"] = pagamento;
  TJSONObject resposta = TJSONObject::object();
  resposta["$id"] = "1";
  resposta["productId"] = "";
  resposta["createdDate"] = agora;
  resposta["orders"] = TJSONObject::array({pedido});
  return resposta;
}

// Works in two layers of try. The inner one turns a failed lookup or request into falhou and
// falha, so that the failure is still logged; the outer one catches what fails around it, such as
// building the body. A caller must look at the returned text as well as at AStatusCode.
std::string TVendraliCheckoutConn::RequestJson(const std::string& AIdAPI, const std::string& AOperacao,
                                               const std::string& AServico, const std::string& ARecurso,
                                               const std::string& Aid_integracao, const TJSONObject& AJson,
                                               const std::string& AParametro, int& AStatusCode,
                                               std::string& AJsonRetorno, const std::string& AMetodoLog,
                                               TAutenticacao AAutenticacao, bool AVerificaVigencia,
                                               bool ADataVigente) {
  AJsonRetorno.clear();
  std::string resultado = "OK";
  std::string corpo;
  try {
    // Built before the inner try because the log row needs the body even when the call fails.
    corpo = JsonCompacto(AJson);
    const int metodo = RetornaMetodo(AOperacao);
    std::string mensagemLog;
    bool falhou = false;
    std::string falha;
    try {
      // Closed first so that the new id is bound and the row read afresh; changed credentials take
      // effect on the next call.
      TDadosAPI->Close();
      TDadosAPI->ParamByName("id_integracao_api")->SetAsString(AIdAPI);
      TDadosAPI->Open();
      if (TDadosAPI->IsEmpty() || TDadosAPI->FieldByName("URL")->IsNull()) {
        // No request is sent in this case; 500 makes the log row a pending one on the server side.
        AStatusCode = 500;
        AJsonRetorno = JsonCompacto(RetornaErroJson(kSemUrl));
        throw Exception(kSemUrl);
      }
      // Registered before the request runs, so an answer that echoes a credential is already
      // masked in the error and the log.
      AdicionaSegredo(TDadosAPI->FieldByName("SENHA")->AsString());
      AdicionaSegredo(TDadosAPI->FieldByName("TOKEN")->AsString());

      // Leftovers of the previous call are cleared, since the same request and response objects
      // serve them all.
      RESTRequest->ResetToDefaults();
      RESTRequest->ClearBody();
      *RESTResponse = TRESTResponse();
      RESTClient->BaseURL = TDadosAPI->FieldByName("URL")->AsString();
      RESTClient->ContentType = "applicationx/www-form-urlencoded";
      if (AAutenticacao == TAutenticacao::BASIC) {
        *HTTPBasicAuthenticator = THTTPBasicAuthenticator(TDadosAPI->FieldByName("USUARIO")->AsString(),
                                                          TDadosAPI->FieldByName("SENHA")->AsString());
        RESTClient->Authenticator = HTTPBasicAuthenticator.get();
      } else {
        *OAuth2Authenticator = TOAuth2Authenticator();
        OAuth2Authenticator->TokenType = TOAuth2TokenType::ttBEARER;
        OAuth2Authenticator->AccessToken = TDadosAPI->FieldByName("TOKEN")->AsString();
        RESTClient->Authenticator = OAuth2Authenticator.get();
      }
      // The order must match the indexes of RetornaMetodo: "G" gives 2 and so GET. Its default of
      // 4 keeps unknown letters inside the array, as PATCH.
      static const TRESTRequestMethod metodos[] = {TRESTRequestMethod::rmPOST, TRESTRequestMethod::rmPUT,
                                                   TRESTRequestMethod::rmGET, TRESTRequestMethod::rmDELETE,
                                                   TRESTRequestMethod::rmPATCH};
      RESTRequest->Method = metodos[metodo];
      RESTRequest->AddBody(corpo, "application/json");
      RESTRequest->Resource = AParametro.empty() ? AServico : AServico + "/" + AParametro;
      try {
        RESTRequest->Execute();
      } catch (const std::exception&) {
        throw Exception("Erro ao executar " + AJsonRetorno);
      }
      AJsonRetorno = RESTResponse->Content();
      AStatusCode = RESTResponse->StatusCode();
      // Redirect codes count as failures too, as the limit is 299.
      if (AStatusCode > 299) {
        // only the link-payments resource reads an empty 404 as a link whose validity has passed
        if (AVerificaVigencia && ARecurso == kRecursoPagamentosLink && AJsonRetorno.empty() && AStatusCode == 404 &&
            !ADataVigente) {
          // falhou stays false here, so the caller gets "OK" with the substitute answer while
          // AStatusCode remains 404. The log row therefore still counts as pending, with
          // mensagemLog explaining why.
          AJsonRetorno = JsonCompacto(RetornaPedidoExpirado());
          mensagemLog = "Resposta 404 vazia com o link fora da vigência: tratada como link expirado. " + AJsonRetorno;
        } else {
          throw Exception("Erro ao executar " + AJsonRetorno);
        }
      }
    } catch (const std::exception& e) {
      falhou = true;
      falha = e.what();
    }
    if (falhou) resultado = JsonCompacto(RetornaErroJson(OcultaSegredos(falha, segredos_)));
    // On failure the row stores the error JSON in place of the answer.
    if (!ARecurso.empty())
      GravaLogIntegracaoApi(*FDConnection, IdApi(AIdAPI), ARecurso, AMetodoLog, AStatusCode, Aid_integracao,
                            OcultaSegredos(corpo, segredos_),
                            OcultaSegredos(falhou ? resultado : AJsonRetorno, segredos_), "",
                            OcultaSegredos(mensagemLog, segredos_));
  } catch (const std::exception& e) {
    resultado = JsonCompacto(RetornaErroJson(OcultaSegredos(e.what(), segredos_)));
  }
  return resultado;
}
