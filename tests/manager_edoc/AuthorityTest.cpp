// What the stand-in refuses as the authority refuses it: a key that its document's fields do not
// make, a referenced key that is no key, and NF-e totals that are not the sums of the items.
#include <map>

#include "EdocTestSupport.h"

using namespace edoc_test;

namespace {

// The fixture is rebuilt for each test but not for each case in a loop. Cases of one test
// therefore meet the same server and the documents already sent to it, so a case needs a key of
// its own unless sending one key again is the point.
struct Authority : PeerTest {
  // The cstat, reason and situation the consultation reports for the key.
  std::vector<std::string> outcome(const std::string& path, const std::string& key) {
    // The answer is split at the account's delimiter and follows the order of Campos, so index 0
    // is the cstat, 1 the motivo and 2 the situacao. Callers assert a size of 3 before indexing.
    // The path goes out exactly as written, because the client's URL encoding is off.
    auto f = fields_of(c.get("/ManagerAPIWeb/" + path + "/consulta?limite=1&Campos=cstat,motivo,situacao&Filtro=chave=" + key), d);
    return f;
  }
};

// An NF-e of three items; the last one (indTot 0) stays out of the products' total.
//   item 1: products 1000.00, freight 50.00, ICMS 12 % on 1000.00 = 120.00, ST base 1540.00 at 18 %
//           = 277.20 less 120.00 = 157.20, IPI 10 % = 100.00, PIS 1.65 % = 16.50, COFINS 7.6 % = 76.00
//   item 2: products 500.00, discount 20.00, ICMS 12 % on 480.00 = 57.60, PIS 7.92, COFINS 36.48
//   item 3: 30.00, not in the total
//   totals: base 1480.00, ICMS 177.60, ST base 1540.00, ST 157.20, products 1500.00, freight 50.00,
//           discount 20.00, IPI 100.00, PIS 24.42, COFINS 112.48;
//           invoice 1500.00 - 20.00 + 157.20 + 50.00 + 100.00 = 1787.20
std::string nfe_text(const std::string& key, const std::map<std::string, std::string>& changes = {}) {
  // Looks a field up in the changes by its full TX2 name and falls back to the value that keeps
  // the document consistent. A change takes effect just for names passed through this lambda;
  // naming a field written as a plain literal alters nothing, and the case would silently send the
  // valid document.
  auto v = [&](const std::string& name, const std::string& value) {
    auto it = changes.find(name);
    return name + "=" + (it == changes.end() ? value : it->second);
  };
  // The identifying fields are cut from the key by position: 0 state, 2 year and month, 25 number,
  // 34 emission type, 35 code, 43 check digit. For the key of number 601, stoll turns 000000601
  // into nNF 601, and the lot takes its last six digits, 000601. Model, series and CNPJ are
  // constants instead, so a key with another series or emitter needs matching changes.
  std::vector<std::string> lines{"NumLote=" + key.substr(28, 6), "Formato=tx2", "INCLUIR", "versao_A02=4.00",
                                 "ID_A03=NFe" + key, v("cUF_B02", key.substr(0, 2)), v("cNF_B03", key.substr(35, 8)),
                                 "natOp_B04=Venda", v("mod_B06", "55"), v("serie_B07", "1"),
                                 v("nNF_B08", std::to_string(std::stoll(key.substr(25, 9)))),
                                 v("dhEmi_B09", "20" + key.substr(2, 2) + "-" + key.substr(4, 2) + "-09T10:00:00-03:00"),
                                 "tpNF_B11=1", "idDest_B11a=1", "cMunFG_B12=3550308", "tpImp_B21=1",
                                 v("tpEmis_B22", key.substr(34, 1)), v("cDV_B23", key.substr(43, 1)), "tpAmb_B24=2",
                                 "finNFe_B25=1", "indFinal_B25a=1", "indPres_B25b=1", "procEmi_B26=0",
                                 "verProc_B27=1.0", v("CNPJ_C02", kCnpj), "xNome_C03=Norva Comércio", "cMun_C10=3550308",
                                 "UF_C12=SP", "IE_C17=123456789", "CRT_C21=3", "xNome_E04=Cliente", "indIEDest_E16a=9",
                                 v("vBC_W03", "1480.00"), v("vICMS_W04", "177.60"), v("vICMSDeson_W04a", "0.00"),
                                 v("vBCST_W05", "1540.00"), v("vST_W06", "157.20"), v("vFCPST_W06a", "0.00"),
                                 v("vFCPSTRet_W06b", "0.00"), v("vProd_W07", "1500.00"), v("vFrete_W08", "50.00"),
                                 v("vSeg_W09", "0.00"), v("vDesc_W10", "20.00"), v("vII_W11", "0.00"),
                                 v("vIPI_W12", "100.00"), v("vIPIDevol_W12a", "0.00"), v("vPIS_W13", "24.42"),
                                 v("vCOFINS_W14", "112.48"), v("vOutro_W15", "0.00"), v("vNF_W16", "1787.20"),
                                 v("vFCP_W04h", "0.00"), "modFrete_X02=9"};
  // A reference is written just when the case names it, wrapped in a Nref part of its own between
  // the opening and closing lines. Documents that don't test references carry no such part.
  if (changes.count("refNFe_BA02"))
    for (const char* l : {"INCLUIRPARTE=Nref", "", "SALVARPARTE=Nref"})
      lines.push_back(*l ? l : v("refNFe_BA02", ""));
  if (changes.count("refCTe_BA19"))
    for (const char* l : {"INCLUIRPARTE=Nref", "", "SALVARPARTE=Nref"})
      lines.push_back(*l ? l : v("refCTe_BA19", ""));
  // One entry per item, in step with prods. In the first item vBC_N15 and vICMS_N17 go through
  // v(), while the second has literals, so a change to either reaches item 1 alone. With vICMS_N17
  // at 120.10 the items add up to 120.10 + 57.60 = 177.70 against a total of 177.60.
  const std::vector<std::vector<std::string>> taxes = {
      {"vFrete_I15=50.00", "CST_N12=10", v("vBC_N15", "1000.00"), "pICMS_N16=12.00", v("vICMS_N17", "120.00"),
       "vBCST_N21=1540.00", "pICMSST_N22=18.00", "vICMSST_N23=157.20", "CST_O09=50", "vBC_O10=1000.00",
       "pIPI_O13=10.00", "vIPI_O14=100.00", "CST_Q06=01", "vBC_Q07=1000.00", "pPis_Q08=1.6500", "vPIS_Q09=16.50",
       "CST_S06=01", "vBC_S07=1000.00", "pcofins_S08=7.6000", "vcofins_S11=76.00"},
      {"vDesc_I17=20.00", "CST_N12=00", "vBC_N15=480.00", "pICMS_N16=12.00", "vICMS_N17=57.60", "CST_Q06=01",
       "vBC_Q07=480.00", "pPis_Q08=1.6500", "vPIS_Q09=7.92", "CST_S06=01", "vBC_S07=480.00",
       "pcofins_S08=7.6000", "vcofins_S11=36.48"},
      {"CST_N12=41"}};
  // The quantity is 1.0000 for each item, so one price serves as unit value, taxable unit value
  // and product value at once.
  const char* prods[] = {"1000.00", "500.00", "30.00"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    // The range is a braced list, whose type can be deduced only if its elements share one type.
    // Since the concatenations are std::string, the plain literals have to be wrapped in
    // std::string too.
    for (const std::string& l :
         {std::string("INCLUIRITEM"), "nItem_H02=" + n, "cProd_I02=" + n, std::string("cEAN_I03=SEM GTIN"),
          "xProd_I04=Produto " + n, std::string("NCM_I05=12019000"), std::string("CFOP_I08=5101"),
          std::string("uCom_I09=UN"), std::string("qCom_I10=1.0000"), "vUnCom_I10a=" + std::string(prods[i]),
          "vProd_I11=" + std::string(prods[i]), std::string("uTrib_I13=UN"), std::string("qTrib_I14=1.0000"),
          "vUnTrib_I14a=" + std::string(prods[i]), std::string(i == 2 ? "indTot_I17b=0" : "indTot_I17b=1"),
          std::string("orig_N11=0")})
      lines.push_back(l);
    // Taxes go between INCLUIRITEM and SALVARITEM so that they stay with the item just opened.
    for (const std::string& l : taxes[i]) lines.push_back(l);
    lines.push_back("SALVARITEM");
  }
  lines.push_back("SALVAR");
  return join_lines(lines);
}

}  // namespace

