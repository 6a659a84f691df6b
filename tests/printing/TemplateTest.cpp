// Report templates: the XML of our own written and read back, any paper size, pipelines bound
// by their user names when the report prints, templates in a database row found by a name field,
// the refusal of templates in another format, the AfterPrint of a band, and the printer object's
// paper forms with the media they give a job.
#include <cstdlib>
#include <fstream>

#include "db/DataSource.h"
#include "db/Field.h"
#include "Impressao.h"
#include "report/Items.h"
#include "report/Printer.h"
#include "shell/Shell.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "db/UpdateSQL.h"

namespace {

// Fixture for the template and paper form tests. It points the user's settings folder at `pasta`
// and lists two made-up printers, so nothing here reads or changes the real user's printers or
// forms. Printer object and forms are shared by the whole process, so both are reset around a
// test.
class Modelo : public Impressao {
 protected:
  void SetUp() override {
    Impressao::SetUp();
    // The paper forms are kept in a file below this folder, so the variable has to be set before
    // the forms are cleared two lines down.
    setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
    // Names are separated by semicolons. The first one is what the tests find as the current
    // printer when they choose none.
    setenv("NORVA_PRINTERS", "EPSON_LX300;HP_LASER", 1);
    report::SpoolerForms::Clear();
    // The printer object outlives a test. Index -1 drops the choice an earlier test made, so that
    // the list above counts again.
    report::Printer().SetPrinterIndex(-1);
  }
  void TearDown() override {
    // The components go first, while the database set up by the base fixture still stands. The
    // forms are then cleared with the settings folder still pointing into the test's own.
    dono.reset();
    report::SpoolerForms::Clear();
    unsetenv("NORVA_PRINTERS");
    unsetenv("XDG_CONFIG_HOME");
    Impressao::TearDown();
  }
  // The texts of every page, in drawing order.
  static std::vector<std::string> Textos(const report::Document& doc) {
    // Shapes and images are skipped, but empty texts are kept, so a field that prints nothing
    // still shows as "" in the expected lists.
    std::vector<std::string> out;
    for (const report::PageContent& p : doc.pages)
      for (const report::DrawOp& op : p.ops)
        if (auto* t = std::get_if<report::TextOp>(&op)) out.push_back(t->text);
    return out;
  }
  // A report owned by `dono`, with the pipeline "RBpp_T" over table T of `linhas` rows.
  TppReport* Relatorio(int linhas) {
    TQuery* t = TabelaT(linhas);
    // A second call in the same test would destroy the report and pipeline of the first, leaving
    // its returned pointer dangling.
    dono = std::make_unique<TComponent>(nullptr);
    auto* fonte = new TDataSource(dono.get());
    fonte->SetDataSet(t);
    auto* p = new TppDBPipeline(dono.get());
    p->SetName("RBpp_T");
    // Templates refer to a pipeline by this user name. It equals the component name here, so a
    // test cannot tell from this pipeline alone which of the two was matched.
    p->SetUserName("RBpp_T");
    p->SetDataSource(fonte);
    // `dono` keeps ownership; the caller must not delete the report.
    return new TppReport(dono.get());
  }
  // Owner of the components the tests make with `new`; resetting it in TearDown frees them.
  std::unique_ptr<TComponent> dono;
};

// The page is 50 mm high with margins of 5 mm, which leaves 40 mm. Header and footer take 10 + 6,
// so 24 mm remain: exactly four detail rows of 6 mm. Tests with up to four rows therefore stay on
// one page.
const char* const kModelo = R"(<norva-report version="1" pipeline="RBpp_T">
  <page width="100" height="50" left="5" top="5" right="5" bottom="5"/>
  <band kind="header" height="10"><label name="Titulo" left="0" top="0" width="60" height="5" caption="Lista de T" bold="1"/></band>
  <band kind="detail" height="6">
    <dbtext name="Codigo" left="0" top="0" width="10" height="5" pipeline="RBpp_T" field="CODIGO" align="right"/>
    <dbtext name="Nome" left="12" top="0" width="40" height="5" pipeline="RBpp_T" field="NOME"/>
    <dbtext name="Outro" left="60" top="0" width="20" height="5" pipeline="RBpp_Nenhum" field="NOME"/>
  </band>
  <band kind="footer" height="6"><sysvar name="Pagina" kind="page" prefix="Pág. " left="0" top="0" width="30" height="5"/></band>
</norva-report>)";

}  // namespace

