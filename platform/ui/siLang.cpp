#include "siLang.h"

#include <algorithm>

#include "ActnList.h"
#include "Controls.h"
#include "Exception.h"
#include "Menus.h"

namespace ui {

namespace {
std::vector<CaptionSetter>& Setters() {
  static std::vector<CaptionSetter> setters;
  return setters;
}
}  // namespace

void RegisterCaptionSetter(CaptionSetter setter) {
  auto& s = Setters();
  if (std::find(s.begin(), s.end(), setter) == s.end()) s.push_back(setter);
}

bool SetComponentCaption(TComponent* component, const std::string& text) {
  if (auto* c = dynamic_cast<TControl*>(component)) c->SetCaption(text);
  else if (auto* m = dynamic_cast<TMenuItem*>(component)) m->SetCaption(text);
  else if (auto* a = dynamic_cast<TAction*>(component)) a->SetCaption(text);
  else {
    for (CaptionSetter setter : Setters())
      if (setter(component, text)) return true;
    return false;
  }
  return true;
}

bool SetComponentHint(TComponent* component, const std::string& text) {
  if (auto* c = dynamic_cast<TControl*>(component)) c->SetHint(text);
  else if (auto* m = dynamic_cast<TMenuItem*>(component)) m->SetHint(text);
  else if (auto* a = dynamic_cast<TAction*>(component)) a->SetHint(text);
  else return false;
  return true;
}

}  // namespace ui

namespace {
void CheckLanguage(int language) {
  if (language < 1 || language > 3)
    throw EInvalidOp("Idioma inválido: " + std::to_string(language) + " (1 Português, 2 Español, 3 English)");
}
}  // namespace

TsiLang::~TsiLang() { SetDispatcher(nullptr); }

void TsiLang::SetActiveLanguage(int language) {
  CheckLanguage(language);
  language_ = language;
  ApplyLanguage();
  if (OnChangeLanguage) OnChangeLanguage(this);
}

std::string TsiLang::GetText(const std::string& id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::string() : it->second[static_cast<size_t>(language_ - 1)];
}

std::string TsiLang::GetTextOrDefault(const std::string& id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? id : it->second[static_cast<size_t>(language_ - 1)];
}

TComponent* TsiLang::Target(const std::string& name) const {
  TComponent* owner = Owner();
  if (!owner) return nullptr;
  if (TComponent* c = owner->FindComponent(name)) return c;
  return owner->Name() == name ? owner : nullptr;
}

void TsiLang::ApplyLanguage() {
  size_t i = static_cast<size_t>(language_ - 1);
  for (const auto& [name, texts] : captions_)
    if (TComponent* c = Target(name)) ui::SetComponentCaption(c, texts[i]);
  for (const auto& [name, texts] : hints_)
    if (TComponent* c = Target(name)) ui::SetComponentHint(c, texts[i]);
}

void TsiLang::SetDispatcher(TsiLangDispatcher* dispatcher) {
  if (dispatcher == dispatcher_) return;
  if (dispatcher_) {
    auto& l = dispatcher_->langs_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    RemoveFreeNotification(dispatcher_);
  }
  dispatcher_ = dispatcher;
  if (dispatcher_) {
    dispatcher_->langs_.push_back(this);
    FreeNotification(dispatcher_);
    if (dispatcher_->ActiveLanguage() != language_) SetActiveLanguage(dispatcher_->ActiveLanguage());
  }
}

void TsiLang::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == dispatcher_) dispatcher_ = nullptr;
}

TsiLangDispatcher::~TsiLangDispatcher() {
  for (TsiLang* l : langs_) l->dispatcher_ = nullptr;
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
  // A number outside the list (a host's odd "LANGUAGE") leaves the current language.
  if (language < 1 || language > 3) return;
  language_ = language;
  auto copy = langs_;
  for (TsiLang* l : copy) l->SetActiveLanguage(language);
  if (OnChangeLanguage) OnChangeLanguage(this);
}

std::string TsiLangDispatcher::LangName(int language) const {
  static const char* names[] = {"Portuguese", "Spanish", "English"};
  if (language < 1 || language > 3) return "";
  return names[language - 1];
}
