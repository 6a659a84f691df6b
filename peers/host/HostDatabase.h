#pragma once
// The host's database: opened as the host ERP opens its connection, created with the schemas and
// the demo rows when the default file is absent.
#include <memory>
#include <string>

#include "oracle/Database.h"

namespace host {

struct HostOptions;

// A database of an older schema version is upgraded as it opens. Throws HostError with one line that
// names the file and the cause: not found, unreadable, not a NORVA database, or a schema version newer
// than this build's. A file refused is left as it was.
std::unique_ptr<oracle::Session> OpenHostDatabase(const HostOptions& options);

// The schema version this build creates.
int CurrentSchemaVersion();

}  // namespace host