// The comparison is between the text the writer gives and the text it gives again after a second
// reading, not with kModelo, whose spacing and attribute order differ.
TEST_F(Modelo, ATemplateReadBackWritesTheSameTextAndPrintsOnItsOwnPaper) {
  TppReport* r = Relatorio(3);
  r->Template().SetText(kModelo, "LISTA");
  const std::string texto = r->Template().Text();
  // This report has no owner and so no pipeline within reach. Reading still works, because the
  // names are bound when the report prints.
  TppReport outro(nullptr);
  outro.Template().SetText(texto, "LISTA");
  EXPECT_EQ(outro.Template().Text(), texto);
  // In kModelo the position comes before the pipeline; here it comes after. The text is thus built
  // from the items that were read, not handed back as it came in.
  EXPECT_NE(texto.find("<dbtext name=\"Nome\" pipeline=\"RBpp_T\" field=\"NOME\" left=\"12\" top=\"0\" width=\"40\" height=\"5\""),
            std::string::npos)
      << texto;

  const report::Document& doc = r->Generate();
  ASSERT_EQ(doc.PageCount(), 1);
  // 100 x 50 mm at 96 units to the inch
  EXPECT_NEAR(doc.pages[0].width, 100 * 96 / 25.4, 1e-6);
  EXPECT_NEAR(doc.pages[0].height, 50 * 96 / 25.4, 1e-6);
  // bound by user name: T's rows; a pipeline no component has prints nothing
  EXPECT_EQ(Textos(doc), (std::vector<std::string>{"Lista de T", "1", "Nome 3", "", "2", "Nome 2", "", "3", "Nome 1", "",
                                                   "Pág. 1"}));
}

