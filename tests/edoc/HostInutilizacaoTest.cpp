// Voiding a range of numbers as a person does it: norva-host opens the manager on an invoice or a
// CT-e, the Inutiliza button opens the voiding dialog of that family, the script fills the range
// and presses "&Inutilizar" while the Manager eDoc stand-in answers on loopback; norva-sql shows
// the stored ranges.
#include <gtest/gtest.h>

#include <string>

#include "HostGerenciador.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

struct Dialogo {
  const char* familia;  // --edoc
  const char* tela;
  const char* titulo;   // of its boxes
  const char* tabela;
  const char* colunas;  // what the stored range shows
  manager_edoc::Kind tipo;
};

const Dialogo kDialogos[] = {
    {"nfe:8001", "F_Inutilizacao_eDoc", "Inutilização", "NORVA_MAT.INUTILIZACAO_NFE",
     "SERIE || ';' || NUMERO_INICIAL || ';' || NUMERO_FINAL || ';' || MOTIVO || ';' || CODIGO_EMPRESA || ';' || "
     "INDICADOR_OPERACAO || ';' || NUMERO_PROTOCOLO",
     manager_edoc::Kind::NFe},
    {"cte:1201", "F_Inutilizacao_CTe", "Inutilização CTe", "NORVA_FIS.CTE_INUTILIZACAO",
     "SERIE || ';' || NUMERO_INICIAL || ';' || NUMERO_FINAL || ';' || MOTIVO || ';' || CODIGO_EMPRESA || ';' || "
     "ID_ENTIDADE_EMIT || ';' || NUMERO_PROTOCOLO",
     manager_edoc::Kind::CTe},
};

class HostInutilizacao : public ::testing::TestWithParam<Dialogo>, protected HostGerenciador {
 protected:
  void SetUp() override { Inicia("inutilizacao-" + std::string(GetParam().tela)); }
  void TearDown() override { Termina(); }
  std::string Faixa(const std::string& motivo) const {
    const std::string t = GetParam().tela;
    return "type " + t + ".edtSerie 1\ntype " + t + ".edtFaixaInicial 640\ntype " + t + ".edtFaixaFinal 642\ntype " + t +
           ".edtMotivo " + motivo + "\nanswer Yes\nclick " + t + ".B_Grava\n";
  }
};

// A reason one character short, an answer with "|102|" and a rejection, then the authority's
// "P123|102|Inutilização de número homologado", in one visit of the dialog.
TEST_P(HostInutilizacao, ARangeIsRefusedTwiceThenVoidedWithTheAnsweredProtocol) {
  const Dialogo& d = GetParam();
  const std::string motivo = "Numeração pulada na emissão";
  Regra(manager_edoc::Action::Reject, "rejeicao: Inutilização em duplicidade", 102);
  Regra(manager_edoc::Action::Authorise, "P123");
  const std::string out =
      RodaGerenciador(dir, d.familia,
                      "click F_eDoc.btnInutiliza\n" + Faixa("Numeração pula") + Faixa(motivo) + "answer Yes\nclick " +
                          d.tela + ".B_Grava\ngrid " + d.tela + ".cxGridHistorico\nclose " + d.tela +
                          "\nclose F_eDoc\n");
  const std::string caixa = std::string("MESSAGE ");
  EXPECT_NE(out.find(caixa + "error " + d.titulo + ": O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(caixa + "error " + d.titulo +
                     ": Problemas ao inutilizar faixa de numeração!\\n|102|rejeicao: Inutilização em duplicidade"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(caixa + "information " + d.titulo + ": "), std::string::npos) << out;
  EXPECT_NE(out.find("Inutilização de número homologado"), std::string::npos) << out;
  // the history shows the new range first, with its protocol
  const size_t historico = out.find(std::string("GRID ") + d.tela + ".cxGridHistorico 2 rows");
  ASSERT_NE(historico, std::string::npos) << out;
  const std::string primeira = out.substr(out.find('\n', out.find('\n', historico) + 1) + 1);
  EXPECT_EQ(primeira.rfind("1\t640\t642\t" + motivo, 0), 0u) << out;
  EXPECT_NE(primeira.substr(0, primeira.find('\n')).find("\tP123\t"), std::string::npos) << out;
  // the short reason never left the dialog; the refused one and the accepted one did
  const auto feitas = server->voidings();
  ASSERT_EQ(feitas.size(), 1u) << out;
  EXPECT_EQ(feitas[0].kind, d.tipo);
  EXPECT_EQ(feitas[0].protocolo, "P123");
  EXPECT_EQ(feitas[0].justificativa, motivo);
  EXPECT_EQ(Pedidos(d.tipo == manager_edoc::Kind::NFe ? "/ManagerAPIWeb/nfe/inutiliza" : "/ManagerAPIWeb/cte/inutiliza").size(),
            2u);
  const std::string linhas =
      Sql("SELECT '<<' || " + std::string(d.colunas) + " || '>>' R FROM " + d.tabela +
                       " WHERE NUMERO_INICIAL = 640;\n");
  const std::string esperado = d.tipo == manager_edoc::Kind::NFe ? "<<1;640;642;" + motivo + ";1;1;P123>>"
                                                                  : "<<1;640;642;" + motivo + ";1;101;P123>>";
  EXPECT_NE(linhas.find(esperado), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("1 row selected."), std::string::npos) << "the refused answer stored nothing: " << linhas;
}

INSTANTIATE_TEST_SUITE_P(Dialogos, HostInutilizacao, ::testing::ValuesIn(kDialogos),
                         [](const ::testing::TestParamInfo<Dialogo>& i) { return std::string(i.param.tela).substr(2); });

}  // namespace

#endif
