// The conference reports of the manager over the demo documents listed under their keys, laid
// out, shown in the preview window and printed through the spooler; and the CT-e e-mail resend
// against the stand-in.
#include <variant>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "net/FormEncoding.h"
#include "shell/Shell.h"
#include "report/ppReport.h"

namespace {

class Conferencia : public EdocTest {
 protected:
  // The order matters: Configura is given a tab of tela, so CriaTela must have built the screen
  // first.
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
    Configura(tela->TabSheetNFe);
  }
  void Lista(int chave, std::initializer_list<int> ids) {
    // Clearing the key first makes the call replace the list instead of adding to it. Other keys
    // stay as they are, so one test can hold lists under 5 and 25 together.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave));
    for (int id : ids)
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(chave) + ", " + std::to_string(id) + ")");
  }
  // The texts of each page, in drawing order.
  static std::vector<std::string> Paginas(const report::Document& doc) {
    std::vector<std::string> paginas;
    for (const report::PageContent& p : doc.pages) {
      std::string texto;
      // Other kinds of drawing are skipped. The bar closes each text, so neighbours can be matched
      // in one search: the texts 71, SC and KG become "71|SC|KG|".
      for (const report::DrawOp& op : p.ops)
        if (const auto* t = std::get_if<report::TextOp>(&op)) texto += t->text + "|";
      // A page without text still adds an entry, so the size of the result is the page count.
      paginas.push_back(texto);
    }
    return paginas;
  }
  static bool Tem(const std::string& pagina, const std::string& texto) { return pagina.find(texto) != std::string::npos; }
};

TEST_F(Conferencia, DanfeOfEachNoteOnAPageOfItsOwnWithItsStampAndItems) {
  // The two notes get items with different ids and units, so an item drawn on the wrong page is
  // noticed.
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL) "
       "VALUES (71, 5001, 'SC', 'KG')");
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL) "
       "VALUES (72, 5004, 'CX', 'UN')");
  Lista(5, {5001, 5004});
  // Open on a dataset that is already open keeps its old rows, so it is closed first to read the
  // new list.
  tela->NFe->Q_DanfeConferencia->Close();
  tela->NFe->Q_DanfeConferencia->Open();
  auto paginas = Paginas(tela->NFe->Relatorio->Generate());
  ASSERT_EQ(paginas.size(), 2u);
  for (const std::string& p : paginas) EXPECT_TRUE(Tem(p, "Documento|para|Conferência|")) << p;
  EXPECT_TRUE(Tem(paginas[0], "3001|")) << paginas[0];
  EXPECT_TRUE(Tem(paginas[0], "41260322334455000186550010000030011000030010|"));
  EXPECT_TRUE(Tem(paginas[0], "71|SC|KG|")) << "the note's own items";
  // Item 72 belongs to note 5004; finding it here would mean the items are not filtered by note.
  EXPECT_FALSE(Tem(paginas[0], "72|"));
  EXPECT_TRUE(Tem(paginas[1], "3004|")) << paginas[1];
  EXPECT_TRUE(Tem(paginas[1], "Cancelada|"));
  EXPECT_TRUE(Tem(paginas[1], "72|CX|UN|"));

  // The three arguments replace the three stamp texts. The middle one is a single space and is
  // still drawn, hence "Documento| |Cancelado|". The query needs no reopening; generating again is
  // enough.
  tela->NFe->setarTarjaRelatorio("Documento", " ", "Cancelado");
  paginas = Paginas(tela->NFe->Relatorio->Generate());
  EXPECT_TRUE(Tem(paginas[0], "Documento| |Cancelado|")) << paginas[0];
}

TEST_F(Conferencia, CancelledStampPrintsThroughTheSpooler) {
  Lista(5, {5004});
  const std::string registro = (dir / "shell.txt").string();
  // Recording must start before Print, or the request would not reach the file read below.
  shell::SetRecordFile(registro);
  tela->NFe->Q_DanfeConferencia->Close();
  tela->NFe->Q_DanfeConferencia->Open();
  tela->NFe->setarTarjaRelatorio("Documento", " ", "Cancelado");
  tela->NFe->Relatorio->DeviceType = dtPrinter;
  tela->NFe->Relatorio->Print();
  // Done before the ASSERT, which leaves the test at once when it fails and would skip this step.
  shell::SetRecordFile("");
  const auto pedidos = shell::ReadRecordFile(registro);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].verb, "print");
}

TEST_F(Conferencia, DacteOfIssuedAndOfManualCTeReadTheirOwnKeys) {
  // The lists differ in length, so reading the wrong key changes the page count: key 5 gives one
  // page for MANUAL 0, key 25 gives two for MANUAL 1.
  Lista(5, {1002});
  Lista(25, {1004, 1006});
  for (int manual : {0, 1}) {
    tela->CTe->Q_DacteConferencia->Close();
    // The parameter is set between Close and Open because the query uses its value when it opens.
    tela->CTe->Q_DacteConferencia->ParamByName("MANUAL")->SetAsInteger(manual);
    tela->CTe->Q_DacteConferencia->Open();
    TppReport* r = manual ? tela->CTe->ppRCT : tela->CTe->DacteConferencia;
    const auto paginas = Paginas(r->Generate());
    ASSERT_EQ(paginas.size(), manual ? 2u : 1u) << manual;
    EXPECT_TRUE(Tem(paginas[0], "DACTE|")) << paginas[0];
    EXPECT_TRUE(Tem(paginas[0], "Documento|para|Conferência|"));
    EXPECT_TRUE(Tem(paginas[0], manual ? "104|" : "102|")) << paginas[0];
    EXPECT_TRUE(Tem(paginas[0], "PORTO SECO ITAJAÍ ARMAZÉNS GERAIS|"));
  }
}