// The first three cases are recognised as something other than our format; the last two have our
// root element but broken or unknown contents, and get the "inválido" message with its cause.
TEST_F(Modelo, TemplatesInAnotherFormatAreRefusedNamingTheLayout) {
  struct Caso {
    const char* texto;
    const char* mensagem;
  };
  // In the binary sample the escape \x0a ends before the first p, which is no hexadecimal digit,
  // so the bytes are a line feed followed by "ppReport1".
  const Caso casos[] = {
      {"object ppReport1: TppReport\n  AutoStop = False\nend\n",
       "O layout \"NOTA 1\" está gravado em um modelo em texto do gerador de relatórios original e não pode ser lido. "
       "Cadastre um novo layout e desenhe-o no designer."},
      {"TPF0\x09TppReport\x0appReport1",
       "O layout \"NOTA 1\" está gravado em um modelo binário do gerador de relatórios original e não pode ser lido. "
       "Cadastre um novo layout e desenhe-o no designer."},
      {"<relatorio/>",
       "O layout \"NOTA 1\" está gravado em um formato desconhecido e não pode ser lido. Cadastre um novo layout e "
       "desenhe-o no designer."},
      {"<norva-report><band kind=\"detail\"", "O modelo do layout \"NOTA 1\" é inválido: Error parsing start element tag."},
      {"<norva-report><band kind=\"lateral\" height=\"5\"/></norva-report>",
       "O modelo do layout \"NOTA 1\" é inválido: a banda \"lateral\" não existe."},
  };
  for (const Caso& c : casos) {
    // A new report for each text, so nothing a refused template left behind can affect the next
    // case.
    TppReport r(nullptr);
    try {
      r.Template().SetText(c.texto, "NOTA 1");
      // Reached just when SetText returns without raising; otherwise a template accepted by
      // mistake would pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.texto;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// The wanted row is the second of two, so code that simply used the current or first row would
// fail here.
TEST_F(Modelo, TheTemplateOfADatabaseRowIsFoundByItsNameField) {
  Executa("CREATE TABLE NORVA.MODELO (NOME VARCHAR2(20), CORPO BLOB)");
  Executa("INSERT INTO NORVA.MODELO VALUES ('PRIMEIRO', NULL)");
  Executa("INSERT INTO NORVA.MODELO VALUES ('SEGUNDO', NULL)");
  TppReport* r = Relatorio(1);
  auto* q = new TQuery(dono.get());
  q->SetDatabaseName("Data_Base");
  q->SQL().Add("SELECT M.* FROM NORVA.MODELO M");
  auto* upd = new TUpdateSQL(dono.get());
  // The OLD_ prefix asks for the value the field had before the edit, so the statement changes the
  // row that was found.
  upd->ModifySQL().Add("UPDATE NORVA.MODELO SET CORPO = :CORPO WHERE NOME = :OLD_NOME");
  q->SetUpdateObject(upd);
  auto* fonte = new TDataSource(dono.get());
  fonte->SetDataSet(q);
  auto* modelos = new TppDBPipeline(dono.get());
  modelos->SetDataSource(fonte);
  // In order: the pipeline, the field holding the names, the field holding the template text, and
  // the name wanted. The pipeline is given directly, so it needs no user name.
  r->Template().DatabaseSettings = {modelos, "NOME", "CORPO", "SEGUNDO"};
  r->Template().SetText(kModelo, "SEGUNDO");
  // Set by hand so that the check after Save can see the flag being cleared.
  r->Modified = true;
  r->Template().SaveTo = stDatabase;
  r->Template().Save();
  EXPECT_FALSE(r->Modified);
  // Reopening reads the rows from the database again; without it the checks could be satisfied by
  // what the query still holds in memory.
  q->Close();
  q->Open();
  ASSERT_TRUE(q->Locate("NOME", Variant("SEGUNDO")));
  EXPECT_EQ(q->FieldByName("CORPO")->AsString(), r->Template().Text());
  // The other row must stay untouched by the save.
  ASSERT_TRUE(q->Locate("NOME", Variant("PRIMEIRO")));
  EXPECT_TRUE(q->FieldByName("CORPO")->IsNull());

  TppReport lido(dono.get());
  lido.Template().DatabaseSettings = {modelos, "NOME", "CORPO", "SEGUNDO"};
  lido.Template().LoadFromDatabase();
  EXPECT_EQ(lido.Template().Text(), r->Template().Text());
  // PRIMEIRO has a row whose CORPO is null, TERCEIRO has no row. Both raise, and the second error
  // names the missing template.
  lido.Template().DatabaseSettings.Name = "PRIMEIRO";
  EXPECT_THROW(lido.Template().LoadFromDatabase(), Exception) << "an empty template field";
  lido.Template().DatabaseSettings.Name = "TERCEIRO";
  try {
    lido.Template().LoadFromDatabase();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Modelo \"TERCEIRO\" não encontrado.");
  }
}

TEST_F(Modelo, ATemplateFileLoadsAndAfterPrintRunsAfterEachPrintingOfABand) {
  TppReport* r = Relatorio(4);
  const std::string arquivo = (pasta / "lista.xml").string();
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LoadFromFile opens it.
  std::ofstream(arquivo) << kModelo;
  r->Template().FileName = arquivo;
  r->Template().LoadFromFile();
  std::vector<std::string> depois;
  // The callback reads the pipeline while the band has just been printed. Getting 1, 2, 3, 4 shows
  // that it runs before the pipeline moves to the next row.
  r->Band(report::BandKind::Detail)->AfterPrint = [&](report::Band&) {
    // The cast holds because Relatorio made the pipeline of this name as a TppDBPipeline.
    depois.push_back(static_cast<TppDBPipeline*>(TppTemplate::FindPipeline(dono.get(), "RBpp_T"))->Text("CODIGO"));
  };
  r->Generate();
  EXPECT_EQ(depois, (std::vector<std::string>{"1", "2", "3", "4"}));
  r->Template().FileName = (pasta / "nao" / "existe.xml").string();
  EXPECT_THROW(r->Template().LoadFromFile(), EFOpenError);
}

TEST_F(Modelo, SetCustomFormTwiceLeavesOneFormSelectedByNameAndPaperCode) {
  // A form already in place makes the new one second, so its position can be told apart from a
  // constant 1.
  report::SpoolerForms::Add("EPSON_LX300", {"Carta", 215900, 279400});
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  const auto formas = report::SpoolerForms::Enum("EPSON_LX300");
  ASSERT_EQ(formas.size(), 2u);
  EXPECT_EQ(formas[1].name, "Custom");
  // Forms are measured in thousandths of a millimetre and SetCustomForm takes centimetres: 18 x
  // 10000 = 180000.
  EXPECT_EQ(formas[1].width, 180000);
  EXPECT_EQ(formas[1].height, 180000);
  const report::DeviceMode& modo = report::Printer().Mode();
  EXPECT_TRUE(modo.useFormName && modo.usePaperSize);
  EXPECT_EQ(modo.formName, "Custom");
  EXPECT_EQ(modo.paperSize, 2) << "the position of the form appended last";
  EXPECT_EQ(modo.form.width, 180000);
  EXPECT_TRUE(report::SpoolerForms::Enum("HP_LASER").empty()) << "only the current printer's";

  // a job on the current printer goes with the form as its media, one on another printer without
  TppReport* r = Relatorio(1);
  r->Template().SetText(kModelo, "LISTA");
  r->DeviceType = dtPrinter;
  r->Print();
  r->PrinterSetup.PrinterName = "HP_LASER";
  r->Print();
  const auto jobs = shell::ReadRecordFile(registro);
  ASSERT_EQ(jobs.size(), 2u);
  // 180000 / 1000 gives 180 mm. The leading "Custom" is how CUPS writes a free size, not the
  // form's name; the form "Carta" gets it too in the next test.
  EXPECT_EQ(jobs[0].media, "Custom.180x180mm");
  EXPECT_EQ(jobs[1].printer, "HP_LASER");
  EXPECT_EQ(jobs[1].media, "");
}

// The print system's forms outlast the program: here they are the user's file of forms, which the
// next session reads; another user has forms of his own.
TEST_F(Modelo, PaperFormsLastFromOneSessionToTheNextForTheirUser) {
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  TF_LayoutNotaFiscal::SetCustomForm("Etiqueta", 10, 5);
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  const std::string arquivo = (pasta / "config" / "norva-mdfe" / "formularios.conf").string();
  // Setting Custom again drops its first line and appends a new one, so Etiqueta now leads. The 10
  // x 5 cm of Etiqueta are written as 100000 and 50000.
  EXPECT_EQ(Saida("cat '" + arquivo + "'"), "EPSON_LX300\tEtiqueta\t100000\t50000\nEPSON_LX300\tCustom\t180000\t180000\n");

  // a session that starts with the file an earlier one left
  std::ofstream(arquivo) << "EPSON_LX300\tCarta\t215900\t279400\nHP_LASER\tA5\t148000\t210000\n";
  // The printer object is the one used above; dropping its choice lets it start over as in a new
  // session.
  report::Printer().SetPrinterIndex(-1);
  const auto formas = report::SpoolerForms::Enum("EPSON_LX300");
  ASSERT_EQ(formas.size(), 1u);
  EXPECT_EQ(formas[0].name, "Carta");
  EXPECT_EQ(formas[0].height, 279400);
  TF_LayoutNotaFiscal::SetFormToPrinter("Carta");
  EXPECT_EQ(report::Printer().MediaFor(""), "Custom.215.9x279.4mm");

  // another user of the machine
  setenv("XDG_CONFIG_HOME", (pasta / "outro").c_str(), 1);
  // No file exists in this folder, which counts as having no forms. The forms follow the variable
  // at the time of the call.
  EXPECT_TRUE(report::SpoolerForms::Enum("EPSON_LX300").empty());
  setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1);
  EXPECT_EQ(report::SpoolerForms::Enum("HP_LASER").size(), 1u);
}

TEST_F(Modelo, WithoutAPrinterSetCustomFormDoesNothing) {
  // Overrides the list from SetUp, leaving no printer to choose.
  setenv("NORVA_PRINTERS", "", 1);
  EXPECT_NO_THROW(TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18));
  EXPECT_TRUE(report::SpoolerForms::Enum("").empty());
  EXPECT_EQ(report::Printer().Mode().formName, "");
  try {
    // Unlike SetCustomForm, which returns quietly, this call reports the missing printer as an
    // error.
    TF_LayoutNotaFiscal::SetFormToPrinter("Custom");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "OpenPrinter() failed.");
  }
}

