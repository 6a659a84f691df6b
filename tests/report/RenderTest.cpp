/*
 * Renders prepared documents to PDF, PNG and bitmaps, pages through them in a preview and prints
 * them through the spool, then checks what came out. Most tests start from TwoPages, a listing
 * that breaks onto a second page in either orientation. PDFs are read back with the command line
 * tools pdftotext and pdfinfo, which must be on the PATH; bitmaps are checked pixel by pixel.
 * Print jobs are read from the shell's record file. Spool folder, record file and environment
 * variables belong to the whole process, so a spool test sets what it needs itself and ends with
 * recording off.
 */
#include <gtest/gtest.h>
#include <cairo.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "report/Preview.h"
#include "report/Renderer.h"
#include "shell/Shell.h"
#include "report/Report.h"
#include "report/Spool.h"
#include "TablePipe.h"

using namespace report;
namespace fs = std::filesystem;

namespace {
// Strips blanks and form feeds, since pdftotext ends a page with a form feed. A text of nothing
// else gives "", which has to be caught before b - a + 1 is computed from two npos values.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \f"), b = s.find_last_not_of(" \f");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

// Returns what the command writes to standard output. Its exit status and error output are
// dropped, so a tool that is not installed shows up as an empty text and a failed search in the
// calling test.
std::string RunCommand(const std::string& command) {
  std::string out;
  // The deleter is not called for a null pointer, so a failed popen needs no pclose.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  return out;
}

namespace {

// The process id keeps test runs going on at the same time out of each other's files. Calling it
// again is harmless, as an existing folder is no error.
fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() / ("report_tests_" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// A 2 x 2 red PNG made with cairo.
std::string RedPng() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  // The context goes first; the surface has its own reference and is still needed for writing.
  cairo_destroy(cr);
  std::string bytes;
  // Cairo takes a plain C function, so the lambda captures nothing and gets the string through the
  // closure pointer. It may be called many times, hence the append.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int len) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), len);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

// Rows of 17 units, with 50 for header and footer and margins of 37.8 at top and bottom: portrait
// holds (1122.5 - 75.6 - 50) / 17 = 58 rows, landscape (793.7 - 75.6 - 50) / 17 = 39. The 70 rows
// thus need two pages either way.
Document TwoPages(Orientation orientation) {
  Report r;
  r.page.orientation = orientation;
  TablePipe pipe;
  for (int i = 0; i < 70; ++i) pipe.rows.push_back({{"NOME", "Cliente " + std::to_string(i)}});
  // The report merely points to the pipe. Both end with this function, so the returned document
  // has to carry its texts itself.
  r.data = &pipe;
  auto& title = Place<Label>(r.AddBand(BandKind::PageHeader, 30), 0, 400, 20);
  title.caption = "Relação de Clientes";
  title.font.bold = true;
  auto& f = Place<DataField>(r.AddBand(BandKind::Detail, 17), 0, 200, 16);
  f.field = "NOME";
  f.alignment = Alignment::Right;
  auto& footer = r.AddBand(BandKind::PageFooter, 20);
  auto& page = Place<SysData>(footer, 0, 100, 16);
  page.kind = SysDataKind::PageNumber;
  page.prefix = "Página: ";
  // A line one unit high at the very top of the footer; PageBitmapAtZoomDrawsInk looks for its
  // ink.
  Place<Shape>(footer, 0, 700, 1);
  return r.Prepare();
}

// The stride is in bytes and may exceed four times the width, so rows are found through it. The
// copy avoids reading bytes through a pointer of another type. Callers mask with 0xFFFFFF to
// ignore alpha, and must keep x and y inside the bitmap.
uint32_t PixelAt(const Bitmap& b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, &b.pixels[static_cast<size_t>(y) * b.stride + x * 4], 4);
  return v;
}

}  // namespace

TEST(ReportRender, PdfHoldsTheTextsOfEveryPage) {
  fs::path pdf = TempDir() / "two.pdf";
  Document doc = TwoPages(Orientation::Portrait);
  ASSERT_EQ(doc.PageCount(), 2);
  WritePdf(doc, pdf.string());
  for (int p = 1; p <= 2; ++p) {
    // With -f and -l at the same number just that page is read, so a text found here is known to
    // be on page p; the final "-" sends the text to standard output.
    std::string text = RunCommand("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " " +
                                  pdf.string() + " -");
    EXPECT_NE(text.find("Relação de Clientes"), std::string::npos) << text;
    EXPECT_NE(text.find("Página: " + std::to_string(p)), std::string::npos) << text;
  }
  std::string all = RunCommand("pdftotext " + pdf.string() + " -");
  // First and last row: nothing was lost at either end of the listing.
  EXPECT_NE(all.find("Cliente 0"), std::string::npos);
  EXPECT_NE(all.find("Cliente 69"), std::string::npos);
}

TEST(ReportRender, LandscapePagesInThePdf) {
  fs::path pdf = TempDir() / "landscape.pdf";
  WritePdf(TwoPages(Orientation::Landscape), pdf.string());
  // 297 mm x 72 / 25.4 = 841.89 points and 210 mm gives 595.276.
  std::string info = RunCommand("pdfinfo " + pdf.string());
  // A4 landscape: 842 x 595 points.
  EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << info;
}

TEST(ReportRender, PdfToAnUnwritablePathRaises) {
  EXPECT_THROW(WritePdf(TwoPages(Orientation::Portrait), "/nonexistent/dir/x.pdf"), std::runtime_error);
  // A document without pages is refused too, even where the path could be written.
  EXPECT_THROW(WritePdf(Document{}, (TempDir() / "empty.pdf").string()), std::runtime_error);
}

TEST(ReportRender, PageBitmapAtZoomDrawsInk) {
  Document doc = TwoPages(Orientation::Portrait);
  Bitmap half = RenderPage(doc, 0, 0.5);
  // Sizes are rounded to the nearest pixel: 793.7 x 0.5 = 396.85 gives 397, and 1122.5 x 0.5 =
  // 561.26 gives 561.
  EXPECT_EQ(half.width, 397);
  EXPECT_EQ(half.height, 561);
  Bitmap full = RenderPage(doc, 0, 1.0);
  EXPECT_EQ(full.width, 794);
  // The footer line runs across the page above the bottom margin.
  int y = static_cast<int>(doc.pages[0].height - MmToUnits(10) - 20 + 0.5);
  // y is 1122.5 - 37.8 - 20 + 0.5, cut to 1065. Column 300 lies well within the line, which starts
  // at 37.8 and is 700 long.
  EXPECT_NE(PixelAt(full, 300, y) & 0xFFFFFF, 0xFFFFFFu);
  // Row 5 is inside the top margin, where nothing is drawn.
  EXPECT_EQ(PixelAt(full, 300, 5) & 0xFFFFFF, 0xFFFFFFu);
  // Pages are counted from 0 here, so 2 is the first index past the end.
  EXPECT_THROW(RenderPage(doc, 2, 1.0), std::out_of_range);
}

TEST(ReportRender, PngFileAndImages) {
  Report r;
  Band& b = r.AddBand(BandKind::PageHeader, 60);
  Place<Image>(b, 10, 40, 40).SetPng(RedPng());
  // Bytes that are no PNG must neither raise nor leave ink.
  Place<Image>(b, 100, 40, 40).SetPng("not a png");
  Document doc = r.Prepare();
  Bitmap bmp = RenderPage(doc, 0, 1.0);
  int top = static_cast<int>(MmToUnits(10));
  int left = static_cast<int>(MmToUnits(10));
  // The image covers 10 to 50 across and 0 to 40 down inside the margins, so this point is its
  // centre: the 2 x 2 picture was stretched to the box.
  EXPECT_EQ(PixelAt(bmp, left + 30, top + 20) & 0xFFFFFF, 0xFF0000u);
  // The same spot in the second box, which starts at 100, is still white paper.
  EXPECT_EQ(PixelAt(bmp, left + 120, top + 20) & 0xFFFFFF, 0xFFFFFFu);
  fs::path png = TempDir() / "page.png";
  WritePng(doc, 0, 1.0, png.string());
  std::ifstream in(png, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // A PNG file starts with one non-text byte followed by these three letters.
  EXPECT_EQ(head.substr(1, 3), "PNG");
}

// Page numbers start at 1, and moves past either end stay on the first or last page instead of
// raising.
TEST(ReportPreview, PagesAndZoom) {
  Preview p(TwoPages(Orientation::Portrait));
  EXPECT_EQ(p.PageCount(), 2);
  EXPECT_EQ(p.PageNumber(), 1);
  p.Next();
  p.Next();
  EXPECT_EQ(p.PageNumber(), 2);
  p.Prior();
  EXPECT_EQ(p.PageNumber(), 1);
  p.Prior();
  EXPECT_EQ(p.PageNumber(), 1);
  p.Last();
  EXPECT_EQ(p.PageNumber(), 2);
  p.SetPageNumber(99);
  EXPECT_EQ(p.PageNumber(), 2);

  struct Case {
    ZoomMode mode;
    int w, h, expected;
  } cases[] = {{ZoomMode::FitPage, 794, 561, 49},
               {ZoomMode::FitWidth, 794, 561, 100},
               {ZoomMode::FitPage, 397, 2000, 50}};
  // The percentage is cut, not rounded. 561 / 1122.5 = 0.4998 gives 49, and 794 / 793.7 gives 100.
  // In the last case the width decides, 397 / 793.7 = 0.5002, although the height would allow 178.
  for (const Case& c : cases) {
    p.SetZoomMode(c.mode);
    // The zoom has to follow a viewport that changes after the mode was set.
    p.SetViewport(c.w, c.h);
    EXPECT_EQ(p.ZoomPercent(), c.expected);
  }
  p.SetZoomPercent(2000);
  // 800 is the upper limit.
  EXPECT_EQ(p.ZoomPercent(), 800);
  p.SetZoomPercent(25);
  Bitmap b = p.CurrentPage();
  // 793.7 x 0.25 = 198.4. The viewport left by the last case would give 50 percent if fitting
  // still applied, so a percentage set by hand replaces it.
  EXPECT_EQ(b.width, 198);
}

TEST(ReportSpool, PrintWritesThePdfAndHandsItToTheShell) {
  fs::path dir = TempDir() / "spool";
  fs::path record = TempDir() / "shell.txt";
  // Entries left in an older record would be counted with the two expected below.
  fs::remove(record);
  fs::remove_all(dir);
  Spool::SetFolder(dir.string());
  EXPECT_EQ(Spool::Folder(), dir.string());
  EXPECT_TRUE(fs::is_directory(dir)) << "made for a caller that writes into it";
  shell::SetRecordFile(record.string());
  std::string a = Spool::Print(TwoPages(Orientation::Portrait), "Listagem de MDF-e/../x");
  std::string b = Spool::Print(TwoPages(Orientation::Portrait), "Listagem de MDF-e/../x");
  shell::SetRecordFile("");
  std::vector<shell::Request> handed = shell::ReadRecordFile(record.string());
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].verb, "print");
  EXPECT_EQ(handed[0].file, a);
  EXPECT_EQ(handed[1].file, b);
  // The same title twice must not overwrite the first job's file.
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), dir);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_NE(RunCommand("pdftotext " + a + " -").find("Página: 2"), std::string::npos);
  // rfind at position 0 tests the beginning of the name. Each blank, slash and dot of the title
  // became an underscore, so "/../" turns into four of them and cannot lead out of the folder.
  EXPECT_EQ(fs::path(a).filename().string().rfind("Listagem_de_MDF-e____x-", 0), 0u) << a;
  // the job's accents stay in the file's name
  shell::SetRecordFile(record.string());
  const std::string c = Spool::Print(TwoPages(Orientation::Portrait), "Divergências Homologação Boleto");
  shell::SetRecordFile("");
  EXPECT_EQ(fs::path(c).filename().string().rfind("Divergências_Homologação_Boleto-", 0), 0u) << c;
}

