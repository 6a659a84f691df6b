#pragma once
// Translation of forms (the TsiLang components): a string table of ids ("IDS_0" ...) with a
// Portuguese, Spanish and English text each, and per-component captions, hints and item lists.
// A dispatcher switches the active language (1 Portuguese, 2 Spanish, 3 English) of every table
// linked to it. A linked property of a control that the program later sets to the link's
// Portuguese text (a label back to "<Todos>", a caption read from the server) shows the active
// language's text of that link as well.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Component.h"
#include "Observer.h"

class TsiLangDispatcher;

using TsiTexts = std::array<std::string, 3>;  // Portuguese, Spanish, English

// A table of texts by id or component name. The forms made from one definition share theirs, made
// once, until one of them adds a text of its own.
class TsiTable {
 public:
  using Map = std::map<std::string, TsiTexts>;
  // A shared table of (name, texts) pairs.
  template <size_t N>
  static std::shared_ptr<const Map> Make(const std::pair<const char*, TsiTexts> (&items)[N]) {
    auto map = std::make_shared<Map>();
    for (const auto& [name, texts] : items) (*map)[name] = texts;
    return map;
  }
  const Map& Get() const {
    static const Map empty;
    return map_ ? *map_ : empty;
  }
  void Put(const std::string& name, const TsiTexts& texts);
  // Every text of `shared`, kept without a copy while this table holds nothing else.
  void PutAll(const std::shared_ptr<const Map>& shared);

 private:
  std::shared_ptr<const Map> map_;
};

class TsiLang : public TComponent {
 public:
  explicit TsiLang(TComponent* AOwner) : TComponent(AOwner) {}
  ~TsiLang() override;
  std::string ClassName() const override { return "TsiLang"; }

  int ActiveLanguage() const { return language_; }
  // 1, 2 or 3; applies the captions and hints of the new language to the owner's components.
  void SetActiveLanguage(int language);
  int NumOfLanguages() const { return 3; }

  void AddString(const std::string& id, const TsiTexts& texts) { strings_.Put(id, texts); }
  // A form's whole string table (TsiTable::Make), the same at each creation.
  void AddStrings(const std::shared_ptr<const TsiTable::Map>& table) { strings_.PutAll(table); }
  // The id's text in the active language; "" for an unknown id.
  std::string GetText(const std::string& id) const;
  // As GetText, but the id itself when unknown.
  std::string GetTextOrDefault(const std::string& id) const;
  // The caption or hint of the owner's component of that name (the owner itself under its own name).
  void AddCaption(const std::string& componentName, const TsiTexts& texts) { captions_.Put(componentName, texts); }
  void AddHint(const std::string& componentName, const TsiTexts& texts) { hints_.Put(componentName, texts); }
  // A form's whole table of captions or hints (TsiTable::Make), the same at each creation.
  void AddCaptions(const std::shared_ptr<const TsiTable::Map>& table) { captions_.PutAll(table); }
  void AddHints(const std::shared_ptr<const TsiTable::Map>& table) { hints_.PutAll(table); }
  // The items of a combo box, list box or radio group: one item a line.
  void AddItems(const std::string& componentName, const TsiTexts& texts) { items_.Put(componentName, texts); }
  void ApplyLanguage();
  // Every component caption, hint and item list linked to the table, by component name.
  const std::map<std::string, TsiTexts>& Captions() const { return captions_.Get(); }
  const std::map<std::string, TsiTexts>& Hints() const { return hints_.Get(); }
  const std::map<std::string, TsiTexts>& Items() const { return items_.Get(); }

  TsiLangDispatcher* Dispatcher() const { return dispatcher_; }
  void SetDispatcher(TsiLangDispatcher* dispatcher);  // takes the dispatcher's language at once

  TNotifyEvent OnChangeLanguage;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TsiLangDispatcher;
  TComponent* Target(const std::string& name) const;
  // Watches the linked controls, so that a Portuguese text the program sets is translated.
  void Watch(TComponent* component);
  void Retranslate(TComponent* component, std::string_view property);
  int language_ = 1;
  TsiTable strings_, captions_, hints_, items_;
  std::map<TComponent*, int> watched_;
  TsiLangDispatcher* dispatcher_ = nullptr;
};

class TsiLangDispatcher : public TComponent {
 public:
  explicit TsiLangDispatcher(TComponent* AOwner) : TComponent(AOwner) {}
  ~TsiLangDispatcher() override;
  std::string ClassName() const override { return "TsiLangDispatcher"; }
  int ActiveLanguage() const { return language_; }
  void SetActiveLanguage(int language);
  int NumOfLanguages() const { return 3; }
  // Portuguese, Spanish, English.
  std::string LangName(int language) const;

  TNotifyEvent OnChangeLanguage;

 private:
  friend class TsiLang;
  int language_ = 1;
  std::vector<TsiLang*> langs_;
};

namespace ui {
// Sets the caption of a control, menu item, action or grid column; false for other components.
bool SetComponentCaption(TComponent* component, const std::string& text);
bool SetComponentHint(TComponent* component, const std::string& text);
// The item list of a combo box, list box or radio group, one item a line; nullptr for others.
TStrings* ComponentItems(TComponent* component);
// Grid columns and other captioned parts register how their caption is set.
using CaptionSetter = bool (*)(TComponent* component, const std::string& text);
void RegisterCaptionSetter(CaptionSetter setter);
}  // namespace ui
