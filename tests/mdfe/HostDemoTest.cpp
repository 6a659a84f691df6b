// norva-host, headless, on a fresh demo database: the module's MDF-e list shows the demo rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef NORVA_HOST_PROGRAM

namespace {

std::string RodaHost(const std::filesystem::path& dir, const std::string& script) {
  std::ofstream(dir / "roteiro.txt") << script;
  const std::string command = "cd '" + dir.string() + "' && '" NORVA_HOST_PROGRAM "' --module '" NORVA_MODULE_LIBRARY
                              "' --company 1 --headless --script roteiro.txt 2>&1";
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

}  // namespace

TEST(MDFeHostDemo, HeadlessScriptPrintsTheListOfTheDemoManifests) {
  const auto dir = std::filesystem::temp_directory_path() / ("norva-mdfe-host-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = RodaHost(dir,
                              "grid F_MDFe.grdMDFe\n"
                              "click F_MDFe.ckbAbertos\n"
                              "grid F_MDFe.grdMDFe\n"
                              "close F_MDFe\n");
  std::filesystem::remove_all(dir);
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 8 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("\tChave\tMod.\tEsp.\tSérie\tDocumento\tSituação\tModo\tEmissão\tEmitente\tValor Total\tPeso Total"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\t4\t58\tMDF\t1\t104\tEmitido\tNormal\t"), std::string::npos) << out;
  EXPECT_NE(out.find("\tTRANSPORTES SERRA AZUL LTDA\t210.750,25\t36.000,000"), std::string::npos) << out;
  EXPECT_NE(out.find("\t9\t58\tMDF\t1\t108\tEmitido\tContingência\t"), std::string::npos) << out;
  EXPECT_NE(out.find("GRID F_MDFe.grdMDFe 5 rows"), std::string::npos) << out;
}

#endif
