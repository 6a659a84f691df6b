/*
 * Keeps a statement, its parameters and its open rows in step. An edit of the SQL lines closes the
 * query and parses the text again; opening fills unset parameters from the master, binds them,
 * executes, and keeps the binds for a later row count. The master link reports changes of the
 * master, and the query reopens only if a linked value differs. The bound flag of each parameter
 * separates values given by code from those that follow the master.
 */
#include "Query.h"

#include "DataLink.h"
#include "DataSource.h"
#include "DBDatabase.h"
#include "Field.h"
#include "oracle/Tokenizer.h"
#include "Values.h"

using namespace db::detail;

namespace db::detail {

// The detail side of master-detail: reopens the query when the master's record changes.
class MasterLink : public TDataLink {
 public:
  explicit MasterLink(TQuery& query) : query_(query) {}

 protected:
  void ActiveChanged() override {
    if (Active() && query_.Active()) query_.RefreshParams();
  }
  void RecordChanged(TField* Field) override {
    // A null Field stands for a change of the whole record; a change to a single field does not
    // reopen the detail.
    if (!Field && query_.Active()) query_.RefreshParams();
  }
  void CheckBrowseMode() override {
    if (query_.Active()) query_.CheckBrowseMode();
  }

 private:
  TQuery& query_;
};

}  // namespace db::detail

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner), masterLink_(std::make_unique<MasterLink>(*this)) {
  sql_.OnChange = [this](TObject*) { SQLChanged(); };
}

TQuery::~TQuery() {
  // The handler captures this, so it is removed before the members it works on are destroyed.
  sql_.OnChange = nullptr;
  masterLink_->SetDataSource(nullptr);
}

void TQuery::SQLChanged() {
  Close();
  prepared_ = false;
  if (!paramCheck_) {
    // With the check off, the text is taken as written and the parameters stay as they are.
    text_ = sql_.JoinedText();
    return;
  }
  if (params_.Count() == 0) {  // nothing to carry over: a new query's first text
    text_ = params_.ParseSQL(sql_.JoinedText());
    return;
  }
  // Parsed into a separate list so that the old values are still there to copy. Going from ":a,
  // :b" to ":b, :c", b keeps its value, c starts unset and a is gone. The parameter objects are
  // replaced, so pointers from ParamByName must be fetched again.
  TParams fresh;
  text_ = fresh.ParseSQL(sql_.JoinedText());
  fresh.AssignValues(params_);
  params_.Assign(fresh);
}

const std::string& TQuery::Text() const { return text_; }

void TQuery::SetDataSource(TDataSource* source) {
  if (source == masterSource_) return;
  // Checked before anything changes, so a refused source leaves the current link in place.
  if (source && source->IsLinkedTo(this)) DatabaseError("Circular datalinks are not allowed", this);
  if (masterSource_) RemoveFreeNotification(masterSource_);
  masterSource_ = source;
  if (masterSource_) FreeNotification(masterSource_);
  masterLink_->SetDataSource(source);
}

void TQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TDBDataSet::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == masterSource_) {
    masterSource_ = nullptr;
    masterLink_->SetDataSource(nullptr);
  }
}

void TQuery::SetParamsFromMaster() {
  TDataSet* master = masterSource_ ? masterSource_->DataSet() : nullptr;
  if (!master || !master->Active()) return;
  for (int i = 0; i < params_.Count(); ++i) {
    TParam* p = params_.Items(i);
    if (p->Bound()) continue;
    if (TField* f = master->FindField(p->Name())) {
      p->AssignField(f);
      // AssignField marks the parameter as bound; left so, it would pass for a value set by code
      // and ignore the master's next record.
      p->SetBound(false);
    }
  }
}

void TQuery::RefreshParams() {
  TDataSet* master = masterSource_ ? masterSource_->DataSet() : nullptr;
  if (!master || !master->Active()) return;
  bool changed = false;
  for (int i = 0; i < params_.Count() && !changed; ++i) {
    TParam* p = params_.Items(i);
    if (p->Bound()) continue;
    if (TField* f = master->FindField(p->Name())) {
      const oracle::Value current = p->ToServer();
      // Compares only and assigns nothing; the new value arrives when Open reaches CreateCursor.
      // With 7 sent, a master record holding 8 reopens the query, while another record holding 7
      // leaves it open.
      changed = !SameValue(current, f->Cell());
    }
  }
  if (!changed) return;
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    // Balances DisableControls when reopening fails, before the error goes on to the caller.
    EnableControls();
    throw;
  }
  EnableControls();
}

std::unique_ptr<oracle::Cursor> TQuery::CreateCursor() {
  SetParamsFromMaster();
  std::vector<oracle::Bind> binds = MakeBinds(params_);
  oracle::ISession& session = DBSession();
  std::unique_ptr<oracle::Cursor> cursor = CallServer([&] { return session.Execute(text_, binds); });
  if (!cursor) DatabaseError("Error creating cursor handle", this);
  // Must come before the binds are moved away, which would leave nothing to read back.
  TakeOutValues(params_, binds);
  openBinds_ = std::move(binds);
  return cursor;
}

namespace {

// The statement without its last ORDER BY outside parentheses: the order counts for no count.
std::string_view WithoutOrder(std::string_view sql) {
  const std::vector<oracle::Token> tokens = oracle::SignificantTokens(sql);
  int depth = 0;
  size_t cut = sql.size();
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].IsSymbol("(")) ++depth;
    if (tokens[i].IsSymbol(")")) --depth;
    // Depth keeps an ORDER BY in a subquery or an OVER clause: in "SELECT a FROM t ORDER BY a" the
    // cut falls before ORDER, while "OVER (ORDER BY a)" sits at depth 1 and stays.
    if (depth == 0 && tokens[i].Is("ORDER") && tokens[i + 1].Is("BY")) cut = tokens[i].offset;
  }
  return sql.substr(0, cut);
}

}  // namespace

int64_t TQuery::CountRows() {
  // Uses the binds kept from opening, since the parameters may have been changed after it, and
  // copies them so that this execution leaves the kept ones alone.
  std::vector<oracle::Bind> binds = openBinds_;
  try {
    // The line break ends a "--" comment on the statement's last line, which would otherwise
    // swallow the closing parenthesis.
    const std::string sql = "SELECT COUNT(*) FROM (" + std::string(WithoutOrder(text_)) + "\n)";
    std::unique_ptr<oracle::Cursor> count = DBSession().Execute(sql, binds);
    if (count && count->Next()) return count->Get(0).integer;
  } catch (const oracle::Error&) {
    // a statement that cannot stand in a FROM clause: its rows are counted as they are read
  }
  return -1;
}

void TQuery::ExecSQL() {
  SetParamsFromMaster();
  std::vector<oracle::Bind> binds = MakeBinds(params_);
  oracle::ISession& session = DBSession();
  CallServer([&] {
    session.Execute(text_, binds);
    // Read straight after the execution; if that throws, the count of the previous run stays.
    rowsAffected_ = session.RowsAffected();
  });
  TakeOutValues(params_, binds);
}
