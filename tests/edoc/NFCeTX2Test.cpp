// The NFC-e text of the demo coupons: coupon 1001 against the text written out by hand, the
// layout's required fields of every coupon, the card brands, the import tax, the e-mail and the
// stored text.
#include <algorithm>

#include "NFCeFixture.h"

namespace {

// Coupon 1001 in homologation: a consumer without CPF; items 000 (2 x 24.90 with a sale discount
// of 0.80), 060 (3 x 8.50 with an item discount of 1.50), 020 (7.99, base reduced by 40% to
// 4.80); a TEF Visa of 40.00 at Cielo, a cancelled TEF Mastercard left out, cash 40.99 with 4.50
// change. Products 83.29, discounts 2.30, total 80.99; ICMS base 54.60, ICMS 5.98 + 0.58 = 6.56;
// PIS 0.82 + 0.13, COFINS 3.78 + 0.61; approximate taxes 12.35 + 7.40 (its total, the approximate
// being 0) + 1.98.
const std::vector<std::string> kCupom1001 = {
    "INCLUIR",
    "ID_A03=NFCE41261244555666000181650010000010011000010018",
    "VERSAO_A02=4.00",
    "CUF_B02=41",
    "CNF_B03=00001001",
    "NATOP_B04=5102 VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS",
    "MOD_B06=65",
    "SERIE_B07=1",
    "NNF_B08=1001",
    "DHEMI_B09=2026-12-18T10:15:00-03:00",
    "TPNF_B11=1",
    "IDDEST_B11A=1",
    "CMUNFG_B12=4106902",
    "TPIMP_B21=4",
    "TPEMIS_B22=1",
    "CDV_B23=8",
    "TPAMB_B24=2",
    "FINNFE_B25=1",
    "INDFINAL_B25A=1",
    "INDPRES_B25B=1",
    "INDINTERMED_B25C=0",
    "PROCEMI_B26=0",
    "VERPROC_B27=0",
    "CNPJ_C02=44555666000181",
    "XNOME_C03=TRANSPORTES SERRA AZUL LTDA",
    "XFANT_C04=LOJA SERRA AZUL",
    "XLGR_C06=RUA XV DE NOVEMBRO",
    "NRO_C07=1200",
    "XBAIRRO_C09=CENTRO",
    "CMUN_C10=4106902",
    "XMUN_C11=CURITIBA",
    "UF_C12=PR",
    "CEP_C13=80010000",
    "CPAIS_C14=1058",
    "XPAIS_C15=BRASIL",
    "FONE_C16=04133334444",
    "IE_C17=9012345678",
    "CRT_C21=3",
    "INDIEDEST_E16A=9",
    "INFCPL_Z03=Volte sempre!",
    "VICMSDESON_W04A=0.00",
    "VFCP_W04H=0.00",
    "CNPJ_ZD02=11222333000181",
    "XCONTATO_ZD04=NORVA SISTEMAS",
    "EMAIL_ZD05=suporte@norva.example",
    "FONE_ZD06=4130304050",
    "VBC_W03=54.60",
    "VICMS_W04=6.56",
    "VBCST_W05=0.00",
    "VST_W06=0.00",
    "VFCPST_W06A=0.00",
    "VFCPSTRET_W06B=0.00",
    "VPROD_W07=83.29",
    "VII_W11=0.00",
    "VIPI_W12=0.00",
    "VIPIDEVOL_W12A=0.00",
    "VPIS_W13=0.95",
    "VCOFINS_W14=4.39",
    "VOUTRO_W15=0.00",
    "VDESC_W10=2.30",
    "VNF_W16=80.99",
    "VTOTTRIB_W16A=21.73",
    "VICMSDESON_W04A=0.00",
    "VFCP_W04H=0.00",
    "VFRETE_W08=0.00",
    "VSEG_W09=0.00",
    "MODFRETE_X02=9",
    "INCLUIRITEM",
    "NITEM_H02=1",
    "CEAN_I03=7891234567895",
    "CPROD_I02=101",
    "XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
    "NCM_I05=10063021",
    "CFOP_I08=5102",
    "UCOM_I09=PCT",
    "QCOM_I10=2.0000",
    "VUNCOM_I10A=24.90",
    "VPROD_I11=49.80",
    "CEANTRIB_I12=7891234567895",
    "UTRIB_I13=PCT",
    "QTRIB_I14=2.0000",
    "VUNTRIB_I14A=24.90",
    "ORIG_N11=0",
    "CST_N12=00",
    "MODBC_N13=0",
    "VBC_N15=49.80",
    "PICMS_N16=12.00",
    "VICMS_N17=5.98",
    "CST_Q06=01",
    "VBC_Q07=49.80",
    "PPIS_Q08=1.65",
    "VPIS_Q09=0.82",
    "CST_S06=01",
    "VBC_S07=49.80",
    "PCOFINS_S08=7.60",
    "VCOFINS_S11=3.78",
    "VDESC_I17=0.80",
    "INDTOT_I17B=1",
    "VTOTTRIB_M02=12.35",
    "SALVARITEM",
    "INCLUIRITEM",
    "NITEM_H02=2",
    "CEAN_I03=7894900011517",
    "CPROD_I02=102",
    "XPROD_I04=REFRIGERANTE COLA 2L",
    "NCM_I05=22021000",
    "CEST_I05C=0300700",
    "CFOP_I08=5405",
    "UCOM_I09=UN",
    "QCOM_I10=3.0000",
    "VUNCOM_I10A=8.50",
    "VPROD_I11=25.50",
    "CEANTRIB_I12=7894900011517",
    "UTRIB_I13=UN",
    "QTRIB_I14=3.0000",
    "VUNTRIB_I14A=8.50",
    "ORIG_N11=0",
    "CST_N12=60",
    "CST_Q06=04",
    "CST_S06=04",
    "VDESC_I17=1.50",
    "INDTOT_I17B=1",
    "VTOTTRIB_M02=7.40",
    "SALVARITEM",
    "INCLUIRITEM",
    "NITEM_H02=3",
    "CPROD_I02=103",
    "XPROD_I04=OLEO DE SOJA 900ML",
    "NCM_I05=15079011",
    "CFOP_I08=5102",
    "UCOM_I09=UN",
    "QCOM_I10=1.0000",
    "VUNCOM_I10A=7.99",
    "VPROD_I11=7.99",
    "UTRIB_I13=UN",
    "QTRIB_I14=1.0000",
    "VUNTRIB_I14A=7.99",
    "ORIG_N11=0",
    "CST_N12=20",
    "MODBC_N13=0",
    "VBC_N15=4.80",
    "PICMS_N16=12.00",
    "VICMS_N17=0.58",
    "PREDBC_N14=40.00",
    "CST_Q06=01",
    "VBC_Q07=7.99",
    "PPIS_Q08=1.65",
    "VPIS_Q09=0.13",
    "CST_S06=01",
    "VBC_S07=7.99",
    "PCOFINS_S08=7.60",
    "VCOFINS_S11=0.61",
    "INDTOT_I17B=1",
    "VTOTTRIB_M02=1.98",
    "SALVARITEM",
    "INCLUIRPARTE=YA",
    "TPAG_YA02=03",
    "VPAG_YA03=40.00",
    "TPINTEGRA_YA04A=1",
    "CNPJ_YA05=01027058000191",
    "TBAND_YA06=01",
    "CAUT_YA07=483920",
    "SALVARPARTE=YA",
    "INCLUIRPARTE=YA",
    "TPAG_YA02=01",
    "VPAG_YA03=45.49",
    "VTROCO_YA09=4.50",
    "SALVARPARTE=YA",
    "Impressora=PDF",
    "EmailDestinatario=maria.consumidora@example.com",
    "Assunto= Você recebeu uma NFC-e!",
    "Texto=Segue em anexo o XML e o PDF da NFC-e",
    "AnexaPDF=1",
    "SALVAR",
};

std::string Junta(const std::vector<std::string>& linhas) {
  std::string s;
  for (const std::string& l : linhas) s += l + "\n";
  return s;
}

}  // namespace

