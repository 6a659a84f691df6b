// libFuzzer entry: the TX2 parser, the query-string and body parsers and the request log's masking
// on arbitrary bytes. A password must never survive the masking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peers/manager_edoc/AccessKey.h"
#include "peers/manager_edoc/FormFields.h"
#include "peers/manager_edoc/Masking.h"
#include "peers/manager_edoc/Tx2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    manager_edoc::Tx2Text t = manager_edoc::parse_tx2(input);
    for (const auto& s : t.sections) (void)s.value_with_prefix("id");
  } catch (const manager_edoc::Tx2Error&) {
  }
  (void)manager_edoc::parse_query(input).get("Filtro");
  (void)manager_edoc::parse_body(input).get_any({"arquivo", "ChaveNota"});
  (void)manager_edoc::keys_in(input);
  (void)manager_edoc::parse_access_key(input);
  static const std::vector<std::string> passwords{"s&gredo", "p2"};
  for (size_t limit : {size_t{16}, size_t{4096}}) {
    const std::string kept = manager_edoc::logged_text(input, passwords, limit);
    if (kept.find("s&gredo") != std::string::npos || kept.find("s%26gredo") != std::string::npos) std::abort();
  }
  (void)manager_edoc::mask_authorization(input);
  return 0;
}
