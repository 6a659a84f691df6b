#include "Transport.h"

#include <cstdio>

#include "net/CurlTransfer.h"
#include "Remotable.h"

namespace soap {

namespace {

// "host:port" of the address, the scheme's port when none is written; no user, password, path or
// query string.
std::string Server(const std::string& origin) {
  const size_t scheme = origin.find("://");
  std::string server = origin.substr(scheme + 3);
  const size_t bracket = server.rfind(']');
  if (server.find(':', bracket == std::string::npos ? 0 : bracket) == std::string::npos)
    server += origin.compare(0, scheme, "https") == 0 ? ":443" : ":80";
  return server;
}

std::string Seconds(long ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(ms) / 1000.0);
  std::string s = text;
  if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
  return s;
}

// The user's text of a request that got no answer: ours, in Portuguese, never libcurl's.
std::string FailureText(const net::CurlAnswer& answer, const std::string& server, long timeoutMs) {
  using Failure = net::CurlAnswer::Failure;
  switch (answer.failure) {
    case Failure::Resolve: return "Não foi possível localizar o servidor " + server + ".";
    case Failure::Refused:
      return "Não foi possível conectar ao servidor " + server + ": ele recusou a conexão ou está fora do ar.";
    case Failure::TimedOut:
      return "O servidor " + server + " não respondeu dentro do tempo limite de " + Seconds(timeoutMs) + " segundos.";
    case Failure::Tls: return "Falha na conexão segura com o servidor " + server + ".";
    case Failure::Dropped: return "A conexão com o servidor " + server + " foi interrompida antes da resposta.";
    default: return "Falha de comunicação com o servidor " + server + ".";
  }
}

}  // namespace

THTTPReply PostSOAP(const std::string& url, const std::string& soapAction,
                    const std::string& envelope, const THTTPSettings& settings) {
  const std::string origin = net::OriginOf(url);
  if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0)
    throw ESOAPHTTPException("Endereço inválido do serviço: " + (origin.empty() ? std::string("sem servidor") : origin));
  net::CurlExchange x;
  x.method = "POST";
  x.url = url;
  x.headers = {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"" + soapAction + "\""};
  x.hasBody = true;
  x.body = envelope;
  x.cookies = false;
  x.connectTimeoutMs = settings.ConnectTimeoutMs;
  x.timeoutMs = settings.ConnectTimeoutMs + settings.ReceiveTimeoutMs;
  net::CurlHandle handle;
  const net::CurlAnswer answer = handle.Perform(x);
  if (answer.failure != net::CurlAnswer::Failure::None)
    throw ESOAPHTTPException(FailureText(answer, Server(origin), x.timeoutMs));
  THTTPReply reply;
  reply.Status = answer.status;
  reply.ContentType = answer.Header("Content-Type");
  reply.Body = answer.body;
  return reply;
}

}  // namespace soap
