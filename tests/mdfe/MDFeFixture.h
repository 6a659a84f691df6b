#pragma once
// A real database file with the demo carrier's rows (peers/host/demo), the module's data module
// adopting a session on it, the search dialog, and a scripted user that drives the MDF-e list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/Database.h"
#include "ui/ScriptedUser.h"
#include "mdfe/U_MDFe.h"
#include "tests/support/OwnTemporaryFolder.h"

class MDFeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates F_MDFe as Ex_F_MDFe does and shows it (its show handler runs the search).
  void AbreLista();
  void Exec(const std::string& sql);
  // The first column of the first row, as text ("" for Null or no row).
  std::string Scalar(const std::string& sql);
  // The ID_MDFE of the grid's rows, in display order.
  std::vector<int> Listados();
  // The boxes shown so far, one "MESSAGE ..." line each.
  std::vector<std::string> Messages() const { return user->Messages(); }
  bool Shown(const std::string& text) const;
  void Step(const std::string& line) { user->Run(line); }

  std::filesystem::path dir;
  std::optional<oracle::test::OwnTemporaryFolder> temporarios;
  std::unique_ptr<oracle::Session> session;
  std::ostringstream transcript;
  std::unique_ptr<ui::ScriptedUser> user;
  TF_MDFe* tela = nullptr;
};
