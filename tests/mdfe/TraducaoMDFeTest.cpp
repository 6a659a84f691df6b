// The MDF-e list and its base follow the module's language dispatcher.
#include "ui/Backend.h"
#include "EditorMDFeFixture.h"
#include "MDFeFixture.h"
#include "host/U_Datamodule_Library.h"

namespace {

// One text for each kind of place a translation must reach: window title, button, label, grid
// column, hint and a string looked up by key. The values are filled by position, so a new member
// needs the same place in Atuais and in the three constants.
struct Textos {
  std::string tela, novo, motorista, coluna, dica, listagem;
};

// The last text comes from the second translator, siLang_F_EntryGrid5, so one comparison covers
// both translators.
Textos Atuais(TF_MDFe* tela) {
  return {tela->Caption(),           tela->B_Novo->Caption(),
          tela->lblMotorista->Caption(), tela->DBTVEmitente->Caption(),
          tela->b_SelecionarTodos->Hint(), tela->siLang_F_EntryGrid5->GetText("IDS_0")};
}

// The comparison is exact: the blank after "Listagem" belongs to the expected text.
const Textos kPortugues{"Manifesto Eletrônico de Documentos Fiscais - MDFe", "&Novo", "Motorista", "Emitente",
                        "Selecionar Todos", "Listagem "};
const Textos kEspanhol{"Manifiesto Electrónico de Documentos Fiscales - MDFe", "&Nuevo", "Conductor", "Emisor",
                       "Seleccionar Todos", "Listado"};
const Textos kIngles{"Electronic Manifest of Fiscal Documents - MDFe", "&New", "Driver", "Issuer", "Select All",
                     "Report"};

void EsperaTextos(TF_MDFe* tela, const Textos& esperados) {
  const Textos t = Atuais(tela);
  EXPECT_EQ(t.tela, esperados.tela);
  EXPECT_EQ(t.novo, esperados.novo);
  EXPECT_EQ(t.motorista, esperados.motorista);
  EXPECT_EQ(t.coluna, esperados.coluna);
  EXPECT_EQ(t.dica, esperados.dica);
  EXPECT_EQ(t.listagem, esperados.listagem);
}

}  // namespace

TEST_F(MDFeTest, TheOpenListSwitchesWithTheDispatcherAndBack) {
  AbreLista();
  // Both translators must hang on the same dispatcher, or one SetActiveLanguage call would not
  // reach both sets of texts.
  EXPECT_EQ(tela->siLang_F_MDFe->Dispatcher(), DataModule_Library->siLangDispatcher_Main);
  EXPECT_EQ(tela->siLang_F_EntryGrid5->Dispatcher(), DataModule_Library->siLangDispatcher_Main);
  EsperaTextos(tela, kPortugues);
  // The list opens in Portuguese, so each step is a real change, and ending on 1 proves the
  // original texts come back after a translation.
  const std::pair<int, const Textos*> passos[] = {{3, &kIngles}, {2, &kEspanhol}, {1, &kPortugues}};
  for (const auto& [idioma, esperados] : passos) {
    SCOPED_TRACE("language " + std::to_string(idioma));
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(idioma);
    EsperaTextos(tela, *esperados);
  }
}

TEST_F(MDFeTest, AListOpenedLaterTakesTheCurrentLanguage) {
  // The language is set before the list exists, so its texts have to be right on opening, without
  // a switch to trigger them.
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
  AbreLista();
  EsperaTextos(tela, kIngles);
  // The server's Portuguese captions of the situation boxes show in the list's language.
  EXPECT_EQ(tela->ckbAbertos->Caption(), "Being Entered");
  EXPECT_EQ(tela->txtMotorista->Caption(), "<All>");
}

// Under English the editor's base buttons and its own question speak English, caption and
// buttons included; a box of the module's own Portuguese text stays Portuguese throughout.
TEST_F(EditorTest, EachBoxSpeaksOneLanguageAndTheBasesCaptionsFollowTheDispatcher) {
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
  Edita(1, [&] {
    Check([&] {
      EXPECT_EQ(ed()->B_Grava->Caption(), "&Save");
      EXPECT_EQ(ed()->B_Sair->Caption(), "E&xit");
      EXPECT_EQ(ed()->B_Novo->Hint(), "Saves and inserts a record");
    });
    // The answer is queued before the click because the save question opens while the click is
    // still running.
    Passos("type F_MDFeDetalhe.edtCEPFinal 12345-678\n"
           "answer No\n"
           "click F_MDFeDetalhe.B_Sair\n");
  });
  // With the dispatcher back on Portuguese, the "&Yes" and "Cancel" expected below can only come
  // from the language of the question's text.
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
  EXPECT_EQ(Contagem("MESSAGE warning Aviso: Atenção! CEP Não Cadastrado!"), 1) << transcript.str();
  EXPECT_EQ(Contagem("MESSAGE confirmation Confirm: Do you save record?"), 1) << transcript.str();
  EXPECT_EQ(ui::ButtonCaption(mrYes, ui::LanguageOfText("Do you save record?")), "&Yes");
  EXPECT_EQ(ui::ButtonCaption(mrCancel, ui::LanguageOfText("Do you save record?")), "Cancel");
  EXPECT_EQ(ui::ButtonCaption(mrYes, ui::LanguageOfText("Atenção! CEP Não Cadastrado!")), "&Sim");
}
