#include "WSIntegracaoSafeTraceDocumento.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/Field.h"
#include "framework/C_Consultas.h"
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

// The order's boxes: the entry batches of its items, with its customer and outgoing invoice; the
// raw material's slaughter date and SIF (the batch's own, else its production order's, or, for a
// batch received from another unit, the reception item's).
constexpr const char* kCaixas = "SELECT LE.ID_LOTE_ENTRADA, LE.ID_TABELA_PCP, SUBSTR(P.SEQUENCIAL_PEDIDO, 1, 10) NUMERO_PEDIDO,"
    "       SUBSTR(NVL((SELECT MAX(PE.CODIGO_EAN) FROM NORVA_VEN.PRODUTO_EAN PE"
    "                    WHERE PE.CODIGO_PRODUTO = PR.CODIGO_PRODUTO AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    "                      AND PE.PADRAO_CODIGO_BARRA = '13'), M.CODIGO_BARRA), 1, 13) CODIGO_PRODUTO,"
    "       SUBSTR(PR.DESCRICAO, 1, 25) NOME_PRODUTO, " SAFETRACE_PESO("IPL.PESO") " PESO,"
    "       SUBSTR(LE.NUMERO_CAIXA, 1, 15) ID_CAIXA, " SAFETRACE_DATA_HORA("LE.DATA_PRODUCAO") " DATA_DESOSSA,"
    "       TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD') DATA_ABATE, LE.CODIGO_SIF,"
    "       TO_CHAR(DECODE(LE.ID_ITEM_RECEPCAO_PRODUTO, NULL, NVL(LE.DATA_ABATE, OP.DATA_ABATE),"
    "                      NVL(LE.DATA_ABATE, IRP.DATA_ABATE)), 'YYYY-MM-DD') DATA_ABATE_MP,"
    "       DECODE(LE.ID_ITEM_RECEPCAO_PRODUTO, NULL, OP.CODIGO_SIF, IRP.CODIGO_SIF) SIF_MP,"
    "       NS.NOTA_SAIDA NUMERO_NOTA, LE.ID_PALETE_EXPEDICAO PALETE, NORVA.SO_NUMERO(C.CGC) CNPJ_DESTINO"
    "  FROM NORVA_VEN.ITEM_PEDIDO IP, NORVA_VEN.ITEM_PEDIDO_LOTE IPL, NORVA_PCP.LOTE_ENTRADA LE, NORVA_VEN.PRODUTO PR,"
    "       NORVA_MAT.MATERIAL M, NORVA_VEN.PEDIDO P, NORVA_FIN.CLIENTE C, NORVA_MAT.NOTA_SAIDA NS,"
    "       NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP"
    " WHERE IP.SEQUENCIAL_PEDIDO = :PEDIDO"
    "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "   AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE"
    "   AND PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"
    "   AND M.CODIGO_MATERIAL (+) = PR.CODIGO_MATERIAL"
    "   AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
    "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    "   AND NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    "   AND OP.ID_ORDEM_PRODUCAO (+) = LE.ID_ORDEM_PRODUCAO"
    "   AND IRP.ID_ITEM_RECEPCAO_PRODUTO (+) = LE.ID_ITEM_RECEPCAO_PRODUTO"
    " ORDER BY IPL.ID_ITEM_PEDIDO_LOTE";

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

// The fields of a query by name, found once.
struct Campos {
  TDataSet& q;
  TField* operator()(const char* nome) const { return q.FieldByName(nome); }
};

std::unique_ptr<caixa> Caixa(TDataSet& q, bool materiaPrima) {
  Campos c{q};
  auto cx = std::make_unique<caixa>();
  cx->SetcodigoArquivo(2);
  cx->SetnumeroPedido(c("NUMERO_PEDIDO")->AsString());
  cx->SetcodigoProduto(Inteiro(c("CODIGO_PRODUTO")->AsString(), "codigoProduto"));
  cx->SetnomeProduto(c("NOME_PRODUTO")->AsString());
  cx->SetpesoLiquidoProduto(c("PESO")->AsString());
  cx->SetidCaixa(c("ID_CAIXA")->AsString());
  cx->SetdataDesossa(c("DATA_DESOSSA")->AsString());
  auto lote = std::make_unique<loteDesossa>();
  const std::string abate = c(materiaPrima ? "DATA_ABATE_MP" : "DATA_ABATE")->AsString();
  lote->Setinter(abate.empty() ? std::string() : abate + " UTC");
  cx->SetloteDesossa(std::move(lote));
  cx->SetsifFrigorifico(c(materiaPrima ? "SIF_MP" : "CODIGO_SIF")->AsString());
  cx->SetnumeroNota(c("NUMERO_NOTA")->AsString());
  cx->Setpalete(c("PALETE")->AsString());
  cx->SetcnpjDestino(Inteiro(c("CNPJ_DESTINO")->AsString(), "cnpjDestino"));
  return cx;
}

