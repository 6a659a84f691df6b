/*
 * Plays the person at the keyboard: it installs itself as the active backend, runs text steps
 * against the live forms and answers the boxes the program opens. Lines pass through Queue into
 * steps_; Run takes them out one by one and Execute hands them to Command, which calls the method
 * for the verb. A modal form draws on the same queue through ModalStep, so steps can nest. Answers
 * wait in a queue of their own and must be there before the step that opens the box. Boxes are
 * recorded through Shown, where Expect looks for them.
 */
#include "ScriptedUser.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "rtl/SysUtils.h"
#include "UserAccess.h"

namespace ui {

namespace {

std::string TrimCopy(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  // Leading line breaks are kept; just blanks and tabs are skipped at the front.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The first word and the rest after one blank (the rest keeps inner blanks).
std::pair<std::string, std::string> SplitWord(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  // Quotes let a word hold blanks. An opening quote with no closing one falls through and is read
  // as part of a plain word.
  if (j < s.size() && s[j] == '"') {
    size_t close = s.find('"', j + 1);
    if (close != std::string::npos) {
      std::string word = s.substr(j + 1, close - j - 1);
      // Steps over the closing quote and the one blank after it: in "a b" c the quote closes at 4,
      // so the rest starts at 6 with c.
      std::string rest = close + 1 < s.size() ? s.substr(close + 2 <= s.size() ? close + 2 : s.size()) : "";
      return {word, rest};
    }
  }
  while (j < s.size() && s[j] != ' ') ++j;
  std::string word = s.substr(i, j - i);
  std::string rest = j < s.size() ? s.substr(j + 1) : "";
  return {word, rest};
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return AnsiSameText(a, b); }

std::string WithoutAccelerator(const std::string& s) { return StringReplace(s, "&", "", rfReplaceAll); }

// Index of `text` among `choices`: exact, then letter case and '&' ignored; -1 when absent.
int FindChoice(const std::vector<std::string>& choices, const std::string& text) {
  // The exact pass runs over the whole list first, so an exact match further down beats a looser
  // one nearer the top.
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == text) return static_cast<int>(i);
  for (size_t i = 0; i < choices.size(); ++i)
    if (SameIgnoringCase(WithoutAccelerator(choices[i]), WithoutAccelerator(text))) return static_cast<int>(i);
  return -1;
}

std::string JoinChoices(const std::vector<std::string>& choices) {
  std::string out;
  for (const auto& c : choices) out += (out.empty() ? "\"" : ", \"") + c + "\"";
  return out.empty() ? "none" : out;
}

std::vector<std::string> ItemsOf(TStrings* items) {
  std::vector<std::string> out;
  for (int i = 0; i < items->Count(); ++i) out.push_back(items->Strings(i));
  return out;
}

// Looks among the direct components first and then goes down into each one in turn, so a name on
// the form itself wins over the same name inside a nested owner.
TComponent* FindOwned(TComponent* owner, const std::string& name) {
  if (TComponent* c = owner->FindComponent(name)) return c;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TComponent* c = FindOwned(owner->Components(i), name)) return c;
  return nullptr;
}

bool ParseRow(const std::string& text, int& row) {
  // Digits alone are let through, which rules out signs, blanks and an empty text; from_chars then
  // reports a number too large for int, and that also gives false.
  if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), row);
  return ec == std::errc() && end == text.data() + text.size();
}

// A step's text in a message: long ones cut short (on a character boundary), so a huge line
// is not printed back whole.
std::string Excerpt(const std::string& text, size_t most = 200) {
  if (text.size() <= most) return text;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The longest wait a step may ask for, in seconds.
constexpr double kLongestWait = 7 * 24 * 3600.0;

// A holder is asked first, so a control that wraps a grid hands over the inner one; the result is
// null when the component is no grid at all.
GridAccess* GridOf(TComponent* c) {
  if (auto* holder = dynamic_cast<GridHolder*>(c)) return holder->UserGrid();
  return dynamic_cast<GridAccess*>(c);
}

int FindColumn(GridAccess& grid, const std::string& spec) {
  int index;
  // A spec of digits is taken as a zero-based index and is not tried as a name: "3" on a grid with
  // three columns gives -1.
  if (ParseRow(spec, index)) return index < grid.UserColumnCount() ? index : -1;
  // Column names are searched in full before captions, so a name wins where another column's
  // caption reads the same.
  for (int c = 0; c < grid.UserColumnCount(); ++c)
    if (SameIgnoringCase(grid.UserColumnName(c), spec)) return c;
  for (int c = 0; c < grid.UserColumnCount(); ++c)
    if (grid.UserColumnCaption(c) == spec || SameIgnoringCase(grid.UserColumnCaption(c), spec)) return c;
  return -1;
}

std::string DialogKindName(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::Open: return "open";
    case TDialogKind::Save: return "save";
    case TDialogKind::Folder: return "folder";
    case TDialogKind::Print: return "print";
    case TDialogKind::PrinterSetup: return "printer-setup";
  }
  return "dialog";
}

}  // namespace

