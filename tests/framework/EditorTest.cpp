// The record-editor base over a caller's cached-updates query on a real table: the close
// question, saving, deleting, the read-only mode and the view-only call.
#include "ui/Dialogs.h"
#include "db/Field.h"
#include "Telas.h"

namespace {

// Three people are loaded into q, whose changes stay in its cache until they are applied through
// upd. The tests compare that cache with the table, which Nome reads directly.
class Editor : public Ambiente {
 protected:
  void SetUp() override {
    Ambiente::SetUp();
    // Needs the session and the connection, so the base SetUp has to run before it.
    CriaTabelaPessoa(*this, *sessao, 3);
    q = ConsultaPessoa();
    upd = new TUpdateSQL(nullptr);
    AtualizacaoPessoa(upd);
    q->SetCachedUpdates(true);
    q->SetUpdateObject(upd);
    q->Open();
    e = TCustomForm::Create<TF_TesteEditor>(Application);
    e->Liga(q);
  }
  void TearDown() override {
    // The editor is linked to q, so it is freed before q, and all of them go before the
    // connection. The null test covers a SetUp that stopped before creating the editor.
    if (e) e->Free();
    delete q;
    delete upd;
    Ambiente::TearDown();
  }
  std::string Nome(int id) {
    std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(id)}};
    auto c = sessao->Execute("SELECT NOME FROM NORVA.TESTE_PESSOA WHERE ID = :ID", b);
    return c->Next() ? (c->Get(0).IsNull() ? "<null>" : c->Get(0).text) : "<none>";
  }
  TQuery* q = nullptr;
  TUpdateSQL* upd = nullptr;
  TF_TesteEditor* e = nullptr;
};

}  // namespace

TEST_F(Editor, ClosingUnchangedAsksNothing) {
  // Steps are queued before the call, because AlteraRegistro returns only after the editor has
  // closed.
  Roteiro("key F_TesteEditor Esc");
  e->AlteraRegistro(q);
  EXPECT_TRUE(user->Messages().empty()) << Mensagens();
  EXPECT_EQ(q->State(), dsBrowse);
}

TEST_F(Editor, EscAfterAChangeAsksAndCancelKeepsTheEditorOpen) {
  std::string aberto;
  Roteiro(R"(
    type F_TesteEditor.DBEdit_Nome Ana Maria
    answer Cancel
    key F_TesteEditor Esc
  )");
  // Runs inside the modal loop, between the cancelled Esc and the second one, the only moment when
  // the editor can be seen still open with the typed text.
  user->QueueAction(
      [&] {
        aberto = e->Showing() ? "open" : "closed";
        EXPECT_EQ(e->DBEdit_Nome->Text(), "Ana Maria");
      },
      "still open");
  Roteiro(R"(
    answer No
    key F_TesteEditor Esc
  )");
  e->AlteraRegistro(q);
  EXPECT_EQ(aberto, "open");
  auto mensagens = user->Messages();
  // One question for each Esc: the first is answered Cancel, the second No.
  ASSERT_EQ(mensagens.size(), 2u) << Mensagens();
  EXPECT_NE(mensagens[0].find("Dados alterados. Deseja gravar o registro?"), std::string::npos);
  // Answering No drops the change on both sides, in the table and in the current record of q.
  EXPECT_EQ(Nome(1), "Pessoa 1");
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Pessoa 1");
}

