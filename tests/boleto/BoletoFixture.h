#pragma once
// The demo database in a file of its own with the module's data module on it, a scripted user,
// the spool and shell records in the test's folder, and the slip form over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/Database.h"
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

  std::filesystem::path dir;
  std::unique_ptr<oracle::Session> session;
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  TF_eDocImpressaoBoleto* form = nullptr;
};
