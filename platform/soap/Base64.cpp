/*
 * Encodes and decodes base64 through OpenSSL's block functions, adding what those leave to the
 * caller: room for the terminator, the skipping of blanks and the padding count.
 */
#include "Base64.h"

#include <openssl/evp.h>

namespace soap {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
  // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock adds and n
  // leaves out: one byte needs 5 and yields 4.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
  if (compact.size() % 4) return false;
  std::size_t padding = 0;
  while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=')
    ++padding;
  // '=' stands only at the end, and at most twice.
  if (compact.find('=') < compact.size() - padding) return false;
  std::vector<std::uint8_t> out(compact.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                          static_cast<int>(compact.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and less 2 leaves one byte.
  out.resize(static_cast<std::size_t>(n) - padding);
  // Appends to what bytes already holds; a refused text leaves it unchanged.
  bytes.insert(bytes.end(), out.begin(), out.end());
  return true;
}

}  // namespace soap
