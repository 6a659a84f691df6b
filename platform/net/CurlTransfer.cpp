/*
 * Runs one blocking HTTP exchange on a reusable libcurl handle and sorts its outcome into an
 * answer or a kind of transport failure. Perform resets the handle, sets its options afresh from
 * the exchange and runs the transfer, while OnHeader and OnBody fill the answer as data arrives.
 * An HTTP error status is still an answer here, and redirects are reported, not followed.
 * Connections and the cookie jar outlive an exchange; the header list, error buffer and receiving
 * state last for one Perform. The text helpers read the limits from the environment, take
 * addresses apart and word failures for the user.
 */
#include "CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

namespace net {

namespace {

// curl_global_init has to run before the first handle is made; call_once keeps handles created on
// several threads from running it twice.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Receiving {
  CurlAnswer& answer;
  size_t limit;
  bool over = false;
};

// Past the limit the transfer stops: nothing more of the answer is kept.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiving*>(user);
  const size_t n = size * count;
  // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes held, a chunk of 3 exceeds the 2 left and is dropped whole.
  if (n > r->limit - r->answer.body.size()) {
    // Returning less than n makes libcurl abort with a general write error; this flag lets Perform
    // tell that the size was the cause.
    r->over = true;
    return 0;
  }
  r->answer.body.append(data, n);
  return n;
}

// A new status line starts the headers of a new answer (after a 100 Continue).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<CurlAnswer*>(user);
  // libcurl hands over one header line at a time, line end included and without a closing zero, so
  // the length must come from size * count.
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    answer->statusLine = line;
    answer->headers.clear();
  } else if (size_t colon = line.find(':'); colon != std::string::npos) {
    // The first colon splits the line, so a value with colons of its own, such as a URL, stays
    // whole.
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    answer->headers.emplace_back(line.substr(0, colon), line.substr(start));
  }
  // The full count goes back, stripped line end included; another number would abort the transfer.
  return size * count;
}

// Owns the header lines for one exchange. libcurl keeps only the pointer to the list, so this
// object must live until the transfer is over.
class HeaderList {
 public:
  void Add(const std::string& line) { list_ = curl_slist_append(list_, line.c_str()); }
  curl_slist* get() const { return list_; }
  ~HeaderList() { curl_slist_free_all(list_); }

 private:
  curl_slist* list_ = nullptr;
};

// Covers the failures libcurl detects itself, including an announced length past the limit. A stop
// by OnBody arrives as a write error and would give Other here, so Perform looks at its flag
// first.
CurlAnswer::Failure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_CONNECT: return CurlAnswer::Failure::Refused;
    case CURLE_OPERATION_TIMEDOUT: return CurlAnswer::Failure::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return CurlAnswer::Failure::Dropped;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return CurlAnswer::Failure::Resolve;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return CurlAnswer::Failure::Tls;
    case CURLE_FILESIZE_EXCEEDED: return CurlAnswer::Failure::TooLarge;
    default: return CurlAnswer::Failure::Other;
  }
}

