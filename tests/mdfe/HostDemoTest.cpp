// norva-host, headless, on a fresh demo database: the module's MDF-e list shows the demo rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRun.h"

#ifdef NORVA_HOST_PROGRAM

// Prints the grid, clicks ckbAbertos and prints it again, so one run shows the list before and
// after the filter changes: first 8 rows, then 5.
TEST(MDFeHostDemo, HeadlessScriptPrintsTheListOfTheDemoManifests) {
  const auto dir = PastaTemporaria("norva-mdfe-host");
  const std::string out = RodaHost(dir,
                              "grid F_MDFe.grdMDFe\n"
                              "click F_MDFe.ckbAbertos\n"
                              "grid F_MDFe.grdMDFe\n"
                              "close F_MDFe\n");
  // The folder goes before the checks, as all they need is already in out; nothing stays on disk
  // when one fails.
  std::filesystem::remove_all(dir);
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 8 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("\tChave\tMod.\tEsp.\tSérie\tDocumento\tSituação\tModo\tEmissão\tEmitente\tValor Total\tPeso Total"),
            std::string::npos)
      << out;
  // Cells are separated by tabs in the order of the headers: here number 4, model 58, kind MDF,
  // series 1 and document 104.
  EXPECT_NE(out.find("\t4\t58\tMDF\t1\t104\tEmitido\tNormal\t"), std::string::npos) << out;
  // Amounts are printed the Brazilian way, with points for thousands and a comma for decimals: two
  // places for the value, three for the weight.
  EXPECT_NE(out.find("\tTRANSPORTES SERRA AZUL LTDA\t210.750,25\t36.000,000"), std::string::npos) << out;
  EXPECT_NE(out.find("\t9\t58\tMDF\t1\t108\tEmitido\tContingência\t"), std::string::npos) << out;
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 5 rows"), std::string::npos) << out;
}

// The host's "LANGUAGE" hand-over switches the list's captions, hints and grid headers.
TEST(MDFeHostDemo, TheHostsLanguageTranslatesTheList) {
  struct Caso {
    int idioma;
    std::vector<std::string> linhas;
  };
  // The ampersand marks the shortcut letter and moves with the language, as in &Sair and E&xit. A
  // caption changed in the module has to be changed here as well, in all three languages.
  const Caso casos[] = {
      {1,
       {"TF_MDFe F_MDFe \"Manifesto Eletrônico de Documentos Fiscais - MDFe\"", "TSpeedButton B_Novo \"&Novo\"",
        "TSpeedButton B_Sair \"&Sair\"", "TLabel lblMotorista \"Motorista\"", "TGroupBox gbSituacao \"Situação\"",
        "TCheckBox ckbPeriodo \"Período Emissão [x]\"",
        "\tChave\tMod.\tEsp.\tSérie\tDocumento\tSituação\tModo\tEmissão\tEmitente\tValor Total\tPeso Total"}},
      {2,
       {"TF_MDFe F_MDFe \"Manifiesto Electrónico de Documentos Fiscales - MDFe\"", "TSpeedButton B_Novo \"&Nuevo\"",
        "TSpeedButton B_Sair \"&Salir\"", "TLabel lblMotorista \"Conductor\"",
        "TGroupBox gbSituacao \"Situación\"", "TCheckBox ckbPeriodo \"Período Emisión [x]\"",
        "\tClave\tMod.\tEsp.\tSerie\tDocumento\tSituación\tModo\tEmisión\tEmisor\tValor Total\tPeso Total"}},
      {3,
       {"TF_MDFe F_MDFe \"Electronic Manifest of Fiscal Documents - MDFe\"", "TSpeedButton B_Novo \"&New\"",
        "TSpeedButton B_Sair \"E&xit\"", "TLabel lblMotorista \"Driver\"", "TGroupBox gbSituacao \"Status\"",
        "TCheckBox ckbPeriodo \"Issue Period [x]\"",
        "\tKey\tMod.\tEsp.\tSeries\tDocument\tStatus\tMode\tIssue\tIssuer\tTotal Value\tTotal Weight"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE("language " + std::to_string(caso.idioma));
    // Each language gets its own folder, so no run meets the database of the one before.
    const auto dir = PastaTemporaria("norva-mdfe-idioma");
    // The dump supplies the captions of the form and its controls, and the grid command the header
    // line.
    const std::string out = RodaHost(dir, "dump F_MDFe\ngrid F_MDFe.grdMDFe\nclose F_MDFe\n",
                                     "--language " + std::to_string(caso.idioma));
    std::filesystem::remove_all(dir);
    for (const std::string& linha : caso.linhas) EXPECT_NE(out.find(linha), std::string::npos) << linha << "\n" << out;
  }
}

#endif
