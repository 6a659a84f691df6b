/*
 * Exercises the host routines that deal with files: merging PDFs, opening and printing, loading
 * libraries, exporting a grid and reading the company logo. The fixture points TMPDIR at the
 * test's own directory and has shell requests written to a record file, which tests read back.
 * Clearing the record file sends the requests to the programs found on PATH instead. Answers to
 * dialogs are queued before the routine that asks for them, and message boxes are collected in
 * Messages.
 */
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/Classes.h"
#include "db/DBTables.h"
#include "db/DataSource.h"
#include "HostFixture.h"
#include "shell/Shell.h"
#include "shell/SpreadsheetExport.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "ui/cxGrid.h"

namespace fs = std::filesystem;

namespace {

class Arquivos : public HostDatabaseTest {
 protected:
  void SetUp() override {
    HostDatabaseTest::SetUp();
    // The directory comes from the base fixture, so its SetUp must run first. Temporary files then
    // land inside it and not in the machine's shared folder.
    setenv("TMPDIR", dir.c_str(), 1);
    record = (dir / "shell.log").string();
    shell::SetRecordFile(record);
  }
  void TearDown() override {
    // The record file and TMPDIR belong to the whole process and would otherwise carry over into
    // later tests.
    shell::SetRecordFile("");
    unsetenv("TMPDIR");
    HostDatabaseTest::TearDown();
  }
  std::string MakePdf(const std::string& name, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    // Pages are blank, since the tests look at no more than their number. The false argument makes
    // addPage append at the end.
    for (int i = 0; i < pages; ++i)
      helper.addPage(pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>")),
                     false);
    std::string path = (dir / name).string();
    QPDFWriter writer(pdf, path.c_str());
    writer.write();
    return path;
  }
  // Reads the file back from disk with a new QPDF object, so it counts what was really written.
  static int Pages(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
  }
  std::string record;
};

}  // namespace

TEST_F(Arquivos, MesclaPDFsWritesIntoTheTemporaryFolderInListOrder) {
  TStringList arquivos;
  arquivos.Add(MakePdf("a.pdf", 2));
  arquivos.Add(MakePdf("b.pdf", 3));
  const std::string destino = MesclaPDFs(arquivos, "MDFe20261215.pdf");
  // The folder name holds the user's number, and the trailing slash is part of what
  // RetornaPastaTemporaria returns.
  const std::string pasta = dir.string() + "/norva-" + std::to_string(getuid()) + "/";
  EXPECT_EQ(destino, pasta + "MDFe20261215.pdf");
  EXPECT_EQ(RetornaPastaTemporaria(), pasta);
  // Masking with perms::all leaves the nine access bits, which must give the owner everything and
  // others nothing.
  EXPECT_EQ(fs::status(pasta).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(Pages(destino), 5);
  TStringList um;
  um.Add(arquivos[0]);
  // A list with one file is still written out under the new name; an empty list or a missing file
  // raises.
  EXPECT_EQ(Pages(MesclaPDFs(um, "um.pdf")), 2);
  TStringList nenhum;
  EXPECT_THROW(MesclaPDFs(nenhum, "vazio.pdf"), Exception);
  TStringList faltando;
  faltando.Add((dir / "nao-existe.pdf").string());
  EXPECT_THROW(MesclaPDFs(faltando, "x.pdf"), Exception);
}

TEST_F(Arquivos, TheUsersFolderIsRefusedWhenALinkStandsInItsPlace) {
  const fs::path pasta = dir / ("norva-" + std::to_string(getuid()));
  fs::create_directories(dir / "outra");
  // The link leads to a real directory, so the refusal comes from the link itself and not from a
  // missing target.
  fs::create_directory_symlink(dir / "outra", pasta);
  EXPECT_THROW(RetornaPastaTemporaria(), EInOutError);
}

TEST_F(Arquivos, WithoutAnOpenerOrPrinterTheBoxNamesTheFile) {
  const std::string pdf = MakePdf("damdfe.pdf", 1);
  // Without a record file the requests really look for a program on PATH.
  shell::SetRecordFile("");
  const char* antigo = std::getenv("PATH");
  // Copied into a string because the pointer from getenv may stop being valid once setenv changes
  // PATH.
  const std::string salvo = antigo ? antigo : "";
  // a folder with neither xdg-open nor lp, and an lp that takes no job (no printer)
  fs::create_directories(dir / "bin");
  // The folder "vazio" is never created, so neither program can be found.
  setenv("PATH", (dir / "vazio").c_str(), 1);
  EXPECT_FALSE(AbreArquivo(pdf));
  EXPECT_FALSE(ImprimeArquivo(pdf));
  // and an opener that finds no viewer (xdg-open's 3)
  std::ofstream(dir / "bin" / "lp") << "#!/bin/sh\necho 'lp: No destinations added.' >&2\nexit 1\n";
  // The unnamed stream closes at the end of the statement, so the script is complete before it is
  // run. The permissions below add the execute bit it needs.
  std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
  fs::permissions(dir / "bin" / "lp", fs::perms::owner_all);
  fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (dir / "bin").c_str(), 1);
  EXPECT_FALSE(ImprimeArquivo(pdf));
  EXPECT_FALSE(AbreArquivo(pdf));
  // Restored before the checks so that later tests find the usual programs.
  setenv("PATH", salvo.c_str(), 1);
  const std::string abrir = "MESSAGE warning Aviso: Atenção! Não há programa neste computador para abrir o arquivo " + pdf + ".";
  const std::string imprimir =
      "MESSAGE warning Aviso: Atenção! Não há impressora disponível neste computador para imprimir o arquivo " + pdf + ".";
  // One box for each failed call, in call order: open and print with no program, then print with
  // the text lp wrote to its error output, then open. The line break appears as a backslash and an
  // n in the collected messages.
  EXPECT_EQ(Messages(), (std::vector<std::string>{abrir, imprimir, imprimir + "\\nlp: No destinations added.", abrir}));
}

