// The TX2 field writer, the access key of a header and the technical responsible's fields.
#include <cstdlib>

#include "EdocFixture.h"
#include "host/U_FuncoesTexto.h"

namespace {

// Exercises the text helpers of the screen's `Nucleo` directly, with the screen created but not
// shown. The field-line tests open a query on DUAL whose column aliases serve as field names, pass
// the open row to `incluirCamposTX2` and compare the lines it appends to the list. The remaining
// tests check how a key is cut out of a prefixed id, and how the hash and its id depend on both a
// database parameter and an environment variable.
TEST_F(EdocTest, FieldLinesOfARow) {
  CriaTela();
  struct Caso {
    std::string sql;
    std::vector<std::string> linhas;
  };
  // In each of these rows the last column gives no line. A NULL column gives none either, while a
  // lone space still gives `CNPJ_E02=` with nothing after it. Further equals signs stay in the
  // value, and a line break with the blanks around it becomes one space. 9007199254740993 is 2^53
  // + 1, which a double cannot hold, so it shows that integers keep their digits.
  const Caso casos[] = {
      {"SELECT 'x' A FROM DUAL", {}},
      {"SELECT 'x' \"nNF_B08\", 7 ID FROM DUAL", {"nNF_B08=x"}},
      {"SELECT NULL A_1, NULL B_2, 9 ID FROM DUAL", {}},
      {"SELECT ' ' CNPJ_E02, 'a=b=c' \"xObs_Z03\", 9 ID FROM DUAL", {"CNPJ_E02=", "xObs_Z03=a=b=c"}},
      {"SELECT 'linha 1' || CHR(13) || CHR(10) || '   linha 2   ' || CHR(10) || 'fim' \"infCpl_Z03\", "
       "TO_CHAR(12.5, 'FM990.00') \"vNF_W16\", NULL nada, 3 ID FROM DUAL",
       {"infCpl_Z03=linha 1 linha 2 fim", "vNF_W16=12.50"}},
      {"SELECT 12 \"nItem_H02\", -3 A_1, 0 B_2, 9007199254740993 C_3, 3 ID FROM DUAL",
       {"nItem_H02=12", "A_1=-3", "B_2=0", "C_3=9007199254740993"}},
  };
  for (const Caso& c : casos) {
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(c.sql);
    q->Open();
    TStringList lista;
    // The markers take the first and last positions, so the loop below reads from 1 to Count() -
    // 2. For a row without lines the list holds just the two markers and the loop does not run.
    lista.Add("INCLUIR");
    tela->Nucleo->incluirCamposTX2(&lista, q.get());
    lista.Add("SALVAR");
    std::vector<std::string> linhas;
    for (int i = 1; i < lista.Count() - 1; ++i) linhas.push_back(lista[i]);
    EXPECT_EQ(linhas, c.linhas) << c.sql;
    EXPECT_EQ(lista[lista.Count() - 1], "SALVAR") << "the markers stand around an empty section";
    EXPECT_FALSE(q->Eof()) << "the row is not moved";
  }
}

// A line break anywhere in a value of any length joins its lines.
TEST_F(EdocTest, FieldLinesJoinABreakAtAnyPlace) {
  CriaTela();
  // Column k holds k letters x, a break and n - 1 - k letters y, so each value is n characters
  // long and the break visits each position. For n = 3 the expected lines are `C_0=yy`, `C_1=x y`
  // and `C_2=xx`.
  for (int n = 1; n <= 19; ++n) {
    std::string sql = "SELECT ";
    std::vector<std::string> esperadas;
    for (int k = 0; k < n; ++k) {
      const std::string antes(static_cast<size_t>(k), 'x'), depois(static_cast<size_t>(n - 1 - k), 'y');
      const char* quebra = k % 2 ? "CHR(13)" : "CHR(10)";
      sql += "'" + antes + "' || " + quebra + " || '" + depois + "' C_" + std::to_string(k) + ", ";
      // A break at either end of the value leaves no space behind. For n = 1 the value is the
      // break alone and the line is still written, as `C_0=`.
      esperadas.push_back("C_" + std::to_string(k) + "=" + (antes.empty() || depois.empty() ? antes + depois : antes + " " + depois));
    }
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql + "1 ID FROM DUAL");
    q->Open();
    TStringList lista;
    tela->Nucleo->incluirCamposTX2(&lista, q.get());
    std::vector<std::string> linhas;
    for (int i = 0; i < lista.Count(); ++i) linhas.push_back(lista[i]);
    EXPECT_EQ(linhas, esperadas) << n;
  }
}

TEST_F(EdocTest, AccessKeyAfterThePrefix) {
  CriaTela();
  const std::string chave = "41201244555666000181580010000000121000000127";
  EXPECT_EQ(tela->Nucleo->extrairChaveAcesso("MDFe" + chave, "MDFe"), chave);
  EXPECT_EQ(tela->Nucleo->extrairChaveAcesso("NFe" + chave, "NFe"), chave);
  // The prefix alone, the prefix followed by blanks and an empty id must each raise; returning
  // normally is recorded as a failure.
  for (const std::string& vazia : {std::string("MDFe"), std::string("MDFe    "), std::string()}) {
    try {
      tela->Nucleo->extrairChaveAcesso(vazia, "MDFe");
      ADD_FAILURE() << "'" << vazia << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Atenção! A Chave de acesso não foi gerada corretamente!");
    }
  }
}

TEST_F(EdocTest, TechnicalResponsibleFieldsFromTheSettingAndThisDocumentsKey) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  setenv("NORVA_CSRT_RESP_TECNICO", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", 1);
  EXPECT_EQ(tela->Nucleo->hashCSRT("KEY"), "") << "the parameters do not ask for the fields";
  EXPECT_EQ(tela->Nucleo->idCSRT(), "");
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1");
  // The flag was changed in the table after Configura, so the parameters are loaded again before
  // the fields are expected.
  tela->Nucleo->configurarParametrosEDoc(Null());
  EXPECT_EQ(tela->Nucleo->idCSRT(), "01");
  // the example the authority's technical note publishes for this code and key
  const std::string a = "41180678393592000146558900000006041028190697";
  const std::string b = "41201244555666000181550010000005021000005028";
  EXPECT_EQ(tela->Nucleo->hashCSRT(a), "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  EXPECT_NE(tela->Nucleo->hashCSRT(a), tela->Nucleo->hashCSRT(b)) << "each document hashes its own key";
  // The environment belongs to the whole process, so the variable must not outlive this test. The
  // parameters are not reloaded here, which shows that `hashCSRT` depends on the variable at the
  // time of the call.
  unsetenv("NORVA_CSRT_RESP_TECNICO");
  EXPECT_EQ(tela->Nucleo->hashCSRT(a), "") << "no secret in the source";
}

}  // namespace
