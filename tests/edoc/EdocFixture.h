#pragma once
// A real database file with the demo carrier's rows, the module's data module adopting a session
// on it, the Manager eDoc stand-in on a free loopback port (the demo companies' parameters point
// at it), a scripted user, and the manager screen over one-row datasets of company 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "ui/ScriptedUser.h"
#include "tests/support/OwnTemporaryFolder.h"
#include "edoc/U_eDoc.h"

// A view of no screen that hands over the dataset whose current row names the company.
class VistaDados : public TVistaEDoc {
 public:
  TDataSet* datasetAtivo() override { return dados; }
  TDataSet* dados = nullptr;
};

class EdocTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the manager; the tabs' datasets read company 1 (emitter 44555666000181): the MDF-e
  // and CT-e tabs run their own statements over demo manifests 2 and 3 and CT-e 1101 listed here,
  // or, with `consultasDaTela`, over the rows the test lists itself.
  void CriaTela(bool consultasDaTela = false);
  // Lists manifest ids under key 16, as the MDF-e list hands them over.
  void Entrega(std::initializer_list<int> ids);
  // Lists CT-e ids under key 15, as the CT-e list hands them over.
  void EntregaCTe(std::initializer_list<int> ids);
  // Makes `aba` the only tab, opens its dataset and points the connection at company 1.
  void Configura(TTabSheet* aba);
  // Shows the screen (its show handler runs the reachability check).
  void Mostra();
  // The module's connection made from the host's parameters over this test's database, as the
  // connections the module opens of its own (webhooks, checkout) read them.
  void ConexaoPelosParametrosDoHost();
  void Exec(const std::string& sql);
  std::string Scalar(const std::string& sql);
  bool Shown(const std::string& text) const;
  std::vector<std::string> Messages() const { return user->Messages(); }
  void Step(const std::string& line) { user->Run(line); }
  // The log box's lines with their colours ("red:", "green:", "black:" and "+bold").
  std::vector<std::string> Log() const;
  // The same for the log box `caixa`.
  static std::vector<std::string> LogDe(TRichEdit* caixa);
  void AddScenario(manager_edoc::Action action, int ms = 0, const std::string& text = "");
  // What an action run inside the screen left: the error it raised, whether the module's
  // connection was still in a transaction, and the log box's lines.
  struct ResultadoAcao {
    std::string erro;
    bool emTransacao = true;
    std::vector<std::string> log;
  };
  // Queues `acao` for the scripted user, keeping what it left in `r`.
  void QueueAcao(const std::function<void()>& acao, ResultadoAcao& r);
  // Shows `form` modally and plays the steps queued before and `script` in it; `antes` runs after
  // the script while the form still shows; the form is closed at the end unless `fecha` is false.
  // A failure prints what the user saw.
  void RodaModal(TCustomForm* form, const std::string& script, std::function<void()> antes = {}, bool fecha = true);

  std::filesystem::path dir;
  std::optional<oracle::test::OwnTemporaryFolder> temporarios;
  std::string banco;  // the database file, or the server database's URI
  std::unique_ptr<oracle::Session> session;
  std::unique_ptr<manager_edoc::ManagerServer> server;
  int port = 0;
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  TF_eDoc* tela = nullptr;
};

inline const char* const kCnpjEmpresa1 = "44555666000181";
inline const char* const kSenhaDemo = "demo-serra-azul";
