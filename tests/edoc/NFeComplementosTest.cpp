// The NF-e pieces beside the send: an item's import declaration in the TX2 text, the texts of a
// batch stored together, the closed slaughter tally of a purchase order, the three-letter
// settlement origins, and a load's CT-e and manifests on their tabs.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// Exercises single operations of the document manager by writing rows with Exec, calling one
// method of the NF-e, CT-e or MDF-e family and reading the outcome back through Scalar or the
// form's datasets. The form is created anew for each test and kept in both F_eDoc and tela. Tests
// that need an open screen queue their steps on user, and nothing is played until Run, which takes
// them in order. Selections travel through NORVA.CLAUSULA_IN: key 1 holds chosen invoices, key 14
// the loads to open. The derived load fixture adds CT-e and manifest rows and records which tabs
// appear.
class NFeComplementos : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    // Tests here call gerarTX2NFe directly, without a gerenciar entry having opened the screen, so
    // the invoice parameter, the NF-e tab and the environment caption are set by hand.
    tela->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(8012);
    Configura(tela->TabSheetNFe);
    tela->lblAmbiente->SetCaption("2 - Homologação");
  }
  // Builds the invoice into a fresh TNFe and returns its lines. With gravar true the build also
  // stores the text in ARQUIVO_TX2; with false the row is left alone until gravarTX2NFe is called.
  std::vector<std::string> Texto(int id, bool gravar = true) {
    TNFe nfe;
    nfe.id_nota = id;
    tela->NFe->gerarTX2NFe(nfe, gravar);
    return nfe.NFe.Linhas();
  }
  // The lines from `de` to `ate` (both included), from the first `de` on.
  static std::vector<std::string> Trecho(const std::vector<std::string>& t, const std::string& de,
                                         const std::string& ate) {
    auto i = std::find(t.begin(), t.end(), de);
    if (i == t.end()) return {};
    // The search for the end starts at i, so an earlier `ate` is not taken and the first one after
    // the start wins. ADI frames nested in a DI stay inside, because they close with a different
    // line.
    auto f = std::find(i, t.end(), ate);
    // f + 1 takes in the closing line. A frame that is never closed gives an empty vector, just as
    // a missing start does.
    return f == t.end() ? std::vector<std::string>{} : std::vector<std::string>(i, f + 1);
  }
  // A NULL column reads as an empty string here, which the batch test relies on to see that
  // nothing is stored yet.
  std::string Tx2(int id) {
    return Scalar("SELECT ARQUIVO_TX2 FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  // Puts CRLF after every line, the last one included, as the column holds it: lines A and B give
  // "A\r\nB\r\n".
  static std::string Junta(const std::vector<std::string>& t) {
    std::string r;
    for (const std::string& l : t) r += l + "\r\n";
    return r;
  }
};

TEST_F(NFeComplementos, AnImportedItemCarriesItsDeclarationAndAdditionsInsideItsFrame) {
  // The values exercise the conversions in the expected text: 02/12/2026 becomes 2026-12-02,
  // 1234.5 becomes 1234.50 and 12.345.678/0001-95 becomes the bare digits 12345678000195.
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA_DI (ID_ITEM_NOTA_DI, ID_ITEM_NOTA, NUMERO_DI, DATA_DI, LOCAL_DESEMBARACO, "
       "UF_DESEMBARACO, DATA_DESEMBARACO, TIPO_VIA_TRANSPORTE, VALOR_AFRMM, TIPO_INTERMEDIO, CNPJ_ADQUIRENTE, "
       "CODIGO_EXPORTADOR) VALUES (71, 80121, '2612345678', TO_DATE('02/12/2026', 'DD/MM/YYYY'), 'PARANAGUA', 'PR', "
       "TO_DATE('05/12/2026', 'DD/MM/YYYY'), 1, 1234.5, 2, '12.345.678/0001-95', 'EXP-77')");
  // The addition with sequence 2 goes in before the one with sequence 1, so the expected order,
  // FAB-A then FAB-B, cannot come from the order of insertion.
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI_ADICAO, ID_ITEM_NOTA_DI, NUMERO_ADICAO, "
       "SEQUENCIA_ADICAO, CODIGO_FABRICANTE, VALOR_DESCONTO) VALUES (712, 71, 1, 2, 'FAB-B', 10)");
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI_ADICAO, ID_ITEM_NOTA_DI, NUMERO_ADICAO, "
       "SEQUENCIA_ADICAO, CODIGO_FABRICANTE, NUMERO_DRAWBACK) VALUES (711, 71, 1, 1, 'FAB-A', '20230001234')");
  const std::vector<std::string> t = Texto(8012);
  // The comparison is exact, so it also shows that a NULL column gives no line: FAB-A has no
  // vDescDI_I29 and FAB-B no nDraw_I29a.
  EXPECT_EQ(Trecho(t, "INCLUIRPARTE=DI", "SALVARPARTE=DI"),
            (std::vector<std::string>{
                "INCLUIRPARTE=DI", "nDI_I19=2612345678", "dDI_I20=2026-12-02", "xLocDesemb_I21=PARANAGUA",
                "UFDesemb_I22=PR", "dDesemb_I23=2026-12-05", "tpViaTransp_I23a=1", "vAFRMM_I23b=1234.50",
                "tpIntermedio_I23c=2", "cnpj_I23d=12345678000195", "cExportador_I24=EXP-77", "INCLUIRPARTE=ADI",
                "nAdicao_I26=1", "nSeqAdic_I27=1", "cFabricante_I28=FAB-A", "nDraw_I29a=20230001234",
                "SALVARPARTE=ADI", "INCLUIRPARTE=ADI", "nAdicao_I26=1", "nSeqAdic_I27=2", "cFabricante_I28=FAB-B",
                "vDescDI_I29=10.00", "SALVARPARTE=ADI", "SALVARPARTE=DI"}));
  // Trecho looks at the first frame alone, so this count is what rules out a second declaration.
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRPARTE=DI"), 1) << "the second item imports nothing";
  // inside the first item's frame, after its fields
  const std::vector<std::string> item = Trecho(t, "INCLUIRITEM", "SALVARITEM");
  // Stops the test here, since item[1] and item[item.size() - 2] would read outside an empty
  // vector.
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(item[1], "nItem_H02=1");
  EXPECT_EQ(item[item.size() - 2], "SALVARPARTE=DI");
}

