// The server side of manifests: numbering, release with the access key and the snapshots,
// reopening, captions.
#include "MDFeFixture.h"

namespace {

// Modulo 11 from the right with weights 2 to 9, starting again at 2 on the ninth digit. For "43"
// the sum is 3*2 + 4*3 = 18, the remainder 7 and the digit 4. Remainders 0 and 1 give 0, since 11
// and 10 would not fit in one place. The text passed must leave out the check digit itself.
int CheckDigit(const std::string& digits) {
  int sum = 0, weight = 2;
  // The index is unsigned, so it is tested before it is lowered; a loop on i >= 0 would never end.
  for (size_t i = digits.size(); i-- > 0;) {
    sum += (digits[i] - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  return sum % 11 < 2 ? 0 : 11 - sum % 11;
}

}  // namespace

TEST_F(MDFeTest, ReleasedDemoManifestsCarryAValidAccessKey) {
  const std::string key = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4");
  // This check is fatal because substr throws when it starts beyond the end of the text: an empty
  // key must stop the test here.
  ASSERT_EQ(key.size(), 44u);
  EXPECT_EQ(key.substr(0, 2), "41");                    // cUF of Paraná
  EXPECT_EQ(key.substr(6, 14), "44555666000181");       // the emitter's CNPJ
  EXPECT_EQ(key.substr(20, 2), "58");                   // model
  EXPECT_EQ(key.substr(22, 3), "001");                  // series
  EXPECT_EQ(key.substr(25, 9), "000000104");            // number
  EXPECT_EQ(key.substr(34, 1), "1");                    // emission type
  EXPECT_EQ(key.back() - '0', CheckDigit(key.substr(0, 43)));
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO_DIGITO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4"), key.substr(43));
  // The year and month are compared with the stored date, not with a literal, so the test holds
  // whatever month the demo manifest carries.
  EXPECT_EQ(Scalar("SELECT TO_CHAR(DATA_EMISSAO, 'YYMM') FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4"), key.substr(2, 4));
  // The contingency manifest says so in its key.
  EXPECT_EQ(Scalar("SELECT SUBSTR(CHAVE_ACESSO, 35, 1) FROM NORVA_FIS.MDFE WHERE ID_MDFE = 9"), "2");
}

TEST_F(MDFeTest, ReleaseStoresTheEmitterAndVehicleSnapshotsAndReopenKeepsThem) {
  // The same procedure releases and reopens: this call leaves manifest 1 at F, and the identical
  // call further down brings it to A.
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "F");
  const struct {
    const char* column;
    const char* value;
  } cases[] = {
      {"EMITENTE_RAZAO_SOCIAL", "TRANSPORTES SERRA AZUL LTDA"},
      {"EMITENTE_CNPJ", "44.555.666/0001-81"},
      {"EMITENTE_UF_CODIGO_IBGE", "41"},
      {"EMITENTE_MUNICIPIO_CODIGO", "4106902"},
      {"EMITENTE_MUNICIPIO_NOME", "CURITIBA"},
      {"EMITENTE_RNTRC", "45678912"},
      {"VEICULO1_PLACA", "BAZ1A23"},
      {"VEICULO1_TARA", "9200"},
      {"VEICULO1_OUTRO_PROPRIETARIO", "0"},
      {"VEICULO2_PLACA", "BAZ2B34"},
      {"VEICULO2_CAPACIDADEKG", "37000"},
      {"VEICULO2_PROPRIETARIO_NOME", "TRANSPORTES SERRA AZUL LTDA"},
      {"VEICULO3_PLACA", ""},
  };
  // Scalar gives "" for Null, so the missing third vehicle is checked like the other columns. The
  // column name added to the message tells which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(Scalar(std::string("SELECT ") + c.column + " FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), c.value) << c.column;
  // Read while the manifest is released, to be compared with what the reopened one still holds.
  const std::string key = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1");

  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "A");
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), key);
}

