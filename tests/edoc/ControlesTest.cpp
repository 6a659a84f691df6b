// The manager's small controls on the demo database: the billing date an invoice may be billed on
// (and the buttons it guards), the retained ICMS-ST units given back when a sale's billing is
// undone, the CT-e category's outside-system flag and the expedition layout's file kind.
#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDocApoio.h"

namespace {

class Controles : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
  }
  // The text of the error box shown, or "" when the check passed.
  std::string Valida(const std::string& faturamento, const std::string& saida, double empresa) {
    const size_t antes = Messages().size();
    try {
      tela->NFe->validarDataFaturamento(faturamento, saida, empresa);
    } catch (const EAbort&) {
      return Messages().size() > antes ? Erro(Messages().back()) : "<abort without a box>";
    }
    return Messages().size() > antes ? "<box without abort>" : "";
  }
  static std::string Erro(const std::string& caixa) {
    const std::string prefixo = "MESSAGE error Erro: ";
    return caixa.rfind(prefixo, 0) == 0 ? caixa.substr(prefixo.size()) : "<not an error box> " + caixa;
  }
  std::string Disponivel(int id) {
    return Scalar("SELECT NVL(TO_CHAR(UNIDADES_DISPONIVEIS), 'null') FROM NORVA_VEN.CONTROLE_ICMSST_RETIDO "
                  "WHERE ID_CONTROLE_ICMSST_RETIDO = " + std::to_string(id));
  }
};

