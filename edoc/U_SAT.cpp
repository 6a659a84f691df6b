/*
 * Turns a coupon into the tx2 text of a CF-e, posts it over HTTP to the SAT of its terminal, reads
 * back the authorisation, writes it to the coupon and prints it. TF_SAT holds the queries and the
 * HTTP client; TSAT holds the logic and keeps the state the steps share: address, delimiter, key,
 * status. A constructor must load the terminal's settings before any request. Answers are checked
 * for an exception text first and then, except when printing, split at the delimiter into the F
 * fields, which the later steps read.
 */
#include "U_SAT.h"

#include <filesystem>

#include "db/PDVConexao.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "net/FormEncoding.h"
#include "report/Spool.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "U_eDoc_Nucleo.h"
#include "U_eDocTexto.h"
#include "U_eDocCaminhos.h"

namespace {

// The coupon with its terminal, company, parameters, customer, rural property and the city of the
// address the coupon carries.
const std::string kCupomTabelas = R"SQL(
  FROM NORVA_PDV.CUPOM C
  JOIN NORVA_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV
  JOIN NORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORVA_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORVA_PDV.CLIENTE CLI ON CLI.CODIGO_CLIENTE = C.CODIGO_CLIENTE
  LEFT JOIN NORVA_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL
  LEFT JOIN NORVA_PDV.CEP CEPD ON CEPD.CEP = NVL2(PR.ID_PROPRIEDADE_RURAL, PR.CEP, CLI.CEP)
  LEFT JOIN NORVA_PDV.CIDADE CID ON CID.CODIGO_CIDADE = CEPD.CODIGO_CIDADE
)SQL";

// The coupon's SAT settings; the customer's address is the rural property's when it has one.
const std::string kCupomSAT = R"SQL(SELECT PDV.SEQUENCIAL_PDV, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO, C.CRIACAO_USER,
       C.TIPO_EMISSAO_NFCE, PDV.NFCE_IMPRESSORA, P.SAT_DELIMITADOR, PDV.SAT_SERIE, PDV.SAT_PORTA, PDV.SAT_IP,
       P.CNPJ_SOFTWARE_HOUSE, PDV.SAT_VERSAO, P.SAT_ID_MODELO_DOCUMENTO, PDV.SAT_SIGN_AC, PDV.FORMA_IMPRESSAO,
       CASE WHEN NVL(C.CPF, ' ') = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,
       TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.ENDERECO, CLI.ENDERECO)) CLI_END,
       TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.BAIRRO, CLI.BAIRRO)) CLI_BAIRRO,
       INITCAP(CID.NOME) CLI_MUNI,
       NVL2(PR.ID_PROPRIEDADE_RURAL, PR.UF, CLI.UF) CLI_UF,
       NORVA_PDV.SO_NUMERO(E.CGC) SAT_CNPJ, PDV.SAT_EDOC_GRUPO, PDV.SAT_EDOC_USUARIO, PDV.SAT_EDOC_SENHA
)SQL" + kCupomTabelas + R"SQL( WHERE C.ID_CUPOM = :id_cupom)SQL";

// Serves the constructor that knows only the terminal. It must keep each column lerEndereco reads
// under the same name as in the coupon query, because both datasets go through that method.
const char* const kParametroPDV = R"SQL(SELECT PDV.SAT_PORTA, PDV.SAT_IP, PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA,
       PDV.SAT_SERIE, PDV.FORMA_IMPRESSAO, NORVA_PDV.SO_NUMERO(E.CGC) SAT_CNPJ, PDV.SAT_EDOC_GRUPO,
       PDV.SAT_EDOC_USUARIO, PDV.SAT_EDOC_SENHA
  FROM NORVA_PDV.PDV PDV
  JOIN NORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = PDV.CODIGO_EMPRESA
 WHERE PDV.SEQUENCIAL_PDV = :sequencial_pdv)SQL";

