// The TX2 text of the demo invoices: the groups the layout requires for an authorisation, the
// payment, intermediary and export groups, the authorised parties, the issuer series and the
// e-mail lines, read from the real queries over the demo database.
#include <algorithm>
#include <set>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFeTX2Campos.h"

namespace {

// Fixture that creates the form on invoice 8012 and gives the tests two ways to get TX2 lines:
// Texto for a whole invoice, Pagamento for the payment part alone. Tem and Valor then search those
// lines.
class NFeTX2 : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    // the recipient 301's billing addresses, as these cases need them
    Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301");
    // Two addresses of type FA, in this order: the e-mail tests expect them joined by a comma on
    // one line, 801 before 802.
    Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
         "VALUES (801, 301, 'nfe@cooperativacg.com.br', 'FA')");
    Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
         "VALUES (802, 301, 'fiscal@cooperativacg.com.br', 'FA')");
    tela->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(8012);
    Configura(tela->TabSheetNFe);
    // The environment in the text follows this caption: the full invoice test expects tpAmb_B24 as
    // 2 and the homologation recipient name. The comparison with the screenless family clears it
    // again.
    tela->lblAmbiente->SetCaption("2 - Homologação");  // as the stand-in's status gives it
  }
  // Generates the full text on a fresh TNFe, so no lines carry over between calls. It reads the
  // database as it stands, which lets a test update a row and call it again; generating also
  // stores the text on the invoice row.
  std::vector<std::string> Texto(int id) {
    TNFe nfe;
    nfe.id_nota = id;
    tela->NFe->gerarTX2NFe(nfe);
    return nfe.NFe.Linhas();
  }
  // `antes` stands for lines already written when the payment part begins. They matter because the
  // payment code looks at them and may remove one, such as indIntermed_b25c=1; those that stay are
  // part of the result.
  std::vector<std::string> Pagamento(int id, const std::vector<std::string>& antes = {}) {
    TStringList l;
    for (const std::string& s : antes) l.Add(s);
    tela->NFe->incluirPagamentoTX2(&l, id);
    std::vector<std::string> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l[i]);
    return r;
  }
  // Compares whole lines, so a marker such as INCLUIRPARTE=YB has to be given in full.
  static bool Tem(const std::vector<std::string>& t, const std::string& linha) {
    return std::find(t.begin(), t.end(), linha) != t.end();
  }
  // Returns the value on the first matching line, so for an item field this is the first item's
  // unless the caller passes a slice. The "=" in the prefix keeps longer names out, letter case
  // counts, and "(ausente)" tells a missing field from an empty one.
  static std::string Valor(const std::vector<std::string>& t, const std::string& campo) {
    for (const std::string& l : t)
      if (l.rfind(campo + "=", 0) == 0) return l.substr(campo.size() + 1);
    return "(ausente)";
  }
  // Invoice 8001's order paid by card of `bandeira`.
  void Cartao(const std::string& bandeira, const std::string& forma = "") {
    // The delete leaves this transaction as the only one and frees its id 1, so a test can call
    // this once per brand. An empty `forma` is stored as NULL. The acquirer's CNPJ is stored with
    // punctuation but expected in the text as digits only.
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET ESPECIE_COBRANCA = 'CT' WHERE ID_NOTA_FISCAL = 8001");
    Exec("DELETE FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    Exec("INSERT INTO NORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, BANDEIRA, "
         "CODIGO_AUTORIZACAO, CNPJ_CREDENCIADORA, FORMA_PGTO_SEFAZ) VALUES (1, 8001, '" + bandeira +
         "', 'A1B2C3', '01.027.058/0001-91', " + (forma.empty() ? "NULL" : "'" + forma + "'") + ")");
  }
};

