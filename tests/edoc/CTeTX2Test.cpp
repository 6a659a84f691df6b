// The TX2 text of the demo CT-e in each layout branch, its sections and rules, and the pre-send
// check of vehicles and ICMS groups, on the demo database, by a CT-e family made without the screen.
#include <algorithm>
#include <map>
#include <set>

#include "EdocFixture.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_CTeTX2SQL.h"
#include "host/U_FuncoesTexto.h"

namespace {

// Each test gets a fresh core and a CT-e object bound to it. Texto runs the generator for one CT-e
// and hands back the text as lines, and the static helpers read those lines: Cabecalho for the
// names in the header, Valor for the first value of a field, Conta and ContaCampo for repeated
// sections. Tests that need other data change the database first and generate afterwards.
class CTeTX2 : public EdocTest {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so the core and the CT-e object live wholly
    // inside the base's session.
    EdocTest::SetUp();
    nucleo = std::make_unique<TNucleoEDoc>(nullptr);
    cte = std::make_unique<TeDoc_CTe>(nullptr, nucleo.get());
    // Company 1's parameters are opened up front, because the generator runs with whatever row
    // Q_Parametros holds.
    Parametros(1);
  }
  void TearDown() override {
    // cte was built with a raw pointer to nucleo, so it has to go first; the other order would
    // leave it pointing at a destroyed core.
    cte.reset();
    nucleo.reset();
    EdocTest::TearDown();
  }
  // Closing and reopening makes the query read the row again. A test that updates
  // NORVA_NFE.PARAMETROS must call this afterwards, or the core keeps the old values.
  void Parametros(int empresa) {
    nucleo->Q_Parametros->Close();
    nucleo->Q_Parametros->ParamByName("codigo_empresa")->SetAsInteger(empresa);
    nucleo->Q_Parametros->Open();
  }
  // Besides returning the lines, this leaves the key of the generated CT-e in chave, so after
  // several calls chave belongs to the last one.
  std::vector<std::string> Texto(int id) {
    TCTe rec;
    rec.id_cte = id;
    cte->gerarTX2CTe(rec);
    chave = rec.chave_acesso;
    return rec.CTe;
  }
  // The field names of the header group, in order.
  static std::vector<std::string> Cabecalho(const std::vector<std::string>& t) {
    std::vector<std::string> nomes;
    // Index 0 is the opening incluirCTe line, so the names start at 1 and stop at the first
    // salvarCTe. A line without an equals sign is kept whole, since substr with npos takes
    // everything, and would show up as an unexpected name.
    for (size_t i = 1; i < t.size() && t[i] != "salvarCTe"; ++i) nomes.push_back(t[i].substr(0, t[i].find('=')));
    return nomes;
  }
  // Field names travel as the database gives unquoted aliases: in capitals.
  static std::string Valor(const std::vector<std::string>& t, const std::string& nome) {
    // The equals sign is part of the prefix, so asking for toma_3 cannot match a line of toma_36.
    // When a section repeats, the first group's value is returned, which the section tests use to
    // check which group comes first.
    const std::string n = AnsiUpperCase(nome) + "=";
    for (const std::string& l : t)
      if (l.rfind(n, 0) == 0) return l.substr(n.size());
    // A marker instead of an empty string keeps a field that was not written apart from one
    // written with no value.
    return "<ausente>";
  }
  // Whole lines are compared, so counting incluirInfNF does not also count incluirInfNFe.
  static int Conta(const std::vector<std::string>& t, const std::string& linha) {
    return static_cast<int>(std::count(t.begin(), t.end(), linha));
  }
  static int ContaCampo(const std::vector<std::string>& t, const std::string& nome, const std::string& valor) {
    return Conta(t, AnsiUpperCase(nome) + "=" + valor);
  }
  // The header names the table gives a value in a branch (200, 300, 400).
  static std::vector<std::string> DaTabela(int ramo) {
    std::vector<std::string> r;
    for (const auto& c : edoc::tx2cte::kCabecalho) {
      const char* v = c.v200;
      if (ramo >= 300 && c.v300) v = c.v300;
      if (ramo >= 400 && c.v400) v = c.v400;
      // The conversion to std::string makes this compare the characters; comparing the pointers
      // would not.
      if (std::string(v) != "NULL") r.push_back(c.alias);
    }
    return r;
  }
  // The core's own log box: there is no screen.
  std::vector<std::string> Log() const { return LogDe(nucleo->RichProgresso()); }
  // Declared before cte, so even plain member destruction, which runs in reverse, would release
  // cte first.
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_CTe> cte;
  std::string chave;
};

