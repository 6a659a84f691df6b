// The TX2 text of one manifest, built from the demo manifest 2 (company 1) changed case by case:
// field formats, the groups the technical notes switch on, and the order of the group markers.
#include <algorithm>

#include "EdocFixture.h"
#include "edoc/U_eDoc_MDFe.h"
#include "host/U_FuncoesTexto.h"

namespace {

// The tests change the manifest's rows through SQL, have gerarTX2MDFe build the text again and
// look at single lines or at the order of lines. Gera is the usual path: it builds the text, keeps
// the access key in chave and returns the lines. A data line reads NAME=value and a group marker
// has no equals sign, which the lookups and the marker lists depend on. Changes add up within a
// test, so a later text also shows what earlier statements left in the tables.
class TX2MDFe : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    Entrega({2});
    CriaTela(true);
    Configura(tela->TabSheetMDFe);
    tela->lblAmbiente->SetCaption("2 - Homologação");
  }
  // Builds with batch number 77 into a fresh record, so no line of an earlier text remains. Each
  // call replaces chave, so a comparison with the key must use the latest text. With the default
  // last argument the text is also stored in ARQUIVO_TX2.
  std::vector<std::string> Gera(int id = 2) {
    TMDFe rec;
    rec.id_mdfe = id;
    tela->MDFe->gerarTX2MDFe(rec, 77);
    chave = rec.chave_acesso;
    return rec.MDFe;
  }
  // The value of `campo` in the text ("<ausente>" when no line carries it). Field names come as
  // the database gives unquoted aliases: upper case.
  static std::string Valor(const std::vector<std::string>& tx2, const std::string& campo) {
    // The equals sign ends the name, so a shorter name cannot match the start of a longer one.
    // Only upper case names are found: "versao_2" finds VERSAO_2=, but a line written as idLote=77
    // would be reported absent.
    const std::string nome = AnsiUpperCase(campo) + "=";
    // The first match wins, so for a repeated group this is the value of its first occurrence. A
    // line with nothing after the equals sign gives "", which differs from "<ausente>".
    for (const std::string& l : tx2)
      if (l.rfind(nome, 0) == 0) return l.substr(nome.size());
    return "<ausente>";
  }
  // Compares the whole line with its case; the markers are written in mixed case in some groups
  // and in upper case in others.
  static bool Tem(const std::vector<std::string>& tx2, const std::string& linha) {
    return std::find(tx2.begin(), tx2.end(), linha) != tx2.end();
  }
  std::string chave;
};

