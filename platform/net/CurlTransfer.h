#pragma once
// One HTTP exchange over libcurl, shared by the Indy-style client and the REST client: a method, an
// address, header lines and a body go out; the status, the answer's headers and body come back, or
// the transport failure that kept them from coming. One handle per owner, reused between requests
// so that a kept-alive connection serves the next one.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace net {

// The largest answer body taken, in bytes: the setting NORVA_HTTP_MAX_ANSWER (megabytes) when it
// holds a positive number, else 64 MB. A larger answer is a transport failure, read no further.
size_t DefaultMaxAnswerBytes();

// The time-out of a whole request, in milliseconds: the setting NORVA_HTTP_TIMEOUT (seconds) when
// it holds a positive number, else 120 seconds.
long DefaultTimeoutMs();

// The limit an exchange runs under: its own when shorter, never past DefaultTimeoutMs().
long LimitMs(long ownMs);

// The charset named by a Content-Type value ("text/xml; charset=ISO-8859-1"), lower-cased,
// without quotes; empty when it names none.
std::string CharsetOf(const std::string& contentType);

// An answer's bytes as UTF-8: ISO-8859-1 and Windows-1252 converted, anything else (no charset,
// UTF-8, a charset we do not know) read as UTF-8 with what is not UTF-8 replaced by U+FFFD.
std::string DecodeText(const std::string& bytes, const std::string& charset);

struct CurlExchange {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value", sent in this order
  bool hasBody = false;
  std::string body;
  bool basic = false;          // Basic authentication with user and password, sent with the first request
  std::string user, password;
  long timeoutMs = 0;          // of the whole exchange; 0: DefaultTimeoutMs(), never longer
  long connectTimeoutMs = 0;
  std::string caFile;          // certificate authorities for HTTPS; empty: the system's
  bool cookies = true;         // cookies the server sets are kept and sent back
  bool http10 = false;         // HTTP/1.0 instead of 1.1
  size_t maxAnswerBytes = DefaultMaxAnswerBytes();
};

struct CurlAnswer {
  // Transport outcome: none when an answer came.
  enum class Failure { None, Refused, TimedOut, Dropped, Resolve, Tls, TooLarge, Other } failure = Failure::None;
  std::string failureText;  // libcurl's own words; of an answer past its limit, ours
  int code = 0;             // libcurl's code of the failure
  int status = 0;
  std::string statusLine;   // "HTTP/1.1 404 Not Found"
  std::vector<std::pair<std::string, std::string>> headers;  // of the last answer
  std::string body;
  std::string redirectUrl;  // the absolute Location of a 3xx, when there is one

  std::string Header(const std::string& name) const;  // first of that name, any letter case
};

class CurlHandle {
 public:
  CurlHandle();
  ~CurlHandle();
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  CurlAnswer Perform(const CurlExchange& exchange);

 private:
  void* curl_;
  void* cookies_ = nullptr;  // the handle's cookie jar, made at its first exchange that keeps cookies
};

// "host:port" of an address, without scheme, user, password, path or query.
std::string ServerOf(const std::string& url);

// The user's text of an exchange that got no answer (`timeoutMs` the limit it had): ours, in
// Portuguese, naming the server as "host:port" (the scheme's port when none is written), never
// libcurl's words; seconds with a decimal comma.
std::string TransportFailureText(const CurlAnswer& answer, const std::string& url, long timeoutMs);

// "http://host:port" of an address (scheme and authority, lower-cased), empty when it has none.
std::string OriginOf(const std::string& url);

}  // namespace net
