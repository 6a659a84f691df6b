// The follow-up of issued invoices and CT-e as a person takes it: norva-host with the test build of
// the module opens the manager on one invoice (--edoc nfe:ID) or on CT-e (--edoc cte:IDS), a script
// presses Cancela, Resolve, Reenvia Email or Exporta XML, the Manager eDoc stand-in answers on
// loopback, and norva-sql shows what landed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "net/FormEncoding.h"
#include "peers/manager_edoc/FormFields.h"
#include "HostGerenciador.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// The text carries its own "&CNPJ=" and "&Grupo=" on purpose. Sent without form encoding it would
// split into extra fields, so the tests that compare a whole request body fail unless the reason
// is encoded as one value.
const char* const kJustificativa = "Pedido desfeito &CNPJ=99999999000191&Grupo=OUTRO pelo cliente";

// Sets an environment variable of the host runs for the life of the object.
class Ambiente {
 public:
  // The last argument of setenv makes the value replace one that is already there. The destructor
  // removes the variable and restores no earlier value. Only the pointer to the name is kept, so
  // the name must outlive the object, as a string literal does.
  Ambiente(const char* nome, const char* valor) : nome_(nome) { setenv(nome, valor, 1); }
  ~Ambiente() { unsetenv(nome_); }

 private:
  const char* nome_;
};

class HostNFeEventos : public ::testing::Test, protected HostGerenciador {
 protected:
  // The test's own name goes into the name given to Inicia, so no two tests here share one. Two
  // accounts are registered: the invoice cancellation expects the first CNPJ in its request, the
  // CT-e cancellation the second.
  void SetUp() override {
    auto empresa1 = Conta("44555666000181");
    // 4005: left in processing by the authority, for the resolve
    empresa1.respostas_nfe = {{"4005", "processamento"}};
    Inicia("nfe-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
           {empresa1, Conta("77888999000181")});
  }
  void TearDown() override { Termina(); }
  // The expression goes into the query as it stands, so a caller can join several columns with '/'
  // and check them in one comparison. A null joins as nothing in Oracle, which is why callers wrap
  // columns that may be null in NVL(..., '-').
  std::string Nota(int id, const std::string& expressao) {
    return Valor("NORVA_NFE.NOTA_FISCAL", expressao, "ID_NOTA_FISCAL = " + std::to_string(id));
  }
  std::string CTe(int id, const std::string& expressao) {
    return Valor("NORVA_FIS.CTE", expressao, "ID_CTE = " + std::to_string(id));
  }
  // The manager on `familia`: `passos`, then its progress log printed, then closed.
  std::string Gerencia(const std::string& familia, const std::string& passos) {
    // The closing commands are appended directly, so the steps passed in must end with a line
    // break. The log is printed before the form closes, because the tests read the log from the
    // returned output.
    return RodaGerenciador(dir, familia, passos + "lines F_eDoc.RichProgresso\nclose F_eDoc\n");
  }
  // The invoice sent through the manager and authorised by the stand-in.
  void Autoriza(int id) {
    // ASSERT_EQ returns from this helper only, not from the test that called it. After a failed
    // authorisation the test goes on, so read this failure first when several are reported.
    const std::string out = Gerencia("nfe:" + std::to_string(id), "click F_eDoc.btnEnvia\n");
    ASSERT_EQ(Nota(id, "SITUACAO"), "A") << out;
  }
  // Script steps for one cancellation. The answer to the confirmation comes before the click that
  // raises the question; then the reason is typed in the second form and its button pressed. The
  // reason shares a script line with its command, so it must not contain a line break.
  static std::string Cancela(const std::string& justificativa) {
    return "answer Yes\nclick F_eDoc.btnCancela\ntype F_eDocCancelamento.MemoJustificativaCancelamento " + justificativa +
           "\nclick F_eDocCancelamento.SpeedButton3\n";
  }
  static bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }
};

