// A list longer than a screen and than a storage chunk: the list shows its first rows and reads the
// others as they are reached, so the count, a search by key, a tick-all and a tick far down reach
// the last row as well as the first.
#include "MDFeFixture.h"

namespace {

class ListaLongaTest : public MDFeTest {
 protected:
  // 3 000 more released manifests of the demo emitter, numbered after the demo's.
  void InsereManifestos() {
    Exec("CREATE TABLE NORVA.TESTE_DIGITO (N NUMBER(1))");
    for (int d = 0; d < 10; ++d) Exec("INSERT INTO NORVA.TESTE_DIGITO (N) VALUES (" + std::to_string(d) + ")");
    Exec("INSERT INTO NORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, ORIGEM, MODELO_CODIGO_DOCUMENTO, SITUACAO_FECHAMENTO, "
         "SITUACAO_MDFE, TIPO_AMBIENTE, TIPO_EMITENTE, SERIE, NUMERO_MDFE, DATA_EMISSAO, DATA_SAIDA, "
         "MODALIDADE_TRANSPORTE, FORMA_EMISSAO, EMITENTE_ID_ENTIDADE, TOTAL_VALOR_MERCADORIA_TRANSP, "
         "TOTAL_PESO_BRUTO_CARGA, VEICULO1_CODIGO, TIPO_TRANSPORTADOR, ID_CLASSIFICACAO_FISCAL, EMITENTE_RAZAO_SOCIAL) "
         "SELECT 10000 + K, 1, 'M', '58', 'F', 'A', 2, 1, '7', 10000 + K, SYSDATE, SYSDATE, 1, 1, 101, 100 + K, "
         "K * 2, 11, 'ETC', 1, 'TRANSPORTES SERRA AZUL LTDA' "
         "FROM (SELECT A.N * 1000 + B.N * 100 + C.N * 10 + D.N K FROM NORVA.TESTE_DIGITO A, NORVA.TESTE_DIGITO B, "
         "NORVA.TESTE_DIGITO C, NORVA.TESTE_DIGITO D) WHERE K < 3000");
  }
};

TEST_F(ListaLongaTest, CountSearchAndTickAllReachTheLastManifest) {
  InsereManifestos();
  AbreLista();
  TDataSet* ds = tela->MainTable;
  const int listed = static_cast<int>(Listados().size());
  ASSERT_GT(listed, 3000);
  EXPECT_EQ(ds->RecordCount(), listed);  // right after the open, before any move
  EXPECT_EQ(Listados().back(), 12999);   // series '7' sorts last
  EXPECT_TRUE(ds->Locate("ID_MDFE", Variant(12999)));
  EXPECT_EQ(ds->RecNo(), listed);
  EXPECT_EQ(ds->FieldByName("TOTAL_PESO_BRUTO_CARGA")->AsFloat(), 5998);
  ds->First();
  ds->Last();
  EXPECT_EQ(ds->FieldByName("ID_MDFE")->AsInteger(), 12999);
  Step("click F_MDFe.b_SelecionarTodos");
  auto* view = tela->grdMDFeDBTableView1;
  int ticked = 0;
  for (int i = 0; i < view->ViewData()->RowCount(); ++i)
    if (view->ViewData()->Rows(i)->Values(tela->DBTVSelecao->Index()).AsDouble() == 1) ++ticked;
  EXPECT_EQ(ticked, listed);
  EXPECT_EQ(ds->FieldByName("SELECAO")->ValueAt(listed).AsDouble(), 1);
}

TEST_F(ListaLongaTest, ATickFarDownTheListIsHandedOver) {
  InsereManifestos();
  AbreLista();
  auto* view = tela->grdMDFeDBTableView1;
  EXPECT_EQ(view->RowsUpTo(30), 30);
  Step("tick F_MDFe.grdMDFe 2999");
  // No Manager eDoc answers on this port: the manager opens with its failure panel.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = 1");
  user->Queue("close F_eDoc");
  user->Step("click F_MDFe.B_eDoc");  // the queued step runs inside the manager's modal loop
  const std::string id = std::to_string(Listados().at(2999));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16"), "1");
  EXPECT_EQ(Scalar("SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16"), id);
}

}  // namespace
