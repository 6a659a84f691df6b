#pragma once
// TVendraliCheckoutConn: the REST connection of the card-payment checkout. It addresses its API of
// the integration console by id, authenticates with HTTP Basic or a bearer token, sends every HTTP
// method with a JSON body, and logs each call in the console through a database connection of its
// own, opened from the host connection's parameters on its first use. It never raises.
#include <memory>
#include <string>
#include <vector>

#include "db/FDConnection.h"
#include "db/FDQuery.h"
#include "integrations/console/U_ConsoleIntegracao.h"
#include "net/RESTClient.h"
#include "ui/Forms.h"

enum class TAutenticacao { BASIC, OAUTH2 };

class TVendraliCheckoutConn : public TDataModule {
 public:
  explicit TVendraliCheckoutConn(TComponent* AOwner);
  ~TVendraliCheckoutConn() override;
  std::string ClassName() const override { return "TVendraliCheckoutConn"; }

  TFDConnection* FDConnection;
  TFDQuery* TDadosAPI;
  TFDQuery* TIntegracaoRecurso;
  TFDQuery* TIntegracaoLog;
  std::unique_ptr<TRESTClient> RESTClient;
  std::unique_ptr<TRESTRequest> RESTRequest;
  std::unique_ptr<TRESTResponse> RESTResponse;
  std::unique_ptr<THTTPBasicAuthenticator> HTTPBasicAuthenticator;
  std::unique_ptr<TOAuth2Authenticator> OAuth2Authenticator;

  virtual void FDConnectionBeforeConnect(TObject* Sender);
  virtual void FDConnectionAfterConnect(TObject* Sender);

  bool RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso);
  std::string RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso);
  std::string RetornaOperacao(const std::string& AOperacao) { return ::RetornaOperacao(AOperacao); }
  TJSONObject RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                              const std::string& Aid_integracao) {
    return ::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
  }

  // Sends AJson (also for GET and DELETE) to AServico, "/" and AParametro when given, with the method
  // of AOperacao; logs the call under the resource ARecurso (none: not logged) with the word of
  // AMetodoLog. "OK" or the error JSON of the failure. With AVerificaVigencia, an empty 404 of the
  // link-payments resource while the link is out of its validity (ADataVigente false) is answered
  // with RetornaPedidoExpirado.
  std::string RequestJson(const std::string& AIdAPI, const std::string& AOperacao, const std::string& AServico,
                          const std::string& ARecurso, const std::string& Aid_integracao, const TJSONObject& AJson,
                          const std::string& AParametro, int& AStatusCode, std::string& AJsonRetorno,
                          const std::string& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                          bool ADataVigente);

  // The answer of a link whose payment expired: every member a JSON string, the dates now.
  TJSONObject RetornaPedidoExpirado();

  // The texts a log row never shows (the API's password and tokens).
  void AdicionaSegredo(const std::string& segredo);

 private:
  std::vector<std::string> segredos_;
};

// The resource whose empty 404 means a link out of its validity.
inline constexpr const char* kRecursoPagamentosLink = "ConsultarPagamentoIDLink";

// Now as the checkout writes dates: ISO 8601 with milliseconds and Z, the local time unconverted.
std::string DataHoraCheckout(TDateTime momento);
// A date of an answer in ISO 8601 ("2026-03-01T10:20:30.123Z", with or without fraction and zone);
// the clock fields as written. EConvertError for any other text.
TDateTime LeDataHoraCheckout(const std::string& texto);
