// The Documentos tab: imports of trips and loads with their drivers, the grouped deletions, the
// line checks with their link checks, and the line editors' CT-e and NF-e look-ups.
#include "db/DBDatabase.h"
#include "EditorMDFeFixture.h"
#include "mdfe/U_MDFeDetalheDocCte.h"
#include "mdfe/U_MDFeDetalheDocNfe.h"

namespace {

// Each key has to stay 44 characters long, the length the line check insists on, and has to equal
// the key of the document whose id ends its name, because the editor's look-ups go from the key to
// the document.
const char* const kChave1001 = "41260344555666000181570010000001011000001015";
const char* const kChave1003 = "41260344555666000181570010000001031000001036";
const char* const kChave1004 = "41260344555666000181570010000001041000001041";
const char* const kChaveNfe5003 = "41260322334455000186550010000030031000030030";
const char* const kChaveNfe5005 = "41260322334455000186550010000030051000030051";

}  // namespace

// Works on the editor's document lines and reads the outcome back by SQL after the editor has
// closed, so a passing check means the rows really reached the database and not only the grid.
class DocumentosTest : public EditorTest {
 protected:
  // Opens the Documentos tab on the type (0 CTe, 1 CT Papel, 2 NFe).
  void Tipo(int tab) {
    // The action is only queued here and runs later inside the modal loop, so tab is captured by
    // value; a reference to the parameter would be dead by then.
    Check([this, tab] {
      ed()->pgcPrincipal->SetActivePage(ed()->tabDocumentos);
      ed()->pgcPrincipalChange(ed()->pgcPrincipal);
      ed()->tbcDocumentos->SetTabIndex(tab);
      ed()->tbcDocumentosChange(ed()->tbcDocumentos);
    });
  }
  // Gives one entry per CT-e or NF-e line in the order the ids were drawn, as
  // document/weight/value/city. The id filter hides the demo's own lines and those a test inserts
  // as 95 or 96, so only lines made through the editor appear. No such line gives an empty string.
  std::string Documentos(int mdfe) {
    return Linhas("SELECT NVL(ID_CTE, ID_NOTA_FISCAL) || '/' || PESO_TOTAL_CARGA || '/' || VALOR_TOTAL_CARGA || '/' || "
                  "MUNICIPIO_DESCARREGAMENTO_NOM FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE = " +
                  std::to_string(mdfe) + " AND MODELO_TIPO IN (1, 3) AND ID_MDFE_DOCUMENTO > 100 ORDER BY ID_MDFE_DOCUMENTO");
  }
  // Unlike Documentos this has no id filter, so a driver the demo data put on the manifest is
  // listed too.
  std::string Motoristas(int mdfe) {
    return Linhas("SELECT ID_ENTIDADE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = " + std::to_string(mdfe) +
                  " ORDER BY ID_MDFE_MOTORISTA");
  }
  void SetUp() override {
    EditorTest::SetUp();
    // New lines get ids above the demo's.
    Exec("DROP SEQUENCE NORVA_FIS.SQ_MDFE_DOCUMENTO");
    // The start value and the "> 100" filter in Documentos belong together: the first line made by
    // the editor gets 101 and passes the filter. Starting lower would hide new lines from the
    // checks.
    Exec("CREATE SEQUENCE NORVA_FIS.SQ_MDFE_DOCUMENTO START WITH 101 NOCACHE");
  }
};