// Each alias becomes a tag name in the tx2, so it is quoted to keep its exact case, and the column
// order is the order of the lines written. A null column writes no line: a 14-character CPF column
// fills CNPJ_E02 and leaves CPF_E03 null, an 11-character one does the reverse. FIM has to stay
// last, since GerarTags stops there and would drop any column behind it.
const std::string kTagsSAT = R"SQL(SELECT PDV.SAT_VERSAO "versaoDadosEnt_A03",
       P.CNPJ_SOFTWARE_HOUSE "CNPJ_B11",
       PDV.SAT_SIGN_AC "signAC_B12",
       LPAD(TO_CHAR(PDV.SEQUENCIAL_PDV), 3, '0') "numeroCaixa_B14",
       LPAD(NORVA_PDV.SO_NUMERO(E.CGC), 14, '0') "CNPJ_C02",
       NORVA_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL) "IE_C12",
       NULL "IM_C13",
       NULL "cRegTribISSQN_C15",
       'N' "indRatISSQN_C16",
       CASE WHEN LENGTH(C.CPF) = 14 THEN C.CPF END "CNPJ_E02",
       CASE WHEN LENGTH(C.CPF) = 11 AND C.CPF <> '00000000000' THEN C.CPF END "CPF_E03",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN CLI.RAZAO_SOCIAL END "XNOME_E04",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.ENDERECO, CLI.ENDERECO)) END "xLgr_G02",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN NVL(TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.NUMERO, CLI.NUMERO)), 'SN') END "nro_G03",
       NULL "xCpl_G04",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.BAIRRO, CLI.BAIRRO)) END "xBairro_G05",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN INITCAP(CID.NOME) END "xMun_G06",
       CASE WHEN NVL(C.CPF, '00000000000') <> '00000000000' THEN NVL2(PR.ID_PROPRIEDADE_RURAL, PR.UF, CLI.UF) END "UF_G07",
       NORVA_PDV.FORMAT_VALOR_NFCE(NVL((SELECT SUM(NVL(I.VALOR_APROXIMADO_TRIBUTOS, 0)) FROM NORVA_PDV.CUPOM_ITEM I
                                         WHERE I.ID_CUPOM = C.ID_CUPOM), 0), 2) "vCFeLei12741_W22",
       '#FIM TAGS#' FIM
)SQL" + kCupomTabelas + R"SQL( WHERE C.ID_CUPOM = :P_ID_CUPOM)SQL";

// The items in the order they were rung up; the company's regime picks CST or CSOSN.
const char* const kTagsSatItem = R"SQL(SELECT (SELECT COUNT(*) FROM NORVA_PDV.CUPOM_ITEM I2
          WHERE I2.ID_CUPOM = I.ID_CUPOM
            AND (I2.SEQUENCIAL_INS < I.SEQUENCIAL_INS
                 OR (I2.SEQUENCIAL_INS = I.SEQUENCIAL_INS AND I2.ID_CUPOM_ITEM <= I.ID_CUPOM_ITEM))) "nItem_H02",
       TO_CHAR(I.CODIGO_PRODUTO) "cProd_I02",
       I.CODIGO_BARRA "cEAN_I03",
       PRO.DESCRICAO "xProd_I04",
       REPLACE(CF.CODIGO_NCM, '.', '') "NCM_I05",
       REPLACE(CF.CODIGO_CEST, '.', '') "CEST_I05C",
       TO_CHAR(I.CODIGO_NATUREZA_OPERACAO) "CFOP_I06",
       PRO.CODIGO_UNIDADE_MEDIDA "uCom_I07",
       NORVA_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) "qCom_I08",
       NORVA_PDV.FORMAT_VALOR_NFCE(I.VALOR_UNITARIO, 2) "vUnCom_I09",
       'A' "indRegra_I11",
       CASE WHEN NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0) > 0 THEN
              NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0), 2) END "vDesc_I12",
       CASE WHEN NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0) > 0 THEN
              NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0), 2) END "vOutro_I13",
       NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.VALOR_APROXIMADO_TRIBUTOS, 0), 2) "VITEM12741_M02",
       I.ORIGEM "Orig_N06",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 THEN SUBSTR(I.ICMS_CST, 2, 2) END "CST_N07",
       CASE WHEN E.REGIME_TRIBUTARIO <> 1 AND SUBSTR(I.ICMS_CST, 2, 2) IN ('00', '20', '90') THEN
              NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.ICMS_ALIQUOTA, 0), 2) END "pICMS_N08",
       CASE WHEN E.REGIME_TRIBUTARIO = 1 THEN I.ICMS_CST END "CSOSN_N10",
       I.PIS_CST "CST_Q07",
       CASE WHEN I.PIS_CST IN ('01', '02', '05') THEN NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.PIS_BASE_CALCULO, 0), 2) END "vBC_Q08",
       CASE WHEN I.PIS_CST IN ('01', '02', '05') THEN NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.PIS_ALIQUOTA, 0) / 100, 4) END "pPIS_Q09",
       NULL "qBCProd_Q11",
       NULL "vAliqProd_Q12",
       I.COFINS_CST "CST_S07",
       CASE WHEN I.COFINS_CST IN ('01', '02', '05') THEN NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.COFINS_BASE_CALCULO, 0), 2) END "vBC_S08",
       CASE WHEN I.COFINS_CST IN ('01', '02', '05') THEN NORVA_PDV.FORMAT_VALOR_NFCE(NVL(I.COFINS_ALIQUOTA, 0) / 100, 4) END "pCOFINS_S09",
       NULL "qBCProd_S11",
       NULL "vAliqProd_S12",
       NULL "vDeducISSQN_U02",
       NULL "vAliq_U04",
       NULL "cMunFG_U06",
       NULL "cListServ_U07",
       NULL "cServTribMun_U08",
       NULL "cNatOp_U09",
       NULL "indIncFisc_U10",
       NULL "infAdProd_V01",
       '#FIM TAGS#' FIM
  FROM NORVA_PDV.CUPOM_ITEM I
  JOIN NORVA_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM
  JOIN NORVA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORVA_PDV.PRODUTO PRO ON PRO.CODIGO_PRODUTO = I.CODIGO_PRODUTO
  LEFT JOIN NORVA_PDV.CLASSIFICACAO_FISCAL CF ON CF.SEQUENCIAL_CLASSIFICACAO_FISCAL = PRO.SEQUENCIAL_CLASSIFICACAO_FISCAL
 WHERE I.ID_CUPOM = :P_ID_CUPOM
 ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM)SQL";

