#include "PdfMerge.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

#include "Exception.h"

namespace shell {

namespace {

std::vector<std::string> SplitAtBar(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace

void MergePdfs(const std::string& inputsSeparatedByBar, const std::string& output) {
  std::vector<std::string> inputs = SplitAtBar(inputsSeparatedByBar);
  if (inputs.empty()) throw Exception("PDF merge: no input file");
  try {
    // Every source stays open until the output is written: its pages are copied lazily.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper target(merged);
    for (const auto& path : inputs) {
      auto source = std::make_unique<QPDF>();
      source->processFile(path.c_str());
      for (auto& page : QPDFPageDocumentHelper(*source).getAllPages())
        target.addPage(page, false);
      sources.push_back(std::move(source));
    }
    QPDFWriter writer(merged, output.c_str());
    writer.write();
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(std::string("PDF merge: ") + e.what());
  }
}

}  // namespace shell
