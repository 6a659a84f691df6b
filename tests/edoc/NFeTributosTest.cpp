// The taxes of the demo invoices in their TX2 text, against the texts worked out by hand from the
// items' rates: a normal-regime invoice with substitution, IPI, a relief, PIS and COFINS, and a
// Simples Nacional invoice with the credit and the substitution; the stand-in authorises them, and
// refuses an invoice whose item changed after its totals were worked out.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_FuncoesTexto.h"

namespace {

class NFeTributos : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    // The tests also ask for invoice 8601 without touching this parameter, because Texto and
    // gerenciarNFe take their invoice as an argument.
    tela->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(8701);
    Configura(tela->TabSheetNFe);
    tela->lblAmbiente->SetCaption("2 - Homologação");
  }
  std::vector<std::string> Texto(int id) {
    // The structure is both input and output: id_nota goes in, and gerarTX2NFe leaves the text in
    // the NFe member.
    TNFe nfe;
    nfe.id_nota = id;
    tela->NFe->gerarTX2NFe(nfe);
    return nfe.NFe.Linhas();
  }
  // The lines of each item frame, without the markers.
  static std::vector<std::vector<std::string>> Itens(const std::vector<std::string>& t) {
    std::vector<std::vector<std::string>> itens;
    // True only between the two markers, so header and totals lines are dropped. It turns true
    // right after a frame is added, so back() is not reached on an empty list; a text without
    // items gives an empty result.
    bool dentro = false;
    for (const std::string& l : t) {
      if (l == "INCLUIRITEM") {
        itens.emplace_back();
        dentro = true;
      } else if (l == "SALVARITEM") {
        dentro = false;
      } else if (dentro) {
        itens.back().push_back(l);
      }
    }
    return itens;
  }
  // The result follows the order of campos, not that of the text. A field the text lacks adds
  // nothing and raises no error; a repeated one, such as CST_Q06 across items, adds each of its
  // lines, so item fields are asked of a single frame from Itens.
  static std::vector<std::string> Linhas(const std::vector<std::string>& t, std::initializer_list<const char*> campos) {
    std::vector<std::string> r;
    // The "=" closes the name, so asking for CST_N12 would not also take a longer name that starts
    // the same way.
    for (const char* c : campos)
      for (const std::string& l : t)
        if (l.rfind(std::string(c) + "=", 0) == 0) r.push_back(l);
    return r;
  }
};

// Expected totals must be written in this order, with vFCP_W04h last. For invoice 8701, vBC_W03 is
// 2600.00 + 7150.00 = 9750.00, as the exempt seed brings no base, and vPIS_W13 is 37.75 + 103.82 =
// 141.57.
const std::initializer_list<const char*> kTotais = {
    "vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vBCST_W05", "vST_W06", "vFCPST_W06a", "vFCPSTRet_W06b", "vProd_W07",
    "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14",
    "vOutro_W15", "vNF_W16", "vFCP_W04h"};

}  // namespace

