#pragma once
// The titles of a collection file. The list owns its titles: Add copies, Insert and SetItems take
// the object itself.
#include <string>
#include <typeinfo>
#include <vector>

#include "Component.h"
#include "bolTitulo.h"

class TbolTituloList : public TObject {
 public:
  TbolTituloList() = default;
  TbolTituloList(const TbolTituloList&) = delete;
  TbolTituloList& operator=(const TbolTituloList&) = delete;
  ~TbolTituloList() override { Clear(); }
  std::string ClassName() const override { return "TbolTituloList"; }

  int Count() const { return static_cast<int>(items_.size()); }
  int Add(const TbolTitulo& ATitulo);
  void Insert(int Index, TbolTitulo* ATitulo);
  TbolTitulo* Items(int Index) const;
  void SetItems(int Index, TbolTitulo* ATitulo);  // frees the object it replaces
  int IndexOf(const TbolTitulo* ATitulo) const;
  int Remove(TbolTitulo* ATitulo);
  void Clear();
  // From AStartAt on, the first item of class T (AExact) or of a class derived from T; -1 when none.
  template <class T>
  int FindInstanceOf(bool AExact = true, int AStartAt = 0) const {
    for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
      TbolTitulo* item = items_[static_cast<std::size_t>(i)];
      if (AExact ? typeid(*item) == typeid(T) : dynamic_cast<T*>(item) != nullptr) return i;
    }
    return -1;
  }

 private:
  void CheckIndex(int Index, bool insert) const;
  std::vector<TbolTitulo*> items_;
};
