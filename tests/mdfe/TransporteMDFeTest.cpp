// The record editor's transport tab: vehicles and their drivers, the driver, toll-voucher and
// seal editors, CIOT, route, contracting parties, freight payments and totals.
#include "framework/C_PesquisaGlobal5.h"
#include "db/DBDatabase.h"
#include "EditorMDFeFixture.h"
#include "mdfe/U_MDFeDetalheLacre.h"
#include "mdfe/U_MDFeDetalheMotorista.h"
#include "mdfe/U_MDFeDetalheValePedagio.h"

namespace {

// Joins the codes of the four slots with one blank each. An empty slot keeps its separator, so a
// lone code 13 reads as "13" plus three blanks and four empty slots read as three blanks. The
// values come from the list's MainTable, which shows the editor's changes before they are saved.
std::string Slots() {
  std::string s;
  for (int i = 1; i <= 4; ++i)
    s += (i > 1 ? " " : "") + F_MDFe->MainTable->FieldByName("VEICULO" + std::to_string(i) + "_CODIGO")->AsString();
  return s;
}

}  // namespace

TEST_F(EditorTest, ATractorBringsTheFirstThreeCoupledTrailersAndItsDriverWithTheSave) {
  std::string slots, placa, motoristas;
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "type F_MDFeDetalhe.edtVeiculo 21\n");
    // The values are copied while the editor is open and compared after it has closed.
    Check([&] {
      slots = Slots();
      placa = F_MDFe->MainTable->FieldByName("VEICULO2_PLACA")->AsString();
      EXPECT_EQ(ed()->txtRNTRC->Caption(), "45678912");
      EXPECT_TRUE(ed()->edtVeiculo4->Enabled());
      // Slots counts from zero, so index 3 is the fourth vehicle.
      EXPECT_TRUE(ed()->Slots[3].lblPlaca->Visible());
      // Walking the whole query shows that the new driver replaces the old one: a driver merely
      // added would leave two names in the text.
      for (ed()->Q_Motorista->First(); !ed()->Q_Motorista->Eof(); ed()->Q_Motorista->Next())
        motoristas += ed()->Q_Motorista->FieldByName("NOME")->AsString() + ";";
      // Nothing is written before the manifest is saved.
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1 AND ID_ENTIDADE = 202"), "0");
    });
    // The count above is zero before this click, so the driver row found afterwards was written by
    // the manifest's save.
    Passos("click F_MDFeDetalhe.B_Grava\n");
  });
  EXPECT_EQ(slots, "21 22 23 24");
  EXPECT_EQ(placa, "SAZ6F78");
  EXPECT_EQ(motoristas, "MARCOS ANTÔNIO PEREIRA;");
  EXPECT_EQ(Scalar("SELECT VEICULO1_CODIGO || ' ' || VEICULO2_CODIGO || ' ' || VEICULO3_CODIGO || ' ' || VEICULO4_CODIGO "
                   "FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"),
            "21 22 23 24");
  EXPECT_EQ(Linhas("SELECT NOME FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1 ORDER BY ID_MDFE_MOTORISTA"), "MARCOS ANTÔNIO PEREIRA");
}