TEST_F(NFeTributos, ANormalRegimeInvoiceWithSubstitutionIpiReliefPisAndCofins) {
  const std::vector<std::string> t = Texto(8701);
  EXPECT_EQ(Linhas(t, {"CRT_C21"}), (std::vector<std::string>{"CRT_C21=3"}));
  // oil: 2500.00 + freight 100.00; IPI 5 % of 2600.00; ICMS 12 %; substitution (2600.00 + 130.00)
  // x 1.60 = 4368.00 at 17 % = 742.56 less 312.00; PIS and COFINS on 2600.00 - 312.00
  // tyres: 7200.00 less 50.00; ICMS 12 % and IPI 2 % of 7150.00; PIS and COFINS on 6292.00
  // seed: exempt, 12 % of 1000.00 relieved; PIS and COFINS at rate zero
  const std::vector<std::vector<std::string>> esperados = {
      {"nItem_H02=1", "cProd_I02=871", "cEAN_I03=SEM GTIN", "xProd_I04=ÓLEO LUBRIFICANTE MOTOR DIESEL 20L",
       "NCM_I05=27101932", "CFOP_I08=6403", "uCom_I09=BD", "qCom_I10=10.0000", "vUnCom_I10a=250.0000000000",
       "vProd_I11=2500.00", "cEANTrib_I12=SEM GTIN", "uTrib_I13=BD", "qTrib_I14=10.0000",
       "vUnTrib_I14a=250.0000000000", "vFrete_I15=100.00", "indTot_I17b=1", "orig_N11=0", "CST_N12=10",
       "modBC_N13=3", "vBC_N15=2600.00", "pICMS_N16=12.00", "vICMS_N17=312.00", "modBCST_N18=4",
       "pMVAST_N19=60.0000", "vBCST_N21=4368.00", "pICMSST_N22=17.00", "vICMSST_N23=430.56", "cEnq_O06=999",
       "CST_O09=50", "vBC_O10=2600.00", "pIPI_O13=5.00", "vIPI_O14=130.00", "CST_Q06=01", "vBC_Q07=2288.00",
       "pPis_Q08=1.6500", "vPIS_Q09=37.75", "CST_S06=01", "vBC_S07=2288.00", "pcofins_S08=7.6000",
       "vcofins_S11=173.89"},
      {"nItem_H02=2", "cProd_I02=872", "cEAN_I03=SEM GTIN", "xProd_I04=PNEU 295/80R22,5", "NCM_I05=40112090",
       "CFOP_I08=6102", "uCom_I09=UN", "qCom_I10=4.0000", "vUnCom_I10a=1800.0000000000", "vProd_I11=7200.00",
       "cEANTrib_I12=SEM GTIN", "uTrib_I13=UN", "qTrib_I14=4.0000", "vUnTrib_I14a=1800.0000000000",
       "vDesc_I17=50.00", "indTot_I17b=1", "orig_N11=0", "CST_N12=00", "modBC_N13=3", "vBC_N15=7150.00",
       "pICMS_N16=12.00", "vICMS_N17=858.00", "cEnq_O06=999", "CST_O09=50", "vBC_O10=7150.00", "pIPI_O13=2.00",
       "vIPI_O14=143.00", "CST_Q06=01", "vBC_Q07=6292.00", "pPis_Q08=1.6500", "vPIS_Q09=103.82", "CST_S06=01",
       "vBC_S07=6292.00", "pcofins_S08=7.6000", "vcofins_S11=478.19"},
      {"nItem_H02=3", "cProd_I02=873", "cEAN_I03=SEM GTIN", "xProd_I04=SEMENTE DE SOJA CERTIFICADA",
       "NCM_I05=12011000", "CFOP_I08=6102", "uCom_I09=SC", "qCom_I10=20.0000", "vUnCom_I10a=50.0000000000",
       "vProd_I11=1000.00", "cEANTrib_I12=SEM GTIN", "uTrib_I13=SC", "qTrib_I14=20.0000",
       "vUnTrib_I14a=50.0000000000", "indTot_I17b=1", "orig_N11=0", "CST_N12=40", "vICMSDeson_N28a=120.00",
       "motDesICMS_N28=9", "CST_Q06=06", "CST_S06=06"},
  };
  // Whole frames are compared, so an extra, missing or reordered line fails like a wrong value.
  // Values are rounded to cents per item: 2288.00 x 1.65 % = 37.752 gives 37.75, and x 7.6 % =
  // 173.888 gives 173.89. The seed has no PIS or COFINS base, rate or value line, only the
  // situation 06.
  EXPECT_EQ(Itens(t), esperados);
  // the sums of the items; the invoice 10700.00 - 50.00 - 120.00 + 430.56 + 100.00 + 273.00
  EXPECT_EQ(Linhas(t, kTotais),
            (std::vector<std::string>{"vBC_W03=9750.00", "vICMS_W04=1170.00", "vICMSDeson_W04a=120.00",
                                      "vBCST_W05=4368.00", "vST_W06=430.56", "vFCPST_W06a=0.00", "vFCPSTRet_W06b=0.00",
                                      "vProd_W07=10700.00", "vFrete_W08=100.00", "vSeg_W09=0.00", "vDesc_W10=50.00",
                                      "vII_W11=0.00", "vIPI_W12=273.00", "vIPIDevol_W12a=0.00", "vPIS_W13=141.57",
                                      "vCOFINS_W14=652.08", "vOutro_W15=0.00", "vNF_W16=11333.56",
                                      "vFCP_W04h=0.00"}));
}

