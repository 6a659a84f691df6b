/*
 * Plays a test's steps against the modal editor and reads back what they left. Edita runs the
 * script first, which only fills the user's queue, adds a leaving step and then presses the list's
 * button; that click works off the queue inside the editor's modal loop. So queued actions run
 * while Edita is on the stack and may capture the test's locals by reference.
 */
#include "EditorMDFeFixture.h"

#include "db/DBDatabase.h"

void EditorTest::SetUp() {
  MDFeTest::SetUp();
  AbreLista();
}

void EditorTest::Edita(int id, const std::function<void()>& script) {
  script();
  user->QueueAction(
      [] {
        if (F_MDFeDetalhe && F_MDFeDetalhe->Visible()) {
          // Cancelling first keeps unsaved changes from standing in the way of the close.
          if (F_MDFe->MainTable->State() == dsEdit || F_MDFe->MainTable->State() == dsInsert)
            F_MDFe->MainTable->Cancel();
          F_MDFeDetalhe->Close();
        }
      },
      "leave the editor");
  if (id != 0) {
    ASSERT_TRUE(tela->MainTable->Locate("ID_MDFE", id)) << id;
  }
  try {
    user->Step(id == 0 ? "click F_MDFe.B_Novo" : "click F_MDFe.B_Altera");
    // What the script left when it closed the editor itself (the leaving step at least).
    user->Run();
  } catch (...) {
    ADD_FAILURE() << transcript.str();
    throw;
  }
}

void EditorTest::Descarta() {
  Check([] {
    F_MDFe->MainTable->Cancel();
    F_MDFeDetalhe->Close();
  });
}

std::string EditorTest::Campo(const std::string& nome) const {
  TField* f = F_MDFe->MainTable->FieldByName(nome);
  // Null and empty text read the same here.
  return f->IsNull() ? std::string() : f->AsString();
}

int EditorTest::Contagem(const std::string& texto) const {
  int n = 0;
  for (const std::string& m : user->Messages())
    if (m.find(texto) != std::string::npos) ++n;
  return n;
}

std::string EditorTest::Linhas(const std::string& sql) {
  std::string r;
  auto cursor = session->Execute(sql);
  bool primeira = true;
  while (cursor && cursor->Next()) {
    // A null still takes its place between the separators.
    r += (primeira ? "" : ";") + (cursor->Get(0).IsNull() ? std::string() : cursor->Get(0).text);
    primeira = false;
  }
  return r;
}
