#pragma once
// The headless backend: a scripted user drives the screens as a person would, one step a line,
// and every box shown is printed as "MESSAGE <kind> <caption>: <text>".
//
//   click FORM.COMPONENT            press a button, menu item, check box, tab or grid column title
//   type FORM.COMPONENT TEXT        focus it, replace its text, leave it (OnExit runs)
//   key FORM[.COMPONENT] KEY        F3, Enter, Esc, Tab, Ins, Del, Ctrl+C, Shift+Tab ...
//   choose FORM.COMPONENT TEXT      an item of a combo, lookup box, list, radio group, page or tab control
//   tick FORM.GRID ROW [COLUMN]     toggle the check column of a display row (0-based, as the grid
//                                   shows the rows, its sort included)
//   dblclick FORM.GRID ROW          double-click a display row (0-based): the grid's and its view's
//                                   double-click handlers run
//   select FORM.EDIT START LENGTH   focus an edit box and select LENGTH characters from START
//                                   (0-based; a negative LENGTH selects leftwards)
//   select FORM.EDIT all            focus it and select its whole text
//   cell FORM.GRID ROW COLUMN TEXT  edit a grid cell (COLUMN: name, caption or 0-based index); a row
//                                   being inserted is among the rows, where the grid shows it (last
//                                   when appended), until Enter or Down posts it or Esc cancels it
//   answer RESULT [TEXT]            queue the answer of the next box (OK, Cancel, Yes, No, Abort,
//                                   Retry, Ignore); TEXT is the input of an input or file dialog,
//                                   or "checked"/"unchecked" for a box with a check box
//   expect TEXT                     fail unless a box shown since the previous expect contained TEXT
//   grid FORM.GRID                  print the visible rows, tab-separated display texts
//   lines FORM.MEMO                 print the lines of a memo; of a rich edit each with its colour
//                                   and style ("clRed+bold: text")
//   dump FORM                       print the control tree
//   wait SECONDS                    advance the application's clock (timers fire)
//   close FORM                      close the form as its window's close button does
//
// A beep of the program prints "BEEP". The module's error dialog (a form of class TF_Erro) prints
// as a box, "MESSAGE error <caption>: <its text>", when it shows; it stays open until a step
// closes it (its OK button, Enter).
// When the focused control refuses to let the focus go (its OnExit fails), the step prints
// "REFUSED <FORM.COMPONENT>: the focus stays on <name>" and does nothing more.
// A modal form runs the following steps inside its modal loop until it closes; while it shows,
// the steps reach only it and the forms shown above it. A box with no
// queued answer takes its default button and says so. A missing form or component, a failed
// expect or a script that ends inside a modal loop raise ScriptError.
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Backend.h"

class TComponent;
class TControl;

namespace ui {

class ScriptedUser : public Backend {
 public:
  // Prints to `out`; installs itself as the backend until destroyed.
  explicit ScriptedUser(std::ostream& out);
  ~ScriptedUser() override;
  bool MirrorsChanges() const override { return false; }

  // Queues steps; they run in order, at the top level (Run) or inside modal loops.
  void Queue(const std::string& line);
  void QueueScript(const std::string& text);  // several lines; blank lines and # comments skipped
  void QueueFile(const std::string& fileName);
  void QueueAction(std::function<void()> action, const std::string& description);
  // Runs the queued steps until none is left.
  void Run();
  // Queues the text's steps and runs them.
  void Run(const std::string& script);
  // Runs one step now (steps it makes wait for, such as a modal form's, come from the queue).
  void Step(const std::string& line);
  bool Pending() const { return !steps_.empty(); }
  // Runs the program the script drives (the host's call into the module), then the steps left.
  // A stop of the script prints "SCRIPT ERROR: <what>" on `err` and gives 1; an exception that
  // escapes the program prints "ERROR: <message>" and gives 2; otherwise 0.
  int RunProgram(const std::function<void()>& program, std::ostream& err);

  void QueueAnswer(int result, const std::string& text = "");
  // Every line printed, and the MESSAGE lines among them.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  std::vector<std::string> Messages() const;

  // Backend.
  MessageBoxAnswer MessageBox(const MessageBoxRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool ExecuteDialog(TCommonDialog& dialog) override;
  void ModalStep(TCustomForm* form) override;
  void FormShown(TCustomForm* form) override;
  void Beep() override;

 private:
  struct StepItem {
    std::string text;
    std::function<void()> action;
    int line = 0;
  };
  struct Answer {
    int result;
    std::string text;
  };
  void Execute(const StepItem& step);
  void Command(const std::string& verb, const std::string& rest);
  void Print(const std::string& line);
  void Shown(const std::string& line);
  bool TakeAnswer(Answer& answer);
  [[noreturn]] void Fail(const std::string& message) const;
  TCustomForm* FindForm(const std::string& name) const;
  // A person reaches only a showing form that no modal form covers.
  void CheckReachable(TCustomForm* form) const;
  TComponent* FindTarget(const std::string& reference, TCustomForm** form = nullptr) const;
  TControl* FindControl(const std::string& reference, TCustomForm** form = nullptr) const;
  void Act(TComponent* sender, const std::function<void()>& action);
  // Moves the focus as a click would; false (and a REFUSED line) when the focused control kept it.
  bool Focus(TControl* control, TCustomForm* form, const std::string& reference);
  void Click(const std::string& reference);
  void Type(const std::string& reference, const std::string& text);
  void Key(const std::string& reference, const std::string& key);
  void Choose(const std::string& reference, const std::string& text);
  void Tick(const std::string& args);
  void DblClick(const std::string& args);
  void Select(const std::string& args);
  void Cell(const std::string& args);
  void Expect(const std::string& text);
  void PrintGrid(const std::string& reference);
  void PrintLines(const std::string& reference);
  void Dump(const std::string& formName);

  std::ostream& out_;
  Backend* previous_;
  std::deque<StepItem> steps_;
  std::deque<Answer> answers_;
  std::vector<std::string> transcript_;
  std::vector<std::string> shownSinceExpect_;
  int lineCount_ = 0;
  const StepItem* current_ = nullptr;
};

// What a control shows, as dump prints it.
std::string DisplayValue(TControl* control);

}  // namespace ui
