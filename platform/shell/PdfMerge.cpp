/*
 * Joins PDF files through an entry looked up by name in a library that one static object stands
 * for. The bar-separated text is cut into paths, which are handed over as C strings. A false
 * result comes back with its reason and is raised as an Exception.
 */
#include "PdfMerge.h"

#include <vector>

#include "rtl/Exception.h"
#include "LazyEntries.h"
#include "rtl/LazyLibrary.h"

namespace shell {

namespace {

// Empty text gives no parts, but empty pieces are kept: "a||b" gives "a", "" and "b".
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

rtl::LazyLibrary& MergeLibrary() {
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::Own, "libnorva_qpdf.so", "the PDF merge");
  return library;
}

}  // namespace

bool MergeLibraryLoads() {
  try {
    return MergeLibrary().Symbol(kMergePdfsEntry) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

void MergePdfs(const std::string& inputsSeparatedByBar, const std::string& output) {
  std::vector<std::string> inputs = SplitAtBar(inputsSeparatedByBar);
  if (inputs.empty()) throw Exception("PDF merge: no input file");
  static const auto merge = MergeLibrary().Function<MergePdfsEntry>(kMergePdfsEntry);
  // These pointers borrow from `inputs`, which must stay unchanged until the merge returns.
  std::vector<const char*> paths;
  for (const auto& path : inputs) paths.push_back(path.c_str());
  std::string error;
  if (!merge(paths.data(), paths.size(), output.c_str(), &error)) throw Exception("PDF merge: " + error);
}

}  // namespace shell
