// The MDF-e list as a user sees it: defaults, situation boxes, period and the other filters,
// the lookups of the filter panel and the row colours.
#include <map>

#include "MDFeFixture.h"

using Ids = std::vector<int>;

// The opening state comes from company 1: its default emitter, 1001, is filled in and the first
// search is already done with it.
TEST_F(MDFeTest, OpensOnTheCurrentCompanyAndItsDefaultEmitter) {
  AbreLista();
  EXPECT_EQ(tela->Caption(), "Manifesto Eletrônico de Documentos Fiscais - MDFe");
  EXPECT_EQ(tela->dblEmpresa->KeyValue().AsDouble(), 1);
  EXPECT_EQ(tela->edtEmitente->Value(), 1001);
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "TRANSPORTES SERRA AZUL LTDA");
  EXPECT_FALSE(tela->B_Filtro->Visible());
  EXPECT_FALSE(tela->B_Print->Visible());
  // Manifest 8 has no number and is never listed; 10 belongs to the other company.
  EXPECT_EQ(Listados(), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
}

// The list still shows company 1's manifests after the choice, although the emitter box has
// changed. Only B_Localiza applies both, and then manifest 10 alone is found.
TEST_F(MDFeTest, ChoosingAnotherCompanyLoadsItsEmitterWithoutSearching) {
  AbreLista();
  const std::string segunda = tela->dblEmpresa->UserChoices().at(1);
  Step("choose F_MDFe.dblEmpresa " + segunda);
  EXPECT_EQ(tela->edtEmitente->Value(), 1002);
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA");
  EXPECT_EQ(Listados(), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{10}));
}

// The default emitter is read from NORVA_VEN.PARAMETROS. Without that row the box holds 0, which
// matches no manifest; it doesn't mean "all emitters", unlike 0 in edtCTeEmbarcado.
TEST_F(MDFeTest, ACompanyWithoutDefaultEmitterStartsAtZero) {
  Exec("DELETE FROM NORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
  AbreLista();
  EXPECT_EQ(tela->edtEmitente->Value(), 0);
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "");
  EXPECT_EQ(Listados(), Ids{});
}

// All boxes start ticked, and each click searches at once, without B_Localiza.
TEST_F(MDFeTest, EachSituationBoxLeavesOutItsManifests) {
  AbreLista();
  const struct {
    const char* box;
    Ids remaining;
  } cases[] = {
      {"ckbAbertos", {4, 5, 6, 7, 9}},     // D and P
      {"ckbEmitidos", {1, 2, 3, 5, 6, 7}},  // A
      {"ckbDenegados", {1, 2, 3, 4, 6, 7, 9}},
      {"ckbCancelados", {1, 2, 3, 4, 5, 7, 9}},
      {"ckbEncerrados", {1, 2, 3, 4, 5, 6, 9}},
  };
  // The second click ticks the box again, so every case starts from the full list. Unticking
  // ckbEmitidos, for example, drops 4 and 9, and ticking it brings them back.
  for (const auto& c : cases) {
    Step(std::string("click F_MDFe.") + c.box);
    EXPECT_EQ(Listados(), c.remaining) << c.box;
    Step(std::string("click F_MDFe.") + c.box);
    EXPECT_EQ(Listados(), (Ids{1, 2, 3, 4, 5, 6, 7, 9})) << c.box;
  }
}

TEST_F(MDFeTest, OnlyOpenListsTypingProcessingAndNoSituationAllAsOpen) {
  // In SQL a NULL equals no situation letter, so a plain comparison with the open letters would
  // lose manifest 2.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = NULL WHERE ID_MDFE = 2");
  AbreLista();
  for (const char* box : {"ckbEmitidos", "ckbDenegados", "ckbCancelados", "ckbEncerrados"})
    Step(std::string("click F_MDFe.") + box);
  // Manifest 2 is here through its empty situation and manifest 3 as one in processing; all three
  // read "Aberto" to the user.
  EXPECT_EQ(Listados(), (Ids{1, 2, 3}));
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(tela->grdMDFeDBTableView1->UserDisplayText(row, tela->DBTVSituacao->VisibleIndex()), "Aberto");
}

