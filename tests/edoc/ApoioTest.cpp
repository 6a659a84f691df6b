// The pieces the manager's operations share, on the demo database: the situations a send puts back
// when it fails before its post.
#include "EdocFixture.h"
#include "edoc/U_eDocApoio.h"
#include "edoc/U_eDocLinhasTX2.h"

namespace {

class Apoio : public EdocTest {
 protected:
  std::string CTe(int id) {
    return Scalar("SELECT SITUACAO || '/' || FORMA_EMISSAO || '/' ||\n"
                  "       NVL(TO_CHAR(CONTINGENCIA_DATA, 'DD/MM/YYYY HH24:MI:SS'), '-') || '/' ||\n"
                  "       NVL(CONTINGENCIA_JUSTIFICATIVA, '-') || '/' || NVL(USUARIO_TRANSMISSAO, '-')\n"
                  "  FROM NORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id));
  }
  static edoc::SituacoesAnteriores Anteriores() {
    return {"NORVA_FIS.CTE", "ID_CTE",
            {"SITUACAO", "FORMA_EMISSAO", "CONTINGENCIA_DATA", "CONTINGENCIA_JUSTIFICATIVA", "USUARIO_TRANSMISSAO"}};
  }
};

// Each remembered document goes back as it stood, its nulls and the time of its dates too; a
// document that was not there is passed over; the failure is raised once they are back, or a
// silent abort for an abort.
TEST_F(Apoio, TheSituationsASendPutsBack) {
  Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, SITUACAO, FORMA_EMISSAO, USUARIO_TRANSMISSAO) VALUES (990001, 'D', 1, 'EMISSOR')");
  Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, SITUACAO, FORMA_EMISSAO, CONTINGENCIA_DATA, CONTINGENCIA_JUSTIFICATIVA)\n"
       "VALUES (990002, 'D', 5, TO_DATE('10/03/2026 14:30:15', 'DD/MM/YYYY HH24:MI:SS'), 'Falha na SEFAZ de origem')");
  const std::string antes1 = CTe(990001), antes2 = CTe(990002);
  ASSERT_EQ(antes1, "D/1/-/-/EMISSOR");
  ASSERT_EQ(antes2, "D/5/10/03/2026 14:30:15/Falha na SEFAZ de origem/-");
  const auto marca = [this] {
    Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'P', FORMA_EMISSAO = 5, CONTINGENCIA_DATA = SYSDATE,\n"
         "       CONTINGENCIA_JUSTIFICATIVA = 'outra', USUARIO_TRANSMISSAO = 'NORVA' WHERE ID_CTE IN (990001, 990002)");
  };

  edoc::SituacoesAnteriores anteriores = Anteriores();
  for (int id : {990001, 990003, 990002}) anteriores.Le(Variant(id));
  Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, SITUACAO) VALUES (990003, 'A')");
  marca();
  anteriores.Restaura();
  EXPECT_EQ(CTe(990001), antes1);
  EXPECT_EQ(CTe(990002), antes2);
  EXPECT_EQ(CTe(990003), "A/1/-/-/-") << "not remembered, not touched";
  EXPECT_FALSE(DataModule_Library->Database1->InTransaction());

  marca();
  try {
    anteriores.RestauraELanca("Atenção! A Chave de acesso não foi gerada corretamente!");
    ADD_FAILURE() << "nothing raised";
  } catch (const EAbort&) {
    ADD_FAILURE() << "a silent abort";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
  }
  EXPECT_EQ(CTe(990001), antes1);

  marca();
  EXPECT_THROW(anteriores.RestauraELanca("Operation aborted", true), EAbort);
  EXPECT_EQ(CTe(990002), antes2);
}

}  // namespace

// A field kept by its place is found again by its name when the statement's columns move, on
// whichever dataset it is asked of; an unknown name is refused as FieldByName refuses it.
TEST_F(Apoio, AFieldKeptByItsPlaceFollowsItsName) {
  auto q = framework::ConsultaAvulsa("SELECT 1 UM, 'dois' DOIS, 3 TRES FROM DUAL");
  q->Open();
  edoc::CampoGuardado dois("DOIS"), nenhum("QUATRO");
  EXPECT_EQ(dois.De(q.get())->AsString(), "dois");
  q->Close();
  q->Open();
  EXPECT_EQ(dois.De(q.get())->AsString(), "dois") << "opened again";
  auto outra = framework::ConsultaAvulsa("SELECT 'outro' DOIS, 2 UM FROM DUAL");
  outra->Open();
  EXPECT_EQ(dois.De(outra.get())->AsString(), "outro") << "another place";
  EXPECT_EQ(dois.De(q.get())->AsString(), "dois");
  EXPECT_ANY_THROW(nenhum.De(q.get()));
}

namespace {

// A text's lines kept in one buffer: each line as it was added, the stored text with each line
// ended by "\r\n", a line taken out (the header's intermediary field) leaving the others whole.
TEST(TextoTX2, LinesInOneBufferAsTheStoredTextHasThem) {
  TTextoTX2 t;
  edoc::LinhasTX2 lista(t);
  lista.Add("INCLUIR");
  lista.Campo("versao_A02", "4.00");
  lista.Campo("indIntermed_b25c", " 1 ");
  lista.Campo("xNome_C03", std::string(300, 'N'));  // longer than the writer's own room
  lista.Campo("infCpl_Z03", "linha 1\r\nlinha 2");
  lista.Add("");
  t.push_back("SALVAR");
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[1], "versao_A02=4.00");
  EXPECT_EQ(t[2], "indIntermed_b25c=1");
  EXPECT_EQ(t[3], "xNome_C03=" + std::string(300, 'N'));
  EXPECT_EQ(t[4], "infCpl_Z03=linha 1 linha 2");
  EXPECT_EQ(t[5], "");
  EXPECT_EQ(t.back(), "SALVAR");
  EXPECT_EQ(lista.IndiceDoCampo("INDINTERMED_B25C"), 2);
  EXPECT_EQ(lista.ValueFromIndex(2), "1");
  const std::string junto = "INCLUIR\r\nversao_A02=4.00\r\nindIntermed_b25c=1\r\nxNome_C03=" + std::string(300, 'N') +
                            "\r\ninfCpl_Z03=linha 1 linha 2\r\n\r\nSALVAR\r\n";
  EXPECT_EQ(t.Texto(), junto);

  lista.Delete(2);
  EXPECT_EQ(lista.IndiceDoCampo("INDINTERMED_B25C"), -1);
  EXPECT_EQ(t.Linhas(), (std::vector<std::string>{"INCLUIR", "versao_A02=4.00", "xNome_C03=" + std::string(300, 'N'),
                                                   "infCpl_Z03=linha 1 linha 2", "", "SALVAR"}));
  EXPECT_EQ(t.Texto(), "INCLUIR\r\nversao_A02=4.00\r\nxNome_C03=" + std::string(300, 'N') +
                           "\r\ninfCpl_Z03=linha 1 linha 2\r\n\r\nSALVAR\r\n");
  EXPECT_THROW(lista.Delete(6), std::exception);
  lista.Delete(5);
  EXPECT_EQ(t.back(), "");
  t.push_back("SALVAR");
  EXPECT_EQ(t.back(), "SALVAR");
  EXPECT_EQ(t, (TTextoTX2{"INCLUIR", "versao_A02=4.00", "xNome_C03=" + std::string(300, 'N'),
                          "infCpl_Z03=linha 1 linha 2", "", "SALVAR"}));
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.Texto(), "");
}

}  // namespace
