#pragma once
// The grid and editor localizer: a translation file with one section per language, each a list of
// "resource name=translated text" lines. Loaded inactive; the chosen language takes effect once
// the localizer is active.
#include <string>
#include <utility>
#include <vector>

#include "rtl/Component.h"

class TcxLocalizer : public TComponent {
 public:
  explicit TcxLocalizer(TComponent* AOwner) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TcxLocalizer"; }

  // Reads the file (UTF-8, or Windows-1252 as the files of existing installations are);
  // EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& fileName);
  const std::string& FileName() const { return fileName_; }

  int LanguageCount() const { return static_cast<int>(languages_.size()); }
  const std::string& LanguageName(int index) const { return languages_.at(static_cast<size_t>(index)).name; }
  // 0-based; a number outside the list is clamped to it.
  int LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(int index);

  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  // The text of the resource in the chosen language; `original` while inactive or untranslated.
  std::string Translate(const std::string& resourceName, const std::string& original) const;

 private:
  struct Language {
    std::string name;
    std::vector<std::pair<std::string, std::string>> texts;
  };
  std::string fileName_;
  std::vector<Language> languages_;
  int languageIndex_ = -1;
  bool active_ = false;
};
