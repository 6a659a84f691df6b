/*
 * Prepares small reports and checks the resulting pages as data, without drawing them. Most tests
 * build a Listing, a numbered table with page header, column header, detail and page footer,
 * change an option or a callback on it and call Prepare. They then look up texts in the page's
 * drawing operations and compare which page they are on and their height on it. Positions are in
 * units of 1/96 inch, with a margin of 10 mm, about 37.8 units.
 */
#include <gtest/gtest.h>

#include "report/Report.h"
#include "TablePipe.h"

using namespace report;

namespace {

std::vector<std::string> TextsOf(const PageContent& page) {
  std::vector<std::string> out;
  for (const DrawOp& op : page.ops)
    if (auto* t = std::get_if<TextOp>(&op)) out.push_back(t->text);
  return out;
}

// Compares the whole text, so "1" does not find "10". Gives the first match or null; the pointer
// leads into the page and is valid as long as the document lives.
const TextOp* FindText(const PageContent& page, const std::string& text) {
  for (const DrawOp& op : page.ops)
    if (auto* t = std::get_if<TextOp>(&op); t && t->text == text) return t;
  return nullptr;
}

// The report keeps a pointer to the `pipe` beside it, so a copied or moved Listing would still
// read the old one. Build it in place.
struct Listing {
  Report r;
  TablePipe pipe;
  Listing(int rows) {
    for (int i = 1; i <= rows; ++i) pipe.rows.push_back({{"N", std::to_string(i)}});
    r.data = &pipe;
    Place<Label>(r.AddBand(BandKind::PageHeader, 40), 0, 300, 20).caption = "Título";
    Place<Label>(r.AddBand(BandKind::ColumnHeader, 20), 0, 100, 16).caption = "Número";
    Place<DataField>(r.AddBand(BandKind::Detail, 17), 0, 100, 16).field = "N";
    auto& page = Place<SysData>(r.AddBand(BandKind::PageFooter, 30), 0, 100, 16);
    page.kind = SysDataKind::PageNumber;
    page.prefix = "Página: ";
  }
};

}  // namespace

TEST(ReportLayout, A4SizesInUnitsOf96PerInch) {
  PageSetup p;
  EXPECT_NEAR(p.Width(), 793.7, 0.1);
  EXPECT_NEAR(p.Height(), 1122.5, 0.1);
  // 210 mm is 793.7 units, less a margin of 37.8 on either side.
  EXPECT_NEAR(p.PrintableWidth(), 718.1, 0.1);
  p.orientation = Orientation::Landscape;
  EXPECT_NEAR(p.Width(), 1122.5, 0.1);
  EXPECT_NEAR(p.PrintableWidth(), 1046.9, 0.1);
}

TEST(ReportLayout, DetailRowsFlowOverPagesWithHeadersAndFootersOnEach) {
  Listing l(120);
  Document doc = l.r.Prepare();
  // Each page holds (1122.5 - 2 * 37.8 - 40 - 20 - 30) / 17 = 56 rows.
  ASSERT_EQ(doc.PageCount(), 3);
  // Counts the texts made of digits alone. The page number has its prefix in front and so is not
  // taken for a row.
  int seen = 0;
  for (int p = 0; p < 3; ++p) {
    const PageContent& page = doc.pages[p];
    EXPECT_NE(FindText(page, "Título"), nullptr);
    EXPECT_NE(FindText(page, "Número"), nullptr);
    const TextOp* number = FindText(page, "Página: " + std::to_string(p + 1));
    ASSERT_NE(number, nullptr);
    // Measured from the bottom of the page: the footer stays there even on page 3, which holds
    // just 120 - 112 = 8 rows.
    EXPECT_NEAR(number->y, page.height - MmToUnits(10) - 30, 1e-6);
    for (const std::string& t : TextsOf(page))
      if (t.find_first_not_of("0123456789") == std::string::npos) ++seen;
  }
  EXPECT_EQ(seen, 120);
  EXPECT_NE(FindText(doc.pages[0], "56"), nullptr);
  EXPECT_NE(FindText(doc.pages[1], "57"), nullptr);
  // The column header sits right below the page header; the first row right below it.
  EXPECT_NEAR(FindText(doc.pages[1], "Número")->y, MmToUnits(10) + 40, 1e-6);
  // Margin, then 40 for the page header and 20 for the column header.
  EXPECT_NEAR(FindText(doc.pages[1], "57")->y, MmToUnits(10) + 60, 1e-6);
}