TEST_F(TX2MDFe, HeaderFieldFormats) {
  // One column assignment, the field to read and the value expected. The weight is expected with
  // four decimals and 0.0001 added, so 12.5 gives 12.5001; money has two decimals. Postal codes
  // and the CNPJ lose their punctuation, 410690 is filled to seven digits as 0410690, and cargo
  // type 5 becomes 05. Carrier type NS and a CT-e count of 0 write no line.
  struct Caso {
    const char* alteracao;
    const char* campo;
    const char* esperado;
  } casos[] = {
      {"TOTAL_PESO_BRUTO_CARGA = 12.5", "qCarga_75", "12.5001"},
      {"TOTAL_PESO_BRUTO_CARGA = 37000", "qCarga_75", "37000.0001"},
      {"TOTAL_VALOR_MERCADORIA_TRANSP = 1234.5", "vCarga_73", "1234.50"},
      {"TOTAL_VALOR_MERCADORIA_TRANSP = 0.07", "vCarga_73", "0.07"},
      {"TIPO_TRANSPORTADOR = 'ETC'", "tpTransp_20", "1"},
      {"TIPO_TRANSPORTADOR = 'TAC'", "tpTransp_20", "2"},
      {"TIPO_TRANSPORTADOR = 'CTC'", "tpTransp_20", "3"},
      {"TIPO_TRANSPORTADOR = 'NS'", "tpTransp_20", "<ausente>"},
      {"TOTAL_QUANTIDADE_CTE = 0", "qCTe_69", "<ausente>"},
      {"TOTAL_QUANTIDADE_CTE = 3", "qCTe_69", "3"},
      {"TIPO_CARGA = 5", "tpCarga_200", "05"},
      {"CEP_INICIAL = '80010-000'", "CEP_204", "80010000"},
      {"EMITENTE_CEP = '81290-000'", "CEP_37", "81290000"},
      {"EMITENTE_CNPJ = '44.555.666/0001-81'", "CNPJ_26", "44555666000181"},
      {"EMITENTE_MUNICIPIO_CODIGO = 410690", "cMun_35", "0410690"},
      {"EMITENTE_UF_CODIGO_IBGE = 41", "cUF_5", "41"},
  };
  for (const Caso& c : casos) {
    // The assignment is placed in the UPDATE as it stands and is not undone, so each case starts
    // from the row left by the one before.
    Exec(std::string("UPDATE NORVA_FIS.MDFE SET ") + c.alteracao + " WHERE ID_MDFE = 2");
    EXPECT_EQ(Valor(Gera(), c.campo), c.esperado) << c.alteracao;
  }
  const auto tx2 = Gera();
  EXPECT_EQ(Valor(tx2, "cMDF_11"), "00000002");
  // The key has 44 digits: 35 come before the numeric code, the code takes the next eight, and the
  // last one is the check digit.
  EXPECT_EQ(chave.substr(35, 8), "00000002") << "the key's numeric code is the cMDF";
  EXPECT_EQ(Valor(tx2, "versao_2"), "3.00");
  EXPECT_EQ(Valor(tx2, "id_3"), "MDFe" + chave);
  EXPECT_EQ(chave.size(), 44u);
  // Finding no character outside 0 to 9 means digits only. A missing line would fail here, since
  // "<ausente>" has other characters.
  EXPECT_EQ(Valor(tx2, "NCM_203").find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(Valor(tx2, "ID_MDFE"), "<ausente>") << "the key column writes no line";
}

TEST_F(TX2MDFe, EmissionDateCarriesTheSessionTimeZone) {
  Exec("UPDATE NORVA_FIS.MDFE SET DATA_EMISSAO = TO_DATE('05/03/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS') WHERE ID_MDFE = 2");
  for (const char* zona : {"-03:00", "-04:00", "+00:00"}) {
    // The column is a DATE and holds no zone. The session's zone is appended and the hour is not
    // converted: 14:07:09 stays the same in all three cases.
    Exec(std::string("ALTER SESSION SET TIME_ZONE = '") + zona + "'");
    EXPECT_EQ(Valor(Gera(), "dhEmi_14"), std::string("2026-03-05T14:07:09") + zona);
  }
}

TEST_F(TX2MDFe, SectionsInTheirOrderWithTheBatchNumber) {
  // The manifest's own loading places are removed, so the two rows inserted next, both for
  // municipality 4119905, are the only ones and must give a single group.
  Exec("DELETE FROM NORVA_FIS.MDFE_LOCAL_CARREGAMENTO WHERE ID_MDFE = 2");
  Exec("INSERT INTO NORVA_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, MUNICIPIO_ID, "
       "MUNICIPIO_CODIGO_IBGE, MUNICIPIO_NOME) VALUES (901, 2, 3, 4119905, 'PONTA GROSSA')");
  Exec("INSERT INTO NORVA_FIS.MDFE_LOCAL_CARREGAMENTO (ID_MDFE_LOCAL_CARREGAMENTO, ID_MDFE, MUNICIPIO_ID, "
       "MUNICIPIO_CODIGO_IBGE, MUNICIPIO_NOME) VALUES (902, 2, 3, 4119905, 'PONTA GROSSA')");
  Exec("INSERT INTO NORVA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF, UF_CODIGO) VALUES (901, 2, 'PR', 41)");
  Exec("INSERT INTO NORVA_FIS.MDFE_LACRE (ID_MDFE_LACRE, ID_MDFE, LACRE) VALUES (901, 2, 'L-1')");
  // A second vehicle on the manifest brings in the veicReboque group expected below.
  Exec("UPDATE NORVA_FIS.MDFE SET VEICULO2_CODIGO = 12, VEICULO2_PLACA = 'BAZ2B34', VEICULO2_UF = 'PR', "
       "VEICULO2_TIPO_CARROCERIA = '02' WHERE ID_MDFE = 2");
  const auto tx2 = Gera();
  std::vector<std::string> marcas;
  // Markers are the lines without an equals sign, so this list keeps the order and nesting of the
  // groups and drops their fields.
  for (const std::string& l : tx2)
    if (l.find('=') == std::string::npos) marcas.push_back(l);
  EXPECT_EQ(marcas, (std::vector<std::string>{
                        "incluirenviMDFe", "salvarenviMDFe", "incluirinfMunCarrega", "salvarinfMunCarrega",
                        "incluirinfPercurso", "salvarinfPercurso", "incluirinfMunDescarga", "incluirinfCTe",
                        "salvarinfCTe", "salvarinfMunDescarga", "incluirlacres", "salvarlacres", "incluirRodo",
                        "salvarRodo", "incluircondutor", "salvarcondutor", "incluirveicReboque", "salvarveicReboque",
                        "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE", "incluirseg", "INCLUIRNAVER", "SALVARNAVER",
                        "salvarseg"}))
      << testing::PrintToString(tx2);
  EXPECT_EQ(tx2[1], "idLote=77");
  EXPECT_EQ(tx2[2], "versao=3.00");
  EXPECT_EQ(Valor(tx2, "cMunCarrega_21"), "4119905") << "one group per municipality";
  EXPECT_EQ(Valor(tx2, "cMunDescarga_46"), "4208203");
  EXPECT_EQ(Valor(tx2, "xMunDescarga_47"), "ITAJAÍ");
  EXPECT_EQ(Valor(tx2, "placa_rodo_17"), "BAZ2B34");
  EXPECT_EQ(Valor(tx2, "RNTRC_rodo_2"), "45678912");
  EXPECT_EQ(Valor(tx2, "CPF_rodo_14"), "23456789173");
  // The marker has 15 characters, and CR LF makes 17, so the comparison covers the stored line
  // ending too.
  EXPECT_EQ(Scalar("SELECT SUBSTR(ARQUIVO_TX2, 1, 17) FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "incluirenviMDFe\r\n");
}

// Each unloading municipality lists its documents kind by kind (CT-e, CT, NF-e, NF), only the
// kinds it has; a text built inside a batch is the text built alone.
TEST_F(TX2MDFe, DocumentsOfEachKindPerUnloadingMunicipality) {
  // Type 2 is expected as a CT, 3 as an NF-e and 4 as an NF. City 4 comes out as 4208203, where
  // the demo's CT-e already is, and city 5 as 4314902. The NF in city 5 is inserted first but
  // belongs to the last group, so the text cannot simply follow the order of insertion.
  const struct {
    int id, tipo, cidade;
    const char* chave;
  } documentos[] = {{901, 4, 5, nullptr}, {902, 3, 4, "41261222334455000186550010000310011200310018"},
                    {903, 2, 4, nullptr}};
  // A null key has to become the SQL word NULL without quotes; a given key is quoted.
  for (const auto& d : documentos)
    Exec("INSERT INTO NORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, CHAVE_ACESSO, "
         "NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO, VALOR_TOTAL_CARGA, MUNICIPIO_DESCARREGAMENTO_ID, EMITENTE_CNPJ) "
         "VALUES (" + std::to_string(d.id) + ", 2, " + std::to_string(d.tipo) + ", " +
         (d.chave ? "'" + std::string(d.chave) + "'" : std::string("NULL")) + ", " + std::to_string(d.id) +
         ", 1, TO_DATE('05/03/2026', 'DD/MM/YYYY'), 1500.5, " + std::to_string(d.cidade) + ", '22.334.455/0001-86')");
  const auto tx2 = Gera();
  std::vector<std::string> descarga;
  bool dentro = false;
  for (const std::string& l : tx2) {
    if (l == "incluirinfMunDescarga") dentro = true;
    // Outside the unloading section nothing is collected. Inside it the markers and the
    // municipality code are kept, so that each document can be tied to its city.
    if (dentro && (l.rfind("incluir", 0) == 0 || l.rfind("salvar", 0) == 0 || l.rfind("CMUNDESCARGA_46=", 0) == 0))
      descarga.push_back(l);
    // The exit comes after the line has been collected, which is why the expected list ends with
    // incluirRodo.
    if (l == "incluirRodo") break;
  }
  EXPECT_EQ(descarga, (std::vector<std::string>{"incluirinfMunDescarga", "CMUNDESCARGA_46=4208203", "incluirinfCTe",
                                                "salvarinfCTe", "incluirinfCT", "salvarinfCT", "incluirinfNFe",
                                                "salvarinfNFe", "salvarinfMunDescarga", "incluirinfMunDescarga",
                                                "CMUNDESCARGA_46=4314902", "incluirinfNF", "salvarinfNF",
                                                "salvarinfMunDescarga", "incluirRodo"}))
      << testing::PrintToString(tx2);
  EXPECT_EQ(Valor(tx2, "nCT_52"), "903");
  EXPECT_EQ(Valor(tx2, "chNFe_58"), "41261222334455000186550010000310011200310018");
  EXPECT_EQ(Valor(tx2, "nNF_63"), "901");
  EXPECT_EQ(Valor(tx2, "vNF_66"), "1500.50");

  std::vector<std::string> noLote;
  {
    // The batch lasts until the end of this block, so both texts inside are built under it, while
    // tx2 was built before it began.
    TNucleoEDoc::LoteTX2 lote(*tela->Nucleo);
    noLote = Gera();
    EXPECT_EQ(Gera(), noLote) << "the batch's second text reads the notes kept by the first";
  }
  // Compared with the text built alone, since two texts of one batch could agree with each other
  // and still differ from it.
  EXPECT_EQ(noLote, tx2);
}

// A send builds every text first and stores them together: built without storing, the column
// stays as it was; the batch's store writes each text, lines ended by CR LF.
TEST_F(TX2MDFe, TextsOfABatchAreStoredTogether) {
  TMDFe rec;
  rec.id_mdfe = 2;
  // The last argument turns the storing off; the lines stay in rec for gravarTX2MDFe.
  tela->MDFe->gerarTX2MDFe(rec, 78, false);
  ASSERT_FALSE(rec.MDFe.empty());
  EXPECT_EQ(Scalar("SELECT ARQUIVO_TX2 FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "");
  TMDFe ausente;  // a manifest that is not there writes nothing and stops nothing
  ausente.id_mdfe = 99999;
  ausente.MDFe = {"incluirenviMDFe"};
  // The absent manifest stands first, so the stored text of manifest 2 shows that the writing went
  // on after it.
  tela->MDFe->gravarTX2MDFe(std::vector<TMDFe>{ausente, rec});
  std::string texto;
  // The last line gets its CR LF as well, so the stored text ends with a line break.
  for (const std::string& l : rec.MDFe) texto += l + "\r\n";
  EXPECT_EQ(Scalar("SELECT ARQUIVO_TX2 FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), texto);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE = 99999"), "0");
}

TEST_F(TX2MDFe, CiotTollVoucherAndContractingPartyGroups) {
  // 2022.001 is in force in homologation from 01/02/2023; the server's date is later.
  Exec("UPDATE NORVA_FIS.MDFE_CONTRATANTE SET VALOR_GLOBAL_CONTRATO = 1234.5 WHERE ID_MDFE = 2");
  auto tx2 = Gera();
  EXPECT_EQ(Valor(tx2, "NroContrato_219"), "CT-2024-2");
  EXPECT_EQ(Valor(tx2, "vContratoGlobal_220"), "1234.50");
  EXPECT_EQ(Valor(tx2, "CNPJ_rodo_173"), "22334455000186");

  // Moving the start 30 days ahead puts the note out of force for the rest of this test. The
  // contracting party group stays and only its two contract fields go.
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = SYSDATE + 30 WHERE CODIGO_TECNICO = '2022.001'");
  tx2 = Gera();
  EXPECT_TRUE(Tem(tx2, "INCLUIRINFCONTRATANTE"));
  EXPECT_EQ(Valor(tx2, "NroContrato_219"), "<ausente>");
  EXPECT_EQ(Valor(tx2, "vContratoGlobal_220"), "<ausente>");

  Exec("INSERT INTO NORVA_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, CNPJ_RESPONSAVEL_CIOT, REGISTRO_CIOT) "
       "VALUES (901, 2, '22334455000186', '12345')");
  Exec("INSERT INTO NORVA_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, CNPJ_RESPONSAVEL_CIOT, REGISTRO_CIOT) "
       "VALUES (902, 2, NULL, '99999')");
  tx2 = Gera();
  // The stored 12345 is filled with zeros on the left to twelve digits.
  EXPECT_EQ(Valor(tx2, "CIOT_rodo_3"), "000000012345");
  EXPECT_EQ(std::count(tx2.begin(), tx2.end(), "INCLUIRINFCIOT"), 1) << "a CIOT without its CNPJ writes nothing";
  EXPECT_FALSE(Tem(tx2, "INCLUIRINFCONTRATANTE")) << "a CIOT leaves out the contracting party";

  // The CIOT rows must go first, because they alone would keep the contracting party out and hide
  // the effect of the toll voucher.
  Exec("DELETE FROM NORVA_FIS.MDFE_CIOT WHERE ID_MDFE = 2");
  Exec("INSERT INTO NORVA_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, VALE_PEDAGIO_FORNECEDOR_CNPJ, "
       "VALE_PEDAGIO_RESPONSAVEL_CNPJ, VALE_PEDAGIO_NUM_COMPROVANTE, VALOR, TIPO, COMBINACAO_VEICULAR) "
       "VALUES (901, 2, '04088208000165', '22334455000186', '77', 12.4, 1, 5)");
  tx2 = Gera();
  EXPECT_FALSE(Tem(tx2, "INCLUIRINFCONTRATANTE")) << "a toll voucher leaves out the contracting party";
  EXPECT_EQ(Valor(tx2, "vValePed_rodo_71"), "12.40");
  EXPECT_EQ(Valor(tx2, "tpValePed_rodo_212"), "1");
  EXPECT_EQ(Valor(tx2, "CATEGCOMBVEIC_RODO_213"), "05");

  // With 2021.001 out of force as well, the voucher's type and the vehicle combination category
  // are no longer written.
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = SYSDATE + 30 WHERE CODIGO_TECNICO = '2021.001'");
  tx2 = Gera();
  EXPECT_EQ(Valor(tx2, "tpValePed_rodo_212"), "<ausente>");
  EXPECT_EQ(Valor(tx2, "CATEGCOMBVEIC_RODO_213"), "<ausente>");
}

TEST_F(TX2MDFe, InsuranceResponsibleAndEndorsements) {
  // Stored 4 and 5 are written as 1 and 2, while stored 1 and 2 are written unchanged.
  struct Caso {
    int armazenado;
    const char* escrito;
  } casos[] = {{4, "1"}, {5, "2"}, {1, "1"}, {2, "2"}};
  for (const Caso& c : casos) {
    Exec("UPDATE NORVA_FIS.MDFE_SEGURO SET RESPONSAVEL_SEGURO = " + std::to_string(c.armazenado) + " WHERE ID_MDFE = 2");
    EXPECT_EQ(Valor(Gera(), "respSeg_153"), c.escrito) << c.armazenado;
  }
  // Only the endorsement numbers are blanked, so the insurance group must remain, without any
  // endorsement group in it.
  Exec("UPDATE NORVA_FIS.MDFE_SEGURO_AVERBACAO SET NUMERO_AVERBACAO = '   ' WHERE ID_MDFE_SEGURO = 2");
  const auto tx2 = Gera();
  EXPECT_TRUE(Tem(tx2, "incluirseg"));
  EXPECT_TRUE(Tem(tx2, "salvarseg"));
  EXPECT_FALSE(Tem(tx2, "INCLUIRNAVER")) << "blank endorsement numbers are skipped";
}

TEST_F(TX2MDFe, FreightPaymentByTheNotesInForce) {
  Exec("UPDATE NORVA_VEN.ENTIDADE SET TIPO_PESSOA = 'J' WHERE ID_ENTIDADE = 302");
  // A PIX key and bank data are stored side by side, so one row serves both halves of the test:
  // which of them is written depends on the notes in force.
  Exec("INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_FRETE (ID_MDFE_PAGAMENTO_FRETE, ID_MDFE, ID_RESPONSAVEL_PAGAMENTO, "
       "TIPO_PAGAMENTO, VALOR_CONTRATO, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CHAVE_PIX, VALOR_ADIANTAMENTO, "
       "TRANSPORTE_ALTO_DESEMPENHO, PERMITE_ANTECIPAR_ADIANTAMENTO, ANTECIPACAO_PARCELA) "
       "VALUES (901, 2, 302, 1, 5000, '1', '1234', '5', 'pix@serraazul.com.br', 1000, 1, 1, NULL)");
  Exec("INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE, "
       "TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO) VALUES (901, 901, 4, 5000, 'FRETE')");
  Exec("INSERT INTO NORVA_FIS.MDFE_COMPONENTES_PAG_FRETE (ID_MDFE_COMPONENTES_PAG, ID_MDFE_PAGAMENTO_FRETE, "
       "TIPO_COMPONENTE, VALOR_COMPONENTE, DESCRICAO) VALUES (902, 901, 7, 1, 'DESCONHECIDO')");
  // The February instalment goes in first and has the higher id; the text must still number
  // January as 001.
  Exec("INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, "
       "DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (902, 901, TO_DATE('10/02/2026', 'DD/MM/YYYY'), 2500)");
  Exec("INSERT INTO NORVA_FIS.MDFE_PAGAMENTO_PRAZO (ID_MDFE_PAGAMENTO_PRAZO, ID_MDFE_PAGAMENTO_FRETE, "
       "DATA_VENCIMENTO, VALOR_CONTRATO) VALUES (901, 901, TO_DATE('10/01/2026', 'DD/MM/YYYY'), 2500)");
  auto tx2 = Gera();
  EXPECT_EQ(Valor(tx2, "CNPJ_187"), "99887766000105");
  EXPECT_EQ(Valor(tx2, "vContrato_189"), "5000.00");
  EXPECT_EQ(Valor(tx2, "PIX_215"), "pix@serraazul.com.br");
  EXPECT_EQ(Valor(tx2, "codBanco_191"), "<ausente>") << "PIX in force: no bank";
  EXPECT_EQ(Valor(tx2, "indAltoDesemp_214"), "1");
  EXPECT_EQ(Valor(tx2, "vAdiant_216"), "1000.00");
  EXPECT_EQ(Valor(tx2, "indAntecipaAdiant_217"), "1");
  // ANTECIPACAO_PARCELA was stored as NULL and is written as 0.
  EXPECT_EQ(Valor(tx2, "tpAntecip_218"), "0");
  EXPECT_EQ(std::count(tx2.begin(), tx2.end(), "incluirComp"), 1) << "unknown component types are left out";
  EXPECT_EQ(Valor(tx2, "tpComp_194"), "04");
  std::vector<std::string> parcelas;
  // Comparing i + 1 with the size keeps the next line within range and also holds for an empty
  // text, where size() - 1 would wrap around. Joining the two lines requires the due date to come
  // directly after its number.
  for (size_t i = 0; i + 1 < tx2.size(); ++i)
    if (tx2[i].rfind("NPARCELA_197=", 0) == 0) parcelas.push_back(tx2[i] + " " + tx2[i + 1]);
  EXPECT_EQ(parcelas, (std::vector<std::string>{"NPARCELA_197=001 DVENC_198=2026-01-10",
                                                "NPARCELA_197=002 DVENC_198=2026-02-10"}));

  // Without a WHERE clause this puts all the notes in the table out of force at once.
  Exec("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = SYSDATE + 30");
  tx2 = Gera();
  EXPECT_EQ(Valor(tx2, "codBanco_191"), "001") << "before 2021.001 the bank stays beside a PIX key";
  // Agency 1234 and its digit 5 are joined, and bank 1 above is filled to three digits.
  EXPECT_EQ(Valor(tx2, "codAgencia_192"), "12345");
  EXPECT_EQ(Valor(tx2, "PIX_215"), "<ausente>");
  EXPECT_EQ(Valor(tx2, "vAdiant_216"), "<ausente>");
  EXPECT_EQ(Valor(tx2, "tpAntecip_218"), "<ausente>");
}

TEST_F(TX2MDFe, TechnicalNoteInForce) {
  // A note counts when its start is later than 01/01/2021 00:00:00 and has been reached. Midnight
  // of that day itself gives false and one second later gives true; today's midnight has passed,
  // and SYSDATE + 1 has not come yet.
  struct Caso {
    const char* data;
    bool vigente;
  } casos[] = {{"TO_DATE('01/01/2021', 'DD/MM/YYYY')", false},
               {"TO_DATE('01/01/2021 00:00:01', 'DD/MM/YYYY HH24:MI:SS')", true},
               {"TRUNC(SYSDATE)", true},
               {"SYSDATE + 1", false},
               {"TO_DATE('31/12/2020', 'DD/MM/YYYY')", false}};
  for (const Caso& c : casos) {
    Exec(std::string("UPDATE NORVA_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = ") + c.data +
         " WHERE CODIGO_TECNICO = '2021.001'");
    // Both calls read the same row and must agree in every case.
    EXPECT_EQ(tela->MDFe->notaTecnicaVigente("2021.001", 1.01, 2), c.vigente) << c.data;
    EXPECT_EQ(tela->MDFe->notaTecnica2021001Vigente(2), c.vigente) << c.data;
  }
  EXPECT_FALSE(tela->MDFe->notaTecnicaVigente("2021.001", 1.01, 99999)) << "an unknown manifest: 01/01/2021";
  EXPECT_FALSE(tela->MDFe->notaTecnicaVigente("1999.001", 1, 2)) << "an unknown note";
}

TEST_F(TX2MDFe, TheFamilyWritesTheSameTextWithoutTheScreen) {
  // The screen's text with no environment on its label, then the text of an MDF-e family made
  // without any screen, over its own core, for the same manifest.
  tela->lblAmbiente->SetCaption("");
  // This is the last call to Gera here, so chave still holds the screen's key when it is compared
  // at the end.
  const std::vector<std::string> daTela = Gera();
  ASSERT_FALSE(daTela.empty());
  // The view is declared before the core and the family that receive its address, so it is
  // destroyed after them.
  VistaDados vista;
  TNucleoEDoc nucleo(nullptr, &vista);
  TeDoc_MDFe familia(nullptr, &nucleo, &vista);
  familia.Q_MDFe->Open();
  ASSERT_FALSE(familia.Q_MDFe->IsEmpty()) << "manifest 2 is listed under key 16";
  // The view is pointed at the opened query before the core is configured and the text is built.
  vista.dados = familia.Q_MDFe;
  nucleo.configurarParametrosEDoc(Null());
  TMDFe rec;
  rec.id_mdfe = 2;
  // The batch number must be the 77 that Gera uses, because it is written in the text and the two
  // texts are compared line by line.
  familia.gerarTX2MDFe(rec, 77);
  EXPECT_EQ(rec.MDFe, daTela);
  EXPECT_EQ(rec.chave_acesso, chave);
}

}  // namespace

TEST_F(TX2MDFe, TheTechnicalResponsiblesHashIsTheManifestsOwn) {
  // The absence is checked before the switch is turned on, so the line found later can only come
  // from the changes that follow.
  EXPECT_EQ(Valor(Gera(), "hashCSRT_184"), "<ausente>");
  Exec("UPDATE NORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1");
  // The parameters are loaded again so that the flag just changed in the table reaches the core.
  tela->Nucleo->configurarParametrosEDoc(Null());
  // The variable belongs to the whole process, so it is removed as soon as the text is built and
  // before the checks, and cannot reach another test.
  setenv("NORVA_CSRT_RESP_TECNICO", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", 1);
  const auto t = Gera();
  unsetenv("NORVA_CSRT_RESP_TECNICO");
  EXPECT_EQ(Valor(t, "idCSRT_183"), "01");
  EXPECT_EQ(Valor(t, "hashCSRT_184"), CalculaHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave));
  // A SHA-1 digest has 20 bytes, and Base64 turns them into 28 characters, padding included.
  EXPECT_EQ(Valor(t, "hashCSRT_184").size(), 28u);
}