TEST_F(HostNFeEventos, CancelOfAnAuthorisedInvoiceSendsEachFieldEncodedAndLandsCancelled) {
  Autoriza(8001);
  const std::string chave = Nota(8001, "CHAVE_ACESSO");
  // The invoice is opened a second time, in a new run of the host, so the cancellation works from
  // what the first run stored in the database.
  const std::string out = Gerencia("nfe:8001", Cancela(kJustificativa));
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) NFe(s)?")) << out;
  const auto pedidos = Pedidos("/ManagerAPIWeb/nfe/cancela");
  ASSERT_EQ(pedidos.size(), 1u) << out;
  // The whole body is compared, not single fields, so the order of the fields, the encoded reason
  // and the absence of additional fields are all checked at once.
  EXPECT_EQ(pedidos[0].body, "ChaveNota=" + chave + "&Justificativa=" + net::FormEncode(kJustificativa) +
                                 "&CNPJ=44555666000181&Grupo=SERRAAZUL");
  EXPECT_EQ(server->document(chave)->situacao, "CANCELADA");
  EXPECT_EQ(Nota(8001, "SITUACAO || '/' || NUMERO_PROTOCOLO_CANCELAMENTO || '/' || JUSTIFICATIVA_CANCELAMENTO || '/' || "
                       "USUARIO_TRANSMISSAO || '/' || TO_CHAR(DATA_CANCELAMENTO, 'YYYYMMDD')"),
            "C/" + server->document(chave)->nprotcanc + "/" + kJustificativa + "/NORVA/" +
                Valor("DUAL", "TO_CHAR(SYSDATE, 'YYYYMMDD')", "1 = 1"));
  // INSTR gives the position of the closing tag and 0 when it is absent; SIGN reduces that to 1 or
  // 0. A tag at position 2310, for instance, reads as "1".
  EXPECT_EQ(Nota(8001, "SIGN(INSTR(XML_CANCELAMENTO, '</procCancNFe>'))"), "1");
  EXPECT_TRUE(Tem(out, "clGreen+bold: Evento registrado e vinculado a NF-e")) << out;
  // A null protocol adds nothing to the joined text, so exactly "D" means both that the status is
  // unchanged and that no protocol was written.
  EXPECT_EQ(Nota(8002, "SITUACAO || NUMERO_PROTOCOLO_CANCELAMENTO"), "D") << "only the given invoice";
}

