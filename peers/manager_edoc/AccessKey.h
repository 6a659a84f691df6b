#pragma once
// The 44-character access key of NF-e, NFC-e, CT-e, MDF-e and CF-e and its check digit: digits,
// with the letters of an alphanumeric CNPJ in the emitter's place (positions 7 to 20).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager_edoc {

struct AccessKey {
  std::string digits;  // all 44 characters
  std::string uf() const { return digits.substr(0, 2); }
  std::string cnpj() const { return digits.substr(6, 14); }
  std::string model() const { return digits.substr(20, 2); }
  std::string serie() const;   // without leading zeros
  std::string numero() const;  // without leading zeros
  std::string tp_emis() const { return digits.substr(34, 1); }
  bool check_digit_ok() const;
};

// Reads "MDFe3519...", "NFe...", "NFCE...", "CTe..." or the bare 44 characters.
std::optional<AccessKey> parse_access_key(std::string_view id);
// Whether the 44 characters have the shape of a key.
bool key_shape(std::string_view key);
// Modulo 11 check digit of the first 43 characters, each worth its code minus 48.
char key_check_digit(std::string_view first43);
// Every run of exactly 44 characters in the text that has the shape of a key.
std::vector<std::string> keys_in(std::string_view text);
std::string strip_zeros(std::string_view digits);

}  // namespace manager_edoc
