#pragma once
// The demo database in a file of its own with the module's data module on it, a scripted user,
// the spool and shell records in the test's folder, and the slip form over it; the manager, when
// a test made one, is freed at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "peers/manager_edoc/ManagerServer.h"
#include "ui/ScriptedUser.h"
#include "boleto/U_EdocImpressaoBoleto.h"

class BoletoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Exec(const std::string& sql);
  std::string Scalar(const std::string& sql);
  // Opens the laser selection on the notes given (key 9), value option `opcao`, reference date
  // 17/12/2026, with the run's parameter datasets of company 1 open, at its first row.
  TQuery* Seleciona(std::initializer_list<int> notas, int opcao = 0);
  // Fills the slip of the selection's current row with the slip number `numero`.
  TbolTitulo& Preenche(const std::string& numero = "123", int opcao = 0);
  std::vector<std::string> Instrucoes() const;
  // A command's standard output.
  static std::string Saida(const std::string& command);
  // The Manager eDoc stand-in on loopback for company 1, and the slip services handed to the
  // manager as the module's load sequence hands them.
  void IniciaManager();
  // The manager (F_eDoc, made when there is none) opened on the load and its Envia clicked, then
  // `passos` (in the forms the send shows); the log's text when it closed.
  std::string EnviaRomaneio(int romaneio, const std::vector<std::string>& passos = {});
  // Plays the steps queued; a failure prints what the user saw.
  void RodaUsuario();

  std::unique_ptr<manager_edoc::ManagerServer> manager;

  std::filesystem::path dir;
  std::string banco;  // the database file, or the server database's URI
  std::unique_ptr<oracle::Session> session;
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  TF_eDocImpressaoBoleto* form = nullptr;
};
