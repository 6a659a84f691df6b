/*
 * Keeps texts in three languages by id or component name and writes those of the active language
 * into the owner's components. A switch on the dispatcher runs through its linked TsiLang objects,
 * and each one looks up its components by name and sets caption, hint and items. Controls written
 * this way are then watched, so a Portuguese text set later is replaced through Retranslate.
 * Adding texts only stores them: they show after the next ApplyLanguage or language switch.
 * Dispatcher and TsiLang hold plain pointers to each other, which both destructors and
 * Notification clear.
 */
#include "siLang.h"

#include <algorithm>

#include "ActnList.h"
#include "Backend.h"
#include "Controls.h"
#include "rtl/Exception.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace ui {

namespace {
// A static inside the function is built on first use, so setters can register even during the
// start-up of other source files.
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
    // Registered setters are tried in order of registration, and the first that returns true ends
    // the search.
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

TStrings* ComponentItems(TComponent* component) {
  if (auto* c = dynamic_cast<TCustomComboBox*>(component)) return c->Items();
  if (auto* l = dynamic_cast<TCustomListBox*>(component)) return l->Items();
  if (auto* g = dynamic_cast<TCustomRadioGroup*>(component)) return g->Items();
  return nullptr;
}

}  // namespace ui

namespace {

// The lines as TStrings.Text gives them (each followed by CR LF).
std::string AsLines(const std::string& lines) {
  TStringList list;
  list.SetText(lines);
  return list.Text();
}

void SetItems(TComponent* component, const std::string& lines) {
  TStrings* items = ui::ComponentItems(component);
  // Both sides are compared in the form Text returns, so a table entry "A" matches a list that
  // reads back as "A" plus CR LF and the list isn't rebuilt.
  if (!items || items->Text() == AsLines(lines)) return;
  // The chosen item stays chosen under its new text.
  int index = -1;
  // The index has to be read before SetText, because replacing the lines can drop the selection.
  if (auto* c = dynamic_cast<TCustomComboBox*>(component)) index = c->ItemIndex();
  if (auto* l = dynamic_cast<TCustomListBox*>(component)) index = l->ItemIndex();
  if (auto* g = dynamic_cast<TCustomRadioGroup*>(component)) index = g->ItemIndex();
  items->SetText(lines);
  if (index < 0) return;
  if (auto* c = dynamic_cast<TCustomComboBox*>(component)) c->SetItemIndex(index);
  if (auto* l = dynamic_cast<TCustomListBox*>(component)) l->SetItemIndex(index);
  if (auto* g = dynamic_cast<TCustomRadioGroup*>(component); g && g->ItemIndex() != index) g->SetItemIndex(index);
}

}  // namespace

namespace {
// Keeps the language within 1 to 3, which the array lookups at language - 1 depend on.
void CheckLanguage(int language) {
  if (language < 1 || language > 3)
    throw EInvalidOp("Idioma inválido: " + std::to_string(language) + " (1 Português, 2 Español, 3 English)");
}
}  // namespace

TsiLang::~TsiLang() {
  SetDispatcher(nullptr);
  const auto watched = std::move(watched_);
  watched_.clear();
  for (const auto& [component, id] : watched) {
    // The cast holds because Watch stores only components that passed its dynamic_cast to
    // TControl. The handler captures this, so it must be disconnected before the object goes.
    static_cast<TControl*>(component)->OnChanged().Disconnect(id);
    RemoveFreeNotification(component);
  }
}

// Copy on write: a use count of 1 means no other table or caller holds the map. Otherwise the new
// text goes into a private copy, and the other forms keep theirs. An existing name is overwritten.
void TsiTable::Put(const std::string& name, const TsiTexts& texts) {
  // a table of its own is written in place; a shared one is copied first
  std::shared_ptr<Map> own = map_ && map_.use_count() == 1 ? std::const_pointer_cast<Map>(map_)
                                                            : std::make_shared<Map>(Get());
  (*own)[name] = texts;
  map_ = std::move(own);
}

void TsiTable::PutAll(const std::shared_ptr<const Map>& shared) {
  if (!shared) return;
  if (Get().empty()) {
    map_ = shared;
    return;
  }
  // On a merge the incoming texts win over entries of the same name.
  for (const auto& [name, texts] : *shared) Put(name, texts);
}

void TsiLang::SetActiveLanguage(int language) {
  // Checked before anything is stored, so a bad number throws and leaves the old language in
  // place.
  CheckLanguage(language);
  language_ = language;
  ApplyLanguage();
  if (OnChangeLanguage) OnChangeLanguage(this);
}

