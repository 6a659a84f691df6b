#pragma once
// The HTTP client of the module's outside services (libcurl). Every request carries the same fixed
// headers, as the peers expect them, and at most one extra header line given as text (the
// Manager eDoc's cookie). An address that is a path alone goes to the server of the previous
// request. HTTP error statuses and transport failures (refused, dropped, time-out) are raised as
// exceptions carrying their text; the extra header line never appears in one. An answer past
// the limit (DefaultMaxAnswerBytes) is a transport failure too, read no further.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CurlTransfer.h"
#include "rtl/SysUtils.h"

namespace net {

// An answer with a status of 400 or above: the message is the status line
// ("HTTP/1.1 404 Not Found"), the answer's body is kept apart.
class EHttpStatusError : public Exception {
 public:
  EHttpStatusError(int status, const std::string& statusLine, std::string body);
  std::string ClassName() const override { return "EHttpStatusError"; }
  int Status() const { return status_; }
  const std::string& Body() const { return body_; }

 private:
  int status_;
  std::string body_;
};

// No answer: refused, resolved nowhere, dropped, past the time-out, or larger than the limit.
NORVA_RTL_EXCEPTION(EHttpTransportError, Exception);

class HttpClient {
 public:
  HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The fixed headers every request carries, in the order they are sent.
  static const std::vector<std::string>& FixedHeaders();

  // The one extra header line ("Name: value"), empty for none.
  void SetCustomHeader(const std::string& line) { customHeader_ = line; }
  const std::string& CustomHeader() const { return customHeader_; }
  void SetTimeoutMs(long ms) { timeoutMs_ = ms; }
  long TimeoutMs() const { return timeoutMs_; }
  void SetMaxAnswerBytes(size_t bytes) { maxAnswerBytes_ = bytes; }
  size_t MaxAnswerBytes() const { return maxAnswerBytes_; }

  // The answer body of a GET.
  std::string Get(const std::string& url);
  // POST of form lines ("name=value", placed unchanged) joined with "&", as
  // application/x-www-form-urlencoded.
  std::string Post(const std::string& url, const std::vector<std::string>& lines);
  // POST of a body as it stands, with the fixed content type.
  std::string PostRaw(const std::string& url, const std::string& body);
  // GET of an address into a file; the file appears whole or not at all.
  void Download(const std::string& url, const std::string& fileName);

  // Status code of the last answer (0 when none came).
  int LastStatus() const { return lastStatus_; }
  // Scheme, host and port of the previous request ("http://127.0.0.1:8095"), empty before one.
  const std::string& PreviousServer() const { return previousServer_; }

 private:
  std::string Perform(const std::string& url, std::optional<std::string> body, const char* contentType);
  std::string Resolve(const std::string& url);

  CurlHandle handle_;
  std::string customHeader_;
  long timeoutMs_;
  size_t maxAnswerBytes_;
  int lastStatus_ = 0;
  std::string previousServer_;
};

}  // namespace net
