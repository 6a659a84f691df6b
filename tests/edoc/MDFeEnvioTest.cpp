// Sending manifests through the Manager eDoc stand-in: the batch text, the answers applied to the
// manifests, and the roads where the send is refused or fails.
#include "EdocFixture.h"

namespace {

class MDFeEnvio : public EdocTest {
 protected:
  void Entra() { user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe"); }
  // Opens the manager on `ids`, presses Envia and closes it.
  void Envia(std::initializer_list<int> ids) {
    Entrega(ids);
    CriaTela(true);
    Entra();
    user->Queue("click F_eDoc.btnEnvia");
    user->QueueAction([this] { log_ = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  std::vector<std::string> log_;
  std::string Envios() {
    std::string corpo;
    for (const auto& r : server->requests())
      if (r.target == "/ManagerAPIWeb/mdfe/envia") corpo += r.body;
    return corpo;
  }
};

TEST_F(MDFeEnvio, AReleasedManifestIsAuthorised) {
  Envia({2});
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "A")
      << testing::PrintToString(log_) << testing::PrintToString(Messages()) << transcript.str();
  EXPECT_NE(Envios().find("incluirenviMDFe"), std::string::npos);
}

}  // namespace
