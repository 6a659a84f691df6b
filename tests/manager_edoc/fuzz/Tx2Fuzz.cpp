// libFuzzer entry: the TX2 parser and the query-string and body parsers on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AccessKey.h"
#include "FormFields.h"
#include "Tx2.h"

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
  return 0;
}
