// The number-range voiding dialogs of NF-e, NFS-e and CT-e, driven as a user would, against the
// Manager eDoc stand-in over loopback.
#include <functional>
#include <utility>

#include "ui/Dialogs.h"
#include "EdocFixture.h"
#include "ui/Forms.h"
#include "edoc/U_Inutilizacao_CTe.h"
#include "edoc/U_Inutilizacao_eDoc.h"

namespace {

class InutilizacaoTest : public EdocTest {
 protected:
  // The dialogs are freed before the base fixture is torn down, and the globals are cleared so
  // that they do not point at freed forms. A test that frees a dialog itself must also null the
  // member, or it would be freed twice.
  void TearDown() override {
    if (nfe) nfe->Free();
    if (cte) cte->Free();
    F_Inutilizacao_eDoc = nullptr;
    F_Inutilizacao_CTe = nullptr;
    EdocTest::TearDown();
  }

  // Shows the NF-e (or NFS-e) dialog and runs the script inside it; the dialog closes at the end.
  // `antes` runs while the dialog still shows, after the script.
  void VoidNFe(const std::string& script, double tipo = 0, std::function<void()> antes = {}) {
    // The fixture's pointer and the program's global name the same form. The type is set before
    // the dialog shows: 0 is NF-e, 1 is NFS-e.
    nfe = F_Inutilizacao_eDoc = TCustomForm::Create<TF_Inutilizacao_eDoc>(Application);
    nfe->setarTipoInutilizacao(tipo);
    Run(nfe, script, antes);
  }
  void VoidCTe(const std::string& script, std::function<void()> antes = {}) {
    cte = F_Inutilizacao_CTe = TCustomForm::Create<TF_Inutilizacao_CTe>(Application);
    Run(cte, script, antes);
  }
  void Run(TCustomForm* f, const std::string& script, std::function<void()> antes = {}) {
    RodaModal(f, script, std::move(antes));
  }
  static std::string Range(const std::string& form, const std::string& serie, const std::string& ini,
                           const std::string& fim, const std::string& motivo) {
    // The answer comes before the click because the confirmation appears while the click on
    // B_Grava is being handled. The reason runs to the end of its line, so it may contain spaces
    // but no line break.
    return "type " + form + ".edtSerie " + serie + "\ntype " + form + ".edtFaixaInicial " + ini + "\ntype " + form +
           ".edtFaixaFinal " + fim + "\ntype " + form + ".edtMotivo " + motivo + "\nanswer Yes\nclick " + form +
           ".B_Grava";
  }

  // Null means there is nothing for TearDown to free.
  TF_Inutilizacao_eDoc* nfe = nullptr;
  TF_Inutilizacao_CTe* cte = nullptr;
};

// 27 characters, well over the minimum length, with accents that must survive the request and the
// database.
const char* const kMotivo = "Numeração pulada na emissão";

TEST_F(InutilizacaoTest, NFeRangeIsVoidedAtTheManagerAndStoredWithItsProtocol) {
  bool entradaLimpa = false;
  // Read while the dialog shows, since closing drops the pending row. Insert state with an empty
  // SERIE means that the typed range was saved and a new row begun.
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "600", "605", kMotivo), 0, [&] {
    entradaLimpa = nfe->Q_inutilizacaoEdoc->State() == dsInsert && nfe->Q_inutilizacaoEdoc->FieldByName("SERIE")->IsNull();
  });
  EXPECT_TRUE(Shown("MESSAGE confirmation Inutilização: Deseja realmente Inutilizar essa faixa de numeração?"))
      << transcript.str();
  // An ASSERT, because the next line takes the first element.
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  const manager_edoc::Voiding v = server->voidings()[0];
  EXPECT_EQ(v.kind, manager_edoc::Kind::NFe);
  EXPECT_EQ(v.cnpj, kCnpjEmpresa1);
  EXPECT_EQ(v.serie, "1");
  EXPECT_EQ(v.inicio, 600);
  EXPECT_EQ(v.fim, 605);
  EXPECT_EQ(v.justificativa, kMotivo);
  // The two-digit year comes from the database clock, not from that of the machine running the
  // test.
  EXPECT_EQ(v.ano, Scalar("SELECT TO_NUMBER(TO_CHAR(SYSDATE, 'YY')) FROM DUAL"));
  EXPECT_TRUE(Shown("MESSAGE information Inutilização: 102 Inutilização de número homologado")) << transcript.str();
  EXPECT_EQ(TF_Inutilizacao_eDoc::protocolo(), v.protocolo);
  // Joining the columns into one text compares the whole row at once, including the protocol the
  // server gave out.
  EXPECT_EQ(Scalar("SELECT SERIE || ';' || NUMERO_INICIAL || ';' || NUMERO_FINAL || ';' || MOTIVO || ';' || "
                   "CODIGO_EMPRESA || ';' || NUMERO_PROTOCOLO || ';' || INDICADOR_OPERACAO || ';' || USUARIO_CRIACAO "
                   "FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 600"),
            "1;600;605;" + std::string(kMotivo) + ";1;" + v.protocolo + ";1;NORVA");
  // The history shows it first, and a fresh entry row waits for the next range.
  EXPECT_EQ(nfe->Q_Historico->FieldByName("NUMERO_PROTOCOLO")->AsString(), v.protocolo);
  // The demo's own range and the one just voided.
  EXPECT_EQ(nfe->Q_Historico->RecordCount(), 2);
  EXPECT_TRUE(entradaLimpa);
}

