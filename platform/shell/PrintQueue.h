#pragma once
// The print system's queue of one printer, through libcups (opened at the first call).
#include <string>

namespace shell {

// The jobs waiting or printing on `printer` (the default printer when empty); 0 when the print
// system cannot be reached, the printer is unknown, or libcups is missing.
int CountPrintJobs(const std::string& printer);

// Seconds a caller waits for a printer's queue to empty: NORVA_PRINT_QUEUE_WAIT, 120 when unset
// or not a number from 0.
int PrintQueueWait();

}  // namespace shell