TEST_F(NFeComplementos, TheTextsOfABatchAreStoredTogetherAndMatchAnInvoiceBuiltAlone) {
  // Text already stored for these invoices could pass for freshly written text in the checks
  // below, so the column is emptied first.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = NULL WHERE ID_NOTA_FISCAL IN (8001, 8012)");
  TNFe a, b;
  a.id_nota = 8001;
  b.id_nota = 8012;
  tela->NFe->gerarTX2NFe(a, false);
  tela->NFe->gerarTX2NFe(b, false);
  EXPECT_EQ(Tx2(8001), "") << "built for a batch, stored with it";
  // The vector takes copies of a and b, so both must be built before this line.
  tela->NFe->gravarTX2NFe(std::vector<TNFe>{a, b});
  EXPECT_EQ(Tx2(8001), Junta(a.NFe.Linhas()));
  EXPECT_EQ(Tx2(8012), Junta(b.NFe.Linhas()));
  // the same invoice built alone stores the same text at once
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = NULL WHERE ID_NOTA_FISCAL = 8012");
  EXPECT_EQ(Texto(8012), b.NFe.Linhas());
  EXPECT_EQ(Tx2(8012), Junta(b.NFe.Linhas()));
  // Neither way of storing may leave its transaction open.
  EXPECT_FALSE(session->InTransaction());
}

