#pragma once
// The host's database: opened as the host ERP opens its connection, created with the schemas and
// the demo rows when the default file is absent. A PostgreSQL URI names a server database: on an
// empty one the schemas are made, and the demo rows when the installation's settings name it.
#include <memory>
#include <ostream>
#include <string>

#include "oracle/Database.h"

namespace host {

struct HostOptions;

// A database of an older schema version is upgraded as it opens. Throws HostError with one line that
// names the file and the cause: not found, unreadable, not a NORVA database, or a schema version newer
// than this build's. A file refused is left as it was.
std::unique_ptr<oracle::Session> OpenHostDatabase(const HostOptions& options);

// Returns once a write to the database can start. The host's session and the module take the
// database's write lock as they start (their server calls are blocks), so a session that holds
// uncommitted changes, such as a person's UPDATE in norva-sql, would make the start fail after the
// lock's wait: instead the host says on `say` what it waits for, once, and goes on when the other
// session commits or rolls back. On a server database it returns at once.
void WaitForWrites(const std::string& path, std::ostream& say);

// The schema version this build creates.
int CurrentSchemaVersion();

}  // namespace host