// What an authorisation of a layout 4.00 NF-e cannot go without, by group.
const std::vector<std::pair<std::string, std::vector<std::string>>> kObrigatorios = {
    {"A identificação", {"versao_A02", "ID_A03"}},
    {"B ide", {"cUF_B02", "cNF_B03", "natOp_B04", "mod_B06", "serie_B07", "nNF_B08", "dhEmi_B09", "tpNF_B11",
               "idDest_B11a", "cMunFG_B12", "tpImp_B21", "tpEmis_B22", "cDV_B23", "tpAmb_B24", "finNFe_B25",
               "indFinal_B25a", "indPres_B25b", "procEmi_B26", "verProc_B27"}},
    {"C emit", {"CNPJ_C02", "xNome_C03", "xLgr_C06", "nro_C07", "xBairro_C09", "cMun_C10", "xMun_C11", "UF_C12",
                "CEP_C13", "IE_C17", "CRT_C21"}},
    {"E dest", {"CNPJ_E02", "xNome_E04", "indIEDest_E16a", "xLgr_E06", "nro_E07", "xBairro_E09", "cMun_E10",
                "xMun_E11", "UF_E12"}},
    {"W ICMSTot", {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCP_W04h", "vBCST_W05", "vST_W06", "vFCPST_W06a",
                   "vFCPSTRet_W06b", "vProd_W07", "vFrete_W08", "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12",
                   "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14", "vOutro_W15", "vNF_W16"}},
    {"X transp", {"modFrete_X02"}},
    {"I prod", {"nItem_H02", "cProd_I02", "cEAN_I03", "xProd_I04", "NCM_I05", "CFOP_I08", "uCom_I09", "qCom_I10",
                "vUnCom_I10a", "vProd_I11", "cEANTrib_I12", "uTrib_I13", "qTrib_I14", "vUnTrib_I14a", "indTot_I17b"}},
    {"N ICMS", {"orig_N11", "CST_N12"}},
    {"Q PIS", {"CST_Q06"}},
    {"S COFINS", {"CST_S06"}},
    {"YA pag", {"TPAG_YA02", "VPAG_YA03"}},
};

TEST_F(NFeTX2, TheDemoInvoiceCarriesEveryFieldAnAuthorisationRequires) {
  const std::vector<std::string> t = Texto(8012);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.front(), "INCLUIR");
  EXPECT_EQ(t.back(), "SALVAR");
  // Field names are what stands before the first "="; bare commands such as INCLUIRITEM have none
  // and are skipped.
  std::set<std::string> presentes;
  for (const std::string& l : t)
    if (size_t p = l.find('='); p != std::string::npos) presentes.insert(l.substr(0, p));
  using namespace edoc::tx2nfe;
  // Every required name is checked twice: against the text, and against the four alias tables. The
  // message then tells whether the invoice failed to write the field or the tables do not know it.
  std::set<std::string> aliases;
  for (const Secao* s : {&Cabecalho(), &Item(), &ParteNFe(), &PagamentoCartao()})
    for (const Campo& c : s->campos) aliases.insert(c.alias);
  for (const auto& [grupo, campos] : kObrigatorios)
    for (const std::string& c : campos) {
      EXPECT_TRUE(presentes.count(c)) << grupo << ": " << c << " missing from the text";
      EXPECT_TRUE(aliases.count(c)) << grupo << ": " << c << " missing from the alias tables";
    }
  for (const char* marca : {"INCLUIRITEM", "SALVARITEM", "INCLUIRPARTE=Nref", "INCLUIRCOBRANCA", "INCLUIRPARTE=AUTXML",
                            "INCLUIRPARTE=YA", "SALVARPARTE=YA"})
    EXPECT_TRUE(Tem(t, marca)) << marca;
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRITEM"), 2);
  EXPECT_EQ(std::count(t.begin(), t.end(), "INCLUIRCOBRANCA"), 3) << "the invoice and its two instalments";
  // The identifier is the prefix "NFe" followed by the 44 digits of the access key: 3 + 44 = 47.
  EXPECT_EQ(Valor(t, "ID_A03").size(), 47u);
  EXPECT_EQ(Valor(t, "vNF_W16"), "10400.00");
  EXPECT_EQ(Valor(t, "qCom_I10"), "6000.0000");
  EXPECT_EQ(Valor(t, "xNome_E04"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
      << "homologation";
  EXPECT_EQ(Valor(t, "tpAmb_B24"), "2");
  EXPECT_EQ(Valor(t, "refNFe_BA02"), Scalar("SELECT CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8004"));
  // Generating the text has a side effect: it is saved in ARQUIVO_TX2, whose first seven
  // characters are the opening command.
  EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 7) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8012"), "INCLUIR");
}