// A change to a total that enters the invoice value usually comes with a matching vNF_W16, so that
// a single sum is off: freight 0.00 goes with 1787.20 - 50.00 = 1737.20. The discount case leaves
// vNF_W16 at 1787.20 although 1807.20 would then fit, and still expects 537, so the item sums have
// to be reported ahead of 610. The PIS and COFINS cases use the amount of item 1 alone.
TEST_F(Authority, NFeTotalsMustBeTheSumsOfTheItems) {
  const struct {
    std::map<std::string, std::string> changes;
    const char* cstat;
    const char* motivo;
  } cases[] = {
      {{}, "100", "Autorizado o uso da NF-e"},
      {{{"vBC_W03", "1480.01"}}, "531", "Rejeição: Total da BC ICMS difere do somatório dos itens"},
      {{{"vICMS_N17", "120.10"}}, "532", "Rejeição: Total do ICMS difere do somatório dos itens"},
      {{{"vBCST_W05", "0.00"}}, "533", "Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
      {{{"vST_W06", "157.30"}}, "534", "Rejeição: Total do ICMS-ST difere do somatório dos itens"},
      // the item outside the total counted in
      {{{"vProd_W07", "1530.00"}, {"vNF_W16", "1817.20"}}, "564",
       "Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
      {{{"vFrete_W08", "0.00"}, {"vNF_W16", "1737.20"}}, "535", "Rejeição: Total do Frete difere do somatório dos itens"},
      {{{"vDesc_W10", "0.00"}}, "537", "Rejeição: Total do Desconto difere do somatório dos itens"},
      {{{"vIPI_W12", "0.00"}, {"vNF_W16", "1687.20"}}, "538", "Rejeição: Total do IPI difere do somatório dos itens"},
      {{{"vPIS_W13", "16.50"}}, "602", "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
      {{{"vCOFINS_W14", "76.00"}}, "603", "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ICMS"},
      {{{"vNF_W16", "1787.00"}}, "610", "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
      // the invoice total without the ST it carries
      {{{"vNF_W16", "1630.00"}}, "610", "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
  };
  long long numero = 600;
  for (const auto& t : cases) {
    // A fresh number per case, starting at 601, gives each document its own key, so the
    // consultation by key can't pick up the outcome of an earlier case.
    const std::string key = make_key("55", ++numero);
    c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_text(key, t.changes)}});
    auto f = outcome("nfe", key);
    // ASSERT leaves the test at once, which protects the indexing below but also skips the
    // remaining cases; the streamed cstat tells which one stopped it.
    ASSERT_EQ(f.size(), 3u) << t.cstat;
    EXPECT_EQ(f[0], t.cstat);
    EXPECT_EQ(f[1], t.motivo);
    // Wrapping cstat in std::string makes this a comparison of text; two const char* would be
    // compared by address.
    EXPECT_EQ(f[2], std::string(t.cstat) == "100" ? "AUTORIZADA" : "REJEITADA");
  }
}

TEST_F(Authority, AKeyMustBeMadeOfItsDocumentsFields) {
  // 35 2612 12345678000195 55 001 000000501 1 00003517, check digit 0 worked apart
  const std::string key = "35261212345678000195550010000005011000035170";
  // Each change moves one field away from the key while the key stays the same and keeps its
  // correct check digit, so the mismatch is the sole cause of 502. The date case, for instance,
  // says November where the key holds 2612.
  const struct {
    std::map<std::string, std::string> changes;
    const char* cstat;
  } cases[] = {
      {{{"nNF_B08", "502"}}, "502"},
      {{{"dhEmi_B09", "2026-11-30T10:00:00-03:00"}}, "502"},
      {{{"serie_B07", "2"}}, "502"},
      {{{"tpEmis_B22", "4"}}, "502"},
      {{{"cNF_B03", "00003518"}}, "502"},
      {{{"cUF_B02", "41"}}, "502"},
      {{{"CNPJ_C02", "11222333000181"}}, "502"},
      {{}, "100"},
  };
  // All cases send the same key, and the unchanged document comes last. Its 100 thus also shows
  // that earlier rejections don't keep a key from being authorised once its fields agree.
  for (const auto& t : cases) {
    c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_text(key, t.changes)}});
    auto f = outcome("nfe", key);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], t.cstat) << (t.changes.empty() ? "" : t.changes.begin()->first);
    if (std::string(t.cstat) == "502")
      EXPECT_EQ(f[1], "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos "
                      "correspondentes");
  }
}