// Gives the one-line text that Dump prints for a control. The specific kinds are tried in turn and
// Text is the fallback; an index below zero, or no active page, shows as empty. Line breaks are
// escaped so that a value cannot spread over several output lines.
std::string DisplayValue(TControl* control) {
  std::string v;
  if (auto* c = dynamic_cast<TCustomCheckBox*>(control))
    v = c->Caption() + (c->State() == cbGrayed ? " [-]" : c->Checked() ? " [x]" : " [ ]");
  else if (auto* r = dynamic_cast<TRadioButton*>(control))
    v = r->Caption() + (r->Checked() ? " (o)" : " ( )");
  else if (auto* g = dynamic_cast<TCustomRadioGroup*>(control))
    v = g->Caption() + ": " + (g->ItemIndex() >= 0 ? g->Items()->Strings(g->ItemIndex()) : std::string());
  else if (auto* p = dynamic_cast<TPageControl*>(control))
    v = p->ActivePage() ? p->ActivePage()->Caption() : std::string();
  else if (auto* t = dynamic_cast<TTabControl*>(control))
    v = t->TabIndex() >= 0 ? t->Tabs()->Strings(t->TabIndex()) : std::string();
  else if (auto* l = dynamic_cast<TCustomListBox*>(control))
    v = l->ItemIndex() >= 0 ? l->Items()->Strings(l->ItemIndex()) : std::string();
  else
    v = control->Text();
  return EscapeLineBreaks(v);
}

ScriptedUser::ScriptedUser(std::ostream& out) : out_(out), previous_(&CurrentBackend()) { SetBackend(this); }

ScriptedUser::~ScriptedUser() {
  // Resets the backend just when this object is still the active one, so a backend set later stays
  // in place.
  if (&CurrentBackend() == this) SetBackend(nullptr);
}

void ScriptedUser::Queue(const std::string& line) {
  // Blank lines and comments are counted too, so the number in an error matches the line in the
  // script. The count is not restarted here, so a second script queued on the same object is
  // numbered on from the first.
  ++lineCount_;
  std::string t = TrimCopy(line);
  if (t.empty() || t[0] == '#') return;
  steps_.push_back({t, nullptr, lineCount_});
}

void ScriptedUser::QueueScript(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) Queue(line);
}

void ScriptedUser::QueueFile(const std::string& fileName) {
  std::ifstream in(fileName);
  if (!in) throw ScriptError("cannot read the script " + fileName);
  std::stringstream text;
  text << in.rdbuf();
  QueueScript(text.str());
}

void ScriptedUser::QueueAction(std::function<void()> action, const std::string& description) {
  steps_.push_back({description, std::move(action), 0});
}

void ScriptedUser::Run() {
  while (!steps_.empty()) {
    // The step is copied and removed before it runs, because the action may open a modal form
    // whose ModalStep takes further steps from the front of this same queue. The copy also stays
    // valid for current_ to point at.
    StepItem step = steps_.front();
    steps_.pop_front();
    Execute(step);
  }
}

void ScriptedUser::Run(const std::string& script) {
  QueueScript(script);
  Run();
}

// Runs the program function, if there is one, and then whatever is still queued. The result suits
// a process exit code: 0 when both finish, 1 for a script failure, 2 for another standard
// exception.
int ScriptedUser::RunProgram(const std::function<void()>& program, std::ostream& err) {
  try {
    if (program) program();
    Run();
    return 0;
  } catch (ScriptError& e) {
    err << "SCRIPT ERROR: " << e.what() << '\n';
    return 1;
  } catch (std::exception& e) {
    err << "ERROR: " << e.what() << '\n';
    return 2;
  }
}

// Runs at once, ahead of whatever is queued. Unlike Queue it does not skip blank lines or
// comments, which would fail as unknown steps.
void ScriptedUser::Step(const std::string& line) { Execute({TrimCopy(line), nullptr, 0}); }

// Runs a single step while a form is modal. An empty queue is an error, since no further step
// could close the form. The message names the form, or its class when it has no name.
void ScriptedUser::ModalStep(TCustomForm* form) {
  if (steps_.empty())
    throw ScriptError("the script ended while " + (form->Name().empty() ? form->ClassName() : form->Name()) +
                      " was showing modally");
  StepItem step = steps_.front();
  steps_.pop_front();
  Execute(step);
}

