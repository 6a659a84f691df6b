/*
 * Opens libpq at run time and hands out its functions through one process-wide table of pointers.
 * The first call of Pq opens the library and fills the table through Load, one name at a time;
 * later calls return the same table. A failure is kept as text and thrown as an Error on that call
 * and again on each later one, so a process whose first attempt failed does not try again. The
 * library is not closed afterwards, which keeps the pointers valid as long as the program runs.
 */
#include "PgLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "Session.h"

namespace oracle {

namespace {

// Turns a null result of dlsym into an Error that names the symbol, so that a null pointer never
// enters the table, where it would only show as a crash at the first call through it.
void* Load(void* handle, const char* name) {
  void* f = dlsym(handle, name);
  if (!f) throw Error(12541, std::string("ORA-12541: TNS:no listener (libpq.so.5 lacks ") + name + ")");
  return f;
}

}  // namespace

// The first caller fills the table inside std::call_once while other threads wait. Its completion
// makes l and failure visible to them, so both are read afterwards without a lock; for that to
// hold, nothing may write either one later.
const Libpq& Pq() {
  static Libpq l;
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own undefined functions here, so a broken installation shows
    // at once and not in the middle of a later call. RTLD_LOCAL keeps its symbols from serving
    // libraries loaded afterwards.
    void* handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror clears its message when read and may return null, so it is read once and the
      // library's name stands in for an absent text.
      const char* e = dlerror();
      failure = std::string("ORA-12541: TNS:no listener (the PostgreSQL client library cannot be opened: ") +
                (e ? e : "libpq.so.5") + ")";
      // A normal return marks the flag as done: the failure is final for this process.
      return;
    }
    // An Error leaving the lambda would leave the flag unset, and the next call would open the
    // library again. Caught below, it becomes the kept failure.
    try {
    // decltype takes only the type from libpq-fe.h and makes no reference to the function, so
    // these lines need no linking with libpq. The cast checks nothing at run time: member, type
    // and quoted name must be the same function on each line.
    l.PQclear = reinterpret_cast<decltype(&::PQclear)>(Load(handle, "PQclear"));
    l.PQcmdTuples = reinterpret_cast<decltype(&::PQcmdTuples)>(Load(handle, "PQcmdTuples"));
    l.PQconnectdb = reinterpret_cast<decltype(&::PQconnectdb)>(Load(handle, "PQconnectdb"));
    l.PQconninfoFree = reinterpret_cast<decltype(&::PQconninfoFree)>(Load(handle, "PQconninfoFree"));
    l.PQconninfoParse = reinterpret_cast<decltype(&::PQconninfoParse)>(Load(handle, "PQconninfoParse"));
    l.PQerrorMessage = reinterpret_cast<decltype(&::PQerrorMessage)>(Load(handle, "PQerrorMessage"));
    l.PQexec = reinterpret_cast<decltype(&::PQexec)>(Load(handle, "PQexec"));
    l.PQexecParams = reinterpret_cast<decltype(&::PQexecParams)>(Load(handle, "PQexecParams"));
    l.PQexecPrepared = reinterpret_cast<decltype(&::PQexecPrepared)>(Load(handle, "PQexecPrepared"));
    l.PQfinish = reinterpret_cast<decltype(&::PQfinish)>(Load(handle, "PQfinish"));
    l.PQfmod = reinterpret_cast<decltype(&::PQfmod)>(Load(handle, "PQfmod"));
    l.PQfname = reinterpret_cast<decltype(&::PQfname)>(Load(handle, "PQfname"));
    l.PQfreemem = reinterpret_cast<decltype(&::PQfreemem)>(Load(handle, "PQfreemem"));
    l.PQftable = reinterpret_cast<decltype(&::PQftable)>(Load(handle, "PQftable"));
    l.PQftype = reinterpret_cast<decltype(&::PQftype)>(Load(handle, "PQftype"));
    l.PQenterPipelineMode = reinterpret_cast<decltype(&::PQenterPipelineMode)>(Load(handle, "PQenterPipelineMode"));
    l.PQexitPipelineMode = reinterpret_cast<decltype(&::PQexitPipelineMode)>(Load(handle, "PQexitPipelineMode"));
    l.PQgetResult = reinterpret_cast<decltype(&::PQgetResult)>(Load(handle, "PQgetResult"));
    l.PQpipelineSync = reinterpret_cast<decltype(&::PQpipelineSync)>(Load(handle, "PQpipelineSync"));
    l.PQsendQueryParams = reinterpret_cast<decltype(&::PQsendQueryParams)>(Load(handle, "PQsendQueryParams"));
    l.PQsendPrepare = reinterpret_cast<decltype(&::PQsendPrepare)>(Load(handle, "PQsendPrepare"));
    l.PQsendQueryPrepared = reinterpret_cast<decltype(&::PQsendQueryPrepared)>(Load(handle, "PQsendQueryPrepared"));
    l.PQgetisnull = reinterpret_cast<decltype(&::PQgetisnull)>(Load(handle, "PQgetisnull"));
    l.PQgetvalue = reinterpret_cast<decltype(&::PQgetvalue)>(Load(handle, "PQgetvalue"));
    l.PQnfields = reinterpret_cast<decltype(&::PQnfields)>(Load(handle, "PQnfields"));
    l.PQntuples = reinterpret_cast<decltype(&::PQntuples)>(Load(handle, "PQntuples"));
    l.PQprepare = reinterpret_cast<decltype(&::PQprepare)>(Load(handle, "PQprepare"));
    l.PQresultErrorField = reinterpret_cast<decltype(&::PQresultErrorField)>(Load(handle, "PQresultErrorField"));
    l.PQresultStatus = reinterpret_cast<decltype(&::PQresultStatus)>(Load(handle, "PQresultStatus"));
    l.PQsetNoticeProcessor = reinterpret_cast<decltype(&::PQsetNoticeProcessor)>(Load(handle, "PQsetNoticeProcessor"));
    l.PQstatus = reinterpret_cast<decltype(&::PQstatus)>(Load(handle, "PQstatus"));
    l.PQunescapeBytea = reinterpret_cast<decltype(&::PQunescapeBytea)>(Load(handle, "PQunescapeBytea"));
    } catch (const Error& e) {
      failure = e.what();
    }
  });
  // Checked before the table is returned, because Load may have thrown halfway and left the later
  // pointers null.
  if (!failure.empty()) throw Error(12541, failure);
  return l;
}

}  // namespace oracle