TEST_F(Authority, ReferencedKeysMustBeKeys) {
  // 41 2612 44555666000181 55 001 000004004 1 00028028, check digit 0; and the CT-e
  // 41 2612 44555666000181 57 001 000000201 1 00000201, check digit 6 (both worked apart)
  const std::string nfe = "41261244555666000181550010000040041000280280";
  const std::string cte = "41261244555666000181570010000002011000002016";
  // Overwrites as many characters as the new part has, so the key stays at 44 digits. It works on
  // its own copy, leaving nfe and cte intact for the other cases.
  auto changed = [](std::string k, size_t at, const std::string& part) { return k.replace(at, part.size(), part); };
  // Apart from the two check digit cases, the altered keys aren't given a new last digit. Month 13
  // adds 7 to the modulo 11 sum, so the old digit 0 no longer fits either, yet 616 is expected and
  // not 547: a bad part has to be reported before a bad check digit. The 618 case needs no
  // alteration, since a sound CT-e key already has model 57.
  const struct {
    const char* field;
    std::string value;
    const char* cstat;
    const char* motivo;
  } cases[] = {
      {"refNFe_BA02", nfe, "100", "Autorizado o uso da NF-e"},
      {"refCTe_BA19", cte, "100", "Autorizado o uso da NF-e"},
      {"refNFe_BA02", changed(nfe, 43, "1"), "547",
       "Rejeição: Dígito Verificador da Chave de Acesso da NF-e Referenciada inválido"},
      {"refCTe_BA19", changed(cte, 43, "5"), "552",
       "Rejeição: Dígito Verificador da Chave de Acesso do CT-e Referenciado inválido"},
      {"refNFe_BA02", changed(nfe, 0, "99"), "614", "Rejeição: Chave de Acesso inválida (Código UF inválido)"},
      {"refNFe_BA02", changed(nfe, 2, "05"), "615",
       "Rejeição: Chave de Acesso inválida (Ano menor que 06 ou Ano maior que Ano corrente)"},
      {"refNFe_BA02", changed(nfe, 4, "13"), "616",
       "Rejeição: Chave de Acesso inválida (Mês menor que 1 ou Mês maior que 12)"},
      {"refNFe_BA02", changed(nfe, 18, "82"), "617", "Rejeição: Chave de Acesso inválida (CNPJ zerado ou dígito inválido)"},
      {"refNFe_BA02", cte, "618", "Rejeição: Chave de Acesso inválida (modelo diferente de 55 e 65)"},
      {"refNFe_BA02", changed(nfe, 25, "000000000"), "619", "Rejeição: Chave de Acesso inválida (número NF = 0)"},
  };
  long long numero = 700;
  for (const auto& t : cases) {
    const std::string key = make_key("55", ++numero);
    // The referring document is itself consistent and has its own key, so what comes back depends
    // on the referenced key alone.
    c.post_form("/ManagerAPIWeb/nfe/envia", {{"arquivo", nfe_text(key, {{t.field, t.value}})}});
    auto f = outcome("nfe", key);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], t.cstat) << t.field << " " << t.value;
    EXPECT_EQ(f[1], t.motivo);
  }
}

