#pragma once
// Printing: the document goes as a PDF into the spool folder and the shell prints that file.
#include <string>

#include "Document.h"
#include "rtl/Exception.h"

namespace report {

// Where and how often a job prints; an empty printer name is the default printer.
struct PrintSettings {
  std::string printerName;
  int copies = 1;
  std::string media;  // the paper of the job, empty for the printer's default
};

// A job the print system did not take (no lp, no printer, or the printer refused it).
NORVA_RTL_EXCEPTION(EPrintError, Exception);

class Spool {
 public:
  // The folder print jobs are written to; created when missing. Default: <temp folder>/norva-spool-<uid>,
  // this user's own (mode 0700).
  static void SetFolder(std::string folder);
  static std::string Folder();
  // Writes "<job>-<n>.pdf" into the folder, asks the shell to print it and returns its path; raises
  // EPrintError, naming the file (which stays), when the print system does not take the job.
  static std::string Print(const Document& doc, const std::string& jobName);
  // The same, on the given printer with the given number of copies.
  static std::string Print(const Document& doc, const std::string& jobName, const PrintSettings& settings);
  // Asks the shell to print a file already written; EPrintError, naming the file, when the print
  // system does not take the job.
  static void PrintFile(const std::string& file, const PrintSettings& settings);
};

}  // namespace report
