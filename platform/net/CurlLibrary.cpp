// libcurl's functions that this program calls, loaded with the library when the first of them is
// called: most runs of the module make no HTTP request, and libcurl with the libraries it needs
// (TLS, LDAP, Kerberos ...) was most of the module's load time. The declarations are libcurl's own.
#define CURL_DISABLE_TYPECHECK  // the functions are defined here, not only called
#include <curl/curl.h>

#include <cstdarg>

#include "rtl/LazyLibrary.h"

namespace {

struct Curl {
  CURLcode (*globalInit)(long);
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  void (*easyCleanup)(CURL*);
  void (*easyReset)(CURL*);
  const char* (*easyStrerror)(CURLcode);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  CURLSH* (*shareInit)();
  CURLSHcode (*shareSetopt)(CURLSH*, CURLSHoption, ...);
  CURLSHcode (*shareCleanup)(CURLSH*);
};

// The library, loaded once; without it no request can be made, which the first one reports.
const Curl& Library() {
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::System, "libcurl.so.4", "HTTP requests");
  static const Curl curl{
      library.Function<decltype(Curl::globalInit)>("curl_global_init"),
      library.Function<decltype(Curl::easyInit)>("curl_easy_init"),
      library.Function<decltype(Curl::easySetopt)>("curl_easy_setopt"),
      library.Function<decltype(Curl::easyPerform)>("curl_easy_perform"),
      library.Function<decltype(Curl::easyGetinfo)>("curl_easy_getinfo"),
      library.Function<decltype(Curl::easyCleanup)>("curl_easy_cleanup"),
      library.Function<decltype(Curl::easyReset)>("curl_easy_reset"),
      library.Function<decltype(Curl::easyStrerror)>("curl_easy_strerror"),
      library.Function<decltype(Curl::slistAppend)>("curl_slist_append"),
      library.Function<decltype(Curl::slistFreeAll)>("curl_slist_free_all"),
      library.Function<decltype(Curl::shareInit)>("curl_share_init"),
      library.Function<decltype(Curl::shareSetopt)>("curl_share_setopt"),
      library.Function<decltype(Curl::shareCleanup)>("curl_share_cleanup"),
  };
  return curl;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return Library().globalInit(flags); }

CURL* curl_easy_init() { return Library().easyInit(); }

// An option's one argument has the type its number's range gives (libcurl reads it the same way).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  va_list args;
  va_start(args, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    const long value = va_arg(args, long);
    rc = Library().easySetopt(curl, option, value);
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    const curl_off_t value = va_arg(args, curl_off_t);
    rc = Library().easySetopt(curl, option, value);
  } else {
    void* value = va_arg(args, void*);
    rc = Library().easySetopt(curl, option, value);
  }
  va_end(args);
  return rc;
}

CURLcode curl_easy_perform(CURL* curl) { return Library().easyPerform(curl); }

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list args;
  va_start(args, info);
  void* into = va_arg(args, void*);
  va_end(args);
  return Library().easyGetinfo(curl, info, into);
}

void curl_easy_cleanup(CURL* curl) { Library().easyCleanup(curl); }

void curl_easy_reset(CURL* curl) { Library().easyReset(curl); }

const char* curl_easy_strerror(CURLcode code) { return Library().easyStrerror(code); }

curl_slist* curl_slist_append(curl_slist* list, const char* text) { return Library().slistAppend(list, text); }

void curl_slist_free_all(curl_slist* list) { Library().slistFreeAll(list); }

CURLSH* curl_share_init() { return Library().shareInit(); }

// Only the options that take a long (what to share) are called here.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  va_list args;
  va_start(args, option);
  const long value = va_arg(args, long);
  va_end(args);
  return Library().shareSetopt(share, option, value);
}

CURLSHcode curl_share_cleanup(CURLSH* share) { return Library().shareCleanup(share); }

}  // extern "C"