TEST_F(EditorTest, CancellingAVehicleChangeKeepsTheOldDrivers) {
  Edita(1, [&] {
    // The No is queued ahead of the close, since the question about changed data appears during
    // the close itself.
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "type F_MDFeDetalhe.edtVeiculo 21\n"
           "answer No\n"
           "close F_MDFeDetalhe\n");
  });
  EXPECT_TRUE(Shown("Dados alterados. Deseja gravar o registro?"));
  EXPECT_EQ(Scalar("SELECT VEICULO1_CODIGO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "11");
  EXPECT_EQ(Linhas("SELECT NOME FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1 ORDER BY ID_MDFE_MOTORISTA"), "JOÃO CARLOS DA SILVA");
  // The next opening shows the stored drivers again.
  std::string nomes;
  // A second opening checks that the discarded driver does not linger in the editor's query.
  Edita(1, [&] { Check([&] { nomes = ed()->Q_Motorista->FieldByName("NOME")->AsString(); }); });
  EXPECT_EQ(nomes, "JOÃO CARLOS DA SILVA");
}

TEST_F(EditorTest, TheVehicleRulesInOrder) {
  // Without this, typing one of these codes would also bring its driver into play. Vehicle 13, for
  // example, has an inactive one and would raise an error that has nothing to do with the rules
  // tested here.
  Exec("UPDATE NORVA_FRO.EQUIPAMENTO SET ID_ENTIDADE_MOTORISTA = NULL WHERE CODIGO_EQUIPAMENTO IN (11, 13, 21)");
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "type F_MDFeDetalhe.edtVeiculo 99\n");
    Check([&] {
      EXPECT_TRUE(Shown("MESSAGE warning Aviso: Veículo inválido ou não cadastrado."));
      // In the first slot an unknown code is wiped and the focus stays on the field, unlike the
      // trailer slots, where the code is kept.
      EXPECT_EQ(Campo("VEICULO1_CODIGO"), "");
      EXPECT_EQ(ed()->ActiveControl(), ed()->edtVeiculo);
    });
    // An inactive vehicle is no vehicle either; a truck clears the trailers.
    Passos("type F_MDFeDetalhe.edtVeiculo 14\n"
           "type F_MDFeDetalhe.edtVeiculo 13\n");
    // The second warning is the one for the inactive vehicle 14; the first came from 99. The truck
    // 13 is accepted, empties the other slots and locks the second one.
    Check([&] {
      EXPECT_EQ(Contagem("Veículo inválido ou não cadastrado."), 2);
      EXPECT_EQ(Slots(), "13   ");
      EXPECT_FALSE(ed()->edtVeiculo2->Enabled());
      EXPECT_EQ(ed()->edtVeiculo2->Color(), clInactiveBorder);
      EXPECT_FALSE(ed()->Slots[1].lblPlaca->Visible());
    });
    Passos("type F_MDFeDetalhe.edtVeiculo 27\n");
    Check([&] {
      EXPECT_TRUE(Shown("O Número RNTRC do Veículo 27 não foi preenchido no cadastro de Bens."));
      EXPECT_EQ(ed()->txtRNTRC->Caption(), "");
    });
    Passos("type F_MDFeDetalhe.edtVeiculo 11\n");
    // Tractor 11 has one coupled trailer, so slots 3 and 4 stay empty and leave two trailing
    // blanks.
    Check([&] { EXPECT_EQ(Slots(), "11 12  "); });
    // Trailer 12 already sits in slot 2, so slot 3 must refuse it.
    Passos("type F_MDFeDetalhe.edtVeiculo3 12\n");
    Check([&] {
      EXPECT_TRUE(Shown("Veículo já foi Informado."));
      EXPECT_EQ(ed()->ActiveControl(), ed()->edtVeiculo3);
    });
    // Vehicle 21 is a tractor and slot 1 already holds one, so a trailer slot turns it down.
    Passos("type F_MDFeDetalhe.edtVeiculo3 21\n");
    Check([&] { EXPECT_TRUE(Shown("Já foi informado um Veículo com o Tipo Rodado Cavalo Mecânico.")); });
    Passos("type F_MDFeDetalhe.edtVeiculo3 98\n");
    Check([&] {
      // A trailer that is not found only warns: the code stays, the rest of the slot goes.
      EXPECT_EQ(Contagem("Veículo inválido ou não cadastrado."), 3);
      EXPECT_EQ(Campo("VEICULO3_CODIGO"), "98");
      EXPECT_EQ(Campo("VEICULO3_PLACA"), "");
    });
    // Changing the tractor replaces the trailer of the previous one: 12 gives way to 22, 23 and
    // 24.
    Passos("type F_MDFeDetalhe.edtVeiculo3 \n"
           "type F_MDFeDetalhe.edtVeiculo 21\n");
    Check([&] { EXPECT_EQ(Slots(), "21 22 23 24"); });
    // Emptying the first slot clears all four, since the trailers do not stay without the vehicle
    // that pulls them.
    Passos("type F_MDFeDetalhe.edtVeiculo \n");
    Check([&] {
      EXPECT_EQ(Slots(), "   ");
      EXPECT_FALSE(ed()->Slots[0].lblPlaca->Visible());
    });
  });
}

TEST_F(EditorTest, TheVehicleSearchLeavesOutTheOtherSlotsThroughBoundValues) {
  std::string sql;
  std::vector<std::string> codigos;
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "click F_MDFeDetalhe.btnVeiculo3\n");
    // The search form has to be read while it is open; the cancel that follows ends it without
    // choosing a vehicle.
    Check([&] {
      sql = F_PesquisaGlobal5->Query->SQL().Text();
      TQuery* q = F_PesquisaGlobal5->Query;
      for (q->First(); !q->Eof(); q->Next()) codigos.push_back(q->Fields(0)->AsString());
    });
    Passos("click F_PesquisaGlobal5.B_Cancela\n");
  });
  // 11 and 12 are the codes in the other slots. They must travel as bound values, so neither may
  // appear in the statement. The check looks for the bare digits, so it would also fail if they
  // turned up elsewhere in the SQL text.
  EXPECT_EQ(sql.find("11"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("12"), std::string::npos) << sql;
  // Neither the tractor nor the trailer of the other slots, no tractor at all, no inactive one.
  EXPECT_EQ(codigos, (std::vector<std::string>{"13", "22", "23", "24", "25", "26", "27"}));
}