// The default spool folder, in the temporary folder all users share, is this user's own: made with
// mode 0700, a looser one of this user made private, a link in its place refused with nothing written.
TEST(ReportSpool, TheDefaultFolderIsPrivateToTheUser) {
  const fs::path base = TempDir() / "tmp-compartilhado";
  const fs::path alvo = TempDir() / "alvo-do-link";
  const char* antes = std::getenv("TMPDIR");
  // Copied because the pointer from getenv may no longer hold the old value after setenv; later
  // `antes` just tells whether the variable existed.
  const std::string tmpdirAntes = antes ? antes : "";
  const fs::path pasta = base / ("norva-spool-" + std::to_string(getuid()));
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    bool imprime;
  };
  const Caso casos[] = {
      {"nova", [] {}, true},
      {"aberta", [&] { fs::create_directories(pasta); fs::permissions(pasta, fs::perms(0755)); }, true},
      {"link", [&] { fs::create_directories(alvo); fs::create_directory_symlink(alvo, pasta); }, false},
  };
  shell::SetRecordFile((TempDir() / "spool-privada.txt").string());
  Spool::SetFolder("");
  for (const Caso& c : casos) {
    // The link's target is removed separately, since removing a link leaves what it points to.
    fs::remove_all(base);
    fs::remove_all(alvo);
    fs::create_directories(base);
    setenv("TMPDIR", base.c_str(), 1);
    c.prepara();
    std::string arquivo;
    bool recusou = false;
    try {
      arquivo = Spool::Print(TwoPages(Orientation::Portrait), "Privado");
    } catch (const std::runtime_error&) {
      recusou = true;
    }
    // Restored before the checks and before the next TempDir, whose system call reads this
    // variable.
    if (antes) setenv("TMPDIR", tmpdirAntes.c_str(), 1); else unsetenv("TMPDIR");
    EXPECT_EQ(!recusou, c.imprime) << c.nome;
    if (c.imprime) {
      EXPECT_EQ(fs::path(arquivo).parent_path(), pasta) << c.nome;
      // Exactly 0700: full rights for the owner and none for others, also where the folder began
      // as 0755.
      EXPECT_EQ(fs::status(pasta).permissions() & fs::perms::all, fs::perms::owner_all) << c.nome;
    } else {
      // Had the spool followed the link, the PDF would be in here.
      EXPECT_TRUE(fs::is_empty(alvo)) << c.nome;
    }
  }
  shell::SetRecordFile("");
  fs::remove_all(base);
  fs::remove_all(alvo);
}