TEST_F(NFeTX2, EveryAliasOfASectionIsWrittenInItsOwnLetterCase) {
  // Quoted aliases come back as written: a writer that upper-cased them would break every name.
  const std::vector<std::string> t = Texto(8012);
  EXPECT_TRUE(Tem(t, "natOp_B04=Venda de produção do estabelecimento"));
  // Valor respects letter case, so the upper-case spelling must not be found although natOp_B04 is
  // there.
  EXPECT_EQ(Valor(t, "NATOP_B04"), "(ausente)");
}

TEST_F(NFeTX2, FieldsReadFromTheSameValueEachWriteTheirOwnLineInTheirPlace) {
  // The commercial and taxable quantity, price and GTIN of an item are one value each: both
  // lines are written, each where the layout puts it, in every item.
  const std::vector<std::string> t = Texto(8012);
  // Gives the positions of a field's lines in text order, so entry k belongs to item k when each
  // item writes the field once. The size checks on the results guard that pairing.
  auto linhas = [&](const std::string& campo) {
    std::vector<size_t> p;
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i].rfind(campo + "=", 0) == 0) p.push_back(i);
    return p;
  };
  const struct {
    const char* comercial;
    const char* tributavel;
  } pares[] = {{"qCom_I10", "qTrib_I14"}, {"vUnCom_I10a", "vUnTrib_I14a"}, {"cEAN_I03", "cEANTrib_I12"}};
  for (const auto& p : pares) {
    const auto c = linhas(p.comercial), tr = linhas(p.tributavel);
    ASSERT_EQ(c.size(), 2u) << p.comercial;
    ASSERT_EQ(tr.size(), 2u) << p.tributavel;
    // Cutting both lines at the "=" compares the values without the differing names. The
    // commercial line must also come before its taxable twin in the same item.
    for (size_t k = 0; k < c.size(); ++k) {
      EXPECT_EQ(t[c[k]].substr(t[c[k]].find('=')), t[tr[k]].substr(t[tr[k]].find('='))) << p.tributavel;
      EXPECT_LT(c[k], tr[k]);
    }
  }
  const auto uTrib = linhas("uTrib_I13"), qTrib = linhas("qTrib_I14"), vUnTrib = linhas("vUnTrib_I14a");
  ASSERT_EQ(uTrib.size(), 2u);
  // Unit, quantity and unit price of the taxable side must be consecutive lines: with uTrib_I13 at
  // position n, qTrib_I14 is at n+1 and vUnTrib_I14a at n+2.
  for (size_t k = 0; k < uTrib.size(); ++k) {
    EXPECT_EQ(qTrib[k], uTrib[k] + 1);
    EXPECT_EQ(vUnTrib[k], uTrib[k] + 2);
  }
  // the totals the company never has are all zero, each on its line
  for (const char* campo : {"vICMSDeson_W04a", "vBCST_W05", "vST_W06", "vII_W11", "vIPIDevol_W12a", "vFCP_W04h"})
    EXPECT_EQ(Valor(t, campo), "0.00") << campo;
}

