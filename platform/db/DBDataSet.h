#pragma once
// TDBDataSet: a dataset that runs on a database named by DatabaseName (queries and stored
// procedures), or on a database object given directly (the FireDAC twins).
#include <string>

#include "DataSet.h"

class TDatabase;

class TDBDataSet : public TDataSet {
 public:
  explicit TDBDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
  ~TDBDataSet() override;
  std::string ClassName() const override { return "TDBDataSet"; }

  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);  // only while closed
  // The database the dataset runs on: the one attached while open, else the one found by name
  // ("Unknown database: X" when none has it).
  TDatabase* Database() const;
  // The database's session, connecting the database first when needed.
  oracle::ISession& DBSession() const;
  // Runs on this database object instead of the one named by DatabaseName.
  void SetDatabase(TDatabase* database);

 protected:
  void DoAfterOpen() override;
  void DoAfterClose() override;
  virtual TDatabase* ResolveDatabase() const;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDatabase;
  std::string databaseName_;
  TDatabase* attached_ = nullptr;  // while open
  TDatabase* fixed_ = nullptr;     // given by SetDatabase
};
