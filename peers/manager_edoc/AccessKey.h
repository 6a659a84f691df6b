#pragma once
// The 44-digit access key of NF-e, NFC-e, CT-e, MDF-e and CF-e and its check digit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager_edoc {

struct AccessKey {
  std::string digits;  // all 44
  std::string uf() const { return digits.substr(0, 2); }
  std::string cnpj() const { return digits.substr(6, 14); }
  std::string model() const { return digits.substr(20, 2); }
  std::string serie() const;   // without leading zeros
  std::string numero() const;  // without leading zeros
  std::string tp_emis() const { return digits.substr(34, 1); }
  bool check_digit_ok() const;
};

// Reads "MDFe3519...", "NFe...", "NFCE...", "CTe..." or the bare 44 digits.
std::optional<AccessKey> parse_access_key(std::string_view id);
// Modulo 11 check digit of the first 43 digits.
char key_check_digit(std::string_view first43);
// Every run of exactly 44 digits in the text.
std::vector<std::string> keys_in(std::string_view text);
std::string strip_zeros(std::string_view digits);

}  // namespace manager_edoc
