#pragma once
// Forms, the application object and the screen: showing, modal loops, closing, focus, the route
// of a key press, exceptions that escape a handler, timers on the application's clock.
#include <functional>
#include <string>
#include <vector>

#include "Controls.h"

class TMainMenu;
class TTimer;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { fbsNone = bsNone, fbsSingle = bsSingle, fbsSizeable = bsSizeable, fbsDialog = bsDialog,
                        fbsToolWindow = bsToolWindow, fbsSizeToolWin = bsSizeToolWin };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TObject* Sender, TKey Key, TShiftState Shift, bool& Handled)>;

class TScrollingWinControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TScrollingWinControl"; }
};

class TScrollBox : public TScrollingWinControl {
 public:
  explicit TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) { SetTabStop(true); }
  std::string ClassName() const override { return "TScrollBox"; }
};

class TCustomForm : public TScrollingWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  std::string ClassName() const override { return "TCustomForm"; }
  TCustomForm* AsCustomForm() const override { return const_cast<TCustomForm*>(this); }

  // Builds a form the way the original loads one: the constructor makes the components,
  // then OnCreate runs. A form whose OnCreate raises is freed before the error goes on.
  template <class T, class... Args>
  static T* Create(TComponent* AOwner, Args&&... args) {
    T* form = new T(AOwner, std::forward<Args>(args)...);
    try {
      form->AfterConstruction();
    } catch (...) {
      form->Free();
      throw;
    }
    return form;
  }
  virtual void AfterConstruction();
  // Runs OnDestroy (and that of the forms it owns) while the form is whole, then deletes it.
  void Free();
  void BeforeDestruction() override;

  void SetVisible(bool v) override;
  void Show();
  void Hide();
  virtual TModalResult ShowModal();
  void Close();
  // Frees the form once the events in progress are over (next ProcessMessages).
  void Release();
  bool CloseQuery();

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);
  bool Modal() const { return modal_; }
  // The form has the focus: it is the top shown form.
  bool Active() const;

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control) { SetActiveControl(control); }
  // Takes the focus away from `control` (and what it holds) when it has it.
  void DefocusControl(TWinControl* control);
  void ForgetActiveControl();

  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TCanvas* Canvas() { return &canvas_; }

  // The whole route of a key pressed while `focused` (or the form) has the focus: the popup
  // menus of the control and its parents, the form's main menu and action lists, the form's
  // dialog keys (Tab, Enter on a default button, Esc on a cancel button), then the form's
  // OnKeyDown (key preview) and the control's, then the character: the form's OnKeyPress
  // (key preview), the control's, and the control's own handling. A key the focused control
  // wants first skips the menus and the dialog keys.
  void PressKey(TKey key, TShiftState shift);
  // One typed character through the key-press route.
  void TypeChar(char32_t ch);
  bool IsShortCut(TKey key, TShiftState shift);

  TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

 protected:
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  // The modal loop proper; ShowModal wraps it with the checks and the hiding.
  TModalResult RunModalLoop();

 private:
  friend class TScreen;
  void Activated();
  void ChangeFocus(TWinControl* target);
  bool DialogKey(TKey key, TShiftState shift);
  void CloseModal();

  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool keyPreview_ = false;
  bool created_ = false;
  bool destroyFired_ = false;
  bool changingFocus_ = false;
  bool focusRequested_ = false;
  TWinControl* focusRequest_ = nullptr;  // asked for by an exit handler while the focus moves
  TWinControl* activeControl_ = nullptr;
  TWinControl* focused_ = nullptr;       // the control whose OnEnter ran: the focus arrived
  TWindowState windowState_ = wsNormal;
  TPosition position_ = poDesigned;
  TFormBorderStyle borderStyle_ = fbsSizeable;
  TMainMenu* menu_ = nullptr;
  TCanvas canvas_;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  std::string ClassName() const override { return "TForm"; }
};

