/*
 * Turns one call of the client into one libcurl exchange, and its answer into a returned text or
 * an exception. Send copies the public settings into a fresh exchange, runs it on the object's
 * single handle and stores the status before deciding whether to return or throw. RaiseTransport
 * takes over when there was no answer at all.
 */
#include "IdHTTP.h"

namespace {

// The socket layer's words for a failure with no answer.
[[noreturn]] void RaiseTransport(const net::CurlAnswer& answer) {
  using F = net::CurlAnswer::Failure;
  switch (answer.failure) {
    case F::Refused: throw EIdSocketError(10061, "Socket Error # 10061\r\nConnection refused.");
    case F::TimedOut: throw EIdReadTimeout("Read timed out.");
    case F::Dropped: throw EIdSocketError(10054, "Socket Error # 10054\r\nConnection reset by peer.");
    case F::Resolve: throw EIdSocketError(11001, "Socket Error # 11001\r\nHost not found.");
    // A failure without a case of its own carries code 0 and the exchange's own failure text.
    default: throw EIdSocketError(0, answer.failureText);
  }
}

}  // namespace

std::string TIdHTTP::Send(const std::string& method, const std::string& url, const std::string& body) {
  net::CurlExchange x;
  x.method = method;
  x.url = url;
  x.hasBody = method != "GET";
  x.body = body;
  if (!Request.ContentType.empty()) x.headers.push_back("Content-Type: " + Request.ContentType);
  if (!Request.ContentEncoding.empty()) x.headers.push_back("Content-Encoding: " + Request.ContentEncoding);
  if (!Request.Accept.empty()) x.headers.push_back("Accept: " + Request.Accept);
  x.headers.push_back("User-Agent: " + Request.UserAgent);
  for (const std::string& h : Request.CustomHeaders) x.headers.push_back(h);
  if (Request.BasicAuthentication) {
    x.basic = true;
    x.user = Request.Username;
    x.password = Request.Password;
  }
  x.cookies = AllowCookies;
  x.http10 = ProtocolVersion == "1.0";
  x.connectTimeoutMs = ConnectTimeout;
  // One limit covers the whole exchange: ConnectTimeout 5000 with ReadTimeout 10000 gives 15000.
  // With ReadTimeout 0 the sum is not made and 0 is passed, even when ConnectTimeout is set.
  x.timeoutMs = ReadTimeout > 0 ? ConnectTimeout + ReadTimeout : 0;
  if (IOHandler) x.caFile = IOHandler->SSLOptions.RootCertFile;
  // Reset before the exchange, so that after a transport failure ResponseCode() gives -1 and not
  // the status of an earlier answer.
  responseCode_ = -1;
  responseText_.clear();
  net::CurlAnswer answer = handle_.Perform(x);
  if (answer.failure != net::CurlAnswer::Failure::None) RaiseTransport(answer);
  responseCode_ = answer.status;
  responseText_ = answer.statusLine;
  std::string text = net::DecodeText(answer.body, net::CharsetOf(answer.Header("Content-Type")));
  // Status and status line are stored by now, so they can still be read from the client once this
  // is caught.
  if (answer.status >= 400) throw EIdHTTPProtocolException(answer.status, answer.statusLine, std::move(text));
  return text;
}
