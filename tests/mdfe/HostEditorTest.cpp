// norva-host, headless, on a fresh demo database: a person creates a manifest in the editor
// (header, vehicle, driver, route state, seal), saves and releases it; norva-sql shows what landed.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"

#ifdef NORVA_HOST_PROGRAM

// One host run plays the whole script, then norva-sql reads the same database as a second program,
// so the SQL part shows what was stored, not what the screen held. Every check works on these two
// printed texts. The new manifest is looked up as ID_MDFE 11, the next id on the fresh demo
// database.
TEST(MDFeHostEditor, NewManifestWithVehicleDriverRouteAndSealIsSavedAndReleased) {
  const auto dir = PastaTemporaria("norva-mdfe-editor");
  // The order of steps matters. The emitter is typed in the list before B_Novo, and the new
  // manifest carries it. Vehicle 11 is typed before the driver editor opens, so its own driver is
  // already there and the grid prints two rows. b_Fechar is what releases the manifest, and the
  // list grid is printed only after the editor is left.
  const std::string out = RodaHost(dir,
                                   "type F_MDFe.edtEmitente 1003\n"
                                   "click F_MDFe.B_Novo\n"
                                   "choose F_MDFeDetalhe.lcbUFInicial PR\n"
                                   "type F_MDFeDetalhe.edtCEPInicial 80010-000\n"
                                   "choose F_MDFeDetalhe.lcbUFFinal SC\n"
                                   "type F_MDFeDetalhe.edtCEPFinal 88301-000\n"
                                   "choose F_MDFeDetalhe.lcbTipoCarga Granel sólido\n"
                                   "type F_MDFeDetalhe.edtProdutoPredominante 100\n"
                                   "choose F_MDFeDetalhe.pgcPrincipal Transporte\n"
                                   "type F_MDFeDetalhe.edtVeiculo 11\n"
                                   "click F_MDFeDetalhe.btnNovoMotorista\n"
                                   "type F_MDFeDetalheMotorista.dbeMotorista 12\n"
                                   "click F_MDFeDetalheMotorista.B_Grava\n"
                                   "grid F_MDFeDetalhe.grdMotorista\n"
                                   "choose F_MDFeDetalhe.pgcTransporte Percurso\n"
                                   "click F_MDFeDetalhe.btnNovoPercurso\n"
                                   "type F_PesquisaGlobal5.Word_Search PARAN\n"
                                   "click F_PesquisaGlobal5.B_Localiza\n"
                                   "choose F_MDFeDetalhe.pgcPrincipal Totais\n"
                                   "click F_MDFeDetalhe.btnNovoLacre\n"
                                   "type F_MDFeDetalheLacre.DBEdit1 SA-2024-77\n"
                                   "click F_MDFeDetalheLacre.B_Grava\n"
                                   "click F_MDFeDetalhe.b_Fechar\n"
                                   "click F_MDFeDetalhe.B_Sair\n"
                                   "grid F_MDFe.grdMDFe\n"
                                   "close F_MDFe\n");
  // The columns are joined with slashes into one text, so a single search checks them all and
  // their order. The access key is checked only by its length.
  const std::string sql = RodaSql(dir,
                                  "SELECT SERIE || '/' || NUMERO_MDFE || '/' || SITUACAO_FECHAMENTO || '/' || "
                                  "LENGTH(CHAVE_ACESSO) || '/' || EMITENTE_CNPJ || '/' || VEICULO1_PLACA || '/' || "
                                  "VEICULO2_PLACA || '/' || TIPO_CARGA || '/' || GTIN RESUMO\n"
                                  "  FROM NORVA_FIS.MDFE WHERE ID_MDFE = 11;\n"
                                  "SELECT NOME || '=' || CPF MOTORISTA FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 11\n"
                                  " ORDER BY ID_MDFE_MOTORISTA;\n"
                                  "SELECT UF || UF_CODIGO PERCURSO FROM NORVA_FIS.MDFE_UF_PERCURSO WHERE ID_MDFE = 11;\n"
                                  "SELECT LACRE FROM NORVA_FIS.MDFE_LACRE WHERE ID_MDFE = 11;\n");
  // Both outputs are already held in strings. The folder may not go before RodaSql has run, since
  // it holds the script's database or the file naming it.
  std::filesystem::remove_all(dir);
  // Message boxes are printed with the word MESSAGE, so one raised anywhere in the script fails
  // here.
  EXPECT_EQ(out.find("MESSAGE"), std::string::npos) << out;
  // The tractor's driver came with the vehicle; the second was added in the driver editor.
  EXPECT_NE(out.find("GRID F_MDFeDetalhe.grdMotorista 2 rows"), std::string::npos) << out;
  // The tabs tie these values to neighbouring columns of one grid row. The row reads Aberto
  // although the manifest is released: that is its SITUACAO_MDFE, while the release shows as F in
  // SITUACAO_FECHAMENTO below.
  EXPECT_NE(out.find("\t11\t58\tMDF\t7\t1\tAberto\tNormal\t"), std::string::npos) << out;
  // The script adds no documents, so value and weight stay at zero, in Brazilian number format.
  EXPECT_NE(out.find("TRANSLITORAL CARGAS LTDA\t0,00\t0,000"), std::string::npos) << out;
  // Series 7, number 1, released (F), a key of 44 characters. Only vehicle 11 was typed, so the
  // second plate came along with it; the 1 stands for "Granel sólido" and the last value is the
  // GTIN found from product 100.
  EXPECT_NE(sql.find("7/1/F/44/33.221.100/0001-81/BAZ1A23/BAZ2B34/1/7891234500017"), std::string::npos) << sql;
  EXPECT_NE(sql.find("JOÃO CARLOS DA SILVA=12345678909"), std::string::npos) << sql;
  EXPECT_NE(sql.find("MARCOS ANTÔNIO PEREIRA=23456789173"), std::string::npos) << sql;
  // The state's letters and its numeric code are joined without a separator: PR and 41.
  EXPECT_NE(sql.find("PR41"), std::string::npos) << sql;
  EXPECT_NE(sql.find("SA-2024-77"), std::string::npos) << sql;
}

#endif