void ScriptedUser::Execute(const StepItem& step) {
  // Steps nest when a modal form opens within one, so the outer step is put back on both ways out;
  // otherwise a later Fail would name the wrong step, or one that no longer exists.
  const StepItem* outer = current_;
  current_ = &step;
  try {
    if (step.action) {
      Act(nullptr, step.action);
    } else {
      auto [verb, rest] = SplitWord(step.text);
      Command(verb, rest);
    }
  } catch (...) {
    current_ = outer;
    throw;
  }
  current_ = outer;
}

void ScriptedUser::Fail(const std::string& message) const {
  std::string where;
  if (current_) where = (current_->line ? "line " + std::to_string(current_->line) + ": " : std::string()) +
                        Excerpt(current_->text) + ": ";
  throw ScriptError(where + Excerpt(message, 400));
}

void ScriptedUser::Print(const std::string& line) {
  out_ << line << '\n';
  // Flushing after a line keeps the output complete up to the point where a program hangs or dies.
  out_.flush();
  transcript_.push_back(line);
}

// For boxes and dialogs, as opposed to plain output: the line is also kept for the next Expect.
void ScriptedUser::Shown(const std::string& line) {
  Print(line);
  shownSinceExpect_.push_back(line);
}

std::vector<std::string> ScriptedUser::Messages() const {
  std::vector<std::string> out;
  for (const auto& l : transcript_)
    if (l.rfind("MESSAGE ", 0) == 0) out.push_back(l);
  return out;
}

void ScriptedUser::QueueAnswer(int result, const std::string& text) { answers_.push_back({result, text}); }

