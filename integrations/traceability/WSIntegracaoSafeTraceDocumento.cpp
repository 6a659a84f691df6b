#include "WSIntegracaoSafeTraceDocumento.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "db/DBDatabase.h"
#include "db/Field.h"
#include "db/Values.h"
#include "framework/C_Consultas.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace WSIntegracaoSafeTrace {

namespace {

// Dates as the service reads them.
#define SAFETRACE_DATA_HORA(c) "TO_CHAR(" c ", 'YYYY-MM-DD HH24:MI:SS') || ' UTC'"
#define SAFETRACE_PESO(c) "TRIM(TO_CHAR(" c ", '9G990D000', 'NLS_NUMERIC_CHARACTERS=''.,'''))"

constexpr const char* kRegistrosAbate = "SELECT COUNT(1)QTDE FROM NORVA_PEC.REGISTRO_ABATE";

// The load's orders whose company sends traceability and whose customer, or a customer of the same
// head office, asks for it; with the customer's tax number.
constexpr const char* kPedidos = R"SQL(SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, PV.DESTINATARIO_SAFE_TRACE, E.SIF, C.CGC
  FROM NORVA_VEN.PEDIDO P, NORVA_VEN.PARAMETROS PV, NORVA_FIS.EMPRESA E, NORVA_FIN.CLIENTE C
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND (:PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :PEDIDO)
   AND PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND NVL(PV.INTEGRA_SAFE_TRACE, 0) = 1
   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
   AND (NVL(C.ATIVO_SAFE_TRACE, 0) = 1
        OR EXISTS (SELECT 1 FROM NORVA_FIN.CLIENTE M
                    WHERE NVL(M.ATIVO_SAFE_TRACE, 0) = 1 AND NVL(M.CGC_MATRIZ, M.CGC) = NVL(C.CGC_MATRIZ, C.CGC)))
 ORDER BY P.SEQUENCIAL_PEDIDO)SQL";

// The order's boxes are the entry batches of its items, each once per outgoing invoice of the order
// (none without one). What the boxes of an order share is read once: the order's invoices
// (kNotas), each product's code and name (kProduto), and in raw-material mode the slaughter date
// and SIF of each production order and reception item the batches come from (kOrdemProducao,
// kRecepcao). The boxes go in the order of their links to the order's items (ID_ITEM_PEDIDO_LOTE),
// put in memory. The production order and reception item of a batch are read in raw-material mode
// only.
std::string SqlCaixas(bool materiaPrima) {
  return std::string("SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_TABELA_PCP, LE.SEQUENCIAL_PRODUTO, IPL.PESO,"
                     " LE.NUMERO_CAIXA ID_CAIXA, LE.DATA_PRODUCAO, LE.DATA_ABATE, LE.CODIGO_SIF,"
                     " LE.ID_PALETE_EXPEDICAO PALETE") +
         (materiaPrima ? ", LE.ID_ORDEM_PRODUCAO, LE.ID_ITEM_RECEPCAO_PRODUTO" : "") +
         " FROM NORVA_VEN.ITEM_PEDIDO IP, NORVA_VEN.ITEM_PEDIDO_LOTE IPL, NORVA_PCP.LOTE_ENTRADA LE"
         " WHERE IP.SEQUENCIAL_PEDIDO = :PEDIDO"
         "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
         "   AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE";
}

constexpr const char* kNotas = "SELECT NS.NOTA_SAIDA FROM NORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = :PEDIDO";

// A product's code for the company (its EAN of standard '13', else its bar code) and its name; no
// row for a product that is not registered, whose boxes are left out.
constexpr const char* kProduto = R"SQL(SELECT NVL((SELECT MAX(PE.CODIGO_EAN) FROM NORVA_VEN.PRODUTO_EAN PE
             WHERE PE.CODIGO_PRODUTO = PR.CODIGO_PRODUTO AND PE.CODIGO_EMPRESA = :EMPRESA
               AND PE.PADRAO_CODIGO_BARRA = '13'), M.CODIGO_BARRA) CODIGO_PRODUTO, PR.DESCRICAO NOME_PRODUTO
  FROM NORVA_VEN.PRODUTO PR, NORVA_MAT.MATERIAL M
 WHERE PR.SEQUENCIAL_PRODUTO = :PRODUTO
   AND M.CODIGO_MATERIAL (+) = PR.CODIGO_MATERIAL)SQL";

constexpr const char* kOrdemProducao =
    "SELECT OP.DATA_ABATE, OP.CODIGO_SIF FROM NORVA_PCP.ORDEM_PRODUCAO OP WHERE OP.ID_ORDEM_PRODUCAO = :ID";
constexpr const char* kRecepcao =
    "SELECT IRP.DATA_ABATE, IRP.CODIGO_SIF FROM NORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP WHERE IRP.ID_ITEM_RECEPCAO_PRODUTO = :ID";

// The first database link of the units that supplied the batches the deboning of `tabelas` consumed.
std::string SqlLink(const std::string& tabelas) {
  return "SELECT U.DBLINK FROM NORVA.UNIDADE U"
         " WHERE U.DBLINK IS NOT NULL"
         "   AND U.CODIGO_EMPRESA IN (SELECT CI.CODIGO_EMPRESA_ORIGEM"
         "                              FROM NORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CI, NORVA_PCP.LOTE_ENTRADA LC,"
         "                                   NORVA_PEC.PESAGEM_DESOSSA PD, NORVA_PCP.ORDEM_PRODUCAO OP"
         "                             WHERE OP.ID_TABELA_PCP IN (" + tabelas + ")"
         "                               AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
         "                               AND LC.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
         "                               AND CI.NUMERO_CAIXA = LC.NUMERO_CAIXA)"
         " ORDER BY U.ID_UNIDADE";
}