// What the demo CT-e's data leaves empty in each branch: the ICMS groups of the other CST, the
// other taker's fields when the taker is a party of the document, the groups of another CT-e
// type, the parties it does not have, the interstate share, and the hash without its setting.
const std::set<std::string> kSemDadosComuns = {
    "cst_613", "pRedBC_614", "vBC_615", "pICMS_616", "vICMS_617", "cst_618", "cst_619", "vBCSTRet_620",
    "vICMSSTRet_621", "pICMSSTRet_622", "cst_624", "pRedBC_625", "vBC_626", "pICMS_627", "vICMS_628", "cst_630",
    "pRedBCOutraUF_631", "vBCOutraUF_632", "pICMSOutraUF_633", "vICMSOutraUF_634", "indSN_635", "dhCont_602",
    "xJust_603", "chcte_452", "indAlteraToma_1412", "refNFe_454", "refCTe_463", "cnpj_456", "mod_457", "serie_458",
    "nro_460", "valor_461", "dEmi_462", "refCTeAnu_465", "chCTe_509", "dEmi_510", "chCTE_1414", "vBCUFFim_676",
    "pICMSUFFim_677", "pICMSInter_678", "pICMSInterPart_679", "vICMSUFFim_680", "vICMSUFIni_681", "pFCPUFFim_682",
    "vFCPUFFim_683", "idCSRT_475", "hashCSRT_476", "cpf_113", "cpf_200", "cpf_40", "xCpl_102", "xCpl_121",
    "xCpl_208", "xFant_116", "email_604", "email_608"};
// The shipper and receiver, which no demo CT-e has.
const std::set<std::string> kSemExpedidorRecebedor = {
    "cnpj_165", "cpf_166", "ie_167", "xNome_168", "fone_169", "xLgr_171", "nro_172", "xCpl_173", "xBairro_174",
    "cMun_175", "xMun_176", "CEP_177", "UF_178", "cpais_179", "xPais_180", "cnpj_182", "cpf_183", "ie_184",
    "xNome_185", "fone_186", "xLgr_188", "nro_189", "xCpl_190", "xBairro_191", "cMun_192", "xMun_193", "CEP_194",
    "UF_195", "cpais_196", "xPais_197"};
// Fields of a taker who is not a party of the document. They are expected for 1104 and skipped for
// the other two cases.
const std::set<std::string> kTomadorOutro = {"toma_38", "cnpj_39", "IE_41", "xNome_42", "xFant_43", "fone_44",
                                             "xlgr_46", "nro_47", "xcpl_48", "xBairro_49", "cMun_50", "xMun_51",
                                             "cep_52", "uf_53", "cPais_54", "xPais_55", "Email_601"};
// The pick-up place, also expected for 1104 alone among the cases below.
const std::set<std::string> kRetirada = {"cnpj_217", "xNome_219", "xLgr_220", "nro_221",
                                         "xBairro_223", "cMun_224", "xMun_225", "uf_226"};

