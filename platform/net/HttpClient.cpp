/*
 * Turns each request into one exchange on the client's own handle, and its outcome into a body or
 * an exception. Get, Post and PostRaw go through Perform, which completes the address, adds
 * headers and limits, and records the status before it throws; Download builds on Get. The
 * previous server, cookies and open connection carry over between calls, so a path alone needs an
 * earlier full address.
 */
#include "HttpClient.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace net {

namespace {

const char* const kContentType = "text/html";
const char* const kFormContentType = "application/x-www-form-urlencoded";
const char* const kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

}  // namespace

EHttpStatusError::EHttpStatusError(int status, const std::string& statusLine, std::string body)
    : Exception(statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine),
      status_(status),
      body_(std::move(body)) {}

HttpClient::HttpClient() : timeoutMs_(DefaultTimeoutMs()), maxAnswerBytes_(DefaultMaxAnswerBytes()) {}

const std::vector<std::string>& HttpClient::FixedHeaders() {
  static const std::vector<std::string> headers = {
      "Accept: */*", "Content-Language: pt-br", "Content-Encoding: UFT-8",
      std::string("User-Agent: ") + kUserAgent};
  return headers;
}

std::string HttpClient::Resolve(const std::string& url) {
  std::string full = url;
  if (!url.empty() && url[0] == '/') {
    if (previousServer_.empty()) throw EHttpTransportError("Endereço sem servidor: " + url);
    full = previousServer_ + url;
  }
  size_t scheme = full.find("://");
  if (scheme == std::string::npos) throw EHttpTransportError("Endereço inválido: " + url);
  size_t path = full.find_first_of("/?", scheme + 3);
  previousServer_ = full.substr(0, path);
  return full;
}

std::string HttpClient::Perform(const std::string& url, std::optional<std::string> body, const char* contentType) {
  CurlExchange x;
  x.url = Resolve(url);
  x.headers.push_back(std::string("Content-Type: ") + contentType);
  for (const std::string& h : FixedHeaders()) x.headers.push_back(h);
  if (!customHeader_.empty()) x.headers.push_back(customHeader_);
  if (body) {
    x.method = "POST";
    x.hasBody = true;
    x.body = std::move(*body);
  }
  x.timeoutMs = timeoutMs_;
  x.connectTimeoutMs = timeoutMs_;
  x.maxAnswerBytes = maxAnswerBytes_;
  CurlAnswer answer = handle_.Perform(x);
  // Set before the throws below, so LastStatus gives 404 after a 404 and 0 after a refused
  // connection. An address that Resolve rejects leaves the earlier value.
  lastStatus_ = answer.failure == CurlAnswer::Failure::None ? answer.status : 0;
  // The text names the limit that really applied, which may be shorter than timeoutMs_.
  if (answer.failure != CurlAnswer::Failure::None)
    throw EHttpTransportError(TransportFailureText(answer, x.url, LimitMs(timeoutMs_)));
  // A 3xx passes as success: its own body is returned and the redirect is not followed.
  if (answer.status >= 400) throw EHttpStatusError(answer.status, answer.statusLine, std::move(answer.body));
  return std::move(answer.body);
}

std::string HttpClient::Get(const std::string& url) { return Perform(url, std::nullopt, kContentType); }

// Nothing is encoded here; values holding & or = must come already encoded.
std::string HttpClient::Post(const std::string& url, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) {
    if (!body.empty()) body += '&';
    body += line;
  }
  return Perform(url, std::move(body), kFormContentType);
}

std::string HttpClient::PostRaw(const std::string& url, const std::string& body) {
  return Perform(url, body, kContentType);
}

void HttpClient::Download(const std::string& url, const std::string& fileName) {
  // The whole body is in memory before any file exists, so a failed request leaves nothing on
  // disk.
  const std::string content = Get(url);
  // a partial file of this download's own (its owner alone reads it), so that two downloads of
  // one file at once (two windows, two processes of the user) never write into each other's
  std::string partial = fileName + ".part-XXXXXX";
  // mkstemp replaces the X's in place, so partial then holds the real name.
  const int fd = mkstemp(partial.data());
  if (fd < 0) throw EInOutError("Não foi possível gravar o arquivo " + fileName + ": " + std::strerror(errno));
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close and remove may overwrite errno.
      const int error = errno;
      close(fd);
      std::remove(partial.c_str());
      throw EInOutError("Não foi possível gravar o arquivo " + fileName + ": " + std::strerror(error));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) {
    std::remove(partial.c_str());
    throw EInOutError("Não foi possível gravar o arquivo " + fileName);
  }
  std::error_code ec;
  // The partial file lies in the target's directory, so the rename stays within one file system
  // and replaces an existing file in one step.
  std::filesystem::rename(partial, fileName, ec);
  if (ec) {
    std::remove(partial.c_str());
    throw EInOutError("Não foi possível gravar o arquivo " + fileName + ": " + ec.message());
  }
}

}  // namespace net