enum class Fonte { Local, Remota, Cortes };

// One source of the entries: the deboning weighings of the tables' production orders whose consumed
// batch is a quarter of a slaughter record (Local; Remota reads the slaughter side through `link`), or,
// for smaller cuts (Cortes), whose consumed batch was cut by a production order whose own weighing
// consumed the quarter.
std::string SqlEntradas(Fonte fonte, const std::string& tabelas, const std::string& link) {
  const std::string at = fonte == Fonte::Remota ? "@" + link : "";
  auto r = [&](const char* tabela) { return std::string(tabela) + at; };
  const bool corte = fonte == Fonte::Cortes;
  const std::string origem = corte ? "OP2" : "OP";
  return std::string("SELECT 1 CODIGO_ARQUIVO, ") + origem + ".ID_TABELA_PCP NUMERO_PEDIDO, " +
         SAFETRACE_DATA_HORA("LA.DATA") " DATA_ABATE, LA.SEQUENCIA LOTE_ABATE, RA.SEQUENCIAL_ABATE, RA.SEXO,"
         " Q.BANDA ID_BANDA, RA.QTDE_DENTES, QC.DESCRICAO ACABAMENTO, " +
         SAFETRACE_PESO("DECODE(Q.BANDA, 1, PC.PESO_BANDA_1, PC.PESO_BANDA_2)") " PESO_CARCACA, " +
         SAFETRACE_DATA_HORA("PD.DATA_MOVIMENTO") " DATA_DESOSSA, PD.ID_PESAGEM_DESOSSA LOTE_DESOSSA,"
         " F.DESCRICAO NOME_QUARTO, EM.SIF SIF_FRIGORIFICO, EM.RAZAO_SOCIAL RAZAO_FRIGORIFICO,"
         " NORVA.SO_NUMERO(EM.CGC) CNPJ_FRIGORIFICO, EM.UF UF_FRIGORIFICO, EM.CIDADE MUNICIPIO_FRIGORIFICO,"
         " PR.DESCRICAO NOME_PROPRIEDADE, DECODE(PR.CNPJ_CPF, NULL, EN.NOME, PR.DESCRICAO) RAZAO_PROPRIEDADE,"
         " NORVA.SO_NUMERO(NVL(PR.CNPJ_CPF, EN.CPF_CNPJ)) CNPJ_PROPRIEDADE, CI.UF UF_PROPRIEDADE,"
         " PR.NIRF NIRF_PROPRIEDADE, CI.DESCRICAO MUNICIPIO_PROPRIEDADE, CI.LATITUDE LATITUDE_PROPRIEDADE,"
         " CI.LONGITUDE LONGITUDE_PROPRIEDADE, PR.NUMERO_CAR, PR.ID_PROPRIEDADE_RURAL COD_PROPRIEDADE,"
         " (SELECT MAX(RG.NUMERO_NOTA_PRODUTOR) FROM " + r("NORVA_PEC.RECEBIMENTO_GADO") +
         " RG WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PROPRIEDADE,"
         " (SELECT MAX(RG.NUMERO_GTA) FROM " + r("NORVA_PEC.RECEBIMENTO_GADO") +
         " RG WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA, LE.CODIGO_SIF SIF_DESOSSA,"
         " (SELECT MAX(G.DESCRICAO) FROM " + r("NORVA_PEC.RECEBIMENTO_GADO") + " RG, " + r("NORVA_PEC.ESPECIE_GADO") +
         " EG, " + r("NORVA_PEC.GRUPO_ESPECIE") +
         " G WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO AND EG.ID_ESPECIE_GADO = RG.ID_ESPECIE_GADO"
         " AND G.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE) TIPO_PROTEINA"
         "  FROM NORVA_PEC.PESAGEM_DESOSSA PD, NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_PCP.LOTE_ENTRADA LE," +
         (corte ? " NORVA_PCP.ORDEM_PRODUCAO OP2, NORVA_PEC.PESAGEM_DESOSSA PD2," : "") +
         " NORVA_PCP.TABELA_PCP TP, NORVA_PCP.FAMILIA F, NORVA_PCP.QUARTEIO Q, " + r("NORVA_PEC.REGISTRO_ABATE") +
         " RA, " + r("NORVA_PEC.LOTE_ABATE") + " LA, " + r("NORVA_PEC.PESAGEM_CARCACA") + " PC, " +
         r("NORVA_PEC.QUALIDADE_CARCACA") + " QC, " + r("NORVA_PEC.ORDEM_COMPRA_GADO") + " OC, " +
         r("NORVA_PEC.PROPRIEDADE_RURAL") + " PR, " + r("NORVA_VEN.ENTIDADE") + " EN, " + r("NORVA_FIN.CEP") +
         " CE, " + r("NORVA_FIN.CIDADE") + " CI, " + r("NORVA_FIS.EMPRESA") +
         " EM"
         " WHERE OP.ID_TABELA_PCP IN (" + tabelas + ")"
         "   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
         "   AND LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA" +
         (corte ? "   AND NOT EXISTS (SELECT 1 FROM NORVA_PCP.QUARTEIO QX WHERE QX.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA)"
                  "   AND OP2.ID_ORDEM_PRODUCAO = LE.ID_ORDEM_PRODUCAO"
                  "   AND PD2.ID_ORDEM_PRODUCAO = OP2.ID_ORDEM_PRODUCAO"
                  "   AND Q.ID_LOTE_ENTRADA = PD2.ID_LOTE_ENTRADA"
                : "   AND Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA") +
         "   AND TP.ID_TABELA_PCP = " + origem + ".ID_TABELA_PCP"
         "   AND F.ID_FAMILIA (+) = TP.ID_FAMILIA"
         "   AND RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"
         "   AND LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE"
         "   AND PC.ID_REGISTRO_ABATE (+) = RA.ID_REGISTRO_ABATE"
         "   AND QC.ID_QUALIDADE_CARCACA (+) = RA.ID_QUALIDADE_CARCACA"
         "   AND OC.ID_ORDEM_COMPRA_GADO (+) = LA.ID_ORDEM_COMPRA_GADO"
         "   AND PR.ID_PROPRIEDADE_RURAL (+) = OC.ID_PROPRIEDADE_RURAL"
         "   AND EN.ID_ENTIDADE (+) = " + (corte ? "OC" : "PR") + ".ID_ENTIDADE"
         "   AND CE.CEP (+) = PR.CEP"
         "   AND CI.ID_CIDADE (+) = CE.CODIGO_CIDADE"
         "   AND EM.CODIGO_EMPRESA (+) = LA.CODIGO_EMPRESA";
}