std::unique_ptr<entrada> Entrada(TDataSet& q) {
  Campos c{q};
  auto e = std::make_unique<entrada>();
  auto texto = [&](const char* nome) { return c(nome)->AsString(); };
  e->SetcodigoArquivo(1);
  e->SetnumeroPedido(texto("NUMERO_PEDIDO"));
  e->SetdataAbate(texto("DATA_ABATE"));
  e->SetloteAbate(texto("LOTE_ABATE"));
  e->SetsequencialAbateLote(texto("SEQUENCIAL_ABATE"));
  e->Setsexo(texto("SEXO"));
  e->SetidBanda(texto("ID_BANDA"));
  e->SetqtdeDentes(c("QTDE_DENTES")->AsInteger());
  e->Setacabamento(texto("ACABAMENTO"));
  e->SetpesoCarcacaQuente(texto("PESO_CARCACA"));
  e->SetdataDesossa(texto("DATA_DESOSSA"));
  e->SetloteDesossa(texto("LOTE_DESOSSA"));
  e->SetnomeQuarto(texto("NOME_QUARTO"));
  e->SetsifFrigorifico(texto("SIF_FRIGORIFICO"));
  e->SetrazaosocialFrigorifico(texto("RAZAO_FRIGORIFICO"));
  e->SetcnpjFrigorifico(Inteiro(texto("CNPJ_FRIGORIFICO"), "cnpjFrigorifico"));
  e->SetufFrigorifico(texto("UF_FRIGORIFICO"));
  e->SetmunicipioFrigorifico(texto("MUNICIPIO_FRIGORIFICO"));
  e->SetnomePropriedade(texto("NOME_PROPRIEDADE"));
  e->SetrazaoSocialPropriedade(texto("RAZAO_PROPRIEDADE"));
  e->SetcnpjPropriedade(Inteiro(texto("CNPJ_PROPRIEDADE"), "cnpjPropriedade"));
  e->SetufPropriedade(texto("UF_PROPRIEDADE"));
  e->SetnirfPropriedade(texto("NIRF_PROPRIEDADE"));
  e->SetmunicipioPropriedade(texto("MUNICIPIO_PROPRIEDADE"));
  e->SetlatitudePropriedade(texto("LATITUDE_PROPRIEDADE"));
  e->SetlongitudePropriedade(texto("LONGITUDE_PROPRIEDADE"));
  e->SetCAR(texto("NUMERO_CAR"));
  e->SetcodPropriedade(texto("COD_PROPRIEDADE"));
  e->SetnfPropriedade(texto("NF_PROPRIEDADE"));
  e->SetGTA(texto("GTA"));
  e->SetsifDesossa(texto("SIF_DESOSSA"));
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
    for (; !caixas->Eof(); caixas->Next()) {
      listaCaixas.push_back(Caixa(*caixas, materiaPrima));
      if (TField* t = caixas->FieldByName("ID_TABELA_PCP"); !t->IsNull())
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
        for (; !fonte->Eof(); fonte->Next()) {
          entradas.push_back(Entrada(*fonte));
          p->SettipoProteina(fonte->FieldByName("TIPO_PROTEINA")->AsString());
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
  std::ostringstream saida;
  xml.save(saida, "", pugi::format_raw | pugi::format_no_declaration);
  std::string texto = "<?xml version=\"1.0\"?>\r\n" + saida.str() + "\r\n";
  if (!arquivo.empty()) {
    namespace fs = std::filesystem;
    const fs::path caminho(arquivo);
    const fs::path pasta = caminho.has_filename() ? caminho.parent_path() : caminho;
    std::error_code ec;
    if (!pasta.empty() && fs::is_directory(pasta, ec))
      std::ofstream(caminho.has_filename() ? caminho : pasta / "XMLEnvioSafeTrace.xml", std::ios::binary) << texto;
  }
  for (const char* parte : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>", "<Envelope><Body>",
                            "</Body></Envelope>"})
    if (size_t p = texto.find(parte); p != std::string::npos) texto.erase(p, std::strlen(parte));
  return texto;
}

}  // namespace WSIntegracaoSafeTrace