TEST_F(Arquivos, AbreEImprimeArquivoAskTheShellOnlyForExistingFiles) {
  const std::string pdf = MakePdf("nota.pdf", 1);
  EXPECT_TRUE(AbreArquivo(pdf));
  EXPECT_TRUE(ImprimeArquivo(pdf));
  EXPECT_FALSE(AbreArquivo((dir / "nada.pdf").string()));
  EXPECT_FALSE(ImprimeArquivo((dir / "nada.pdf").string()));
  auto requests = shell::ReadRecordFile(record);
  // Four calls leave two requests, because a missing file is turned down before the shell is
  // asked. The assertion stops the test here, as the indexes below need both entries.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_FALSE(requests[0].hidden);
  EXPECT_EQ(requests[1].verb, "print");
  EXPECT_TRUE(requests[1].hidden);
  EXPECT_EQ(requests[1].file, pdf);
}

TEST_F(Arquivos, WindowsOnlyRoutinesRaiseOneClearError) {
  const std::function<void()> calls[] = {
      [] { ExecutaComoAdministrador("regsvr32", "/s x.dll"); },
      [] { RetornaPastaSistema(); },
      [] { RetornaPastaEspecial(0x23); },
      [] { RetornaPastaDadosComuns(); },
      [] { RetornaCaminhoRegsvr32(); },
      [] { InstalaDllsPDF(false); },
  };
  for (const auto& call : calls) {
    try {
      call();
      // Records the failure and lets the loop go on to the remaining routines.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("is not available on this platform"), std::string::npos) << e.Message();
    }
  }
}

TEST_F(Arquivos, VerificaDllLoadsAndUnloads) {
  EXPECT_TRUE(VerificaDll("libz.so.1"));
  EXPECT_FALSE(VerificaDll("PDFSplitMerge.DLL"));
  // A file that exists but is no library must give false, so presence alone is not enough.
  std::ofstream((dir / "falsa.so").string()) << "not a library";
  EXPECT_FALSE(VerificaDll((dir / "falsa.so").string()));
}

TEST_F(Arquivos, RegistraDllNeverRaises) {
  // A library that does not load: nothing at all.
  RegistraDll("", "PDFSplitMerge.DLL", true, true);
  EXPECT_TRUE(Messages().empty());
  // A library without a COM server: only the success box when asked for.
  RegistraDll("", "libz.so.1", true, false);
  EXPECT_TRUE(Messages().empty());
  // Differs from the call before it in the last argument alone, which is the one that asks for the
  // box.
  RegistraDll("", "libz.so.1", true, true);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("DLL libz.so.1 registrada com sucesso!"), std::string::npos);
}

