/*
 * Carries a command's state out to the controls that show it and runs its handler when a control
 * or a shortcut asks. Setters go through ChangedLinks to each linked control, while a shortcut
 * goes from the list to the first enabled action that has it.
 */
#include "ActnList.h"

#include <algorithm>

TBasicAction::~TBasicAction() {
  for (TControl* c : clients_) c->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

void TBasicAction::LinkControl(TControl* c) {
  if (std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void TBasicAction::UnlinkControl(TControl* c) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

void TBasicAction::ChangedLinks() {
  // A copy is walked because ActionChanged may link or unlink controls, which would upset a loop
  // over clients_ itself.
  auto copy = clients_;
  for (TControl* c : copy) c->ActionChanged();
}

void TAction::SetActionList(TActionList* list) {
  // Leaving the old list first keeps an action in one list at most.
  if (list_) list_->actions_.erase(std::remove(list_->actions_.begin(), list_->actions_.end(), this), list_->actions_.end());
  list_ = list;
  if (list_) list_->actions_.push_back(this);
}

bool TAction::Execute() {
  if (!enabled_) return false;
  return TBasicAction::Execute();
}

TActionList::~TActionList() {
  for (TAction* a : actions_) a->list_ = nullptr;
}

bool TActionList::IsShortCut(TShortCut shortCut) {
  for (TAction* a : actions_)
    if (a->ShortCut() == shortCut && shortCut != 0 && a->Enabled()) {
      a->Execute();
      return true;
    }
  return false;
}