std::string TsiLang::GetText(const std::string& id) const {
  auto it = strings_.Get().find(id);
  if (it == strings_.Get().end()) return std::string();
  const std::string& text = it->second[static_cast<size_t>(language_ - 1)];
  ui::NoteTranslatedText(text, language_);
  return text;
}

std::string TsiLang::GetTextOrDefault(const std::string& id) const {
  // Tests for the id rather than for an empty result, so a known id whose text is empty still
  // gives "".
  return strings_.Get().count(id) ? GetText(id) : id;
}

TComponent* TsiLang::Target(const std::string& name) const {
  TComponent* owner = Owner();
  if (!owner) return nullptr;
  // Owned components come first; the owner matches only when none of them has the name.
  if (TComponent* c = owner->FindComponent(name)) return c;
  return owner->Name() == name ? owner : nullptr;
}

void TsiLang::ApplyLanguage() {
  size_t i = static_cast<size_t>(language_ - 1);
  for (const auto& [name, texts] : captions_.Get())
    if (TComponent* c = Target(name)) {
      ui::SetComponentCaption(c, texts[i]);
      Watch(c);
    }
  for (const auto& [name, texts] : hints_.Get())
    if (TComponent* c = Target(name)) {
      ui::SetComponentHint(c, texts[i]);
      Watch(c);
    }
  for (const auto& [name, texts] : items_.Get())
    if (TComponent* c = Target(name)) {
      SetItems(c, texts[i]);
      Watch(c);
    }
}

void TsiLang::Watch(TComponent* component) {
  auto* control = dynamic_cast<TControl*>(component);
  // A control can appear in the caption, hint and item tables, but gets a single connection. Menu
  // items and actions are not controls and aren't watched.
  if (!control || watched_.count(component)) return;
  watched_[component] = control->OnChanged().Connect(
      [this](TComponent* sender, std::string_view property) { Retranslate(sender, property); });
  FreeNotification(component);
}

// With texts "Sim", "Sí", "Yes" and language 3, a caption set to "Sim" becomes "Yes". A notice
// raised by that write finds "Yes", which differs from "Sim", so it ends there. Any other text the
// program sets is left alone.
void TsiLang::Retranslate(TComponent* component, std::string_view property) {
  if (language_ == 1) return;
  const size_t i = static_cast<size_t>(language_ - 1);
  auto* control = static_cast<TControl*>(component);
  auto linked = [&](const std::map<std::string, TsiTexts>& links) -> const TsiTexts* {
    auto it = links.find(component->Name());
    return it == links.end() ? nullptr : &it->second;
  };
  if (property == "Text") {
    if (const TsiTexts* t = linked(captions_.Get()); t && control->Caption() == (*t)[0] && (*t)[i] != (*t)[0])
      ui::SetComponentCaption(component, (*t)[i]);
  } else if (property == "Hint") {
    if (const TsiTexts* t = linked(hints_.Get()); t && control->Hint() == (*t)[0] && (*t)[i] != (*t)[0])
      ui::SetComponentHint(component, (*t)[i]);
  } else if (property == "Items") {
    if (const TsiTexts* t = linked(items_.Get()); t && (*t)[i] != (*t)[0])
      if (TStrings* items = ui::ComponentItems(component); items && items->Text() == AsLines((*t)[0])) SetItems(component, (*t)[i]);
  }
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
    // With equal languages nothing is applied here, so texts added earlier still need
    // ApplyLanguage.
    if (dispatcher_->ActiveLanguage() != language_) SetActiveLanguage(dispatcher_->ActiveLanguage());
  }
}

void TsiLang::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == dispatcher_) dispatcher_ = nullptr;
  // Drops the control without disconnecting, so the destructor won't touch it later.
  watched_.erase(AComponent);
}

TsiLangDispatcher::~TsiLangDispatcher() {
  // Without this, a TsiLang that outlives the dispatcher would reach into its freed list when
  // unlinking.
  for (TsiLang* l : langs_) l->dispatcher_ = nullptr;
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
  // A number outside the list (a host's odd "LANGUAGE") leaves the current language.
  if (language < 1 || language > 3) return;
  language_ = language;
  // Handlers run by the loop may link another TsiLang, which would invalidate iterators into
  // langs_. The newcomer takes the language already stored above.
  auto copy = langs_;
  for (TsiLang* l : copy) l->SetActiveLanguage(language);
  ui::NotifyChanged(this, "ActiveLanguage");  // the widget set's own dialogs follow
  if (OnChangeLanguage) OnChangeLanguage(this);
}

std::string TsiLangDispatcher::LangName(int language) const {
  static const char* names[] = {"Portuguese", "Spanish", "English"};
  if (language < 1 || language > 3) return "";
  return names[language - 1];
}
