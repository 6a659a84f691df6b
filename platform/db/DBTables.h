#pragma once
// The database components in one include, as the module's units use them.
#include "DBDatabase.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "StoredProc.h"
#include "UpdateSQL.h"
