/*
 * Lets several controls share one command: they register with the action, and a change of its
 * caption or state is passed on to them all. An action also joins at most one list, which looks it
 * up by shortcut. Controls, actions and lists know each other by plain pointers, and none of them
 * is owned through these links.
 */
#pragma once
// Actions: a command with its caption and state that buttons and menu items share.
#include <string>
#include <vector>

#include "Menus.h"

class TActionList;

class TBasicAction : public TComponent {
 public:
  using TComponent::TComponent;
  ~TBasicAction() override;
  std::string ClassName() const override { return "TBasicAction"; }

  // Runs OnExecute; false when there is none.
  virtual bool Execute();

  void LinkControl(TControl* c);
  void UnlinkControl(TControl* c);

  TNotifyEvent OnExecute;

 protected:
  void ChangedLinks();

 private:
  // Each control is held once, because LinkControl skips one that is already there.
  std::vector<TControl*> clients_;
};

class TAction : public TBasicAction {
 public:
  explicit TAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  std::string ClassName() const override { return "TAction"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; ChangedLinks(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; ChangedLinks(); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; ChangedLinks(); }
  bool Checked() const { return checked_; }
  void SetChecked(bool v) { checked_ = v; ChangedLinks(); }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; ChangedLinks(); }
  TShortCut ShortCut() const { return shortCut_; }
  // Unlike the caption and the state flags, a new shortcut sends no notice to the linked controls.
  void SetShortCut(TShortCut v) { shortCut_ = v; }
  TActionList* ActionList() const { return list_; }
  void SetActionList(TActionList* list);

  bool Execute() override;  // only while enabled

 private:
  friend class TActionList;
  std::string caption_, hint_;
  bool enabled_ = true, visible_ = true, checked_ = false;
  // 0 stands for no shortcut, and IsShortCut never matches it.
  TShortCut shortCut_ = 0;
  // Kept in step with the list's actions_ by SetActionList; the list's destructor sets it to null.
  TActionList* list_ = nullptr;
};

class TActionList : public TComponent {
 public:
  using TComponent::TComponent;
  ~TActionList() override;
  std::string ClassName() const override { return "TActionList"; }
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TAction* Actions(int index) const { return actions_.at(static_cast<size_t>(index)); }
  // Executes the enabled action with this shortcut; true when there was one.
  bool IsShortCut(TShortCut shortCut);

 private:
  friend class TAction;
  std::vector<TAction*> actions_;
};