TEST_F(MDFeTest, DeniedBoxTakesTheResolveCaptionAndColourButFiltersDenied) {
  AbreLista();
  EXPECT_EQ(tela->ckbDenegados->Caption(), "Resolver");
  EXPECT_EQ(tela->ckbDenegados->Font()->Color(), clPurple);
  EXPECT_EQ(tela->ckbAbertos->Caption(), "Em Digitação");
  EXPECT_EQ(tela->ckbAbertos->Font()->Color(), clBlue);
  EXPECT_EQ(tela->ckbEmitidos->Caption(), "Autorizados");
  EXPECT_EQ(tela->ckbCancelados->Font()->Color(), clRed);
  EXPECT_EQ(tela->ckbEncerrados->Caption(), "Encerrados");
  EXPECT_EQ(tela->ckbEncerrados->Font()->Color(), clGreen);
  // With the other four unticked, the box called "Resolver" filters alone, and what remains is the
  // denied manifest 5.
  for (const char* box : {"ckbAbertos", "ckbEmitidos", "ckbCancelados", "ckbEncerrados"})
    Step(std::string("click F_MDFe.") + box);
  EXPECT_EQ(Listados(), (Ids{5}));
}

TEST_F(MDFeTest, RowColoursFollowTheSituationBoxes) {
  AbreLista();
  auto* view = tela->grdMDFeDBTableView1;
  // Manifest 2 is left out because it stands on row 1, which is focused below and so isn't drawn
  // in its situation's colour.
  const struct {
    int id;
    TColor colour;
  } cases[] = {{1, clBlue}, {3, clBlue}, {4, clNavy}, {5, clPurple}, {6, clRed}, {7, clGreen}, {9, clNavy}};
  const Ids ids = Listados();
  // The focused row is drawn selected; every other row takes its situation's colour.
  view->FocusRow(1);
  for (const auto& c : cases) {
    // Listados gives the ids in row order, so a manifest's position in it is its row in the view.
    const int row = static_cast<int>(std::find(ids.begin(), ids.end(), c.id) - ids.begin());
    EXPECT_EQ(view->CellLook(row, tela->DBTVEmitente).fontColor, c.colour) << c.id;
  }
}

// Cells are asked for in two different orders and again after the list changes, so a colour
// carried over from the previously asked cell or from the row's earlier manifest would give a
// mismatch.
TEST_F(MDFeTest, EveryCellOfARowTakesItsColourAndTheColoursFollowANewSearch) {
  AbreLista();
  auto* view = tela->grdMDFeDBTableView1;
  const std::map<int, TColor> colour = {{1, clBlue},   {2, clBlue}, {3, clBlue},  {4, clNavy},
                                        {5, clPurple}, {6, clRed},  {7, clGreen}, {9, clNavy}};
  // A failed ASSERT leaves only this lambda, not the test. It also guards the loops: for an empty
  // list, ids.size() - 1 would wrap to a huge number.
  auto check = [&](const Ids& expected) {
    const Ids ids = Listados();
    ASSERT_EQ(ids, expected);
    view->FocusRow(0);
    // the cells asked column by column, each going over the rows, then row by row
    for (TcxGridDBColumn* column : {tela->DBTVEmitente, tela->DBTVSituacao, tela->DBTVValorTotal})
      for (size_t row = 1; row < ids.size(); ++row)
        EXPECT_EQ(view->CellLook(static_cast<int>(row), column).fontColor, colour.at(ids[row])) << ids[row];
    for (size_t row = ids.size() - 1; row >= 1; --row)  // the second row last: the next list's first asked
      for (TcxGridDBColumn* column : {tela->DBTVChave, tela->DBTVEmissao})
        EXPECT_EQ(view->CellLook(static_cast<int>(row), column).fontColor, colour.at(ids[row])) << ids[row];
  };
  check({1, 2, 3, 4, 5, 6, 7, 9});
  Step("click F_MDFe.ckbEmitidos");  // the same rows now hold other manifests
  // Row 3 held manifest 4 (navy) and now holds 5 (purple).
  check({1, 2, 3, 5, 6, 7});
  Step("click F_MDFe.ckbAbertos");
  // Row 1 was the last one asked in the previous check, as manifest 2 in blue. It is the first
  // asked now, as manifest 6, and must be red.
  check({5, 6, 7});
}