TEST_F(NFeTributos, ASimplesNacionalInvoiceWithTheCreditAndTheSubstitution) {
  const std::vector<std::string> t = Texto(8601);
  EXPECT_EQ(Linhas(t, {"CRT_C21", "CNPJ_C02"}), (std::vector<std::string>{"CRT_C21=1", "CNPJ_C02=55443322000105"}));
  const auto itens = Itens(t);
  // Stops the test here when an item is missing, since the frames are indexed below.
  ASSERT_EQ(itens.size(), 3u);
  // Some of these fields must not appear: CST_N12, modBC_N13 and vBC_N15 are in none of the
  // expected lists, so writing one of them beside CSOSN_N12a would fail the comparison.
  const std::initializer_list<const char*> icms = {"orig_N11", "CST_N12", "CSOSN_N12a", "modBC_N13", "vBC_N15",
                                                   "modBCST_N18", "pMVAST_N19", "vBCST_N21", "pICMSST_N22",
                                                   "vICMSST_N23", "pCredSN_N29", "vCredICMSSN_N30", "CST_Q06",
                                                   "vBC_Q07", "pPis_Q08", "vPIS_Q09", "CST_S06", "vBC_S07",
                                                   "pcofins_S08", "vcofins_S11"};
  // box: 2.56 % of 1600.00 passed on; tape: nothing; trays: 200.00 x 1.40 = 280.00 at 17 % = 47.60
  // less the own 12 % 24.00, and 2.56 % of 200.00 passed on; PIS and COFINS at zero on the value
  EXPECT_EQ(Linhas(itens[0], icms),
            (std::vector<std::string>{"orig_N11=0", "CSOSN_N12a=101", "pCredSN_N29=2.5600", "vCredICMSSN_N30=40.96",
                                      "CST_Q06=99", "vBC_Q07=1600.00", "pPis_Q08=0.0000", "vPIS_Q09=0.00", "CST_S06=99",
                                      "vBC_S07=1600.00", "pcofins_S08=0.0000", "vcofins_S11=0.00"}));
  // With code 102 the credit lines are absent, not zero, while PIS and COFINS still show their
  // base of 900.00.
  EXPECT_EQ(Linhas(itens[1], icms),
            (std::vector<std::string>{"orig_N11=0", "CSOSN_N12a=102", "CST_Q06=99", "vBC_Q07=900.00", "pPis_Q08=0.0000",
                                      "vPIS_Q09=0.00", "CST_S06=99", "vBC_S07=900.00", "pcofins_S08=0.0000",
                                      "vcofins_S11=0.00"}));
  // The own ICMS of 24.00 is only subtracted, 47.60 - 24.00 = 23.60; no line of the item shows it.
  EXPECT_EQ(Linhas(itens[2], icms),
            (std::vector<std::string>{"orig_N11=0", "CSOSN_N12a=201", "modBCST_N18=4", "pMVAST_N19=40.0000",
                                      "vBCST_N21=280.00", "pICMSST_N22=17.00", "vICMSST_N23=23.60",
                                      "pCredSN_N29=2.5600", "vCredICMSSN_N30=5.12", "CST_Q06=99", "vBC_Q07=200.00",
                                      "pPis_Q08=0.0000", "vPIS_Q09=0.00", "CST_S06=99", "vBC_S07=200.00",
                                      "pcofins_S08=0.0000", "vcofins_S11=0.00"}));
  // The own ICMS totals stay at zero in spite of that 24.00. The products are 1600.00 + 900.00 +
  // 200.00 = 2700.00, and the invoice adds the substitution: 2723.60.
  EXPECT_EQ(Linhas(t, {"vBC_W03", "vICMS_W04", "vBCST_W05", "vST_W06", "vProd_W07", "vPIS_W13", "vNF_W16"}),
            (std::vector<std::string>{"vBC_W03=0.00", "vICMS_W04=0.00", "vBCST_W05=280.00", "vST_W06=23.60",
                                      "vProd_W07=2700.00", "vPIS_W13=0.00", "vNF_W16=2723.60"}));
}

