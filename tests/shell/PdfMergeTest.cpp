/*
 * Checks PDF merging on real files that the tests write and read back with qpdf. Pages are told
 * apart by width alone: MakePdf gives each page its own width and PageWidths reads them in page
 * order, so one list of numbers shows which pages came out and where.
 */
#include "shell/PdfMerge.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rtl/Exception.h"

namespace fs = std::filesystem;

namespace {

// A PDF of `pages` empty pages whose widths are 100, 101, ... so that page order can be told.
std::string MakePdf(const fs::path& path, int pages, int firstWidth) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  for (int i = 0; i < pages; ++i) {
    auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + std::to_string(firstWidth + i) + " 100] >>"));
    // False appends at the end, which keeps the widths rising in page order.
    helper.addPage(page, false);
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
  return path.string();
}

std::vector<int> PageWidths(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<int> widths;
  // The third MediaBox number is the right edge; it equals the width because MakePdf sets the left
  // edge to 0.
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
    widths.push_back(static_cast<int>(
        page.getObjectHandle().getKey("/MediaBox").getArrayItem(2).getNumericValue()));
  return widths;
}

class PdfMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("norva-pdf-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

TEST_F(PdfMergeTest, PagesComeOutInListOrder) {
  std::string a = MakePdf(dir / "a.pdf", 2, 100);
  std::string b = MakePdf(dir / "b.pdf", 1, 200);
  std::string out = (dir / "out.pdf").string();
  // The bar separates the paths. The second file is named first, so its 200 must come ahead of 100
  // and 101.
  shell::MergePdfs(b + "|" + a, out);
  EXPECT_EQ(PageWidths(out), (std::vector<int>{200, 100, 101}));
}

TEST_F(PdfMergeTest, OneFileIsCopiedUnderTheNewName) {
  std::string a = MakePdf(dir / "a.pdf", 3, 300);
  std::string out = (dir / "one.pdf").string();
  shell::MergePdfs(a, out);
  EXPECT_EQ(PageWidths(out), (std::vector<int>{300, 301, 302}));
}

TEST_F(PdfMergeTest, FailuresRaise) {
  EXPECT_THROW(shell::MergePdfs("", (dir / "x.pdf").string()), Exception);
  EXPECT_THROW(shell::MergePdfs((dir / "missing.pdf").string(), (dir / "x.pdf").string()),
               Exception);
  std::ofstream(dir / "junk.pdf") << "not a pdf";
  EXPECT_THROW(shell::MergePdfs((dir / "junk.pdf").string(), (dir / "x.pdf").string()), Exception);
  // None of the failed merges may leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}