TEST_F(NFeComplementos, AClosedSlaughterTallyOfTheOrdersBatchesRefusesThePurchaseOrder) {
  // These three rows are the path from order to batch: order 950 has settlement 951, which lists
  // batch 95, slaughtered on 10/12/2026. They stay the same for every case; the tally alone
  // varies.
  Exec("INSERT INTO NORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO) VALUES (951, 950, 'F')");
  Exec("INSERT INTO NORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA) VALUES (95, TO_DATE('10/12/2026', 'DD/MM/YYYY'))");
  Exec("INSERT INTO NORVA_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (951, 95)");
  // fechamento and situacao are SQL fragments that bring their own quotes, so that a case can pass
  // NULL; data is bare text that the INSERT puts in quotes.
  struct Caso {
    const char* nome;
    const char* data;        // the tally's slaughter day
    const char* fechamento;  // its closing date, or NULL
    const char* situacao;
    bool doLote;  // the tally lists the order's batch
    bool fechada;
  };
  // The last four cases each change one value of the first, and each change is enough to make the
  // answer false. A NULL situation still counts as closed, so the check cannot be a plain equality
  // with 'F', which NULL would fail.
  const Caso casos[] = {
      {"closed", "10/12/2026", "'11/12/2026'", "'F'", true, true},
      {"closed, no situation", "10/12/2026", "'11/12/2026'", "NULL", true, true},
      {"reopened", "10/12/2026", "'11/12/2026'", "'A'", true, false},
      {"not closed", "10/12/2026", "NULL", "'F'", true, false},
      {"another slaughter day", "09/12/2026", "'11/12/2026'", "'F'", true, false},
      {"another batch", "10/12/2026", "'11/12/2026'", "'F'", false, false},
  };
  for (const Caso& c : casos) {
    // Without these deletes a closed tally from an earlier case would still answer for the later
    // ones, and id 1 would be inserted twice. The link rows go before the tally they name.
    Exec("DELETE FROM NORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE");
    Exec("DELETE FROM NORVA_PCP.SIGSIF_APURACAO_ABATE");
    // TO_DATE of NULL is NULL in Oracle, so one statement serves both the closed and the open
    // tallies.
    Exec(std::string("INSERT INTO NORVA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, "
                     "FECHAMENTO_DATA, SITUACAO) VALUES (1, TO_DATE('") +
         c.data + "', 'DD/MM/YYYY'), TO_DATE(" + c.fechamento + ", 'DD/MM/YYYY'), " + c.situacao + ")");
    // Batch 96 copies the day of batch 95, so the batch is the one difference from the closed
    // case. The loop does not clear LOTE_ABATE, and NOT EXISTS keeps a further case of this kind
    // from inserting 96 again.
    if (!c.doLote) Exec("INSERT INTO NORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA) SELECT 96, DATA FROM NORVA_PEC.LOTE_ABATE "
                        "WHERE ID_LOTE_ABATE = 95 AND NOT EXISTS (SELECT 1 FROM NORVA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 96)");
    Exec(std::string("INSERT INTO NORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) "
                     "VALUES (1, ") + (c.doLote ? "95" : "96") + ")");
    EXPECT_EQ(tela->NFe->apuracaoAbateFechada(950), c.fechada) << c.nome;
    // 951 is the id of the settlement inserted above, so a lookup that took it for an order's id
    // would answer true in the closed cases.
    EXPECT_FALSE(tela->NFe->apuracaoAbateFechada(951)) << c.nome << ": another order";
  }
}

TEST_F(NFeComplementos, APurchaseOrderWhoseSlaughterDayIsClosedCancelsNothing) {
  // Batch 902 was slaughtered yesterday, belongs to settlement 901 and sits in a closed tally. All
  // of this must be in place before the screen opens on order 901, which is when the flag is
  // worked out.
  Exec("INSERT INTO NORVA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA) VALUES (902, TRUNC(SYSDATE) - 1)");
  Exec("INSERT INTO NORVA_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (901, 902)");
  Exec("INSERT INTO NORVA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, SITUACAO) "
       "VALUES (902, TRUNC(SYSDATE) - 1, SYSDATE, 'F')");
  Exec("INSERT INTO NORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (902, 902)");
  // Cancelling needs an authorised invoice, so with 'A' the refusal can be put down to the closed
  // day.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 8010");
  bool fechada = false, recusada = false;
  user->QueueAction([this] { tela->gerenciarOrdemCompra(901); }, "gerenciarOrdemCompra");
  user->QueueAction(
      [&] {
        fechada = tela->NFe->V_ValidaSigSifApuracaoFechamentoAbate;
        Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
        Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 8010)");
        // The query read its selection when it was last opened, so it is reopened to take in the
        // new key 1 row.
        tela->NFe->Q_NFeSelecionada->Close();
        tela->NFe->Q_NFeSelecionada->Open();
        // EAbort is caught inside the action so that the queue goes on to close the screen; an
        // exception of another type is not counted as a refusal.
        try {
          tela->NFe->verificaSelecaoCancelamento(tela->NFe->Q_NFeSelecionada);
        } catch (const EAbort&) {
          recusada = true;
        }
      },
      "cancellation check");
  user->Queue("close F_eDoc");
  user->Run();
  EXPECT_TRUE(fechada);
  EXPECT_TRUE(recusada);
  EXPECT_TRUE(Shown("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate "
                    "SIGSIF. Caso seja necessário reabra a apuração.!"))
      << testing::PrintToString(Messages());
  EXPECT_FALSE(tela->NFe->V_ValidaSigSifApuracaoFechamentoAbate) << "the flag holds while the screen is open only";
}