TEST_F(Modelo, SetFormToPrinterKeepsTheDefaultPaperInTheUsersSettingsAndGivesItToCups) {
  try {
    // Must come before the form is added, since afterwards the same call succeeds.
    TF_LayoutNotaFiscal::SetFormToPrinter("Custom");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Falha no WinSpool.SetPrinter().") << "no such form";
  }
  TF_LayoutNotaFiscal::SetCustomForm("Custom", 18, 18);
  TF_LayoutNotaFiscal::SetFormToPrinter("Custom");
  const auto pedidos = shell::ReadRecordFile(registro);
  // One request in all: neither the refused attempt nor adding the form hands anything to the
  // print system.
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].verb, "lpoptions");
  EXPECT_EQ(pedidos[0].printer, "EPSON_LX300");
  // For this verb the record's file field carries the paper size, not a path.
  EXPECT_EQ(pedidos[0].file, "Custom.180x180mm");
  const std::string arquivo = report::TPrinter::PrinterSettingsFile();
  EXPECT_EQ(arquivo, (pasta / "config" / "norva-mdfe" / "impressoras.conf").string());
  EXPECT_EQ(Saida("cat '" + arquivo + "'"), "EPSON_LX300\tCustom\t180000\t180000\n");
  // a printer chosen afresh reads its default
  report::TPrinter outra;
  outra.SetPrinter("EPSON_LX300", "", "", nullptr);
  EXPECT_EQ(outra.Mode().formName, "Custom");
  EXPECT_EQ(outra.MediaFor(""), "Custom.180x180mm");
  // A name that is not in the printer list is refused.
  EXPECT_THROW(outra.SetPrinter("NAO_INSTALADA", "", "", nullptr), std::invalid_argument);
}