// A whole number of a text (a bar code, a tax number's digits); an empty text is 0.
std::int64_t Inteiro(const std::string& texto, const char* campo) {
  if (texto.empty()) return 0;
  std::int64_t valor = 0;
  if (!TryStrToInt64(texto, valor))
    throw EConvertError("'" + texto + "' is not a valid integer value (" + std::string(campo) + ")");
  return valor;
}

// A field's text as AsString gives it; a text column's is read where it lies, `apoio` holds any other.
std::string_view TextoDe(const TField* f, std::string& apoio) {
  const db::detail::ValueView c = f->Cell();
  if (c.type == oracle::ValueType::Text) return c.text;
  apoio = f->AsString();
  return apoio;
}

// The fields of a query, found by name once per opening.
template <std::size_t N>
struct Campos {
  std::array<TField*, N> f{};
  Campos(TDataSet& q, const std::array<const char*, N>& nomes) {
    for (std::size_t i = 0; i < N; ++i) f[i] = q.FieldByName(nomes[i]);
  }
  std::string operator[](std::size_t i) const { return f[i]->AsString(); }
  // The first `n` characters of a field's text.
  std::string Inicio(std::size_t i, int n) const {
    std::string apoio;
    return Copy(TextoDe(f[i], apoio), 1, n);
  }
};

// The named fields of a query's current record, read in one pass per record (the fields found by
// name once per opening): their values where the record holds them, and their texts as AsString
// gives them.
template <std::size_t N>
class Celulas {
 public:
  Celulas(TDataSet& q, const std::array<const char*, N>& nomes) : q_(q) {
    posicao_.fill(static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < N; ++i)
      if (const TField* f = q.FindField(nomes[i])) {
        posicao_[i] = static_cast<std::size_t>(f->Index());
        tipo_[i] = f->DataType();
      }
  }
  void Le() { q_.RecordCells(todas_); }
  // A field the query does not give is null.
  const db::detail::ValueView& operator[](std::size_t i) const {
    static const db::detail::ValueView nulo;
    return posicao_[i] < todas_.size() ? todas_[posicao_[i]] : nulo;
  }
  bool Nulo(std::size_t i) const { return (*this)[i].IsNull(); }
  std::int64_t Inteiro(std::size_t i) const { return db::detail::ToInt64((*this)[i]); }
  // A whole number's text is written in `apoio`; a text is read where it lies.
  std::string_view Texto(std::size_t i, std::array<char, 24>& apoio, std::string& outro) const {
    const db::detail::ValueView& c = (*this)[i];
    if (c.type == oracle::ValueType::Text) return c.text;
    if (c.type == oracle::ValueType::Integer) {
      const auto fim = std::to_chars(apoio.data(), apoio.data() + apoio.size(), c.integer).ptr;
      return std::string_view(apoio.data(), static_cast<std::size_t>(fim - apoio.data()));
    }
    outro = db::detail::ToText(c, tipo_[i]);
    return outro;
  }
  std::string Texto(std::size_t i) const {
    std::array<char, 24> apoio;
    std::string outro;
    const std::string_view t = Texto(i, apoio, outro);
    return t.data() == outro.data() ? std::move(outro) : std::string(t);
  }
  // The first `n` characters of its text.
  std::string Inicio(std::size_t i, int n) const {
    std::array<char, 24> apoio;
    std::string outro;
    return Copy(Texto(i, apoio, outro), 1, n);
  }

 private:
  TDataSet& q_;
  std::array<std::size_t, N> posicao_;
  std::array<TFieldType, N> tipo_{};
  std::vector<db::detail::ValueView> todas_;
};

enum CampoCaixa { cxVinculo, cxTabela, cxProduto, cxPeso, cxIdCaixa, cxDataProducao, cxDataAbate, cxSif, cxOrdem,
                  cxRecepcao, cxPalete };
constexpr std::array<const char*, 11> kCamposCaixa = {
    "ID_ITEM_PEDIDO_LOTE", "ID_TABELA_PCP", "SEQUENCIAL_PRODUTO", "PESO", "ID_CAIXA", "DATA_PRODUCAO", "DATA_ABATE",
    "CODIGO_SIF", "ID_ORDEM_PRODUCAO", "ID_ITEM_RECEPCAO_PRODUTO", "PALETE"};

