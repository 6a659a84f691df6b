#pragma once
// TFDQuery: the FireDAC query twin, on a TFDConnection. Without an update object it writes its
// changes itself to the statement's first table (the columns that come from that table; rows found
// by their values as read). With CachedUpdates, each post and delete is applied and committed at
// once.
#include <string>

#include "FDConnection.h"
#include "Query.h"

class TFDQuery : public TQuery {
 public:
  explicit TFDQuery(TComponent* AOwner = nullptr) : TQuery(AOwner) {}
  std::string ClassName() const override { return "TFDQuery"; }

  TFDConnection* Connection() const { return connection_; }
  void SetConnection(TFDConnection* connection);

  using TQuery::ExecSQL;
  using TQuery::Open;
  void Open(const std::string& sql);     // sets the SQL text, then opens
  void ExecSQL(const std::string& sql);  // sets the SQL text, then runs it

  // The table the query writes to: the first name after the statement's FROM.
  std::string UpdateTableName() const;

 protected:
  bool CanWriteByItself() const override { return true; }
  void WriteByItself(TUpdateKind kind) override;
  void ChangeStored() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TFDConnection* connection_ = nullptr;
};
