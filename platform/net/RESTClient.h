#pragma once
// The REST client trio on libcurl: TRESTClient (base address, authenticator, time-out),
// TRESTRequest (method, resource, parameters, body) and TRESTResponse (status, headers, content).
// Any answer, 4xx and 5xx included, is a response and raises nothing; only a request that gets no
// answer (refused, dropped, past the time-out, never past net::DefaultTimeoutMs) raises
// ERESTException. Redirects are followed; one to another scheme, host or port carries none of the
// caller's headers, no cookie and no credentials, and one there that would repeat the body (307,
// 308) raises ERESTException instead. The content is UTF-8, decoded by the declared charset.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CurlTransfer.h"
#include "rtl/SysUtils.h"

NORVA_RTL_EXCEPTION(ERESTException, Exception);

enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };
enum class TRESTRequestParameterKind { pkGETorPOST, pkHTTPHEADER, pkQUERY, pkREQUESTBODY };

struct TRESTRequestParameter {
  std::string Name;
  std::string Value;
  TRESTRequestParameterKind Kind = TRESTRequestParameterKind::pkGETorPOST;
  std::string ContentType;  // of a body parameter
};

class TRESTRequest;

class TCustomAuthenticator {
 public:
  virtual ~TCustomAuthenticator() = default;
  // Puts the credentials on an exchange to the client's own server.
  virtual void Authenticate(net::CurlExchange& exchange) const = 0;
};

class THTTPBasicAuthenticator : public TCustomAuthenticator {
 public:
  THTTPBasicAuthenticator(std::string user, std::string password)
      : Username(std::move(user)), Password(std::move(password)) {}
  void Authenticate(net::CurlExchange& exchange) const override;
  std::string Username;
  std::string Password;
};

enum class TOAuth2TokenType { ttNONE, ttBEARER };

class TOAuth2Authenticator : public TCustomAuthenticator {
 public:
  void Authenticate(net::CurlExchange& exchange) const override;
  std::string AccessToken;
  TOAuth2TokenType TokenType = TOAuth2TokenType::ttBEARER;
};

class TRESTClient {
 public:
  explicit TRESTClient(std::string baseURL = {}) : BaseURL(std::move(baseURL)) {}
  std::string BaseURL;
  TCustomAuthenticator* Authenticator = nullptr;  // not owned
  std::string Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
  std::string ContentType;  // of the body when the request gives none
  std::string UserAgent = "Embarcadero RESTClient/1.0";
  bool HandleRedirects = true;
  long ConnectTimeout = 30000;  // milliseconds
  long ReadTimeout = 30000;
  std::string CAFile;

 private:
  friend class TRESTRequest;
  net::CurlHandle handle_;
};

class TRESTResponse {
 public:
  int StatusCode() const { return statusCode_; }
  const std::string& StatusText() const { return statusText_; }
  const std::string& Content() const { return content_; }
  std::string ContentType() const { return Header("Content-Type"); }
  std::string Header(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  const std::string& FullRequestURI() const { return uri_; }
  // The content parsed as JSON (key order kept); raises for a content that does not parse.
  nlohmann::ordered_json JSONValue() const;

 private:
  friend class TRESTRequest;
  int statusCode_ = 0;
  std::string statusText_;
  std::string content_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string uri_;
};

class TRESTRequest {
 public:
  explicit TRESTRequest(TRESTClient* client = nullptr) : Client(client) {}
  TRESTClient* Client = nullptr;
  TRESTResponse* Response = nullptr;  // not owned; the request's own one when null
  TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
  std::string Resource;  // appended to the client's BaseURL with one "/" between
  long Timeout = 0;      // milliseconds of the whole request; 0: the client's times

  void AddParameter(const std::string& name, const std::string& value,
                    TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST);
  // The body text and its content type ("application/json" when empty and the client names none).
  void AddBody(const std::string& body, const std::string& contentType = {});
  void ClearBody();
  void ResetToDefaults();  // no parameters, no body, GET, empty resource
  const std::vector<TRESTRequestParameter>& Params() const { return params_; }

  // Sends the request and fills the response.
  void Execute();
  TRESTResponse& GetResponse() { return Response ? *Response : own_; }

 private:
  std::string Address() const;

  std::vector<TRESTRequestParameter> params_;
  TRESTResponse own_;
};

std::string RESTMethodName(TRESTRequestMethod method);