TEST_F(Authority, ManifestsAndCTeAreCheckedTheSameWay) {
  std::string bad_nfe = make_key("55", 77);
  // make_key ends in the right digit, so replacing it with any other breaks the key; the condition
  // merely avoids putting the same digit back.
  bad_nfe.back() = bad_nfe.back() == '0' ? '1' : '0';
  std::vector<std::string> lines = {"Formato=tx2"};
  const std::string mdfe = make_key("58", 801);
  for (std::string l : mdfe_lines(mdfe, "91")) {
    // rfind with position 0 is a prefix test. The replaced line is the invoice the manifest
    // unloads, while the manifest's own key stays valid, so 547 can come just from the reference.
    if (l.rfind("chNFe_58=", 0) == 0) l = "chNFe_58=" + bad_nfe;
    lines.push_back(l);
  }
  c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", join_lines(lines)}});
  auto f = outcome("mdfe", mdfe);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "547");
  EXPECT_EQ(f[2], "REJEITADA");

  const std::string cte = make_key("57", 802);
  // The key holds number 802 and nCT_12 says 803; state and CNPJ agree with the key. There are no
  // batch lines, as this is layout 4.00.
  const std::vector<std::string> cte_lines = {"Formato=tx2", "incluirCTe", "versao_2=4.00", "id_3=CTe" + cte,
                                              "cUF_5=35", "nCT_12=803", "cnpj_95=" + std::string(kCnpj), "salvarCTe"};
  c.post_form("/ManagerAPIWeb/cte/envia", {{"arquivo", join_lines(cte_lines)}});
  f = outcome("cte", cte);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "227");
  EXPECT_EQ(f[1], "Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes");
}