TEST_F(InutilizacaoTest, EntryChecksStopBeforeAnyRequest) {
  struct Caso {
    const char* serie;
    const char* ini;
    const char* fim;
    const char* motivo;
    const char* mensagem;
  };
  // Each case breaks one rule and keeps the other inputs valid, so its message can only come from
  // that rule. The last reason has 14 characters but 16 bytes in UTF-8, so a check that counted
  // bytes would let it through.
  const Caso casos[] = {
      {"1", "", "5", "Numeração pulada", "MESSAGE error Inutilização: O Campo faixa inicial deve ser preenchido!"},
      {"1", "5", "", "Numeração pulada", "MESSAGE error Inutilização: O Campo faixa final deve ser preenchido!"},
      {"", "5", "6", "Numeração pulada", "MESSAGE error Inutilização: O Campo Série deve ser preenchido!"},
      {"1", "7", "6", "Numeração pulada",
       "MESSAGE warning Inutilização: O campo faixa inicial não pode ser maior que o campo faixa final!"},
      {"1", "5", "6", "Numeração pula",
       "MESSAGE error Inutilização: O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"},
  };
  for (const Caso& c : casos) {
    VoidNFe(Range("F_Inutilizacao_eDoc", c.serie, c.ini, c.fim, c.motivo));
    EXPECT_TRUE(Shown(c.mensagem)) << c.mensagem << "\n" << transcript.str();
    // The next round creates a new dialog, so this one is freed now and its pointer nulled in case
    // no other follows.
    nfe->Free();
    nfe = nullptr;
  }
  EXPECT_TRUE(server->voidings().empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INUTILIZACAO_NFE"), "1") << "the demo's range only";
  // Exactly 15 characters (accents counted as one) pass, and a single number is a range.
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "610", "610", "Numeração falha"));
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  // Start and end are equal here: only a start greater than the end is refused, as with 7 and 6
  // above.
  EXPECT_EQ(server->voidings()[0].inicio, 610);
  EXPECT_EQ(server->voidings()[0].fim, 610);
}

TEST_F(InutilizacaoTest, ClosingDropsARangeThatWasNotVoided) {
  // The script never clicks B_Grava, so the dialog closes with the row still pending. The Yes is
  // there on purpose: if closing did ask whether to save, the answer would store the row and the
  // counts below would show it.
  VoidNFe("type F_Inutilizacao_eDoc.edtSerie 1\ntype F_Inutilizacao_eDoc.edtFaixaInicial 650\n"
          "type F_Inutilizacao_eDoc.edtFaixaFinal 651\ntype F_Inutilizacao_eDoc.edtMotivo " + std::string(kMotivo) +
          "\nanswer Yes");
  VoidCTe("type F_Inutilizacao_CTe.edtSerie 1\ntype F_Inutilizacao_CTe.edtFaixaInicial 650\nanswer Yes");
  EXPECT_FALSE(Shown("Deseja gravar o registro?")) << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INUTILIZACAO_NFE"), "1") << "the demo's range only";
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.CTE_INUTILIZACAO"), "1") << "the demo's range only";
  EXPECT_TRUE(server->voidings().empty());
}

