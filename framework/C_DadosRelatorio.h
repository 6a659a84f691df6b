#pragma once
// The records of a dataset as a report prints them: the display texts of its fields.
#include "report/DataPipe.h"
#include "db/DataSet.h"

namespace framework {

class DadosRelatorio : public report::DataPipe {
 public:
  explicit DadosRelatorio(TDataSet* DataSet) : dataSet_(DataSet) {}
  TDataSet* DataSet() const { return dataSet_; }
  void First() override;
  bool Eof() const override;
  void Next() override;
  std::string Text(const std::string& field) const override;

 private:
  TDataSet* dataSet_;
  int recNo_ = 1;
};

}  // namespace framework