// The expected header is worked out from the table: take the branch's fields, drop those the CT-e
// has no data for, and compare with the names really written. A field added to the table must
// therefore either be filled by the demo data or be entered in one of the sets above.
TEST_F(CTeTX2, EachBranchWritesEveryFieldOfItsTableThatTheCTeFills) {
  // The table as data: 210 fields, each named once.
  std::set<std::string> nomes;
  // insert reports false for a name already present, so each duplicate alias is named in its own
  // failure.
  for (const auto& c : edoc::tx2cte::kCabecalho) EXPECT_TRUE(nomes.insert(c.alias).second) << c.alias;
  EXPECT_EQ(edoc::tx2cte::kCamposCabecalho, 210u);

  // semDados holds what this one CT-e leaves empty on top of the common sets; an entry here for a
  // field that is written makes it appear as extra.
  const struct {
    int id, ramo;
    std::set<std::string> semDados;
  } casos[] = {
      // 204 (2.00): taken by another party, with a pick-up place; toma_36 stays empty.
      {1104, 200, {"toma_36", "cpf_40"}},
      // 205 (3.00): the consignee takes it.
      {1105, 300, {"lota_307", "dPrev_306", "CIOT_1001"}},
      // 201 (4.00): the sender takes it.
      {1101, 400, {}},
  };
  for (const auto& c : casos) {
    const std::vector<std::string> t = Texto(c.id);
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "incluirCTe");
    const std::vector<std::string> escritos = Cabecalho(t);
    std::vector<std::string> esperados;
    for (const std::string& n : DaTabela(c.ramo)) {
      if (kSemDadosComuns.count(n) || kSemExpedidorRecebedor.count(n) || c.semDados.count(n)) continue;
      // Besides the taker and pick-up groups, RefCTE_21 and chave_467 are filled in 1104 but not
      // in 1105 or 1101.
      if (c.id != 1104 && (kTomadorOutro.count(n) || kRetirada.count(n) || n == "RefCTE_21" || n == "chave_467"))
        continue;
      esperados.push_back(AnsiUpperCase(n));
    }
    // These two lists serve the failure message. The verdict is the vector comparison below, which
    // also covers order and repetition, so a failure with both lists empty means the names are
    // right but out of order or written twice.
    std::string faltam, sobram;
    for (const std::string& n : esperados)
      if (std::find(escritos.begin(), escritos.end(), n) == escritos.end()) faltam += n + " ";
    for (const std::string& n : escritos)
      if (std::find(esperados.begin(), esperados.end(), n) == esperados.end()) sobram += n + " ";
    EXPECT_EQ(escritos, esperados) << "CT-e " << c.id << " missing: " << faltam << " extra: " << sobram;
  }
}

TEST_F(CTeTX2, BranchDifferences) {
  // the sender 301, the taker of 201, with a billing address of its own (the demo gives it none)
  Exec("INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL) "
       "VALUES (7103, 301, 'cte@campos-gerais.coop.br', 'FA')");
  // 1101 is generated last on purpose: chave keeps the key of the latest call, and the key checks
  // further down are about 1101.
  const auto v2 = Texto(1104), v3 = Texto(1105), v4 = Texto(1101);
  EXPECT_EQ(Valor(v2, "versao_2"), "2.00");
  EXPECT_EQ(Valor(v3, "versao_2"), "3.00");
  EXPECT_EQ(Valor(v4, "versao_2"), "4.00");
  // The 2.00 text gives the issue time without an offset, the 4.00 text with -03:00.
  EXPECT_EQ(Valor(v2, "dhEmi_13"), "2026-12-15T10:00:00");
  EXPECT_EQ(Valor(v4, "dhEmi_13"), "2026-12-14T08:30:00-03:00");
  // The next checks follow fields that come and go: forpag_9 is in 2.00 but gone in 3.00,
  // indIEToma_1406 is in 3.00 but not in 4.00, and CRT_1573 is in 4.00 but not in 3.00.
  EXPECT_EQ(Valor(v2, "forpag_9"), "0");
  EXPECT_EQ(Valor(v3, "forpag_9"), "<ausente>");
  EXPECT_EQ(Valor(v3, "indIEToma_1406"), "1");
  EXPECT_EQ(Valor(v4, "indIEToma_1406"), "<ausente>");
  EXPECT_EQ(Valor(v4, "CRT_1573"), "3");
  EXPECT_EQ(Valor(v3, "CRT_1573"), "<ausente>");
  EXPECT_EQ(Valor(v2, "CIOT_1001"), "123456789012");
  EXPECT_EQ(Valor(v2, "cMun_224"), "4119905");
  EXPECT_EQ(Valor(v2, "toma_38"), "4");
  EXPECT_EQ(Valor(v2, "IE_41"), "ISENTO");
  EXPECT_EQ(Valor(v4, "toma_36"), "0");
  EXPECT_EQ(Valor(v4, "vTPrest_228"), "1500.00");
  EXPECT_EQ(Valor(v4, "pICMS_611"), "12.00");
  EXPECT_EQ(Valor(v4, "vICMS_612"), "180.00");
  EXPECT_EQ(chave, "41261244555666000181570010000002011000002016");
  // The identifier is the access key behind the letters CTe.
  EXPECT_EQ(Valor(v4, "id_3"), "CTe" + chave);
  // Every billing address of the sender, the taker of 201, in the order registered.
  std::string enderecos;
  // The expected list is read from the database instead of typed in, so it takes in the address
  // inserted above together with any the sender already had.
  auto cur = session->Execute(
      "SELECT EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301 AND TIPO_MAIL = 'FA' ORDER BY ID_ENTIDADE_EMAIL");
  while (cur->Next()) enderecos += (enderecos.empty() ? "" : ",") + cur->Get(0).text;
  // Without this, an empty query result would match an empty address line and the next check would
  // prove nothing.
  EXPECT_FALSE(enderecos.empty());
  EXPECT_EQ(v4.back(), "emaildestinatario=" + enderecos);
  EXPECT_EQ(v2.back(), "emaildestinatario=cte@valedoiguacu.com.br,financeiro@valedoiguacu.com.br");
  // The taker of 205 (the consignee 302) has a billing address; its indicator comes from it.
  EXPECT_EQ(v3.back(), "emaildestinatario=nfe@cooperativa-recebedora.com.br");
}

