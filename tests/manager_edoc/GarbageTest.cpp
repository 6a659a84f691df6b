// Generated garbage against the TX2 parser, the query-string and body parsers and the server.
#include <random>

#include "EdocTestSupport.h"
#include "peers/manager_edoc/Tx2.h"

using namespace edoc_test;

namespace {

// Tokens such as "incluirenviMDFe" and "id_3=MDFe" are mixed with cut-off percent escapes, bare
// line ends, a lone NUL and a byte that is not valid UTF-8, so inputs get past the first checks
// more often than pure random bytes would.
const char* kPieces[] = {"INCLUIR", "SALVAR", "incluirenviMDFe", "salvarenviMDFe", "INCLUIRPARTE=", "SALVARPARTE=",
                         "INCLUIRITEM", "SALVARITEM", "=", "&", "%", "%2", "%C3", "+", "\r\n", "\n", "\r", "Formato=tx2",
                         "id_3=MDFe", "ID_A03=NFe", "chave=", " and ", "Campos=", "Filtro=", "\0", "\xff", "é",
                         "0000000000000000000000000000000000000000000", "idLote=", ";", "|"};

// Joins between 0 and max_parts pieces drawn at random, so the empty string is one of the possible
// inputs.
std::string garbage(std::mt19937& gen, size_t max_parts) {
  std::uniform_int_distribution<size_t> parts(0, max_parts);
  // The upper bound is inclusive, so the index one past the last piece can be drawn. That value
  // never indexes the array; it selects a random byte instead.
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces));
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  for (size_t i = 0, n = parts(gen); i < n; ++i) {
    size_t p = piece(gen);
    // strlen gives 0 for the piece that is a lone NUL, so the other branch sets its length to 1;
    // without that the piece would add nothing.
    if (p == std::size(kPieces))
      s += char(byte(gen));
    else
      s += std::string(kPieces[p], kPieces[p][0] == '\0' ? 1 : std::strlen(kPieces[p]));
  }
  return s;
}

// A valid batch with some of its characters replaced, deleted or doubled.
std::string mutated(std::mt19937& gen, const std::string& valid) {
  std::string s = valid;
  std::uniform_int_distribution<int> edits(1, 8), byte(0, 255);
  // An erase can empty the string, and s.size() - 1 would then wrap round, hence the second
  // condition.
  for (int i = 0, n = edits(gen); i < n && !s.empty(); ++i) {
    size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(gen);
    // Edits rotate: five of them replace, erase, double, replace, erase.
    switch (i % 3) {
      case 0: s[at] = char(byte(gen)); break;
      // Erases 1 to 7 bytes, fewer at the end of the string; at = 10 gives 1 + 3 = 4.
      case 1: s.erase(at, 1 + at % 7); break;
      // Doubles up to 13 bytes in place; at = 20 copies 1 + 7 = 8 of them.
      default: s.insert(at, s.substr(at, 1 + at % 13)); break;
    }
  }
  return s;
}

}  // namespace

TEST(EdocGarbage, ParsersNeverFailOtherThanByTheirOwnError) {
  // The fixed seed makes a failing input come back on the next run with the same standard library.
  std::mt19937 gen(20261215);
  const std::string valid = mdfe_batch({make_key("58", 1), make_key("58", 2)}, "5");
  for (int i = 0; i < 20000; ++i) {
    std::string input = i % 2 ? garbage(gen, 40) : mutated(gen, valid);
    // Only Tx2Error is swallowed; another exception type leaves the block and fails the test.
    try {
      Tx2Text t = parse_tx2(input);
      for (const Tx2Section& s : t.sections) (void)s.value_with_prefix("x");
    } catch (const Tx2Error&) {
    }
    // From here on the calls stand outside the try, so an exception of any type fails the test.
    FormFields q = parse_query(input);
    FormFields b = parse_body(input);
    (void)q.get("Campos");
    (void)b.get_any({"arquivo", "ChaveNota"});
    (void)percent_decode(input);
    (void)keys_in(input);
    (void)parse_access_key(input);
  }
}

TEST(EdocGarbage, ServerKeepsAnsweringGarbageRequests) {
  Peer peer;
  Client& c = *peer.client;
  std::mt19937 gen(42);
  const std::string valid = mdfe_batch({make_key("58", 1)}, "5");
  const std::vector<std::string> posts = {"/ManagerAPIWeb/mdfe/envia", "/ManagerAPIWeb/nfe/envia",
                                          "/ManagerAPIWeb/cte/envia",  "/ManagerAPIWeb/nfse/envia",
                                          "/ManagerAPIWeb/mdfe/cancela", "/ManagerAPIWeb/mdfe/encerra",
                                          "/ManagerAPIWeb/nfe/inutiliza", "/ManagerAPIWeb/mdfe/email"};
  for (int i = 0; i < 400; ++i) {
    std::string tx2 = i % 2 ? mutated(gen, valid) : garbage(gen, 30);
    const std::string& path = posts[size_t(i) % posts.size()];
    // Every third request sends the text as the whole body, without a field name or escaping.
    auto r = i % 3 ? c.raw_post(path, "arquivo=" + form_encode(tx2)) : c.raw_post(path, tx2);
    ASSERT_TRUE(r) << "request " << i;
    EXPECT_EQ(r->status, 200);
    std::string query = form_encode(garbage(gen, 12));
    auto q = c.raw_get("/ManagerAPIWeb/mdfe/consulta?Campos=chave,situacao&Filtro=" + query + "&limite=" + query);
    ASSERT_TRUE(q) << "query " << i;
  }
  EXPECT_NE(c.get("/ManagerAPIWeb/mdfe/status").find("AMBIENTE="), std::string::npos);
}
