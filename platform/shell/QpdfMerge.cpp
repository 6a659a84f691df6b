// libnorva_qpdf.so: the PDF merge over qpdf, opened by MergePdfs at its first use.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "LazyEntries.h"

extern "C" __attribute__((visibility("default"))) bool norva_merge_pdfs(const char* const* inputs, size_t count,
                                                                       const char* output, std::string* error) {
  try {
    // Every source stays open until the output is written: its pages are copied lazily.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper target(merged);
    for (size_t i = 0; i < count; ++i) {
      auto source = std::make_unique<QPDF>();
      source->processFile(inputs[i]);
      for (auto& page : QPDFPageDocumentHelper(*source).getAllPages()) target.addPage(page, false);
      sources.push_back(std::move(source));
    }
    QPDFWriter writer(merged, output);
    writer.write();
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
  } catch (...) {
    *error = "unknown error";
  }
  return false;
}

// The entry's type and the declaration above must agree.
static_assert(std::is_same_v<decltype(&norva_merge_pdfs), shell::MergePdfsEntry>);