// A job the print system does not take is an error naming the file, never a print reported done:
// lp missing from the path, and an lp that refuses the job (no such printer).
TEST(ReportSpool, AJobThePrintSystemDoesNotTakeIsAnErrorNamingTheFile) {
  const fs::path bin = TempDir() / "bin-lp-recusa";
  fs::create_directories(bin);
  // Stands in for the real lp. The stream closes with the statement, so the script is complete
  // when it is run.
  std::ofstream(bin / "lp") << "#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n";
  // A newly written file has no execute permission, and without it the shell could not start the
  // script.
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const fs::path vazio = TempDir() / "bin-vazio";
  fs::create_directories(vazio);
  const char* antes = std::getenv("PATH");
  const std::string path = antes ? antes : "";
  // Recording is switched off, through the call and the variable, so that the job goes to lp
  // itself.
  shell::SetRecordFile("");
  unsetenv("NORVA_SHELL_RECORD");
  Spool::SetFolder((TempDir() / "spool-recusa").string());
  struct Caso {
    fs::path pasta;
    std::string impressora;
  };
  for (const Caso& c : {Caso{bin, "EPSON_LX300"}, Caso{vazio, ""}}) {
    // The PATH is this one folder, so either the refusing script is found or no lp at all.
    setenv("PATH", c.pasta.c_str(), 1);
    std::string mensagem;
    try {
      Spool::Print(TwoPages(Orientation::Portrait), "Recusado", {c.impressora, 1, ""});
    } catch (const EPrintError& e) {
      mensagem = e.Message();
    }
    setenv("PATH", path.c_str(), 1);
    const std::string arquivo = (TempDir() / "spool-recusa" / "Recusado-").string();
    // The check stops at the dash because the rest of the file name differs from job to job.
    EXPECT_EQ(mensagem.rfind("Não foi possível imprimir o arquivo " + arquivo, 0), 0u) << c.pasta << ": " << mensagem;
    EXPECT_NE(mensagem.find(c.impressora.empty() ? ".pdf: não há impressora disponível neste computador"
                                                 : ".pdf na impressora EPSON_LX300: não há impressora"),
              std::string::npos)
        << mensagem;
  }
  Spool::SetFolder("");
  fs::remove_all(bin);
  fs::remove_all(vazio);
}

