/*
 * Feeds short texts to parse_tx2 and checks the tree it returns or the Tx2Error it throws.
 * Sections nest and hold their own fields, while fields outside any section belong to the text
 * itself. Bad input is checked by a fragment of the message, usually the number of the line at
 * fault.
 */
#include <gtest/gtest.h>

#include "peers/manager_edoc/Tx2.h"

using namespace manager_edoc;

TEST(EdocTx2, NestedSectionsOfBothMarkerStylesAndTheirFields) {
  Tx2Text t = parse_tx2(
      "Formato=tx2\r\n"
      "incluirenviMDFe\r\nidLote=7\r\nid_3=MDFe1\r\nsalvarenviMDFe\r\n"
      "incluirinfMunDescarga\r\ncMunDescarga_46=3304557\r\n"
      "  incluirinfNFe\r\nchNFe_58=1\r\nsalvarinfNFe\r\n"
      "salvarinfMunDescarga\r\n"
      "incluirseg\r\nINCLUIRNAVER\r\nnAver_159=9\r\nSALVARNAVER\r\nsalvarseg\r\n"
      "INCLUIR\r\nINCLUIRPARTE=Nref\r\nrefNFe_BA02=5\r\nSALVARPARTE=Nref\r\nSALVAR\r\n"
      "ignorarmodo=true\r\n");
  ASSERT_EQ(t.sections.size(), 4u);
  EXPECT_EQ(t.sections[0].name, "enviMDFe");
  // The text has idLote: field names are found whatever their case.
  EXPECT_EQ(t.sections[0].value("IDLOTE"), "7");
  EXPECT_EQ(t.sections[1].sections.at(0).name, "infNFe");
  EXPECT_EQ(t.sections[2].sections.at(0).value("nAver_159"), "9");
  EXPECT_EQ(t.sections[3].name, "");
  EXPECT_EQ(t.sections[3].sections.at(0).name, "PARTE=Nref");
  ASSERT_EQ(t.fields.size(), 2u);
  // after_sections counts the top-level sections closed before the field, which keeps its place in
  // the text: Formato comes before them all (0), ignorarmodo after all four (4).
  EXPECT_EQ(t.fields[0].after_sections, 0u);
  EXPECT_EQ(t.fields[1].name, "ignorarmodo");
  EXPECT_EQ(t.fields[1].after_sections, 4u);
}

TEST(EdocTx2, FieldValuesKeepEverythingAfterTheFirstEquals) {
  Tx2Text t = parse_tx2("Formato=tx2\nINCLUIR\ninfCpl_Z03=a=b=c\nblank_1= \nSALVAR\n");
  EXPECT_EQ(t.sections[0].value("infCpl_Z03"), "a=b=c");
  EXPECT_EQ(t.sections[0].value("blank_1"), "");
  // value gives an empty string for a blank field, so field is what tells a blank one from a
  // missing one, which is null.
  ASSERT_NE(t.sections[0].field("blank_1"), nullptr);
  EXPECT_EQ(t.sections[0].field("missing"), nullptr);
}

TEST(EdocTx2, MalformedTextsNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "vazio"},
      {"   \r\n\r\n", "vazio"},
      {"INCLUIR\r\nSALVARITEM\r\n", "Linha 2"},
      {"SALVAR\r\n", "Linha 1"},
      {"INCLUIR\r\nINCLUIRITEM\r\nSALVAR\r\n", "Linha 3"},
      {"INCLUIR\r\n", "aberta na linha 1"},
      {"a=1\r\nnada aqui\r\n", "Linha 2"},
      {"=1\r\n", "campo sem nome"},
      {std::string("a=1\0b", 5), "nulo"},
  };
  for (const auto& [input, fragment] : cases) {
    try {
      parse_tx2(input);
      ADD_FAILURE() << "accepted: " << input;
    } catch (const Tx2Error& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
  }
}

TEST(EdocTx2, DeepNestingIsRefused) {
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "INCLUIRITEM\n";
  EXPECT_THROW(parse_tx2(deep), Tx2Error);
}
