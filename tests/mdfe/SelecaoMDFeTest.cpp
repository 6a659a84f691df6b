// Ticks: select all, none and invert, a tick posting the row through the checks, and the
// hand-over of the ticked manifests through selection list 16.
#include "db/DBDatabase.h"
#include "MDFeFixture.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

std::vector<int> Marcados(TF_MDFe* tela) {
  std::vector<int> ids;
  auto* view = tela->grdMDFeDBTableView1;
  for (int i = 0; i < view->ViewData()->RowCount(); ++i)
    if (view->ViewData()->Rows(i)->Values(tela->DBTVSelecao->Index()).AsDouble() == 1)
      ids.push_back(std::stoi(view->ViewData()->Rows(i)->DisplayTexts(tela->DBTVChave->Index())));
  return ids;
}

}  // namespace

using Ids = std::vector<int>;

TEST_F(MDFeTest, SelectAllNoneAndInvert) {
  AbreLista();
  Step("tick F_MDFe.grdMDFe 1");
  Step("tick F_MDFe.grdMDFe 3");
  Step("click F_MDFe.b_InverterSelecao");
  EXPECT_EQ(Marcados(tela), (Ids{1, 3, 5, 6, 7, 9}));
  Step("click F_MDFe.b_SelecionarTodos");
  EXPECT_EQ(Marcados(tela), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  Step("click F_MDFe.b_DesmarcarTodos");
  EXPECT_EQ(Marcados(tela), Ids{});
  Step("click F_MDFe.b_InverterSelecao");
  EXPECT_EQ(Marcados(tela), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  // Ticks are never written to the database.
  EXPECT_FALSE(tela->MainTable->UpdatesPending() &&
               Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE DATA_CRIACAO IS NULL") != "0");
}

TEST_F(MDFeTest, TickingAnOpenManifestWithoutClassificationShowsTheCheck) {
  Exec("UPDATE NORVA_FIS.MDFE SET ID_CLASSIFICACAO_FISCAL = NULL WHERE ID_MDFE IN (1, 2)");
  AbreLista();
  Step("tick F_MDFe.grdMDFe 0");
  Step("tick F_MDFe.grdMDFe 2");  // leaving the row posts it
  EXPECT_TRUE(Shown("Atenção! É Necessário Informar a Classificação Fiscal. Por favor Verifique! "));
  EXPECT_EQ(tela->MainTable->State(), dsEdit);
  EXPECT_EQ(tela->MainTable->FieldByName("ID_MDFE")->AsInteger(), 1);
  tela->MainTable->Cancel();
  // Manifest 2 is released: its tick posts without a check.
  const size_t before = Messages().size();
  Step("tick F_MDFe.grdMDFe 1");
  Step("tick F_MDFe.grdMDFe 3");
  EXPECT_EQ(Messages().size(), before);
  EXPECT_EQ(Marcados(tela), (Ids{2, 4}));
}

TEST_F(MDFeTest, EDocRefusesWithoutEmitter) {
  AbreLista();
  Step("type F_MDFe.edtEmitente 0");
  Step("click F_MDFe.B_eDoc");
  EXPECT_TRUE(Shown("MESSAGE warning"));
  EXPECT_TRUE(Shown("É obrigatório escolher o emitente antes de gerenciar a transmissão do MDFe!"));
  EXPECT_EQ(tela->ActiveControl(), tela->edtEmitente);
}

TEST_F(MDFeTest, EDocRefusesAnEmptyList) {
  AbreLista();
  Step("type F_MDFe.edtEmitente 4242");
  Step("click F_MDFe.B_Localiza");
  Step("click F_MDFe.B_eDoc");
  EXPECT_TRUE(Shown("Por favor selecione um MDFe para continuar!"));
  EXPECT_FALSE(Shown("Gerenciador e-Doc indisponível nesta versão."));
}

TEST_F(MDFeTest, EDocHandsOverExactlyTheTickedManifestsInList16) {
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 777)");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 888)");
  AbreLista();
  Step("tick F_MDFe.grdMDFe 1");
  Step("tick F_MDFe.grdMDFe 3");
  Step("tick F_MDFe.grdMDFe 7");  // still being edited when the button is pressed
  // No Manager eDoc answers on this port: the manager opens with its failure panel.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = 1");
  std::vector<std::string> listados;
  user->QueueAction(
      [&] {
        for (F_eDoc->MDFe->Q_MDFe->First(); !F_eDoc->MDFe->Q_MDFe->Eof(); F_eDoc->MDFe->Q_MDFe->Next())
          listados.push_back(F_eDoc->MDFe->Q_MDFe->FieldByName("ID_MDFE")->AsString());
      },
      "manager's list");
  user->Queue("close F_eDoc");
  user->Step("click F_MDFe.B_eDoc");  // the queued steps run inside the manager's modal loop
  EXPECT_EQ(listados, (std::vector<std::string>{"2", "4", "9"}));
  EXPECT_EQ(F_eDoc, nullptr) << "the list releases the manager";
  EXPECT_FALSE(Shown("Gerenciador e-Doc indisponível nesta versão."));
  std::vector<std::string> lista;
  auto cursor = session->Execute("SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY NUMERO");
  while (cursor->Next()) lista.push_back(cursor->Get(0).text);
  EXPECT_EQ(lista, (std::vector<std::string>{"2", "4", "9"}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1"), "1");
  // The list is read again: the ticks are gone.
  EXPECT_EQ(Marcados(tela), Ids{});
}

TEST_F(MDFeTest, EDocWithRowsAndNoTickHandsOverAnEmptyList) {
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 777)");
  AbreLista();
  Step("click F_MDFe.B_eDoc");
  EXPECT_TRUE(Shown("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16"), "0");
}
