/*
 * Describes the sections of the TX2 text as data and turns them into SQL. Each section holds its
 * fields, as pairs of layout alias and Oracle expression, with a key and the FROM part. Sql builds
 * the statement and Linhas the list of lines to write; both go through the same column choice, so
 * a line's index fits the statement's columns. Sections are built at first use and kept, and
 * LinhasDaSecao finds them again by name. The expressions carry the tax and layout rules, and the
 * caller has to bind every parameter they mention.
 */
#include "U_eDoc_NFeTX2Campos.h"

#include <algorithm>
#include <cctype>

#include "host/U_FuncoesTexto.h"
#include "U_eDocTexto.h"

namespace edoc::tx2nfe {

namespace {

// Money and quantities as the layout writes them: a point, fixed decimals, no grouping (the
// model's '.' is a point whatever the session's decimal character).
std::string Dec(const std::string& e, int casas) {
  // Two decimals give the mask FM999999999990.00: 1234.5 becomes 1234.50 and 0.5 becomes 0.50.
  // Null becomes 0.00, so a field that should be absent when its column is null needs a CASE
  // around this call. Oracle prints # signs for a number with more than twelve digits before the
  // point.
  const std::string mascara = casas == 0 ? "FM999999999999990" : "FM999999999990." + std::string(casas, '0');
  return "TO_CHAR(NVL(" + e + ", 0), '" + mascara + "')";
}
std::string Dec2(const std::string& e) { return Dec(e, 2); }
// Gives 2024-05-02T13:05:00-03:00 in a session at -03:00. The offset is that of the database
// session, not one stored with the date, so the session's time zone has to be right.
std::string DataHora(const std::string& e) {
  return "REPLACE(TO_CHAR(" + e + ", 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE";
}
// The registration number when it has `n` characters (a CNPJ keeps the letters of the
// alphanumeric form).
std::string Documento(const std::string& e, int n) {
  // Called with 14 and with 11 for a pair of fields, so that at most one of the two gets a value.
  // A number of any other length leaves both null.
  const std::string doc = edoc::SemMascaraCnpjSql(e);
  return "CASE WHEN LENGTH(" + doc + ") = " + std::to_string(n) + " THEN " + doc + " END";
}
// More than a value: Colunas compares expressions with this text and leaves such fields out of
// both statement and lines. Write a field with no source through it, not as some other form of
// null.
const std::string kNulo = "NULL";

// NT 2020.006 version `versao` in force for the invoice being written.
std::string Vigente(const std::string& versao) {
  // A version without a date falls back to SYSDATE + 36500, about a hundred years ahead, and so
  // counts as not in force. `versao` enters the SQL as a number, and the statement then needs
  // :EMPRESA, :MODELO_DOC and :AMBIENTE.
  return "NVL(NORVA_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, :MODELO_DOC, " + versao +
         ", :AMBIENTE), SYSDATE + 36500) <= SYSDATE";
}

// Nulls for the fields of a section that the invoice model does not hold.
void Nulos(std::vector<Campo>& c, std::initializer_list<const char*> aliases) {
  // The aliases stay listed, which keeps the layout's order visible, but they cost neither a
  // column nor a line.
  for (const char* a : aliases) c.push_back({a, kNulo});
}

// The carrier's fields, but none for a carriage between two municipalities when the company sends
// none then (two unknown municipalities count as one).
std::string Transportadora(const std::string& e) {
  // DECODE, unlike =, takes two nulls as equal. With :NAO_ENVIA_TRANSP = 1, municipalities 10 and
  // 20 give null, while 10 and 10 keep the carrier.
  return "CASE WHEN :NAO_ENVIA_TRANSP = 1 AND DECODE(V.EMIT_IBGE, V.DEST_IBGE, 1, 0) = 0 THEN NULL ELSE " + e + " END";
}

// One row for the invoice with issuer, recipient, totals, carrier and technical contact. TeDoc_NFe
// reads ID_A03, tpNF_B11 and serie_B07 back by name, so these aliases have to stay.
Secao MontaCabecalho() {
  Secao s{"Q_TagsNFe", {}, "V.ID_NOTA_FISCAL", ""};
  // fields of the 3.10 layout only, and fields it does not have (its version starts with 3)
  const std::string v3 = "V.VERSAO_XML LIKE '3%'";
  // Null for any other layout version, including an unknown one.
  auto so3 = [&](const std::string& e) { return "CASE WHEN " + v3 + " THEN " + e + " END"; };
  // The opposite of so3. A null version fails the LIKE and therefore takes the ELSE, as a newer
  // layout does.
  auto sem3 = [&](const std::string& e) { return "CASE WHEN " + v3 + " THEN NULL ELSE " + e + " END"; };
  auto& c = s.campos;
  // Three fields are cut from the 44-digit access key so that they cannot differ from it: the
  // model at positions 21 and 22, the numeric code at 36 to 43 and the check digit at 44. Any
  // :AMBIENTE other than 'P' gives tpAmb 2 and replaces the recipient's name with the homologation
  // text. The contingency date and reason are null for emission form 1.
  c = {{"versao_A02", "V.VERSAO_XML"},
       {"ID_A03", "'NFe' || V.CHAVE_ACESSO"},
       {"cUF_B02", "V.EMIT_CUF"},
       {"cNF_B03", "SUBSTR(V.CHAVE_ACESSO, 36, 8)"},
       {"natOp_B04", "V.NATUREZA_OPERACAO"},
       {"indPag_B05", so3("DECODE(V.ESPECIE_COBRANCA, 'AV', 0, 1)")},
       {"mod_B06", "SUBSTR(V.CHAVE_ACESSO, 21, 2)"},
       {"serie_B07", "V.SERIE"},
       {"nNF_B08", "V.NUMERO_DOCUMENTO"},
       {"dEmi_B09", so3("TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD')")},
       {"dhEmi_B09", sem3(DataHora("V.DATA_EMISSAO"))},
       {"dSaiEnt_B10", so3("TO_CHAR(V.DATA_SAIDA_ENTRADA, 'YYYY-MM-DD')")},
       {"dhSaiEnt_B10", sem3(DataHora("V.DATA_SAIDA_ENTRADA"))},
       {"hSaiEnt_B10a", so3("TO_CHAR(V.DATA_SAIDA_ENTRADA, 'HH24:MI:SS')")},
       {"tpNF_B11", "V.TIPO_DOCUMENTO"},
       {"cMunFG_B12", "V.EMIT_IBGE"},
       {"tpImp_B21", "'1'"},
       {"tpEmis_B22", "V.FORMA_EMISSAO"},
       {"cDV_B23", "SUBSTR(V.CHAVE_ACESSO, 44, 1)"},
       {"tpAmb_B24", "DECODE(:AMBIENTE, 'P', '1', '2')"},
       {"finNFe_B25", "V.FINALIDADE_EMISSAO"},
       {"indFinal_B25a", "V.CONSUMIDOR_FINAL"},
       {"indPres_B25b", "V.INDICADOR_PRESENCA"},
       {"indIntermed_b25c", "V.INDICADOR_INTERMEDIADOR"},
       {"procEmi_B26", "'0'"},
       {"verProc_B27", "'NORVA 1.0'"},
       {"dhCont_B28", "DECODE(V.FORMA_EMISSAO, '1', NULL, " + DataHora("V.DATA_CONTINGENCIA") + ")"},
       {"xJust_B29", "DECODE(V.FORMA_EMISSAO, '1', NULL, V.JUSTIFICATIVA_CONTINGENCIA)"},
       {"CNPJ_C02", Documento("V.EMIT_CPF_CNPJ", 14)},
       {"CPF_C02a", Documento("V.EMIT_CPF_CNPJ", 11)},
       {"xNome_C03", "V.EMIT_NOME"},
       {"xFant_C04", "V.EMIT_FANTASIA"},
       {"xLgr_C06", "V.EMIT_ENDERECO"},
       {"nro_C07", "V.EMIT_NUMERO"},
       {"xCpl_C08", "V.EMIT_COMPLEMENTO"},
       {"xBairro_C09", "V.EMIT_BAIRRO"},
       {"cMun_C10", "V.EMIT_IBGE"},
       {"xMun_C11", "V.EMIT_MUNICIPIO"},
       {"UF_C12", "V.EMIT_UF"},
       {"CEP_C13", edoc::SoNumeroSql("V.EMIT_CEP")},
       {"cPais_C14", "'1058'"},
       {"xPais_C15", "'BRASIL'"},
       {"fone_C16", edoc::SoNumeroSql("V.EMIT_FONE")},
       {"IE_C17", edoc::SoNumeroSql("V.EMIT_IE")},
       {"IEST_C18", kNulo},
       {"CRT_C21", "V.EMIT_CRT"},
       {"CNPJ_E02", Documento("V.DEST_CPF_CNPJ", 14)},
       {"CPF_E03", Documento("V.DEST_CPF_CNPJ", 11)},
       {"idEstrangeiro_E03a", kNulo},
       {"xNome_E04", "DECODE(:AMBIENTE, 'P', V.DEST_NOME, 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL')"},
       {"indIEDest_E16a", "DECODE(" + edoc::SoNumeroSql("V.DEST_IE") + ", NULL, '9', '1')"},
       {"xLgr_E06", "V.DEST_ENDERECO"},
       {"nro_E07", "V.DEST_NUMERO"},
       {"xCpl_E08", "V.DEST_COMPLEMENTO"},
       {"xBairro_E09", "V.DEST_BAIRRO"},
       {"cMun_E10", "V.DEST_IBGE"},
       {"xMun_E11", "V.DEST_MUNICIPIO"},
       {"UF_E12", "V.DEST_UF"},
       {"CEP_E13", edoc::SoNumeroSql("V.DEST_CEP")},
       {"cPais_E14", "NVL(V.DEST_CODIGO_PAIS, 1058)"},
       {"xPais_E15", "NVL(V.DEST_PAIS, 'BRASIL')"},
       {"fone_E16", edoc::SoNumeroSql("V.DEST_FONE")},
       {"IE_E17", edoc::SoNumeroSql("V.DEST_IE")},
       {"ISUF_E18", kNulo},
       {"email_E19", "V.DEST_EMAIL"},
       {"vBC_W03", Dec2("V.VALOR_BASE_ICMS")},
       {"vICMS_W04", Dec2("V.VALOR_ICMS")},
       {"vICMSDeson_W04a", Dec2("V.VALOR_ICMS_DESONERADO")},
       {"vBCST_W05", Dec2("V.VALOR_BASE_ICMS_ST")},
       {"vST_W06", Dec2("V.VALOR_ICMS_ST")},
       {"vFCPST_W06a", Dec2("V.VALOR_FCP_ST")},
       {"vFCPSTRet_W06b", Dec2("V.VALOR_FCP_ST_RETIDO")},
       {"vProd_W07", Dec2("V.VALOR_PRODUTOS")},
       {"vFrete_W08", Dec2("V.VALOR_FRETE")},
       {"vSeg_W09", Dec2("V.VALOR_SEGURO")},
       {"vDesc_W10", Dec2("V.VALOR_DESCONTO")},
       {"vII_W11", Dec2("V.VALOR_II")},
       {"vIPI_W12", Dec2("V.VALOR_IPI")},
       {"vIPIDevol_W12a", Dec2("V.VALOR_IPI_DEVOLVIDO")},
       {"vPIS_W13", Dec2("V.VALOR_PIS")},
       {"vCOFINS_W14", Dec2("V.VALOR_COFINS")},
       {"vOutro_W15", Dec2("V.VALOR_OUTRAS")},
       {"vNF_W16", Dec2("V.VALOR_TOTAL")},
       {"vTotTrib_W16a", kNulo},
       {"modFrete_X02", "V.MODALIDADE_FRETE"},
       {"CNPJ_X04", Transportadora(Documento("V.TRANSP_CPF_CNPJ", 14))},
       {"CPF_X05", Transportadora(Documento("V.TRANSP_CPF_CNPJ", 11))},
       {"xNome_X06", Transportadora("V.TRANSP_NOME")},
       {"IE_X07", Transportadora(edoc::SoNumeroSql("V.TRANSP_IE"))},
       {"xEnder_X08", Transportadora("V.TRANSP_ENDERECO")},
       {"xMun_X09", Transportadora("V.TRANSP_MUNICIPIO")},
       {"UF_X10", Transportadora("V.TRANSP_UF")}};
  Nulos(c, {"placa_X19", "UF_X20", "RNTC_X21", "placa_X23", "UF_X24"});
  c.push_back({"qVol_X27", "V.QUANTIDADE_VOLUMES"});
  c.push_back({"esp_X28", "V.ESPECIE_VOLUMES"});
  c.push_back({"marca_X29", kNulo});
  // The test for null is needed because Dec would turn a missing weight into 0.000.
  c.push_back({"pesoL_X31", "CASE WHEN V.PESO_LIQUIDO IS NOT NULL THEN " + Dec("V.PESO_LIQUIDO", 3) + " END"});
  c.push_back({"pesoB_X32", "CASE WHEN V.PESO_BRUTO IS NOT NULL THEN " + Dec("V.PESO_BRUTO", 3) + " END"});
  c.push_back({"nLacre_X34", kNulo});
  c.push_back({"infCpl_Z03", "V.INFORMACAO_COMPLEMENTAR"});
  c.push_back({"impressora", ":impressora_edoc"});
  // Compares country first, then state: a country other than 1058 gives 3, the same state 1 and
  // another state 2. A recipient without a country counts as 1058, as in cPais_E14.
  c.push_back({"idDest_B11a", "DECODE(NVL(V.DEST_CODIGO_PAIS, 1058), 1058, DECODE(V.EMIT_UF, V.DEST_UF, '1', '2'), '3')"});
  Nulos(c, {"vFCPUFDest_W04c", "vICMSUFDest_W04e", "vICMSUFRemet_W04g"});
  c.push_back({"vFCP_W04h", Dec2("V.VALOR_FCP")});
  Nulos(c, {"vServ_X12", "vBCRet_X13", "pICMSRet_X14", "vICMSRet_X15", "CFOP_X16", "cMunFG_X17"});
  // The technical contact is left out for layout 3. The id and the hash also need the company's
  // flag at 1.
  c.push_back({"CNPJ_ZD02", sem3(edoc::SemMascaraCnpjSql("P.CNPJ_RESP_TECNICO"))});
  c.push_back({"XCONTATO_ZD04", sem3("P.NOME_RESP_TECNICO")});
  c.push_back({"EMAIL_ZD05", sem3("P.EMAIL_RESP_TECNICO")});
  c.push_back({"FONE_ZD06", sem3(edoc::SoNumeroSql("P.FONE_RESP_TECNICO"))});
  c.push_back({"idCSRT_ZD08", sem3("DECODE(P.ENVIA_HASH_RESP_TECNICO, 1, P.ID_CSRT_RESP_TECNICO, NULL)")});
  // :hashCSRT is empty at the first opening, since the hash depends on the key this statement
  // returns; gerarTX2NFe opens it again once the hash is known.
  c.push_back({"hashCSRT_ZD09", sem3("DECODE(P.ENVIA_HASH_RESP_TECNICO, 1, :hashCSRT, NULL)")});
  // The outer join keeps an invoice whose company has no parameter row; its technical contact
  // fields are then null.
  s.origem =
      "  FROM NORVA_NFE.V_NOTA_FISCAL_TX2 V, NORVA_NFE.PARAMETROS P\n"
      " WHERE P.CODIGO_EMPRESA (+) = V.CODIGO_EMPRESA\n"
      "   AND V.ID_NOTA_FISCAL = :id_nota";
  return s;
}

// A referenced electronic document writes its key; a paper note (no key) its state, month,
// issuer, model, series and number. Every layout group of a field reads the same column.
Secao Referencia(const char* nome, const char* tipo, std::initializer_list<const char*> aliases) {
  // Derives each expression from the alias alone, so a new layout group needs just its aliases in
  // MontaReferencias.
  Secao s{nome, {}, "R.ID_NOTA_FISCAL_REFERENCIADA", ""};
  // Keeps `e` for a reference without an access key and gives null otherwise.
  auto papel = [](const std::string& e) { return "DECODE(R.CHAVE_ACESSO, NULL, " + e + ", NULL)"; };
  for (const char* a : aliases) {
    // The part before the underscore picks the column: cUF_B15 and cUF_BA04 both become CUF and
    // read R.UF_CODIGO. Upper case makes refNFe and REFNFE the same.
    const std::string n = UpperCase(a);
    const std::string campo = n.substr(0, n.find('_'));
    // A prefix not listed below, such as that of refCTe_BA19 or refECF_BA20, stays NULL, and no
    // line is written for it.
    std::string e = kNulo;
    if (campo == "REFNFE") e = "R.CHAVE_ACESSO";
    else if (campo == "NECF") e = "R.NUMERO_ECF";
    else if (campo == "NCOO") e = "R.NUMERO_COO";
    else if (campo == "CUF") e = papel("R.UF_CODIGO");
    else if (campo == "AAMM") e = papel("R.ANO_MES");
    else if (campo == "CNPJ") e = papel(Documento("R.CPF_CNPJ", 14));
    else if (campo == "CPF") e = papel(Documento("R.CPF_CNPJ", 11));
    else if (campo == "IE") e = papel(edoc::SoNumeroSql("R.INSCRICAO_ESTADUAL"));
    else if (campo == "MOD") e = "R.MODELO";
    else if (campo == "SERIE") e = papel("R.SERIE");
    else if (campo == "NNF") e = papel("R.NUMERO");
    s.campos.push_back({a, e});
  }
  // `tipo` goes into the SQL as a literal, so it must be one of the fixed codes given below.
  s.origem = std::string("  FROM NORVA_NFE.NOTA_FISCAL_REFERENCIADA R\n WHERE R.ID_NOTA_FISCAL = :id_nota AND R.TIPO = '") +
             tipo + "'\n ORDER BY R.ID_NOTA_FISCAL_REFERENCIADA";
  return s;
}

// gerarTX2NFe walks this list in order, so the order here is the order of the Nref parts. The name
// ties a section to its dataset and the two-letter code to the rows it reads; each code appears
// once, so no reference is written twice.
std::vector<Secao> MontaReferencias() {
  return {
      Referencia("Q_TagsNFeRefComplementoEntrada", "CE",
                 {"refNFe_B13", "cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20", "refNFe_BA02",
                  "cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09", "cUF_BA11", "AAMM_BA12",
                  "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16", "serie_BA17", "nNF_BA18", "refCTe_BA19",
                  "refECF_BA20", "mod_BA21", "nECF_BA22", "nCOO_BA23"}),
      Referencia("Q_nfRef_Exportacao_indireta", "EI", {"refNFe_BA02"}),
      Referencia("Q_TagsNFeRefDevolucao", "DV",
                 {"refNFe_B13", "refNFe_BA02", "cUF_B15", "cUF_BA04", "cUF_B20b", "cUF_BA11", "AAMM_B16", "AAMM_BA05",
                  "AAMM_B20c", "AAMM_BA12", "CNPJ_B17", "CNPJ_BA06", "CNPJ_B20d", "CNPJ_BA13", "CPF_B20e", "CPF_BA14",
                  "IE_B20f", "IE_BA15", "mod_B18", "mod_BA07", "mod_B20g", "mod_BA16", "serie_B19", "serie_BA08",
                  "serie_B20h", "serie_BA17", "nNF_B20", "nNF_BA09", "nNF_B20ha", "nNF_BA18", "refCTe_BA19"}),
      Referencia("Q_TagsNFeRefEntradaDocumentos", "EN", {"refNFe_BA02"}),
      Referencia("Q_TagsNFeRefSaidaDocumentos", "SA", {"refNFe_BA02"}),
      Referencia("Q_TagsNFeRefECF", "EC", {"mod_BA21", "nECF_BA22", "nCOO_BA23"}),
      Referencia("Q_TagsNFeRefCupom", "CU", {"refNFe_BA02"}),
      Referencia("Q_TagsNFeRefNotasProdutor", "PR",
                 {"cUF_B20b", "cUF_BA11", "AAMM_B20c", "AAMM_BA12", "CNPJ_B20d", "CNPJ_BA13", "CPF_B20e", "CPF_BA14",
                  "IE_B20f", "IE_BA15", "mod_B20g", "mod_BA16", "serie_B20h", "serie_BA17", "nNF_B20ha", "nNF_BA18",
                  "REFNFE_BA02"}),
      Referencia("Q_TagsNFeRefDevolucaoExportIndireta", "DE", {"refNFe_BA02"}),
  };
}

// The item's tax conditions that several of its fields test, each worked out once per row in the
// item's inline view (a column of its own, 1 when it holds).
struct CondicaoItem {
  // The name has to start with TX2_, because ColunasDoItem uses that prefix to tell a condition
  // from a real column.
  const char* coluna;
  // Runs inside the inline view and so may read any column of V_ITEM_NOTA_TX2, whether or not a
  // field uses it.
  std::string expressao;
};

// The last two digits of CST_ICMS choose the group: '010' gives 10, which sets both TX2_PROPRIO
// and TX2_ST, while '040' gives 40 and sets only the relief, if there is an amount. An item with a
// CSOSN is judged by that code instead.
const std::vector<CondicaoItem>& CondicoesItem() {
  // The ICMS group by the item's CST (normal regime) or CSOSN (Simples Nacional).
  static const std::string normal = "I.CSOSN IS NULL AND SUBSTR(I.CST_ICMS, 2, 2)";
  // IPI taxed (CST 00, 49, 50, 99); PIS and COFINS taxed (not CST 04 to 09)
  static const std::string naoTributado = " NOT IN ('04', '05', '06', '07', '08', '09')";
  // AND binds tighter than OR, so the test for a null CSOSN covers the CST list and not the CSOSN
  // alternative after it. A null PIS or COFINS code makes NOT IN unknown, and the CASE around it
  // then gives 0.
  static const std::vector<CondicaoItem> c = {
      // the own ICMS: CST 00, 10, 20, 51, 70, 90 and CSOSN 900
      {"TX2_PROPRIO", normal + " IN ('00', '10', '20', '51', '70', '90') OR I.CSOSN = '900'"},
      // the substitution: CST 10, 30, 70, 90 and CSOSN 201, 202, 203, 900
      {"TX2_ST", normal + " IN ('10', '30', '70', '90') OR I.CSOSN IN ('201', '202', '203', '900')"},
      // the relief: CST 20, 30, 40, 41, 50, 70, 90
      {"TX2_DESONERADO", normal + " IN ('20', '30', '40', '41', '50', '70', '90') AND I.VALOR_ICMS_DESONERADO IS NOT NULL"},
      // the credit the Simples Nacional emitter passes on: CSOSN 101, 201, 900
      {"TX2_CREDITO", "I.CSOSN IN ('101', '201', '900') AND I.ALIQUOTA_CREDITO_SN IS NOT NULL"},
      {"TX2_IPI", "I.CST_IPI IN ('00', '49', '50', '99') AND I.ALIQUOTA_IPI IS NOT NULL"},
      {"TX2_PIS", "I.CST_PIS" + naoTributado},
      {"TX2_COFINS", "I.CST_COFINS" + naoTributado}};
  return c;
}

// The columns of the item view that `expressoes` read as I.<name>, but the conditions' own, each
// once, in their first order.
std::vector<std::string> ColunasDoItem(const std::vector<std::string>& expressoes) {
  // Scans the SQL text itself, so the inline view cannot fall behind the fields:
  // NVL(I.VALOR_FRETE, 0) yields VALOR_FRETE. The scan does not know about quotes, so no text
  // literal in an item expression may contain a separate "I.".
  std::vector<std::string> nomes;
  for (const std::string& e : expressoes)
    for (size_t i = e.find("I."); i != std::string::npos; i = e.find("I.", i + 2)) {
      // A letter, digit or underscore in front means that the "I." ends some longer name, as it
      // would in DI.X.
      if (i > 0 && (std::isalnum(static_cast<unsigned char>(e[i - 1])) || e[i - 1] == '_')) continue;
      size_t f = i + 2;
      while (f < e.size() && (std::isalnum(static_cast<unsigned char>(e[f])) || e[f] == '_')) ++f;
      const std::string nome = e.substr(i + 2, f - i - 2);
      // The conditions are added to the view by MontaItem, so taking them here would ask the base
      // view for columns it need not have.
      if (nome.rfind("TX2_", 0) == 0 || std::find(nomes.begin(), nomes.end(), nome) != nomes.end()) continue;
      nomes.push_back(nome);
    }
  return nomes;
}

Secao MontaItem() {
  // One row per item. The fields read an inline view, also named I, that carries the columns they
  // need and the TX2_ conditions.
  Secao s{"Q_TagsNFeItem", {}, "I.ID_ITEM_NOTA", ""};
  const std::string cst = "SUBSTR(I.CST_ICMS, 2, 2)";
  auto quando = [](const std::string& condicao, const std::string& e) { return "CASE WHEN " + condicao + " THEN " + e + " END"; };
  // The condition columns hold 1 or 0, so one comparison stands for the whole tax rule.
  auto se = [&](const char* coluna, const std::string& e) { return quando(std::string("I.") + coluna + " = 1", e); };
  // a value that is neither null nor zero
  auto valor = [](const std::string& coluna) { return "CASE WHEN NVL(" + coluna + ", 0) <> 0 THEN " + Dec2(coluna) + " END"; };
  // Serves PIS and COFINS, whose columns differ just in the tribute's name. The contribution goes
  // by percentage when there is a rate, otherwise by quantity when there is a quantity base; with
  // neither, all five fields are null.
  auto contribuicao = [&](const std::string& tributo, std::initializer_list<const char*> aliases) {
    const std::string porAliquota = "I.TX2_" + tributo + " = 1 AND I.ALIQUOTA_" + tributo + " IS NOT NULL";
    const std::string porQuantidade = "I.TX2_" + tributo + " = 1 AND I.ALIQUOTA_" + tributo + " IS NULL AND I.QUANTIDADE_BC_" +
                                      tributo + " IS NOT NULL";
    // The aliases are matched by position: base, percentage, value, quantity, value per unit. The
    // value is the one field that both ways of charging fill in.
    const std::string exprs[] = {
        quando(porAliquota, Dec2("I.BASE_" + tributo)), quando(porAliquota, Dec("I.ALIQUOTA_" + tributo, 4)),
        quando(porAliquota + " OR " + porQuantidade, Dec2("I.VALOR_" + tributo)),
        quando(porQuantidade, Dec("I.QUANTIDADE_BC_" + tributo, 4)), quando(porQuantidade, Dec("I.VALOR_UNIDADE_" + tributo, 4))};
    std::vector<Campo> r;
    // `exprs` has five entries, so no more than five aliases may be passed.
    size_t k = 0;
    for (const char* a : aliases) r.push_back({a, exprs[k++]});
    return r;
  };
  // A missing bar code is written as SEM GTIN and not left empty.
  const std::string gtin = "NVL(I.CODIGO_BARRA, 'SEM GTIN')";
  auto& c = s.campos;
  c = {{"nItem_H02", "I.NUMERO_ITEM"},
       {"cProd_I02", "I.CODIGO_MATERIAL"},
       {"cEAN_I03", gtin},
       {"cBarra_I03a", kNulo},
       // the text compared ends in the item's number: only item 1 (or one without a number) can
       // match, and only its text is made
       {"xProd_I04", "DECODE(CASE WHEN NVL(I.NUMERO_ITEM, 1) = 1 THEN :MODELO_DOC || :AMBIENTE || I.NUMERO_ITEM END, "
                     "'65H1', 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL', I.DESCRICAO)"},
       {"NCM_I05", "I.CODIGO_NCM"}};
  Nulos(c, {"CEST_I05c", "indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f", "EXTIPI_I06"});
  c.push_back({"CFOP_I08", "I.CFOP"});
  c.push_back({"uCom_I09", "I.UNIDADE_MEDIDA"});
  c.push_back({"qCom_I10", Dec("I.QUANTIDADE", 4)});
  c.push_back({"vUnCom_I10a", Dec("I.VALOR_UNITARIO", 10)});
  c.push_back({"vProd_I11", Dec2("I.VALOR_TOTAL")});
  c.push_back({"cEANTrib_I12", gtin});
  c.push_back({"cBarraTrib_I71", kNulo});
  c.push_back({"uTrib_I13", "NVL(I.UNIDADE_TRIBUTAVEL, I.UNIDADE_MEDIDA)"});
  c.push_back({"qTrib_I14", Dec("I.QUANTIDADE", 4)});
  c.push_back({"vUnTrib_I14a", Dec("I.VALOR_UNITARIO", 10)});
  c.push_back({"vFrete_I15", valor("I.VALOR_FRETE")});
  c.push_back({"vSeg_I16", valor("I.VALOR_SEGURO")});
  c.push_back({"vDesc_I17", valor("I.VALOR_DESCONTO")});
  c.push_back({"vOutro_I17a", valor("I.VALOR_OUTRAS")});
  c.push_back({"indTot_I17b", "'1'"});
  c.push_back({"infAdProd_V01", kNulo});
  c.push_back({"orig_N11", "I.ORIGEM_MERCADORIA"});
  // CST and CSOSN exclude each other: this one is null as soon as the item has a CSOSN.
  c.push_back({"CST_N12", quando("I.CSOSN IS NULL", cst)});
  c.push_back({"modBC_N13", se("TX2_PROPRIO", "NVL(I.MODALIDADE_BC_ICMS, 3)")});
  c.push_back({"vBC_N15", se("TX2_PROPRIO", Dec2("I.BASE_ICMS"))});
  c.push_back({"pICMS_N16", se("TX2_PROPRIO", Dec2("I.ALIQUOTA_ICMS"))});
  c.push_back({"vICMS_N17", se("TX2_PROPRIO", Dec2("I.VALOR_ICMS"))});
  // the poverty fund: its base in every group but CST 00
  const std::string fcp = "I.TX2_PROPRIO = 1 AND I.ALIQUOTA_FCP IS NOT NULL";
  // An item with CST '000' and a fund rate gets the percentage and the value without the base;
  // '010' gets all three. The CSOSN test comes first because such an item may have no CST to
  // compare.
  c.push_back({"vBCFCP_N17a", quando(fcp + " AND (I.CSOSN IS NOT NULL OR " + cst + " <> '00')", Dec2("I.BASE_FCP"))});
  c.push_back({"pFCP_N17b", quando(fcp, Dec("I.ALIQUOTA_FCP", 4))});
  c.push_back({"vFCP_N17c", quando(fcp, Dec2("I.VALOR_FCP"))});
  // A missing rate drops the whole group, so that Dec2 cannot write it as zeros.
  const std::string fcpst = "I.TX2_ST = 1 AND I.ALIQUOTA_FCP_ST IS NOT NULL";
  c.push_back({"vBCFCPST_N23a", quando(fcpst, Dec2("I.BASE_FCP_ST"))});
  c.push_back({"pFCPST_N23b", quando(fcpst, Dec("I.ALIQUOTA_FCP_ST", 4))});
  c.push_back({"vFCPST_N23d", quando(fcpst, Dec2("I.VALOR_FCP_ST"))});
  Nulos(c, {"pST_N26a", "vICMSSubstituto_N26b", "vBCFCPSTRet_N27a", "pFCPSTRet_N27b", "vFCPSTRet_N27d"});
  c.push_back({"vICMSDeson_N28a", se("TX2_DESONERADO", Dec2("I.VALOR_ICMS_DESONERADO"))});
  // The same guard for the substitution fields; the two further tests for null below are for
  // columns that may be missing while the rate is there.
  const std::string comSt = "I.TX2_ST = 1 AND I.ALIQUOTA_ICMS_ST IS NOT NULL";
  c.push_back({"modBCST_N18", quando(comSt, "NVL(I.MODALIDADE_BC_ICMS_ST, 4)")});
  c.push_back({"pMVAST_N19", quando(comSt + " AND I.MARGEM_VALOR_AGREGADO_ST IS NOT NULL", Dec("I.MARGEM_VALOR_AGREGADO_ST", 4))});
  c.push_back({"vBCST_N21", quando(comSt, Dec2("I.BASE_ICMS_ST"))});
  c.push_back({"pICMSST_N22", quando(comSt, Dec2("I.ALIQUOTA_ICMS_ST"))});
  c.push_back({"vICMSST_N23", quando(comSt, Dec2("I.VALOR_ICMS_ST"))});
  c.push_back({"pRedBC_N14", quando("I.TX2_PROPRIO = 1 AND I.REDUCAO_BASE_ICMS IS NOT NULL", Dec("I.REDUCAO_BASE_ICMS", 4))});
  c.push_back({"pRedBCST_N20", quando(comSt + " AND I.REDUCAO_BASE_ICMS_ST IS NOT NULL", Dec("I.REDUCAO_BASE_ICMS_ST", 4))});
  // Tied to the relief amount, so a reason is not given without an amount; a missing reason
  // becomes 9.
  c.push_back({"motDesICMS_N28", se("TX2_DESONERADO", "NVL(I.MOTIVO_DESONERACAO, 9)")});
  Nulos(c, {"VICMSOP_N16A", "PDIF_N16B", "VICMSDIF_N16C", "vBCSTRet_N26", "vICMSSTRet_N27", "vBCSTDest_N31",
            "vICMSSTDest_N32", "vICMSDeson_N27a"});
  c.push_back({"CSOSN_N12a", "I.CSOSN"});
  c.push_back({"pCredSN_N29", se("TX2_CREDITO", Dec("I.ALIQUOTA_CREDITO_SN", 4))});
  c.push_back({"vCredICMSSN_N30", se("TX2_CREDITO", Dec2("I.VALOR_CREDITO_SN"))});
  // Depends on the IPI code and not on the rate: an untaxed item still needs its framing code, 999
  // when none is stored.
  c.push_back({"cEnq_O06", "CASE WHEN I.CST_IPI IS NOT NULL THEN NVL(I.ENQUADRAMENTO_IPI, '999') END"});
  c.push_back({"CST_O09", "I.CST_IPI"});
  c.push_back({"vBC_O10", se("TX2_IPI", Dec2("I.BASE_IPI"))});
  c.push_back({"pIPI_O13", se("TX2_IPI", Dec2("I.ALIQUOTA_IPI"))});
  c.push_back({"vIPI_O14", se("TX2_IPI", Dec2("I.VALOR_IPI"))});
  Nulos(c, {"vBC_P02", "vDespAdu_P03", "vII_P04", "vIOF_P05"});
  c.push_back({"CST_Q06", "I.CST_PIS"});
  for (Campo& p : contribuicao("PIS", {"vBC_Q07", "pPis_Q08", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11"})) c.push_back(p);
  c.push_back({"CST_S06", "I.CST_COFINS"});
  // COFINS keeps the positions of PIS although its alias numbers run differently: vcofins_S11 is
  // third because the value is third.
  for (Campo& p : contribuicao("COFINS", {"vBC_S07", "pcofins_S08", "vcofins_S11", "qBCProd_S09", "vAliqProd_S10"}))
    c.push_back(p);
  Nulos(c, {"cProdANP_L102", "UFCons_L120", "vTotTrib_M02", "UFCons_LA06", "cProdANP_LA02", "descANP_LA03",
            "nRECOPI_LB01", "vBCUFDest_NA03", "vBCFCPUfDest_NA04", "pFCPUFDest_NA05", "pICMSUFDest_NA07",
            "pICMSInter_NA09", "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"});
  c.push_back({"xPED_I30", "I.NUMERO_PEDIDO_CLIENTE"});
  // The item's number within the customer's order is given only together with the order itself.
  c.push_back({"nItemPed_I31", "DECODE(I.NUMERO_PEDIDO_CLIENTE, NULL, NULL, I.NUMERO_ITEM)"});
  Nulos(c, {"xPED_I60", "nItemPed_I61"});
  // the view's columns the fields read, and the conditions
  std::vector<std::string> expressoes = {s.chave};
  // Has to come after the last field is added: the view offers only the columns found here, and a
  // field added later would name a column that the view lacks.
  for (const Campo& k : c) expressoes.push_back(k.expressao);
  std::string colunas;
  // The key is scanned with the fields, so I.ID_ITEM_NOTA is in the view even though no field
  // writes it.
  for (const std::string& n : ColunasDoItem(expressoes)) colunas += (colunas.empty() ? "I." : ", I.") + n;
  for (const CondicaoItem& k : CondicoesItem())
    colunas += ",\n               CASE WHEN " + k.expressao + " THEN 1 ELSE 0 END " + k.coluna;
  // the items in their order, read from the view in that order (with no ORDER BY of its own, the
  // statement is not merged with its view, which would work each condition out again per field)
  s.origem = "  FROM (SELECT " + colunas +
             "\n          FROM NORVA_NFE.V_ITEM_NOTA_TX2 I\n         WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
             "         ORDER BY I.NUMERO_ITEM) I";
  return s;
}

// Puts the list of brands into a DECODE, so the database translates names as CodigoBandeira does.
// ' visa ' gives '01'; an unlisted or null brand gives '99'.
std::string SqlBandeira(const std::string& coluna) {
  std::string e = "DECODE(UPPER(TRIM(" + coluna + "))";
  // Names are placed between quotes as they stand, so none of them may contain an apostrophe.
  for (const Bandeira& b : Bandeiras()) e += std::string(", '") + b.nome + "', '" + b.codigo + "'";
  return e + ", '99')";
}

// Has a row only for an invoice with collection kind 'CT' and a card history on its order. Of
// several histories the one with the highest id counts.
Secao MontaPagamentoCartao() {
  Secao s{"Q_TagsNFePagamentoCartao", {}, "V.ID_NOTA_FISCAL", ""};
  const std::string credenciadora = edoc::SemMascaraCnpjSql("H.CNPJ_CREDENCIADORA");
  // The CNPJ in YA05 has three outcomes: none for an entry, the intermediary's when version 1.10
  // is in force and :ENVIOU_B25C is '1', and the card acquirer's otherwise. A history without a
  // payment form counts as '03'.
  s.campos = {
      {"TPAG_YA02", "NVL(H.FORMA_PGTO_SEFAZ, '03')"},
      {"xPag_YA02a", "CASE WHEN " + Vigente("1.20") + " AND NVL(H.FORMA_PGTO_SEFAZ, '03') = '99' THEN H.BANDEIRA END"},
      {"VPAG_YA03", Dec2("V.VALOR_TOTAL")},
      {"TPINTEGRA_YA04A", "DECODE(V.TIPO_DOCUMENTO, 0, NULL, '1')"},
      {"CNPJ_YA05", "CASE WHEN V.TIPO_DOCUMENTO = 0 THEN NULL WHEN " + Vigente("1.10") +
                        " THEN DECODE(:ENVIOU_B25C, '1', :CNPJ_INTERMED, " + credenciadora + ") ELSE " + credenciadora +
                        " END"},
      {"TBAND_YA06", SqlBandeira("H.BANDEIRA")},
      {"CAUT_YA07", "H.CODIGO_AUTORIZACAO"},
      {"VTROCO_YA09", "'0.00'"},
      {"CNPJ_YB02", "DECODE(:ENVIOU_B25C, '1', :CNPJ_INTERMED, NULL)"},
      {"idCadIntTran_YB02", "DECODE(:ENVIOU_B25C, '1', :ID_PERFIL, NULL)"}};
  s.origem =
      "  FROM NORVA_NFE.V_NOTA_FISCAL_TX2 V, NORVA_MAT.NOTA_SAIDA S, NORVA_VEN.HISTORICO_TRANSACAO_CARTAO H\n"
      " WHERE S.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL\n"
      "   AND H.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
      "   AND V.ESPECIE_COBRANCA = 'CT'\n"
      "   AND H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(U.ID_HISTORICO_TRANSACAO_CARTAO)\n"
      "                                            FROM NORVA_VEN.HISTORICO_TRANSACAO_CARTAO U\n"
      "                                           WHERE U.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)\n"
      "   AND V.ID_NOTA_FISCAL = :id_nota_fiscal";
  return s;
}

// The payment of an invoice that has no card row. The payment code is worked out once as text and
// used in two fields, so code and amount cannot disagree.
Secao MontaParteNFe() {
  Secao s{"Q_ParteNFe", {}, "V.ID_NOTA_FISCAL", ""};
  // A stored form wins in every branch. Without one, a normal sale (purpose 1) collected by 'CH'
  // gives '02', a normal entry gives '99', and any other purpose gives '90'.
  const std::string tpag =
      "(CASE WHEN V.FINALIDADE_EMISSAO = 1 THEN CASE WHEN V.TIPO_DOCUMENTO = 0 THEN NVL(V.FORMA_PGTO_SEFAZ, '99') "
      "ELSE NVL(V.FORMA_PGTO_SEFAZ, DECODE(V.ESPECIE_COBRANCA, 'AV', '01', 'CH', '02', 'CA', '05', 'CO', '15', '99')) "
      "END ELSE NVL(V.FORMA_PGTO_SEFAZ, '90') END)";
  // The amount is the invoice's total only for purpose 1 with a code other than '90'; all other
  // cases write 0.00. Thus a return with a stored form '01' still writes 0.00.
  s.campos = {
      {"TPAG_YA02", tpag},
      {"XPAG_YA02A", "CASE WHEN " + Vigente("1.20") + " THEN V.NATUREZA_OPERACAO END"},
      {"VPAG_YA03", "CASE WHEN " + tpag + " = '90' THEN '0.00' WHEN V.FINALIDADE_EMISSAO = 1 THEN " +
                        Dec2("V.VALOR_TOTAL") + " ELSE '0.00' END"},
      {"TPINTEGRA_YA04a", "CASE WHEN V.TIPO_DOCUMENTO = 0 THEN NULL WHEN V.FORMA_PGTO_SEFAZ IN ('03', '04') "
                          "OR :ENVIOU_B25C = '1' THEN '1' END"},
      {"CNPJ_YA05", "CASE WHEN V.TIPO_DOCUMENTO = 1 AND :ENVIOU_B25C = '1' AND " + Vigente("1.10") +
                        " THEN :CNPJ_INTERMED END"}};
  // A layout 3 invoice gets no row, and incluirPagamentoTX2 then writes no YA part from this
  // section.
  s.origem = "  FROM NORVA_NFE.V_NOTA_FISCAL_TX2 V\n WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
             "   AND V.VERSAO_XML NOT LIKE '3%'";
  return s;
}

}  // namespace

namespace {

// The fields a section's statement reads, each expression once: a field the invoice model never
// fills writes no line and is left out; fields read from the same expression share the column of
// the first of them; `linhas` gets every written field with its column.
std::vector<const Campo*> Colunas(const Secao& secao, std::vector<Linha>* linhas = nullptr) {
  // Both Sql and Linhas depend on this order, so the index stored in a Linha is the column's place
  // in the result.
  std::vector<const Campo*> colunas;
  for (const Campo& c : secao.campos) {
    if (c.expressao == kNulo) continue;
    // Equality is by text. In the header cMunFG_B12 and cMun_C10 both read V.EMIT_IBGE, so there
    // is one column and two lines with the same index.
    size_t k = 0;
    while (k < colunas.size() && colunas[k]->expressao != c.expressao) ++k;
    // The pointers lead into `secao`, which therefore has to outlive the result.
    if (k == colunas.size()) colunas.push_back(&c);
    if (linhas) linhas->push_back({c.alias, static_cast<int>(k)});
  }
  return colunas;
}

}  // namespace

std::vector<Linha> Linhas(const Secao& secao) {
  std::vector<Linha> linhas;
  Colunas(secao, &linhas);
  return linhas;
}

// A shared column bears the first field's alias, so a field that code looks up by name must be the
// first with its expression. The aliases are quoted because Oracle would otherwise turn them into
// upper case.
std::string Sql(const Secao& secao) {
  std::string sql = "SELECT ";
  for (const Campo* c : Colunas(secao)) sql += c->expressao + " \"" + c->alias + "\",\n       ";
  // The key comes last and without an alias. Callers find it as the last column, for instance to
  // link items with their declarations, so nothing may be added after it.
  return sql + secao.chave + "\n" + secao.origem;
}

// Built once and kept for the whole run; Secoes holds a pointer to it.
const Secao& Cabecalho() {
  static const Secao s = MontaCabecalho();
  return s;
}

const std::vector<Secao>& Referencias() {
  static const std::vector<Secao> s = MontaReferencias();
  return s;
}

// Sums the instalments above zero. With 600 and 400 and a discount of 50 the original value is
// 1050.00, the discount 50.00 and the net value 1000.00. The join repeats the invoice for each
// instalment, so the discount is taken with MAX: a SUM would count it twice here.
const Secao& Fatura() {
  static const Secao s{"Q_TagsNFeFatura",
                       {{"nFat_Y03", "V.NUMERO_DOCUMENTO"},
                        {"vOrig_Y04", Dec2("SUM(D.VALOR) + NVL(MAX(V.VALOR_DESCONTO), 0)")},
                        {"vDesc_Y05", "CASE WHEN :ambiente = 2 OR SYSDATE >= TO_DATE('03/09/2018', 'DD/MM/YYYY') OR "
                                      "NVL(MAX(V.VALOR_DESCONTO), 0) <> 0 THEN " +
                                          Dec2("MAX(V.VALOR_DESCONTO)") + " END"},
                        {"vLiq_Y06", Dec2("SUM(D.VALOR)")}},
                       "V.ID_NOTA_FISCAL",
                       "  FROM NORVA_NFE.NOTA_FISCAL V, NORVA_NFE.DUPLICATA_NOTA D\n"
                       " WHERE D.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL AND D.VALOR > 0 AND V.ID_NOTA_FISCAL = :id_nota\n"
                       " GROUP BY V.ID_NOTA_FISCAL, V.NUMERO_DOCUMENTO"};
  return s;
}

// Uses the same filter as Fatura, values above zero, so that the instalments add up to vLiq_Y06.
// The id settles the order of instalments due on the same day.
const Secao& Duplicatas() {
  static const Secao s{"Q_TagsNFeDuplicatas",
                       {{"nDup_Y08", "D.NUMERO"},
                        {"dVenc_Y09", "TO_CHAR(D.DATA_VENCIMENTO, 'YYYY-MM-DD')"},
                        {"vDup_Y10", Dec2("D.VALOR")}},
                       "D.ID_DUPLICATA_NOTA",
                       "  FROM NORVA_NFE.DUPLICATA_NOTA D\n WHERE D.ID_NOTA_FISCAL = :id_nota AND D.VALOR > 0\n"
                       " ORDER BY D.DATA_VENCIMENTO, D.ID_DUPLICATA_NOTA"};
  return s;
}

// The state of departure goes to one of two aliases by the layout's first digit: UFEmbarq for 3,
// UFSaidaPais for the others. Without a state there is no row and the whole group is missing.
const Secao& Exportacao() {
  static const Secao s{"Q_TagsNFeExportacao",
                       {{"UFEmbarq_ZA02", "DECODE(SUBSTR(V.VERSAO_XML, 1, 1), '3', V.UF_EMBARQUE, NULL)"},
                        {"UFSaidaPais_ZA02", "DECODE(SUBSTR(V.VERSAO_XML, 1, 1), '3', NULL, V.UF_EMBARQUE)"},
                        {"xLocEmbarq_ZA03", "V.LOCAL_EMBARQUE"},
                        {"xLocExporta_ZA03", "V.LOCAL_DESPACHO"}},
                       "V.ID_NOTA_FISCAL",
                       "  FROM NORVA_NFE.V_NOTA_FISCAL_TX2 V\n WHERE V.ID_NOTA_FISCAL = :id_nota AND V.UF_EMBARQUE IS NOT NULL"};
  return s;
}

// The field name decides: without it there is no row, even if a text is stored.
const Secao& ObsCont() {
  static const Secao s{"Q_ObsCont",
                       {{"xCampo_Z05", "N.OBS_CONTRIBUINTE_CAMPO"}, {"xTexto_Z06", "N.OBS_CONTRIBUINTE_TEXTO"}},
                       "N.ID_NOTA_FISCAL",
                       "  FROM NORVA_NFE.NOTA_FISCAL N\n"
                       " WHERE N.ID_NOTA_FISCAL = :id_nota AND N.OBS_CONTRIBUINTE_CAMPO IS NOT NULL"};
  return s;
}

// Anything shorter than 14 characters goes out as a CPF, a looser rule than that of Documento,
// which wants exactly 11. The two fields still exclude each other.
const Secao& AutorizaXML() {
  static const Secao s{"Q_TagsNFeAutorizaXML",
                       {{"CNPJ_GA02", Documento("E.CPF_CNPJ", 14)},
                        {"CPF_GA03", "CASE WHEN LENGTH(" + edoc::SemMascaraCnpjSql("E.CPF_CNPJ") + ") < 14 THEN " +
                                         edoc::SemMascaraCnpjSql("E.CPF_CNPJ") + " END"}},
                       "A.ID_NOTA_FISCAL_AUTORIZA_XML",
                       "  FROM NORVA_NFE.NOTA_FISCAL_AUTORIZA_XML A, NORVA_VEN.ENTIDADE E\n"
                       " WHERE E.ID_ENTIDADE = A.ID_ENTIDADE AND A.ID_NOTA_FISCAL = :id_nota\n"
                       " ORDER BY A.ID_NOTA_FISCAL_AUTORIZA_XML"};
  return s;
}

const Secao& Item() {
  static const Secao s = MontaItem();
  return s;
}

// The order by id makes "first" a fixed choice, since the caller writes one row. A missing AFRMM
// amount is tested for null because Dec2 would make it 0.00. The key in the last column is what
// ItemDIAdicoes is opened with.
const Secao& ItemDI() {
  // the item's first import declaration
  static const Secao s{"Q_TagsNFeItemDI",
                       {{"nDI_I19", "D.NUMERO_DI"},
                        {"dDI_I20", "TO_CHAR(D.DATA_DI, 'YYYY-MM-DD')"},
                        {"xLocDesemb_I21", "D.LOCAL_DESEMBARACO"},
                        {"UFDesemb_I22", "D.UF_DESEMBARACO"},
                        {"ufTerceiro_I23e", "D.UF_TERCEIRO"},
                        {"dDesemb_I23", "TO_CHAR(D.DATA_DESEMBARACO, 'YYYY-MM-DD')"},
                        {"tpViaTransp_I23a", "D.TIPO_VIA_TRANSPORTE"},
                        {"vAFRMM_I23b", "DECODE(D.VALOR_AFRMM, NULL, NULL, " + Dec2("D.VALOR_AFRMM") + ")"},
                        {"tpIntermedio_I23c", "D.TIPO_INTERMEDIO"},
                        {"cnpj_I23d", edoc::SemMascaraCnpjSql("D.CNPJ_ADQUIRENTE")},
                        {"cExportador_I24", "D.CODIGO_EXPORTADOR"}},
                       "D.ID_ITEM_NOTA_DI",
                       "  FROM NORVA_NFE.ITEM_NOTA_DI D\n WHERE D.ID_ITEM_NOTA = :id_item_nota\n"
                       " ORDER BY D.ID_ITEM_NOTA_DI"};
  return s;
}

// Ordered by addition and sequence, with the id as the last resort, so that the text comes out the
// same each time.
const Secao& ItemDIAdicoes() {
  static const Secao s{"Q_TagsNFeItemDIAdicoes",
                       {{"nAdicao_I26", "A.NUMERO_ADICAO"},
                        {"nSeqAdic_I27", "A.SEQUENCIA_ADICAO"},
                        {"cFabricante_I28", "A.CODIGO_FABRICANTE"},
                        {"vDescDI_I29", "DECODE(A.VALOR_DESCONTO, NULL, NULL, " + Dec2("A.VALOR_DESCONTO") + ")"},
                        {"nDraw_I29a", "A.NUMERO_DRAWBACK"}},
                       "A.ID_ITEM_NOTA_DI_ADICAO",
                       "  FROM NORVA_NFE.ITEM_NOTA_DI_ADICAO A\n WHERE A.ID_ITEM_NOTA_DI = :id_item_nota_di\n"
                       " ORDER BY A.NUMERO_ADICAO, A.SEQUENCIA_ADICAO, A.ID_ITEM_NOTA_DI_ADICAO"};
  return s;
}

// Together with DetExportIndireta this splits the item's export rows by CHAVE_NFE_ENTRADA: rows
// without the key are read here, rows with it there, so no row is written by both.
const Secao& ItemExportacao() {
  static const Secao s{"Q_TagsNFeItemExportacao",
                       {{"nDraw_I51", "I.NUMERO_DRAWBACK"},
                        {"nRE_I53", "X.NUMERO_REGISTRO_EXPORTACAO"},
                        {"chNFe_I54", kNulo},
                        {"qExport_I55", kNulo}},
                       "X.ID_ITEM_NOTA",
                       "  FROM NORVA_NFE.ITEM_NOTA_EXPORTACAO X, NORVA_NFE.ITEM_NOTA I\n"
                       " WHERE I.ID_ITEM_NOTA = X.ID_ITEM_NOTA AND X.ID_ITEM_NOTA = :id_item_nota\n"
                       "   AND X.CHAVE_NFE_ENTRADA IS NULL\n"
                       " ORDER BY X.ID_ITEM_NOTA_EXPORTACAO"};
  return s;
}

// Limited to outgoing invoices and to layouts other than 2. For the rest it is empty, and the
// caller falls back to the drawback number alone. The registration number is cut to its first 12
// characters.
const Secao& DetExportIndireta() {
  static const Secao s{"Q_DetExportIndireta",
                       {{"nRE_I53", "SUBSTR(X.NUMERO_REGISTRO_EXPORTACAO, 1, 12)"},
                        {"chNFe_I54", "X.CHAVE_NFE_ENTRADA"},
                        {"qExport_I55", Dec("X.QUANTIDADE", 4)}},
                       "X.ID_ITEM_NOTA_EXPORTACAO",
                       "  FROM NORVA_NFE.ITEM_NOTA_EXPORTACAO X, NORVA_NFE.ITEM_NOTA I, NORVA_NFE.V_NOTA_FISCAL_TX2 V\n"
                       " WHERE I.ID_ITEM_NOTA = X.ID_ITEM_NOTA AND V.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
                       "   AND V.TIPO_DOCUMENTO = 1 AND SUBSTR(V.VERSAO_XML, 1, 1) <> '2'\n"
                       "   AND X.CHAVE_NFE_ENTRADA IS NOT NULL AND X.ID_ITEM_NOTA = :id_item_nota\n"
                       " ORDER BY X.ID_ITEM_NOTA_EXPORTACAO"};
  return s;
}

const Secao& PagamentoCartao() {
  static const Secao s = MontaPagamentoCartao();
  return s;
}

const Secao& ParteNFe() {
  static const Secao s = MontaParteNFe();
  return s;
}

// DUAL gives exactly one row, so this section is not empty even when both fields are null; whether
// the group is written is decided by the caller. The constant 'FIXO' stands in the key's place, as
// there is no table to take one from.
const Secao& ParteYB() {
  static const Secao s{"Q_Parte_YB",
                       {{"CNPJ_YB02", "DECODE(:ENVIOU_B25C, '1', :CNPJ_INTERMED, NULL)"},
                        {"idCadIntTran_YB03", "DECODE(:ENVIOU_B25C, '1', :ID_PERFIL, NULL)"}},
                       "'FIXO'",
                       "  FROM DUAL"};
  return s;
}

// A new section has to be added here as well: LinhasDaSecao knows only the sections in this list.
// The pointers stay good because each section is kept for the whole run.
const std::vector<const Secao*>& Secoes() {
  static const std::vector<const Secao*> s = [] {
    std::vector<const Secao*> v = {&Cabecalho()};
    for (const Secao& r : Referencias()) v.push_back(&r);
    for (const Secao* x : {&Fatura(), &Duplicatas(), &Exportacao(), &ObsCont(), &AutorizaXML(), &Item(), &ItemDI(),
                           &ItemDIAdicoes(), &ItemExportacao(), &DetExportIndireta(), &PagamentoCartao(), &ParteNFe(),
                           &ParteYB()})
      v.push_back(x);
    return v;
  }();
  return s;
}

// The line lists are worked out once for all sections and then searched by dataset name, so the
// name in the Secao must match the query's name exactly.
const std::vector<Linha>& LinhasDaSecao(const std::string& nome) {
  static const std::vector<std::pair<std::string, std::vector<Linha>>> todas = [] {
    std::vector<std::pair<std::string, std::vector<Linha>>> v;
    for (const Secao* s : Secoes()) v.emplace_back(s->nome, Linhas(*s));
    return v;
  }();
  static const std::vector<Linha> nenhuma;
  for (const auto& [n, linhas] : todas)
    if (n == nome) return linhas;
  // An unknown name is no error: the caller gets an empty list, and no lines are listed for that
  // dataset. Being static, the empty list can be returned by reference.
  return nenhuma;
}

// Read by both SqlBandeira and CodigoBandeira, so a brand added here is known to the SQL and to
// the program. Names must be in upper case, because both sides raise their input before comparing.
const std::vector<Bandeira>& Bandeiras() {
  // Both spellings of American Express name brand 03: the misspelt one is what older card
  // histories hold.
  static const std::vector<Bandeira> b = {
      {"VISA", "01"},       {"MASTERCARD", "02"}, {"AMEREICAN EXPRESS", "03"}, {"AMERICAN EXPRESS", "03"},
      {"SOROCRED", "04"},   {"DINERS CLUB", "05"}, {"ELO", "06"},               {"HIPERCARD", "07"},
      {"AURA", "08"},       {"CABAL", "09"},      {"ALELO", "10"},             {"BANES CARD", "11"},
      {"CALCARD", "12"},    {"CREDZ", "13"},      {"DISCOVER", "14"},          {"GOODCARD", "15"},
      {"GREENCARD", "16"},  {"HIPER", "17"},      {"JCB", "18"},               {"MAIS", "19"},
      {"MAXVAN", "20"},     {"POLICARD", "21"},   {"REDECOMPRAS", "22"},       {"SODEXO", "23"},
      {"VALECARD", "24"},   {"VEROCHEQUE", "25"}, {"VR", "26"},                {"TICKET", "27"}};
  return b;
}

// Trims and raises the name before the search, so " Visa " gives "01". An empty or unlisted name
// gives "99", the same fallback as in the SQL.
std::string CodigoBandeira(const std::string& nome) {
  const std::string n = AnsiUpperCase(Trim(nome));
  for (const Bandeira& b : Bandeiras())
    if (n == b.nome) return b.codigo;
  return "99";
}

}  // namespace edoc::tx2nfe
