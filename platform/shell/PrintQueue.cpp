/*
 * Counts a printer's active jobs through libcups, and reads from the environment how long to wait
 * for them. Failures of the count come back as 0.
 */
#include "PrintQueue.h"

#include <cups/cups.h>

#include <cstdlib>

#include "rtl/LazyLibrary.h"

namespace shell {

int CountPrintJobs(const std::string& printer) {
  static rtl::LazyLibrary cups(rtl::LazyLibrary::Kind::System, "libcups.so.2", "the print queue");
  try {
    auto getJobs = cups.Function<int (*)(http_t*, cups_job_t**, const char*, int, int)>("cupsGetJobs2");
    auto freeJobs = cups.Function<void (*)(int, cups_job_t*)>("cupsFreeJobs");
    // the print server as the environment names it now (CUPS_SERVER), not as first read
    cups.Function<void (*)(const char*)>("cupsSetServer")(nullptr);
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just the caller's. A negative count means failure
    // and is returned as 0.
    const int n = getJobs(CUPS_HTTP_DEFAULT, &jobs, printer.empty() ? nullptr : printer.c_str(), 0,
                          CUPS_WHICHJOBS_ACTIVE);
    if (jobs) freeJobs(n > 0 ? n : 0, jobs);
    return n > 0 ? n : 0;
  } catch (...) {
    return 0;
  }
}

int PrintQueueWait() {
  if (const char* env = std::getenv("NORVA_PRINT_QUEUE_WAIT"); env && *env) {
    char* fim = nullptr;
    const long v = std::strtol(env, &fim, 10);
    // The whole text must be a number: "30s" or "86401" gives 120, while "0" is accepted.
    if (*fim == '\0' && v >= 0 && v <= 86400) return static_cast<int>(v);
  }
  return 120;
}

}  // namespace shell
