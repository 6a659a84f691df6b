#pragma once
// An edit with an edit mask ("00000-000", "!99/99/0000;1;_"): the mask is kept for the view and
// for EditText; the text is what was typed.
#include <string>

#include "StdCtrls.h"

class TCustomMaskEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  std::string ClassName() const override { return "TCustomMaskEdit"; }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& v) { editMask_ = v; Changed("EditMask"); }
  std::string EditText() const { return Text(); }
  void SetEditText(const std::string& v) { SetText(v); }

 private:
  std::string editMask_;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  using TCustomMaskEdit::TCustomMaskEdit;
  std::string ClassName() const override { return "TMaskEdit"; }
};