TEST_F(CTeTX2, HomologationNamesAndProductionNames) {
  const std::string h = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
  auto t = Texto(1101);
  // In the homologation environment the registered names of the parties give way to this fixed
  // sentence.
  for (const char* n : {"xNome_97", "xNome_115", "xNome_202"}) EXPECT_EQ(Valor(t, n), h) << n;
  EXPECT_EQ(Valor(t, "xNome_168"), "<ausente>") << "no shipper";
  // The demo CT-e has neither shipper nor receiver, so both are added here to see that their names
  // are replaced as well once they exist.
  Exec("UPDATE NORVA_FIS.CTE SET EXPEDIDOR_ID_ENTIDADE = 371, RECEBEDOR_ID_ENTIDADE = 302 WHERE ID_CTE = 1101");
  t = Texto(1101);
  EXPECT_EQ(Valor(t, "xNome_168"), h);
  EXPECT_EQ(Valor(t, "xNome_185"), h);
  // With environment 1 the same CT-e must carry the registered names again, the newly added
  // shipper's included.
  Exec("UPDATE NORVA_FIS.CTE SET TIPO_AMBIENTE = 1 WHERE ID_CTE = 1101");
  t = Texto(1101);
  EXPECT_EQ(Valor(t, "xNome_97"), "TRANSPORTES SERRA AZUL LTDA");
  EXPECT_EQ(Valor(t, "xNome_115"), "COOPERATIVA AGRÍCOLA CAMPOS GERAIS");
  EXPECT_EQ(Valor(t, "xNome_202"), "PORTO SECO ITAJAÍ ARMAZÉNS GERAIS");
  EXPECT_EQ(Valor(t, "xNome_168"), "AGROPECUÁRIA VALE DO IGUAÇU S.A.");
}