// The payments; one whose card sale was cancelled at the TEF is no payment.
const char* const kTagsRecebCupom = R"SQL(SELECT F.CODIGO_FORMA_PGTO_SEFAZ "cMP_WA03",
       NORVA_PDV.FORMAT_VALOR_NFCE(R.VALOR, 2) "vMP_WA04",
       NULL "cAdmC_WA05",
       '#FIM TAGS#' FIM
  FROM NORVA_PDV.CUPOM_RECEBIMENTO R
  LEFT JOIN NORVA_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO
 WHERE R.ID_CUPOM = :P_ID_CUPOM
   AND NOT EXISTS (SELECT 1 FROM NORVA_PDV.TEF_OPERACAO T
                    WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC')
 ORDER BY R.ID_CUPOM_RECEBIMENTO)SQL";

const char* const kTagsSATSomaTotais = R"SQL(SELECT
       NORVA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(I.VALOR_DESCONTO_VENDA, 0)), 2) "vDescSubTot_W20",
       NORVA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(I.VALOR_ACRESCIMO_VENDA, 0)), 2) "vAcresSubtot_W21",
       NORVA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(I.VALOR_APROXIMADO_TRIBUTOS, 0)), 2) "vCFeLei12741_W22",
       '#FIM TAGS#' FIM
  FROM NORVA_PDV.CUPOM_ITEM I
 WHERE I.ID_CUPOM = :P_ID_CUPOM)SQL";

// Raised both when the terminal or coupon row is not found and when its port or IP is blank.
const char* const kComunicacao =
    "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.";
// Raised by Campos when the configured delimiter is empty or does not occur in the answer, so an
// answer in some unexpected form ends here too.
const char* const kSemDelimitador =
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no NeverStop, por favor verifique.";

std::string CampoTexto(TDataSet* q, const char* coluna) { return q->FieldByName(coluna)->AsString(); }

// The fields of an answer split at the delimiter; no delimiter at all is refused.
std::vector<std::string> Campos(const std::string& retorno, const std::string& d) {
  // An empty delimiter has to be refused before the loop: find would match it at the current
  // position each time and the index would never advance.
  if (d.empty() || retorno.find(d) == std::string::npos) throw Exception(kSemDelimitador);
  std::vector<std::string> v;
  // Neighbouring delimiters give an empty field and a trailing one gives a last empty field, so
  // positions stay fixed: "a||b|" split at "|" gives "a", "", "b", "".
  for (size_t i = 0;;) {
    const size_t j = retorno.find(d, i);
    v.push_back(retorno.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + d.size();
  }
  return v;
}

// The text from the delimiter after field `n` (1-based) on, that delimiter included.
std::string RestoApos(const std::string& retorno, const std::string& d, int n) {
  // For "a,b,c,d" with "," and n = 2 the search stops at the second comma and returns ",c,d". The
  // position moves past a delimiter only when another one is still to be found, which is what
  // keeps the last one in the result. Fewer than n delimiters give an empty text.
  size_t p = 0;
  for (int i = 0; i < n; ++i) {
    p = retorno.find(d, p);
    if (p == std::string::npos) return "";
    if (i + 1 < n) p += d.size();
  }
  return retorno.substr(p);
}

// n counts from 1, as in the answer layouts, and must not be 0. A field beyond the end of a short
// answer reads as empty instead of failing, so callers judge the content, not the count.
std::string Campo(const std::vector<std::string>& v, size_t n) { return n <= v.size() ? v[n - 1] : std::string(); }

}  // namespace

// ---- ReplaceCaracteres -----------------------------------------------------------------------------