TEST(ReportLayout, FirstHeaderAndLastFooterOptions) {
  struct Case {
    bool firstHeader, lastFooter;
    bool headerOnFirst, footerOnLast;
  } cases[] = {{true, true, true, true}, {false, true, false, true}, {true, false, true, false}};
  for (const Case& c : cases) {
    // 80 rows fill one page and part of a second, so the first and the last page are different
    // ones.
    Listing l(80);
    l.r.firstPageHeader = c.firstHeader;
    l.r.lastPageFooter = c.lastFooter;
    Document doc = l.r.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(FindText(doc.pages[0], "Título") != nullptr, c.headerOnFirst);
    EXPECT_NE(FindText(doc.pages[1], "Título"), nullptr);
    EXPECT_NE(FindText(doc.pages[0], "Página: 1"), nullptr);
    EXPECT_EQ(FindText(doc.pages[1], "Página: 2") != nullptr, c.footerOnLast);
  }
}

// With no rows the report still prints its headers and footer, unlike a cancelled one, which has
// no pages.
TEST(ReportLayout, EmptyDataGivesOnePageWithHeaders) {
  Listing l(0);
  Document doc = l.r.Prepare();
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_NE(FindText(doc.pages[0], "Número"), nullptr);
  EXPECT_NE(FindText(doc.pages[0], "Página: 1"), nullptr);
}

TEST(ReportLayout, BeforePrintRunsPerBandAndCanSkipIt) {
  Listing l(5);
  int calls = 0;
  l.r.FindBand(BandKind::Detail)->BeforePrint = [&](Band&, bool& print) {
    ++calls;
    // Odd calls print, so rows 1, 3 and 5 remain.
    print = calls % 2 == 1;
  };
  Document doc = l.r.Prepare();
  // Skipped rows count too: the callback is asked for each of the five.
  EXPECT_EQ(calls, 5);
  EXPECT_NE(FindText(doc.pages[0], "1"), nullptr);
  EXPECT_EQ(FindText(doc.pages[0], "2"), nullptr);
  EXPECT_NE(FindText(doc.pages[0], "3"), nullptr);
  // A skipped band takes no room.
  EXPECT_NEAR(FindText(doc.pages[0], "3")->y, FindText(doc.pages[0], "1")->y + 17, 1e-6);
}

TEST(ReportLayout, ReportBeforePrintCanCancel) {
  Listing l(5);
  l.r.BeforePrint = [](Report&, bool& print) { print = false; };
  EXPECT_EQ(l.r.Prepare().PageCount(), 0);
}

TEST(ReportLayout, DisabledItemsAndBandsDoNotPrint) {
  Listing l(1);
  // A disabled band gives up its room, a disabled item does not: row 1 stands right after the 40
  // units of the page header, whose label is gone.
  l.r.FindBand(BandKind::ColumnHeader)->enabled = false;
  l.r.FindBand(BandKind::PageHeader)->Items(0).enabled = false;
  Document doc = l.r.Prepare();
  EXPECT_EQ(FindText(doc.pages[0], "Número"), nullptr);
  EXPECT_EQ(FindText(doc.pages[0], "Título"), nullptr);
  EXPECT_NEAR(FindText(doc.pages[0], "1")->y, MmToUnits(10) + 40, 1e-6);
}

TEST(ReportLayout, SystemDataFormats) {
  PrintContext ctx;
  ctx.pageNumber = 7;
  // In a tm the years count from 1900 and the months from 0, so month 2 is March.
  ctx.printedAt.tm_year = 2024 - 1900;
  ctx.printedAt.tm_mon = 2;
  ctx.printedAt.tm_mday = 5;
  ctx.printedAt.tm_hour = 9;
  ctx.printedAt.tm_min = 4;
  ctx.printedAt.tm_sec = 3;
  EXPECT_EQ(SysData::Format(SysDataKind::Date, ctx), "05/03/2024");
  EXPECT_EQ(SysData::Format(SysDataKind::Time, ctx), "09:04:03");
  EXPECT_EQ(SysData::Format(SysDataKind::DateTime, ctx), "05/03/2024 09:04:03");
  EXPECT_EQ(SysData::Format(SysDataKind::PageNumber, ctx), "7");
}

TEST(ReportLayout, BandRightmostEdgeAndRemove) {
  Band b(BandKind::Detail, 17);
  EXPECT_EQ(b.RightmostEdge(), 0);
  auto& a = b.Add<Label>();
  a.left = 1;
  a.width = 100;
  auto& c = b.Add<Label>();
  c.left = 111;
  c.width = 50;
  c.name = "C";
  // The larger of 1 + 100 and 111 + 50; once the second label is removed, 101 is left.
  EXPECT_EQ(b.RightmostEdge(), 161);
  EXPECT_EQ(b.Find("C"), &c);
  // `c` must not be used after this, as the band gives the item up.
  b.Remove(&c);
  EXPECT_EQ(b.RightmostEdge(), 101);
  EXPECT_EQ(b.ItemCount(), 1);
}