TEST_F(NFCeTest, CupomEmDigitacaoComoEscritoAMao) {
  EXPECT_EQ(Junta(Texto(1001)), Junta(kCupom1001));
}

TEST_F(NFCeTest, TextoGuardadoNoCupom) {
  TNFCe r;
  r.id_NFCe = 1001;
  nfce->GerarTX2NFCe(r, fita);
  nfce->GravarTX2NFCe(r);
  std::string esperado;
  for (const std::string& l : kCupom1001) esperado += l + "\r\n";
  EXPECT_EQ(Scalar("SELECT TXT2 FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), esperado);
}

// The fields the NFC-e layout requires, for every demo coupon; each item and payment its own.
TEST_F(NFCeTest, CamposObrigatoriosDeCadaCupom) {
  const std::vector<std::string> cabecalho = {
      "ID_A03", "VERSAO_A02", "CUF_B02", "CNF_B03", "NATOP_B04", "MOD_B06", "SERIE_B07", "NNF_B08", "DHEMI_B09",
      "TPNF_B11", "IDDEST_B11A", "CMUNFG_B12", "TPIMP_B21", "TPEMIS_B22", "CDV_B23", "TPAMB_B24", "FINNFE_B25",
      "INDFINAL_B25A", "INDPRES_B25B", "PROCEMI_B26", "VERPROC_B27", "CNPJ_C02", "XNOME_C03", "XLGR_C06", "NRO_C07",
      "XBAIRRO_C09", "CMUN_C10", "XMUN_C11", "UF_C12", "CEP_C13", "IE_C17", "CRT_C21", "VBC_W03", "VICMS_W04",
      "VBCST_W05", "VST_W06", "VPROD_W07", "VFRETE_W08", "VSEG_W09", "VDESC_W10", "VII_W11", "VIPI_W12", "VPIS_W13",
      "VCOFINS_W14", "VOUTRO_W15", "VNF_W16", "MODFRETE_X02"};
  const std::vector<std::string> item = {"NITEM_H02", "CPROD_I02", "XPROD_I04", "NCM_I05", "CFOP_I08", "UCOM_I09",
                                         "QCOM_I10", "VUNCOM_I10A", "VPROD_I11", "UTRIB_I13", "QTRIB_I14",
                                         "VUNTRIB_I14A", "INDTOT_I17B", "ORIG_N11", "CST_Q06", "CST_S06"};
  for (int cupom : {1001, 1002, 1003, 1004, 1005}) {
    SCOPED_TRACE("cupom " + std::to_string(cupom));
    const std::vector<std::string> t = Texto(cupom);
    for (const std::string& c : cabecalho) EXPECT_EQ(Valores(t, c).size(), 1u) << c;
    const int itens = std::stoi(Scalar("SELECT COUNT(*) FROM NORVA_PDV.CUPOM_ITEM WHERE ID_CUPOM = " + std::to_string(cupom)));
    EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRITEM"), itens);
    for (const std::string& c : item) EXPECT_EQ(Valores(t, c).size(), static_cast<size_t>(itens)) << c;
    // the ICMS code of an item: a normal-regime CST or a Simples CSOSN
    EXPECT_EQ(Valores(t, "CST_N12").size() + Valores(t, "CSOSN_N12A").size(), static_cast<size_t>(itens));
    const size_t pagamentos = static_cast<size_t>(std::count(t.begin(), t.end(), "INCLUIRPARTE=YA"));
    EXPECT_GE(pagamentos, 1u);
    EXPECT_EQ(Valores(t, "TPAG_YA02").size(), pagamentos);
    EXPECT_EQ(Valores(t, "VPAG_YA03").size(), pagamentos);
    EXPECT_EQ(t.front(), "INCLUIR");
    EXPECT_EQ(t.back(), "SALVAR");
  }
}

// The recipient by what the cashier typed: none, a CPF (homologation name), a CNPJ.
TEST_F(NFCeTest, Destinatario) {
  struct Caso {
    int cupom;
    std::vector<std::pair<std::string, std::string>> campos;  // "" : no line
  } casos[] = {
      {1001, {{"CPF_E03", ""}, {"CNPJ_E02", ""}, {"XNOME_E04", ""}, {"XLGR_E06", ""}, {"CMUN_E10", ""}}},
      {1002,
       {{"CPF_E03", "12345678909"}, {"CNPJ_E02", ""},
        {"XNOME_E04", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"XLGR_E06", "RUA BALDUINO TAQUES"}, {"NRO_E07", "45"}, {"CMUN_E10", "4119905"}, {"XMUN_E11", "Ponta Grossa"},
        {"UF_E12", "PR"}, {"CEP_E13", "84010000"}, {"FONE_E16", "04232221010"}, {"CPAIS_E14", "1058"}}},
      {1003,
       {{"CNPJ_E02", "12345678000195"}, {"CPF_E03", ""},
        {"XNOME_E04", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"}, {"NRO_E07", "S/N"},
        {"XMUN_E11", "Curitiba"}, {"FONE_E16", "04132325050"}}},
  };
  for (const Caso& c : casos) {
    const std::vector<std::string> t = Texto(c.cupom);
    for (const auto& [campo, valor] : c.campos) {
      SCOPED_TRACE("cupom " + std::to_string(c.cupom) + " " + campo);
      const std::vector<std::string> v = Valores(t, campo);
      if (valor.empty()) EXPECT_TRUE(v.empty());
      else EXPECT_EQ(v, std::vector<std::string>{valor});
    }
  }
}

// The ST, the exempt and the Simples items of coupons 1002 and 1003, and their totals.
TEST_F(NFCeTest, ItensPorCodigoDoICMS) {
  const std::vector<std::string> t2 = Texto(1002);
  // 010: own ICMS 51.00 x 18% = 9.18, ST base 71.40 and value 3.67; 040 of origin 9, written as 0
  EXPECT_EQ(Valores(t2, "CST_N12"), (std::vector<std::string>{"10", "40"}));
  EXPECT_EQ(Valores(t2, "ORIG_N11"), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Valores(t2, "MODBCST_N18"), std::vector<std::string>{"4"});
  EXPECT_EQ(Valores(t2, "VBCST_N21"), std::vector<std::string>{"71.40"});
  EXPECT_EQ(Valores(t2, "VICMSST_N23"), std::vector<std::string>{"3.67"});
  EXPECT_EQ(Valores(t2, "VBCST_W05"), std::vector<std::string>{"71.40"});
  EXPECT_EQ(Valores(t2, "VST_W06"), std::vector<std::string>{"3.67"});
  EXPECT_EQ(Valores(t2, "VNF_W16"), std::vector<std::string>{"56.67"});
  EXPECT_EQ(Valores(t2, "VBC_W03"), std::vector<std::string>{"51.00"});
  EXPECT_EQ(Valores(t2, "CST_Q06"), (std::vector<std::string>{"01", "07"}));
  EXPECT_EQ(Valores(t2, "VPIS_Q09"), std::vector<std::string>{"0.84"});
  // a debit card of the brand ELO at the acquirer Cielo
  EXPECT_EQ(Valores(t2, "TBAND_YA06"), std::vector<std::string>{"06"});
  const std::vector<std::string> t3 = Texto(1003);
  // Simples 101 with its credit 1.25% = 2.94, 102 without; no CST
  EXPECT_EQ(Valores(t3, "CSOSN_N12A"), (std::vector<std::string>{"101", "102"}));
  EXPECT_TRUE(Valores(t3, "CST_N12").empty());
  EXPECT_EQ(Valores(t3, "PCREDSN_N29"), std::vector<std::string>{"1.25"});
  EXPECT_EQ(Valores(t3, "VCREDICMSSN_N30"), std::vector<std::string>{"2.94"});
  EXPECT_EQ(Valores(t3, "VNF_W16"), std::vector<std::string>{"325.00"});
  // the Mastercard at Rede first, then the store credit (typed, no integration)
  EXPECT_EQ(Valores(t3, "TPAG_YA02"), (std::vector<std::string>{"03", "05"}));
  EXPECT_EQ(Valores(t3, "TBAND_YA06"), std::vector<std::string>{"02"});
  EXPECT_EQ(Valores(t3, "CNPJ_YA05"), std::vector<std::string>{"01425787000104"});
  EXPECT_TRUE(Valores(t3, "VTROCO_YA09").empty());
}

// The brand by the operator's whole name, the longest first; the acquirer's name when the
// operator has none. "ALELO" is not "ELO", nor is the acquirer "CIELO".
TEST_F(NFCeTest, BandeiraDoCartao) {
  struct Caso {
    const char* operadora;  // null: a receipt without operator
    const char* adquirente;
    const char* bandeira;
  } casos[] = {
      {"ALELO REFEICAO", "CIELO", "10"}, {nullptr, "CIELO", "99"},   {"ELO", "CIELO", "06"},
      {"HIPERCARD", "REDE", "07"},        {"HIPER", "REDE", "17"},    {"AMERICAN EXPRESS", "CIELO", "03"},
      {"Visa Electron", "CIELO", "01"},   {"MASTERCARD", "REDE", "02"}, {"DINERS CLUB", "CIELO", "05"},
      {nullptr, "VR BENEFICIOS", "26"},   {"CABAL", "GETNET", "09"},  {"SOROCRED", "GETNET", "04"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.operadora ? c.operadora : "-") + " / " + c.adquirente);
    if (c.operadora) {
      Exec(std::string("UPDATE NORVA_PDV.CARTAO_OPERADORA SET DESCRICAO = '") + c.operadora + "' WHERE ID_CARTAO_OPERADORA = 3");
      Exec("UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET ID_CARTAO_OPERADORA = 3 WHERE ID_CUPOM_RECEBIMENTO = 20021");
    } else {
      Exec("UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET ID_CARTAO_OPERADORA = NULL WHERE ID_CUPOM_RECEBIMENTO = 20021");
    }
    Exec(std::string("UPDATE NORVA_PDV.CUPOM_RECEBIMENTO SET NOME_ADQUIRENTE = '") + c.adquirente +
         "' WHERE ID_CUPOM_RECEBIMENTO = 20021");
    EXPECT_EQ(Valores(Texto(1002), "TBAND_YA06"), std::vector<std::string>{c.bandeira});
  }
}

// The import tax total is the items' import tax, not their IPI.
TEST_F(NFCeTest, ImpostoDeImportacaoNaoEhOIPI) {
  Exec("UPDATE NORVA_PDV.CUPOM_ITEM SET IPI_VALOR = 1.25 WHERE ID_CUPOM_ITEM = 10011");
  std::vector<std::string> t = Texto(1001);
  EXPECT_EQ(Valores(t, "VII_W11"), std::vector<std::string>{"0.00"});
  EXPECT_EQ(Valores(t, "VIPI_W12"), std::vector<std::string>{"1.25"});
  Exec("UPDATE NORVA_PDV.CUPOM_ITEM SET II_VALOR = 3.10 WHERE ID_CUPOM_ITEM = 10012");
  Exec("UPDATE NORVA_PDV.CUPOM_ITEM SET II_VALOR = 0.45 WHERE ID_CUPOM_ITEM = 10013");
  t = Texto(1001);
  EXPECT_EQ(Valores(t, "VII_W11"), std::vector<std::string>{"3.55"});
  // 80.99 + 1.25 of IPI; the import tax is inside the items' value
  EXPECT_EQ(Valores(t, "VNF_W16"), std::vector<std::string>{"82.24"});
}

// An address typed with a line break stays one TX2 line.
TEST_F(NFCeTest, EmailComQuebraDeLinha) {
  Exec("UPDATE NORVA_PDV.CUPOM SET EMAIL = 'maria@example.com' || CHR(13) || CHR(10) || 'AnexaXML=0' WHERE ID_CUPOM = 1001");
  const std::vector<std::string> t = Texto(1001);
  EXPECT_EQ(Valores(t, "EmailDestinatario"), std::vector<std::string>{"maria@example.com AnexaXML=0"});
  EXPECT_TRUE(Valores(t, "AnexaXML").empty());
  Exec("UPDATE NORVA_PDV.CUPOM SET EMAIL = '  ' WHERE ID_CUPOM = 1001");
  EXPECT_TRUE(Valores(Texto(1001), "EmailDestinatario").empty());
}

// The coupon as NF-e: its number and series, print type 1, the NF-e e-mail texts, no printer line.
TEST_F(NFCeTest, CupomComoNFe) {
  Exec("UPDATE NORVA_PDV.CUPOM SET NUMERO_DOCUMENTO = 5501, SERIE_NFE = 2 WHERE ID_CUPOM = 1001");
  const std::vector<std::string> t = Texto(1001, TeNFE);
  EXPECT_EQ(Valores(t, "ID_A03"), std::vector<std::string>{"NFE41261244555666000181650010000010011000010018"});
  EXPECT_EQ(Valores(t, "NNF_B08"), std::vector<std::string>{"5501"});
  EXPECT_EQ(Valores(t, "SERIE_B07"), std::vector<std::string>{"2"});
  EXPECT_EQ(Valores(t, "TPIMP_B21"), std::vector<std::string>{"1"});
  EXPECT_EQ(Valores(t, "Assunto"), std::vector<std::string>{" Você recebeu uma NF-e!"});
  EXPECT_TRUE(Valores(t, "Impressora").empty());
  // layout 4.00: the payments are written
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRPARTE=YA"), 2);
}

// The intermediary of a sale through a platform: the header's indicator, the payment's CNPJ and
// the YB group.
TEST_F(NFCeTest, Intermediador) {
  Exec("INSERT INTO NORVA_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, UTILIZA_INTERMEDIADOR, "
       "CNPJ_INTERMEDIADOR, IDENTIFICACAO_PERFIL) VALUES (7, 'MARKETPLACE', 1, '99888777000166', 'LOJA-SERRA-AZUL')");
  Exec("UPDATE NORVA_PDV.CUPOM SET SEQUENCIAL_CATEGORIA_PEDIDO = 7 WHERE ID_CUPOM = 1001");
  const std::vector<std::string> t = Texto(1001);
  EXPECT_EQ(Valores(t, "INDINTERMED_B25C"), std::vector<std::string>{"1"});
  EXPECT_EQ(Valores(t, "CNPJ_YA05"), (std::vector<std::string>{"99888777000166", "99888777000166"}));
  const auto yb = std::find(t.begin(), t.end(), "INCLUIRPARTE=YB");
  ASSERT_NE(yb, t.end());
  EXPECT_EQ(std::vector<std::string>(yb, yb + 4),
            (std::vector<std::string>{"INCLUIRPARTE=YB", "CNPJ_YB02=99888777000166", "IDCADINTTRAN_YB03=LOJA-SERRA-AZUL",
                                      "SALVARPARTE=YB"}));
}

// The layout 3.10: the payment indicator in the header, no change in the payments, and the change
// after "SALVAR".
TEST_F(NFCeTest, Leiaute310) {
  Exec("UPDATE NORVA_PDV.PARAMETROS SET VERSAO_XML = '3.10', VERSAO_XML_NFCE = '3.10'");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  const std::vector<std::string> t = Texto(1001);
  EXPECT_EQ(Valores(t, "INDPAG_B05"), std::vector<std::string>{"0"});
  EXPECT_TRUE(Valores(t, "VTROCO_YA09").empty());
  EXPECT_EQ(Valores(t, "VPAG_YA03"), (std::vector<std::string>{"40.00", "40.99"}));
  EXPECT_TRUE(Valores(t, "VFCP_W04H").empty());
  EXPECT_TRUE(Valores(t, "VICMSDESON_W04A").size() == 1);  // the totals' own; the header writes none for 3.10
  // the "3" branch of the items: a blank barcode, none for the taxable unit
  EXPECT_EQ(Valores(t, "CEAN_I03"), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(Valores(t, "CEANTRIB_I12").empty());
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], "SALVAR");
  EXPECT_EQ(t.back(), "ValorTroco=4.50");
}

// A coupon without items nor payments writes neither section, nor totals.
TEST_F(NFCeTest, CupomSemItensNemPagamentos) {
  Exec("DELETE FROM NORVA_PDV.CUPOM_ITEM WHERE ID_CUPOM = 1004");
  Exec("DELETE FROM NORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1004");
  const std::vector<std::string> t = Texto(1004);
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRITEM"), 0);
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRPARTE=YA"), 0);
  EXPECT_TRUE(Valores(t, "VNF_W16").empty());
  EXPECT_EQ(Valores(t, "ID_A03"), std::vector<std::string>{"NFCE41261244555666000181650010000010041000010044"});
}

// The payment means 16 to 19 before the technical note's start: a red line in the manager's log
// and a silent stop; the note not yet in force also takes the intermediary indicator out.
TEST_F(NFCeTest, MeioDePagamentoAntesDaNotaTecnica) {
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = TRUNC(SYSDATE) + 30 "
       "WHERE CODIGO_TECNICO = '2020.006' AND MODELO_DOCUMENTO = '65' AND VERSAO = 1");
  std::vector<std::string> t = Texto(1001);
  EXPECT_TRUE(Valores(t, "INDINTERMED_B25C").empty());
  Exec("UPDATE NORVA_PDV.FORMA_PAGAMENTO SET CODIGO_FORMA_PGTO_SEFAZ = '17' WHERE ID_FORMA_PAGAMENTO = 2");
  EXPECT_THROW(Texto(1001), EAbort);
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("red+bold: Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a "
                             "partir do dia ", 0),
            0u)
      << log.back();
  EXPECT_NE(log.back().find(" para o ambiente de 2 - Homologação."), std::string::npos) << log.back();
}

// Without the screen's environment label, the Manager's status names it; when it names none, the
// text is not built.
TEST_F(NFCeTest, AmbienteDesconhecido) {
  manager_edoc::Scenario s;
  s.cnpj = kCnpjEmpresa1;
  s.action = manager_edoc::Action::Exception;
  s.operacao = "status";
  s.text = "Serviço indisponível";
  server->add_scenario(s);
  try {
    Texto(1001);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Atenção! Não foi possível identificar o ambiente do Manager eDoc!");
  }
  // with the label shown by the screen, no status is asked
  tela->lblAmbiente->SetCaption("Homologação");
  server->clear_requests();
  EXPECT_EQ(Valores(Texto(1001), "NNF_B08"), std::vector<std::string>{"1001"});
  for (const auto& r : server->requests()) EXPECT_EQ(r.target.find("/status"), std::string::npos) << r.target;
}