TEST_F(EditorTest, TheDriverEditorAndTheDriverChecks) {
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "click F_MDFeDetalhe.btnNovoMotorista\n"
           "type F_MDFeDetalheMotorista.dbeMotorista 99\n");
    Check([&] {
      EXPECT_TRUE(Shown("MESSAGE information Informação: ATENÇÃO: Código do Motorista inválido!"));
      EXPECT_EQ(F_MDFeDetalheMotorista->ActiveControl(), F_MDFeDetalheMotorista->dbeMotorista);
    });
    // An inactive driver brings a message, yet the name is still filled in, unlike the unknown
    // code 99, which is reported as invalid and keeps the focus.
    Passos("type F_MDFeDetalheMotorista.dbeMotorista 13\n");
    Check([&] {
      EXPECT_TRUE(Shown("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
      EXPECT_EQ(ed()->Q_Motorista->FieldByName("NOME")->AsString(), "JOSÉ RIBAMAR SOUZA");
    });
    // A zero counts as no driver: the save is refused and the editor stays open for the next code.
    Passos("type F_MDFeDetalheMotorista.dbeMotorista 0\n"
           "click F_MDFeDetalheMotorista.B_Grava\n");
    Check([&] { EXPECT_TRUE(Shown("MESSAGE warning Aviso: Motorista não Informado!")); });
    Passos("type F_MDFeDetalheMotorista.dbeMotorista 12\n"
           "click F_MDFeDetalheMotorista.B_Grava\n");
    Check([&] { EXPECT_FALSE(F_MDFeDetalheMotorista->Visible()); });
    Passos("click F_MDFeDetalhe.B_Grava\n");
  });
  // The stored list holds the original driver and the one finally accepted, with no trace of the
  // codes tried in between. The last value is the entity's id: code 12 was typed, 202 is stored.
  EXPECT_EQ(Linhas("SELECT NOME || '/' || CPF || '/' || ID_ENTIDADE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1 "
                   "ORDER BY ID_MDFE_MOTORISTA"),
            "JOÃO CARLOS DA SILVA/12345678909/201;MARCOS ANTÔNIO PEREIRA/23456789173/202");
}

TEST_F(EditorTest, SealsAndTollVouchersThroughTheirEditors) {
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Totais\n"
           "click F_MDFeDetalhe.btnNovoLacre\n"
           "type F_MDFeDetalheLacre.DBEdit1 SA-1234\n"
           "click F_MDFeDetalheLacre.B_Grava\n"
           "choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "choose F_MDFeDetalhe.pgcTransporte Vale Pedágio\n"
           "click F_MDFeDetalhe.btnNovoValePedagio\n");
    Check([&] {
      EXPECT_EQ(F_MDFeDetalheValePedagio->lcbTipo->UserChoices(),
                (std::vector<std::string>{"1 - TAG", "2 - Cupom", "3 - Cartão"}));
      EXPECT_EQ(F_MDFeDetalheValePedagio->ActiveControl(), F_MDFeDetalheValePedagio->edtCnpjFornecedor);
    });
    // Three conversions are checked below: abc123 is stored in capitals, 45,90 is read back as
    // 45,9, and of "2 - Cupom" only the number 2 is kept.
    Passos("type F_MDFeDetalheValePedagio.edtCnpjFornecedor 04088208000165\n"
           "type F_MDFeDetalheValePedagio.edtNumeroComprovante abc123\n"
           "type F_MDFeDetalheValePedagio.DBEditValor 45,90\n"
           "choose F_MDFeDetalheValePedagio.lcbTipo 2 - Cupom\n"
           "click F_MDFeDetalheValePedagio.B_Grava\n"
           "click F_MDFeDetalhe.B_Grava\n");
  });
  EXPECT_EQ(Linhas("SELECT LACRE FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = 1 ORDER BY ID_MDFE_LACRE"),
            "SA-1234");
  EXPECT_EQ(Scalar("SELECT VALE_PEDAGIO_NUM_COMPROVANTE || ' ' || VALOR || ' ' || TIPO FROM NORVA_FIS.MDFE_VALE_PEDAGIO "
                   "WHERE ID_MDFE = 1"),
            "ABC123 45,9 2");
  // Deleting a seal asks first.
  Edita(1, [&] {
    // This script never clicks B_Grava, yet the seal must be gone from the table afterwards.
    Passos("choose F_MDFeDetalhe.pgcPrincipal Totais\n"
           "answer Yes\n"
           "click F_MDFeDetalhe.btnExcluiLacre\n");
  });
  EXPECT_TRUE(Shown("Deseja excluir registro?"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = 1"), "0");
}

TEST_F(EditorTest, AVehicleWhoseDriverIsAnInactiveEntityKeepsTheListedDrivers) {
  std::string nomes;
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
           "type F_MDFeDetalhe.edtVeiculo 13\n");
    Check([&] {
      EXPECT_TRUE(Shown("MESSAGE error Erro: Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o "
                        "Cadastro de Entidades! "));
      // The refused driver must leave the query untouched: same name, nothing pending and no edit
      // left open. Otherwise a later save could write a half-made change.
      nomes = ed()->Q_Motorista->FieldByName("NOME")->AsString();
      EXPECT_FALSE(ed()->Q_Motorista->UpdatesPending());
      EXPECT_EQ(ed()->Q_Motorista->State(), dsBrowse);
    });
  });
  EXPECT_EQ(nomes, "JOÃO CARLOS DA SILVA");
  EXPECT_EQ(Linhas("SELECT NOME FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1"), "JOÃO CARLOS DA SILVA");
}