std::string ReplaceCaracteres(const std::string& value) {
  // Paired by position with the characters of para: entry k here is replaced by character k there.
  // Adding or removing a letter means changing both at the same place, or every later letter is
  // replaced by the wrong one.
  static const char* const de[] = {"á", "ç", "é", "í", "ó", "ú", "à", "è", "ì", "ò", "ù", "â", "ê", "î", "ô", "û",
                                   "ã", "õ", "ë", "ü", "Á", "Ç", "É", "Í", "Ó", "Ú", "À", "È", "Ì", "Ò", "Ù", "Â",
                                   "Ê", "Î", "Ô", "Û", "Ã", "Õ", "Ë", "Ü", "º", "ª"};
  // One plain character per entry, 42 in all; the two final dots stand for º and ª.
  static const char para[] = "aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..";
  std::string s;
  s.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    bool trocou = false;
    // The accented letters of the table take two bytes in UTF-8, the first of them 0x80 or above,
    // so plain ASCII skips the table search. The length test keeps a lone last byte from being
    // compared as a pair.
    if (static_cast<unsigned char>(value[i]) >= 0x80 && i + 1 < value.size()) {
      for (size_t k = 0; k < sizeof de / sizeof de[0]; ++k)
        if (value.compare(i, 2, de[k]) == 0) {
          s += para[k];
          i += 2;
          trocou = true;
          break;
        }
    }
    // Anything not in the table is copied one byte at a time, so other multi-byte characters pass
    // through unchanged.
    if (!trocou) s += value[i++];
  }
  return s;
}

// ---- TF_SAT ----------------------------------------------------------------------------------------

TF_SAT::TF_SAT(TComponent* AOwner) : TComponent(AOwner), IdHTTP1(std::make_unique<net::HttpClient>()) {
  // The queries are owned by this component and get no connection here; naConexaoPDV assigns it
  // just before each use.
  auto cria = [this](const char* nome, const std::string& sql) {
    auto* q = new TFDQuery(this);
    q->SetName(nome);
    q->SQL().SetText(sql);
    return q;
  };
  Q_PDV_CUPOM = cria("Q_PDV_CUPOM", kCupomSAT);
  // The same SQL as Q_PDV_CUPOM, made by the framework for callers that ask for tcBDE; it does not
  // go through naConexaoPDV.
  Q_PDV_CUPOM_DBE = framework::CriaConsulta(this, "Q_PDV_CUPOM_DBE", kCupomSAT);
  Q_PARAMETRO_PDV = cria("Q_PARAMETRO_PDV", kParametroPDV);
  Q_TagsSAT = cria("Q_TagsSAT", kTagsSAT);
  Q_TagsSatItem = cria("Q_TagsSatItem", kTagsSatItem);
  Q_TagsRecebCupom = cria("Q_TagsRecebCupom", kTagsRecebCupom);
  Q_TagsSAT_Soma_Totais = cria("Q_TagsSAT_Soma_Totais", kTagsSATSomaTotais);
}

// Closes the query before changing its connection, which also makes the next Open read fresh rows
// for the new parameter. It returns the query so that the caller can set parameters in the same
// expression.
TFDQuery* TF_SAT::naConexaoPDV(TFDQuery* q) {
  q->Close();
  q->SetConnection(&ConexaoPDV());
  return q;
}

void TF_SAT::FecharConsultas() {
  for (TDataSet* q : std::initializer_list<TDataSet*>{Q_PDV_CUPOM, Q_PDV_CUPOM_DBE, Q_PARAMETRO_PDV, Q_TagsSAT,
                                                      Q_TagsSatItem, Q_TagsSAT_Soma_Totais, Q_TagsRecebCupom})
    q->Close();
}

// Writes the current row only, one "name=value" line per non-null column, with accents replaced;
// moving through the rows is the caller's job. A row whose first column nItem_H02 is 1 starts with
// "nItem_H02=1".
void TF_SAT::GerarTags(TStringList* arquivo, TDataSet* Q_Tags) {
  for (int i = 0; i < Q_Tags->FieldCount(); ++i) {
    TField* f = Q_Tags->Fields(i);
    // The FIM column is an end marker: neither it nor anything after it reaches the text.
    if (AnsiUpperCase(f->FieldName()) == "FIM") break;
    if (f->IsNull()) continue;
    arquivo->Add(Trim(JuntaLinhas(f->FieldName() + "=" + ReplaceCaracteres(f->AsString()))));
  }
}

// ---- TSAT ------------------------------------------------------------------------------------------

void TSAT::criarForm() { F_SAT = std::make_unique<TF_SAT>(nullptr); }

// Common to both constructors, and needs the dataset open on a row. Port and IP are trimmed so
// that a value of blanks fails the callers' empty test.
void TSAT::lerEndereco(TDataSet* q) {
  FPortaSat = Trim(CampoTexto(q, "SAT_PORTA"));
  FIpSat = Trim(CampoTexto(q, "SAT_IP"));
  FSequencialPDV = q->FieldByName("SEQUENCIAL_PDV")->IsNull() ? 0 : q->FieldByName("SEQUENCIAL_PDV")->AsFloat();
  FNomeImpressora = CampoTexto(q, "NFCE_IMPRESSORA");
  FSerie = CampoTexto(q, "SAT_SERIE");
  FFormaImpressao = CampoTexto(q, "FORMA_IMPRESSAO");
  // The company's number and the group, user and password go into a header set once on the client,
  // so the later requests need not pass them.
  F_SAT->IdHTTP1->SetCustomHeader(TNucleoEDoc::linhaCookie(CampoTexto(q, "SAT_CNPJ"), CampoTexto(q, "SAT_EDOC_GRUPO"),
                                                           CampoTexto(q, "SAT_EDOC_USUARIO"),
                                                           CampoTexto(q, "SAT_EDOC_SENHA")));
}