// Answers are used in the order they were queued. With none left the argument is not touched, and
// the caller falls back to its default.
bool ScriptedUser::TakeAnswer(Answer& answer) {
  if (answers_.empty()) return false;
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

// Picks the method for a verb, which must be in lower case. The type and choose steps get their
// text untrimmed after the separating blank, so "type Form1.Edit1  x" with two blanks types a
// blank and then x. The verbs that take more arguments split the rest themselves.
void ScriptedUser::Command(const std::string& verb, const std::string& rest) {
  if (verb == "click") Click(TrimCopy(rest));
  else if (verb == "type") {
    auto [target, text] = SplitWord(rest);
    Type(target, text);
  } else if (verb == "key") {
    auto [target, key] = SplitWord(rest);
    Key(target, TrimCopy(key));
  } else if (verb == "choose") {
    auto [target, text] = SplitWord(rest);
    Choose(target, text);
  } else if (verb == "tick") Tick(rest);
  else if (verb == "dblclick") DblClick(rest);
  else if (verb == "select") Select(rest);
  else if (verb == "cell") Cell(rest);
  else if (verb == "answer") {
    auto [word, text] = SplitWord(rest);
    int result = ButtonFromName(word);
    if (!result) Fail("unknown answer \"" + word + "\" (OK, Cancel, Yes, No, Abort, Retry, Ignore)");
    // The answer is just stored here; the next box, input query or dialog to ask takes it.
    QueueAnswer(result, text);
  } else if (verb == "expect") Expect(TrimCopy(rest));
  else if (verb == "grid") PrintGrid(TrimCopy(rest));
  else if (verb == "lines") PrintLines(TrimCopy(rest));
  else if (verb == "dump") Dump(TrimCopy(rest));
  else if (verb == "wait") {
    double seconds = 0;
    std::string s = TrimCopy(rest);
    try {
      size_t used = 0;
      seconds = std::stod(s, &used);
      // stod stops at the first character it cannot use, so without this test "5s" would pass as
      // 5.
      if (used != s.size()) throw std::invalid_argument(s);
    } catch (std::exception&) {
      Fail("wait takes a number of seconds");
    }
    // Written as a negated range so that NaN, which stod accepts and which fails both comparisons,
    // is refused too.
    if (!(seconds >= 0 && seconds <= kLongestWait))
      Fail("wait takes a number of seconds from 0 to " + std::to_string(static_cast<int>(kLongestWait)));
    // Adding a half rounds to the nearest millisecond: 0.0016 s becomes 2 ms, not 1.
    Application->AdvanceClock(static_cast<std::int64_t>(seconds * 1000 + 0.5));
    Application->ProcessMessages();
  } else if (verb == "close") {
    TCustomForm* form = FindForm(TrimCopy(rest));
    // A form hidden behind a modal one cannot be closed by a person either.
    CheckReachable(form);
    Act(form, [form] { form->Close(); });
  } else {
    Fail("unknown step \"" + verb + "\"");
  }
}

TCustomForm* ScriptedUser::FindForm(const std::string& name) const {
  TCustomForm* form = Application ? Application->FindForm(name) : nullptr;
  if (!form) Fail("no form " + name);
  return form;
}

void ScriptedUser::CheckReachable(TCustomForm* form) const {
  if (!form->Visible()) Fail(form->Name() + " is not showing");
  // Walks back from the end of the list until it meets the form, so just the forms listed after it
  // count. A modal one among them blocks it; others do not.
  const auto& shown = Screen->ShownForms();
  for (auto it = shown.rbegin(); it != shown.rend() && *it != form; ++it)
    if ((*it)->Modal()) Fail(form->Name() + " is behind the modal form " + (*it)->Name());
}

// Resolves "Form" or "Form.Component". The name is split at the first dot, and without a dot the
// form itself is the target.
TComponent* ScriptedUser::FindTarget(const std::string& reference, TCustomForm** formOut) const {
  size_t dot = reference.find('.');
  TCustomForm* form = FindForm(reference.substr(0, dot));
  // A caller that asks for the form means to act on it, so the form must be reachable. Callers
  // that merely read, such as PrintGrid and PrintLines, pass nothing and can look at a form behind
  // a modal one.
  if (formOut) {
    CheckReachable(form);
    *formOut = form;
  }
  if (dot == std::string::npos) return form;
  std::string name = reference.substr(dot + 1);
  TComponent* c = FindOwned(form, name);
  if (!c) Fail("no component " + name + " on " + form->Name());
  return c;
}

TControl* ScriptedUser::FindControl(const std::string& reference, TCustomForm** form) const {
  TComponent* c = FindTarget(reference, form);
  auto* control = dynamic_cast<TControl*>(c);
  if (!control) Fail(reference + " is a " + c->ClassName() + ", not a control");
  return control;
}

// The path by which user actions reach the program: the event is handled first, and then pending
// messages are processed, so the next step meets their effects.
void ScriptedUser::Act(TComponent* sender, const std::function<void()>& action) {
  Application->HandleEvent(sender, action);
  Application->ProcessMessages();
}

bool ScriptedUser::Focus(TControl* control, TCustomForm* form, const std::string& reference) {
  auto* w = dynamic_cast<TWinControl*>(control);
  // The form itself and controls without a window take no focus, so the action may go ahead as it
  // is.
  if (!w || w == form) return true;
  if (!w->CanFocus()) Fail(reference + " cannot take the focus (hidden or disabled)");
  Act(w, [w] { w->SetFocus(); });
  if (form->ActiveControl() == w) return true;
  // The control that had the focus refused to let it go (its exit handler failed): the person's
  // action does not happen.
  TWinControl* kept = form->ActiveControl();
  // A refusal is printed and not raised as an error: the action is dropped and the script goes on,
  // as the callers return when they get false.
  Print("REFUSED " + reference + ": the focus stays on " + (kept ? kept->Name() : std::string("nothing")));
  return false;
}

// Tries the kinds of target from the special to the general. Menu items and components with their
// own click access need not be controls, so they are dealt with before the control checks for
// visibility and enabled parents.
void ScriptedUser::Click(const std::string& reference) {
  TCustomForm* form = nullptr;
  TComponent* target = FindTarget(reference, &form);
  if (auto* item = dynamic_cast<TMenuItem*>(target)) {
    // An item under a disabled parent cannot be reached in the menu, so the whole chain up to the
    // root must be enabled.
    for (TMenuItem* p = item; p; p = p->Parent())
      if (!p->Enabled()) Fail(reference + " is disabled");
    Act(item, [item] { item->Click(); });
    return;
  }
  if (auto* clickable = dynamic_cast<ClickAccess*>(target)) {
    Act(target, [clickable] { clickable->UserClick(); });
    return;
  }
  auto* control = dynamic_cast<TControl*>(target);
  if (!control) Fail(reference + " is a " + target->ClassName() + ", which cannot be clicked");
  if (!control->Showing()) Fail(reference + " is not visible");
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Enabled()) Fail(reference + " is disabled");
  if (auto* sheet = dynamic_cast<TTabSheet*>(control)) {
    TPageControl* pc = sheet->PageControl();
    if (!pc || !sheet->TabVisible()) Fail(reference + " has no visible tab");
    Act(pc, [pc, sheet] { pc->UserSelectPage(sheet); });
    return;
  }
  // A refused focus ends the click here, before the control sees it.
  if (dynamic_cast<TWinControl*>(control) && !Focus(control, form, reference)) return;
  // Check boxes and radio buttons change their state instead of getting a plain Click; a radio
  // button that is already set stays set.
  if (auto* check = dynamic_cast<TCustomCheckBox*>(control))
    Act(check, [check] { check->Toggle(); });
  else if (auto* radio = dynamic_cast<TRadioButton*>(control))
    Act(radio, [radio] { radio->SetChecked(true); });
  else
    Act(control, [control] { control->Click(); });
}

