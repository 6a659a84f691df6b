#pragma once
// norva-host with the test build of the module on a fresh demo database in a folder of its own, and
// the Manager eDoc stand-in on loopback with the accounts of the demo's companies 1 and 2.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "peers/manager_edoc/ManagerServer.h"
#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

// For the life of the object the host runs record their shell requests in `arquivo` (a file of
// `dir`) and write their temporary files into `dir`/tmp; the variables are put back at the end.
class RegistroShell {
 public:
  explicit RegistroShell(const std::filesystem::path& dir) : arquivo((dir / "shell.txt").string()) {
    setenv("NORVA_SHELL_RECORD", arquivo.c_str(), 1);
    if (const char* t = std::getenv("TMPDIR")) tmpdir_ = t;
    std::filesystem::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  ~RegistroShell() {
    unsetenv("NORVA_SHELL_RECORD");
    if (tmpdir_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir_.c_str(), 1);
  }
  const std::string arquivo;

 private:
  std::string tmpdir_;
};

class HostGerenciador {
 protected:
  // Makes the demo database in a new folder named after `nome`, starts the stand-in (with `contas`,
  // or the demo's two accounts when empty) and points the companies' parameters at it.
  void Inicia(const std::string& nome, std::vector<manager_edoc::Account> contas = {}) {
    dir = PastaTemporaria("norva-edoc-host-" + nome);
    RodaHost(dir, "close F_MDFe\n");
    if (contas.empty())
      for (const char* cnpj : {"44555666000181", "77888999000181"}) contas.push_back(Conta(cnpj));
    manager_edoc::Options o;
    o.accounts = std::move(contas);
    server = std::make_unique<manager_edoc::ManagerServer>(o);
    Sql("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(server->start()) + ";\nCOMMIT;\n");
  }
  void Termina() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  static manager_edoc::Account Conta(const std::string& cnpj) {
    return {cnpj, "SERRAAZUL", "norva", "demo-serra-azul", "|", "2", ""};
  }
  std::string Sql(const std::string& sql) { return RodaSql(dir, sql); }
  // One value of the database: `expressao` over the row of `tabela` that `onde` picks.
  std::string Valor(const std::string& tabela, const std::string& expressao, const std::string& onde) {
    const std::string out = Sql("SELECT '<<' || (" + expressao + ") || '>>' V FROM " + tabela + " WHERE " + onde + ";\n");
    const size_t inicio = out.find("<<");
    const size_t fim = out.find(">>", inicio);
    return inicio == std::string::npos || fim == std::string::npos ? "(" + out + ")"
                                                                   : out.substr(inicio + 2, fim - inicio - 2);
  }
  // What the stand-in answers next.
  void Regra(manager_edoc::Action acao, const std::string& texto = "", int cstat = 0, const std::string& chave = "") {
    manager_edoc::Scenario s;
    s.action = acao;
    s.text = texto;
    s.cstat = cstat;
    s.chave = chave;
    server->add_scenario(s);
  }
  // The next request of `operacao` ("cancela", "resolve" ...) is answered after `ms`.
  void Lento(const std::string& operacao, int ms) {
    manager_edoc::Scenario s;
    s.action = manager_edoc::Action::Slow;
    s.ms = ms;
    s.operacao = operacao;
    server->add_scenario(s);
  }
  // The requests the stand-in took on paths starting with `caminho`.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& caminho) const {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(caminho, 0) == 0) r.push_back(p);
    return r;
  }

  std::filesystem::path dir;
  std::unique_ptr<manager_edoc::ManagerServer> server;
};

#endif