TEST_F(CTeTX2, SectionsOfTheTwoHundredLayout) {
  const auto t = Texto(1104);
  // Five vehicles give four groups, the traction unit first.
  EXPECT_EQ(Conta(t, "incluirveic"), 4);
  EXPECT_EQ(Conta(t, "incluirObsCont"), 0);
  // Valor returns the first match, so this and the tpVeic_339 check show that the traction unit's
  // group was written first, not merely that it exists.
  EXPECT_EQ(Valor(t, "placa_334"), "BAZ1A23");
  EXPECT_EQ(Valor(t, "tpVeic_339"), "1");
  EXPECT_EQ(Valor(t, "CNPJ_345"), "55666777000170");
  EXPECT_EQ(Valor(t, "RNTRC_346"), "01234567");
  EXPECT_EQ(Valor(t, "tpProp_350"), "2");
  EXPECT_EQ(Conta(t, "incluirmoto"), 2);
  EXPECT_EQ(Valor(t, "CPF_355"), "12345678909");
  // A model-55 row writes only the key and PIN; a model-01 row the paper invoice with its pick-up.
  EXPECT_EQ(Conta(t, "incluirInfNFe"), 1);
  EXPECT_EQ(Conta(t, "incluirInfNF"), 1);
  EXPECT_EQ(Valor(t, "pin_157"), "123456");
  EXPECT_EQ(Valor(t, "mod_605"), "01");
  EXPECT_EQ(Valor(t, "vNF_140"), "10000.00");
  EXPECT_EQ(Valor(t, "xMun_153"), "PONTA GROSSA");
  EXPECT_EQ(Conta(t, "incluirInfOutros"), 1);
  EXPECT_EQ(Valor(t, "descOutros_160"), "Outros");
  EXPECT_EQ(Conta(t, "incluirComp"), 2);
  EXPECT_EQ(Valor(t, "xNome_231"), "FRETE PESO RODO");
  EXPECT_EQ(Valor(t, "qCarga_276"), "15000.0000");
  EXPECT_EQ(Valor(t, "tpMed_275"), "PESO BRUTO");
  EXPECT_EQ(Conta(t, "incluirseg"), 1);
  EXPECT_EQ(Valor(t, "nAver_302"), "0001239901");
  EXPECT_EQ(Conta(t, "incluirvalePed"), 1);
  EXPECT_EQ(Valor(t, "CNPJForn_1002"), "04088208000165");
  // One emitter group of the previous documents, found by the key's tax number, holding its key.
  EXPECT_EQ(Conta(t, "incluiremiDocAnt"), 1);
  EXPECT_EQ(Conta(t, "incluiridDocAntEle"), 1);
  EXPECT_EQ(Valor(t, "CNPJ_284"), "22334455000186");
  EXPECT_EQ(Valor(t, "xNome_288"), "COOPERATIVA AGRÍCOLA CAMPOS GERAIS");
  EXPECT_EQ(Valor(t, "chCTe_1410"), "41261122334455000186570010000000771000000770");
  // Compares first occurrences. A missing first line sits at end() and gives false, but a missing
  // second line gives true, so the second name needs its own proof of presence: a count above, or
  // its turn as the first name in the next check, as with incluirinfQ.
  const auto ordem = [&](const std::string& a, const std::string& b) {
    return std::find(t.begin(), t.end(), a) < std::find(t.begin(), t.end(), b);
  };
  EXPECT_TRUE(ordem("incluirInfNFe", "incluirInfOutros"));
  EXPECT_TRUE(ordem("incluirInfOutros", "incluirComp"));
  EXPECT_TRUE(ordem("incluirComp", "incluirinfQ"));
  EXPECT_TRUE(ordem("incluirinfQ", "incluirseg"));
  EXPECT_TRUE(ordem("incluirseg", "incluiremiDocAnt"));
  // The closing line is used here, so the whole previous-documents group has to end before the
  // toll section starts.
  EXPECT_TRUE(ordem("salvaremiDocAnt", "incluirvalePed"));
  EXPECT_TRUE(ordem("incluirvalePed", "incluirveic"));
  EXPECT_TRUE(ordem("incluirveic", "incluirmoto"));
  // Stored without any batch header.
  EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 12) FROM NORVA_FIS.CTE WHERE ID_CTE = 1104"), "incluirCTe\r\n");
}