// %g drops trailing zeros: 67108864 bytes give "64", 1572864 give "1.5".
std::string Megabytes(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

size_t DefaultMaxAnswerBytes() {
  if (const char* env = std::getenv("NORVA_HTTP_MAX_ANSWER"); env && *env) {
    char* end = nullptr;
    const double megabytes = std::strtod(env, &end);
    // The whole text must be a number: "0.5" gives 524288 bytes, while "64MB" falls back to the
    // default. The upper bound keeps the product within size_t.
    if (end && *end == '\0' && megabytes > 0 && megabytes < 1e6) return static_cast<size_t>(megabytes * 1024 * 1024);
  }
  return size_t{64} * 1024 * 1024;
}

long DefaultTimeoutMs() {
  if (const char* env = std::getenv("NORVA_HTTP_TIMEOUT"); env && *env) {
    char* end = nullptr;
    double seconds = std::strtod(env, &end);
    // Fractions count, so "1.5" gives 1500; "30s", "0" and "-1" fall back to 120000.
    if (end && *end == '\0' && seconds > 0) return static_cast<long>(seconds * 1000);
  }
  return 120000;
}

// With the default of 120000, 5000 stays 5000, while 0 and 300000 both give 120000.
long LimitMs(long ownMs) {
  const long limit = DefaultTimeoutMs();
  return ownMs > 0 && ownMs < limit ? ownMs : limit;
}

std::string CharsetOf(const std::string& contentType) {
  std::string lower = contentType;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  const size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  // Skips the 8 characters of "charset=" and stops at the next parameter: text/xml;
  // Charset="ISO-8859-1"; a=b gives iso-8859-1.
  std::string value = lower.substr(at + 8);
  if (const size_t end = value.find(';'); end != std::string::npos) value.erase(end);
  std::erase_if(value, [](char ch) { return ch == '"' || ch == '\'' || ch == ' ' || ch == '\t'; });
  return value;
}

// The names are compared exactly and in lower case, as CharsetOf returns them; "ISO-8859-1" in
// capitals would be read as UTF-8.
std::string DecodeText(const std::string& bytes, const std::string& charset) {
  if (charset == "iso-8859-1" || charset == "iso8859-1" || charset == "iso_8859-1" || charset == "latin1" ||
      charset == "l1")
    return TEncoding::Latin1().GetString(bytes);
  if (charset == "windows-1252" || charset == "cp1252" || charset == "x-cp1252")
    return TEncoding::ANSI().GetString(bytes);
  return TEncoding::UTF8().GetString(bytes);
}

// An absent header and one with an empty value both give an empty string.
std::string CurlAnswer::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (SameText(k, name)) return v;
  return {};
}

CurlHandle::CurlHandle() {
  GlobalInit();
  curl_ = curl_easy_init();
  if (!curl_) throw Exception("Não foi possível iniciar o cliente HTTP");
}

// The easy handle goes first: libcurl refuses to free a share that a handle still uses.
CurlHandle::~CurlHandle() {
  curl_easy_cleanup(static_cast<CURL*>(curl_));
  if (cookies_) curl_share_cleanup(static_cast<CURLSH*>(cookies_));
}

CurlAnswer CurlHandle::Perform(const CurlExchange& x) {
  auto* c = static_cast<CURL*>(curl_);
  // Clears the options of the previous exchange, so a method or body setting cannot leak into this
  // one; open connections and the attached share survive it.
  curl_easy_reset(c);
  CurlAnswer answer;
  char error[CURL_ERROR_SIZE] = {0};
  HeaderList headers;
  for (const std::string& h : x.headers) headers.Add(h);
  // A header without a value removes libcurl's own: large bodies then go out at once instead of
  // waiting for a 100 Continue.
  headers.Add("Expect:");
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The asterisk matches every host, so proxies named in the environment are bypassed too.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // The cookies live in a jar of the handle's own, kept across its exchanges. CURLOPT_COOKIEFILE
  // turns the engine on for this exchange; the file list it queues is let go right after the
  // transfer (the shared jar keeps the cookies), since curl_easy_reset would lose it.
  if (x.cookies) {
    if (!cookies_) {
      cookies_ = curl_share_init();
      // No lock callbacks are set, so the jar must stay with this one handle, used by one thread
      // at a time.
      if (cookies_) curl_share_setopt(static_cast<CURLSH*>(cookies_), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    curl_easy_setopt(c, CURLOPT_SHARE, static_cast<CURLSH*>(cookies_));
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  } else {
    // curl_easy_reset leaves the share attached, so an exchange without cookies has to detach it;
    // the jar itself is kept for later ones.
    curl_easy_setopt(c, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
  }
  curl_easy_setopt(c, CURLOPT_URL, x.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  Receiving receiving{answer, x.maxAnswerBytes};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiving);
  // an answer whose announced length is past the limit is refused before its body comes
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(x.maxAnswerBytes));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(x.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
  // no exchange waits past the one limit of the module's clients
  const long limit = LimitMs(x.timeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit);
  // The connection phase never gets more than the whole exchange: with a limit of 5000, a connect
  // time-out of 8000 or 0 becomes 5000.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, LimitMs(x.connectTimeoutMs > 0 ? std::min(x.connectTimeoutMs, limit) : limit));
  if (!x.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, x.caFile.c_str());
  if (x.basic) {
    // With Basic as the sole method there is nothing to negotiate, so the credentials need not
    // wait for a 401.
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, x.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, x.password.c_str());
  }
  if (x.hasBody) {
    // libcurl does not copy this body; it reads the caller's string during the transfer. The
    // explicit size lets zero bytes pass through.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, x.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(x.body.size()));
    // Setting the body already selects POST; this changes just the verb, for PUT and the like.
    if (x.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, x.method.c_str());
  } else if (x.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, x.method.c_str());
    // Without this libcurl would wait for the body that a HEAD answer announces but never sends.
    if (x.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  }
  const CURLcode rc = curl_easy_perform(c);
  if (x.cookies) curl_easy_setopt(c, CURLOPT_COOKIEFILE, static_cast<const char*>(nullptr));
  // The list and the error buffer end with this call but the handle does not, so its pointers to
  // them are cleared on both outcomes.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  if (rc != CURLE_OK) {
    answer.code = static_cast<int>(rc);
    answer.failure = receiving.over ? CurlAnswer::Failure::TooLarge : FailureOf(rc);
    answer.failureText = answer.failure == CurlAnswer::Failure::TooLarge
                             ? "A resposta do servidor " + ServerOf(x.url) + " passou do limite de " +
                                   Megabytes(x.maxAnswerBytes) + " MB e foi descartada."
                         : error[0] ? std::string(error)
                                    : curl_easy_strerror(rc);
    // A failed exchange gives no partial body, and its memory is released at once.
    answer.body.clear();
    answer.body.shrink_to_fit();
    return answer;
  }
  // libcurl writes a long through this pointer, so the int field cannot receive it directly.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  // The string belongs to libcurl and is therefore copied into the answer.
  char* location = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) answer.redirectUrl = location;
  return answer;
}