// A weight in thousandths, rounded half away from zero on its exact decimal text ("-12.3455"):
// the fourth decimal decides. False for a text of another form.
bool Milesimos(std::string_view texto, bool& negativo, std::uint64_t& milesimos) {
  negativo = !texto.empty() && texto[0] == '-';
  if (negativo) texto.remove_prefix(1);
  const size_t ponto = texto.find('.');
  const std::string_view inteiro = texto.substr(0, ponto);
  const std::string_view fracao = ponto == std::string_view::npos ? std::string_view() : texto.substr(ponto + 1);
  if (inteiro.empty() && fracao.empty()) return false;
  if (inteiro.size() > 15) return false;
  std::uint64_t v = 0;
  for (char ch : inteiro) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<unsigned>(ch - '0');
  }
  for (size_t k = 0; k < fracao.size(); ++k)
    if (fracao[k] < '0' || fracao[k] > '9') return false;
  for (size_t k = 0; k < 3; ++k) v = v * 10 + (k < fracao.size() ? static_cast<unsigned>(fracao[k] - '0') : 0);
  if (fracao.size() > 3 && fracao[3] >= '5') ++v;
  milesimos = v;
  return true;
}

char* DoisDigitos(char* at, unsigned v) {
  at[0] = static_cast<char>('0' + v / 10 % 10);
  at[1] = static_cast<char>('0' + v % 10);
  return at + 2;
}
char* TresDigitos(char* at, unsigned v) {
  at[0] = static_cast<char>('0' + v / 100 % 10);
  return DoisDigitos(at + 1, v);
}

// A weight as TO_CHAR(peso, '9G990D000') with "." as decimal and "," as group separator, trimmed:
// its exact decimal value rounded half away from zero to three decimals, at most four digits
// before the point (else the format's ten "#").
std::string Peso(const db::detail::ValueView& c) {
  if (c.IsNull()) return {};
  bool negativo = false;
  std::uint64_t milesimos = 0;
  if (c.type == oracle::ValueType::Integer) {
    negativo = c.integer < 0;
    milesimos = (negativo ? 0 - static_cast<std::uint64_t>(c.integer) : static_cast<std::uint64_t>(c.integer)) * 1000;
  } else if (std::string texto;
             c.type != oracle::ValueType::Number || !Milesimos(db::detail::NumberText(c, texto), negativo, milesimos)) {
    const std::int64_t bruto = db::detail::ToCurrency(c).Raw();  // ten-thousandths
    negativo = bruto < 0;
    milesimos = ((negativo ? 0 - static_cast<std::uint64_t>(bruto) : static_cast<std::uint64_t>(bruto)) + 5) / 10;
  }
  const std::uint64_t inteiro = milesimos / 1000;
  if (inteiro > 9999) return std::string(10, '#');
  char texto[16];
  char* at = texto;
  if (negativo && milesimos != 0) *at++ = '-';
  if (inteiro >= 1000) {
    *at++ = static_cast<char>('0' + inteiro / 1000);
    *at++ = ',';
    at = TresDigitos(at, static_cast<unsigned>(inteiro % 1000));
  } else {
    at = std::to_chars(at, at + 3, inteiro).ptr;
  }
  *at++ = '.';
  at = TresDigitos(at, static_cast<unsigned>(milesimos % 1000));
  return std::string(texto, at);
}

// A date as 'YYYY-MM-DD HH24:MI:SS' (or 'YYYY-MM-DD') followed by " UTC"; a null one as SQL would
// concatenate it: " UTC" alone, or nothing for the day.
std::string Data(const db::detail::ValueView& c, bool hora) {
  if (c.IsNull()) return hora ? " UTC" : "";
  Word ano, mes, dia, h, m, seg, ms;
  DecodeDateTime(db::detail::ToDateTime(c), ano, mes, dia, h, m, seg, ms);
  char buffer[32];
  char* at = DoisDigitos(DoisDigitos(buffer, ano / 100u), ano % 100u);
  *at++ = '-';
  at = DoisDigitos(at, mes);
  *at++ = '-';
  at = DoisDigitos(at, dia);
  if (hora) {
    *at++ = ' ';
    at = DoisDigitos(at, h);
    *at++ = ':';
    at = DoisDigitos(at, m);
    *at++ = ':';
    at = DoisDigitos(at, seg);
  }
  std::memcpy(at, " UTC", 4);
  return std::string(buffer, static_cast<size_t>(at + 4 - buffer));
}
std::string DataHora(const db::detail::ValueView& c) { return Data(c, true); }
std::string Dia(const db::detail::ValueView& c) { return Data(c, false); }

std::string Digitos(std::string_view texto) {
  std::string r;
  for (char ch : texto)
    if (ch >= '0' && ch <= '9') r += ch;
  return r;
}

// What a box shows of its product.
struct Produto {
  std::int64_t codigo = 0;
  std::string nome;
};

// The slaughter day and SIF of a box's raw material.
struct Origem {
  std::string dia;
  std::string sif;
};

// What the boxes share, read once per key by a query of its own; null for a key without a row.
template <class Chave, class Valor>
class Lidos {
 public:
  explicit Lidos(const char* sql) : consulta_(framework::ConsultaAvulsa(sql)) {}
  // `parametros` sets the query's parameters for the key, `ler` makes the value of its row.
  template <class Parametros, class Ler>
  const Valor* De(const Chave& chave, Parametros&& parametros, Ler&& ler) {
    auto [it, novo] = lidos_.try_emplace(chave);
    if (novo) {
      consulta_->Close();
      parametros(*consulta_);
      consulta_->Open();
      if (!consulta_->IsEmpty()) it->second = std::make_unique<Valor>(ler(*consulta_));
    }
    return it->second.get();
  }