TEST_F(NFeTX2, TheCarrierTheRegistrationsAndTheItemsICMSFollowTheirRules) {
  // invoice 8012: issuer 101 in Curitiba (city 1), recipient 302 in Itajaí (city 4), carrier 106;
  // a company that sends no carrier for a carriage between municipalities
  const struct {
    int naoEnvia;
    const char* cidadeDestino;  // ID_CIDADE of the recipient
    const char* cidadeEmitente;
    bool transportadora;  // whether the carrier's lines are written
  } casos[] = {{0, "4", "1", true},  {1, "4", "1", false},      {1, "1", "1", true},
               {0, "1", "1", true},  {1, "NULL", "NULL", true}, {1, "NULL", "1", false}};
  // The carrier is left out only when the flag is 1 and the cities differ: 1/4/1 drops it, while
  // 0/4/1 and 1/1/1 keep it. Two NULL cities count as equal and keep it; NULL against 1 counts as
  // different.
  for (const auto& c : casos) {
    Exec("UPDATE NORVA_VEN.PARAMETROS SET NAO_ENVIAR_TRANSP_OP_INTERMUN = " + std::to_string(c.naoEnvia) +
         " WHERE CODIGO_EMPRESA = 1");
    Exec(std::string("UPDATE NORVA_VEN.ENTIDADE SET ID_CIDADE = ") + c.cidadeDestino + " WHERE ID_ENTIDADE = 302");
    Exec(std::string("UPDATE NORVA_VEN.ENTIDADE SET ID_CIDADE = ") + c.cidadeEmitente + " WHERE ID_ENTIDADE = 101");
    // The sales parameters are closed so that the next text reads the flag just updated; left
    // open, the query would go on serving the earlier value.
    tela->NFe->Q_ParametrosVendas->Close();
    const std::vector<std::string> t = Texto(8012);
    const std::string caso = std::to_string(c.naoEnvia) + "/" + c.cidadeDestino + "/" + c.cidadeEmitente;
    for (const char* campo : {"CNPJ_X04", "xNome_X06", "IE_X07", "xEnder_X08", "xMun_X09", "UF_X10"})
      EXPECT_EQ(Valor(t, campo) != "(ausente)", c.transportadora) << caso << " " << campo;
    EXPECT_EQ(Valor(t, "CPF_X05"), "(ausente)") << caso;
  }
  // a recipient with eleven digits is a person: CPF, no CNPJ
  Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = '123.456.789-09' WHERE ID_ENTIDADE = 302");
  std::vector<std::string> t = Texto(8012);
  // The punctuation of the stored number is removed before its digits decide the field:
  // 123.456.789-09 gives eleven. The issuer, with fourteen, keeps its CNPJ line.
  EXPECT_EQ(Valor(t, "CPF_E03"), "12345678909");
  EXPECT_EQ(Valor(t, "CNPJ_E02"), "(ausente)");
  EXPECT_EQ(Valor(t, "CNPJ_C02"), "44555666000181");
  EXPECT_EQ(Valor(t, "CPF_C02a"), "(ausente)");
  // ICMS base, rate and amount only for the taxed codes: item 1 is 000, item 2 040
  const struct {
    const char* cst;
    bool tributado;
  } icms[] = {{"000", true}, {"010", true}, {"020", true}, {"051", true}, {"070", true}, {"090", true},
              {"040", false}, {"041", false}, {"060", false}, {"NULL", false}};
  for (const auto& c : icms) {
    Exec(std::string("UPDATE NORVA_NFE.ITEM_NOTA SET CST_ICMS = ") + (std::string(c.cst) == "NULL" ? "NULL" : "'" + std::string(c.cst) + "'") +
         " WHERE ID_ITEM_NOTA = 80122");
    t = Texto(8012);
    const auto segundo = std::find(t.begin(), t.end(), "nItem_H02=2");
    ASSERT_NE(segundo, t.end());
    // Item 1 is taxed and comes first, so Valor over the whole text would read its fields. The
    // slice starts at item 2, the last one, and so holds the fields of the changed item alone.
    const std::vector<std::string> item(segundo, t.end());
    for (const char* campo : {"modBC_N13", "vBC_N15", "pICMS_N16", "vICMS_N17"})
      EXPECT_EQ(Valor(item, campo) != "(ausente)", c.tributado) << c.cst << " " << campo;
    if (c.tributado) EXPECT_EQ(Valor(item, "modBC_N13"), "3") << c.cst;
  }
}

TEST_F(NFeTX2, TheLayoutVersionChoosesTheDateFieldsAndTheTechnicalResponsible) {
  const struct {
    const char* versao;
    bool v3;
  } casos[] = {{"4.00", false}, {"3.10", true}, {"NULL", false}};  // none: 4.00
  // A missing version behaves as 4.00. The two field sets exclude each other: 3.10 writes separate
  // date and time lines plus indPag_B05, the other cases write combined date-times and the
  // technical responsible.
  for (const auto& c : casos) {
    Exec(std::string("UPDATE NORVA_NFE.PARAMETROS SET VERSAO_XML = ") +
         (std::string(c.versao) == "NULL" ? "NULL" : "'" + std::string(c.versao) + "'") + " WHERE CODIGO_EMPRESA = 1");
    const std::vector<std::string> t = Texto(8012);
    auto tem = [&](const char* campo) { return Valor(t, campo) != "(ausente)"; };
    for (const char* campo : {"indPag_B05", "dEmi_B09", "dSaiEnt_B10", "hSaiEnt_B10a"})
      EXPECT_EQ(tem(campo), c.v3) << c.versao << " " << campo;
    for (const char* campo : {"dhEmi_B09", "dhSaiEnt_B10", "CNPJ_ZD02", "XCONTATO_ZD04", "EMAIL_ZD05", "FONE_ZD06"})
      EXPECT_EQ(tem(campo), !c.v3) << c.versao << " " << campo;
    if (c.v3) {
      EXPECT_EQ(Valor(t, "indPag_B05"), "1") << "a cheque is not cash";
      EXPECT_EQ(Valor(t, "dEmi_B09").size(), 10u);
      EXPECT_EQ(Valor(t, "hSaiEnt_B10a").size(), 8u);
    } else {
      EXPECT_EQ(Valor(t, "CNPJ_ZD02"), "44555666000181");
      // In a combined date-time the date takes ten characters, positions 0 to 9, so the "T"
      // separator is at position 10.
      EXPECT_EQ(Valor(t, "dhEmi_B09").substr(10, 1), "T");
    }
  }
}