TEST_F(InutilizacaoTest, ReasonIsSentAsItsOwnEncodedField) {
  // Sent unencoded, this text would split at each ampersand and pass as extra CNPJ and Serie
  // fields. The checks on cnpj and serie show that the real values still arrive.
  const std::string motivo = "Falha & CNPJ=99999999000199&Serie=9";
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "620", "621", motivo));
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  EXPECT_EQ(server->voidings()[0].justificativa, motivo);
  EXPECT_EQ(server->voidings()[0].cnpj, kCnpjEmpresa1);
  EXPECT_EQ(server->voidings()[0].serie, "1");
}

TEST_F(InutilizacaoTest, RefusedAnswersStoreNothingAndSayWhy) {
  // The refusal carries 102, the code of a successful voiding, so the dialog has to notice the
  // rejection text and not rely on the code alone.
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::Reject;
  s.cstat = 102;
  s.text = "rejeicao: Inutilização em duplicidade";
  server->add_scenario(s);
  // Copied out inside the callback because the typed row is gone once the dialog has closed.
  int digitado = 0;
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "630", "631", kMotivo), 0,
          [&] { digitado = nfe->Q_inutilizacaoEdoc->FieldByName("NUMERO_INICIAL")->AsInteger(); });
  // The carriage return separates the dialog's own sentence from the server's answer. The answer
  // begins with a bar because its protocol part is empty.
  EXPECT_TRUE(Shown("MESSAGE error Inutilização: Problemas ao inutilizar faixa de numeração!\r|102|rejeicao: "
                    "Inutilização em duplicidade"))
      << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 630"), "0");
  EXPECT_EQ(digitado, 630) << "the row stays as typed";
  nfe->Free();
  nfe = nullptr;

  // The range overlaps the one voided by the server itself: 256, no 102.
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "640", "645", kMotivo));
  // The two ranges share only the number 645, which is enough for a refusal.
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "645", "650", kMotivo));
  EXPECT_TRUE(Shown("Problemas ao inutilizar faixa de numeração!\r|256|Rejeição: Uma numeração da faixa já está "
                    "inutilizada na base de dados da SEFAZ"))
      << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 645"), "0");

  // No server at all.
  nfe->Free();
  nfe = nullptr;
  server.reset();
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "660", "661", kMotivo));
  // Matched only up to the carriage return, because the text after it describes the connection
  // failure and can vary.
  EXPECT_TRUE(Shown("MESSAGE error Inutilização: Problemas ao inutilizar faixa de numeração!\r")) << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 660"), "0");
}

