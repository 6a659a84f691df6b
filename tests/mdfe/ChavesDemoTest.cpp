// Every access key of the demo database, the documents' own and those they carry, is one the
// authority takes: its check digit, model, state, year and month, and its emitter's CNPJ.
#include <ctime>
#include <map>

#include "MDFeFixture.h"

namespace {

// Modulo 11 of the characters' values (code minus 48) with weights 2 to 9 from the right; a rest
// of 0 or 1 gives 0.
int Modulo11(const std::string& s) {
  int sum = 0, weight = 2;
  for (size_t i = s.size(); i-- > 0;) {
    sum += (s[i] - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  return sum % 11 < 2 ? 0 : 11 - sum % 11;
}

// Check digits of a CNPJ (12 digits, modulo 11 with weights 2 to 9 from the right, twice) and of a
// CPF (9 digits, weights 2 to 10 from the right, then 2 to 11).
bool CNPJValido(const std::string& c) {
  return c.size() == 14 && c[12] - '0' == Modulo11(c.substr(0, 12)) && c[13] - '0' == Modulo11(c.substr(0, 13));
}
bool CPFValido(const std::string& c) {
  auto digito = [&](size_t n) {
    int sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (c[i] - '0') * static_cast<int>(n + 1 - i);
    return sum % 11 < 2 ? 0 : 11 - sum % 11;
  };
  return c.size() == 11 && c[9] - '0' == digito(9) && c[10] - '0' == digito(10);
}

std::string SemPontuacao(const std::string& s) {
  std::string r;
  for (char c : s)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) r += c;
  return r;
}

}  // namespace

TEST_F(MDFeTest, EveryAccessKeyOfTheDemoIsValid) {
  // the demo's parties: CNPJ (14 characters, a CPF with zeros in front) -> the state's code
  std::map<std::string, std::string> emitentes;
  {
    auto c = session->Execute(
        "SELECT E.CPF_CNPJ, ES.CODIGO_ORGAO_SEFAZ FROM NORVA_VEN.ENTIDADE E, NORVA_MAT.ESTADO ES "
        " WHERE ES.UF = E.UF AND E.CPF_CNPJ IS NOT NULL");
    while (c->Next()) {
      std::string doc = SemPontuacao(c->Get(0).text);
      emitentes[std::string(14 - std::min<size_t>(14, doc.size()), '0') + doc] = c->Get(1).text;
    }
  }
  // source, key, the models it may have, the document's year and month (when it has a date), and
  // the CNPJ of its emitter (when the row names one)
  const char* consultas[] = {
      "SELECT 'NOTA_FISCAL ' || ID_NOTA_FISCAL, CHAVE_ACESSO, '55', TO_CHAR(DATA_EMISSAO, 'YYMM'), NULL "
      "  FROM NORVA_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO IS NOT NULL AND NVL(ESPECIE, 'NFE') = 'NFE'",
      "SELECT 'NOTA_FISCAL_REFERENCIADA ' || ID_NOTA_FISCAL_REFERENCIADA, CHAVE_ACESSO, '55 57 65', NULL, NULL "
      "  FROM NORVA_NFE.NOTA_FISCAL_REFERENCIADA WHERE CHAVE_ACESSO IS NOT NULL",
      "SELECT 'ITEM_NOTA_EXPORTACAO ' || ID_ITEM_NOTA_EXPORTACAO, CHAVE_NFE_ENTRADA, '55', NULL, NULL "
      "  FROM NORVA_NFE.ITEM_NOTA_EXPORTACAO WHERE CHAVE_NFE_ENTRADA IS NOT NULL",
      "SELECT 'CTE ' || C.ID_CTE, C.CHAVE_ACESSO, '57', TO_CHAR(C.DATA_EMISSAO, 'YYMM'), E.CPF_CNPJ "
      "  FROM NORVA_FIS.CTE C, NORVA_VEN.ENTIDADE E "
      " WHERE C.CHAVE_ACESSO IS NOT NULL AND E.ID_ENTIDADE (+) = C.EMITENTE_ID_ENTIDADE",
      "SELECT 'CTE.CHAVE_COMPLEMENTADA ' || ID_CTE, CHAVE_COMPLEMENTADA, '57', NULL, NULL FROM NORVA_FIS.CTE "
      " WHERE CHAVE_COMPLEMENTADA IS NOT NULL",
      "SELECT 'CTE.CHAVE_REFERENCIADA ' || ID_CTE, CHAVE_REFERENCIADA, '57', NULL, NULL FROM NORVA_FIS.CTE "
      " WHERE CHAVE_REFERENCIADA IS NOT NULL",
      "SELECT 'CTE.CTEANU_CHAVE ' || ID_CTE, CTEANU_CHAVE, '57', NULL, NULL FROM NORVA_FIS.CTE WHERE CTEANU_CHAVE IS NOT NULL",
      "SELECT 'CTE.CTESUB_CHAVE ' || ID_CTE, CTESUB_CHAVE, '57', NULL, NULL FROM NORVA_FIS.CTE WHERE CTESUB_CHAVE IS NOT NULL",
      "SELECT 'CTE_COMPLEMENTO ' || ID_CTE, CHAVE_ACESSO, '57', NULL, NULL FROM NORVA_FIS.CTE_COMPLEMENTO "
      " WHERE CHAVE_ACESSO IS NOT NULL",
      "SELECT 'CTE_DOCANTERIOR ' || ID_CTE_DOCANTERIOR, CHAVE_ACESSO, '55 57', NULL, NULL FROM NORVA_FIS.CTE_DOCANTERIOR "
      " WHERE CHAVE_ACESSO IS NOT NULL",
      "SELECT 'CTE_DOCUMENTO ' || ID_CTE_DOCUMENTO, NFE_CHAVE_ACESSO, '55', NULL, NULL FROM NORVA_FIS.CTE_DOCUMENTO "
      " WHERE NFE_CHAVE_ACESSO IS NOT NULL",
      "SELECT 'VIAGEM_PEDIDO_DOCANTERIOR', CHAVE_ACESSO, '55 57', NULL, NULL FROM NORVA_FIS.VIAGEM_PEDIDO_DOCANTERIOR "
      " WHERE CHAVE_ACESSO IS NOT NULL",
      "SELECT 'MDFE ' || ID_MDFE, CHAVE_ACESSO, '58', TO_CHAR(DATA_EMISSAO, 'YYMM'), EMITENTE_CNPJ FROM NORVA_FIS.MDFE "
      " WHERE CHAVE_ACESSO IS NOT NULL",
      "SELECT 'MDFE_DOCUMENTO ' || ID_MDFE_DOCUMENTO, CHAVE_ACESSO, DECODE(MODELO_TIPO, 1, '57', 3, '55', '--'), "
      "       TO_CHAR(DATA_EMISSAO, 'YYMM'), NULL FROM NORVA_FIS.MDFE_DOCUMENTO WHERE CHAVE_ACESSO IS NOT NULL",
  };
  std::time_t agora = std::time(nullptr);
  std::tm hoje{};
  localtime_r(&agora, &hoje);
  int chaves = 0;
  for (const char* sql : consultas) {
    auto c = session->Execute(sql);
    while (c->Next()) {
      ++chaves;
      const std::string origem = c->Get(0).text, chave = c->Get(1).text, modelos = c->Get(2).text;
      SCOPED_TRACE(origem + " " + chave);
      ASSERT_EQ(chave.size(), 44u);
      EXPECT_EQ(chave[43] - '0', Modulo11(chave.substr(0, 43))) << "check digit";
      EXPECT_NE(modelos.find(chave.substr(20, 2)), std::string::npos) << "model";
      const int ano = std::stoi(chave.substr(2, 2)), mes = std::stoi(chave.substr(4, 2));
      EXPECT_TRUE(mes >= 1 && mes <= 12 && ano >= 6 && ano <= hoje.tm_year % 100) << "year and month";
      if (!c->Get(3).IsNull()) EXPECT_EQ(chave.substr(2, 4), c->Get(3).text) << "the document's year and month";
      const std::string cnpj = chave.substr(6, 14);
      EXPECT_TRUE(CNPJValido(cnpj) || (cnpj.rfind("000", 0) == 0 && CPFValido(cnpj.substr(3)))) << "the emitter's check digits";
      auto emitente = emitentes.find(cnpj);
      ASSERT_NE(emitente, emitentes.end()) << "the CNPJ of a party of the demo";
      EXPECT_EQ(chave.substr(0, 2), emitente->second) << "the emitter's state";
      if (!c->Get(4).IsNull()) {
        const std::string proprio = SemPontuacao(c->Get(4).text);
        EXPECT_EQ(cnpj, std::string(14 - proprio.size(), '0') + proprio) << "the document's emitter";
      }
    }
  }
  EXPECT_GT(chaves, 60);
}
