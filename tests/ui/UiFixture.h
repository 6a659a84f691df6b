#pragma once
// A fresh application with a scripted user for every test.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "ui/Forms.h"
#include "ui/ScriptedUser.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Initialize();
    user = std::make_unique<ui::ScriptedUser>(out);
  }
  void TearDown() override {
    ui::Finalize();
    user.reset();
  }
  std::ostringstream out;
  std::unique_ptr<ui::ScriptedUser> user;
};
