#pragma once
// The data sources of the installation: names (any letter case) of databases that belong to other
// programs, each a database file reached with plain SQL, without the NORVA server's dialect. A
// TDatabase whose AliasName (or, without one, DatabaseName) is such a name and that has no
// "SERVER NAME" parameter connects to it.
//
// A name is found among the registered ones first, then in the settings beside the installation's
// database (the lines "datasource.NAME=FILE" of norva-server.conf; see oracle::DataSourceSettings).
#include <memory>
#include <optional>
#include <string>

#include "oracle/Session.h"

namespace db {

void RegisterDataSource(const std::string& name, const std::string& file);
void UnregisterDataSource(const std::string& name);

// The file of a data source; `installationDatabase` is the path of the installation's database
// file, whose folder holds its settings (empty: registered names only).
std::optional<std::string> DataSourceFile(const std::string& name, const std::string& installationDatabase);

// A session on a data source's file, in auto-commit mode: statements run as written, parameters
// ":NAME" bound by name, dates written as "YYYY-MM-DD HH:MM:SS" texts. A file that does not
// exist is not created.
std::unique_ptr<oracle::ISession> OpenDataSource(const std::string& name, const std::string& file);

}  // namespace db