// Here no search is run: the dataset keeps its rows and only the view's order changes, so the
// colour must follow the manifest and not the row number.
TEST_F(MDFeTest, TheRowsSortedAgainTakeTheColoursOfTheManifestsTheyNowShow) {
  AbreLista();
  auto* view = tela->grdMDFeDBTableView1;
  const std::map<int, TColor> colour = {{1, clBlue},   {2, clBlue}, {3, clBlue},  {4, clNavy},
                                        {5, clPurple}, {6, clRed},  {7, clGreen}, {9, clNavy}};
  view->FocusRow(0);
  Ids ids = Listados();
  ASSERT_EQ(ids, (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  for (int row = 1; row <= 6; ++row)  // the last one painted: row 6, manifest 7
    EXPECT_EQ(view->CellLook(row, tela->DBTVEmitente).fontColor, colour.at(ids[static_cast<size_t>(row)])) << row;
  // Row 6 was just painted green for manifest 7 and shows manifest 2 after the sort, which must be
  // blue.
  tela->DBTVChave->SetSortOrder(soDescending);  // nothing of the data changes, the rows do
  // The ids have to be read again, as they follow the view's new order. Manifest 1, focused before
  // the sort, is now on row 7, which the loop below leaves out while it takes in row 0.
  ids = Listados();
  ASSERT_EQ(ids, (Ids{9, 7, 6, 5, 4, 3, 2, 1}));
  for (int row = 6; row >= 0; --row)  // row 6 first: manifest 2 now
    for (TcxGridDBColumn* column : {tela->DBTVEmitente, tela->DBTVSituacao})
      EXPECT_EQ(view->CellLook(row, column).fontColor, colour.at(ids[static_cast<size_t>(row)])) << row;
}

TEST_F(MDFeTest, PeriodCountsTheDayOfEmissionAndUntickingWaitsForLocaliza) {
  // 0.9 of a day is 21:36, so manifest 2 was issued late on the first day of the default period,
  // which runs from 20 days ago to today. It must be listed whatever the time of day.
  Exec("UPDATE NORVA_FIS.MDFE SET DATA_EMISSAO = TRUNC(SYSDATE) - 20 + 0.9 WHERE ID_MDFE = 2");
  // Thirty days back lies before the default period, so manifest 3 is the one that comes and goes
  // in this test.
  Exec("UPDATE NORVA_FIS.MDFE SET DATA_EMISSAO = SYSDATE - 30 WHERE ID_MDFE = 3");
  AbreLista();
  EXPECT_TRUE(tela->ckbPeriodo->Checked());
  EXPECT_EQ(tela->edtDataFinal->Date(), Date());
  EXPECT_EQ(tela->edtDataInicial->Date(), Date() - 20);
  EXPECT_EQ(Listados(), (Ids{1, 2, 4, 5, 6, 7, 9}));
  // Unticking only locks and greys the dates. The list stays as it was until B_Localiza searches
  // without a period and manifest 3 appears.
  Step("click F_MDFe.ckbPeriodo");
  EXPECT_FALSE(tela->edtDataInicial->Enabled());
  EXPECT_TRUE(tela->edtDataFinal->Properties()->ReadOnly());
  EXPECT_EQ(tela->edtDataInicial->Color(), clMenu);
  EXPECT_EQ(Listados(), (Ids{1, 2, 4, 5, 6, 7, 9}));
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  Step("click F_MDFe.ckbPeriodo");
  EXPECT_TRUE(tela->edtDataInicial->Enabled());
  EXPECT_EQ(tela->edtDataInicial->Color(), clWhite);
  // a period date changed searches again as it is left, as a situation box does at its click
  Step("type F_MDFe.edtDataInicial " + DateToStr(Date() - 40));
  EXPECT_EQ(Listados(), (Ids{1, 2, 3, 4, 5, 6, 7, 9}));
  // The period now runs from 40 to 25 days ago, which holds only manifest 3, at 30 days.
  Step("type F_MDFe.edtDataFinal " + DateToStr(Date() - 25));
  EXPECT_EQ(Listados(), (Ids{3}));
  // A search asked for explicitly finds the same, so leaving the date box had already applied the
  // whole filter.
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{3}));
}

