// The number confirmation before printing on forms and the NFS-e key dialog, driven as a user
// would; the key lands in the stand-in's own NFS-e table through the data source "EdocNFSe".
#include "ui/Forms.h"
#include "NFSeFixture.h"
#include "rtl/SysUtils.h"
#include "edoc/U_eDocSetaChaveNFSe.h"
#include "edoc/U_eDocValidaNumeroNota.h"

namespace {

using NFSeDialogosTest = NFSeTest;

// Rows run against the expected number 124. mrNone marks a refused row: the message is shown and
// the dialog stays open. "124,0" is accepted because the text is compared by its numeric value,
// decimal comma included, and not character by character.
TEST_F(NFSeDialogosTest, TheNumberMustMatchTheExpectedOneAsANumber) {
  const struct {
    const char* digitado;
    TModalResult resultado;
    const char* mensagem;
  } casos[] = {
      {"", mrNone, "MESSAGE error Erro: É necessário informar o número da Nota!"},
      {"125", mrNone,
       "MESSAGE error Erro: O Número de Documento informado (125) não corresponde com a Sequencia correta de "
       "Numeração das Notas (124). Por favor, verifique!"},
      {"124,0", mrOk, nullptr},
      {"124", mrOk, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.digitado);
    auto* f = TCustomForm::Create<TF_eDocValidaNumeroNota>(Application);
    f->v_numero_nota = 124;
    user->QueueScript(std::string("type F_eDocValidaNumeroNota.edNumero ") + caso.digitado +
                      "\nclick F_eDocValidaNumeroNota.SpeedButton2\n");
    // After a refusal the dialog is still modal, so a second click has to close it before
    // ShowModal can return. That is why a refused row ends in mrCancel and not in mrNone.
    if (caso.resultado == mrNone) user->QueueScript("click F_eDocValidaNumeroNota.SpeedButton1\n");
    const TModalResult r = f->ShowModal();
    user->Run();
    EXPECT_EQ(r, caso.resultado == mrNone ? mrCancel : mrOk) << transcript.str();
    if (caso.mensagem) {
      EXPECT_TRUE(Shown(caso.mensagem)) << transcript.str();
    }
    f->Free();
  }
  EXPECT_EQ(TCustomForm::Create<TF_eDocValidaNumeroNota>(Application)->Caption(), "Formulário de Confirmação");
}

class ChaveNFSeTest : public NFSeTest {
 protected:
  // Shows the key dialog for `nfse` and plays `script` in it (closed at the end when still open).
  void Aplica(const std::string& nfse, const std::string& script) {
    auto* f = TCustomForm::Create<TF_eDocSetaChaveNFSe>(Application);
    f->edNFSe->SetText(nfse);
    user->QueueScript(script);
    // A refused key leaves the dialog open, and ShowModal would then not return. The script may
    // also have closed it already, hence the test of Showing; the captured pointer is still valid
    // because Free comes after Run.
    user->QueueAction(
        [f] {
          if (f->Showing()) f->Close();
        },
        "close the dialog when still open");
    f->ShowModal();
    user->Run();
    f->Free();
  }
  // Takes the first NFS-e with that number, whatever its series. When there is none the test is
  // marked as failed and an empty document comes back, so the caller's comparisons still run.
  manager_edoc::Document NFSe(const std::string& nrps) {
    for (const auto& d : server->documents())
      if (d.kind == manager_edoc::Kind::NFSe && d.numero == nrps) return d;
    ADD_FAILURE() << "no NFS-e " << nrps;
    return {};
  }
};

TEST_F(ChaveNFSeTest, AKeyOfEightCharactersLandsOnTheRejectedNFSeOfThatNumber) {
  GravaNFSeManager("123", "1", "REJEITADA", "5001");
  GravaNFSeManager("124", "1", "REJEITADA", "5002");
  // Eight characters, hyphen included, are enough. The key is typed in lower case and expected in
  // upper case.
  Aplica("123", "type F_eDocSetaChaveNFSe.edChave abcd-xyz\nclick F_eDocSetaChaveNFSe.B_OK\n");
  EXPECT_TRUE(Shown("MESSAGE none NORVA: Ok, chave aplicada!")) << transcript.str();
  const manager_edoc::Document d = NFSe("123");
  EXPECT_EQ(d.protocolo, "ABCD-XYZ_" + FormatDateTime("dd/mm/yyyy", Date()) + " 00:00:00_1_2705101");
  EXPECT_EQ(d.situacao, "ENVIADA");
  EXPECT_EQ(d.nnota, "123");
  EXPECT_EQ(d.dt_autorizacao, FormatDateTime("yyyy-mm-dd", Date()) + " 00:00:00");
  // The neighbour was rejected too, so only the number can have kept it out of the update.
  EXPECT_EQ(NFSe("124").situacao, "REJEITADA");
}

// The three cases run on the same rejected NFS-e: a key of seven characters, a missing number, and
// an acceptable key left with Cancel. The two refusals show one message each and Cancel shows
// none, hence the count of 2.
TEST_F(ChaveNFSeTest, AShortKeyOrNoNumberIsRefusedAndCancelChangesNothing) {
  GravaNFSeManager("123", "1", "REJEITADA", "5001");
  const struct {
    const char* nfse;
    const char* script;
  } casos[] = {
      {"123", "type F_eDocSetaChaveNFSe.edChave ABCD-XY\nclick F_eDocSetaChaveNFSe.B_OK\n"},
      {"", "type F_eDocSetaChaveNFSe.edChave ABCD-XYZW\nclick F_eDocSetaChaveNFSe.B_OK\n"},
      {"123", "type F_eDocSetaChaveNFSe.edChave ABCD-XYZW\nclick F_eDocSetaChaveNFSe.B_Cancela\n"},
  };
  for (const auto& caso : casos) Aplica(caso.nfse, caso.script);
  EXPECT_EQ(Messages().size(), 2u) << transcript.str();
  EXPECT_TRUE(Shown("MESSAGE none NORVA: Informe a chave!")) << transcript.str();
  EXPECT_EQ(NFSe("123").situacao, "REJEITADA");
  EXPECT_EQ(NFSe("123").protocolo, "");
}

TEST_F(ChaveNFSeTest, AKeyForANumberThatIsNotRejectedSaysSoAndKeepsTheDialogOpen) {
  GravaNFSeManager("123", "1", "AUTORIZADA", "5001");
  bool aindaAberto = false;
  auto* f = TCustomForm::Create<TF_eDocSetaChaveNFSe>(Application);
  f->edNFSe->SetText("123");
  user->QueueScript("type F_eDocSetaChaveNFSe.edChave ABCD-XYZW\nclick F_eDocSetaChaveNFSe.B_OK\n");
  // Aplica is not used here because the state between OK and Cancel has to be read. This step runs
  // inside ShowModal, while f is not yet freed.
  user->QueueAction([&] { aindaAberto = f->Showing(); }, "look at the dialog");
  user->QueueScript("click F_eDocSetaChaveNFSe.B_Cancela\n");
  f->ShowModal();
  user->Run();
  f->Free();
  EXPECT_TRUE(aindaAberto);
  EXPECT_TRUE(Shown("MESSAGE none NORVA: Nenhuma NFS-e rejeitada com o número 123 foi "
                    "encontrada! A chave não foi aplicada."))
      << transcript.str();
  EXPECT_FALSE(Shown("Ok, chave aplicada!"));
  EXPECT_EQ(NFSe("123").protocolo, "");
}

}  // namespace
