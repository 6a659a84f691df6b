#pragma once
// Shared set-up of the slip-engine tests: the bank classes registered as the module registers
// them, a title filled for a bank, and independent check-digit arithmetic for the round trips.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "slipengine/bolCobranca.h"

class SlipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;
};

// A title of the bank with agency 1234, account 12345-6, a due date and a value.
std::unique_ptr<TbolTitulo> NovoTitulo(const std::string& banco);

// The message of the engine's error that f raises; empty when it raises none.
std::string Mensagem(const std::function<void()>& f);

// The 44 digits behind a typeable line, after checking its three field digits and the general
// digit with arithmetic of the test's own; raises std::runtime_error naming what fails.
std::string CodigoDaLinha(const std::string& linha);