TEST_F(MDFeTest, AnAlphanumericCnpjKeepsItsLettersInTheAccessKey) {
  // Only the punctuation is dropped on the way into the key: 12.ABC.345/01DE-35 fills the fourteen
  // places as 12ABC34501DE35.
  Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = '12.ABC.345/01DE-35' WHERE ID_ENTIDADE = 101");
  // The key contains the year and month of the emission date, so fixing the date to July 2026
  // gives 2607 and lets the whole key be compared with a literal.
  Exec("UPDATE NORVA_FIS.MDFE SET DATA_EMISSAO = TO_DATE('15/07/2026 10:00', 'DD/MM/YYYY HH24:MI') WHERE ID_MDFE = 1");
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  // 41 2607 12ABC34501DE35 58 001 000000101 1 00000001: the check digit 8 worked apart over the
  // characters' values (code minus 48, "A" is 17).
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "41260712ABC34501DE35580010000001011000000018");
  EXPECT_EQ(Scalar("SELECT CHAVE_ACESSO_DIGITO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "8");
}

TEST_F(MDFeTest, AVehicleOfAnotherOwnerIsMarkedSo) {
  // With vehicle 13 in first place the flag that the snapshot test finds at 0 must become 1, and
  // the owner's own document is stored beside it, here an eleven-digit one without punctuation.
  Exec("UPDATE NORVA_FIS.MDFE SET VEICULO1_CODIGO = 13 WHERE ID_MDFE = 1");
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  EXPECT_EQ(Scalar("SELECT VEICULO1_OUTRO_PROPRIETARIO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "1");
  EXPECT_EQ(Scalar("SELECT VEICULO1_PROPRIETARIO_CPF_CNPJ FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "23456789173");
}

TEST_F(MDFeTest, ReleaseRefusesWhatCannotMakeAKey) {
  const struct {
    const char* setup;
    int id;
    const char* code;
  } cases[] = {
      {"", 999, "ORA-20001"},  // no such manifest
      {"", 4, "ORA-20002"},    // authorised: not in typing
      {"", 8, "ORA-20003"},    // no number yet
      {"UPDATE NORVA_FIS.MDFE SET EMITENTE_ID_ENTIDADE = NULL WHERE ID_MDFE = 1", 1, "ORA-20004"},
  };
  // The cases share one database and run in this order, so the UPDATE that takes the emitter from
  // manifest 1 would still be in force for a case added after it. An empty setup runs nothing.
  for (const auto& c : cases) {
    if (*c.setup) Exec(c.setup);
    try {
      Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(" + std::to_string(c.id) + "); END;");
      // Reached only if the call did not throw. ADD_FAILURE records the failure without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << c.id << " was released";
    } catch (const oracle::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.code), std::string::npos) << e.what();
    }
  }
  // Manifest 8 went through a refused release above; the refusal must leave its state as it was.
  EXPECT_EQ(Scalar("SELECT SITUACAO_FECHAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 8"), "A");
}

TEST_F(MDFeTest, NumbersFollowTheHighestNumberOfTheEmittersSeries) {
  // Asking for a number uses it up, although no manifest is inserted: this query gives 109, 110
  // and, after two calls for other series, 111. Each pair of emitter and series counts alone, so
  // series 3 of emitter 101 starts at 1 while series 2 of emitter 102 goes on at 202.
  const std::string next =
      "SELECT norva_fis.pkg_mdfe.gerar_numero_mdfe(101, '1', 'MDF') numeracao FROM dual";
  EXPECT_EQ(Scalar(next), "109");
  EXPECT_EQ(Scalar(next), "110");
  EXPECT_EQ(Scalar("SELECT norva_fis.pkg_mdfe.gerar_numero_mdfe(101, '3', 'MDF') numeracao FROM dual"), "1");
  EXPECT_EQ(Scalar("SELECT norva_fis.pkg_mdfe.gerar_numero_mdfe(102, '2', 'MDF') numeracao FROM dual"), "202");
  EXPECT_EQ(Scalar(next), "111");
}

TEST_F(MDFeTest, CaptionsOfThePackage) {
  const struct {
    const char* sql;
    const char* text;
  } cases[] = {
      {"SELECT norva_fis.pkg_mdfe.descricao_situacao('E') FROM dual", "Encerrado"},
      {"SELECT norva_fis.pkg_mdfe.descricao_situacao('P') FROM dual", "Processamento"},
      {"SELECT norva_fis.pkg_mdfe.descricao_forma_emissao(1) FROM dual", "Normal"},
      {"SELECT norva_fis.pkg_mdfe.descricao_forma_emissao(2) FROM dual", "Contingência"},
      {"SELECT norva_fis.pkg_mdfe.descricao_tipo_emitente(2) FROM dual", "Transportador de Carga Própria"},
      {"SELECT norva_fro.descricao_equipamento(13) FROM dual", "CAMINHÃO TRUCK SCANIA P 320 - MAR3C45"},
      {"SELECT norva_fro.descricao_equipamento(99) FROM dual", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Scalar(c.sql), c.text) << c.sql;
  // Both binds go in and come back through this vector: the first enters as the code R and returns
  // as its caption, the second enters as Null and returns as a colour name.
  std::vector<oracle::Bind> binds{{"S", oracle::Value::FromText("R"), oracle::BindDirection::InOut},
                                  {"C", oracle::Value::Null(), oracle::BindDirection::InOut}};
  session->Execute("BEGIN NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS(:S, :C); END;", binds);
  EXPECT_EQ(binds[0].value.text, "Resolver");
  EXPECT_EQ(binds[1].value.text, "clPurple");
}

// A new row never takes the key of a row the demo already holds.
TEST_F(MDFeTest, EveryDemoSequenceContinuesAfterItsTablesKeys) {
  // The key column is listed apart because it can't always be made from the table's name:
  // MDFE_COMPONENTES_PAG_FRETE has ID_MDFE_COMPONENTES_PAG.
  const struct {
    const char* sequence;
    const char* table;
    const char* key;
  } cases[] = {
      {"SQ_MDFE", "MDFE", "ID_MDFE"},
      {"SQ_MDFE_DOCUMENTO", "MDFE_DOCUMENTO", "ID_MDFE_DOCUMENTO"},
      {"SQ_MDFE_MOTORISTA", "MDFE_MOTORISTA", "ID_MDFE_MOTORISTA"},
      {"SQ_MDFE_VALE_PEDAGIO", "MDFE_VALE_PEDAGIO", "ID_MDFE_VALE_PEDAGIO"},
      {"SQ_MDFE_LACRE", "MDFE_LACRE", "ID_MDFE_LACRE"},
      {"SQ_MDFE_UF_PERCURSO", "MDFE_UF_PERCURSO", "ID_MDFE_UF_PERCURSO"},
      {"SQ_MDFE_CIOT", "MDFE_CIOT", "ID_MDFE_CIOT"},
      {"SQ_MDFE_CONTRATANTE", "MDFE_CONTRATANTE", "ID_MDFE_CONTRATANTE"},
      {"SQ_MDFE_SEGURO", "MDFE_SEGURO", "ID_MDFE_SEGURO"},
      {"SQ_MDFE_SEGURO_AVERBACAO", "MDFE_SEGURO_AVERBACAO", "ID_MDFE_SEGURO_AVERBACAO"},
      {"SQ_MDFE_PAGAMENTO_FRETE", "MDFE_PAGAMENTO_FRETE", "ID_MDFE_PAGAMENTO_FRETE"},
      {"SQ_MDFE_COMPONENTES_PAG_FRETE", "MDFE_COMPONENTES_PAG_FRETE", "ID_MDFE_COMPONENTES_PAG"},
      {"SQ_MDFE_PAGAMENTO_PRAZO", "MDFE_PAGAMENTO_PRAZO", "ID_MDFE_PAGAMENTO_PRAZO"},
  };
  for (const auto& c : cases) {
    const int next = std::stoi(Scalar(std::string("SELECT NORVA_FIS.") + c.sequence + ".NEXTVAL FROM DUAL"));
    // NVL turns the Null maximum of an empty table into 0. Without it Scalar would give "" and
    // std::stoi would throw; with it a sequence starting at 1 passes against 0.
    const int highest =
        std::stoi(Scalar(std::string("SELECT NVL(MAX(") + c.key + "), 0) FROM NORVA_FIS." + c.table));
    EXPECT_GT(next, highest) << c.sequence;
  }
}
