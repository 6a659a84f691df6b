/*
 * Ties an open dataset to the database it runs on. DoAfterOpen resolves the database and joins its
 * list; DoAfterClose and the destructor leave it. While attached_ is set, Database() returns it
 * without a new lookup, so an open dataset stays where it was opened.
 */
#include "DBDataSet.h"

#include "DBDatabase.h"

TDBDataSet::~TDBDataSet() {
  if (attached_) attached_->RemoveDataSet(this);
  attached_ = nullptr;
}

void TDBDataSet::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  CheckInactive();
  databaseName_ = name;
}

void TDBDataSet::SetDatabase(TDatabase* database) {
  if (database == fixed_) return;
  CheckInactive();
  if (fixed_) RemoveFreeNotification(fixed_);
  fixed_ = database;
  if (fixed_) FreeNotification(fixed_);
}

void TDBDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  // fixed_ is a plain pointer, so it is cleared when its database goes; later lookups then use
  // databaseName_.
  TDataSet::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == fixed_) fixed_ = nullptr;
}

TDatabase* TDBDataSet::ResolveDatabase() const {
  if (fixed_) return fixed_;
  TDatabase* db = TDatabase::FindDatabase(databaseName_);
  if (!db) DatabaseError("Unknown database: " + databaseName_, this);
  return db;
}

TDatabase* TDBDataSet::Database() const { return attached_ ? attached_ : ResolveDatabase(); }

oracle::ISession& TDBDataSet::DBSession() const { return Database()->Session(); }

void TDBDataSet::DoAfterOpen() {
  attached_ = ResolveDatabase();
  attached_->AddDataSet(this);
}

void TDBDataSet::DoAfterClose() {
  if (attached_) attached_->RemoveDataSet(this);
  attached_ = nullptr;
}
