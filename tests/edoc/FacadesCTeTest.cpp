// The shared action buttons on the CT-e tab, played through the manager against the stand-in:
// the print job, and the preview that merges the Manager's DACTE and shows the conference reports.
#include "FacadesApoio.h"
#include "net/FormEncoding.h"
#include "shell/Shell.h"
#include "printing/U_Preview.h"

namespace {

class FacadesCTe : public FacadesBase {
 protected:
  // The demo CT-e handed to the Manager, which authorises them.
  void Envia(int id) {
    const std::string chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = " + std::to_string(id));
    manager_edoc::Scenario autoriza;
    autoriza.chave = chave;
    autoriza.action = manager_edoc::Action::Authorise;
    // The scenario is tied to the access key and has to be in place before the post below, which
    // is answered according to it.
    server->add_scenario(autoriza);
    const std::string tx2 = "incluirenviCTe\r\nidLote=8\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\nincluirCTe\r\n"
                            "id_3=CTe" + chave + "\r\nversao_2=3.00\r\nsalvarCTe";
    net::HttpClient http;
    http.SetCustomHeader(tela->Nucleo->IdHTTP1->CustomHeader());
    http.Post(tela->Nucleo->ServerURL + "/ManagerAPIWeb/cte/envia", {"arquivo=" + net::FormEncode(tx2)});
  }
  // `antes` is queued and runs after the form has opened the CT-e, before the scripted steps.
  void Joga(std::initializer_list<int> ids, const std::function<void()>& antes, const std::string& passos,
            const std::function<void()>& depois = {}) {
    for (int id : ids) Exec("UPDATE NORVA_FIS.CTE SET FECHADO = 1 WHERE ID_CTE = " + std::to_string(id));
    EntregaCTe(ids);
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    user->QueueAction([this] { tela->gerenciarCTe(); }, "gerenciarCTe");
    user->QueueAction(antes, "before");
    user->QueueScript(passos);
    // Called at once, while the queue is being built, so the actions it queues land after the
    // script and before the form is closed.
    if (depois) depois();
    user->Queue("close F_eDoc");
    user->Run();
  }
};

TEST_F(FacadesCTe, PrintSendsAJobForAuthorisedAndCancelledCTeAndRefusesTheRest) {
  Joga({1002, 1005}, [this] { Envia(1002); }, "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnImprime\n");
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Os Documentos 105 não serão impressos pois não se encontram Autorizados, "
                    "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!"))
      << transcript.str();
  const auto pedidos = Pedidos("/ManagerAPIWeb/cte/imprime?");
  ASSERT_EQ(pedidos.size(), 1u);
  // The script picks no printer, so Impressora goes out empty.
  EXPECT_EQ(pedidos[0], "/ManagerAPIWeb/cte/imprime?ChaveNota=" +
                            Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = 1002") +
                            "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
}

TEST_F(FacadesCTe, PreviewMergesTheDactesAndShowsTheIssuedConferenceBeforeTheManualOne) {
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1, DOCUMENTO_MANUAL = 1 WHERE ID_CTE = 1004");
  // 1004 is manual and 1006 is not. Although 1004 comes first in the list, the report for 1006 is
  // expected first.
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1, DOCUMENTO_MANUAL = 0 WHERE ID_CTE = 1006");
  const std::string registro = (dir / "shell.txt").string();
  shell::SetRecordFile(registro);
  // Copied into a string because setenv may invalidate the pointer getenv gave. Empty stands for
  // unset, which decides how it is put back after the run.
  const std::string antes = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", dir.c_str(), 1);
  std::vector<std::string> relatorios;
  auto janela = [&] {
    auto* p = dynamic_cast<TF_Preview*>(tela->FindComponent("F_Preview"));
    // A missing window or report is recorded as "-", so the list keeps its length and the
    // comparison shows which window failed.
    relatorios.push_back(p && p->ppViewer1->Report() ? p->ppViewer1->Report()->Name() : "-");
  };
  Joga({1002, 1004, 1006}, [this] { Envia(1002); }, "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnPreview\n", [&] {
    // Two conference windows are expected, so a read and a close are queued twice, in that order;
    // after the close there is nothing left to read.
    for (int i = 0; i < 2; ++i) {
      user->QueueAction(janela, "the preview window");
      user->Queue("close F_Preview");
    }
  });
  if (antes.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", antes.c_str(), 1);
  shell::SetRecordFile("");
  const auto pedidos = shell::ReadRecordFile(registro);
  // One entry for three CT-e: the merged file goes through the shell, while the conference reports
  // open as windows.
  ASSERT_EQ(pedidos.size(), 1u) << transcript.str();
  EXPECT_EQ(std::filesystem::path(pedidos[0].file).filename().string().substr(0, 6), "Dactes");
  EXPECT_EQ(relatorios, (std::vector<std::string>{"DacteConferencia", "ppRCT"}));
  EXPECT_TRUE(tela->btnPreview->Enabled());
}

TEST_F(FacadesCTe, ACTeTheManagerDoesNotHoldIsLeftOutAndTheManualOneStillShows) {
  // 1002 comes first and is not at the Manager; 1004, manual and in typing, comes after it.
  Exec("UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1, DOCUMENTO_MANUAL = 1 WHERE ID_CTE = 1004");
  const std::string registro = (dir / "shell.txt").string();
  shell::SetRecordFile(registro);
  std::vector<std::string> relatorios;
  // The empty `antes` means 1002 is never posted to the Manager.
  Joga({1002, 1004}, [] {}, "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnPreview\n", [&] {
    user->QueueAction(
        [&] {
          auto* p = dynamic_cast<TF_Preview*>(tela->FindComponent("F_Preview"));
          relatorios.push_back(p && p->ppViewer1->Report() ? p->ppViewer1->Report()->Name() : "-");
        },
        "the preview window");
    user->Queue("close F_Preview");
  });
  shell::SetRecordFile("");
  // The Manager was still asked for 1002; the document is dropped on its answer, not beforehand.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/cte/imprime?").size(), 1u);
  EXPECT_TRUE(shell::ReadRecordFile(registro).empty()) << "nothing to merge";
  EXPECT_EQ(relatorios, std::vector<std::string>{"ppRCT"}) << transcript.str();
  EXPECT_TRUE(BotoesHabilitados());
}

}  // namespace
