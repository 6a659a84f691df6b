#include "WSIntegracaoSafeTraceDocumento.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/Field.h"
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
// head office, asks for it.
constexpr const char* kPedidos = R"SQL(SELECT P.SEQUENCIAL_PEDIDO, PV.DESTINATARIO_SAFE_TRACE, E.SIF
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

// The order's boxes: the entry batches of its items, with its customer and outgoing invoice, and
// what their raw material's slaughter date and SIF come from (the batch's own, its production
// order's, or, for a batch received from another unit, the reception item's). The values are
// written as the service reads them while the rows are read.
constexpr const char* kCaixas = R"SQL(SELECT LE.ID_LOTE_ENTRADA, LE.ID_TABELA_PCP, P.SEQUENCIAL_PEDIDO NUMERO_PEDIDO,
       NVL((SELECT MAX(PE.CODIGO_EAN) FROM NORVA_VEN.PRODUTO_EAN PE
             WHERE PE.CODIGO_PRODUTO = PR.CODIGO_PRODUTO AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA
               AND PE.PADRAO_CODIGO_BARRA = '13'), M.CODIGO_BARRA) CODIGO_PRODUTO,
       PR.DESCRICAO NOME_PRODUTO, IPL.PESO, LE.NUMERO_CAIXA ID_CAIXA, LE.DATA_PRODUCAO, LE.DATA_ABATE, LE.CODIGO_SIF,
       LE.ID_ITEM_RECEPCAO_PRODUTO, OP.DATA_ABATE DATA_ABATE_OP, OP.CODIGO_SIF SIF_OP, IRP.DATA_ABATE DATA_ABATE_IRP,
       IRP.CODIGO_SIF SIF_IRP, NS.NOTA_SAIDA NUMERO_NOTA, LE.ID_PALETE_EXPEDICAO PALETE, C.CGC
  FROM NORVA_VEN.ITEM_PEDIDO IP, NORVA_VEN.ITEM_PEDIDO_LOTE IPL, NORVA_PCP.LOTE_ENTRADA LE, NORVA_VEN.PRODUTO PR,
       NORVA_MAT.MATERIAL M, NORVA_VEN.PEDIDO P, NORVA_FIN.CLIENTE C, NORVA_MAT.NOTA_SAIDA NS,
       NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP
 WHERE IP.SEQUENCIAL_PEDIDO = :PEDIDO
   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
   AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE
   AND PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO
   AND M.CODIGO_MATERIAL (+) = PR.CODIGO_MATERIAL
   AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
   AND NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
   AND OP.ID_ORDEM_PRODUCAO (+) = LE.ID_ORDEM_PRODUCAO
   AND IRP.ID_ITEM_RECEPCAO_PRODUTO (+) = LE.ID_ITEM_RECEPCAO_PRODUTO
 ORDER BY IPL.ID_ITEM_PEDIDO_LOTE)SQL";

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

// The fields of a query, found by name once per opening.
template <std::size_t N>
struct Campos {
  std::array<TField*, N> f{};
  Campos(TDataSet& q, const std::array<const char*, N>& nomes) {
    for (std::size_t i = 0; i < N; ++i) f[i] = q.FieldByName(nomes[i]);
  }
  std::string operator[](std::size_t i) const { return f[i]->AsString(); }
};

enum CampoCaixa { cxNumeroPedido, cxCodigoProduto, cxNomeProduto, cxPeso, cxIdCaixa, cxDataProducao, cxDataAbate, cxSif,
                  cxRecepcao, cxDataAbateOP, cxSifOP, cxDataAbateIRP, cxSifIRP, cxNumeroNota, cxPalete, cxCgc, cxTabela };