// The number typed is compared with the number within a document's key, or with the document's own
// number where there is no key.
TEST_F(MDFeTest, EmbarkedCTeMatchesTheNumberInsideTheKeyOrTheDocumentNumber) {
  // A mistyped key (a letter among its digits) and a short one match nothing and stop no search.
  Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO) "
       "VALUES (50, 3, 1, '41241244555666000181570010000O45221100045221')");
  Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO) VALUES (51, 6, 1, '4124')");
  AbreLista();
  // The key inserted for manifest 3 has "0000O4522" at characters 26-34, with a letter O, so it is
  // no number and 4522 finds manifest 2 alone. The key "4124" ends long before those positions.
  // The ten digits of 1000004521 end in 000004521, which is manifest 1's number: cutting the input
  // to nine digits would wrongly find it. Zero means no filter.
  const struct {
    const char* numero;
    Ids ids;
  } cases[] = {
      {"4540", {4}},    // characters 26-34 of a CT-e key
      {"7788", {4}},    // a paper CT line without key, by its number
      {"4521", {1}},
      {"4522", {2}},    // not the mistyped key of manifest 3
      {"31001", {5}},   // the number inside an NF-e key
      {"57", {}},       // the model digits of the key are no number
      {"1000004521", {}},  // more digits than a document number has
      {"0", {1, 2, 3, 4, 5, 6, 7, 9}},
  };
  for (const auto& c : cases) {
    Step(std::string("type F_MDFe.edtCTeEmbarcado ") + c.numero);
    Step("click F_MDFe.B_Localiza");
    EXPECT_EQ(Listados(), c.ids) << c.numero;
  }
  // An unusable key must not raise an error during any of the searches, even those for other
  // numbers.
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Leaving the box looks up the name; the list changes only with B_Localiza.
TEST_F(MDFeTest, DriverBoxNamesTheDriverAndFilters) {
  AbreLista();
  Step("type F_MDFe.edtMotorista 11");
  EXPECT_EQ(tela->txtMotorista->Caption(), "JOÃO CARLOS DA SILVA");
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{1, 3, 4, 6}));

  Step("type F_MDFe.edtMotorista 99");
  EXPECT_TRUE(Shown("ATENÇÃO: Código do Motorista inválido!"));
  EXPECT_EQ(tela->txtMotorista->Caption(), "<Todos>");
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), Ids{});

  Step("type F_MDFe.edtMotorista 0");
  EXPECT_EQ(tela->txtMotorista->Caption(), "<Todos>");
}

// Unlike an unknown code, an inactive driver is found: the name is shown, but the focus is held in
// the box along with the error message.
TEST_F(MDFeTest, AnInactiveDriverKeepsTheFocus) {
  AbreLista();
  Step("type F_MDFe.edtMotorista 13");
  EXPECT_TRUE(Shown("MESSAGE error"));
  EXPECT_TRUE(Shown("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  EXPECT_EQ(tela->ActiveControl(), tela->edtMotorista);
  EXPECT_EQ(tela->txtMotorista->Caption(), "JOSÉ RIBAMAR SOUZA");
}

// Vehicle 12 is a semi-trailer, which manifest 1 carries in its second slot, so comparing the
// first slot alone would miss it. An inactive vehicle is treated as an unknown one, whereas an
// inactive driver is named.
TEST_F(MDFeTest, VehicleBoxNamesTheVehicleAndFiltersEverySlot) {
  AbreLista();
  Step("type F_MDFe.edtVeiculo 12");
  EXPECT_EQ(tela->txtVeiculo->Caption(), "SEMIRREBOQUE GRANELEIRO RANDON");
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{1, 3, 4, 6, 7}));
  Step("type F_MDFe.edtVeiculo 13");
  EXPECT_EQ(tela->txtVeiculo->Caption(), "CAMINHÃO TRUCK SCANIA P 320 - ");
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{2, 5, 9}));
  Step("type F_MDFe.edtVeiculo 14");  // inactive
  EXPECT_TRUE(Shown("ATENÇÃO: Código do Veículo inválido!"));
  EXPECT_EQ(tela->txtVeiculo->Caption(), "<Todos>");
}

TEST_F(MDFeTest, NumberBoxDescribesTheManifestAndANumberlessOneNeverShows) {
  AbreLista();
  Step("type F_MDFe.edtMDFe 104");
  // 104 is the manifest's number and the 4 after "Chave" its ID_MDFE. Only the beginning is
  // compared, since the emission date at the end depends on the day the test runs.
  EXPECT_EQ(tela->txtMDFe->Caption().rfind("Série: 1 -  Chave: 4 -  Data Emissão: ", 0), 0u) << tela->txtMDFe->Caption();
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), (Ids{4}));
  Step("type F_MDFe.edtMDFe 555");
  EXPECT_TRUE(Shown("ATENÇÃO: MDFe inválido!"));
  EXPECT_EQ(tela->txtMDFe->Caption(), "<Todos>");
  // Zero lifts the number filter, and manifest 8, which has no number, must still stay out.
  Step("type F_MDFe.edtMDFe 0");
  Step("click F_MDFe.B_Localiza");
  const Ids ids = Listados();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 0);
}