// Every vehicle exit shows the slot's description, plate, Renavam and owner: over a manifest
// saved without its plates, and over a new one whose vehicles a load brought.
TEST_F(EditorTest, EveryVehicleExitShowsTheSlotsPlateAndOwner) {
  // With the saved plates removed, the plates expected below can only come from the vehicles' own
  // records.
  Exec("UPDATE NORVA_FIS.MDFE SET VEICULO1_PLACA = NULL, VEICULO2_PLACA = NULL WHERE ID_MDFE = 1");
  std::string salvo;
  Edita(1, [&] {
    Passos("choose F_MDFeDetalhe.pgcPrincipal Transporte\n");
    Check([&] { salvo = Campo("VEICULO1_PLACA") + " " + Campo("VEICULO2_PLACA") + " " + Campo("VEICULO1_PROPRIETARIO"); });
  });
  // Two plates of 7 characters and a blank make 15. The next blank is the 16th, so a longer text
  // proves that the owner is filled.
  EXPECT_EQ(salvo.substr(0, 15), "BAZ1A23 BAZ2B34");
  EXPECT_GT(salvo.size(), 16u) << "the owner";
  std::string novo, nome;
  // The new manifest gets its route, cargo type and product first; then a load found by plate
  // BAZ1A23 brings the vehicles, with no code typed in the transport tab.
  Edita(0, [&] {
    Passos("choose F_MDFeDetalhe.lcbUFInicial PR\n"
           "type F_MDFeDetalhe.edtCEPInicial 80010-000\n"
           "choose F_MDFeDetalhe.lcbUFFinal SC\n"
           "type F_MDFeDetalhe.edtCEPFinal 88301-000\n"
           "choose F_MDFeDetalhe.lcbTipoCarga Granel sólido\n"
           "type F_MDFeDetalhe.edtProdutoPredominante 100\n"
           "choose F_MDFeDetalhe.pgcPrincipal Documentos\n"
           "choose F_MDFeDetalhe.tbcDocumentos NFe\n"
           "click F_MDFeDetalhe.btnIncluirRomaneioViagem\n"
           "type F_PesquisaGlobal5.Word_Search BAZ1A23\n"
           "click F_PesquisaGlobal5.B_Localiza\n"
           "choose F_MDFeDetalhe.pgcPrincipal Transporte\n");
    Check([&] {
      novo = Campo("VEICULO1_PLACA") + " " + Campo("VEICULO1_RENAVAM");
      nome = Campo("VEICULO1_NOME");
      EXPECT_TRUE(ed()->Slots[0].lblPlaca->Visible());
    });
  });
  // Plate and blank take 8 characters, so anything beyond them is the Renavam.
  EXPECT_EQ(novo.substr(0, 8), "BAZ1A23 ");
  EXPECT_GT(novo.size(), 8u) << "the Renavam";
  EXPECT_FALSE(nome.empty());
}