TEST_F(NFeTX2, CardBrandsMapToTheirCodes) {
  const struct {
    const char* bandeira;
    const char* codigo;
  } casos[] = {{"VISA", "01"},        {"Mastercard", "02"},       {"AMEREICAN EXPRESS", "03"},
               {"American Express", "03"}, {"elo", "06"},       {"TICKET", "27"},
               {"CARTAO DA LOJA", "99"}};
  // Names arrive in mixed letter case, and both AMEREICAN EXPRESS and American Express must give
  // 03. A name without a code of its own, as CARTAO DA LOJA, falls to 99.
  for (const auto& c : casos) {
    Cartao(c.bandeira);
    const auto p = Pagamento(8001);
    EXPECT_EQ(Valor(p, "TBAND_YA06"), c.codigo) << c.bandeira;
    EXPECT_EQ(Valor(p, "TPAG_YA02"), "03") << c.bandeira;
    EXPECT_EQ(Valor(p, "CAUT_YA07"), "A1B2C3");
    // The mapping function is also called directly, so a failure shows whether the table or the
    // writing of the payment group is at fault.
    EXPECT_EQ(edoc::tx2nfe::CodigoBandeira(c.bandeira), c.codigo) << c.bandeira;
  }
}

TEST_F(NFeTX2, PaymentKindsFollowTheCollectionSpeciesAndThePurpose) {
  const struct {
    const char* especie;
    int finalidade;
    int tipo;
    const char* tpag;
    const char* vpag;
    const char* integra;
  } casos[] = {{"AV", 1, 1, "01", "10400.00", "(ausente)"}, {"CH", 1, 1, "02", "10400.00", "(ausente)"},
               {"CA", 1, 1, "05", "10400.00", "(ausente)"}, {"CO", 1, 1, "15", "10400.00", "(ausente)"},
               {"BO", 1, 1, "99", "10400.00", "(ausente)"}, {"AV", 4, 1, "90", "0.00", "(ausente)"},
               {"AV", 1, 0, "99", "10400.00", "(ausente)"}};
  // The species decides the code unless purpose or document type overrides it: AV gives 01, but
  // with purpose 4 it gives 90 with amount 0.00, and with type 0 it gives 99 with the full amount.
  for (const auto& c : casos) {
    Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET ESPECIE_COBRANCA = '" + std::string(c.especie) +
         "', FINALIDADE_EMISSAO = " + std::to_string(c.finalidade) + ", TIPO_DOCUMENTO = " + std::to_string(c.tipo) +
         " WHERE ID_NOTA_FISCAL = 8003");
    const auto p = Pagamento(8003);
    const std::string caso = std::string(c.especie) + "/" + std::to_string(c.finalidade) + "/" + std::to_string(c.tipo);
    EXPECT_EQ(Valor(p, "TPAG_YA02"), c.tpag) << caso;
    EXPECT_EQ(Valor(p, "VPAG_YA03"), c.vpag) << caso;
    EXPECT_EQ(Valor(p, "TPINTEGRA_YA04a"), c.integra) << caso;
    EXPECT_FALSE(Tem(p, "INCLUIRPARTE=YB")) << caso;
  }
}