// Checks wrapping without fixing the exact break points, which depend on the installed fonts.
TEST(ReportRender, WordWrappedTextBreaksAtBlanks) {
  Report r;
  auto& memo = Place<Label>(r.AddBand(BandKind::PageHeader, 100), 0, 120, 100);
  memo.caption = "primeira segunda terceira quarta\nquinta";
  memo.wordWrap = true;
  fs::path pdf = TempDir() / "wrap.pdf";
  WritePdf(r.Prepare(), pdf.string());
  std::string text = RunCommand("pdftotext -layout " + pdf.string() + " -");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(Trim(line));
  // Two or more lines from the wrapped part plus "quinta", which the line break in the caption
  // puts on a line of its own.
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines.back(), "quinta");
  EXPECT_EQ(lines.front().find("quarta"), std::string::npos) << text;
}

// Each line of a text box sits where its alignment puts it: its ink starts at the left edge, ends
// at the right edge, or stands as far from both; also the lines of a wrapped text (two words of
// about 62 pixels a line in a box of 150).
TEST(ReportRender, AlignedLinesSitAtTheirEdges) {
  struct Caso {
    Alignment alinhamento;
    bool quebra;
  };
  for (const Caso& c : {Caso{Alignment::Left, false}, Caso{Alignment::Right, false}, Caso{Alignment::Center, false},
                        Caso{Alignment::Right, true}}) {
    SCOPED_TRACE(static_cast<int>(c.alinhamento));
    // Built by hand without a Report, so the positions depend on the renderer alone. The box runs
    // from 100 to 250 across.
    Document doc;
    PageContent page;
    page.width = 400;
    page.height = 120;
    TextOp t;
    t.x = 100;
    t.y = 10;
    t.width = 150;
    t.height = c.quebra ? 100 : 30;
    t.text = c.quebra ? "MMMM MMMM MMMM MMMM MMMM MMMM" : "MMMM";
    t.font.size = 14;
    t.alignment = c.alinhamento;
    t.wordWrap = c.quebra;
    page.ops.push_back(t);
    doc.pages.push_back(page);
    Bitmap b = RenderPage(doc, 0, 1.0);
    // The first and last dark column of each run of rows with ink: one run a line.
    std::vector<std::pair<int, int>> linhas;
    bool dentro = false;
    for (int y = 0; y < b.height; ++y) {
      // Start values for a row without ink: direita stays -1, which is how a blank row is
      // recognised below.
      int esquerda = b.width, direita = -1;
      for (int x = 0; x < b.width; ++x)
        if ((PixelAt(b, x, y) & 0xFF) < 128) esquerda = std::min(esquerda, x), direita = std::max(direita, x);
      if (direita < 0) {
        dentro = false;
        continue;
      }
      // The first inked row after a blank one opens a new line; the rows that follow widen its
      // extent to the outermost ink.
      if (!dentro) linhas.push_back({esquerda, direita});
      dentro = true;
      linhas.back() = {std::min(linhas.back().first, esquerda), std::max(linhas.back().second, direita)};
    }
    // Six words at two a line make three lines.
    ASSERT_EQ(linhas.size(), c.quebra ? 3u : 1u);
    for (const auto& [esquerda, direita] : linhas) {
      if (c.alinhamento == Alignment::Left) EXPECT_NEAR(esquerda, 100, 3);
      // The box's last pixel column is 100 + 150 - 1 = 249. The tolerance leaves room for the
      // blank edge around a glyph.
      if (c.alinhamento == Alignment::Right) EXPECT_NEAR(direita, 249, 3);
      // The gap on the left must match the gap on the right.
      if (c.alinhamento == Alignment::Center) EXPECT_NEAR(esquerda - 100, 249 - direita, 2);
      EXPECT_GT(direita - esquerda, c.quebra ? 120 : 55);
    }
  }
}
