#pragma once
// The HTTP transport of the SOAP proxy: one POST of an envelope. Kept behind this one function so
// that it can move onto the shared HTTP client.
#include <string>

namespace soap {

struct THTTPSettings {
  long ConnectTimeoutMs = 30000;
  long ReceiveTimeoutMs = 60000;
};

struct THTTPReply {
  long Status = 0;
  std::string ContentType;
  std::string Body;
};

// Posts `envelope` (text/xml; charset=utf-8) with the SOAPAction header. Raises ESOAPHTTPException
// when no reply comes (no connection, connection dropped, time-out); the message names the address
// and the failure, never the envelope.
THTTPReply PostSOAP(const std::string& url, const std::string& soapAction,
                    const std::string& envelope, const THTTPSettings& settings);

}  // namespace soap
