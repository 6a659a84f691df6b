#pragma once
// The entries of the shell's lazily opened libraries (rtl::LazyLibrary), as both sides see them.
// Nothing is thrown across them: a failure comes back as false with its reason in `error`.
#include <cstddef>
#include <string>
#include <vector>

namespace shell {

struct SpreadsheetTable;

// libnorva_qpdf.so: the pages of `count` PDF files, in order, into `output`.
using MergePdfsEntry = bool (*)(const char* const* inputs, size_t count, const char* output, std::string* error);
inline constexpr const char* kMergePdfsEntry = "norva_merge_pdfs";

// libnorva_xlsx.so: one workbook with one worksheet per table; `error` is the whole message.
using WriteXlsxEntry = bool (*)(const std::vector<SpreadsheetTable>* sheets, const char* path, std::string* error);
inline constexpr const char* kWriteXlsxEntry = "norva_write_xlsx";

}  // namespace shell