constexpr std::array<const char*, 17> kCamposCaixa = {
    "NUMERO_PEDIDO", "CODIGO_PRODUTO", "NOME_PRODUTO", "PESO", "ID_CAIXA", "DATA_PRODUCAO", "DATA_ABATE", "CODIGO_SIF",
    "ID_ITEM_RECEPCAO_PRODUTO", "DATA_ABATE_OP", "SIF_OP", "DATA_ABATE_IRP", "SIF_IRP", "NUMERO_NOTA", "PALETE", "CGC",
    "ID_TABELA_PCP"};

// A weight as TO_CHAR(peso, '9G990D000') with "." as decimal and "," as group separator, trimmed:
// three decimals, at most four digits before the point (else the format's ten "#").
std::string Peso(TField* f) {
  if (f->IsNull()) return {};
  const double v = f->AsFloat();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", std::fabs(v));
  std::string numero = buffer;
  const size_t ponto = numero.find('.');
  if (ponto > 4) return std::string(10, '#');
  std::string inteiro = numero.substr(0, ponto);
  if (inteiro.size() == 4) inteiro.insert(1, ",");
  const bool negativo = v < 0 && numero.find_first_not_of("0.") != std::string::npos;
  return (negativo ? "-" : "") + inteiro + numero.substr(ponto);
}

// A date as 'YYYY-MM-DD HH24:MI:SS' (or 'YYYY-MM-DD') followed by " UTC"; a null one as SQL would
// concatenate it: " UTC" alone, or nothing for the day.
std::string Data(TField* f, bool hora) {
  Word ano, mes, dia, h, m, seg, ms;
  DecodeDateTime(f->AsDateTime(), ano, mes, dia, h, m, seg, ms);
  char buffer[40];
  if (hora) std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u UTC", ano, mes, dia, h, m, seg);
  else std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u UTC", ano, mes, dia);
  return buffer;
}
std::string DataHora(TField* f) { return f->IsNull() ? " UTC" : Data(f, true); }
std::string Dia(TField* f) { return f->IsNull() ? std::string() : Data(f, false); }

std::string Digitos(const std::string& texto) {
  std::string r;
  for (char ch : texto)
    if (ch >= '0' && ch <= '9') r += ch;
  return r;
}

std::unique_ptr<caixa> Caixa(const Campos<17>& c, bool materiaPrima) {
  auto cx = std::make_unique<caixa>();
  cx->SetcodigoArquivo(2);
  cx->SetnumeroPedido(Copy(c[cxNumeroPedido], 1, 10));
  cx->SetcodigoProduto(Inteiro(Copy(c[cxCodigoProduto], 1, 13), "codigoProduto"));
  cx->SetnomeProduto(Copy(c[cxNomeProduto], 1, 25));
  cx->SetpesoLiquidoProduto(Peso(c.f[cxPeso]));
  cx->SetidCaixa(Copy(c[cxIdCaixa], 1, 15));
  cx->SetdataDesossa(DataHora(c.f[cxDataProducao]));
  // in raw-material mode the slaughter date and SIF of what the box was made from
  const bool recebida = !c.f[cxRecepcao]->IsNull();
  TField* abate = c.f[cxDataAbate];
  if (materiaPrima && abate->IsNull()) abate = c.f[recebida ? cxDataAbateIRP : cxDataAbateOP];
  auto lote = std::make_unique<loteDesossa>();
  lote->Setinter(Dia(abate));
  cx->SetloteDesossa(std::move(lote));
  cx->SetsifFrigorifico(c[materiaPrima ? (recebida ? cxSifIRP : cxSifOP) : cxSif]);
  cx->SetnumeroNota(c[cxNumeroNota]);
  cx->Setpalete(c[cxPalete]);
  cx->SetcnpjDestino(Inteiro(Digitos(c[cxCgc]), "cnpjDestino"));
  return cx;
}