 private:
  std::unique_ptr<TQuery> consulta_;
  std::map<Chave, std::unique_ptr<Valor>> lidos_;
};

Produto LeProduto(TQuery& q) {
  const Campos<2> c(q, {"CODIGO_PRODUTO", "NOME_PRODUTO"});
  return {Inteiro(c.Inicio(0, 13), "codigoProduto"), c.Inicio(1, 25)};
}

Origem LeOrigem(TQuery& q) { return {Dia(q.FieldByName("DATA_ABATE")->Cell()), q.FieldByName("CODIGO_SIF")->AsString()}; }

// What a box takes from its order.
struct DadosPedido {
  std::string numero;  // its first 10 characters
  std::int64_t cnpjDestino = 0;
};

std::unique_ptr<caixa> Caixa(const Celulas<11>& c, const DadosPedido& pedido, const std::string& nota,
                             const Produto& produto, const Origem* origem) {
  auto cx = std::make_unique<caixa>();
  cx->SetcodigoArquivo(2);
  cx->SetnumeroPedido(pedido.numero);
  cx->SetcodigoProduto(produto.codigo);
  cx->SetnomeProduto(produto.nome);
  cx->SetpesoLiquidoProduto(Peso(c[cxPeso]));
  cx->SetidCaixa(c.Inicio(cxIdCaixa, 15));
  cx->SetdataDesossa(DataHora(c[cxDataProducao]));
  // in raw-material mode (`origem` given, empty when its row is missing) the slaughter date and SIF
  // of what the box was made from
  auto lote = std::make_unique<loteDesossa>();
  if (!origem) {
    lote->Setinter(Dia(c[cxDataAbate]));
    cx->SetsifFrigorifico(c.Texto(cxSif));
  } else {
    lote->Setinter(c.Nulo(cxDataAbate) ? origem->dia : Dia(c[cxDataAbate]));
    cx->SetsifFrigorifico(origem->sif);
  }
  cx->SetloteDesossa(std::move(lote));
  cx->SetnumeroNota(nota);
  cx->Setpalete(c.Texto(cxPalete));
  cx->SetcnpjDestino(pedido.cnpjDestino);
  return cx;
}

// A box as read, with the link that orders it and its production table.
struct CaixaLida {
  std::int64_t vinculo;
  std::unique_ptr<caixa> objeto;
  bool temTabela;
  std::int64_t tabela;
};

constexpr std::array<const char*, 32> kCamposEntrada = {
    "NUMERO_PEDIDO", "DATA_ABATE", "LOTE_ABATE", "SEQUENCIAL_ABATE", "SEXO", "ID_BANDA", "QTDE_DENTES", "ACABAMENTO",
    "PESO_CARCACA", "DATA_DESOSSA", "LOTE_DESOSSA", "NOME_QUARTO", "SIF_FRIGORIFICO", "RAZAO_FRIGORIFICO",
    "CNPJ_FRIGORIFICO", "UF_FRIGORIFICO", "MUNICIPIO_FRIGORIFICO", "NOME_PROPRIEDADE", "RAZAO_PROPRIEDADE",
    "CNPJ_PROPRIEDADE", "UF_PROPRIEDADE", "NIRF_PROPRIEDADE", "MUNICIPIO_PROPRIEDADE", "LATITUDE_PROPRIEDADE",
    "LONGITUDE_PROPRIEDADE", "NUMERO_CAR", "COD_PROPRIEDADE", "NF_PROPRIEDADE", "GTA", "SIF_DESOSSA", "TIPO_PROTEINA",
    "CODIGO_ARQUIVO"};

// An entry row as read: the texts of its fields, and its whole numbers converted.
struct LinhaEntrada {
  std::array<std::string, 31> texto;
  std::int32_t dentes = 0;
  std::int64_t cnpjFrigorifico = 0, cnpjPropriedade = 0;
};

LinhaEntrada LeEntrada(const Campos<32>& c) {
  LinhaEntrada l;
  for (std::size_t i = 0; i < l.texto.size(); ++i) l.texto[i] = c[i];
  l.dentes = c.f[6]->AsInteger();
  l.cnpjFrigorifico = Inteiro(l.texto[14], "cnpjFrigorifico");
  l.cnpjPropriedade = Inteiro(l.texto[19], "cnpjPropriedade");
  return l;
}

std::unique_ptr<entrada> Entrada(const LinhaEntrada& l) {
  const auto& c = l.texto;
  auto e = std::make_unique<entrada>();
  e->SetcodigoArquivo(1);
  e->SetnumeroPedido(c[0]);
  e->SetdataAbate(c[1]);
  e->SetloteAbate(c[2]);
  e->SetsequencialAbateLote(c[3]);
  e->Setsexo(c[4]);
  e->SetidBanda(c[5]);
  e->SetqtdeDentes(l.dentes);
  e->Setacabamento(c[7]);
  e->SetpesoCarcacaQuente(c[8]);
  e->SetdataDesossa(c[9]);
  e->SetloteDesossa(c[10]);
  e->SetnomeQuarto(c[11]);
  e->SetsifFrigorifico(c[12]);
  e->SetrazaosocialFrigorifico(c[13]);
  e->SetcnpjFrigorifico(l.cnpjFrigorifico);
  e->SetufFrigorifico(c[15]);
  e->SetmunicipioFrigorifico(c[16]);
  e->SetnomePropriedade(c[17]);
  e->SetrazaoSocialPropriedade(c[18]);
  e->SetcnpjPropriedade(l.cnpjPropriedade);
  e->SetufPropriedade(c[20]);
  e->SetnirfPropriedade(c[21]);
  e->SetmunicipioPropriedade(c[22]);
  e->SetlatitudePropriedade(c[23]);
  e->SetlongitudePropriedade(c[24]);
  e->SetCAR(c[25]);
  e->SetcodPropriedade(c[26]);
  e->SetnfPropriedade(c[27]);
  e->SetGTA(c[28]);
  e->SetsifDesossa(c[29]);
  return e;
}

