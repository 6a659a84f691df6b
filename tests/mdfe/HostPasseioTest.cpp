// The README's first tour against the demo database it names: each value a newcomer types finds
// what the tour says it finds, and each command and file it names exists. The road itself is
// played with the same values by HostDocumentosTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.h"
#include "PasseioReadme.h"

#ifdef NORVA_HOST_PROGRAM

namespace {

// A file that can't be opened gives an empty string and no error, so the searches made in it
// afterwards fail.
std::string Le(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

// The README values are put into one batch of queries and the answers compared with what the
// README promises, so a change to either the tour or the demo rows shows up here.
TEST(PasseioDoReadme, CadaValorDoPasseioAchaNaDemoOQueOPasseioDiz) {
  const PasseioReadme p = LePasseioReadme();
  const auto dir = PastaTemporaria("norva-mdfe-passeio");
  RodaHost(dir, "close F_MDFe\n");  // creates the demo database
  const std::string chave = "'" + p.chaveCte + "'";
  // Each query puts its own label before its value, so that answers printed one after another can
  // be told apart. The emitter code goes in unquoted, as a number; the other values are quoted as
  // text.
  const std::string out = RodaSql(
      dir,
      // the CT-e: authorised, in no manifest, its insurance with two endorsements
      "SELECT 'CTE=' || C.SITUACAO || '=' || (SELECT COUNT(*) FROM NORVA_FIS.MDFE_DOCUMENTO D WHERE D.ID_CTE = C.ID_CTE "
      "OR D.CHAVE_ACESSO = C.CHAVE_ACESSO) || '=' || (SELECT COUNT(DISTINCT S.NUMERO_AVERBACAO) FROM NORVA_FIS.CTE_SEGURO S "
      "WHERE S.ID_CTE = C.ID_CTE) R FROM NORVA_FIS.CTE C WHERE C.CHAVE_ACESSO = " + chave + ";\n"
      "SELECT 'EMIT=' || FANTASIA R FROM NORVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = " + p.emitente + ";\n"
      "SELECT 'PROD=' || DESCRICAO R FROM NORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = '" + p.produto + "';\n"
      "SELECT 'ROM=' || SEQUENCIAL_ROMANEIO R FROM NORVA_VEN.ROMANEIO WHERE PLACA_VEICULO = '" + p.placa + "';\n"
      "SELECT 'SEGURADORA=' || CPF_CNPJ R FROM NORVA_VEN.ENTIDADE WHERE FANTASIA = '" + p.seguradora + "';\n"
      "SELECT 'TOMADOR=' || TOMADOR_CNPJ R FROM NORVA_FIS.CTE WHERE CHAVE_ACESSO = " + chave + ";\n"
      "SELECT 'MOTORISTA=' || COUNT(*) R FROM NORVA_VEN.ENTIDADE WHERE NOME = '" + p.motorista + "';\n"
      "SELECT 'LACRE=' || NUMERO_LACRE R FROM NORVA_VEN.ROMANEIO WHERE PLACA_VEICULO = '" + p.placa + "';\n"
      "SELECT 'PORTA=' || EDOC_PORTA R FROM NORVA_NFE.PARAMETROS WHERE ROWNUM = 1;\n");
  std::filesystem::remove_all(dir);
  // The line breaks on both sides make the whole printed line match: a promised "ROM=5" isn't
  // satisfied by "ROM=57". "CTE=A=0=2" reads as situation A, no manifest document holding the
  // CT-e, and two distinct endorsement numbers. "MOTORISTA=1" needs the driver's name to belong to
  // exactly one entity.
  for (const std::string& esperado :
       std::vector<std::string>{"CTE=A=0=2", "EMIT=" + p.emitenteFantasia, "PROD=" + p.produtoDescricao, "ROM=" + p.romaneio,
        "SEGURADORA=" + p.cnpjSeguradora, "TOMADOR=" + p.cnpjResponsavel, "MOTORISTA=1", "LACRE=" + p.lacre,
        "PORTA=" + p.portaManager})
    EXPECT_NE(out.find("\n" + esperado + "\n"), std::string::npos) << esperado << "\n" << out;
}

TEST(PasseioDoReadme, OsComandosEOsArquivosQueOPasseioNomeiaExistem) {
  const PasseioReadme p = LePasseioReadme();
  // With no commands the loop below would run zero times and the test would pass without checking
  // anything.
  ASSERT_FALSE(p.comandos.empty());
  const std::string dev = Le(NORVA_SOURCE_DIR "/dev");
  std::string uso;
  {
    // The help text is taken from both output streams, whichever one the host prints it on.
    FILE* help = popen("'" NORVA_HOST_PROGRAM "' --help 2>&1", "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, help)) uso.append(buffer, n);
    pclose(help);
  }
  for (const auto& comando : p.comandos) {
    // "./dev run --company 1" splits into the program "./dev", the verb "run" and the remaining
    // words, which the inner loop reads.
    std::istringstream palavras(comando);
    std::string programa, verbo;
    palavras >> programa >> verbo;
    // A verb exists when the dev script has a case label for it: a line indented by two spaces,
    // such as "  run)".
    EXPECT_NE(dev.find("\n  " + verbo + ")"), std::string::npos) << comando;
    // what follows ./dev run goes to the host
    for (std::string opcao; palavras >> opcao;) {
      // rfind with position 0 tests only the start of the word, so option values such as "1" are
      // passed over.
      if (opcao.rfind("--", 0) == 0) {
        EXPECT_NE(uso.find(opcao), std::string::npos) << comando << "\n" << uso;
      }
    }
  }
  // The test above compares the same port with EDOC_PORTA in the demo database, so README, dev
  // script and demo parameters have to change together.
  EXPECT_NE(dev.find("--port " + p.portaManager + " --db data/manager-edoc.db"), std::string::npos) << p.portaManager;
  // Paths are taken from the source root, and a folder of that name doesn't count as the file.
  for (const auto& arquivo : p.arquivos)
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(NORVA_SOURCE_DIR "/") + arquivo)) << arquivo;
}

#endif
