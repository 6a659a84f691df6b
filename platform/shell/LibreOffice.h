#pragma once
// LibreOffice without its window, for converting documents: started without a shell, with a
// profile folder of its own for each run (macros disabled) that is removed afterwards, and ended
// when it takes longer than the time-out.
#include <string>
#include <vector>

namespace shell {

// The LibreOffice program along PATH ("soffice", else "libreoffice"); empty when there is none.
std::string LibreOfficeProgram();

// Seconds a conversion may take: NORVA_LIBREOFFICE_TIMEOUT, 120 when unset or not a positive number.
int LibreOfficeTimeout();

// Converts each file to `format` (LibreOffice's filter spec: "pdf", "docx:MS Word 2007 XML") into
// `folder`, and returns the files written, in order. Raises EInOutError when LibreOffice is
// missing, when it runs past the time-out (it is killed), or when an output file is missing,
// whatever its exit status.
std::vector<std::string> ConvertWithLibreOffice(const std::vector<std::string>& files, const std::string& format,
                                                const std::string& folder);

}  // namespace shell