// Replaces the content of an edit, combo box or date picker. An edit gets its text one character
// at a time through the form, so key handling takes part; the other two are given the text whole.
void ScriptedUser::Type(const std::string& reference, const std::string& text) {
  TCustomForm* form = nullptr;
  TControl* control = FindControl(reference, &form);
  if (!dynamic_cast<TCustomEdit*>(control) && !dynamic_cast<TCustomComboBox*>(control) &&
      !dynamic_cast<TDateTimePicker*>(control))
    Fail(reference + " is a " + control->ClassName() + ", which takes no typing (choose picks from lists)");
  if (!Focus(control, form, reference)) return;
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
    Act(edit, [&] {
      // With the old text selected, the first character typed replaces it. An empty text types
      // nothing, so the Delete key has to clear the selection.
      edit->SelectAll();
      if (text.empty()) form->PressKey(VK_DELETE, 0);
      // Goes by code points, not bytes, so an accented letter arrives as one character. A line
      // break is sent as the carriage return that the Enter key produces.
      for (char32_t ch : ToUtf32(text)) form->TypeChar(ch == U'\n' ? U'\r' : ch);
    });
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    Act(combo, [&] {
      combo->SetText(text);
      // The change handler is called here by hand, after the text is in place.
      if (combo->OnChange) combo->OnChange(combo);
    });
  } else if (auto* picker = dynamic_cast<TDateTimePicker*>(control)) {
    Act(picker, [&] { picker->SetText(text); });
  }
  // Typing ends by taking the focus off the control, unless a handler has already moved it
  // elsewhere.
  if (form->ActiveControl() == control) Act(form, [form] { form->SetActiveControl(nullptr); });
}

// Reads the key text as a shortcut and splits it again for the form: "Ctrl+S" gives 0x4053, which
// becomes key 0x53 with ssCtrl. The focus is left on the control afterwards, unlike in Type.
void ScriptedUser::Key(const std::string& reference, const std::string& keyText) {
  TShortCut sc = TextToShortCut(keyText);
  if (!sc) Fail("unknown key \"" + keyText + "\"");
  TKey key;
  TShiftState shift;
  ShortCutToKey(sc, key, shift);
  TCustomForm* form = nullptr;
  TControl* control = FindControl(reference, &form);
  // With the form itself as target, the key goes to whichever control has the focus now.
  if (control != form && !Focus(control, form, reference)) return;
  Act(form, [form, key, shift] { form->PressKey(key, shift); });
}

// Works in two halves: the kind of target sets the list of choices and the function that picks one
// by index, and the shared part below looks up the text, checks the control and makes the pick.
void ScriptedUser::Choose(const std::string& reference, const std::string& text) {
  TCustomForm* form = nullptr;
  TComponent* target = FindTarget(reference, &form);
  std::vector<std::string> choices;
  std::function<void(int)> choose;
  if (auto* access = dynamic_cast<ChoiceAccess*>(target)) {
    choices = access->UserChoices();
    choose = [access](int i) { access->UserChoose(i); };
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(target)) {
    choices = ItemsOf(combo->Items());
    choose = [combo](int i) { combo->UserSelect(i); };
  } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(target)) {
    choices = ItemsOf(group->Items());
    choose = [group](int i) { group->UserSelect(i); };
  } else if (auto* list = dynamic_cast<TCustomListBox*>(target)) {
    choices = ItemsOf(list->Items());
    choose = [list](int i) { list->UserSelect(i); };
  } else if (auto* pages = dynamic_cast<TPageControl*>(target)) {
    // Hidden tabs are left out, so an index into the choices is not a page index; sheets
    // translates it. With pages A (hidden), B and C, choosing "C" finds index 1, and sheets[1] is
    // C.
    std::vector<TTabSheet*> sheets;
    for (int i = 0; i < pages->PageCount(); ++i)
      if (pages->Pages(i)->TabVisible()) {
        sheets.push_back(pages->Pages(i));
        choices.push_back(pages->Pages(i)->Caption());
      }
    choose = [pages, sheets](int i) { pages->UserSelectPage(sheets[static_cast<size_t>(i)]); };
  } else if (auto* tabs = dynamic_cast<TTabControl*>(target)) {
    choices = ItemsOf(tabs->Tabs());
    choose = [tabs](int i) { tabs->UserSelectTab(i); };
  } else {
    Fail(reference + " is a " + target->ClassName() + ", which offers nothing to choose");
  }
  int index = FindChoice(choices, text);
  if (index < 0) Fail("\"" + text + "\" is not among the choices of " + reference + ": " + JoinChoices(choices));
  auto* control = dynamic_cast<TControl*>(target);
  // A target that offers choices without being a control skips the checks for visibility, enabled
  // state and focus.
  if (control) {
    if (!control->Showing()) Fail(reference + " is not visible");
    for (TControl* c = control; c; c = c->Parent())
      if (!c->Enabled()) Fail(reference + " is disabled");
    // Page and tab controls switch without being given the focus first.
    if (!dynamic_cast<TPageControl*>(control) && !dynamic_cast<TTabControl*>(control) &&
        !Focus(control, form, reference))
      return;
  }
  Act(target, [&] { choose(index); });
}