// Imports trip 501 in one editor session and deletes it in a second one, reading the database
// after each.
TEST_F(DocumentosTest, ATripImportsItsCTeWithTheWeightRuleAndTheDriversNotYetOnTheManifest) {
  Edita(1, [&] {
    Tipo(0);
    Check([&] {
      EXPECT_TRUE(ed()->btnIncluirRomaneioViagem->Visible());
      EXPECT_EQ(ed()->btnIncluirRomaneioViagem->Hint(), "Incluir Viagem");
      ed()->IncluiRomaneioViagem(501);
    });
  });
  EXPECT_TRUE(Shown("MESSAGE information Informação: Viagem Incluída com Sucesso."));
  // 500 kg + 2 t + 7 units: the units count nothing.
  EXPECT_EQ(Documentos(1), "1001/2500/25000/ITAJAÍ;1002/1200/12000/JOINVILLE");
  // Driver 201 was already there; 202 comes with the trip. The manifest had its vehicles.
  EXPECT_EQ(Motoristas(1), "201;202");
  // Three CT-e are counted while Documentos shows two, because the total takes in the line the
  // manifest already had, which the id filter leaves out.
  EXPECT_EQ(Scalar("SELECT VEICULO1_CODIGO || '/' || TOTAL_QUANTIDADE_CTE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "11/3");

  // The trip's lines and drivers go as a group, after the question.
  Edita(1, [&] {
    Tipo(0);
    // The question comes up inside btnExcluirDocClick, so its answer has to be queued before the
    // action that makes the click.
    Passos("answer Yes\n");
    Check([&] {
      // A failed ASSERT returns from this lambda only. It keeps the deletion from running on some
      // other line, but the rest of the test still goes on.
      ASSERT_TRUE(ed()->Q_Documentos->Locate("ID_CTE", 1002));
      ed()->btnExcluirDocClick(ed()->btnExcluirDoc);
    });
  });
  EXPECT_TRUE(Shown("Esse Documento foi adicionado através de uma Viagem, ao excluir esse registro serão excluídos os "
                    "demais documentos que estão na mesma Viagem. Deseja continuar?"));
  EXPECT_TRUE(Shown("Documentos do Romaneio Excluídos com Sucesso."));
  EXPECT_EQ(Documentos(1), "");
  // Driver 201 goes with the group as well, although he was on the manifest before the trip was
  // imported.
  EXPECT_EQ(Motoristas(1), "");
}

// Trip 502 brings one line, CT-e 1006, and no driver. The deletion must get through with no driver
// to remove, and driver 201, who was there before, must stay.
TEST_F(DocumentosTest, DeletingATripWithoutDriversStillDeletesItsLines) {
  Edita(1, [&] {
    Tipo(0);
    Check([&] { ed()->IncluiRomaneioViagem(502); });
    Passos("answer Yes\n");
    Check([&] {
      ASSERT_TRUE(ed()->Q_Documentos->Locate("ID_CTE", 1006));
      ed()->btnExcluirDocClick(ed()->btnExcluirDoc);
    });
  });
  EXPECT_TRUE(Shown("Documentos do Romaneio Excluídos com Sucesso."));
  EXPECT_EQ(Documentos(1), "");
  EXPECT_EQ(Motoristas(1), "201");
}

TEST_F(DocumentosTest, ALoadImportsItsAuthorisedNotesAndALoadWithARefusedNoteImportsNothing) {
  // With the manifest's drivers gone, the 201 found after load 601 can only have come from the
  // load.
  Exec("DELETE FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1");
  Edita(1, [&] {
    Tipo(2);
    Check([&] {
      F_MDFe->MainTable->FieldByName("VEICULO1_CODIGO")->Clear();
      F_MDFe->MainTable->FieldByName("VEICULO2_CODIGO")->Clear();
      EXPECT_EQ(ed()->btnIncluirRomaneioViagem->Hint(), "Incluir Romaneio");
      // The refusal comes on the second note, after a first one was acceptable, so the empty lists
      // below show that the import is all or nothing.
      ed()->IncluiRomaneioViagem(602);
    });
  });
  // The second note's city is not registered: nothing of the load stays, no success is told.
  EXPECT_TRUE(Shown("ATENÇÃO! É necessário informar o Município Descarregamento, por favor verifique."));
  EXPECT_FALSE(Shown("Romaneio Incluído com Sucesso."));
  EXPECT_EQ(Documentos(1), "");
  EXPECT_EQ(Motoristas(1), "");
  Edita(1, [&] {
    Tipo(2);
    Check([&] { ed()->IncluiRomaneioViagem(601); });
  });
  EXPECT_TRUE(Shown("Romaneio Incluído com Sucesso."));
  // The cancelled note stays out; the driver and the truck come with the load.
  EXPECT_EQ(Documentos(1), "5001/12000/18500/ITAJAÍ;5002/6500,5/9200,5/ITAJAÍ");
  EXPECT_EQ(Motoristas(1), "201");
  EXPECT_EQ(Scalar("SELECT VEICULO1_CODIGO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "11");
  // The seal is added while no editor is open, to give the grouped deletion below something to
  // take away besides lines and drivers.
  Exec("INSERT INTO NORVA_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, LACRE) VALUES (90, 1, 'LAC-601')");
  Edita(1, [&] {
    Tipo(2);
    // Answering No must leave the lines in place, otherwise the second click would have nothing to
    // ask about. The count of two questions below depends on that.
    Passos("answer No\n");
    Check([&] { ed()->btnExcluirDocClick(ed()->btnExcluirDoc); });
    Passos("answer Yes\n");
    Check([&] { ed()->btnExcluirDocClick(ed()->btnExcluirDoc); });
  });
  EXPECT_EQ(Contagem("Esse Documento foi adicionado através de um romaneio"), 2);
  EXPECT_EQ(Documentos(1), "");
  EXPECT_EQ(Motoristas(1), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE_LACRE WHERE LACRE = 'LAC-601'"), "0");
}

// Posts one line again and again, mending only the field the last message named, so each Post runs
// into the next check. The order of the messages is therefore the order of the checks.
TEST_F(DocumentosTest, TheLineChecksInOrder) {
  Edita(1, [&] {
    Tipo(0);
    Check([&] {
      TQuery* d = ed()->Q_Documentos;
      // A refused Post raises EAbort after telling its message. Swallowing it leaves the line in
      // insert state, so the next field can be filled and the same line posted again.
      auto posta = [&] {
        try {
          d->Post();
        } catch (EAbort&) {
        }
      };
      d->Append();
      // The type comes from the chosen tab without being typed: tab index 0 gives MODELO_TIPO 1.
      EXPECT_EQ(d->FieldByName("MODELO_TIPO")->AsInteger(), 1);
      posta();
      d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetAsInteger(4);
      posta();
      d->FieldByName("CHAVE_ACESSO")->SetAsString("4126");
      posta();
      d->FieldByName("CHAVE_ACESSO")->SetAsString(kChave1004);
      // With a full key in place and this flag at 1, the check moves on from the key to the
      // missing ID_CTE.
      d->FieldByName("INFORMAR_CTE_NFE")->SetAsInteger(1);
      posta();
      // Cancel drops the line being typed and CancelUpdates any change still held in the cache, so
      // the paper CT-e part below starts with nothing pending.
      d->Cancel();
      d->CancelUpdates();
    });
    Tipo(1);
    Check([&] {
      TQuery* d = ed()->Q_Documentos;
      d->Append();
      d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetAsInteger(4);
      // Four posts for three repairs: passes 0, 1 and 2 are refused for series, date and value,
      // which are then filled, and pass 3 is refused for the document number, which stays empty.
      for (int i = 0; i < 4; ++i) {
        try {
          d->Post();
        } catch (EAbort&) {
        }
        if (i == 0) d->FieldByName("SERIE")->SetAsInteger(1);
        if (i == 1) d->FieldByName("DATA_EMISSAO")->SetAsDateTime(46000);
        if (i == 2) d->FieldByName("VALOR_TOTAL_CARGA")->SetAsInteger(10);
      }
      d->Cancel();
      d->CancelUpdates();
    });
  });
  const std::vector<std::string> esperadas = {
      "ATENÇÃO! É necessário informar o Município Descarregamento, por favor verifique.",
      "ATENÇÃO! É necessário informar a Chave de Acesso, por favor verifique.",
      "ATENÇÃO! É necessário informar uma Chave de Acesso com 44 caracteres, por favor verifique.",
      "ATENÇÃO! É necessário informar o CT-e, por favor verifique.",
      "ATENÇÃO! É necessário informar a Série, por favor verifique.",
      "ATENÇÃO! É necessário informar a Data de Emissão, por favor verifique.",
      "ATENÇÃO! É necessário informar o Valor Total da Mercadoria, por favor verifique.",
      "ATENÇÃO! É necessário informar o Número do Documento, por favor verifique."};
  std::vector<std::string> vistas;
  // Each text is cut from "ATENÇÃO!" onwards to lose the transcript's prefix. The search is
  // case-sensitive, so messages that begin with "Atenção!" are not collected.
  for (const std::string& m : Messages())
    if (m.find("ATENÇÃO!") != std::string::npos) vistas.push_back(m.substr(m.find("ATENÇÃO!")));
  // Comparing the whole lists also catches a check that speaks twice or an extra message between
  // two others.
  EXPECT_EQ(vistas, esperadas);
}

// Tries the repetition in three ways: a CT-e whose NF-e is on the manifest, the same NF-e again,
// and an NF-e whose CT-e is on the manifest. Each has its own message.
TEST_F(DocumentosTest, ALineRepeatingADocumentOfTheManifestIsRefused) {
  // An NF-e line, then the CT-e that carries it, then the same NF-e again.
  Exec(std::string("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
                   "MUNICIPIO_DESCARREGAMENTO_ID, VALOR_TOTAL_CARGA, ID_NOTA_FISCAL) VALUES (95, 1, 3, '") +
       kChaveNfe5003 + "', 2, 10, 5003)");
  Edita(1, [&] {
    Tipo(0);
    auto linha = [&](int tipo, const char* chave, const char* campo, int id) {
      // The values are copied because the action runs long after linha has returned and its
      // parameters are gone.
      Check([=, this] {
        TQuery* d = ed()->Q_Documentos;
        // MODELO_TIPO is the tab index plus one: type 1 is tab 0 and type 3 is tab 2. The page
        // itself was opened by Tipo before.
        ed()->tbcDocumentos->SetTabIndex(tipo == 1 ? 0 : 2);
        ed()->tbcDocumentosChange(ed()->tbcDocumentos);
        d->Append();
        d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetAsInteger(2);
        d->FieldByName("CHAVE_ACESSO")->SetAsString(chave);
        d->FieldByName("VALOR_TOTAL_CARGA")->SetAsInteger(10);
        d->FieldByName(campo)->SetAsInteger(id);
        try {
          d->Post();
        } catch (EAbort&) {
        }
        // After a refused Post the line is still in insert state and needs Cancel. Had the Post
        // gone through, the line would sit in the cache instead, and CancelUpdates would remove it
        // before the next call.
        if (d->State() == dsInsert) d->Cancel();
        d->CancelUpdates();
      });
    };
    linha(1, kChave1004, "ID_CTE", 1004);
    linha(3, kChaveNfe5003, "ID_NOTA_FISCAL", 5003);
  });
  EXPECT_TRUE(Shown(std::string("Atenção! Este CTe contem a NFe Chave ") + kChaveNfe5003 +
                    " e esta por sua vez, ja está vinculada ao MDFe. Por favor, verifique."));
  EXPECT_TRUE(Shown("Atenção! Este documento ja está vinculado ao MDFe. Por favor, verifique."));
  // A CT-e line on the manifest makes its NF-e a repetition too.
  Exec("DELETE FROM NORVA_FIS.MDFE_DOCUMENTO WHERE ID_MDFE_DOCUMENTO = 95");
  Exec(std::string("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
                   "MUNICIPIO_DESCARREGAMENTO_ID, ID_CTE) VALUES (96, 1, 1, '") +
       kChave1004 + "', 3, 1004)");
  Edita(1, [&] {
    Tipo(2);
    Check([&] {
      TQuery* d = ed()->Q_Documentos;
      d->Append();
      d->FieldByName("MUNICIPIO_DESCARREGAMENTO_ID")->SetAsInteger(2);
      d->FieldByName("CHAVE_ACESSO")->SetAsString(kChaveNfe5003);
      d->FieldByName("VALOR_TOTAL_CARGA")->SetAsInteger(10);
      try {
        d->Post();
      } catch (EAbort&) {
      }
      d->Cancel();
    });
  });
  EXPECT_TRUE(Shown(std::string("Atenção! Esta NFe está vinculada ao CTe Chave ") + kChave1004 +
                    " e este por sua vez, ja está vinculado ao MDFe. Por favor, verifique."));
}

// Calls the exit handlers directly after setting the fields, which lets each refusal be caught as
// an exception at the very call that raised it.
TEST_F(DocumentosTest, TheLineEditorsFillFromTheKeyAndRefuseDocumentsThatAreNotAuthorised) {
  Edita(1, [&] {
    Tipo(0);
    Passos("click F_MDFeDetalhe.btnInserirDoc\n");
    Check([&] {
      TDataSet* d = ed()->Q_Documentos;
      // A cancelled CT-e by its key is refused as by its id.
      d->FieldByName("CHAVE_ACESSO")->SetAsString(kChave1003);
      EXPECT_THROW(F_MDFeDetalheDocCte->edtChaveAcessoExit(nullptr), EAbort);
      // A refused key must not leave the id of the refused document behind in the line.
      EXPECT_TRUE(d->FieldByName("ID_CTE")->IsNull());
      d->FieldByName("CHAVE_ACESSO")->SetAsString(kChave1001);
      F_MDFeDetalheDocCte->edtChaveAcessoExit(nullptr);
      // The editor's weight is every cargo quantity; the value is the service's.
      EXPECT_EQ(d->FieldByName("ID_CTE")->AsString() + "/" + d->FieldByName("PESO_TOTAL_CARGA")->AsString() + "/" +
                    d->FieldByName("VALOR_TOTAL_CARGA")->AsString() + "/" +
                    d->FieldByName("MUNICIPIO_DESCARREGAMENTO_NOM")->AsString() + "/" + d->FieldByName("UF")->AsString(),
                "1001/509/1800/ITAJAÍ/SC");
      EXPECT_TRUE(F_MDFeDetalheDocCte->edtCTe->Color() == clWindow);
      EXPECT_TRUE(F_MDFeDetalheDocCte->edtChaveAcesso->ReadOnly());
    });
    // Saves the CT-e line from its own editor; it is the single line the last check of this test
    // finds.
    Passos("click F_MDFeDetalheDocCte.B_Grava\n");
    Tipo(2);
    Passos("click F_MDFeDetalhe.btnInserirDoc\n");
    Check([&] {
      TDataSet* d = ed()->Q_Documentos;
      d->FieldByName("CHAVE_ACESSO")->SetAsString(kChaveNfe5005);
      // NF-e 5005 is refused by its key here and by its id below, which makes the two messages
      // counted at the end.
      EXPECT_THROW(F_MDFeDetalheDocNfe->edtChaveAcessoExit(nullptr), EAbort);
      d->FieldByName("ID_NOTA_FISCAL")->SetAsInteger(5005);
      EXPECT_THROW(F_MDFeDetalheDocNfe->edtNFeExit(nullptr), EAbort);
      d->FieldByName("ID_NOTA_FISCAL")->Clear();
      d->FieldByName("CODIGO_ENTIDADE")->SetAsInteger(99999);
      EXPECT_THROW(F_MDFeDetalheDocNfe->edtDestinatarioExit(nullptr), EAbort);
      d->FieldByName("CODIGO_ENTIDADE")->Clear();
      // An empty recipient is no error: the handler must not raise, and it empties the recipient's
      // id. The message count of one shows that it also stays silent.
      F_MDFeDetalheDocNfe->edtDestinatarioExit(nullptr);
      EXPECT_TRUE(d->FieldByName("DESTINATARIO_ID_ENTIDADE")->IsNull());
      d->Cancel();
    });
    // The line editor has its own window and is closed here, so that the leaving step queued by
    // Edita finds the manifest editor free to close.
    Check([&] { F_MDFeDetalheDocNfe->Close(); });
  });
  EXPECT_EQ(Contagem("CTe inválido ou não cadastrado."), 1);
  EXPECT_EQ(Contagem("NFe inválida ou não cadastrada."), 2);
  EXPECT_EQ(Contagem("Destinatário inválido ou não cadastrado."), 1);
  EXPECT_EQ(Documentos(1), "1001/509/1800/ITAJAÍ");
}

// Switches the rights off and on inside one session, so that the refused and the permitted import
// meet the same record.
TEST_F(DocumentosTest, ImportsAndGroupedDeletionsNeedTheEditorsRights) {
  Edita(1, [&] {
    Tipo(0);
    Check([&] {
      ed()->NO_Insert = true;
      EXPECT_THROW(ed()->IncluiRomaneioViagem(501), EAbort);
      // The right is given back before the second import, which has to succeed to provide lines
      // for the refused deletion.
      ed()->NO_Insert = false;
      ed()->IncluiRomaneioViagem(501);
      ed()->NO_Delete = true;
      ASSERT_TRUE(ed()->Q_Documentos->Locate("ID_CTE", 1001));
      EXPECT_THROW(ed()->btnExcluirDocClick(ed()->btnExcluirDoc), EAbort);
      ed()->NO_Delete = false;
    });
  });
  EXPECT_EQ(Contagem("o usuário não tem direito de gravar esta alteração!"), 2);
  // Each CT-e appears once and both are still there: the refused import left nothing behind and
  // the refused deletion took nothing away.
  EXPECT_EQ(Documentos(1), "1001/2500/25000/ITAJAÍ;1002/1200/12000/JOINVILLE");
}
