#pragma once
// TIdHTTP: the Indy HTTP client as the module's webhook and slip registration use it, on libcurl.
// GET without a body, POST, PUT and DELETE with one; Basic authentication sent with the first
// request; the request headers set by the caller go out as written. An answer of 400 or above is raised as EIdHTTPProtocolException with
// its status and body; a connection that cannot be made or breaks is raised as EIdSocketError with
// the socket layer's text ("Socket Error # 10061\r\nConnection refused."), one that waits past its
// time-out (ReadTimeout, else the module's one limit, net::DefaultTimeoutMs) as EIdReadTimeout. The
// answer's text comes back as UTF-8, decoded by the charset its Content-Type declares.
#include <string>
#include <vector>

#include "CurlTransfer.h"
#include "rtl/SysUtils.h"

class EIdHTTPProtocolException : public Exception {
 public:
  EIdHTTPProtocolException(int code, const std::string& message, std::string body)
      : Exception(message), errorCode_(code), errorMessage_(std::move(body)) {}
  std::string ClassName() const override { return "EIdHTTPProtocolException"; }
  int ErrorCode() const { return errorCode_; }
  const std::string& ErrorMessage() const { return errorMessage_; }  // the answer's body

 private:
  int errorCode_;
  std::string errorMessage_;
};

class EIdSocketError : public Exception {
 public:
  EIdSocketError(int code, const std::string& message) : Exception(message), lastError_(code) {}
  std::string ClassName() const override { return "EIdSocketError"; }
  int LastError() const { return lastError_; }

 private:
  int lastError_;
};

class EIdReadTimeout : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EIdReadTimeout"; }
};

struct TIdHTTPRequest {
  std::string ContentType;
  std::string ContentEncoding;
  std::string Accept;
  std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  bool BasicAuthentication = false;
  std::string Username;
  std::string Password;
  std::vector<std::string> CustomHeaders;  // "Name: value"
};

// The TLS handler of HTTPS addresses: the peer's certificate is verified against RootCertFile
// (PEM), or the system's authorities when it is empty.
struct TIdSSLIOHandlerSocketOpenSSL {
  struct {
    std::string RootCertFile;
  } SSLOptions;
};

class TIdHTTP {
 public:
  TIdSSLIOHandlerSocketOpenSSL* IOHandler = nullptr;  // not owned
  TIdHTTPRequest Request;
  std::string ProtocolVersion = "1.1";  // "1.0" or "1.1"
  bool AllowCookies = true;
  long ConnectTimeout = 0;  // milliseconds; 0: the client's default
  long ReadTimeout = 0;

  std::string Get(const std::string& url) { return Send("GET", url, {}); }
  std::string Post(const std::string& url, const std::string& body) { return Send("POST", url, body); }
  std::string Put(const std::string& url, const std::string& body) { return Send("PUT", url, body); }
  std::string Delete(const std::string& url, const std::string& body) { return Send("DELETE", url, body); }

  int ResponseCode() const { return responseCode_; }
  const std::string& ResponseText() const { return responseText_; }

 private:
  std::string Send(const std::string& method, const std::string& url, const std::string& body);

  net::CurlHandle handle_;
  int responseCode_ = 0;
  std::string responseText_;
};