TEST_F(NFeTX2, AnIntermediaryWritesTheYBGroupOnlyOnceTheNoteIsInForce) {
  // The seeded indicator line is what marks the sale as having an intermediary. While the
  // technical note is in force, its CNPJ goes to both the YA and the YB group.
  const auto p = Pagamento(8012, {"INCLUIR", "indIntermed_b25c=1"});
  EXPECT_EQ(Valor(p, "CNPJ_YA05"), "11222333000181");
  EXPECT_TRUE(Tem(p, "INCLUIRPARTE=YB"));
  EXPECT_EQ(Valor(p, "CNPJ_YB02"), "11222333000181");
  EXPECT_EQ(Valor(p, "idCadIntTran_YB03"), "SERRAAZUL-AGRO");

  // Moving the start date thirty days ahead puts the note out of force for the second call; the
  // seeded lines are the same, so the date alone explains the difference.
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = SYSDATE + 30 WHERE CODIGO_TECNICO = '2020.006'");
  const auto antes = Pagamento(8012, {"INCLUIR", "indIntermed_b25c=1"});
  EXPECT_FALSE(Tem(antes, "indIntermed_b25c=1")) << "the indicator is taken out before the note is in force";
  EXPECT_FALSE(Tem(antes, "INCLUIRPARTE=YB"));
  EXPECT_EQ(Valor(antes, "CNPJ_YA05"), "(ausente)");
}

TEST_F(NFeTX2, ACardPaidExitWithIntermediaryNamesItInYAAndYB) {
  Cartao("VISA");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET CATEGORIA = 20 WHERE ID_NOTA_FISCAL = 8001");
  const auto com = Pagamento(8001, {"INCLUIR", "indIntermed_b25c=1"});
  EXPECT_EQ(Valor(com, "CNPJ_YA05"), "11222333000181");
  EXPECT_EQ(Valor(com, "TPINTEGRA_YA04A"), "1");
  EXPECT_TRUE(Tem(com, "INCLUIRPARTE=YB"));
  // Same card and same invoice row as before, without the indicator line: CNPJ_YA05 goes back from
  // the intermediary to the acquirer and the YB group disappears.
  const auto sem = Pagamento(8001);
  EXPECT_EQ(Valor(sem, "CNPJ_YA05"), "01027058000191") << "the acquirer without an intermediary";
  EXPECT_FALSE(Tem(sem, "INCLUIRPARTE=YB"));
}

