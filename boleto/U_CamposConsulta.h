#pragma once
// The fields of a dataset by name, each looked up once while the dataset keeps it at the same
// place: the slip filling reads some seventy columns of the selection for every title.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "db/DataSet.h"
#include "db/Field.h"

class TCamposConsulta {
 public:
  explicit TCamposConsulta(const TDataSet* dataSet) : dataSet_(dataSet) {}

  // The field `nome` of the dataset as it is open now ("Field 'X' not found" when it has none).
  TField* operator()(std::string_view nome) {
    auto it = campos_.find(nome);
    // still at its place: the dataset holds that very field there (a reopening on other columns
    // moves or drops it, and then the name is looked up again)
    if (it != campos_.end() && it->second.first < dataSet_->FieldCount() &&
        dataSet_->Fields(it->second.first) == it->second.second)
      return it->second.second;
    TField* f = dataSet_->FieldByName(std::string(nome));
    int posicao = 0;
    while (posicao < dataSet_->FieldCount() && dataSet_->Fields(posicao) != f) ++posicao;
    if (it != campos_.end())
      it->second = {posicao, f};
    else
      campos_.emplace(std::string(nome), std::pair{posicao, f});
    return f;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  const TDataSet* dataSet_;
  std::unordered_map<std::string, std::pair<int, TField*>, Hash, std::equal_to<>> campos_;
};