// Takes a reference, a zero-based row and, if wanted, a column. Row and column are settled before
// the focus moves, so a wrong argument fails without disturbing the form.
void ScriptedUser::Tick(const std::string& args) {
  auto [reference, rest] = SplitWord(args);
  auto [rowText, columnText] = SplitWord(rest);
  TCustomForm* form = nullptr;
  TComponent* target = FindTarget(reference, &form);
  auto* grid = GridOf(target);
  if (!grid) Fail(reference + " is not a grid");
  int row;
  if (!ParseRow(rowText, row)) Fail("tick takes a row number");
  // Row 5 needs at least six rows, so the grid is asked about row + 1 and must report more than
  // row.
  if (grid->UserRowsUpTo(row + 1) <= row)
    Fail(reference + " has " + std::to_string(grid->UserRowCount()) + " rows, no row " + rowText);
  std::string spec = TrimCopy(columnText);
  // With no column given, the grid names its own check column; a negative number means it has
  // none.
  int column = spec.empty() ? grid->UserCheckColumn() : FindColumn(*grid, spec);
  if (column < 0) Fail(reference + (spec.empty() ? " has no check column" : " has no column " + spec));
  if (!grid->UserIsCheckColumn(column)) Fail("column " + grid->UserColumnName(column) + " of " + reference + " is no check column");
  if (auto* control = dynamic_cast<TControl*>(target); control && !Focus(control, form, reference)) return;
  Act(target, [&] { grid->UserTick(row, column); });
}

void ScriptedUser::DblClick(const std::string& args) {
  auto [reference, rowText] = SplitWord(args);
  TCustomForm* form = nullptr;
  TControl* control = FindControl(reference, &form);
  auto* grid = GridOf(control);
  if (!grid) Fail(reference + " is not a grid");
  int row;
  if (!ParseRow(TrimCopy(rowText), row)) Fail("dblclick takes a row number");
  if (grid->UserRowsUpTo(row + 1) <= row)
    Fail(reference + " has " + std::to_string(grid->UserRowCount()) + " rows, no row " + TrimCopy(rowText));
  if (!control->Showing()) Fail(reference + " is not visible");
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Enabled()) Fail(reference + " is disabled");
  if (!Focus(control, form, reference)) return;
  // The row is focused as an action of its own, with its messages processed, so the double-click
  // handler already finds that row current.
  Act(control, [grid, row] { grid->UserFocusRow(row); });
  Act(control, [control] { control->DblClick(); });
}

void ScriptedUser::Select(const std::string& args) {
  auto [reference, rest] = SplitWord(args);
  auto [startText, lengthText] = SplitWord(rest);
  TCustomForm* form = nullptr;
  TControl* control = FindControl(reference, &form);
  auto* edit = dynamic_cast<TCustomEdit*>(control);
  if (!edit) Fail(reference + " is a " + control->ClassName() + ", which has no text to select");
  // The word "all" counts just when nothing follows it; with a length after it, it is read as a
  // start and fails as no number.
  const bool all = SameIgnoringCase(startText, "all") && TrimCopy(lengthText).empty();
  int start = 0, length = 0;
  if (!all) {
    std::string l = TrimCopy(lengthText);
    // ParseRow takes no sign, so the minus is removed first and put back afterwards.
    const bool negative = !l.empty() && l[0] == '-';
    if (!ParseRow(startText, start) || !ParseRow(negative ? l.substr(1) : l, length))
      Fail("select takes a start and a length, or \"all\"");
    if (negative) length = -length;
    // Positions count characters, not bytes. In a text of 10, start 5 with length -3 reaches back
    // to 2 and is allowed; start 2 with length -3 would reach -1 and fails.
    const int n = static_cast<int>(ToUtf32(edit->Text()).size());
    if (start > n || start + length < 0 || start + length > n)
      Fail(reference + " holds " + std::to_string(n) + " characters: no selection from " + startText + " of " + l);
  }
  if (!Focus(control, form, reference)) return;
  Act(edit, [edit, all, start, length] {
    if (all) edit->SelectAll();
    else edit->SetSelection(start, length);
  });
}

