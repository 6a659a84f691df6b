/*
 * Sends an envelope in one HTTP POST and returns status, content type and body. An address that is
 * not http or https is refused before the exchange, and a transport failure becomes
 * ESOAPHTTPException; the HTTP status is passed on for the caller to judge.
 */
#include "Transport.h"

#include "net/CurlTransfer.h"
#include "Remotable.h"

namespace soap {

THTTPReply PostSOAP(const std::string& url, const std::string& soapAction,
                    const std::string& envelope, const THTTPSettings& settings,
                    const std::string& charset) {
  const std::string origin = net::OriginOf(url);
  if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0)
    throw ESOAPHTTPException("Endereço inválido do serviço: " + (origin.empty() ? std::string("sem servidor") : origin));
  net::CurlExchange x;
  x.method = "POST";
  x.url = url;
  x.headers = {"Content-Type: text/xml; charset=" + charset, "SOAPAction: \"" + soapAction + "\""};
  x.hasBody = true;
  x.body = envelope;
  x.cookies = false;
  x.connectTimeoutMs = settings.ConnectTimeoutMs;
  // The overall limit includes the time for connecting: 30000 + 60000 = 90000 ms by default.
  x.timeoutMs = settings.ConnectTimeoutMs + settings.ReceiveTimeoutMs;
  net::CurlHandle handle;
  const net::CurlAnswer answer = handle.Perform(x);
  if (answer.failure != net::CurlAnswer::Failure::None)
    throw ESOAPHTTPException(net::TransportFailureText(answer, url, net::LimitMs(x.timeoutMs)));
  THTTPReply reply;
  reply.Status = answer.status;
  reply.ContentType = answer.Header("Content-Type");
  reply.Body = answer.body;
  return reply;
}

}  // namespace soap
