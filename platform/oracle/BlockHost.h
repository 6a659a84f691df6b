#pragma once
// What the PL/SQL block executor asks of the session it runs in (the embedded file's or the
// server's).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "Tokenizer.h"

namespace oracle {

class BlockHost {
 public:
  virtual ~BlockHost() = default;
  virtual Session& Self() = 0;
  // Runs one statement of the block (its tokens already read) with its binds.
  virtual std::unique_ptr<Cursor> RunStatement(std::string_view sql, const std::vector<Token>& tokens,
                                               std::vector<Bind>& binds) = 0;
  virtual void CommitWork() = 0;    // COMMIT inside a block
  virtual void RollbackWork() = 0;  // ROLLBACK inside a block: the whole open transaction
  // A block runs atomically: what it did since its start (or its last COMMIT) is undone when it fails.
  virtual void BlockBegin() = 0;
  virtual void BlockEnd(bool ok) = 0;
  virtual bool HasLink(const std::string& name) const = 0;
  // The package state of the session, or of its session at a database link.
  virtual std::map<std::string, Value>& PackageState(const std::string& link) = 0;
};

// Anonymous blocks: BEGIN ... END; and DECLARE ... BEGIN ... END;
void ExecuteBlock(BlockHost& session, const std::vector<Token>& tokens, std::vector<Bind>& binds);

}  // namespace oracle
