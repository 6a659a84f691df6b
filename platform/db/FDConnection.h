#pragma once
// TFDConnection: the FireDAC connection twin. It always opens a session of its own from its
// parameters ("Database" the database file, "User_Name" the Oracle user; "DriverID=Ora" names
// the driver), connects on its first use, and commits every statement by itself outside an
// explicit transaction. It takes no part in the alias registry of TDatabase.
#include <string>

#include "DBDatabase.h"
#include "rtl/Variants.h"

class TFDConnection : public TDatabase {
 public:
  explicit TFDConnection(TComponent* AOwner = nullptr) : TDatabase(AOwner) { SetLoginPrompt(false); }
  std::string ClassName() const override { return "TFDConnection"; }

  const std::string& ConnectionName() const { return DatabaseName(); }
  void SetConnectionName(const std::string& name) { SetDatabaseName(name); }

  int64_t ExecSQL(const std::string& sql) { return Execute(sql); }
  // The first column of the first row (Null when there is none).
  Variant ExecSQLScalar(const std::string& sql);

 protected:
  std::unique_ptr<oracle::ISession> Connect() override;
  bool Registered() const override { return false; }
};