// The entries of a set of production tables (a database link name read from the table is checked
// before it enters SQL), and the protein type of the last one.
struct Entradas {
  std::vector<LinhaEntrada> linhas;
  std::string tipoProteina;
};

Entradas LeEntradas(const std::string& tabelas) {
  Entradas r;
  std::string link;
  auto links = framework::ConsultaAvulsa(SqlLink(tabelas));
  links->Open();
  if (!links->IsEmpty()) {
    link = links->FieldByName("DBLINK")->AsString();
    if (!NomeDatabaseLinkValido(link)) throw Exception("Nome de database link inválido: " + link);
  }
  std::string sql = SqlEntradas(Fonte::Local, tabelas, "");
  if (!link.empty()) sql += "\n UNION\n" + SqlEntradas(Fonte::Remota, tabelas, link);
  sql += "\n UNION\n" + SqlEntradas(Fonte::Cortes, tabelas, "") + "\n ORDER BY 2, 12, 5";
  auto fonte = framework::ConsultaAvulsa(sql);
  fonte->Open();
  const Campos<32> campos(*fonte, kCamposEntrada);
  for (; !fonte->Eof(); fonte->Next()) {
    r.linhas.push_back(LeEntrada(campos));
    r.tipoProteina = r.linhas.back().texto[30];
  }
  return r;
}

}  // namespace

bool NomeDatabaseLinkValido(const std::string& nome) {
  if (nome.empty() || nome.size() > 128 || !std::isalpha(static_cast<unsigned char>(nome[0]))) return false;
  for (unsigned char ch : nome)
    if (!std::isalnum(ch) && ch != '_' && ch != '$' && ch != '#') return false;
  return true;
}