TEST_F(InutilizacaoTest, AnswerCheckAndProtocolOfAnAcceptedAnswer) {
  struct Caso {
    const char* resposta;
    const char* delimitador;
    const char* erro;  // nullptr: accepted
  };
  // The code 102 must stand between the configured delimiters, and the text must not be a
  // rejection, with or without accents or capitals. With the wrong delimiter the whole answer is
  // the error. For an EXCEPTION answer the error is what follows the second comma: "a, b, c |102|"
  // gives " c |102|", and the 102 inside it does not make it accepted.
  const Caso casos[] = {
      {"P123|102|Inutilização de número homologado", "|", nullptr},
      {"P123#102#Inutilização de número homologado", "#", nullptr},
      {"P123#102#Inutilização de número homologado", "|", "P123#102#Inutilização de número homologado"},
      {"P123|102|REJEICAO: duplicidade", "|", "P123|102|REJEICAO: duplicidade"},
      {"P123|102|Rejeição: duplicidade", "|", "P123|102|Rejeição: duplicidade"},
      {"P123|102|rejeição: duplicidade", "|", "P123|102|rejeição: duplicidade"},
      {"EXCEPTION|EspdManException|a, b, c |102|", "|", " c |102|"},
      {"P123|135|Inutilização de número homologado", "|", "P123|135|Inutilização de número homologado"},
  };
  for (const Caso& c : casos) {
    if (c.erro == nullptr) {
      EXPECT_NO_THROW(inutilizacao::ValidaResposta(c.resposta, c.delimitador)) << c.resposta;
      continue;
    }
    try {
      inutilizacao::ValidaResposta(c.resposta, c.delimitador);
      // Reached only if no exception was thrown. ADD_FAILURE records the failure without throwing,
      // so the loop goes on to the next case.
      ADD_FAILURE() << c.resposta << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.erro);
    }
  }
  // An accepted answer with the literal protocol stores that protocol with the typed range.
  nfe = F_Inutilizacao_eDoc = TCustomForm::Create<TF_Inutilizacao_eDoc>(Application);
  // Queued before Run, so it takes place inside the showing dialog, where the entry row can be
  // filled. The dialog is created here directly, since VoidNFe would run it at once.
  user->QueueAction(
      [this] {
        TDataSet* q = nfe->Q_inutilizacaoEdoc;
        q->FieldByName("SERIE")->SetAsString("2");
        q->FieldByName("NUMERO_INICIAL")->SetAsFloat(700);
        q->FieldByName("NUMERO_FINAL")->SetAsFloat(701);
        q->FieldByName("MOTIVO")->SetAsString(kMotivo);
        q->FieldByName("CODIGO_EMPRESA")->SetAsFloat(1);
        // No request is sent in this test, so the delimiter is set by hand before the answer is
        // split.
        nfe->delimitador = "|";
        nfe->validaRetornoInutilizacao("P123|102|Inutilização de número homologado");
      },
      "apply an answer");
  Run(nfe, "");
  // Both results are static and can be read without the form. "P123|102|text" is split into the
  // protocol "P123" and the message "102 text", joined by a space.
  EXPECT_EQ(TF_Inutilizacao_eDoc::protocolo(), "P123");
  EXPECT_EQ(TF_Inutilizacao_eDoc::retorno(), "102 Inutilização de número homologado");
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 700"), "P123");
}

TEST_F(InutilizacaoTest, ConfiguredDelimiterIsUsed) {
  manager_edoc::Options o;
  // The second server has an account for the same company but answers with "#" as its delimiter.
  o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, "#", "2", ""});
  manager_edoc::ManagerServer outro(o);
  const int outraPorta = outro.start();
  // The stored parameters must match that server in both delimiter and port, and must be changed
  // before the dialog is used.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_DELIMITADOR = '#', EDOC_PORTA = " + std::to_string(outraPorta) +
       " WHERE CODIGO_EMPRESA = 1");
  VoidNFe(Range("F_Inutilizacao_eDoc", "1", "800", "802", kMotivo));
  // Counted on the second server, which shows that the request followed the configured port and
  // not the fixture's server.
  ASSERT_EQ(outro.voidings().size(), 1u) << transcript.str();
  EXPECT_TRUE(Shown("MESSAGE information Inutilização: 102 Inutilização de número homologado")) << transcript.str();
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 800"),
            outro.voidings()[0].protocolo);
}

TEST_F(InutilizacaoTest, NFSeRangeGoesToTheNFSePathAndListsTheNFSeSeriesOnly) {
  // A stored range of series 900 gives the NFS-e history a row of its own beside the demo's NF-e
  // range, so the filter has something to keep and something to leave out.
  Exec("INSERT INTO NORVA_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, "
       "DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO) VALUES "
       "(NORVA_MAT.SQ_INUTILIZACAO_NFE.NEXTVAL, '900', 10, 11, SYSDATE - 1, 'NORVA', 'RPS perdidos na migração', 1, "
       "'N1', 1)");
  VoidNFe(Range("F_Inutilizacao_eDoc", "900", "20", "21", kMotivo), 1);
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  EXPECT_EQ(server->voidings()[0].kind, manager_edoc::Kind::NFSe);
  EXPECT_EQ(nfe->Q_Historico->RecordCount(), 2) << "the NF-e range of the demo is not listed";
  // The count alone could hide a wrong row, so the series of each listed range is checked too.
  for (nfe->Q_Historico->First(); !nfe->Q_Historico->Eof(); nfe->Q_Historico->Next())
    EXPECT_EQ(nfe->Q_Historico->FieldByName("SERIE")->AsString(), "900");
}