std::string ServerOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string server = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t at = server.rfind('@');
  return at == std::string::npos ? server : server.substr(at + 1);
}

std::string TransportFailureText(const CurlAnswer& answer, const std::string& url, long timeoutMs) {
  std::string server = ServerOf(url);
  const size_t bracket = server.rfind(']');
  // The search for a port starts at the closing bracket, so the colons of an IPv6 address do not
  // count: [::1] gets :80 or :443, host:8095 stays as it is.
  if (server.find(':', bracket == std::string::npos ? 0 : bracket) == std::string::npos)
    server += OriginOf(url).rfind("https://", 0) == 0 ? ":443" : ":80";
  switch (answer.failure) {
    case CurlAnswer::Failure::Resolve: return "Não foi possível localizar o servidor " + server + ".";
    case CurlAnswer::Failure::Refused:
      return "Não foi possível conectar ao servidor " + server + ": ele recusou a conexão ou está fora do ar.";
    case CurlAnswer::Failure::TimedOut: {
      char seconds[32];
      // 2500 gives "2.5", then "2,5"; 120000 gives "120".
      std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(timeoutMs) / 1000.0);
      std::string text = seconds;
      if (const size_t dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
      return "O servidor " + server + " não respondeu dentro do tempo limite de " + text + " segundos.";
    }
    case CurlAnswer::Failure::Tls: return "Falha na conexão segura com o servidor " + server + ".";
    case CurlAnswer::Failure::Dropped:
      return "A conexão com o servidor " + server + " foi interrompida antes da resposta.";
    // Perform has already worded this one, with the limit in megabytes.
    case CurlAnswer::Failure::TooLarge: return answer.failureText;
    default:
      return "Falha de comunicação com o servidor " + server + " (erro " + std::to_string(answer.code) +
             " da biblioteca de rede).";
  }
}

std::string OriginOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const size_t end = url.find_first_of("/?#", scheme + 3);
  std::string origin = url.substr(0, end);
  // credentials written in the address are not part of the origin
  if (size_t at = origin.rfind('@'); at != std::string::npos && at > scheme) origin.erase(scheme + 3, at - scheme - 2);
  std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return origin;
}

}  // namespace net