void MontarRomaneioSafeTrace(romaneio& documento, double pedido, double sequencialRomaneio) {
  auto registros = framework::ConsultaAvulsa(kRegistrosAbate);
  // the document's reads share one snapshot of the data
  oracle::ReadSnapshot leitura(registros->Database()->Session());
  registros->Open();
  const bool materiaPrima = registros->FieldByName("QTDE")->AsInteger() == 0;

  auto pedidos = framework::ConsultaAvulsa(kPedidos);
  pedidos->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsFloat(sequencialRomaneio);
  pedidos->ParamByName("PEDIDO")->SetAsFloat(pedido);
  pedidos->Open();
  const Campos<5> dados(*pedidos, {"SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "SIF", "DESTINATARIO_SAFE_TRACE", "CGC"});
  auto caixas = framework::ConsultaAvulsa(SqlCaixas(materiaPrima));
  auto notas = framework::ConsultaAvulsa(kNotas);
  Lidos<std::pair<std::int64_t, std::int64_t>, Produto> produtos(kProduto);
  Lidos<std::int64_t, Origem> ordens(kOrdemProducao), recepcoes(kRecepcao);
  static const Origem semOrigem;
  // orders of the same production tables share their entries
  std::map<std::string, Entradas> entradasDe;
  ArrayOfPedido lista;
  for (; !pedidos->Eof(); pedidos->Next()) {
    auto p = std::make_unique<::WSIntegracaoSafeTrace::pedido>();
    const std::string numero = dados[0];
    const std::int64_t empresa = dados.f[1]->AsLargeInt();
    p->SetnumeroPedido(numero);
    p->SetsifFrigorifico(dados[2]);
    p->SetemailRetorno(dados[3]);
    p->SetsiglaWebService("SAFETRACE");

    notas->Close();
    notas->ParamByName("PEDIDO")->SetAsString(numero);
    notas->Open();
    std::vector<std::string> notasPedido;
    for (; !notas->Eof(); notas->Next()) notasPedido.push_back(notas->Fields(0)->AsString());
    std::vector<CaixaLida> lidas;
    if (!notasPedido.empty()) {
      caixas->Close();
      caixas->ParamByName("PEDIDO")->SetAsString(numero);
      caixas->Open();
      DadosPedido dadosPedido{Copy(numero, 1, 10)};
      bool cnpjLido = false;
      Celulas<11> campos(*caixas, kCamposCaixa);
      for (; !caixas->Eof(); caixas->Next()) {
        campos.Le();
        if (campos.Nulo(cxProduto)) continue;
        const std::int64_t codigo = campos.Inteiro(cxProduto);
        const Produto* produto = produtos.De(
            {empresa, codigo},
            [&](TQuery& q) {
              q.ParamByName("EMPRESA")->SetAsLargeInt(empresa);
              q.ParamByName("PRODUTO")->SetAsLargeInt(codigo);
            },
            LeProduto);
        if (!produto) continue;
        const Origem* origem = nullptr;
        if (materiaPrima) {
          const bool recebida = !campos.Nulo(cxRecepcao);
          const std::size_t chave = recebida ? cxRecepcao : cxOrdem;
          if (!campos.Nulo(chave)) {
            const std::int64_t id = campos.Inteiro(chave);
            origem = (recebida ? recepcoes : ordens)
                         .De(id, [&](TQuery& q) { q.ParamByName("ID")->SetAsLargeInt(id); }, LeOrigem);
          }
          if (!origem) origem = &semOrigem;
        }
        if (!cnpjLido) {
          std::string apoio;
          dadosPedido.cnpjDestino = Inteiro(Digitos(TextoDe(dados.f[4], apoio)), "cnpjDestino");
          cnpjLido = true;
        }
        const bool temTabela = !campos.Nulo(cxTabela);
        const std::int64_t tabela = temTabela ? static_cast<std::int64_t>(db::detail::ToDouble(campos[cxTabela])) : 0;
        const std::int64_t vinculo = campos.Inteiro(cxVinculo);
        for (const std::string& nota : notasPedido)
          lidas.push_back({vinculo, Caixa(campos, dadosPedido, nota, *produto, origem), temTabela, tabela});
      }
    }
    const auto antes = [](const CaixaLida& a, const CaixaLida& b) { return a.vinculo < b.vinculo; };
    if (!std::is_sorted(lidas.begin(), lidas.end(), antes)) std::stable_sort(lidas.begin(), lidas.end(), antes);
    ArrayOfCaixa listaCaixas;
    std::vector<std::int64_t> vistas;  // the production tables, each once, in box order
    std::string tabelas;
    for (CaixaLida& lida : lidas) {
      listaCaixas.push_back(std::move(lida.objeto));
      if (!lida.temTabela || std::find(vistas.begin(), vistas.end(), lida.tabela) != vistas.end()) continue;
      vistas.push_back(lida.tabela);
      tabelas += (tabelas.empty() ? "" : ",") + IntToStr(lida.tabela);
    }
    if (!listaCaixas.Empty()) {
      ArrayOfEntrada entradas;
      if (!tabelas.empty()) {
        auto it = entradasDe.find(tabelas);
        if (it == entradasDe.end()) it = entradasDe.emplace(tabelas, LeEntradas(tabelas)).first;
        for (const LinhaEntrada& linha : it->second.linhas) entradas.push_back(Entrada(linha));
        if (!it->second.linhas.empty()) p->SettipoProteina(it->second.tipoProteina);
      }
      p->Setentradas(std::move(entradas));
    }
    p->Setcaixas(std::move(listaCaixas));
    lista.push_back(std::move(p));
  }
  documento.Setpedidos(std::move(lista));
}

std::unique_ptr<romaneio> GerarRomaneioSafeTrace(double pedido, double sequencialRomaneio) {
  auto documento = std::make_unique<romaneio>();
  try {
    MontarRomaneioSafeTrace(*documento, pedido, sequencialRomaneio);
  } catch (const std::exception& e) {
    throw Exception("Erro na geração dos dados de Integração Safe Trace: " + std::string(e.what()));
  }
  return documento;
}

namespace {

// The characters element text writes as references: "&", "<", ">" and the control characters
// other than tab, line feed and carriage return.
constexpr std::array<bool, 256> kReferencias = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 32; ++c) t[c] = c != '\t' && c != '\n' && c != '\r';
  t['&'] = t['<'] = t['>'] = true;
  return t;
}();

// Appends `texto` as element text. A NUL ends it, as it ends the text of an XML node; the other
// control characters but tab, line feed and carriage return are left out.
void Escapar(std::string& saida, std::string_view texto) {
  const char* at = texto.data();
  const char* const fim = at + texto.size();
  while (at < fim) {
    const char* const inicio = at;
    while (at < fim && !kReferencias[static_cast<unsigned char>(*at)]) ++at;
    saida.append(inicio, at);
    if (at == fim) return;
    const unsigned char ch = static_cast<unsigned char>(*at++);
    switch (ch) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case 0: return;
      default: break;  // a control character XML 1.0 cannot carry, even as a reference
    }
  }
}

// Writes objects' elements into one text. The tags of each class and of its properties are made
// once per writer.
class Escritor {
 public:
  explicit Escritor(std::string& saida) : saida_(saida) {}

  // The object's element, under its class's name.
  void Objeto(const soap::TRemotable& objeto) {
    const std::vector<Marcas>& marcas = DaClasse(objeto.ClassInfo());
    Abrir(marcas[0]);
    const std::size_t inicio = saida_.size();
    Propriedades(objeto, marcas);
    Fechar(marcas[0], inicio);
  }

  // The object's children, one element per property in declaration order.
  void Propriedades(const soap::TRemotable& objeto) { Propriedades(objeto, DaClasse(objeto.ClassInfo())); }

 private:
  // "<nome>", "</nome>" and "<nome/>".
  struct Marcas {
    std::string abre, fecha, vazio;
    explicit Marcas(const char* nome)
        : abre(std::string("<") + nome + ">"), fecha(std::string("</") + nome + ">"), vazio(std::string("<") + nome + "/>") {}
  };

  // The class's tags, then each property's.
  const std::vector<Marcas>& DaClasse(const soap::TTypeInfo& info) {
    for (const auto& [classe, marcas] : classes_)
      if (classe == &info) return marcas;
    std::vector<Marcas> marcas;
    marcas.reserve(static_cast<std::size_t>(info.PropCount) + 1);
    marcas.emplace_back(info.Name);
    for (int i = 0; i < info.PropCount; ++i) marcas.emplace_back(info.Props[i].Name);
    return classes_.emplace_back(&info, std::move(marcas)).second;
  }