// Loads and checks everything a send needs before any request is made; the first missing setting
// raises its own message. The connection type only decides which of two datasets with the same SQL
// is read.
TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao) {
  criarForm();
  TDataSet* q;
  if (tipoConexao == tcBDE) {
    F_SAT->Q_PDV_CUPOM_DBE->Close();
    F_SAT->Q_PDV_CUPOM_DBE->ParamByName("id_cupom")->SetAsFloat(id_cupom);
    F_SAT->Q_PDV_CUPOM_DBE->Open();
    q = F_SAT->Q_PDV_CUPOM_DBE;
  } else {
    F_SAT->naConexaoPDV(F_SAT->Q_PDV_CUPOM)->ParamByName("id_cupom")->SetAsFloat(id_cupom);
    F_SAT->Q_PDV_CUPOM->Open();
    q = F_SAT->Q_PDV_CUPOM;
  }
  // Kept as text without decimals because it goes as it is into the tx2 as IdIntegracao and into
  // the consultation path; the updates turn it back into a number.
  FIdCupom = FormatFloat("0", id_cupom);
  // Must come before lerEndereco, which reads the fields of the current row.
  if (q->IsEmpty()) throw Exception(kComunicacao);
  lerEndereco(q);
  FNumeroCupom = CampoTexto(q, "NUMERO_CUPOM");
  FDelimitador = CampoTexto(q, "SAT_DELIMITADOR");
  auto vazio = [q](const char* c) { return Trim(CampoTexto(q, c)).empty(); };
  if (FPortaSat.empty() || FIpSat.empty()) throw Exception(kComunicacao);
  const struct {
    const char* coluna;
    const char* mensagem;
  } exigidos[] = {
      {"SAT_DELIMITADOR", "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
                          "norva_pdv.parametros campo sat_delimitador."},
      {"CNPJ_SOFTWARE_HOUSE", "O CNPJ da Software House não está parametrizado."},
      {"SAT_VERSAO", "A versão do SAT utilizado não está parametrizada."},
      {"SAT_ID_MODELO_DOCUMENTO", "O modelo de documento utilizado para o SAT não está parametrizado."},
      {"SAT_SIGN_AC", "A assinatura do SAT não está parametrizada."}};
  // Checked in list order, stopping at the first blank one; a value of spaces counts as blank.
  for (const auto& e : exigidos)
    if (vazio(e.coluna)) throw Exception(e.mensagem);
  // The address is required only when the query flags the customer as identified, that is, when
  // the CPF is not eleven zeros.
  if (q->FieldByName("INFORMADO_CLIENTE")->AsInteger() == 1) {
    const struct {
      const char* coluna;
      const char* mensagem;
    } cliente[] = {
        {"CLI_UF", "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {"CLI_MUNI", "O município do cliente não foi informado. Por favor verifique se o município está informado no "
                     "cadastro do cliente."},
        {"CLI_BAIRRO", "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no "
                       "cadastro do cliente."},
        {"CLI_END", "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no "
                    "cadastro do cliente."}};
    for (const auto& e : cliente)
      if (vazio(e.coluna)) throw Exception(e.mensagem);
  }
}

// Loads the terminal's address, printer and credentials only. No coupon id or delimiter is read
// here, so this form suits ImprimirCFE, which does not split its answer into fields.
TSAT::TSAT(double sequencialPDV) {
  criarForm();
  F_SAT->naConexaoPDV(F_SAT->Q_PARAMETRO_PDV)->ParamByName("sequencial_pdv")->SetAsFloat(sequencialPDV);
  F_SAT->Q_PARAMETRO_PDV->Open();
  if (F_SAT->Q_PARAMETRO_PDV->IsEmpty()) throw Exception(kComunicacao);
  lerEndereco(F_SAT->Q_PARAMETRO_PDV);
  if (FPortaSat.empty() || FIpSat.empty()) throw Exception(kComunicacao);
}

TSAT::~TSAT() {
  if (F_SAT) F_SAT->FecharConsultas();
}

// Nothing is put between the port and caminho, so the path has to bring its own leading slash.
std::string TSAT::url(const std::string& caminho) const { return "http://" + FIpSat + ":" + FPortaSat + caminho; }

