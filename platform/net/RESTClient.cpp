/*
 * Builds an HTTP exchange from a request's parameters and its client's settings, runs it and fills
 * a response. Parameters wait in one list until Execute, which sorts them by kind into address,
 * headers, form or body. Execute follows redirects itself, one exchange per hop, because
 * credentials and headers must be decided anew for each server. The client's handle is shared by
 * all requests made through it.
 */
#include "RESTClient.h"

#include "FormEncoding.h"

namespace {

constexpr int kMaxRedirects = 10;

// Joins with exactly one slash: "a/" and "/b", "a" and "b", or "a/" and "b" all give "a/b". When
// one side is empty the other comes back unchanged, with no slash added.
std::string JoinUrl(const std::string& base, const std::string& resource) {
  if (resource.empty()) return base;
  if (base.empty()) return resource;
  const bool slashBase = base.back() == '/', slashResource = resource.front() == '/';
  if (slashBase && slashResource) return base + resource.substr(1);
  if (!slashBase && !slashResource) return base + "/" + resource;
  return base + resource;
}

// Compares the part of a header line before its first colon, ignoring case; a line without a colon
// matches no name.
bool SameName(const std::string& line, const char* name) {
  const size_t colon = line.find(':');
  return colon != std::string::npos && SameText(line.substr(0, colon), name);
}

}  // namespace

void THTTPBasicAuthenticator::Authenticate(net::CurlExchange& x) const {
  x.basic = true;
  x.user = Username;
  x.password = Password;
}

void TOAuth2Authenticator::Authenticate(net::CurlExchange& x) const {
  // With another token type or an empty token the request goes out without an Authorization header
  // from here, and no error is raised.
  if (TokenType == TOAuth2TokenType::ttBEARER && !AccessToken.empty())
    x.headers.push_back("Authorization: Bearer " + AccessToken);
}

std::string RESTMethodName(TRESTRequestMethod method) {
  switch (method) {
    case TRESTRequestMethod::rmPOST: return "POST";
    case TRESTRequestMethod::rmPUT: return "PUT";
    case TRESTRequestMethod::rmGET: return "GET";
    case TRESTRequestMethod::rmDELETE: return "DELETE";
    case TRESTRequestMethod::rmPATCH: return "PATCH";
  }
  return "GET";
}

std::string TRESTResponse::Header(const std::string& name) const {
  // The first header of that name wins when the answer repeats it. A missing header and one with
  // an empty value both give an empty text.
  for (const auto& [k, v] : headers_)
    if (SameText(k, name)) return v;
  return {};
}

nlohmann::ordered_json TRESTResponse::JSONValue() const {
  try {
    return nlohmann::ordered_json::parse(content_);
  } catch (const nlohmann::json::exception& e) {
    throw ERESTException(std::string("Conteúdo da resposta não é JSON: ") + e.what());
  }
}

// A name is unique within its kind, ignoring case: adding it again replaces the value in place and
// keeps the first spelling. The same name may stand once as a query parameter and once as a
// header. Body parameters skip this search and are appended.
void TRESTRequest::AddParameter(const std::string& name, const std::string& value, TRESTRequestParameterKind kind) {
  for (TRESTRequestParameter& p : params_)
    if (p.Kind == kind && kind != TRESTRequestParameterKind::pkREQUESTBODY && SameText(p.Name, name)) {
      p.Value = value;
      return;
    }
  params_.push_back({name, value, kind, {}});
}

void TRESTRequest::AddBody(const std::string& body, const std::string& contentType) {
  ClearBody();
  params_.push_back({"body", body, TRESTRequestParameterKind::pkREQUESTBODY, contentType});
}

void TRESTRequest::ClearBody() {
  std::erase_if(params_, [](const TRESTRequestParameter& p) { return p.Kind == TRESTRequestParameterKind::pkREQUESTBODY; });
}

void TRESTRequest::ResetToDefaults() {
  params_.clear();
  Method = TRESTRequestMethod::rmGET;
  Resource.clear();
}