  void Abrir(const Marcas& m) { saida_ += m.abre; }
  // Closes the element opened before `inicio`: empty when nothing was written in it.
  void Fechar(const Marcas& m, std::size_t inicio) {
    if (saida_.size() == inicio) {
      saida_.resize(inicio - m.abre.size());
      saida_ += m.vazio;
    } else {
      saida_ += m.fecha;
    }
  }

  // The element of a simple property; an empty text leaves it empty.
  void Simples(const Marcas& m, std::string_view texto) {
    if (texto.empty()) {
      saida_ += m.vazio;
      return;
    }
    saida_ += m.abre;
    Escapar(saida_, texto);
    saida_ += m.fecha;
  }

  template <class T>
  void Numero(const Marcas& m, T v) {
    char numero[24];
    const auto fim = std::to_chars(numero, numero + sizeof numero, v).ptr;
    Simples(m, std::string_view(numero, static_cast<std::size_t>(fim - numero)));
  }

  void Propriedades(const soap::TRemotable& objeto, const std::vector<Marcas>& marcas) {
    const soap::TTypeInfo& info = objeto.ClassInfo();
    auto& self = const_cast<soap::TRemotable&>(objeto);
    for (int i = 0; i < info.PropCount; ++i) {
      const soap::TPropInfo& p = info.Props[i];
      const Marcas& m = marcas[static_cast<std::size_t>(i) + 1];
      const void* campo = p.Field(self);
      switch (p.Kind) {
        case soap::TKind::String:
          Simples(m, *static_cast<const std::string*>(campo));
          break;
        case soap::TKind::Int32:
          Numero(m, *static_cast<const std::int32_t*>(campo));
          break;
        case soap::TKind::Int64:
          if (const std::int64_t v = *static_cast<const std::int64_t*>(campo); v != 0)
            Numero(m, v);
          else
            Simples(m, {});
          break;
        case soap::TKind::Object:
          // an object stands under its class's name; an empty element when there is none
          if (const soap::TRemotable* o = static_cast<const soap::TOwnedBase*>(campo)->Get())
            Objeto(*o);
          else
            Simples(m, {});
          break;
        case soap::TKind::ObjectArray: {
          const auto* itens = static_cast<const soap::TObjectArrayBase*>(campo);
          Abrir(m);
          const std::size_t inicio = saida_.size();
          for (std::size_t k = 0; k < itens->Length(); ++k) {
            Objeto(*itens->Item(k));
            // room for the other items, taken to be of the first one's size
            if (k == 0 && itens->Length() > 1) {
              const std::size_t primeiro = saida_.size() - inicio;
              saida_.reserve(saida_.size() + (primeiro + primeiro / 8) * (itens->Length() - 1));
            }
          }
          Fechar(m, inicio);
          break;
        }
        default:  // kinds these messages do not use: an empty element
          Simples(m, {});
          break;
      }
    }
  }

  std::string& saida_;
  std::deque<std::pair<const soap::TTypeInfo*, std::vector<Marcas>>> classes_;  // stays where it is as it grows
};

}  // namespace

void SerializarRemotavelSafeTrace(pugi::xml_node pai, const soap::TRemotable& objeto) {
  std::string texto;
  Escritor(texto).Objeto(objeto);
  // texts as they were written: entities resolved, white space and line ends kept
  const pugi::xml_parse_result lido =
      pai.append_buffer(texto.data(), texto.size(), pugi::parse_escapes | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!lido) throw Exception(std::string("XML Safe Trace inválido: ") + lido.description());
}

namespace {

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\"?>\r\n";

// The whole document under Envelope and Body, saved to a file: `elemento` is the document's
// element, or for a load the text within it (its orders' element, always written).
void SalvarXMLSafeTrace(const soap::TRemotable& documento, std::string_view elemento, bool carga,
                        const std::string& arquivo) {
  namespace fs = std::filesystem;
  const fs::path caminho(arquivo);
  const fs::path pasta = caminho.has_filename() ? caminho.parent_path() : caminho;
  std::error_code ec;
  if (pasta.empty() || !fs::is_directory(pasta, ec)) return;
  const std::string nome = documento.ClassInfo().Name;
  std::string texto(kDeclaracao);
  texto += "<Envelope><Body>";
  if (carga)
    ((texto += "<" + nome + ">") += elemento) += "</" + nome + ">";
  else
    texto += elemento;
  texto += "</Body></Envelope>\r\n";
  std::ofstream saida(caminho.has_filename() ? caminho : pasta / "XMLEnvioSafeTrace.xml", std::ios::binary);
  saida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
}

}  // namespace

std::string GerarXMLSafeTrace(const soap::TRemotable& documento, const std::string& arquivo) {
  // Without its wrappers (Envelope, Body and a load's romaneio) the text is the declaration and the
  // orders' element: a load's "pedidos", or the order's "pedido".
  std::string texto(kDeclaracao);
  const bool carga = dynamic_cast<const romaneio*>(&documento) != nullptr;
  Escritor escritor(texto);
  if (carga)
    escritor.Propriedades(documento);
  else
    escritor.Objeto(documento);
  if (!arquivo.empty()) SalvarXMLSafeTrace(documento, std::string_view(texto).substr(kDeclaracao.size()), carga, arquivo);
  texto += "\r\n";
  return texto;
}

}  // namespace WSIntegracaoSafeTrace