// A non-visual container of datasets and the like, with OnCreate and OnDestroy.
class TDataModule : public TComponent {
 public:
  explicit TDataModule(TComponent* AOwner);
  std::string ClassName() const override { return "TDataModule"; }
  // A module whose OnCreate raises is freed before the error goes on: the caller never gets it.
  template <class T, class... Args>
  static T* Create(TComponent* AOwner, Args&&... args) {
    T* dm = new T(AOwner, std::forward<Args>(args)...);
    try {
      dm->AfterConstruction();
    } catch (...) {
      dm->Free();
      throw;
    }
    return dm;
  }
  virtual void AfterConstruction();
  void Free();
  void BeforeDestruction() override;

  TNotifyEvent OnCreate, OnDestroy;

 private:
  bool destroyFired_ = false;
};

class TClipboard : public TObject {
 public:
  std::string ClassName() const override { return "TClipboard"; }
  const std::string& AsText() const { return text_; }
  void SetAsText(const std::string& text);
  void Clear() { SetAsText(""); }
  bool HasText() const { return !text_.empty(); }

 private:
  std::string text_;
};
TClipboard* Clipboard();

using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  template <class T>
  void CreateForm(T*& reference) {
    reference = TCustomForm::Create<T>(this);
    if (!mainForm_) mainForm_ = reference;
  }
  TCustomForm* MainForm() const { return mainForm_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  const std::string& ExeName() const { return exeName_; }
  void SetExeName(const std::string& v) { exeName_ = v; }
  std::intptr_t Handle() const { return reinterpret_cast<std::intptr_t>(this); }

  // A Windows message box: text, caption and MB_ flags; gives IDOK, IDYES ...
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

  // Runs a user action (a click, a key, a timer): an exception that escapes it goes to
  // OnException, or to ShowException when there is none; EAbort goes nowhere.
  void HandleEvent(TObject* sender, const std::function<void()>& action);
  void HandleException(TObject* sender, Exception& e);
  void ShowException(Exception& e);
  TExceptionEvent OnException;

  // Runs due timers, frees released forms, lets the view catch up.
  void ProcessMessages();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // The application's clock, in milliseconds. Headless it moves only when told (Advance);
  // a view moves it with real time.
  std::int64_t Ticks() const { return ticks_; }
  void AdvanceClock(std::int64_t milliseconds);  // timers fire as their time comes
  // Real time has passed: each due timer fires once, however late it is, as window timer
  // messages coalesce.
  void ElapseRealTime(std::int64_t milliseconds);

  // Forms created and not yet freed, in creation order.
  const std::vector<TCustomForm*>& Forms() const { return forms_; }
  // The shown form with this name (the last shown when several), else the last created one.
  TCustomForm* FindForm(std::string_view name) const;

  // Internal bookkeeping of forms and timers.
  void RegisterForm(TCustomForm* f);
  void UnregisterForm(TCustomForm* f);
  void ScheduleRelease(TCustomForm* f);
  void RegisterTimer(TTimer* t);
  void UnregisterTimer(TTimer* t);

 private:
  void RunDueTimers();
  void FreeReleased();

  TCustomForm* mainForm_ = nullptr;
  std::string title_ = "NORVA";
  std::string exeName_;
  bool terminated_ = false;
  std::int64_t ticks_ = 0;
  std::vector<TCustomForm*> forms_;
  std::vector<TCustomForm*> released_;
  std::vector<TTimer*> timers_;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TScreen"; }

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  // The screen's height in pixels (768 unless a backend or a test sets it).
  int Height() const { return height_; }
  void SetHeight(int v) { height_ = v; }
  // Shown forms, the active (top) one last.
  const std::vector<TCustomForm*>& ShownForms() const { return shown_; }
  TCustomForm* ActiveForm() const { return shown_.empty() ? nullptr : shown_.back(); }
  TWinControl* ActiveControl() const;
  int FormCount() const;
  TCustomForm* Forms(int index) const;

  void FormShown(TCustomForm* f);
  void FormHidden(TCustomForm* f);

 private:
  TCursor cursor_ = crDefault;
  int height_ = 768;
  std::vector<TCustomForm*> shown_;
};

extern TApplication* Application;
extern TScreen* Screen;

namespace ui {
// Creates Application and Screen (explicit start-up, no static initialisation); Finalize frees
// every form and both objects.
void Initialize();
void Finalize();
}  // namespace ui