TEST_F(NFeTX2, PaymentCodesOfTheNewNoteAreRefusedBeforeItIsInForce) {
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = SYSDATE + 30 WHERE CODIGO_TECNICO = '2020.006'");
  // The state is set to P beforehand so that the D read afterwards proves a change: the refusal
  // puts the invoice back besides throwing EAbort and logging the reason.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_PGTO_SEFAZ = '17' WHERE ID_NOTA_FISCAL = 8003");
  EXPECT_THROW(Pagamento(8003), EAbort);
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8003"), "D");
  ASSERT_FALSE(Log().empty());
  // The message goes on with a date, so only its beginning is compared: rfind with position 0
  // returns 0 just when the log line starts with this text.
  EXPECT_EQ(Log().back().rfind("red+bold: Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                               "válidos a partir do dia ", 0), 0u)
      << Log().back();
}

TEST_F(NFeTX2, NaturalPersonIssuersUseTheSeries920To969) {
  const struct {
    int serie;
    bool pessoaFisica;
    bool aceita;
  } casos[] = {{919, true, false}, {920, true, true}, {969, true, true}, {970, true, false},
               {1, true, false},   {1, false, true},  {919, false, true}};
  // Both edges of the range are tried from either side: 919 and 970 are refused for a natural
  // person, 920 and 969 accepted. For other issuers 1 and 919 pass, so the range does not bind
  // them.
  for (const auto& c : casos) {
    const std::string caso = std::to_string(c.serie) + (c.pessoaFisica ? " F" : " J");
    if (c.aceita)
      EXPECT_NO_THROW(tela->NFe->validarSeriePessoaFisica(c.serie, c.pessoaFisica)) << caso;
    else
      EXPECT_THROW(tela->NFe->validarSeriePessoaFisica(c.serie, c.pessoaFisica), Exception) << caso;
  }
  // This second call checks the wording alone. It would pass silently if nothing were thrown; the
  // throw itself is asserted in the loop for the same series 919.
  try {
    tela->NFe->validarSeriePessoaFisica(919, true);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Atenção! Série 919 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                           "utilize série entre 920 e 969");
  }
}

TEST_F(NFeTX2, TheAuthorisedPartiesGetOneGroupEach) {
  TStringList l;
  tela->NFe->incluirAutorizadosXML(&l, 8012);
  // One complete group per party, each with a single document line: CNPJ_GA02 for fourteen digits,
  // CPF_GA03 for eleven.
  EXPECT_EQ(l.Text(),
            "INCLUIRPARTE=AUTXML\r\nCNPJ_GA02=66777888000181\r\nSALVARPARTE=AUTXML\r\n"
            "INCLUIRPARTE=AUTXML\r\nCPF_GA03=12345678909\r\nSALVARPARTE=AUTXML\r\n");
  TStringList vazia;
  // An invoice without authorised parties leaves the list untouched instead of writing an empty
  // group.
  tela->NFe->incluirAutorizadosXML(&vazia, 8001);
  EXPECT_EQ(vazia.Count(), 0);
}

TEST_F(NFeTX2, TheEmailLinesNameRecipientsAndCarrier) {
  const struct {
    const char* caso;
    const char* preparo;
    std::vector<std::string> linhas;
  } casos[] = {
      {"two recipient addresses and the carrier", "",
       {"EmailDestinatario=nfe@cooperativacg.com.br,fiscal@cooperativacg.com.br", "EmailCCo=expedicao@fretescg.com.br",
        "Assunto=NOTA FISCAL ELETRÔNICA : 4003", "Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ",
        "AnexaPDF=1"}},
      {"the carrier only", "DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301",
       {"EmailDestinatario=expedicao@fretescg.com.br", "Assunto=NOTA FISCAL ELETRÔNICA : 4003",
        "Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ", "AnexaPDF=1"}},
      {"no address", "DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE IN (301, 106)", {}},
  };
  // The cases build on one another, as deletions are not undone between them, so their order
  // matters. With no recipient address the carrier moves from EmailCCo to EmailDestinatario; with
  // no address at all not even the subject is written.
  for (const auto& c : casos) {
    if (*c.preparo) Exec(c.preparo);
    TNFe nfe;
    nfe.id_nota = 8003;
    tela->NFe->incluirEmailNFe(nfe);
    EXPECT_EQ(nfe.NFe.Linhas(), c.linhas) << c.caso;
  }
}

TEST_F(NFeTX2, AnAddressTypedWithLineBreaksStaysOneLine) {
  // SALVAR and INCLUIR are commands when they stand on a line of their own, so a break kept inside
  // an address would inject them into the text. A CR LF pair becomes one space, and so does a lone
  // LF.
  Exec("UPDATE NORVA_VEN.ENTIDADE_EMAIL SET EMAIL = 'nfe@cooperativacg.com.br' || CHR(13) || CHR(10) || 'SALVAR' || "
       "CHR(10) || 'INCLUIR' WHERE ID_ENTIDADE_EMAIL = 801");
  TNFe nfe;
  nfe.id_nota = 8003;
  tela->NFe->incluirEmailNFe(nfe);
  ASSERT_FALSE(nfe.NFe.empty());
  EXPECT_EQ(nfe.NFe[0], "EmailDestinatario=nfe@cooperativacg.com.br SALVAR INCLUIR,fiscal@cooperativacg.com.br");
  for (std::string_view l : nfe.NFe) EXPECT_EQ(l.find_first_of("\r\n"), std::string_view::npos) << l;
}

TEST_F(NFeTX2, ExportDetailOfAnItem) {
  Exec("UPDATE NORVA_NFE.ITEM_NOTA SET NUMERO_DRAWBACK = '20230001234' WHERE ID_ITEM_NOTA = 80121");
  // With a drawback number and no export row the group holds that number alone, without the inner
  // ExportInd group.
  TStringList so;
  tela->NFe->incluirGrupoExportacaoTX2(&so, 80121);
  EXPECT_EQ(so.Text(), "INCLUIRPARTE=detExport\r\nnDraw_I51=20230001234\r\nSALVARPARTE=detExport\r\n");
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA_EXPORTACAO (ID_ITEM_NOTA_EXPORTACAO, ID_ITEM_NOTA, NUMERO_REGISTRO_EXPORTACAO, "
       "CHAVE_NFE_ENTRADA, QUANTIDADE) VALUES (1, 80121, '2301234567890', "
       "'41261244555666000181550010000040011000280075', 6000)");
  TStringList com;
  // The export row adds an ExportInd group nested inside detExport, closed before the outer one.
  // The registration is stored with thirteen digits and written with twelve: 2301234567890 becomes
  // 230123456789.
  tela->NFe->incluirGrupoExportacaoTX2(&com, 80121);
  EXPECT_EQ(com.Text(),
            "INCLUIRPARTE=detExport\r\nnDraw_I51=20230001234\r\nINCLUIRPARTE=ExportInd\r\nnRE_I53=230123456789\r\n"
            "chNFe_I54=41261244555666000181550010000040011000280075\r\nqExport_I55=6000.0000\r\n"
            "SALVARPARTE=ExportInd\r\nSALVARPARTE=detExport\r\n");
  // Item 80122 has neither a drawback number nor an export row, so not even the outer group is
  // opened.
  TStringList nada;
  tela->NFe->incluirGrupoExportacaoTX2(&nada, 80122);
  EXPECT_EQ(nada.Count(), 0);
}

TEST_F(NFeTX2, TheCTeRecipientLineListsTheTakersBillingAddresses) {
  // CT-e 9101 taken by its recipient (role 3, entity 301 with two billing addresses); 9102 by the
  // sender, entity 201, who has none.
  Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, TOMADOR_PAPEL, "
       "REMETENTE_ID_ENTIDADE, DESTINATARIO_ID_ENTIDADE) VALUES (9101, 1, 9101, 'D', 3, 201, 301)");
  Exec("INSERT INTO NORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, TOMADOR_PAPEL, "
       "REMETENTE_ID_ENTIDADE, DESTINATARIO_ID_ENTIDADE) VALUES (9102, 1, 9102, 'D', 0, 201, 301)");
  std::vector<std::string> dois, nenhum;
  tela->CTe->incluirEmailDestinatarioCTe(9101, dois);
  EXPECT_EQ(dois, std::vector<std::string>{"emaildestinatario=nfe@cooperativacg.com.br,fiscal@cooperativacg.com.br"});
  // The log is cleared so that the final comparison sees just the lines of the second call.
  tela->RichProgresso->Lines()->Clear();
  tela->CTe->incluirEmailDestinatarioCTe(9102, nenhum);
  // Without an address the line is still written, with nothing after the "=", and the log names
  // the taker's role, id and name.
  EXPECT_EQ(nenhum, std::vector<std::string>{"emaildestinatario="});
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "red+bold: Email não enviado ao Remetente",
                       "red+bold: Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"",
                       "red+bold: Remetente: 201 - JOÃO CARLOS DA SILVA"}));
}