void TSAT::GerarTX2Sat(int, TNFCe& rCFe, TDataSet* q_Parametros, TRichEdit*) {
  TStringList lista;
  lista.Add("Formato=tx2");
  lista.Add("IdIntegracao=" + FIdCupom);
  lista.Add("INCLUIR");
  try {
    // Closes, reconnects, sets the coupon and opens, so a second generation with the same object
    // reads the current data.
    auto abre = [&](TFDQuery* q) {
      F_SAT->naConexaoPDV(q)->ParamByName("P_ID_CUPOM")->SetAsFloat(rCFe.id_NFCe);
      q->Open();
    };
    abre(F_SAT->Q_TagsSAT);
    if (!F_SAT->Q_TagsSAT->IsEmpty()) F_SAT->GerarTags(&lista, F_SAT->Q_TagsSAT);
    abre(F_SAT->Q_TagsSatItem);
    for (F_SAT->Q_TagsSatItem->First(); !F_SAT->Q_TagsSatItem->Eof(); F_SAT->Q_TagsSatItem->Next()) {
      lista.Add("INCLUIRITEM");
      F_SAT->GerarTags(&lista, F_SAT->Q_TagsSatItem);
      lista.Add("SALVARITEM");
    }
    F_SAT->Q_TagsSatItem->Close();
    abre(F_SAT->Q_TagsRecebCupom);
    for (F_SAT->Q_TagsRecebCupom->First(); !F_SAT->Q_TagsRecebCupom->Eof(); F_SAT->Q_TagsRecebCupom->Next()) {
      lista.Add("INCLUIRPARTE=PAGAMENTO");
      F_SAT->GerarTags(&lista, F_SAT->Q_TagsRecebCupom);
      lista.Add("SALVARPARTE=PAGAMENTO");
    }
    F_SAT->Q_TagsRecebCupom->Close();
    // The printer is named only for printing form "E", the one in which ImprimirCFE leaves the
    // printing to the SAT. The dataset may be null or closed; the line is then left out.
    if (q_Parametros && q_Parametros->Active() && CampoTexto(q_Parametros, "FORMA_IMPRESSAO") == "E" &&
        !CampoTexto(q_Parametros, "NFCE_IMPRESSORA").empty())
      lista.Add("Impressora=" + CampoTexto(q_Parametros, "NFCE_IMPRESSORA"));
    lista.Add("SALVAR");
  } catch (const std::exception& e) {
    F_SAT->Q_TagsSAT->Close();
    throw Exception(e.what());
  }
  F_SAT->Q_TagsSAT->Close();
  // The caller's lines are replaced only after the whole text was built; a failure above leaves
  // them as they were.
  rCFe.NFCe.clear();
  for (int i = 0; i < lista.Count(); ++i) rCFe.NFCe.push_back(lista[i]);
}

namespace {
// Each line ends in CR LF, the last one included.
std::string Texto(const std::vector<std::string>& linhas) {
  std::string s;
  for (const std::string& l : linhas) s += l + "\r\n";
  return s;
}
}  // namespace