TEST_F(CTeTX2, LaterLayoutsCarryVehiclesAndDriversAsRemarks) {
  for (const char* versao : {"3.00", "4.00"}) {
    // The same CT-e is generated with nothing but its version changed, so any difference from the
    // 2.00 test comes from the layout branch.
    Exec(std::string("UPDATE NORVA_FIS.CTE SET VERSAO_MODAL = '") + versao + "' WHERE ID_CTE = 1104");
    const auto t = Texto(1104);
    EXPECT_EQ(Conta(t, "incluirveic"), 0) << versao;
    EXPECT_EQ(Conta(t, "incluirmoto"), 0) << versao;
    EXPECT_EQ(Conta(t, "incluirObsCont"), 6) << versao << ": four plates and two drivers";
    EXPECT_EQ(ContaCampo(t, "xCampo_89", "PLACA"), 4) << versao;
    EXPECT_EQ(ContaCampo(t, "xCampo_89", "MOTORISTA"), 2) << versao;
    EXPECT_EQ(ContaCampo(t, "xTexto_90", "MARCOS ANTÔNIO PEREIRA"), 1) << versao;
    EXPECT_EQ(Conta(t, "incluirseg"), 0) << versao << ": insurance only in 2.00";
    EXPECT_EQ(Conta(t, "incluirvalePed"), 0) << versao;
    EXPECT_EQ(Valor(t, "cnpj_145"), "<ausente>") << versao << ": the document's pick-up only in 2.00";
  }
}

TEST_F(CTeTX2, ComplementAndAnnulmentTypes) {
  // The complement row and its single component of 25 are what the complement section is built
  // from; the component gives the one incluircompComp group and the total 25.00.
  Exec("INSERT INTO NORVA_FIS.CTE_COMPLEMENTO (ID_CTE_COMPLEMENTO, ID_CTE, CHAVE_ACESSO) "
       "VALUES (1, 1101, '41261144555666000181570010000001981000001980')");
  Exec("INSERT INTO NORVA_FIS.CTE_COMPLEMENTO_COMPONENTE (ID_CTE_COMPLEMENTO_COMPONENTE, ID_CTE_COMPLEMENTO, NOME, VALOR) "
       "VALUES (1, 1, 'FRETE VALOR', 25)");
  Exec("UPDATE NORVA_FIS.CTE SET TIPO_CTE = 1, CHAVE_COMPLEMENTADA = '41261144555666000181570010000001981000001980' "
       "WHERE ID_CTE = 1101");
  auto t = Texto(1101);
  EXPECT_EQ(Conta(t, "incluirinfCTeComp"), 2) << "the complement and, in 4.00, the CT-e's own key";
  EXPECT_EQ(Conta(t, "incluircompComp"), 1);
  EXPECT_EQ(Valor(t, "vComp_472"), "25.00");
  // A complement leaves out the cargo, document and price component sections of an ordinary CT-e.
  for (const char* s : {"incluirInfNFe", "incluirInfNF", "incluirInfOutros", "incluirComp", "incluirinfQ"})
    EXPECT_EQ(Conta(t, s), 0) << s;
  // Type 2 drops the invoices, though 1104 has two of them, and keeps the other document and both
  // price components. Counts cannot be negative, so a sum of 0 means neither kind of invoice was
  // written.
  Exec("UPDATE NORVA_FIS.CTE SET TIPO_CTE = 2 WHERE ID_CTE = 1104");
  t = Texto(1104);
  EXPECT_EQ(Conta(t, "incluirInfNFe") + Conta(t, "incluirInfNF"), 0);
  EXPECT_EQ(Conta(t, "incluirInfOutros"), 1);
  EXPECT_EQ(Conta(t, "incluirComp"), 2);
}

TEST_F(CTeTX2, TechnicalResponsibleHashOnlyWhenAsked) {
  auto t = Texto(1101);
  EXPECT_EQ(Valor(t, "CNPJ_471"), "44555666000181");
  EXPECT_EQ(Valor(t, "idCSRT_475"), "<ausente>");
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1");
  // The switch was changed in the database after the query had been opened, so the parameters must
  // be read again.
  Parametros(1);
  // The secret reaches the generator through the environment. It is set just for this call and
  // removed straight after, so that later tests do not inherit it.
  setenv("NORVA_CSRT_RESP_TECNICO", "segredo-de-teste", 1);
  // The record is built by hand instead of through Texto because here it already carries the
  // access key before generation.
  TCTe rec;
  rec.id_cte = 1101;
  rec.chave_acesso = "41261244555666000181570010000002011000002016";
  cte->gerarTX2CTe(rec);
  unsetenv("NORVA_CSRT_RESP_TECNICO");
  EXPECT_EQ(Valor(rec.CTe, "idCSRT_475"), "01");
  // the CT-e's own key's, as the NF-e and the MDF-e: Base64, 28 characters, no further encoding
  const std::string propria = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.CTE WHERE ID_CTE = 1101");
  EXPECT_EQ(Valor(rec.CTe, "hashCSRT_476"), CalculaHashCSRT("segredo-de-teste", propria));
  // Base64 turns a 20-byte digest into 28 characters; encoding the result a second time would make
  // it longer.
  EXPECT_EQ(Valor(rec.CTe, "hashCSRT_476").size(), 28u);
}