TEST(AuthorityAlphanumeric, AnEmitterWithLettersInItsCnpjIsAuthorised) {
  Account a = account();
  // Set before the Peer is built, because the server's account and the client's cookie are both
  // taken from this object.
  a.cnpj = "12ABC34501DE35";
  Peer peer({}, a);
  Client& c = *peer.client;
  // 35 2612 12ABC34501DE35 58 001 000000701 1 00004917: check digit 3 worked apart ("A" is 17)
  const std::string key = "35261212ABC34501DE35580010000007011000049173";
  std::vector<std::string> lines = {"Formato=tx2"};
  for (std::string l : mdfe_lines(key, "92")) {
    // mdfe_lines writes the default CNPJ whatever the key says, so the emitter has to be replaced
    // to agree with the letters in the key.
    if (l.rfind("CNPJ_26=", 0) == 0) l = "CNPJ_26=12ABC34501DE35";
    lines.push_back(l);
  }
  c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", join_lines(lines)}});
  auto f = fields_of(c.get("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=chave,cstat,situacao&Filtro=chave=" + key), "|");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], key);
  EXPECT_EQ(f[1], "100");
  EXPECT_EQ(f[2], "AUTORIZADA");

  // the same key with another check digit
  std::string wrong = key;
  wrong.back() = '4';
  // Index 5 is the id line: Formato comes first here and mdfe_lines has its id_3 at index 4.
  // Adding a line before it in that builder would make this overwrite another field.
  lines[5] = "id_3=MDFe" + wrong;
  c.post_form("/ManagerAPIWeb/mdfe/envia", {{"arquivo", join_lines(lines)}});
  // The filter uses the wrong key, so a rejected document must be stored and found under the key
  // it was sent with.
  f = fields_of(c.get("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=cstat&Filtro=chave=" + wrong), "|");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], "236");
}
