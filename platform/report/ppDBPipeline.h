#pragma once
// TppDBPipeline: the records of a dataset as a report walks them. The report moves the dataset's
// own cursor, so that code run while a band prints reads the pipeline's current row.
#include <string>

#include "rtl/Component.h"
#include "DataPipe.h"
#include "db/DataSource.h"

class TppDBPipeline : public TComponent, public report::DataPipe {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TppDBPipeline"; }

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* v) { dataSource_ = v; }
  TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
  const std::string& UserName() const { return userName_; }
  void SetUserName(std::string v) { userName_ = std::move(v); }
  // Opens a closed dataset when the report starts walking it.
  bool OpenDataSource = true;
  // Offered to the end-user designer as a data source.
  bool Visible = true;

  void First() override;
  bool Eof() const override;
  void Next() override;
  bool Prior() override;
  // The field's display text at the current record (past the end: the last record's); empty
  // without data.
  std::string Text(const std::string& field) const override;

 private:
  TDataSource* dataSource_ = nullptr;
  std::string userName_;
};