TEST_F(HostNFeEventos, ARefusedCancellationLeavesTheInvoiceAuthorisedAndWritesNothing) {
  Autoriza(8001);
  const std::string chave = Nota(8001, "CHAVE_ACESSO");
  // The rule is tied to the access key, so it is set after the authorisation, once the key has
  // been read from the invoice's row.
  Regra(manager_edoc::Action::Reject, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação", 501, chave);
  const std::string out = Gerencia("nfe:8001", Cancela(kJustificativa));
  // One request must have arrived. Without this check, the unchanged row below could also come
  // from a host that never asked for the cancellation.
  ASSERT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela").size(), 1u) << out;
  EXPECT_EQ(server->document(chave)->situacao, "AUTORIZADA");
  // Each column that must stay empty reads as '-', so a single stray value shows at its place in
  // the string. The date and the XML length go through TO_CHAR first, because NVL needs both
  // arguments to be of compatible types.
  EXPECT_EQ(Nota(8001, "SITUACAO || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || '/' || "
                       "NVL(JUSTIFICATIVA_CANCELAMENTO, '-') || '/' || NVL(TO_CHAR(DATA_CANCELAMENTO), '-') || '/' || "
                       "NVL(TO_CHAR(LENGTH(XML_CANCELAMENTO)), '-') || '/' || USUARIO_TRANSMISSAO"),
            "A/-/-/-/-/NORVA");
  EXPECT_TRUE(Tem(out, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação")) << out;
}

TEST_F(HostNFeEventos, AHungManagerEndsAtTheTimeOutRollsBackAndResolveSettlesIt) {
  Autoriza(8001);
  const std::string chave = Nota(8001, "CHAVE_ACESSO");
  Lento("cancela", 2500);
  std::string out;
  {
    // The short time-out lives only in this block. The Resolve further down runs after the
    // variable is removed, so it isn't cut off by the same limit.
    Ambiente tempo("NORVA_HTTP_TIMEOUT", "1");
    out = Gerencia("nfe:8001", Cancela(kJustificativa));
  }
  EXPECT_TRUE(Tem(out, "Ocorreu um erro durante o cancelamento da NFe.")) << out;
  // The doubled backslash matches a backslash and an "n" in the output, the way the script prints
  // a line break inside one log entry. The expected text stops after the colon because what
  // follows differs between runs.
  EXPECT_TRUE(Tem(out, "clRed+bold: Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a NFe "
                       "permanece em Processamento.\\nO servidor 127.0.0.1:"))
      << out;
  EXPECT_EQ(Nota(8001, "SITUACAO || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || '/' || "
                       "NVL(JUSTIFICATIVA_CANCELAMENTO, '-') || '/' || NVL(TO_CHAR(DATA_CANCELAMENTO), '-')"),
            "P/-/-/-")
      << "the database cancel is rolled back; the invoice waits for Resolve";
  // The Manager carried the cancellation out after all: Resolve brings the invoice to C.
  for (int i = 0; i < 100 && server->document(chave)->situacao != "CANCELADA"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  out = Gerencia("nfe:8001", "click F_eDoc.btnResolve\n");
  EXPECT_EQ(Nota(8001, "SITUACAO || '/' || NUMERO_PROTOCOLO_CANCELAMENTO"), "C/" + server->document(chave)->nprotcanc)
      << out;
}

TEST_F(HostNFeEventos, CancelOfAnAuthorisedCTe) {
  const std::string envio = Gerencia("viagem:512", "click F_eDoc.btnEnvia\n");
  ASSERT_EQ(CTe(1201, "SITUACAO"), "A") << envio;
  const std::string chave = CTe(1201, "CHAVE_ACESSO");
  // The grid row has to be ticked before the cancellation steps, which the invoice opened by its
  // own id does not need. Rows count from 0.
  const std::string out = Gerencia("cte:1201", "tick F_eDoc.cxGridCTeAvulso 0\n" + Cancela(kJustificativa));
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja realmente Cancelar esta(s) CTe(s)?")) << out;
  const auto pedidos = Pedidos("/ManagerAPIWeb/cte/cancela");
  ASSERT_EQ(pedidos.size(), 1u) << out;
  // The offset is first read decoded and pinned to its expected value, then encoded again to build
  // the expected body. A wrong offset therefore fails on its own line, apart from any encoding
  // error.
  const std::string fuso = manager_edoc::parse_body(pedidos[0].body).get("fuso");
  EXPECT_EQ(fuso, "-03:00");
  EXPECT_EQ(pedidos[0].body, "ChaveNota=" + chave + "&Justificativa=" + net::FormEncode(kJustificativa) + "&fuso=" +
                                 net::FormEncode(fuso) + "&CNPJ=77888999000181&Grupo=SERRAAZUL")
      << "the emitter's CNPJ";
  // A missing XML has a null length, which NVL turns into 0, so the last part would read 0. Any
  // stored text gives 1, whatever its size.
  EXPECT_EQ(CTe(1201, "SITUACAO || '/' || NUMERO_PROTOCOLO_CANCELAMENTO || '/' || JUSTIFICATIVA_CANCELAMENTO || '/' || "
                      "USUARIO_CANCELAMENTO || '/' || SIGN(NVL(LENGTH(XML_CANCELAMENTO), 0))"),
            "C/" + server->document(chave)->nprotcanc + "/" + kJustificativa + "/NORVA/1");
  EXPECT_EQ(CTe(1202, "SITUACAO"), "A") << "only the ticked CT-e";
}

TEST_F(HostNFeEventos, CancelFromTheLoadTabOfTheTickedInvoiceOnly) {
  const std::string envio = Gerencia("romaneio:801", "click F_eDoc.btnEnvia\n");
  // The three statuses are joined, so "AAA" means that all three invoices of the load are
  // authorised. The test stops here otherwise, since the cancellation needs them in that state.
  ASSERT_EQ(Nota(8001, "SITUACAO") + Nota(8002, "SITUACAO") + Nota(8003, "SITUACAO"), "AAA") << envio;
  // nothing authorised starts ticked: the person ticks the second invoice
  const std::string out = Gerencia("romaneio:801", "tick F_eDoc.cxGrid2 1\n" + Cancela(kJustificativa) + "grid F_eDoc.cxGrid2\n");
  ASSERT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela").size(), 1u) << out;
  // Row 1 of the grid is the second row, invoice 8002. Its key in the request shows that the tick
  // chose the document, and the "ACA" below shows that the two beside it were left alone.
  EXPECT_EQ(manager_edoc::parse_body(Pedidos("/ManagerAPIWeb/nfe/cancela")[0].body).get("ChaveNota"),
            Nota(8002, "CHAVE_ACESSO"));
  EXPECT_EQ(Nota(8001, "SITUACAO") + Nota(8002, "SITUACAO") + Nota(8003, "SITUACAO"), "ACA") << out;
  // The tabs around the values make whole cells match. The grid shows the invoice number, 4002,
  // while the database helpers use the id, 8002.
  EXPECT_TRUE(Tem(out, "\t4002\t801\tCancelada\t")) << "the load's grid shows it: " << out;
  EXPECT_TRUE(Tem(out, "\t4001\t801\tAutorizada\t")) << out;
}

// A refusal answered by the authority leaves the CT-e authorised; a Manager that does not answer
// before the time-out leaves it in processing, for Resolve. Neither writes the cancellation.
TEST_F(HostNFeEventos, ARefusedOrUnansweredCTeCancellationWritesNothing) {
  const std::string envio = Gerencia("viagem:512", "click F_eDoc.btnEnvia\n");
  ASSERT_EQ(CTe(1201, "SITUACAO"), "A") << envio;
  const std::string chave = CTe(1201, "CHAVE_ACESSO");
  const std::string recusa = "Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação";
  Regra(manager_edoc::Action::Reject, recusa, 220, chave);
  std::string out = Gerencia("cte:1201", "tick F_eDoc.cxGridCTeAvulso 0\n" + Cancela(kJustificativa));
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/cte/cancela").size(), 1u) << out;
  EXPECT_EQ(server->document(chave)->situacao, "AUTORIZADA");
  EXPECT_TRUE(Tem(out, "MESSAGE error Gerenciador e-Doc: Ocorreu um erro durante o cancelamento da CTe.")) << out;
  EXPECT_TRUE(Tem(out, "clRed+bold: " + recusa)) << out;
  // One column list serves both halves of the test, so the two results can differ only in the
  // status: A after the refusal, P after the time-out. The transmitting user stays as the sending
  // left it.
  const std::string colunas = "SITUACAO || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || '/' || "
                              "NVL(JUSTIFICATIVA_CANCELAMENTO, '-') || '/' || NVL(USUARIO_CANCELAMENTO, '-') || '/' || "
                              "NVL(TO_CHAR(DATA_CANCELAMENTO), '-') || '/' || USUARIO_TRANSMISSAO";
  EXPECT_EQ(CTe(1201, colunas), "A/-/-/-/-/NORVA") << out;

  // The refusal left the CT-e authorised, so the same document can be cancelled again without
  // another sending. This time the answer is delayed beyond the time-out.
  Lento("cancela", 2500);
  {
    Ambiente tempo("NORVA_HTTP_TIMEOUT", "1");
    out = Gerencia("cte:1201", "tick F_eDoc.cxGridCTeAvulso 0\n" + Cancela(kJustificativa));
  }
  EXPECT_TRUE(Tem(out, "clRed+bold: Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a CTe "
                       "permanece em Processamento."))
      << out;
  EXPECT_EQ(CTe(1201, colunas), "P/-/-/-/-/NORVA") << out;
}

// A failed cancellation (the Manager's exception on an NF-e, the authority's refusal of a CT-e)
// shows its message once in red in the progress log, under the empty red line, and the error box
// once.
TEST_F(HostNFeEventos, AFailedCancellationShowsItsRedMessageOnce) {
  Autoriza(8001);
  const std::string envio = Gerencia("viagem:512", "click F_eDoc.btnEnvia\n");
  ASSERT_EQ(CTe(1201, "SITUACAO"), "A") << envio;
  // Each case pairs a document with its steps, the end of its error box text and the kind of
  // failure. The same checks then run over both the invoice and the CT-e.
  const struct {
    std::string familia, chave, passos, caixa;
    manager_edoc::Action acao;
    std::string texto;
  } casos[] = {
      {"nfe:8001", Nota(8001, "CHAVE_ACESSO"), Cancela(kJustificativa), "cancelamento da NFe.",
       manager_edoc::Action::Exception, "Evento de cancelamento em duplicidade"},
      {"cte:1201", CTe(1201, "CHAVE_ACESSO"), "tick F_eDoc.cxGridCTeAvulso 0\n" + Cancela(kJustificativa),
       "cancelamento da CTe.", manager_edoc::Action::Reject, "Rejeição: Prazo de Cancelamento Superior ao Previsto"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.familia);
    manager_edoc::Scenario s;
    s.action = c.acao;
    s.text = c.texto;
    s.cstat = 220;
    // The scenarios stay apart by access key, so the one for the invoice does not answer for the
    // CT-e.
    s.chave = c.chave;
    server->add_scenario(s);
    const std::string out = Gerencia(c.familia, c.passos);
    std::vector<std::string> vermelhas;
    int caixas = 0;
    std::istringstream linhas(out);
    for (std::string l; std::getline(linhas, l);) {
      // The prefix must stand at the start of the line. The empty red line has the same prefix but
      // not the message, so it is not counted.
      if (l.rfind("clRed+bold: ", 0) == 0 && Tem(l, c.texto)) vermelhas.push_back(l);
      if (Tem(l, "MESSAGE error") && Tem(l, "Ocorreu um erro durante o " + c.caixa)) ++caixas;
    }
    // This must stop the test when it fails, because the check below reads the first element of
    // the list.
    ASSERT_EQ(vermelhas.size(), 1u) << out;
    EXPECT_EQ(caixas, 1) << out;
    EXPECT_TRUE(Tem(out, "clRed+bold: \n" + vermelhas[0])) << "under the empty red line: " << out;
  }
  EXPECT_EQ(Nota(8001, "SITUACAO") + CTe(1201, "SITUACAO"), "AA");
}

TEST_F(HostNFeEventos, ResolveOfAnInvoiceTheManagerAuthorisedAndOfOneItDoesNotKnow) {
  // 8005 is in processing in the demo database; sent again, the authority keeps it so
  Sql("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 8005;\nCOMMIT;\n");
  // The status was first set to D and committed, so that the host, which uses its own session,
  // sees an invoice it can send. The account set up for 4005 keeps it in processing, which gives
  // Resolve something to settle.
  Gerencia("nfe:8005", "click F_eDoc.btnEnvia\n");
  ASSERT_EQ(Nota(8005, "SITUACAO"), "P");
  const std::string chave = Nota(8005, "CHAVE_ACESSO");
  // Authorisation is arranged only after the invoice has been seen in P, so the change to A comes
  // from the Resolve run.
  Regra(manager_edoc::Action::Authorise, "", 0, chave);
  std::string out = Gerencia("nfe:8005", "click F_eDoc.btnResolve\n");
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/resolve").size(), 1u) << out;
  EXPECT_EQ(Nota(8005, "SITUACAO || '/' || NUMERO_PROTOCOLO"), "A/" + server->document(chave)->protocolo) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: NFe: 4005 : Autorizado o uso da NF-e")) << out;

  // 8009 never reached the Manager
  Sql("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 8009;\nCOMMIT;\n");
  out = Gerencia("nfe:8009", "click F_eDoc.btnResolve\n");
  EXPECT_EQ(Nota(8009, "SITUACAO"), "D") << out;
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/descarta").empty()) << "nothing to discard at the Manager";
  EXPECT_TRUE(Tem(out, "clRed+bold: ")) << out;
}

TEST_F(HostNFeEventos, EmailResendWithoutAndWithABillingAddress) {
  Autoriza(8001);
  // Removing the billing addresses first makes the opening half independent of what the demo data
  // holds for this entity.
  Sql("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 302 AND TIPO_MAIL = 'FA';\nCOMMIT;\n");
  const std::string nome = Valor("NORVA_VEN.ENTIDADE", "NOME", "ID_ENTIDADE = 302");
  const std::string reenvia = "answer Yes\nclick F_eDoc.btnReenvia\n";
  std::string out = Gerencia("nfe:8001", reenvia);
  EXPECT_TRUE(Tem(out, "MESSAGE confirmation Confirmação: Deseja reenviar o email da nota Fiscal eletrônica?")) << out;
  // The line breaks at both ends demand a complete log line. The double space and the space before
  // the colon belong to the expected message and must be kept.
  EXPECT_TRUE(Tem(out, "\nclRed+bold: Não  existe email cadastrado para destinatário: " + nome + ", nota :4001\n")) << out;
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/email").empty());

  Sql("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
      "VALUES (9302, 302, 'fiscal@portoseco.com.br', 'FA');\nCOMMIT;\n");
  out = Gerencia("nfe:8001", reenvia);
  const auto pedidos = Pedidos("/ManagerAPIWeb/nfe/email");
  // The first run sent no request, so the count of one belongs entirely to the second run.
  ASSERT_EQ(pedidos.size(), 1u) << out;
  EXPECT_TRUE(Tem(pedidos[0].body, net::FormEncode("fiscal@portoseco.com.br"))) << pedidos[0].body;
  EXPECT_TRUE(Tem(out, "! Nota: 4001 ! Destinatário :" + nome)) << out;
}

TEST_F(HostNFeEventos, XmlExportIntoAFolderUnderTheAccessKey) {
  Autoriza(8001);
  const std::string chave = Nota(8001, "CHAVE_ACESSO");
  const auto pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  // The answers are used in order: Yes for the question, then OK with the folder for the dialog.
  // The folder is created beforehand.
  const std::string out = Gerencia("nfe:8001", "answer Yes\nanswer OK " + pasta.string() + "\nclick F_eDoc.btnExporta\n");
  EXPECT_TRUE(Tem(out, "DIALOG folder")) << out;
  EXPECT_TRUE(Tem(out, "clGreen+bold: Xml gerado com Sucesso no caminho: " + pasta.string())) << out;
  std::ifstream arquivo(pasta / (chave + ".xml"), std::ios::binary);
  std::stringstream conteudo;
  conteudo << arquivo.rdbuf();
  EXPECT_TRUE(Tem(conteudo.str(), "<nfeProc")) << out;
  EXPECT_TRUE(Tem(conteudo.str(), chave)) << conteudo.str().substr(0, 300);
  // Counting the entries of the folder shows that the export wrote this one file and left nothing
  // else beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
}

}  // namespace

#endif