std::string TRESTRequest::Address() const {
  std::string url = JoinUrl(Client->BaseURL, Resource);
  std::string query;
  // Execute makes this same test for the form. The two must stay equal, or a pkGETorPOST parameter
  // would be sent twice or not at all.
  const bool formInBody = Method != TRESTRequestMethod::rmGET && Method != TRESTRequestMethod::rmDELETE;
  for (const TRESTRequestParameter& p : params_) {
    const bool inQuery = p.Kind == TRESTRequestParameterKind::pkQUERY ||
                         (p.Kind == TRESTRequestParameterKind::pkGETorPOST && !formInBody);
    if (!inQuery) continue;
    query += (query.empty() ? "" : "&") + net::FormEncode(p.Name) + "=" + net::FormEncode(p.Value);
  }
  // The resource may bring a query of its own: "list?a=1" with the parameter b=2 becomes
  // "list?a=1&b=2".
  if (!query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + query;
  return url;
}

void TRESTRequest::Execute() {
  if (!Client) throw ERESTException("TRESTRequest sem TRESTClient");
  TRESTResponse& response = GetResponse();
  // Emptied before anything is sent, so that a request that throws leaves no status or content of
  // an earlier one behind.
  response = TRESTResponse();

  net::CurlExchange x;
  x.method = RESTMethodName(Method);
  x.url = Address();
  x.caFile = Client->CAFile;
  x.connectTimeoutMs = Timeout > 0 ? Timeout : Client->ConnectTimeout;
  // A request's Timeout replaces both client times: 5000 limits the connection and the whole
  // exchange to 5000 each. Without it the default client times add up to 60000, which then passes
  // through LimitMs.
  x.timeoutMs = net::LimitMs(Timeout > 0 ? Timeout : Client->ConnectTimeout + Client->ReadTimeout);
  x.headers.push_back("Accept: " + Client->Accept);
  x.headers.push_back("User-Agent: " + Client->UserAgent);

  const TRESTRequestParameter* body = nullptr;
  std::string form;
  const bool formInBody = Method != TRESTRequestMethod::rmGET && Method != TRESTRequestMethod::rmDELETE;
  for (const TRESTRequestParameter& p : params_) {
    if (p.Kind == TRESTRequestParameterKind::pkHTTPHEADER) x.headers.push_back(p.Name + ": " + p.Value);
    else if (p.Kind == TRESTRequestParameterKind::pkREQUESTBODY) body = &p;
    else if (p.Kind == TRESTRequestParameterKind::pkGETorPOST && formInBody)
      form += (form.empty() ? "" : "&") + net::FormEncode(p.Name) + "=" + net::FormEncode(p.Value);
  }
  // An explicit body takes precedence over the form fields gathered above.
  if (body) {
    x.hasBody = true;
    x.body = body->Value;
    std::string type = !body->ContentType.empty() ? body->ContentType
                       : !Client->ContentType.empty() ? Client->ContentType
                                                      : "application/json";
    x.headers.push_back("Content-Type: " + type);
  } else if (!form.empty()) {
    x.hasBody = true;
    x.body = form;
    x.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  }

  const std::string home = net::OriginOf(x.url);
  // Must equal the number of headers pushed before the parameter loop, since the redirect code
  // keeps that many from the front.
  const size_t ownHeaders = 2;  // Accept and User-Agent; the rest are the caller's
  net::CurlAnswer answer;
  // The hop count starts at 0, so up to 10 redirects are followed with 11 exchanges. A redirect
  // answered to the last one is handed back as the response.
  for (int hop = 0;; ++hop) {
    // Each hop works on a copy, so credentials and removed headers never change x. A redirect that
    // leads back to the first server therefore gets the caller's headers and credentials again.
    net::CurlExchange sent = x;
    if (net::OriginOf(sent.url) == home) {
      if (Client->Authenticator) Client->Authenticator->Authenticate(sent);
    } else {
      // another server: only the client's own headers and the content type go there, no cookie
      std::vector<std::string> kept(sent.headers.begin(), sent.headers.begin() + ownHeaders);
      for (size_t i = ownHeaders; i < sent.headers.size(); ++i)
        if (SameName(sent.headers[i], "Content-Type")) kept.push_back(sent.headers[i]);
      sent.headers = std::move(kept);
      sent.cookies = false;
    }
    answer = Client->handle_.Perform(sent);
    if (answer.failure != net::CurlAnswer::Failure::None) {
      if (answer.failure == net::CurlAnswer::Failure::TimedOut)
        throw ERESTException("Tempo de espera esgotado na requisição a " + sent.url + ": " + answer.failureText);
      throw ERESTException("Falha na requisição a " + sent.url + ": " + answer.failureText);
    }
    response.uri_ = sent.url;
    const bool redirect = answer.status >= 300 && answer.status < 400 && !answer.redirectUrl.empty();
    if (!redirect || !Client->HandleRedirects || hop >= kMaxRedirects) break;
    // A 303 turns any method into a GET without a body, while 301 and 302 do so only for POST. A
    // PUT answered with 302, or any request answered with 307, is repeated as it was.
    const bool keepsBody = !(answer.status == 303 || ((answer.status == 301 || answer.status == 302) && x.method == "POST"));
    // a body may carry a secret (a password, a key): it never goes to a server other than the one asked
    if (keepsBody && x.hasBody && net::OriginOf(answer.redirectUrl) != home)
      throw ERESTException("O servidor " + net::ServerOf(sent.url) + " redirecionou a requisição " + x.method +
                           " para outro servidor (" + net::ServerOf(answer.redirectUrl) +
                           "); ela não foi repetida lá.");
    x.url = answer.redirectUrl;
    if (!keepsBody) {
      x.method = "GET";
      x.hasBody = false;
      x.body.clear();
      // The type describes a body that is no longer sent. Accept and User-Agent keep their places
      // at the front, which ownHeaders relies on.
      std::erase_if(x.headers, [](const std::string& h) { return SameName(h, "Content-Type"); });
    }
  }
  response.statusCode_ = answer.status;
  const size_t sp1 = answer.statusLine.find(' ');
  // The text after the second space is kept: "HTTP/1.1 404 Not Found" gives "Not Found". A line
  // with fewer than two spaces, such as "HTTP/2 200", gives an empty text.
  const size_t sp2 = sp1 == std::string::npos ? sp1 : answer.statusLine.find(' ', sp1 + 1);
  response.statusText_ = sp2 == std::string::npos ? std::string() : answer.statusLine.substr(sp2 + 1);
  response.content_ = net::DecodeText(answer.body, net::CharsetOf(answer.Header("Content-Type")));
  // Moved last, because the decoding above still reads the Content-Type from the answer.
  response.headers_ = std::move(answer.headers);
}
