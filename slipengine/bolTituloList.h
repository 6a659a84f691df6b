#pragma once
// The titles of a collection file. The list owns its titles: Add copies, Insert and SetItems take
// the object itself (and free it when they refuse its index). Titles read from a return are kept lean (AddLido) until Items asks for one.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "rtl/Component.h"
#include "bolTitulo.h"
#include "bolTituloLido.h"

class TbolTituloList : public TObject {
 public:
  TbolTituloList() = default;
  TbolTituloList(const TbolTituloList&) = delete;
  TbolTituloList& operator=(const TbolTituloList&) = delete;
  ~TbolTituloList() override { Clear(); }
  std::string ClassName() const override { return "TbolTituloList"; }

  int Count() const { return static_cast<int>(items_.size()); }
  int Add(const TbolTitulo& ATitulo);
  // Appends a lean record of a title read from a return (its assignor Base with what its lines
  // gave laid on it, known to be the one of the title before when MesmoCedente); its whole title
  // is made at the first Items of it.
  void AddLido(const TbolRegistroLido& ALido, const TbolCedente& Base, bool MesmoCedente = false);
  // Room for n more titles read from a return.
  void ReservaLidos(int n);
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
      TbolTitulo* item = Items(i);
      if (AExact ? typeid(*item) == typeid(T) : dynamic_cast<T*>(item) != nullptr) return i;
    }
    return -1;
  }

 private:
  void CheckIndex(int Index, bool insert) const;
  void Refuse(int Index, bool insert, TbolTitulo* ATitulo) const;
  static constexpr std::uint32_t kNenhum = UINT32_MAX;
  struct Item {
    TbolTitulo* titulo;   // null while the title is still its lean record
    std::uint32_t lido;   // index in lidos_, kNenhum for a title that was never lean
  };
  mutable std::vector<Item> items_;
  TbolTitulosLidos lidos_;
};
