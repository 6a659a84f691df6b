// The functions of OpenSSL's libcrypto that this program calls (a digest and base64), loaded with
// the library when the first of them is called instead of with the module. The declarations are
// libcrypto's own.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "LazyLibrary.h"

namespace {

struct Crypto {
  unsigned char* (*sha1)(const unsigned char*, size_t, unsigned char*);
  int (*encodeBlock)(unsigned char*, const unsigned char*, int);
  int (*decodeBlock)(unsigned char*, const unsigned char*, int);
};

const Crypto& Library() {
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::System, "libcrypto.so.3", "hashing and base64");
  static const Crypto crypto{
      library.Function<decltype(Crypto::sha1)>("SHA1"),
      library.Function<decltype(Crypto::encodeBlock)>("EVP_EncodeBlock"),
      library.Function<decltype(Crypto::decodeBlock)>("EVP_DecodeBlock"),
  };
  return crypto;
}

}  // namespace

extern "C" {

unsigned char* SHA1(const unsigned char* data, size_t count, unsigned char* digest) {
  return Library().sha1(data, count, digest);
}

int EVP_EncodeBlock(unsigned char* to, const unsigned char* from, int count) {
  return Library().encodeBlock(to, from, count);
}

int EVP_DecodeBlock(unsigned char* to, const unsigned char* from, int count) {
  return Library().decodeBlock(to, from, count);
}

}  // extern "C"