TEST_F(InutilizacaoTest, CTeRangeOfTheCompanysOwnCarrier) {
  int proximo = 0;
  // The callback runs after the save, so it sees the new entry row and not the one just stored.
  VoidCTe(Range("F_Inutilizacao_CTe", "1", "310", "312", kMotivo),
          [&] { proximo = cte->Q_inutilizacaoCTe->FieldByName("ID_ENTIDADE_EMIT")->AsInteger(); });
  EXPECT_EQ(cte->lblNomeEmitente->Caption(), "TRANSPORTES SERRA AZUL LTDA");
  // The emitter comes from the company itself, so the script types none: entity 101 is the
  // default.
  EXPECT_EQ(TF_Inutilizacao_CTe::emitenteDefault(), 101);
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  const manager_edoc::Voiding v = server->voidings()[0];
  EXPECT_EQ(v.kind, manager_edoc::Kind::CTe);
  EXPECT_EQ(v.cnpj, kCnpjEmpresa1);
  EXPECT_EQ(v.inicio, 310);
  EXPECT_EQ(v.justificativa, kMotivo);
  EXPECT_TRUE(Shown("MESSAGE information Inutilização CTe: Inutilização de número homologado")) << transcript.str();
  EXPECT_EQ(Scalar("SELECT CODIGO_EMPRESA || ';' || ID_ENTIDADE_EMIT || ';' || NUMERO_PROTOCOLO FROM "
                   "NORVA_FIS.CTE_INUTILIZACAO WHERE NUMERO_INICIAL = 310"),
            "1;101;" + v.protocolo);
  EXPECT_EQ(cte->Q_Historico->RecordCount(), 2) << "the emitter's demo range and the new one";
  EXPECT_EQ(proximo, 101) << "the next range starts for the same emitter";
}

TEST_F(InutilizacaoTest, CTeOfACompanyWithoutCarrierNeedsAnEmitterAndKeepsItsCompany) {
  // Save is clicked twice. The first click is refused because company 2 has no default emitter.
  // The range stays typed, so only the emitter is added before the second click. The code typed is
  // 1001, while the id stored is 101.
  VoidCTe("choose F_Inutilizacao_CTe.DBLookupComboBox1 (02) SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA\n" +
          Range("F_Inutilizacao_CTe", "1", "320", "321", kMotivo) + "\n" +
          "type F_Inutilizacao_CTe.edtEmitente 1001\n" + "answer Yes\nclick F_Inutilizacao_CTe.B_Grava");
  EXPECT_TRUE(Shown("MESSAGE error Inutilização CTe: O Emitente deve ser preenchido!")) << transcript.str();
  EXPECT_EQ(TF_Inutilizacao_CTe::emitenteDefault(), 0);
  // One voiding from two clicks: the refused one sent nothing.
  ASSERT_EQ(server->voidings().size(), 1u) << transcript.str();
  EXPECT_EQ(server->voidings()[0].cnpj, kCnpjEmpresa1) << "the chosen emitter's tax number";
  // The row keeps the chosen company 2, even though the emitter and its tax number belong to
  // company 1.
  EXPECT_EQ(Scalar("SELECT CODIGO_EMPRESA || ';' || ID_ENTIDADE_EMIT FROM NORVA_FIS.CTE_INUTILIZACAO WHERE "
                   "NUMERO_INICIAL = 320"),
            "2;101");
}

TEST_F(InutilizacaoTest, CTeWithoutParametersOfTheChosenCompany) {
  // Removed before the dialog opens. The script does fill in the emitter, so that check passes and
  // the missing parameters are what stops the save.
  Exec("DELETE FROM NORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 2");
  VoidCTe("choose F_Inutilizacao_CTe.DBLookupComboBox1 (02) SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA\n"
          "type F_Inutilizacao_CTe.edtEmitente 1001\n" +
          Range("F_Inutilizacao_CTe", "1", "330", "331", kMotivo));
  EXPECT_TRUE(Shown("MESSAGE error Inutilização CTe: Parâmetros não cadastrados para empresa 2! Por Favor verifique!"))
      << transcript.str();
  EXPECT_TRUE(server->voidings().empty());
}

}  // namespace