TEST_F(Conferencia, ConferenceReportShowsInThePreviewWindowAndTheButtonsComeBack) {
  Lista(5, {5001});
  tela->NFe->Q_DanfeConferencia->Close();
  tela->NFe->Q_DanfeConferencia->Open();
  // Both start values are the opposite of what is expected, so the test fails if the "look" step
  // never runs.
  int paginas = 0;
  bool habilitado = true;
  // Nothing happens until Run plays the queue. The look and the close are queued behind the
  // showing, so they act while the preview is open.
  user->QueueAction([&] { tela->mostrarRelatorioConferencia(tela->NFe->Relatorio); }, "show");
  user->QueueAction(
      [&] {
        paginas = tela->NFe->Relatorio->AbsolutePageCount();
        habilitado = tela->btnImprime->Enabled();
      },
      "look");
  user->Queue("close F_Preview");
  user->Run();
  EXPECT_EQ(paginas, 1);
  EXPECT_FALSE(habilitado) << "disabled while it shows";
  EXPECT_TRUE(tela->btnImprime->Enabled());
}

// Without the SetUp of Conferencia, the test can configure the screen for the CT-e tab instead.
class EmailCTe : public EdocTest {};

TEST_F(EmailCTe, EachCTeGoesToTheBillingAddressesOfItsTakerRole) {
  CriaTela();
  Configura(tela->TabSheetCTe);
  const std::string chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = 1002");
  // The demo CT-e's key is of another carrier: the Manager authorises it all the same.
  manager_edoc::Scenario autoriza;
  autoriza.chave = chave;
  autoriza.action = manager_edoc::Action::Authorise;
  server->add_scenario(autoriza);
  const std::string tx2 = "incluirenviCTe\r\nidLote=8\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\nincluirCTe\r\n"
                          "versao_2=3.00\r\nid_3=CTe" + chave + "\r\nsalvarCTe";
  // The batch holds line breaks and equals signs, so it is encoded to travel as the single form
  // field arquivo.
  tela->Nucleo->IdHTTP1->Post(tela->Nucleo->ServerURL + "/ManagerAPIWeb/cte/envia", {"arquivo=" + net::FormEncode(tx2)});
  ASSERT_EQ(server->document(chave)->situacao, "AUTORIZADA");
  Exec("UPDATE NORVA_FIS.CTE SET TOMADOR_PAPEL = 3 WHERE ID_CTE = 1002");
  // A role outside 0 to 4 names no party.
  Exec("UPDATE NORVA_FIS.CTE SET TOMADOR_PAPEL = 7 WHERE ID_CTE = 1001");
  // The row carries the id and name of all five possible parties, from which the role picks. The
  // ordering puts 1002 last, and the checks on log.back() depend on that.
  auto selecao = framework::ConsultaAvulsa(
      "SELECT ID_CTE, NUMERO_DOCUMENTO, CHAVE_ACESSO, TOMADOR_PAPEL, REMETENTE_ID_ENTIDADE, REMETENTE_RAZAO_SOCIAL,\n"
      "       EXPEDIDOR_ID_ENTIDADE, EXPEDIDOR_RAZAO_SOCIAL, RECEBEDOR_ID_ENTIDADE, RECEBEDOR_RAZAO_SOCIAL,\n"
      "       DESTINATARIO_ID_ENTIDADE, DESTINATARIO_RAZAO_SOCIAL, TOMADOR_ID_ENTIDADE, TOMADOR_RAZAO_SOCIAL\n"
      "  FROM NORVA_FIS.CTE WHERE ID_CTE IN (1001, 1002) ORDER BY ID_CTE");
  selecao->Open();
  tela->CTe->gerenciaReenvioEmailsCte(selecao.get());
  const auto log = Log();
  // Role 7 leaves the name blank after "destinatário:", and CT-e 1001 appears by its number, 101.
  EXPECT_NE(std::find(log.begin(), log.end(), "red+bold: Não existe email cadastrado para destinatário: , cte :101"),
            log.end())
      << ::testing::PrintToString(log);
  std::vector<manager_edoc::LoggedRequest> emails;
  // The server also logged the earlier post to envia, so only the e-mail target is counted.
  for (const auto& r : server->requests())
    if (r.target == "/ManagerAPIWeb/cte/email") emails.push_back(r);
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_NE(emails[0].body.find("EmailDestinatario=" + net::FormEncode("nfe@cooperativa-recebedora.com.br") + "&ChaveNota=" + chave), std::string::npos)
      << emails[0].body;
  EXPECT_NE(emails[0].body.find("&Assunto=" + net::FormEncode("Envio de Conhecimento Transporte Eletrônico CT-e: 102")),
            std::string::npos)
      << emails[0].body;
  EXPECT_NE(log.back().find("! CTe: 102 ! Destinatário :PORTO SECO ITAJAÍ ARMAZÉNS GERAIS"), std::string::npos)
      << ::testing::PrintToString(log);
  // Searching backwards from position 0 can only match at the start, so this checks the prefix.
  EXPECT_EQ(log.back().rfind("green", 0), 0u) << log.back();
}

}  // namespace
