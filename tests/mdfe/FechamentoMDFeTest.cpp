// Opening a manifest and closing it without typing anything asks nothing.
#include "EditorMDFeFixture.h"

TEST_F(EditorTest, AnUntouchedManifestClosesWithoutTheSaveQuestion) {
  std::vector<int> ids = Listados();
  ASSERT_FALSE(ids.empty());
  for (int id : ids) {
    std::string mudados;
    Edita(id, [&] {
      Check([&] {
        // Looking at the vehicles and the documents changes nothing either.
        for (TTabSheet* aba : {ed()->tabTransporte, ed()->tabDocumentos, ed()->tabDados}) {
          ed()->pgcPrincipal->SetActivePage(aba);
          ed()->pgcPrincipalChange(ed()->pgcPrincipal);
        }
        TQuery* t = F_MDFe->MainTable;
        if (t->State() == dsEdit)
          for (int i = 0; i < t->FieldCount(); ++i)
            if (VarToStr(t->Fields(i)->NewValue()) != VarToStr(t->Fields(i)->OldValue()))
              mudados += t->Fields(i)->FieldName() + "=" + VarToStr(t->Fields(i)->OldValue()) + "->" +
                         VarToStr(t->Fields(i)->NewValue()) + " ";
        F_MDFeDetalhe->Close();
      });
    });
    EXPECT_EQ(mudados, "") << id;
    EXPECT_EQ(Contagem("Dados alterados"), 0) << id << "\n" << transcript.str();
  }
}