// Generates, stores and posts the text, then consults the SAT for the data to write to the coupon.
// A failure in any of these steps is raised with a common heading, while a print failure is only
// kept in FErroImpressao for the caller to read. That field is cleared first so it speaks of this
// call alone.
TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, TRichEdit* mmFita) {
  FErroImpressao.clear();
  TRetornoManager r;
  try {
    GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
    const std::string tx2 = Texto(rCFe.NFCe);
    // stored before the device sees it: a lost answer keeps the text of the CF-e it may have signed
    gravarTX2Cupom(tx2);
    const std::string retorno = F_SAT->IdHTTP1->PostRaw(url(edoc::caminhos::kNFCeEnvia), net::FormEncode(tx2));
    // Tested here because a blank answer would pass the exception check and then be reported as a
    // wrong delimiter.
    if (Trim(retorno).empty()) throw Exception("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
    validarExcecaoSAT(retorno);
    interpretarRetornoEnvioSAT(retorno);
    // Only status 06000 goes on to the consultation; for any other, the whole answer is put in the
    // message.
    if (FStat != "06000") throw Exception("Problema ao Enviar CFe ao SAT: " + retorno);
    // The send answer gives only protocol, key, status and description. The consultation adds the
    // date, time and number, and it is what updates the coupon.
    r = ConsultarCFeSAT();
  } catch (const std::exception& e) {
    throw Exception("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r" + std::string(e.what()));
  }
  // the device has signed the coupon: a print failure is no failure of the send
  try {
    ImprimirCFE(FChave);
  } catch (const std::exception& e) {
    FErroImpressao = e.what();
  }
  return r;
}

// Success returns true and failure raises, so false is never returned. The query belongs to F_SAT
// and lives until that form is destroyed.
bool TSAT::gravarTX2Cupom(const std::string& tx2) {
  try {
    auto* q = new TFDQuery(F_SAT.get());
    q->SetConnection(&ConexaoPDV());
    q->SQL().SetText("UPDATE NORVA_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM");
    q->ParamByName("TXT2")->SetAsMemo(tx2);
    q->ParamByName("ID_CUPOM")->SetAsFloat(StrToFloat(FIdCupom));
    q->ExecSQL();
    return true;
  } catch (const std::exception& e) {
    throw Exception("Erro ao atualizar o TX2!\r" + std::string(e.what()));
  }
}

// Looks the coupon up by its id, not by its key, so it also works when the answer to a send was
// lost. Besides returning the result, it overwrites the answer fields and updates the coupon row.
TRetornoManager TSAT::ConsultarCFeSAT() {
  const std::string retorno =
      F_SAT->IdHTTP1->Get(url(edoc::caminhos::kNFCeConsultaSAT + FIdCupom));
  if (Trim(retorno).empty())
    throw Exception("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT");
  // Has its own exception type so that a caller can tell an unknown coupon from a failed
  // consultation, and is tested before the general exception check, which would raise a plain one.
  if (Pos("NENHUM REGISTRO FOI ENCONTRADO", AnsiUpperCase(retorno)) > 0)
    throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
  validarExcecaoSAT(retorno);
  interpretarRetornoConsultaSAT(retorno);
  // an authorisation without its access key is no answer to write into the coupon
  if (FStat == "06000" && !edoc::ChaveAcessoValida(Trim(FChave)))
    throw Exception("Problema ao Consultar CFe no SAT: o SAT informou a autorização sem uma chave de acesso válida: \"" +
                    FChave + "\"");
  TRetornoManager r;
  r.numero_documento = FNumeroCupomConsulta;
  r.chaveAcesso = FChave;
  // The SAT status is translated to the coupon's situation and a return code: 06000 gives "A" and
  // 100, 07000 gives "C" and 101.
  if (FStat == "06000") {
    r.situacao = "A";
    r.codigoRetorno = "100";
    r.descricaoRetorno = "Autorizado o uso da CFe pelo SAT.";
  } else if (FStat == "07000") {
    r.situacao = "C";
    r.codigoRetorno = "101";
    r.descricaoRetorno = "Cancelamento Homologado pelo SAT.";
  }
  atualizarCupom(r.situacao);
  return r;
}

// Writes the fields left by the last consultation, so interpretarRetornoConsultaSAT must have run
// before. The WHERE skips a coupon already in the given situation, so consulting an authorised one
// again changes nothing, and NVL keeps an authorisation date that is already there.
bool TSAT::atualizarCupom(const std::string& situacao) {
  try {
    auto* q = new TFDQuery(F_SAT.get());
    q->SetConnection(&ConexaoPDV());
    q->SQL().SetText(
        "BEGIN\n"
        "  UPDATE NORVA_PDV.CUPOM SET SITUACAO = :SITUACAO, CHAVE_ACESSO = :CHAVE_ACESSO,\n"
        "         NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO, SERIE_NFE = :SERIE_NFE,\n"
        "         DATA_AUTORIZACAO = CASE WHEN :SITUACAO = 'A' THEN NVL(DATA_AUTORIZACAO, :DATA_AUTORIZACAO)\n"
        "                                 ELSE DATA_AUTORIZACAO END\n"
        "   WHERE ID_CUPOM = :ID_CUPOM AND NVL(SITUACAO, ' ') <> :SITUACAO;\n"
        "END;");
    // A blank number is stored as null, since StrToFloat cannot convert an empty text; text that
    // is not a number raises and no update is made.
    auto numero = [](const std::string& s) { return Trim(s).empty() ? Variant() : Variant(StrToFloat(Trim(s))); };
    q->ParamByName("SITUACAO")->SetAsString(situacao);
    q->ParamByName("CHAVE_ACESSO")->SetAsString(FChave);
    q->ParamByName("NUMERO_DOCUMENTO")->SetValue(numero(FNumeroCupomConsulta));
    q->ParamByName("SERIE_NFE")->SetValue(numero(FSerie));
    // Only an authorisation with a date binds one; otherwise the parameter is null.
    if (situacao == "A" && !FDataEmissao.empty())
      q->ParamByName("DATA_AUTORIZACAO")->SetAsDateTime(StrToDateTime(FDataEmissao + " " + FHoraEmissao));
    else
      q->ParamByName("DATA_AUTORIZACAO")->SetValue(Variant());
    q->ParamByName("ID_CUPOM")->SetAsFloat(StrToFloat(FIdCupom));
    q->ExecSQL();
    return true;
  } catch (const std::exception& e) {
    throw Exception("Falha ao atualizar o cupom! " + std::string(e.what()));
  }
}

// A refusal by the SAT does not raise: the caller recognises success by situacao "C", and
// otherwise finds status and reason in descricaoRetorno. The coupon row is not updated here. The
// second parameter is not used.
TRetornoManager TSAT::CancelarCFESAT(const std::string& Chave_Acesso, const std::string&) {
  const std::string retorno =
      F_SAT->IdHTTP1->PostRaw(url(edoc::caminhos::kNFCeCancela), net::FormEncode("chavenota=" + Chave_Acesso));
  validarExcecaoSAT(retorno);
  interpretarRetornoCancelamentoSAT(retorno);
  TRetornoManager r;
  if (FStat == "07000") {
    r.situacao = "C";
    r.descricaoRetorno = FDescricao;
  } else {
    r.descricaoRetorno = "\r Problema ao Cancelar CFe pelo SAT. \r" + FStat + ": " + FDescricao;
  }
  return r;
}

// Any form other than "E" asks the SAT for the address of a PDF, downloads it to the spool folder,
// prints it from there and returns the address. Form "E" has the SAT print by itself and returns
// its answer.
std::string TSAT::ImprimirCFE(const std::string& chaveAcesso) {
  try {
    if (FFormaImpressao != "E") {
      const std::string endereco = Trim(F_SAT->IdHTTP1->Get(
          url(edoc::caminhos::kNFCeImprime + std::string("ChaveNota=") + chaveAcesso + "&Url=1" + "&ModoImpressao=PDF")));
      validarExcecaoSAT(endereco);
      // the key names the file and the PDF comes from the SAT instance itself
      const bool chaveValida =
          chaveAcesso.size() == 44 && chaveAcesso.find_first_not_of("0123456789") == std::string::npos;
      if (!chaveValida) throw Exception("Chave de acesso inválida para o arquivo do CF-e: " + chaveAcesso);
      // The slash after the port is part of the compared prefix, so with port 80 configured an
      // address on port 8080 does not match.
      if (endereco.rfind(url("/"), 0) != 0)
        throw Exception("O endereço do PDF do CF-e não é do SAT configurado: " + endereco);
      const std::string arquivo = (std::filesystem::path(report::Spool::Folder()) / (chaveAcesso + ".pdf")).string();
      F_SAT->IdHTTP1->Download(endereco, arquivo);
      report::Spool::PrintFile(arquivo, {});
      return endereco;
    }
    std::string caminho = edoc::caminhos::kNFCeImprime + std::string("ChaveNota=") + chaveAcesso + "&Url=0" + "&ModoImpressao=impressora";
    // The name is encoded because it may hold blanks or other characters that would break the
    // query string; without a name the parameter is left out.
    if (!FNomeImpressora.empty()) caminho += "&Impressora=" + net::FormEncode(FNomeImpressora);
    caminho += "&quantidade=1";
    const std::string retorno = F_SAT->IdHTTP1->Get(url(caminho));
    validarExcecaoSAT(retorno);
    return retorno;
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

// Field order of a send: protocol, key, status, then the description. The description is taken as
// the whole remainder, so delimiters inside it are kept, and it begins with one.
void TSAT::interpretarRetornoEnvioSAT(const std::string& retorno) {
  const auto v = Campos(retorno, FDelimitador);
  FProtocolo = Campo(v, 1);
  FChave = Campo(v, 2);
  FStat = Campo(v, 3);
  FDescricao = RestoApos(retorno, FDelimitador, 3);
}

// This answer has no key field, so the status is second instead of third, and FChave keeps its
// earlier value.
void TSAT::interpretarRetornoCancelamentoSAT(const std::string& retorno) {
  const auto v = Campos(retorno, FDelimitador);
  FProtocolo = Campo(v, 1);
  FStat = Campo(v, 2);
  FDescricao = RestoApos(retorno, FDelimitador, 2);
}

// Another order again: key first, status third, date fifth, time sixth, number seventh,
// description tenth. The number also replaces FNumeroCupom, which until then holds the one read
// from the database.
void TSAT::interpretarRetornoConsultaSAT(const std::string& retorno) {
  const auto v = Campos(Trim(retorno), FDelimitador);
  FChave = Campo(v, 1);
  FStat = Campo(v, 3);
  // A yyyy-mm-dd date becomes eight digits once the dashes are gone, and the pieces at 6, 4 and 0
  // then give dd/mm/yyyy, the text atualizarCupom converts. Any other length is passed on without
  // its dashes.
  const std::string data = StringReplace(Campo(v, 5), "-", "", rfReplaceAll);
  FDataEmissao = data.size() == 8 ? data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4) : data;
  FHoraEmissao = Campo(v, 6);
  FNumeroCupomConsulta = Campo(v, 7);
  FNumeroCupom = FNumeroCupomConsulta;
  FDescricao = Campo(v, 10);
}

// Returns quietly unless the answer contains "EXCEPTION" in any letter case. Otherwise it raises
// the text after the second delimiter: "EXCEPTION,Tipo,mensagem" with "," gives " mensagem".
void TSAT::validarExcecaoSAT(const std::string& retorno) {
  if (Pos("EXCEPTION", AnsiUpperCase(retorno)) == 0) return;
  std::string resto = retorno;
  for (int i = 0; i < 2; ++i) {
    // With no delimiter configured, or fewer than two in the text, the loop stops early and the
    // message keeps what could not be cut.
    const size_t p = FDelimitador.empty() ? std::string::npos : resto.find(FDelimitador);
    if (p == std::string::npos) break;
    resto = resto.substr(p + FDelimitador.size());
  }
  throw Exception(" " + resto);
}