TEST_F(NFeTributos, TheStandInTakesTheTaxedInvoicesAndRefusesOneWhoseItemChangedAfterItsTotals) {
  server->add_account({"55443322000105", "SERRAAZUL", "norva", kSenhaDemo, "|", "2", ""});
  auto envia = [&](int id) {
    TNFe resultado;
    std::vector<std::string> log;
    // The steps are queued first and carried out by Run, with the log copied before the form is
    // closed. They hold resultado and log by reference, so Run has to stay inside this lambda,
    // while both still exist.
    user->QueueAction([&, id] { resultado = tela->gerenciarNFe(id); }, "gerenciarNFe");
    user->Queue("click F_eDoc.btnEnvia");
    user->QueueAction([&] { log = Log(); }, "log");
    user->Queue("close F_eDoc");
    user->Run();
    return std::make_pair(resultado.situacao, log);
  };
  EXPECT_EQ(envia(8701).first, "A") << transcript.str();

  // the tape's value changed after GERAR_NFE summed the items: the products' total no longer adds up
  Exec("UPDATE NORVA_NFE.ITEM_NOTA SET VALOR_TOTAL = 950 WHERE ID_ITEM_NOTA = 86012");
  // The invoice's total still says 2700.00 while its items now add up to 1600.00 + 950.00 + 200.00
  // = 2750.00.
  const auto [situacao, log] = envia(8601);
  // The situation alone would not tell why the invoice was refused, so the code and the reason are
  // looked for in the log as well.
  EXPECT_EQ(situacao, "D") << transcript.str();
  const std::string texto = testing::PrintToString(log);
  EXPECT_NE(texto.find("564"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Rejeição: Total do Produto / Serviço difere do somatório dos itens"), std::string::npos) << texto;

  // worked out again, the invoice is taken
  Exec("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(8601, 'F', 1); END;");
  // The earlier refusal does not keep the same invoice from being sent again.
  EXPECT_EQ(envia(8601).first, "A") << transcript.str();
}

TEST_F(NFeTributos, TheTechnicalResponsiblesHashIsTheInvoicesOwn) {
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1");
  Exec("INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA (CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, DATA_VIGENCIA) "
       "VALUES ('2020.005', 1.20, '55', TO_DATE('01/01/2021', 'DD/MM/YYYY'))");
  // SetUp configured the form before the two statements above ran, so the parameters are loaded
  // again before the text is generated.
  tela->Nucleo->configurarParametrosEDoc(Null());
  // Set only around the generation of the text: the environment belongs to the whole process, and
  // a value left behind would reach later tests.
  setenv("NORVA_CSRT_RESP_TECNICO", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", 1);
  const auto t = Texto(8701);
  unsetenv("NORVA_CSRT_RESP_TECNICO");
  const std::string chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8701");
  // The expected hash comes from CalculaHashCSRT itself, so this shows that the text uses this
  // code and the invoice's stored key, not that the algorithm is right.
  EXPECT_EQ(Linhas(t, {"idCSRT_ZD08", "hashCSRT_ZD09"}),
            (std::vector<std::string>{"idCSRT_ZD08=01",
                                      "hashCSRT_ZD09=" + CalculaHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave)}));
  // 28 characters is what a 20-byte digest takes in Base64: 7 groups of 4, padding included.
  EXPECT_EQ(Linhas(t, {"hashCSRT_ZD09"}).front().size(), std::string("hashCSRT_ZD09=").size() + 28);
}