// Compares the class of a newly shown form with the table and records a match as a message box
// line, so Expect can find it like a real box. Forms of other classes leave no line.
void ScriptedUser::FormShown(TCustomForm* form) {
  // Dialogs of the module that are its message boxes: their class and the control with the text.
  struct BoxForm {
    const char* className;
    MessageKind kind;
    const char* textControl;
  };
  static const BoxForm kBoxForms[] = {{"TF_Erro", MessageKind::Error, "Memo1"}};
  for (const BoxForm& box : kBoxForms) {
    if (form->ClassName() != box.className) continue;
    MessageBoxRequest request;
    request.kind = box.kind;
    request.caption = form->Caption();
    // When the form has no such control the cast gives null and the text stays empty.
    if (auto* text = dynamic_cast<TControl*>(form->FindComponent(box.textControl))) request.text = text->Text();
    Shown(FormatMessageLine(request));
  }
}

void ScriptedUser::Cell(const std::string& args) {
  auto [reference, rest] = SplitWord(args);
  auto [rowText, rest2] = SplitWord(rest);
  auto [columnText, text] = SplitWord(rest2);
  TCustomForm* form = nullptr;
  TComponent* target = FindTarget(reference, &form);
  auto* grid = GridOf(target);
  if (!grid) Fail(reference + " is not a grid");
  int row;
  if (!ParseRow(rowText, row)) Fail("cell takes a row number");
  if (grid->UserRowsUpTo(row + 1) <= row)
    Fail(reference + " has " + std::to_string(grid->UserRowCount()) + " rows, no row " + rowText);
  int column = FindColumn(*grid, columnText);
  if (column < 0) Fail(reference + " has no column " + columnText);
  if (auto* control = dynamic_cast<TControl*>(target); control && !Focus(control, form, reference)) return;
  Act(target, [&] { grid->UserEditCell(row, column, text); });
}

void ScriptedUser::Expect(const std::string& text) {
  // The list is emptied whether or not the text is found, so a box serves one expect and the next
  // sees just what came after.
  auto shown = std::move(shownSinceExpect_);
  shownSinceExpect_.clear();
  for (const auto& line : shown)
    if (line.find(text) != std::string::npos || line.find(EscapeLineBreaks(text)) != std::string::npos) return;
  std::string seen;
  for (const auto& line : shown) seen += "\n  " + line;
  // Listing what was shown lets the reader tell a wrong text from a box that did not open.
  Fail("expected a box with \"" + text + "\"; shown since the previous expect:" + (seen.empty() ? " none" : seen));
}

// Prints a row count, the captions and then the rows, cells parted by tabs. Line breaks inside a
// cell are escaped, so one grid row stays one output line. It uses Print, not Shown, so the output
// does not satisfy an expect.
void ScriptedUser::PrintGrid(const std::string& reference) {
  TComponent* target = FindTarget(reference);
  auto* grid = GridOf(target);
  if (!grid) Fail(reference + " is not a grid");
  int rows = grid->UserRowCount(), columns = grid->UserColumnCount();
  Print("GRID " + reference + " " + std::to_string(rows) + (rows == 1 ? " row" : " rows"));
  std::string header;
  for (int c = 0; c < columns; ++c) header += (c ? "\t" : "") + EscapeLineBreaks(grid->UserColumnCaption(c));
  Print(header);
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) line += (c ? "\t" : "") + EscapeLineBreaks(grid->UserDisplayText(r, c));
    Print(line);
  }
}

void ScriptedUser::PrintLines(const std::string& reference) {
  auto* memo = dynamic_cast<TCustomMemo*>(FindTarget(reference));
  if (!memo) Fail(reference + " is not a memo");
  auto* rich = dynamic_cast<TCustomRichEdit*>(memo);
  TStrings* lines = memo->Lines();
  const int count = lines->Count();
  Print("LINES " + reference + " " + std::to_string(count) + (count == 1 ? " line" : " lines"));
  for (int i = 0; i < count; ++i) {
    std::string prefix;
    // Rich text lines carry their look in front, such as "clRed+bold: " for bold red; plain memo
    // lines have no prefix.
    if (rich) {
      const ui::LineAttributes a = rich->LineAttributes(i);
      prefix = ColorToString(a.color);
      for (auto [style, name] : {std::pair{fsBold, "+bold"}, {fsItalic, "+italic"}, {fsUnderline, "+underline"},
                                 {fsStrikeOut, "+strikeout"}})
        if (a.style & style) prefix += name;
      prefix += ": ";
    }
    Print(prefix + EscapeLineBreaks((*lines)[i]));
  }
}

