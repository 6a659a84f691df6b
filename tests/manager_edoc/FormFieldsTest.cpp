/*
 * Checks how request text is decoded, encoded and split into named fields, and how access keys are
 * recognised and taken apart. The functions are called directly with literal input, so no server
 * is started. Encoding and decoding are also run one after the other, to show that a text with
 * line ends and separators survives the trip.
 */
#include <gtest/gtest.h>

#include "peers/manager_edoc/AccessKey.h"
#include "peers/manager_edoc/FormFields.h"

using namespace manager_edoc;

TEST(EdocFormFields, PercentDecodingIsLenient) {
  // An escape that is incomplete or not hexadecimal stays as it is, and reading resumes at the
  // next character. In %%41 the first % is followed by %4, so it is kept, and %41 then becomes A.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a+b", "a b"},     {"a%20b", "a b"},     {"%C3%A7", "ç"},   {"100%", "100%"},
      {"%zz", "%zz"},     {"%4", "%4"},         {"%%41", "%A"},    {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
  EXPECT_EQ(percent_decode("a+b", false), "a+b");
}

TEST(EdocFormFields, FormEncodingKeepsTheMarksTheModuleKeeps) {
  EXPECT_EQ(form_encode("A-z_0.9!$'()*@"), "A-z_0.9!$'()*@");
  EXPECT_EQ(form_encode("a b&c=d\r\n"), "a+b%26c%3Dd%0D%0A");
  EXPECT_EQ(form_encode("ç"), "%C3%A7");
  EXPECT_EQ(percent_decode(form_encode("Linha 1\r\nChaveNota=1&2")), "Linha 1\r\nChaveNota=1&2");
}

TEST(EdocFormFields, QueryStringsWithBareNamesAndEqualsInValues) {
  // Names match in any letter case, an empty pair between two & does no harm, and a value runs
  // from the first = on, so the filter keeps its own = signs.
  FormFields q = parse_query("GETVENCIMENTOCERTIFICADO&Grupo=G1&CNPJ=1&&Filtro=chave=1+and+situacao=AUTORIZADA");
  EXPECT_TRUE(q.has("getvencimentocertificado"));
  EXPECT_EQ(q.get("grupo"), "G1");
  EXPECT_EQ(q.get("FILTRO"), "chave=1 and situacao=AUTORIZADA");
  EXPECT_EQ(q.get("absent", "x"), "x");
  // NFIni isn't in the query, so the next name in the list supplies the value.
  EXPECT_EQ(q.get_any({"NFIni", "Grupo"}), "G1");
}

TEST(EdocFormFields, BodyIsAFormOrOneEncodedTextOfLines) {
  FormFields form = parse_body("chaveNota=123&Justificativa=com+espa%C3%A7o");
  EXPECT_EQ(form.get("ChaveNota"), "123");
  EXPECT_EQ(form.get("justificativa"), "com espaço");
  // The whole text is encoded here, so its fields appear only after decoding, one to a line; x=y
  // again shows the split at the first =.
  FormFields lines = parse_body(form_encode("EmailDestinatario=a@b.c\r\nChaveNota=9\r\nAssunto=x=y\r\n"));
  EXPECT_EQ(lines.get("EmailDestinatario"), "a@b.c");
  EXPECT_EQ(lines.get("Assunto"), "x=y");
  EXPECT_TRUE(parse_body("").empty());
}

TEST(EdocAccessKeys, PrefixesCheckDigitAndParts) {
  std::string first43 = "3526121234567800019558001000000101100000717";
  std::string key = first43 + key_check_digit(first43);
  // Whatever the prefix, digits must hold the bare 44 characters.
  for (const std::string& id : {"MDFe" + key, "NFe" + key, "NFCE" + key, key}) {
    auto k = parse_access_key(id);
    ASSERT_TRUE(k) << id;
    EXPECT_EQ(k->digits, key);
  }
  auto k = parse_access_key(key);
  EXPECT_TRUE(k->check_digit_ok());
  EXPECT_EQ(k->model(), "58");
  EXPECT_EQ(k->cnpj(), "12345678000195");
  // Series and number lose their leading zeros: 001 reads as 1 and 000000101 as 101.
  EXPECT_EQ(k->serie(), "1");
  EXPECT_EQ(k->numero(), "101");
  EXPECT_EQ(k->tp_emis(), "1");
  EXPECT_FALSE(parse_access_key("MDFe123"));
  EXPECT_FALSE(parse_access_key(key + "0"));
  // The second copy sits in an unbroken run of 4 + 44 + 1 = 49 digits and must not be found, so a
  // key counts just when the run is exactly its length.
  EXPECT_EQ(keys_in("x" + key + "y1234" + key + "0"), std::vector<std::string>{key});
  // A published example: 43 digits whose modulo 11 check digit is 0 (remainder 0 or 1).
  EXPECT_EQ(key_check_digit("0000000000000000000000000000000000000000000"), '0');
}
