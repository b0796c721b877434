// The window the editor tests work on: the standard layout, a language file with the
// texts the editors show, scripted dialogs; Connect() presses the start button (the
// edit-change rule offers a write only while it is down).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_test_support.h"

class EditorWindowTest : public ::testing::Test {
protected:
  /// The inner XML of the German language; the "not set" hint by default.
  virtual std::string Texts() const { return "<labelStatus9>nicht gesetzt</labelStatus9>"; }

  void SetUp() override {
    dir_.Write("languages.xml", apptest::LanguageFile({{"DE", Texts()}}));
    form_ = apptest::MakeForm({"advanced"}, &dialogs_);
  }
  void Connect() { ASSERT_TRUE(form_->SpeedButtonStart->SetDown(true)); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::unique_ptr<TFormMain> form_;
};