TEST_F(NFeComplementos, SettlementInvoicesKeepTheirThreeLetterOrigin) {
  // The two invoices differ in their numbers and origin alone. GERAR_NFE is then called for the
  // FEA one, and the FEM one shows whether the call reached further than it should.
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SEQUENCIAL_NOTA, NUMERO_DOCUMENTO, SERIE, "
       "SITUACAO, TIPO_DOCUMENTO, ORIGEM) VALUES (8901, 1, 8901, 8901, 1, 'D', 0, 'FEA')");
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SEQUENCIAL_NOTA, NUMERO_DOCUMENTO, SERIE, "
       "SITUACAO, TIPO_DOCUMENTO, ORIGEM) VALUES (8902, 1, 8902, 8902, 1, 'D', 0, 'FEM')");
  EXPECT_EQ(Scalar("SELECT ORIGEM FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8901"), "FEA");
  EXPECT_EQ(Scalar("SELECT ORIGEM FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8902"), "FEM");
  // regenerating the electronic data finds the invoice by its note and three-letter origin
  Exec("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(8901, 'FEA', 1); END;");
  EXPECT_EQ(Scalar("SELECT ITENS_GERADOS FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8901"), "0");
  // This counts over the whole table, not just invoice 8902, so a generation date on any FEM
  // invoice fails the test.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE DATA_GERACAO_NFE IS NOT NULL AND ORIGEM = 'FEM'"),
            "0");
}

TEST_F(NFeComplementos, TheReaderItemsOfAnInvoiceCountTheOrderItemsShippedThroughTheReader) {
  // Items the order already has would change the count. After this, modes L, B and L are the only
  // ones, and the two L items give the expected 2.
  Exec("DELETE FROM NORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 8001");
  Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (80011, 8001, 'L')");
  Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (80012, 8001, 'B')");
  Exec("INSERT INTO NORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (80013, 8001, 'L')");
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 8001)");
  tela->NFe->Q_NFeSelecionada->Close();
  tela->NFe->Q_NFeSelecionada->Open();
  EXPECT_EQ(tela->NFe->Q_NFeSelecionada->FieldByName("QTD_ITENS_LEITOR")->AsInteger(), 2);
}

