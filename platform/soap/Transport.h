#pragma once
// The HTTP transport of the SOAP proxy: one POST of an envelope over the libcurl exchange the
// module's HTTP clients share.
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

// Posts `envelope` (text/xml in `charset`, utf-8 by default) with the SOAPAction header to an http or https
// address. Raises ESOAPHTTPException when no reply comes (no connection, connection dropped,
// time-out): a text of our own naming the server's host and port and the failure, never the
// envelope, the address's user and password or its query string.
THTTPReply PostSOAP(const std::string& url, const std::string& soapAction,
                    const std::string& envelope, const THTTPSettings& settings,
                    const std::string& charset = "utf-8");

}  // namespace soap