TEST_F(NFeTX2, TheFamilyWritesTheSameTextWithoutTheScreen) {
  // The screen's text with no environment on its label, then the text of an NF-e family made
  // without any screen, over its own core, for the same invoice.
  tela->lblAmbiente->SetCaption("");
  const std::vector<std::string> daTela = Texto(8012);
  ASSERT_FALSE(daTela.empty());
  // One view object serves both the core and the family. It is declared first and therefore
  // destroyed last, after the two objects that were given its address.
  VistaDados vista;
  TNucleoEDoc nucleo(nullptr, &vista);
  TeDoc_NFe familia(nullptr, &nucleo, &vista);
  familia.Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(8012);
  familia.Q_NFe->Open();
  ASSERT_FALSE(familia.Q_NFe->IsEmpty()) << "the invoice tab's own statement over the demo invoice";
  // The order counts: the query is opened on the invoice, the view is pointed at it, and only then
  // are the core's parameters configured and the text generated.
  vista.dados = familia.Q_NFe;
  nucleo.configurarParametrosEDoc(Null());
  TNFe nfe;
  nfe.id_nota = 8012;
  familia.gerarTX2NFe(nfe);
  EXPECT_EQ(nfe.NFe.Linhas(), daTela);
  // Generating also fills in the key, as only the id was set. By the NF-e key layout it contains
  // the issuer's CNPJ 44555666000181, model 55, series 001 and number 000004012.
  EXPECT_EQ(nfe.chave_acesso, "41261244555666000181550010000040121000280842");
}

}  // namespace