TEST_F(Controles, BillingDateOfAnInvoice) {
  Exec("INSERT INTO NORVA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
       "(77, TO_DATE('10/03/2026', 'DD/MM/YYYY'), 'A')");
  Exec("INSERT INTO NORVA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
       "(77, TO_DATE('11/03/2026', 'DD/MM/YYYY'), 'F')");
  Exec("INSERT INTO NORVA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
       "(77, TO_DATE('12/03/2026', 'DD/MM/YYYY'), 'P')");
  Exec("INSERT INTO NORVA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
       "(77, TO_DATE('13/03/2026', 'DD/MM/YYYY'), NULL)");
  const std::string naoAberta = "Operação não permitida! A Data de Faturamento escolhida não foi aberta! ";
  const struct {
    const char* faturamento;
    const char* saida;
    double empresa;
    std::string erro;
  } casos[] = {
      {"10/03/2026", "10/03/2026", 77, ""},
      {"10/03/2026", "10/03/2026 17:45:00", 77, ""},
      {"09/03/2026", "09/03/2026", 77, naoAberta},
      {"10/03/2026", "10/03/2026", 78, naoAberta},
      {"12/03/2026", "12/03/2026", 77, naoAberta},
      {"13/03/2026", "13/03/2026", 77, naoAberta},
      {"11/03/2026", "11/03/2026", 77, "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
      {"10/03/2026", "09/03/2026", 77,
       "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
       "principal! (Data Saída Nota: 09/03/2026 Data de Faturamento: 10/03/2026)"},
      {"10/03/2026", "11/03/2026", 77, "A Data Movimento 11/03/2026 maior que a Data do Faturamento 10/03/2026"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Valida(c.faturamento, c.saida, c.empresa), c.erro) << c.faturamento << " " << c.saida << " " << c.empresa;
}

// Envia, Resolve and Cancela check each normal-emission invoice of the load grid first: an
// invoice dated after the billing date stops the button before anything else runs.
TEST_F(Controles, TheButtonsStopOnAnInvoiceOfAnotherBillingDate) {
  Exec("INSERT INTO NORVA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
       "(1, TO_DATE('10/03/2026', 'DD/MM/YYYY'), 'A')");
  // The load grid over load 801: its first invoices leave on the billing date in normal emission,
  // the last one (8003) in the emission form `forma`, on the day `saida`.
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 801)");
  auto grade = [this](const std::string& forma, const std::string& saida) {
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 1, DATA_SAIDA_ENTRADA = TO_DATE('10/03/2026', 'DD/MM/YYYY') "
         "WHERE ID_NOTA_FISCAL IN (8001, 8002)");
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = " + forma + ", DATA_SAIDA_ENTRADA = TO_DATE('" + saida +
         "', 'DD/MM/YYYY') WHERE ID_NOTA_FISCAL = 8003");
    tela->NFe->Q_Romaneio->Close();
    tela->NFe->Q_Romaneio->Open();
    ASSERT_EQ(tela->NFe->Q_Romaneio->RecordCount(), 3);
  };
  tela->NFe->vParametroDataFaturamento = 1;
  tela->NFe->vDataFaturamento = "10/03/2026";
  tela->NFe->vCodigoEmpresa = 1;
  const struct {
    const char* botao;
    void (TF_eDoc::*clique)(TObject*);
  } botoes[] = {{"Envia", &TF_eDoc::btnEnviaClick},
                {"Resolve", &TF_eDoc::btnResolveClick},
                {"Cancela", &TF_eDoc::btnCancelaClick}};
  for (const auto& b : botoes) {
    // the day after, in normal emission: the box, and the button's operation does not start
    grade("1", "11/03/2026");
    tela->FSemControle = true;  // the operation's first step would refuse with its own box
    const size_t antes = Messages().size();
    EXPECT_THROW((tela->*b.clique)(nullptr), EAbort) << b.botao;
    ASSERT_EQ(Messages().size(), antes + 1) << b.botao << testing::PrintToString(Messages());
    EXPECT_EQ(Erro(Messages().back()), "A Data Movimento 11/03/2026 maior que a Data do Faturamento 10/03/2026") << b.botao;
    // an invoice in contingency is not checked: the button goes on to its own steps
    grade("2", "11/03/2026");
    EXPECT_THROW((tela->*b.clique)(nullptr), EAbort) << b.botao;
    ASSERT_EQ(Messages().size(), antes + 2) << b.botao;
    EXPECT_NE(Messages().back().find("Processo sem Controle."), std::string::npos) << Messages().back();
    // with the control off nothing of the grid is checked
    grade("1", "11/03/2026");
    tela->NFe->vParametroDataFaturamento = 0;
    EXPECT_THROW((tela->*b.clique)(nullptr), EAbort) << b.botao;
    EXPECT_NE(Messages().back().find("Processo sem Controle."), std::string::npos) << Messages().back();
    tela->NFe->vParametroDataFaturamento = 1;
  }
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(Controles, RetainedICMSSTUnitsGivenBackWhenASaleIsUndone) {
  // purchase 9001: material 501 (10 units) and 502 (5 units); purchase 9002: material 503 (8 units)
  Exec("INSERT INTO NORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
       "QUANTIDADE) VALUES (90011, 9001, 501, 10)");
  Exec("INSERT INTO NORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
       "QUANTIDADE) VALUES (90012, 9001, 502, 5)");
  Exec("INSERT INTO NORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
       "QUANTIDADE) VALUES (90021, 9002, 503, 8)");
  const struct {
    int id, entrada, material, saida;
    double usadas;
  } controles[] = {
      {1, 9001, 501, 7001, 3},  // the sale undone
      {2, 9001, 501, 7002, 4},  // other sales of the same item: 10 - 4 - 2 = 4 left
      {3, 9001, 501, 7003, 2},
      {4, 9001, 502, 7001, 2},  // the item fully used by another sale: nothing to give back
      {5, 9001, 502, 7004, 5},
      {6, 9002, 503, 7001, 1},  // no other sale of this item: no row to update
      {7, 9003, 504, 7001, 1},  // no such purchase item: not read
      {8, 9003, 504, 7005, 1},
  };
  for (const auto& c : controles)
    Exec("INSERT INTO NORVA_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_ENTRADA, "
         "CODIGO_MATERIAL, SEQUENCIAL_NOTA_SAIDA, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) VALUES (" +
         std::to_string(c.id) + ", " + std::to_string(c.entrada) + ", " + std::to_string(c.material) + ", " +
         std::to_string(c.saida) + ", " + std::to_string(c.usadas) + ", NULL)");
  const std::vector<std::string> intactos = {"null", "null", "null", "null", "null", "null", "null", "null"};
  auto todos = [this] {
    std::vector<std::string> v;
    for (int id = 1; id <= 8; ++id) v.push_back(Disponivel(id));
    return v;
  };

  tela->NFe->restaurarControleICMSSTRetido("7009");
  EXPECT_EQ(todos(), intactos) << "a sale without control rows";

  // inside the undo's transaction the caller decides: rolled back, nothing stays
  edoc::IniciaTransacao();
  tela->NFe->restaurarControleICMSSTRetido("7001");
  EXPECT_EQ(Disponivel(2), "4");
  edoc::DesfazTransacao();
  EXPECT_EQ(todos(), intactos) << "rolled back with the caller's transaction";

  tela->NFe->restaurarControleICMSSTRetido("7001");
  EXPECT_FALSE(edoc::Conexao()->InTransaction());
  EXPECT_EQ(todos(), (std::vector<std::string>{"null", "4", "null", "null", "null", "null", "null", "null"}));
}

TEST_F(Controles, OutsideSystemFlagAndLayoutKind) {
  Exec("INSERT INTO NORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
       "VALUES (901, 'SEM INDICAÇÃO', NULL)");
  const struct {
    const char* categoria;
    double flag;
  } categorias[] = {{"1", 0}, {"2", 1}, {"901", 0}, {"NULL", 0}, {"999", 0}};
  for (const auto& c : categorias) {
    Exec(std::string("UPDATE NORVA_FIS.CTE SET ID_CATEGORIA_CTE = ") + c.categoria + " WHERE ID_CTE = 1101");
    EXPECT_EQ(tela->CTe->documentoEmitidoForaSistemaCTe(1101), c.flag) << c.categoria;
  }
  EXPECT_EQ(tela->CTe->documentoEmitidoForaSistemaCTe(987654), 0) << "no such CT-e";

  Exec("INSERT INTO NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO) VALUES (1, 'T')");
  Exec("INSERT INTO NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO) VALUES (2, 'J')");
  Exec("INSERT INTO NORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO) VALUES (3, NULL)");
  const struct {
    double id;
    const char* formato;
  } layouts[] = {{1, "T"}, {2, "J"}, {3, ""}, {4, ""}};
  for (const auto& l : layouts) EXPECT_EQ(tela->NFe->retornaFormatoLayoutExpedicao(l.id), l.formato) << l.id;
}

}  // namespace
