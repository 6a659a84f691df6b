#pragma once
// Qt's offscreen platform and the form model with the Qt widget set attached, for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>

#include "ui_qt/Display.h"
#include "ui/Forms.h"

class QtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "ui_qt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  void SetUp() override {
    ui::Initialize();
    ui_qt::AttachToDisplay();
    ASSERT_TRUE(ui_qt::DisplayAttached());
  }
  void TearDown() override {
    ui::Finalize();
    ui_qt::DetachFromDisplay();
  }

  // The shown window of the form named `name`.
  static QWidget* Window(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
};