TEST_F(Arquivos, ExportaGridExcelByExtension) {
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Ação')");
  // The null name takes the export through an empty cell.
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, NULL)");
  TQuery query(nullptr);
  query.SetDatabaseName("Data_Base");
  query.SQL().Add("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
  query.Open();
  // The display format set on the field must reach the older file as #,##0.00, checked further
  // down.
  query.FieldByName("CODIGO_EMPRESA")->SetDisplayFormat(",0.00");
  TDataSource fonte(nullptr);
  fonte.SetDataSet(&query);
  TForm* form = TCustomForm::Create<TForm>(nullptr);
  auto* grid = new TcxGrid(form);
  auto* view = new TcxGridDBTableView(form);
  grid->AddLevel()->SetGridView(view);
  view->DataController()->SetDataSource(&fonte);
  auto* codigo = view->CreateColumn();
  codigo->SetCaption("Código");
  codigo->DataBinding()->SetFieldName("CODIGO_EMPRESA");
  auto* nome = view->CreateColumn();
  nome->SetCaption("Razão social");
  nome->DataBinding()->SetFieldName("RAZAO_SOCIAL");

  struct Case {
    const char* arquivo;
    bool exportado;
  } cases[] = {{"grid.Xlsx", true}, {"grid.xls", true}};
  // The extension selects the format, and the mixed case of "Xlsx" must be accepted.
  for (const auto& c : cases) {
    const std::string path = (dir / c.arquivo).string();
    user->QueueAnswer(mrOk, path);
    ExportaGridExcel(grid);
    EXPECT_TRUE(fs::exists(path)) << c.arquivo;
    EXPECT_GT(fs::file_size(path), 0u);
  }
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages().back().find("Exportação do grid concluída."), std::string::npos);
  // The older format carries the captions and texts in Windows-1252 and the column's number format.
  std::ifstream xls(dir / "grid.xls", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(xls)), std::istreambuf_iterator<char>());
  // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_NE(bytes.find("C\xF3" "digo"), std::string::npos);
  EXPECT_NE(bytes.find("Raz\xE3o social"), std::string::npos);
  EXPECT_NE(bytes.find("Transportes A\xE7\xE3o"), std::string::npos);
  EXPECT_NE(bytes.find("#,##0.00"), std::string::npos);

  // The file exists: No keeps it as it was and exports nothing.
  const auto tamanho = fs::file_size(dir / "grid.xls");
  // Replaces the export with six bytes, so the size tells the outcomes apart: 6 after No, the size
  // of the first export after Yes.
  std::ofstream(dir / "grid.xls", std::ios::trunc) << "antigo";
  user->QueueAnswer(mrOk, (dir / "grid.xls").string());
  // The second answer goes to the question about replacing the file, which comes after the save
  // dialog.
  user->QueueAnswer(mrNo);
  ExportaGridExcel(grid);
  EXPECT_EQ(fs::file_size(dir / "grid.xls"), 6u);
  user->QueueAnswer(mrOk, (dir / "grid.xls").string());
  user->QueueAnswer(mrYes);
  ExportaGridExcel(grid);
  EXPECT_EQ(fs::file_size(dir / "grid.xls"), tamanho);

  // A cancelled dialog does nothing; an unknown extension raises.
  const size_t antes = Messages().size();
  user->QueueAnswer(mrCancel);
  ExportaGridExcel(grid);
  user->QueueAnswer(mrOk, (dir / "grid.csv").string());
  try {
    ExportaGridExcel(grid);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Extensão de arquivo não suportada!");
  }
  EXPECT_FALSE(fs::exists(dir / "grid.csv"));
  // Neither the cancel nor the unknown extension shows a box; the latter reaches the caller as an
  // exception.
  EXPECT_EQ(Messages().size(), antes + 0);
  // The view points at the query and data source on the stack, so the form has to go before they
  // do.
  form->Free();
}

TEST_F(Arquivos, RetornaLogotipoEmpresa) {
  EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr);  // no company row
  Exec("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
  // Makes company 1 the session's current one, so the next null result comes from the empty
  // LOGOTIPO column.
  Exec("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); END;");
  EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr);  // null logo
  // The length is given because the data holds a zero byte, which would end the text early: eight
  // signature bytes plus two make 10.
  std::vector<oracle::Bind> binds{{"LOGO", oracle::Value::FromBlob(std::string("\x89PNG\r\n\x1a\n\0\1", 10))}};
  session->Execute("UPDATE NORVA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1", binds);
  auto logo = RetornaLogotipoEmpresa();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->Data(), std::string("\x89PNG\r\n\x1a\n\0\1", 10));
  session->Close();
  EXPECT_EQ(RetornaLogotipoEmpresa(), nullptr);  // failures give none, without a message
  EXPECT_TRUE(Messages().empty());
}