constexpr std::array<const char*, 32> kCamposEntrada = {
    "NUMERO_PEDIDO", "DATA_ABATE", "LOTE_ABATE", "SEQUENCIAL_ABATE", "SEXO", "ID_BANDA", "QTDE_DENTES", "ACABAMENTO",
    "PESO_CARCACA", "DATA_DESOSSA", "LOTE_DESOSSA", "NOME_QUARTO", "SIF_FRIGORIFICO", "RAZAO_FRIGORIFICO",
    "CNPJ_FRIGORIFICO", "UF_FRIGORIFICO", "MUNICIPIO_FRIGORIFICO", "NOME_PROPRIEDADE", "RAZAO_PROPRIEDADE",
    "CNPJ_PROPRIEDADE", "UF_PROPRIEDADE", "NIRF_PROPRIEDADE", "MUNICIPIO_PROPRIEDADE", "LATITUDE_PROPRIEDADE",
    "LONGITUDE_PROPRIEDADE", "NUMERO_CAR", "COD_PROPRIEDADE", "NF_PROPRIEDADE", "GTA", "SIF_DESOSSA", "TIPO_PROTEINA",
    "CODIGO_ARQUIVO"};

std::unique_ptr<entrada> Entrada(const Campos<32>& c) {
  auto e = std::make_unique<entrada>();
  e->SetcodigoArquivo(1);
  e->SetnumeroPedido(c[0]);
  e->SetdataAbate(c[1]);
  e->SetloteAbate(c[2]);
  e->SetsequencialAbateLote(c[3]);
  e->Setsexo(c[4]);
  e->SetidBanda(c[5]);
  e->SetqtdeDentes(c.f[6]->AsInteger());
  e->Setacabamento(c[7]);
  e->SetpesoCarcacaQuente(c[8]);
  e->SetdataDesossa(c[9]);
  e->SetloteDesossa(c[10]);
  e->SetnomeQuarto(c[11]);
  e->SetsifFrigorifico(c[12]);
  e->SetrazaosocialFrigorifico(c[13]);
  e->SetcnpjFrigorifico(Inteiro(c[14], "cnpjFrigorifico"));
  e->SetufFrigorifico(c[15]);
  e->SetmunicipioFrigorifico(c[16]);
  e->SetnomePropriedade(c[17]);
  e->SetrazaoSocialPropriedade(c[18]);
  e->SetcnpjPropriedade(Inteiro(c[19], "cnpjPropriedade"));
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

}  // namespace

bool NomeDatabaseLinkValido(const std::string& nome) {
  if (nome.empty() || nome.size() > 128 || !std::isalpha(static_cast<unsigned char>(nome[0]))) return false;
  for (unsigned char ch : nome)
    if (!std::isalnum(ch) && ch != '_' && ch != '$' && ch != '#') return false;
  return true;
}