TEST_F(Editor, YesSavesThroughTheUpdateObjectAndCommits) {
  Roteiro(R"(
    type F_TesteEditor.DBEdit_Nome Ana Maria
    answer Yes
    key F_TesteEditor Esc
  )");
  e->AlteraRegistro(q);
  EXPECT_EQ(Nome(1), "Ana Maria");
  // An empty cache and no open transaction show that the save was carried through to the end.
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(Editor, GravaSavesAndCloses) {
  int commits = 0;
  // The hook gets 0 for a save and runs while the transaction is still open, so work done in it
  // belongs to the same transaction.
  e->OnCommit = [&](int tipo) {
    EXPECT_EQ(tipo, 0);
    EXPECT_TRUE(database->InTransaction());
    ++commits;
  };
  Roteiro(R"(
    type F_TesteEditor.DBEdit_Nome Novo nome
    click F_TesteEditor.B_Grava
  )");
  e->AlteraRegistro(q);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(Nome(1), "Novo nome");
  EXPECT_FALSE(e->Showing());
}

TEST_F(Editor, NovoWhoseSaveFailsKeepsTheRecordInEditAndInsertsNothing) {
  // The new record repeats the key of an existing one: the insert fails on the server.
  Roteiro(R"(
    type F_TesteEditor.DBEdit_Nome Repetido
  )");
  // The key is set through the field, once the insert has begun. Record 2 already exists, so the
  // primary key refuses the row.
  user->QueueAction([&] { q->FieldByName("ID")->SetAsInteger(2); }, "duplicate key");
  Roteiro("click F_TesteEditor.B_Novo");
  TDataSetState estado = dsInactive;
  // Taken after the failed save and before Esc discards the record; after the call returns it
  // would be too late.
  user->QueueAction([&] { estado = q->State(); }, "state");
  Roteiro(R"(
    answer No
    key F_TesteEditor Esc
  )");
  e->NovoRegistro(q);
  EXPECT_TRUE(estado == dsInsert || estado == dsEdit);
  EXPECT_NE(Mensagens().find("ORA-00001"), std::string::npos) << Mensagens();
  EXPECT_EQ(Nome(2), "Pessoa 2");
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(Editor, DeleteAsksOrTakesTheGivenAnswer) {
  struct Caso {
    bool pergunta;
    int retorno;
    const char* resposta;
    bool apagou;
  } casos[] = {{false, mrNo, "", false}, {true, mrYes, "No", false}, {false, mrYes, "", true}};
  for (const Caso& c : casos) {
    // The first two cases delete nothing, so each of the three works on record 1.
    q->First();
    int id = q->FieldByName("ID")->AsInteger();
    if (*c.resposta) user->QueueAnswer(ui::ButtonFromName(c.resposta));
    e->ExcluiRegistro(q, c.pergunta, c.retorno);
    EXPECT_EQ(Nome(id) == "<none>", c.apagou) << c.pergunta << " " << c.retorno;
  }
}

TEST_F(Editor, AFailedDeleteKeepsTheCallersOtherPendingChanges) {
  Executa(
      "CREATE TABLE NORVA.TESTE_FILHO (ID NUMBER(5), PESSOA NUMBER(5), CONSTRAINT FK_TESTE_FILHO FOREIGN KEY (PESSOA) "
      "REFERENCES NORVA.TESTE_PESSOA (ID))");
  // The child row points at record 3, so the foreign key makes the server refuse its deletion.
  Executa("INSERT INTO NORVA.TESTE_FILHO (ID, PESSOA) VALUES (1, 3)");
  // The caller changed record 1 in its cache and now deletes record 3, which has a child row.
  q->First();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Alterada");
  // Post only moves the change into the cache; the table still has the old name.
  q->Post();
  q->Last();
  // The error must reach the caller, and the checks after it need the transaction already undone.
  EXPECT_THROW(e->ExcluiRegistro(q, false, mrYes), Exception);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_TRUE(q->UpdatesPending());
  q->First();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Alterada");
  // Three again: the record whose deletion failed is back in the dataset.
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(Nome(3), "Pessoa 3");
  // The pending change can still be saved.
  q->ApplyUpdates();
  q->CommitUpdates();
  EXPECT_EQ(Nome(1), "Alterada");
}

TEST_F(Editor, ReadOnlyModeDisablesButtonsAndASecondRunDoesNotLockThem) {
  // Only updating is denied, which is enough to make AlteraRegistro open the editor read-only.
  Direitos(0, 1, 0);
  // Each flag starts as the opposite of what the first run expects, so an observer that never ran
  // makes the test fail.
  bool grava = true, novo = true, sair = false, gravaMenu = true, gradeSo = false;
  auto observa = [&] {
    grava = e->B_Grava->Enabled();
    novo = e->B_Novo->Enabled();
    sair = e->B_Sair->Enabled();
    gravaMenu = e->Grava1->Enabled();
    gradeSo = e->DBGrid1->ReadOnly();
  };
  // The second pass starts from controls the first one has already disabled. If their state at
  // that point were kept as the normal one, the last part, with the rights restored, would find
  // them still locked.
  for (int vez = 0; vez < 2; ++vez) {
    user->QueueAction(observa, "observe");
    Roteiro(R"(
      type F_TesteEditor.DBEdit_Nome Outro
      key F_TesteEditor Esc
    )");
    e->AlteraRegistro(q);
    EXPECT_FALSE(grava);
    EXPECT_FALSE(novo);
    EXPECT_TRUE(sair);
    EXPECT_FALSE(gravaMenu);
    EXPECT_TRUE(gradeSo);
    // The typing changed nothing, so Esc closes without the question about altered data.
    EXPECT_TRUE(user->Messages().empty()) << Mensagens();
  }
  Direitos(0, 0, 0);
  user->QueueAction(observa, "observe");
  Roteiro("key F_TesteEditor Esc");
  // With no right denied, the same editor must come back fully enabled, this time through an
  // insert.
  e->NovoRegistro(q);
  EXPECT_TRUE(grava);
  EXPECT_TRUE(novo);
  EXPECT_TRUE(gravaMenu);
  EXPECT_FALSE(gradeSo);
  EXPECT_EQ(Nome(1), "Pessoa 1");
}

TEST_F(Editor, ConsultaDisablesSavingOnlyWhileShown) {
  bool grava = true;
  // The button is read while the editor is open, since ConsultaRegistro has enabled it again by
  // the time it returns.
  user->QueueAction([&] { grava = e->B_Grava->Enabled(); }, "observe");
  Roteiro("key F_TesteEditor Esc");
  e->ConsultaRegistro(q);
  EXPECT_FALSE(grava);
  EXPECT_TRUE(e->B_Grava->Enabled());
  EXPECT_TRUE(e->Novo1->Enabled());
}

TEST_F(Editor, SavingRunsTheFocusedEditsExitValidationWithTheTypedValue) {
  std::vector<std::string> vistos;
  // Reads the field and not the edit's text, so it also checks that the typed value reached the
  // dataset before the handler ran. For "X" it warns and calls Abort, whose silent exception stops
  // the save without a second message.
  e->DBEdit_Nome->OnExit = [&](TObject* Sender) {
    EXPECT_EQ(Sender, e->DBEdit_Nome);
    vistos.push_back(q->FieldByName("NOME")->AsString());
    if (q->FieldByName("NOME")->AsString() == "X") {
      MessageDlg("Nome inválido", mtWarning, {mbOK}, 0);
      Abort();
    }
  };
  // Sets the text with the focus left in the edit, so the exit validation has to be triggered by
  // the save itself. The text is captured by copy, because the action runs after this lambda has
  // returned.
  auto digita = [&](const std::string& texto) {
    user->QueueAction(
        [&, texto] {
          e->SetActiveControl(e->DBEdit_Nome);
          e->DBEdit_Nome->SetText(texto);
        },
        "type without leaving");
  };
  digita("X");
  Roteiro("click F_TesteEditor.B_Grava");
  TWinControl* foco = nullptr;
  // Runs between the refused save and the new text, to see that the focus stayed on the edit.
  user->QueueAction([&] { foco = e->ActiveControl(); }, "focus");
  digita("Bom nome");
  Roteiro("click F_TesteEditor.B_Grava");
  e->AlteraRegistro(q);
  // Exactly one validation for each save: a handler run twice would repeat a value here.
  EXPECT_EQ(vistos, (std::vector<std::string>{"X", "Bom nome"}));
  EXPECT_EQ(foco, e->DBEdit_Nome);
  EXPECT_NE(Mensagens().find("Nome inválido"), std::string::npos);
  EXPECT_EQ(Nome(1), "Bom nome");
  // The edit has its exit handler back.
  EXPECT_TRUE(static_cast<bool>(e->DBEdit_Nome->OnExit));
}

TEST_F(Editor, DeletingWhileOtherChangesWaitSavesThemAll) {
  q->First();
  q->Edit();
  q->FieldByName("NOME")->SetAsString("Alterada");
  q->Post();
  // Moves to record 2, the one to be deleted, while the change to record 1 waits in the cache.
  q->Next();
  int commits = 0;
  e->OnCommit = [&](int tipo) {
    // A deletion reports 1 to the hook, where a save reports 0.
    EXPECT_EQ(tipo, 1);
    ++commits;
  };
  e->ExcluiRegistro(q, false, mrYes);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(Nome(2), "<none>");
  EXPECT_EQ(Nome(1), "Alterada");
  EXPECT_FALSE(q->UpdatesPending());
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_FALSE(database->InTransaction());
}

// Deleting an untouched record, one the caller edited in its cache or one it inserted there, while
// another change of the caller waits: a failure (in the commit hook or on the server) leaves the
// cache as it was, a success saves everything.
TEST_F(Editor, DeleteOfEachKindOfRecordKeepsOrSavesTheOtherChanges) {
  Executa(
      "CREATE TABLE NORVA.TESTE_FILHO (ID NUMBER(5), PESSOA NUMBER(5), CONSTRAINT FK_TESTE_FILHO FOREIGN KEY (PESSOA) "
      "REFERENCES NORVA.TESTE_PESSOA (ID))");
  enum Alvo { Intocado, Editado, Inserido };
  enum Falha { Nenhuma, Gancho, Filho };
  // Inserido has no Filho case: the child row refers to record 3, while the inserted record is
  // number 4 and exists only in the cache.
  struct Caso {
    Alvo alvo;
    Falha falha;
  } casos[] = {{Intocado, Nenhuma}, {Intocado, Gancho}, {Intocado, Filho}, {Editado, Nenhuma},
               {Editado, Gancho},   {Editado, Filho},   {Inserido, Nenhuma}, {Inserido, Gancho}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "alvo " << c.alvo << " falha " << c.falha);
    // Child rows go first, or the foreign key would refuse to clear the parent table.
    Executa("DELETE FROM NORVA.TESTE_FILHO");
    Executa("DELETE FROM NORVA.TESTE_PESSOA");
    for (int i = 1; i <= 3; ++i)
      Executa("INSERT INTO NORVA.TESTE_PESSOA (ID, NOME) VALUES (" + std::to_string(i) + ", 'Pessoa " +
              std::to_string(i) + "')");
    if (c.falha == Filho) Executa("INSERT INTO NORVA.TESTE_FILHO (ID, PESSOA) VALUES (1, 3)");
    // Reloads the three fresh rows, so that each case starts without what the last one left in q.
    q->Refresh();
    q->First();
    q->Edit();
    q->FieldByName("NOME")->SetAsString("Alterada");
    q->Post();
    const int id = c.alvo == Inserido ? 4 : 3;
    const std::string nome = c.alvo == Intocado ? "Pessoa 3" : c.alvo == Editado ? "Editada" : "Nova";
    if (c.alvo == Inserido) {
      q->Append();
      q->FieldByName("ID")->SetAsInteger(4);
    } else {
      q->Locate("ID", Variant(3));
    }
    if (c.alvo != Intocado) {
      // After Append the dataset is already inserting and Edit leaves it so; the name goes into
      // the same new record.
      q->Edit();
      q->FieldByName("NOME")->SetAsString(nome);
      q->Post();
    }
    // Kept from before the deletion, because a failed one must restore the record's status too:
    // untouched, modified or inserted.
    const TUpdateStatus status = q->UpdateStatus();
    e->OnCommit = [&](int) {
      if (c.falha == Gancho) throw Exception("falhou");
    };

    if (c.falha == Nenhuma) {
      e->ExcluiRegistro(q, false, mrYes);
      EXPECT_FALSE(q->UpdatesPending());
      EXPECT_FALSE(q->Locate("ID", Variant(id)));
      EXPECT_EQ(Nome(id), "<none>");
      EXPECT_EQ(Nome(1), "Alterada");
      // Deleting the inserted record 4 must leave record 3 alone; in the other cases record 3 is
      // the one deleted.
      EXPECT_EQ(Nome(3), c.alvo == Inserido ? "Pessoa 3" : "<none>");
      EXPECT_FALSE(database->InTransaction());
      continue;
    }
    EXPECT_THROW(e->ExcluiRegistro(q, false, mrYes), Exception);
    EXPECT_FALSE(database->InTransaction());
    // Record 1 was waiting in the same cache, so its change must not be left in the table either
    // when the deletion fails.
    EXPECT_EQ(Nome(1), "Pessoa 1");
    EXPECT_EQ(Nome(3), "Pessoa 3");
    EXPECT_EQ(Nome(4), "<none>");
    // The record is back as the caller left it, current, and the other change still waits.
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), id);
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), nome);
    EXPECT_EQ(q->UpdateStatus(), status);
    // The inserted record counts while it is only cached: three rows plus one make four.
    EXPECT_EQ(q->RecordCount(), c.alvo == Inserido ? 4 : 3);
    q->First();
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Alterada");
    // Everything can still be saved.
    Executa("DELETE FROM NORVA.TESTE_FILHO");
    e->OnCommit = [](int) {};
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(Nome(1), "Alterada");
    EXPECT_EQ(Nome(id), nome);
  }
}
