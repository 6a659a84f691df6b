#pragma once
// The host's database: opened as the host ERP opens its connection, created with the schemas and
// the demo rows when the default file is absent.
#include <memory>
#include <string>

#include <Database.h>

namespace host {

struct HostOptions;

// Throws HostError with one line that names the file and the cause: not found, unreadable, not a
// database, or a schema version other than this build's. A file that fails to open is left as it was.
std::unique_ptr<oracle::Session> OpenHostDatabase(const HostOptions& options);

// The schema version this build creates.
int CurrentSchemaVersion();

}  // namespace host