TEST_F(MDFeTest, EmitterBoxChecksTheEmitter) {
  AbreLista();
  Step("type F_MDFe.edtEmitente 0");
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "");
  Step("click F_MDFe.B_Localiza");
  EXPECT_EQ(Listados(), Ids{});
  // An entity that is no carrier leaves the name empty without any message, unlike the inactive
  // emitter below.
  Step("type F_MDFe.edtEmitente 3001");  // no carrier
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "");
  EXPECT_TRUE(Messages().empty());

  // 101 is the internal id of the emitter whose typed code is 1001. The row is changed with the
  // list already open, so the check on leaving the box has to see the register as it is now.
  Exec("UPDATE NORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 101");
  Step("type F_MDFe.edtEmitente 1001");
  EXPECT_TRUE(Shown("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  EXPECT_EQ(tela->ActiveControl(), tela->edtEmitente);
}

TEST_F(MDFeTest, F3SearchesTheEmittersAndTakesTheChosenOne) {
  AbreLista();
  // Queued before the key is pressed because F3 opens a search window that keeps control until it
  // closes; the queued lines are played inside it. The script picks no row, yet the emitter found
  // is taken over.
  user->QueueScript(
      "type F_PesquisaGlobal5.Word_Search SERRA AZUL LOG\n"
      "click F_PesquisaGlobal5.B_Localiza\n");
  user->Step("key F_MDFe.edtEmitente F3");
  EXPECT_EQ(tela->edtEmitente->Value(), 1002);
  EXPECT_EQ(tela->lblEmitenteNome->Caption(), "SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA");
}

TEST_F(MDFeTest, DerivedFieldsOfTheList) {
  // An empty carrier type must read "SC" with an empty description, as the cases for manifest 3
  // check.
  Exec("UPDATE NORVA_FIS.MDFE SET TIPO_TRANSPORTADOR = NULL WHERE ID_MDFE = 3");
  AbreLista();
  TQuery* q = tela->MainTable;
  const struct {
    int id;
    const char* field;
    const char* text;
  } cases[] = {
      {1, "SELECAO", "0"},
      {1, "DESC_SITUACAO", "Aberto"},
      {2, "DESC_SITUACAO", "Fechado"},
      {1, "ESPECIE", "MDF"},
      {9, "DESC_FORMA_EMISSAO", "Contingência"},
      {9, "DESCRICAO_FORMA_EMISSAO", "Contingência"},
      {1, "DESCRICAO_FORMA_EMISSAO", "Normal"},
      {1, "EMITENTE_PAIS", "BRASIL"},
      {1, "DESC_CATEGORIA_PEDIDO", "MANIFESTO DE CARGA"},
      {1, "EMITENTE_CODIGO_ENTIDADE", "1001"},
      {3, "SITUACAO_DESCRICAO", "Aberto"},  // processing
      {7, "SITUACAO_DESCRICAO", "Encerrado"},
      {1, "VEICULO1_NOME", "CAVALO MECÂNICO VOLVO FH 540 -"},
      {1, "VEICULO2_NOME", "SEMIRREBOQUE GRANELEIRO RANDON"},
      {1, "VEICULO3_NOME", ""},
      {1, "VEICULO1_RENAVAM", "01234567890"},
      {2, "VEICULO1_PROPRIETARIO", "MARCOS ANTÔNIO PEREIRA"},
      {1, "TIPO_TRANSPORTADOR", "ETC"},
      {3, "TIPO_TRANSPORTADOR", "SC"},
      {3, "DESC_TIPO_TRANSPORTADOR", ""},
      {2, "DESC_TIPO_TRANSPORTADOR", "ETC"},
      {1, "CODIGO_CLASSIFICACAO", "1201.90.00"},
      {1, "CODIGO_NCM", "12019000"},
      // in capitals, as the editor's product exit gives it
      {1, "DESCRICAO_CLASSIFICACAO_FISCAL", "SOJA, MESMO TRITURADA, EXCETO PARA SEMEADURA"},
      {2, "CODIGO_PRODUTO", "200"},
  };
  for (const auto& c : cases) {
    // Fields are read from the current row, so a Locate that failed would leave the following
    // check on another manifest; hence the ASSERT.
    ASSERT_TRUE(q->Locate("ID_MDFE", c.id));
    EXPECT_EQ(q->FieldByName(c.field)->AsString(), c.text) << c.id << " " << c.field;
  }
  ASSERT_TRUE(q->Locate("ID_MDFE", 4));
  // DisplayText gives the formatted value a user sees, with Brazilian separators and fixed
  // decimals.
  EXPECT_EQ(q->FieldByName("TOTAL_VALOR_MERCADORIA_TRANSP")->DisplayText(), "210.750,25");
  EXPECT_EQ(q->FieldByName("TOTAL_PESO_BRUTO_CARGA")->DisplayText(), "36.000,000");
  EXPECT_EQ(q->FieldByName("CEP_INICIAL")->EditMask(), "00000-000");
  // In a VCL edit mask the second part, 0, keeps the punctuation out of the stored text, and the
  // third is the character shown for blanks.
  EXPECT_EQ(q->FieldByName("CNPJ_RESPONSAVEL_CIOT")->EditMask(), "00.000.000/0000-00;0;_");
}

// A manifest not released yet shows its emitter's data from the register; a released one keeps
// the data its release wrote.
TEST_F(MDFeTest, TheEmittersDataComeFromTheRegisterUntilTheReleaseWritesThem) {
  // Emptying the columns leaves manifest 1 with no emitter data of its own, so whatever the list
  // shows for it must come from the register.
  Exec("UPDATE NORVA_FIS.MDFE SET EMITENTE_RAZAO_SOCIAL = NULL, EMITENTE_CNPJ = NULL, EMITENTE_INSCRICAO_ESTADUAL = NULL, "
       "EMITENTE_ENDERECO = NULL, EMITENTE_MUNICIPIO_NOME = NULL, EMITENTE_CEP = NULL WHERE ID_MDFE = 1");
  // Manifest 4 gets a name that differs from the register's, so it can be told which of the two is
  // shown.
  Exec("UPDATE NORVA_FIS.MDFE SET EMITENTE_RAZAO_SOCIAL = 'SERRA AZUL (NOME NA EMISSÃO)', "
       "EMITENTE_MUNICIPIO_NOME = 'CURITIBA' WHERE ID_MDFE = 4");
  AbreLista();
  // The lambda also leaves the dataset on that manifest, which the DisplayText checks below rely
  // on. EXPECT is used because ASSERT can't stand in a function that returns a value.
  auto campo = [&](int id, const char* nome) {
    EXPECT_TRUE(tela->MainTable->Locate("ID_MDFE", id));
    return tela->MainTable->FieldByName(nome)->AsString();
  };
  EXPECT_EQ(campo(1, "EMITENTE_RAZAO_SOCIAL"), "TRANSPORTES SERRA AZUL LTDA");
  EXPECT_EQ(campo(1, "EMITENTE_CNPJ"), "44.555.666/0001-81");
  // in the form a new manifest takes them (the digits), as the editor shows them both ways
  EXPECT_EQ(campo(1, "EMITENTE_INSCRICAO_ESTADUAL"), "9012345678");
  EXPECT_EQ(campo(1, "EMITENTE_CEP"), "81290000");
  EXPECT_EQ(tela->MainTable->FieldByName("EMITENTE_CEP")->DisplayText(), "81290-000");
  // Called only to move to manifest 2; its result isn't needed.
  campo(2, "EMITENTE_CEP");
  EXPECT_EQ(tela->MainTable->FieldByName("EMITENTE_CEP")->DisplayText(), "81290-000");
  const std::string ncm = campo(1, "DESCRICAO_CLASSIFICACAO_FISCAL");
  // Text equal to its own upper-case form holds no small letters, whatever the description is.
  EXPECT_EQ(ncm, AnsiUpperCase(ncm));
  EXPECT_EQ(campo(1, "EMITENTE_ENDERECO"), "RUA DAS ARAUCÁRIAS");
  EXPECT_EQ(campo(1, "EMITENTE_MUNICIPIO_NOME"), "CURITIBA");
  // The register still says TRANSPORTES SERRA AZUL LTDA for this emitter; the name stored in the
  // manifest wins.
  EXPECT_EQ(campo(4, "EMITENTE_RAZAO_SOCIAL"), "SERRA AZUL (NOME NA EMISSÃO)");
}