void MontarRomaneioSafeTrace(romaneio& documento, double pedido, double sequencialRomaneio) {
  auto registros = framework::ConsultaAvulsa(kRegistrosAbate);
  registros->Open();
  const bool materiaPrima = registros->FieldByName("QTDE")->AsInteger() == 0;

  auto pedidos = framework::ConsultaAvulsa(kPedidos);
  pedidos->ParamByName("SEQUENCIAL_ROMANEIO")->SetAsFloat(sequencialRomaneio);
  pedidos->ParamByName("PEDIDO")->SetAsFloat(pedido);
  pedidos->Open();
  auto caixas = framework::ConsultaAvulsa(kCaixas);
  ArrayOfPedido lista;
  for (; !pedidos->Eof(); pedidos->Next()) {
    auto p = std::make_unique<::WSIntegracaoSafeTrace::pedido>();
    const std::string numero = pedidos->FieldByName("SEQUENCIAL_PEDIDO")->AsString();
    p->SetnumeroPedido(numero);
    p->SetsifFrigorifico(pedidos->FieldByName("SIF")->AsString());
    p->SetemailRetorno(pedidos->FieldByName("DESTINATARIO_SAFE_TRACE")->AsString());
    p->SetsiglaWebService("SAFETRACE");

    caixas->Close();
    caixas->ParamByName("PEDIDO")->SetAsString(numero);
    caixas->Open();
    ArrayOfCaixa listaCaixas;
    std::string tabelas;
    const Campos<17> campos(*caixas, kCamposCaixa);
    for (; !caixas->Eof(); caixas->Next()) {
      listaCaixas.push_back(Caixa(campos, materiaPrima));
      if (TField* t = campos.f[cxTabela]; !t->IsNull())
        tabelas += (tabelas.empty() ? "" : ",") + IntToStr(static_cast<std::int64_t>(t->AsFloat()));
    }
    if (!listaCaixas.Empty()) {
      ArrayOfEntrada entradas;
      if (!tabelas.empty()) {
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
          entradas.push_back(Entrada(campos));
          p->SettipoProteina(campos[30]);
        }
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

void SerializarRemotavelSafeTrace(pugi::xml_node pai, const soap::TRemotable& objeto) {
  const soap::TTypeInfo& info = objeto.ClassInfo();
  pugi::xml_node no = pai.append_child(info.Name);
  auto& self = const_cast<soap::TRemotable&>(objeto);
  for (int i = 0; i < info.PropCount; ++i) {
    const soap::TPropInfo& p = info.Props[i];
    pugi::xml_node filho = no.append_child(p.Name);
    const void* campo = p.Field(self);
    switch (p.Kind) {
      case soap::TKind::String: {
        const auto& s = *static_cast<const std::string*>(campo);
        if (!s.empty()) filho.text().set(s.c_str());
        break;
      }
      case soap::TKind::Int32:
        filho.text().set(std::to_string(*static_cast<const std::int32_t*>(campo)).c_str());
        break;
      case soap::TKind::Int64: {
        const std::int64_t v = *static_cast<const std::int64_t*>(campo);
        if (v != 0) filho.text().set(std::to_string(v).c_str());
        break;
      }
      case soap::TKind::Object:
        if (const soap::TRemotable* o = static_cast<const soap::TOwnedBase*>(campo)->Get()) {
          no.remove_child(filho);
          SerializarRemotavelSafeTrace(no, *o);
        }
        break;
      case soap::TKind::ObjectArray: {
        const auto* itens = static_cast<const soap::TObjectArrayBase*>(campo);
        for (std::size_t k = 0; k < itens->Length(); ++k) SerializarRemotavelSafeTrace(filho, *itens->Item(k));
        break;
      }
      default:  // kinds these messages do not use: an empty element
        break;
    }
  }
}

std::string GerarXMLSafeTrace(const soap::TRemotable& documento, const std::string& arquivo) {
  pugi::xml_document xml;
  pugi::xml_node corpo = xml.append_child("Envelope").append_child("Body");
  SerializarRemotavelSafeTrace(corpo, documento);
  if (!arquivo.empty()) {
    namespace fs = std::filesystem;
    const fs::path caminho(arquivo);
    const fs::path pasta = caminho.has_filename() ? caminho.parent_path() : caminho;
    std::error_code ec;
    if (!pasta.empty() && fs::is_directory(pasta, ec)) {
      std::ofstream saida(caminho.has_filename() ? caminho : pasta / "XMLEnvioSafeTrace.xml", std::ios::binary);
      saida << "<?xml version=\"1.0\"?>\r\n";
      xml.save(saida, "", pugi::format_raw | pugi::format_no_declaration);
      saida << "\r\n";
    }
  }
  // Without its wrappers (Envelope, Body and a load's romaneio) the text is the declaration and the
  // orders' element: a load's "pedidos", or the order's "pedido". Their markup never stands inside a
  // text, which the writer escapes.
  struct Texto : pugi::xml_writer {
    std::string s = "<?xml version=\"1.0\"?>\r\n";
    void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
  } saida;
  pugi::xml_node elemento = corpo.first_child();
  if (std::strcmp(elemento.name(), "romaneio") == 0 && elemento.first_child()) elemento = elemento.first_child();
  elemento.print(saida, "", pugi::format_raw);
  saida.s += "\r\n";
  return std::move(saida.s);
}

}  // namespace WSIntegracaoSafeTrace