// A load's CT-e (issued for the trip orders of its exit notes) and its manifests.
class NFeComplementosRomaneio : public NFeComplementos {
 protected:
  // Replaces the list instead of adding to it, so one load is left. gerenciarRomaneio takes no
  // argument and finds its load here.
  void Carga(int romaneio) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, " + std::to_string(romaneio) + ")");
  }
  void CTeDaCarga() {
    Exec("INSERT INTO NORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM) VALUES (8801)");
    // The CT-e and the trip order name each other: 8811 points to 8821 here, before that row
    // exists, and the next insert points back to 8811.
    Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FECHADO, ID_CTE_VIAGEM_PEDIDO) "
         "VALUES (8811, 1, 8811, 'D', 1, 8821)");
    Exec("INSERT INTO NORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (8821, 8801, 8811, 801)");
  }
  // romaneio and viagem are pasted into the SQL without quotes, so a caller passes a number or
  // NULL. fechamento is quoted by the statement; the default F is a released manifest.
  void Manifesto(int id, const std::string& romaneio, const std::string& viagem, const char* fechamento = "F") {
    Exec("INSERT INTO NORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
         "SEQUENCIAL_ROMANEIO, ID_CTE_VIAGEM) VALUES (" + std::to_string(id) + ", 1, " + std::to_string(id) + ", 'D', '" +
         fechamento + "', " + romaneio + ", " + viagem + ")");
  }
  // Opens the manager on the load and reads which tabs it shows.
  void Abre(int romaneio) {
    Carga(romaneio);
    user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->QueueAction(
        [this] {
          viagem_ = tela->TabSheetViagem->TabVisible();
          mdfe_ = tela->TabSheetMDFe->TabVisible();
          // Rows are read only from a tab that is shown. With the tabs hidden, manifestos_ stays
          // empty and cte_ stays 0.
          if (mdfe_) {
            for (tela->MDFe->Q_MDFe->First(); !tela->MDFe->Q_MDFe->Eof(); tela->MDFe->Q_MDFe->Next())
              manifestos_.push_back(tela->MDFe->Q_MDFe->FieldByName("ID_MDFE")->AsInteger());
          }
          if (viagem_) cte_ = tela->CTe->Q_Viagem->FieldByName("ID_CTE")->AsInteger();
        },
        "tabs");
    user->Queue("close F_eDoc");
    user->Run();
  }
  // These values are also the state before Abre has run, so a false means something only after it.
  bool viagem_ = false, mdfe_ = false;
  int cte_ = 0;
  std::vector<int> manifestos_;
};

TEST_F(NFeComplementosRomaneio, ALoadWithoutCTeOrManifestsShowsOnlyItsOwnTab) {
  Abre(801);
  EXPECT_FALSE(viagem_);
  EXPECT_FALSE(mdfe_);
  EXPECT_EQ(tela->v_sequencial_romaneio_viagem, 0);
}

TEST_F(NFeComplementosRomaneio, TheLoadsCTeAndTheManifestsOfItsMasterLoadJoinTheTabs) {
  CTeDaCarga();
  // With a master set, the manifests are looked up under 803 while the trip still belongs to 801,
  // hence 8831 in the list and 801 in v_sequencial_romaneio_viagem.
  Exec("UPDATE NORVA_VEN.ROMANEIO SET SEQUENCIAL_ROMANEIO_MESTRE = 803 WHERE SEQUENCIAL_ROMANEIO = 801");
  Manifesto(8831, "803", "NULL");        // the master load's
  Manifesto(8832, "801", "NULL");        // the load's own: billed under its master, not listed
  Manifesto(8833, "803", "NULL", "A");   // not released
  Abre(801);
  EXPECT_TRUE(viagem_);
  EXPECT_EQ(cte_, 8811);
  EXPECT_EQ(tela->v_id_viagem_romaneio, 8801);
  EXPECT_EQ(tela->v_sequencial_romaneio_viagem, 801);
  EXPECT_TRUE(mdfe_);
  EXPECT_EQ(manifestos_, std::vector<int>{8831});
  EXPECT_EQ(tela->MDFe->Q_MDFe->FieldByName("SEL")->AsInteger(), 0) << "the load's manifests start unticked";
}

TEST_F(NFeComplementosRomaneio, TheManifestsOfATripCTeJoinThoseOfTheLoad) {
  // The match is on either key: 8841 is found by its load and 8842, which has no load, by its
  // trip. No master is set for 801 here, so its own manifest counts.
  Manifesto(8841, "801", "NULL");
  Manifesto(8842, "NULL", "8801");
  tela->MDFe->verificarMDFeRomaneioViagem(801, 8801);
  EXPECT_TRUE(tela->TabSheetMDFe->TabVisible());
  std::vector<int> ids;
  for (tela->MDFe->Q_MDFe->First(); !tela->MDFe->Q_MDFe->Eof(); tela->MDFe->Q_MDFe->Next())
    ids.push_back(tela->MDFe->Q_MDFe->FieldByName("ID_MDFE")->AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{8841, 8842}));
}

}  // namespace