void ScriptedUser::Dump(const std::string& formName) {
  TCustomForm* form = FindForm(formName);
  // A std::function held by reference, since a lambda cannot call itself by name otherwise. Depth
  // indents by two blanks a level, and just windowed controls are searched for children.
  std::function<void(TControl*, int)> dump = [&](TControl* c, int depth) {
    Print(std::string(static_cast<size_t>(depth) * 2, ' ') + c->ClassName() + " " + c->Name() + " \"" +
          DisplayValue(c) + "\" " + (c->Visible() ? "visible" : "hidden") + " " +
          (c->Enabled() ? "enabled" : "disabled"));
    if (auto* w = dynamic_cast<TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) dump(w->Controls(i), depth + 1);
  };
  dump(form, 0);
}

// Records the box and returns at once with the next queued answer, or with the default button when
// there is none.
MessageBoxAnswer ScriptedUser::MessageBox(const MessageBoxRequest& request) {
  Shown(FormatMessageLine(request));
  if (!request.checkBoxCaption.empty())
    Print("CHECK " + request.checkBoxCaption + ": " + (request.checkBoxChecked ? "checked" : "unchecked"));
  MessageBoxAnswer result{request.defaultButton, request.checkBoxChecked};
  Answer answer;
  if (TakeAnswer(answer)) {
    // An answer naming a button that the box does not offer stops the script, because it was most
    // likely meant for another box.
    if (std::find(request.buttons.begin(), request.buttons.end(), answer.result) == request.buttons.end()) {
      std::string offered;
      for (int b : request.buttons) offered += (offered.empty() ? "" : ", ") + std::string(ButtonName(b));
      Fail("answer " + std::string(ButtonName(answer.result)) + " does not fit the box, which offers " + offered);
    }
    result.result = answer.result;
    std::string t = TrimCopy(answer.text);
    // The text after the button sets the check box, as in "answer Yes checked"; other text leaves
    // it as the program preset it.
    if (SameIgnoringCase(t, "checked")) result.checkBoxChecked = true;
    if (SameIgnoringCase(t, "unchecked")) result.checkBoxChecked = false;
    Print("ANSWER " + std::string(ButtonName(result.result)));
  } else {
    Print("ANSWER " + std::string(ButtonName(result.result)) + " (default)");
  }
  return result;
}

void ScriptedUser::Beep() { Print("BEEP"); }

bool ScriptedUser::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Shown("INPUT " + EscapeLineBreaks(caption) + ": " + EscapeLineBreaks(prompt));
  Answer answer;
  // Without a queued answer the box counts as confirmed and value keeps what the program put
  // there.
  if (!TakeAnswer(answer)) {
    Print("ANSWER OK (default)");
    return true;
  }
  if (answer.result != mrOk && answer.result != mrCancel) Fail("an input box takes OK or Cancel");
  Print("ANSWER " + std::string(ButtonName(answer.result)));
  if (answer.result != mrOk) return false;
  // Taken as it stands, so OK with no text empties the value.
  value = answer.text;
  return true;
}

bool ScriptedUser::ExecuteDialog(TCommonDialog& dialog) {
  Shown("DIALOG " + DialogKindName(dialog.Kind()) + " " + EscapeLineBreaks(dialog.Title()));
  auto* file = dynamic_cast<TOpenDialog*>(&dialog);
  auto* folder = dynamic_cast<TFolderDialog*>(&dialog);
  Answer answer;
  if (!TakeAnswer(answer)) {
    // The default is OK where the dialog could be confirmed as it is: a print dialog, or a file or
    // folder dialog that already has a name. Otherwise it is Cancel.
    bool ok = dynamic_cast<TPrintDialog*>(&dialog) || (file && !file->FileName().empty()) ||
              (folder && !folder->Directory().empty());
    Print(std::string("ANSWER ") + (ok ? "OK" : "Cancel") + " (default)");
    return ok;
  }
  if (answer.result != mrOk && answer.result != mrCancel) Fail("a dialog takes OK or Cancel");
  Print("ANSWER " + std::string(ButtonName(answer.result)));
  if (answer.result != mrOk) return false;
  std::string text = TrimCopy(answer.text);
  // OK without a text keeps the preset name. With one, the Files list is rebuilt too, so it agrees
  // with FileName and holds no names from before.
  if (file && !text.empty()) {
    file->SetFileName(text);
    file->Files()->Clear();
    file->Files()->Add(text);
  }
  if (folder && !text.empty()) folder->SetDirectory(text);
  return true;
}

}  // namespace ui
