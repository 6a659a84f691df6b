#pragma once
// Printing: the document goes as a PDF into the spool folder and its path is handed to the print
// routine that the shell layer installs.
#include <functional>
#include <string>

#include "Document.h"

namespace report {

using PrintRoutine = std::function<void(const std::string& pdfPath)>;

class Spool {
 public:
  // The folder print jobs are written to; created when missing. Default: <temp folder>/norva-spool.
  static void SetFolder(std::string folder);
  static std::string Folder();
  static void SetPrintRoutine(PrintRoutine routine);
  // Writes "<job>-<n>.pdf" into the folder, hands it to the routine and returns its path.
  // Without a routine nothing is written and std::runtime_error is raised.
  static std::string Print(const Document& doc, const std::string& jobName);
};

}  // namespace report