TEST_F(CTeTX2, AnEmptyKeyIsRefused) {
  Exec("UPDATE NORVA_FIS.CTE SET CHAVE_ACESSO = NULL WHERE ID_CTE = 1101");
  TCTe rec;
  rec.id_cte = 1101;
  try {
    cte->gerarTX2CTe(rec);
    // Reached when nothing was thrown. FAIL returns from the test, so it does not fall into the
    // handler below.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!");
  }
}

TEST_F(CTeTX2, TakerWithoutBillingAddressIsLoggedInRed) {
  Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 301");
  const auto t = Texto(1101);
  // A missing address does not stop the text: the closing line is still written, with nothing
  // after the equals sign, and the problem is reported in the log.
  EXPECT_EQ(t.back(), "emaildestinatario=");
  const auto log = Log();
  // Fatal, since the next checks index the log up to 2.
  ASSERT_EQ(log.size(), 3u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], "red+bold: Email não enviado ao Remetente");
  EXPECT_EQ(log[2], "red+bold: Remetente: 301 - COOPERATIVA AGRÍCOLA CAMPOS GERAIS");
}

// ---- the pre-send check -----------------------------------------------------------------------

TEST_F(CTeTX2, StateCodes) {
  // Case does not matter and an empty state is accepted; a two-letter code that is not in the list
  // is refused.
  const struct {
    const char* uf;
    bool valida;
  } casos[] = {{"sp", true}, {"FN", true}, {"", true}, {"RO", true}, {"PM", false}, {"XX", false}};
  for (const auto& c : casos) EXPECT_EQ(TeDoc_CTe::validarUF(c.uf), c.valida) << c.uf;
}

TEST_F(CTeTX2, TagChecks) {
  // Each row is a change to the demo data, the verdict and the complete log. Capacity is tried on
  // both sides of its limit: 999999 has six digits and passes, 1234567 has seven and fails. A CT-e
  // with no vehicle logs a black line yet still counts as valid. Refusals start with an empty red
  // line before the errors.
  const struct {
    const char* alteracao;
    bool valida;
    std::vector<std::string> linhas;
  } casos[] = {
      {"UPDATE NORVA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 999999 WHERE ID_CTE = 1101", true, {}},
      {"UPDATE NORVA_FIS.CTE_VEICULO SET CAPACIDADE_KG = 1234567 WHERE ID_CTE_VEICULO = 7106",
       false,
       {"red+bold: ", "red+bold: ERRO TAG CTe 201.O campo Capacidade (KG) do Veículo BAZ1A23 ultrapassou 6 caracteres."}},
      {"UPDATE NORVA_FIS.CTE_VEICULO SET UF = 'PM', PROPRIETARIO_UF = 'XX' WHERE ID_CTE_VEICULO = 7107",
       false,
       {"red+bold: ", "red+bold: ERRO TAG CTe 201.O campo UF Placa do Veículo BAZ2B34 está incorreto.",
        "red+bold: ERRO TAG CTe 201.O campo UF do Proprietário do Veículo BAZ2B34 está incorreto."}},
      {"DELETE FROM NORVA_FIS.CTE_VEICULO WHERE ID_CTE = 1101",
       true,
       {"black: ERRO CTE: 201. É necessário informar um veículo."}},
      {"UPDATE NORVA_FIS.CTE SET ICMS_BASE_CALCULO = NULL, ICMS_VALOR = NULL WHERE ID_CTE = 1101",
       false,
       {"red+bold: ", "red+bold: ERRO TAG CTe 201.O campo Base de Cálculo ICMS deverá ser preenchido.",
        "red+bold: ERRO TAG CTe 201.O campo Valor Imposto ICMS deverá ser preenchido."}},
      {"UPDATE NORVA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = 1101",
       false,
       {"red+bold: ", "red+bold: ERRO TAG CTe 201.O campo Alíquota Redução ICMS deverá ser preenchido."}},
      {"UPDATE NORVA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 10 WHERE ID_CTE = 1101", true, {}},
      {"UPDATE NORVA_FIS.CTE SET ICMS_CST = '60', ICMS_ST_BASE_CALCULO = 100, ICMS_ST_VALOR = 12 WHERE ID_CTE = 1101",
       false,
       {"red+bold: ", "red+bold: ERRO TAG CTe 201.O campo Valor Imposto ICMS deverá ser preenchido."}},
  };
  for (const auto& c : casos) {
    // Each case starts from the untouched demo data. The checks in the loop are not fatal, so the
    // rollback is reached even when one of them fails.
    Exec("SAVEPOINT caso");
    Exec(c.alteracao);
    // The log box belongs to the core and keeps growing, so it is emptied to leave just this
    // case's lines.
    nucleo->RichProgresso()->Lines()->Clear();
    EXPECT_EQ(cte->validarTagsCTe("201", 1101), c.valida) << c.alteracao;
    EXPECT_EQ(Log(), c.linhas) << c.alteracao;
    Exec("ROLLBACK TO caso");
  }
}

