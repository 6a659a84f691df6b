#pragma once
// TStoredProc: calls a server procedure ("NORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS") with its
// parameters in order; code declares them (CreateParam) with their directions. Out and in-out
// parameters take the values the procedure gave back; a ptResult parameter makes it a function
// call whose result lands there.
#include <string>

#include "DBDataSet.h"
#include "Param.h"

class TStoredProc : public TDBDataSet {
 public:
  explicit TStoredProc(TComponent* AOwner = nullptr) : TDBDataSet(AOwner) {}
  std::string ClassName() const override { return "TStoredProc"; }

  const std::string& StoredProcName() const { return procName_; }
  void SetStoredProcName(const std::string& name);
  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  TParam* ParamByName(const std::string& name) { return params_.ParamByName(name); }
  int ParamCount() const { return params_.Count(); }

  void Prepare() { prepared_ = true; }
  void UnPrepare() { prepared_ = false; }
  bool Prepared() const { return prepared_; }
  void ExecProc();
  std::string CallText() const;  // the block ExecProc runs

 protected:
  std::unique_ptr<oracle::Cursor> CreateCursor() override;

 private:
  std::string procName_;
  TParams params_;
  bool prepared_ = false;
};
