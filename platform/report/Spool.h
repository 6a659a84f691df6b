#pragma once
// Printing: the document goes as a PDF into the spool folder and the shell prints that file.
#include <string>

#include "Document.h"

namespace report {

class Spool {
 public:
  // The folder print jobs are written to; created when missing. Default: <temp folder>/norva-spool.
  static void SetFolder(std::string folder);
  static std::string Folder();
  // Writes "<job>-<n>.pdf" into the folder, asks the shell to print it and returns its path.
  static std::string Print(const Document& doc, const std::string& jobName);
  // The same on a named printer ("" for the print system's default).
  static std::string Print(const Document& doc, const std::string& jobName, const std::string& printer);
};

}  // namespace report