TEST_F(CTeTX2, ParalysedServiceAndEventExtraction) {
  // The status code is the third field between the bars. The 539 row has 108 inside its message,
  // so a search through the whole answer would wrongly report a stopped service.
  const struct {
    const char* resposta;
    bool paralisado;
    const char* linha;
  } casos[] = {
      {"1|chave|108|Serviço Paralisado Momentaneamente (curto prazo)", true, "red+bold: SEFAZ: Serviço paralizado Momentaneamente"},
      {"1|chave|109|serviço paralisado sem previsão", true, "red+bold: SEFAZ: Serviço paralizado sem Previsão"},
      {"1|chave|539|Rejeição: Duplicidade de CT-e com diferença na Chave [108]", false, nullptr},
      {"1|chave|100|Autorizado o uso do CT-e", false, nullptr},
  };
  for (const auto& c : casos) {
    nucleo->RichProgresso()->Lines()->Clear();
    EXPECT_EQ(cte->verificarServicoParalisado(c.resposta), c.paralisado) << c.resposta;
    // A null line stands for an empty log: an ordinary answer must add nothing.
    EXPECT_EQ(Log(), c.linha ? std::vector<std::string>{c.linha} : std::vector<std::string>{}) << c.resposta;
  }
  std::string xml;
  EXPECT_TRUE(cte->extrairProcEventoCTe("<![CDATA[<procEventoCTe><x/></procEventoCTe>]]>", xml));
  EXPECT_EQ(xml, "<procEventoCTe><x/></procEventoCTe>");
  // xml still holds the event from the call above, so the empty result proves that a failed
  // extraction clears it instead of leaving the old event behind.
  EXPECT_FALSE(cte->extrairProcEventoCTe("<![CDATA[<procEventoCTe><x/>", xml));
  EXPECT_EQ(xml, "") << "no closing tag: nothing to store";
}

TEST_F(CTeTX2, OutsideSystemFlagOfTheCategory) {
  EXPECT_EQ(cte->documentoEmitidoForaSistemaCTe(1101), 0);
  Exec("UPDATE NORVA_FIS.CTE SET ID_CATEGORIA_CTE = 2 WHERE ID_CTE = 1101");
  EXPECT_EQ(cte->documentoEmitidoForaSistemaCTe(1101), 1);
  // With no category at all the answer falls back to 0, the same as for a category without the
  // flag.
  Exec("UPDATE NORVA_FIS.CTE SET ID_CATEGORIA_CTE = NULL WHERE ID_CTE = 1101");
  EXPECT_EQ(cte->documentoEmitidoForaSistemaCTe(1101), 0);
}

}  // namespace
