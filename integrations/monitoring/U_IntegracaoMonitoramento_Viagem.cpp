// MontarViagem: the trip of a load as the trip-import service takes it, from four queries (the trip,
// its deliveries, each delivery's invoices, each invoice's items).
#include <cmath>
#include <memory>
#include <vector>

#include "U_IntegracaoMonitoramento.h"
#include "framework/C_Consultas.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "soap/XSTypes.h"

namespace {

using namespace WSIntegracaoRavex;

// The load and its trans-shipment loads.
#define NORVA_CONJUNTO_ROMANEIOS                                                                      \
  "(SELECT R1.SEQUENCIAL_ROMANEIO FROM NORVA_VEN.ROMANEIO R1\n"                                       \
  "   WHERE R1.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND R1.POSSUI_ROMANEIO_TRANSBORDO = 0\n"     \
  "  UNION\n"                                                                                         \
  "  SELECT R2.SEQUENCIAL_ROMANEIO FROM NORVA_VEN.ROMANEIO R2\n"                                      \
  "   WHERE R2.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO AND R2.TRANSBORDO_CARGA = 1)"

// The inner joins make the company, its postal code and city, the sales region and the company's
// parameters mandatory: with one of them missing there is no row, and MontarViagem returns false.
// Driver, driver's contact and weighing are outer joins, so a load without them still gives a
// trip, with those columns null.
const char* const kViagem =
    "SELECT R.SEQUENCIAL_ROMANEIO, E.CGC, R.SEQUENCIAL_TRANSPORTADORA, CI.CODIGO_MUNICIPIO_IBGE,\n"
    "       R.SEQUENCIAL_REGIAO_VENDA, RV.NOME NOME_REGIAO, P.TEMPERATURA_MINIMA, P.TEMPERATURA_MAXIMA,\n"
    "       F.NOME NOME_MOTORISTA, R.PLACA_VEICULO, EN.FONE FONE_MOTORISTA, P.TIPO_MONITORAMENTO, PS.PESO_BRUTO\n"
    "  FROM NORVA_VEN.ROMANEIO R\n"
    "  JOIN NORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  JOIN NORVA_FIN.CEP CP ON CP.CEP = E.CEP\n"
    "  JOIN NORVA_FIN.CIDADE CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE\n"
    "  JOIN NORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA\n"
    "  JOIN NORVA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  LEFT JOIN NORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
    "  LEFT JOIN NORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "  LEFT JOIN NORVA_PEC.PESAGEM PS ON PS.ID_PESAGEM = R.ID_PESAGEM\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

// One row per delivery point: the order's delivery place, else its client.
#define NORVA_DO_LOCAL(coluna) \
  "CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL." coluna " ELSE LE." coluna " END"
// The 'C' prefix keeps client codes and place codes apart in the grouping: orders of client 12
// without a place group under 'C12', orders for place 12 under '12'. MAX picks one value per
// group, so orders loaded 3rd and 5th for the same place make one delivery with sequence 5. The 0
// put in SEQUENCIAL_LOCAL_ENTREGA marks the client's own address, and the invoice query relies on
// it.
const char* const kEntregas =
    "SELECT MAX(PD.ORDEM_CARREGAMENTO) SEQUENCIA,\n"
    "       MAX(CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN CL.CGC ELSE LE.CODIGO_LOCAL END) CODIGO,\n"
    "       MAX(CL.RAZAO_SOCIAL) REFERENCIA,\n"
    "       MAX(NVL(" NORVA_DO_LOCAL("LATITUDE") ", 0)) LATITUDE,\n"
    "       MAX(NVL(" NORVA_DO_LOCAL("LONGITUDE") ", 0)) LONGITUDE,\n"
    "       MAX(" NORVA_DO_LOCAL("ENDERECO") " || ' ' || " NORVA_DO_LOCAL("NUMERO") ") ENDERECO,\n"
    "       MAX(" NORVA_DO_LOCAL("BAIRRO") ") BAIRRO, MAX(" NORVA_DO_LOCAL("CIDADE") ") CIDADE,\n"
    "       MAX(PD.CODIGO_CLIENTE) CODIGO_CLIENTE, MAX(NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0)) SEQUENCIAL_LOCAL_ENTREGA,\n"
    "       MAX(NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA)) ESTIMATIVA\n"
    "  FROM NORVA_MAT.NOTA_SAIDA NS\n"
    "  JOIN NORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "  JOIN NORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE\n"
    "  LEFT JOIN NORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA\n"
    " WHERE NS.SITUACAO = 'I'\n"
    "   AND PD.SEQUENCIAL_ROMANEIO IN " NORVA_CONJUNTO_ROMANEIOS "\n"
    " GROUP BY CASE WHEN PD.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN 'C' || TO_CHAR(PD.CODIGO_CLIENTE)\n"
    "               ELSE TO_CHAR(PD.SEQUENCIAL_LOCAL_ENTREGA) END\n"
    " ORDER BY 1";

// The invoices of one delivery, of orders with a sales representative. The client's own address
// gathers the orders of that client without a delivery place only.
const char* const kNotasFiscais =
    "SELECT PD.ORDEM_CARREGAMENTO, NS.NOTA_SAIDA, NS.SERIE, CL.RAZAO_SOCIAL, NS.PESO_BRUTO, NS.PESO_LIQUIDO,\n"
    "       NS.VALOR_TOTAL, NS.OBSERVACOES_CORPO, NS.OBSERVACOES_ADICIONAIS, PD.CODIGO_REPRESENTANTE,\n"
    "       RP.RAZAO_SOCIAL NOME_VENDEDOR, RP.FONE FONE_VENDEDOR, RP.E_MAIL EMAIL_VENDEDOR,\n"
    "       NS.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO, NVL(PD.DATA_ENTREGA, NS.DATA_SAIDA) ESTIMATIVA\n"
    "  FROM NORVA_MAT.NOTA_SAIDA NS\n"
    "  JOIN NORVA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "  JOIN NORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE\n"
    "  JOIN NORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PD.CODIGO_REPRESENTANTE\n"
    " WHERE NS.SITUACAO = 'I'\n"
    "   AND NS.SEQUENCIAL_ROMANEIO IN " NORVA_CONJUNTO_ROMANEIOS "\n"
    "   AND (NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, -1) = :SEQUENCIAL_LOCAL_ENTREGA\n"
    "        OR (:SEQUENCIAL_LOCAL_ENTREGA = 0 AND PD.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
    "            AND NVL(PD.SEQUENCIAL_LOCAL_ENTREGA, 0) = 0))\n"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA";

// The lines of one invoice, each with the batch summary of its product in the invoice's order.
const char* const kItens =
    "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, UM.DESCRICAO UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO, I.PESO,\n"
    "       L.DATA_PRODUCAO, L.DATA_VALIDADE, L.PESO_LOTE, L.PESO_BRUTO_PREVISTO, L.TARA_LOTE, L.TARA_ESTIMADA\n"
    "  FROM NORVA_VEN.ITEM_SAIDA_PRODUTO I\n"
    "  JOIN NORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  JOIN NORVA_MAT.UNIDADE_MEDIDA UM ON UM.CODIGO_UNIDADE_MEDIDA = NVL(I.CODIGO_UNIDADE_MEDIDA, P.CODIGO_UNIDADE_MEDIDA)\n"
    "  LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO, MIN(LE.DATA_PRODUCAO) DATA_PRODUCAO, MIN(LE.DATA_VALIDADE) DATA_VALIDADE,\n"
    "                    SUM(NVL(IPL.PESO, 0)) PESO_LOTE,\n"
    "                    SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_PESO_BRUTO\n"
    "                             ELSE NVL(IP.QUANTIDADE_PESO, 0) +\n"
    "                                  CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN 0\n"
    "                                       ELSE (NVL(PR.EMBALAGEM_INDIVIDUAL, 0) * NVL(PR.QUANTIDADE_EMBALAGEM, 0)\n"
    "                                             + NVL(EM.PESO, 0) + NVL(PR.TARA_PRODUCAO, 0))\n"
    "                                            * NVL(IP.QUANTIDADE_FATURAR, 0) END END) PESO_BRUTO_PREVISTO,\n"
    "                    SUM(LE.TARA_TOTAL) TARA_LOTE,\n"
    "                    SUM(NVL(LE.QUANTIDADE, 0) * NVL(PR.EMBALAGEM_INDIVIDUAL, 0) + NVL(EM.PESO, 0)\n"
    "                        + NVL(PR.EMBALAGEM_COLETIVA, 0)) TARA_ESTIMADA\n"
    "               FROM NORVA_VEN.ITEM_PEDIDO IP\n"
    "               JOIN NORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
    "               LEFT JOIN NORVA_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = PR.ID_EMBALAGEM\n"
    "               LEFT JOIN NORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "               LEFT JOIN NORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE\n"
    "              WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "              GROUP BY IP.SEQUENCIAL_PRODUTO) L ON L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
    " ORDER BY I.ID_ITEM_SAIDA_PRODUTO";

std::string Texto(TDataSet* q, const char* coluna) { return q->FieldByName(coluna)->AsString(); }
// Null becomes 0 and the cast drops the fraction toward zero, so 2.9 gives 2 and -18.5 gives -18.
int Inteiro(TDataSet* q, const char* coluna) {
  TField* f = q->FieldByName(coluna);
  return f->IsNull() ? 0 : static_cast<int>(f->AsFloat());
}
// Null counts as 0, which lets sums and weights use the result directly. Where null and 0 mean
// different things, as with TARA_LOTE, the caller has to test the field itself.
double Numero(TDataSet* q, const char* coluna) {
  TField* f = q->FieldByName(coluna);
  return f->IsNull() ? 0 : f->AsFloat();
}

// Builds a new object per call because the setters are handed ownership; one result can't serve
// two fields.
std::unique_ptr<soap::TXSDecimal> Decimal(double valor) {
  auto d = std::make_unique<soap::TXSDecimal>();
  d->SetAsDouble(valor);
  return d;
}

// A sum with one decimal ("0.0"), the point as separator whatever the process formats with.
std::unique_ptr<soap::TXSDecimal> TotalUmDecimal(double soma) {
  // Local settings leave the process-wide ones alone. The mask has no thousands mark, so 1234.56
  // becomes "1234.6", and an empty sum still gives "0.0".
  TFormatSettings ponto;
  ponto.DecimalSeparator = '.';
  ponto.ThousandSeparator = ',';
  return std::make_unique<soap::TXSDecimal>(FormatFloat("0.0", soma, ponto));
}

// The database's clock digits taken as a UTC instant; a null date is the zero date-time.
std::unique_ptr<soap::TXSDateTime> DataHora(TDateTime valor) {
  auto d = std::make_unique<soap::TXSDateTime>();
  d->SetAsDateTime(valor);
  d->SetTimeZoneMinutes(0);
  return d;
}
// The 0 returned for null is the same value MontarViagem uses for a date not found yet.
TDateTime Data(TDataSet* q, const char* coluna) {
  TField* f = q->FieldByName(coluna);
  return f->IsNull() ? TDateTime(0) : f->AsDateTime();
}

// The query comes back closed, with just the load bound, and only if its text has that parameter.
// Callers bind the rest before opening; the load's value stays bound while the invoice query is
// closed and reopened for the next delivery.
std::unique_ptr<TQuery> Consulta(const char* sql, double romaneio) {
  auto q = framework::ConsultaAvulsa(sql);
  if (TParam* p = q->Params().FindParam("SEQUENCIAL_ROMANEIO")) p->SetAsFloat(romaneio);
  return q;
}

// Runs the item query once for one invoice, on a query object the caller owns and reuses. The
// invoice selects the lines and the order selects the batch summary joined to them, so the two
// keys must belong together. An invoice without lines gives an empty list.
ArrayOfItem MontarItens(TQuery* q, double notaSaida, double pedido, TDateTime agora) {
  // The previous invoice's result has to be closed first: new parameter values take effect at the
  // next Open.
  q->Close();
  q->ParamByName("SEQUENCIAL_PEDIDO")->SetAsFloat(pedido);
  q->ParamByName("SEQUENCIAL_NOTA_SAIDA")->SetAsFloat(notaSaida);
  q->Open();
  ArrayOfItem itens;
  int sequencia = 0;
  for (; !q->Eof(); q->Next()) {
    auto item = std::make_unique<Item>();
    // the provider's type is a byte: the 256th line wraps to 0
    item->SetSequencia(static_cast<std::uint8_t>(++sequencia));
    item->SetCodigo(Texto(q, "CODIGO_PRODUTO"));
    item->SetDescricao(Texto(q, "DESCRICAO"));
    item->SetUnidade(Texto(q, "UNIDADE"));
    item->SetQuantidade(Decimal(Numero(q, "QUANTIDADE")));
    item->SetValorUnitario(Decimal(Numero(q, "VALOR_UNITARIO")));
    item->SetPesoUnitario(Decimal(Numero(q, "PESO")));
    item->SetPesoTotalLiquido(Decimal(Numero(q, "PESO")));
    const double pesoLote = Numero(q, "PESO_LOTE");
    // The test is on null, not on zero: a recorded batch tare of 0 is kept, and the estimate from
    // the packaging steps in when no batch of the product has a tare.
    const double taraLote = q->FieldByName("TARA_LOTE")->IsNull() ? Numero(q, "TARA_ESTIMADA")
                                                                  : Numero(q, "TARA_LOTE");
    // With a batch weight of 100 and a tare of 4 the gross weight is 104. Without batch weight the
    // query's forecast is used: for shipping mode 'B' the ordered gross weight as it stands,
    // otherwise the ordered weight plus packaging per unit, none for 'CCO'. An order item without
    // batches, with weight 100, 4 packages of 0.05, a packaging weight of 1 and 10 units, gives
    // 100 + (0.2 + 1) * 10 = 112.
    item->SetPesoTotalBruto(Decimal(pesoLote == 0 ? Numero(q, "PESO_BRUTO_PREVISTO") : taraLote + pesoLote));
    item->SetPesoLiquidoUnitario(Decimal(0));
    item->SetCubagemUnitaria(Decimal(0));
    item->SetLote(" ");
    // Both dates are the earliest among the product's batches in the order, taken separately, so
    // they may come from different batches. A product without batches sends the zero date-time.
    item->SetFabricadoEm(DataHora(Data(q, "DATA_PRODUCAO")));
    item->SetValidoAte(DataHora(Data(q, "DATA_VALIDADE")));
    // Date differences count in days and the fraction is cut toward zero: 5.25 days left gives 5,
    // half a day past the date gives 0, two and a half days past gives -2. A null date also gives
    // 0, so it can't be told from one that expires today.
    item->SetDiasValidade(q->FieldByName("DATA_VALIDADE")->IsNull()
                              ? 0
                              : static_cast<int>(std::trunc(q->FieldByName("DATA_VALIDADE")->AsDateTime() - agora)));
    itens.push_back(std::move(item));
  }
  return itens;
}

}  // namespace

// Fills the trip from the outside in: the header, then a loop over deliveries, inside it one over
// invoices, and inside that MontarItens, with values summed on the way. False means no trip row
// was found and viagem was not touched. An exception further on can leave it with the header set
// and no deliveries, so the caller should use it only after true.
bool MontarViagem(Viagem& viagem, double SequencialRomaneio) {
  auto qViagem = Consulta(kViagem, SequencialRomaneio);
  qViagem->Open();
  if (qViagem->IsEmpty()) return false;
  TDataSet* v = qViagem.get();
  viagem.SetIdentificador(Texto(v, "SEQUENCIAL_ROMANEIO"));
  // These ids go as 0; the unit is given by the company's CGC below.
  viagem.SetIdCliente(0);
  viagem.SetIdEmbarcador(0);
  viagem.SetIdUnidade(0);
  viagem.SetIdCooperativa(0);
  viagem.SetCNPJUnidade(Texto(v, "CGC"));
  viagem.SetIdTransportadora(Inteiro(v, "SEQUENCIAL_TRANSPORTADORA"));
  viagem.SetCodigoOrigem(Texto(v, "CODIGO_MUNICIPIO_IBGE"));
  viagem.SetOrigem(" ");
  // Origin and destination codes come from different lists, an IBGE municipality code for the one
  // and the sales region's key for the other, so they can't be compared.
  viagem.SetCodigoDestino(Texto(v, "SEQUENCIAL_REGIAO_VENDA"));
  viagem.SetDestino(Texto(v, "NOME_REGIAO"));
  // The limits are the company's parameters, not the load's, and go out as whole degrees through
  // Inteiro.
  viagem.SetTemperaturaMinima(Inteiro(v, "TEMPERATURA_MINIMA"));
  viagem.SetTemperaturaMaxima(Inteiro(v, "TEMPERATURA_MAXIMA"));
  viagem.SetProduto(" ");
  viagem.SetObservacoes(" ");
  viagem.SetMotorista(Texto(v, "NOME_MOTORISTA"));
  viagem.SetPlaca(Texto(v, "PLACA_VEICULO"));
  viagem.SetFoneMotorista(Texto(v, "FONE_MOTORISTA"));
  viagem.SetTipo(Texto(v, "TIPO_MONITORAMENTO"));
  // This is the gross weight of the load's weighing, 0 when it has none. The deliveries' weights
  // are summed from invoices, so the two need not agree.
  viagem.SetPeso(Decimal(Numero(v, "PESO_BRUTO")));
  viagem.SetCubagem(Decimal(0));
  viagem.SetViagemPrioritaria(0);

  // Read once and handed down to MontarItens, so the remaining days of the whole trip are counted
  // from the same instant.
  const TDateTime agora = RetornaDataServidor();
  auto qEntregas = Consulta(kEntregas, SequencialRomaneio);
  qEntregas->Open();
  // Every delivery shares the latest date of the whole load set.
  TDateTime estimativa = 0;
  // A separate first pass is needed because the first delivery built already carries the final
  // maximum. Dates of the 10th, the 12th and null give the 12th for all three; with nothing but
  // nulls the estimate stays 0.
  for (qEntregas->First(); !qEntregas->Eof(); qEntregas->Next())
    if (!qEntregas->FieldByName("ESTIMATIVA")->IsNull())
      estimativa = std::max(estimativa, qEntregas->FieldByName("ESTIMATIVA")->AsDateTime());

  ArrayOfEntrega entregas;
  double valorViagem = 0;
  // Here 0 means "not set yet" in the comparisons at the end of the delivery loop.
  TDateTime inicio = 0, fim = 0;
  auto qNotas = Consulta(kNotasFiscais, SequencialRomaneio);
  // Opened without Consulta because its text has no load parameter: invoice and order are enough.
  // Both queries are created outside the loop and reopened inside it.
  auto qItens = framework::ConsultaAvulsa(kItens);
  // First rewinds the cursor that the pass for the estimate left at the end.
  for (qEntregas->First(); !qEntregas->Eof(); qEntregas->Next()) {
    TDataSet* e = qEntregas.get();
    auto entrega = std::make_unique<Entrega>();
    entrega->SetSequencia(static_cast<std::int16_t>(Inteiro(e, "SEQUENCIA")));
    entrega->SetCodigo(Texto(e, "CODIGO"));
    entrega->SetReferencia(Texto(e, "REFERENCIA"));
    entrega->SetLatitude(Decimal(Numero(e, "LATITUDE")));
    entrega->SetLongitude(Decimal(Numero(e, "LONGITUDE")));
    entrega->SetEstimativaInicio(DataHora(estimativa));
    entrega->SetEstimativaFim(DataHora(estimativa));
    entrega->SetCubagem(Decimal(0));
    entrega->SetEndereco(Texto(e, "ENDERECO"));
    entrega->SetBairro(Texto(e, "BAIRRO"));
    entrega->SetCidade(Texto(e, "CIDADE"));

    qNotas->Close();
    // With place 7 the first arm of the condition picks the orders for place 7, whatever their
    // client. With 0 that arm matches no order that lacks a place, since their null is compared as
    // -1, and the second arm picks them by client code.
    qNotas->ParamByName("SEQUENCIAL_LOCAL_ENTREGA")->SetAsFloat(Numero(e, "SEQUENCIAL_LOCAL_ENTREGA"));
    qNotas->ParamByName("CODIGO_CLIENTE")->SetAsFloat(Numero(e, "CODIGO_CLIENTE"));
    qNotas->Open();
    // Narrower than the delivery's own estimate: the latest date among this delivery's invoices,
    // not of the whole load set. It too needs its own pass before the invoices are built.
    TDateTime estimativaNotas = 0;
    for (; !qNotas->Eof(); qNotas->Next())
      if (!qNotas->FieldByName("ESTIMATIVA")->IsNull())
        estimativaNotas = std::max(estimativaNotas, qNotas->FieldByName("ESTIMATIVA")->AsDateTime());
    ArrayOfNotaFiscal notas;
    double pesoEntrega = 0, valorEntrega = 0;
    for (qNotas->First(); !qNotas->Eof(); qNotas->Next()) {
      TDataSet* n = qNotas.get();
      auto nota = std::make_unique<NotaFiscal>();
      // The number is the order's loading position, so two invoices of one order share it.
      nota->SetSequencia(static_cast<std::int16_t>(Inteiro(n, "ORDEM_CARREGAMENTO")));
      nota->SetNumero(Texto(n, "NOTA_SAIDA"));
      // A series that is not a number stops the assembly, as any conversion error does.
      nota->SetSerie(n->FieldByName("SERIE")->IsNull() ? 0 : StrToInt(Texto(n, "SERIE")));
      nota->SetTipoOperacao("E");
      nota->SetReferencia(Texto(n, "RAZAO_SOCIAL"));
      nota->SetEstimativaInicio(DataHora(estimativaNotas));
      nota->SetEstimativaFim(DataHora(estimativaNotas));
      nota->SetPeso(Decimal(Numero(n, "PESO_BRUTO")));
      nota->SetPesoLiquido(Decimal(Numero(n, "PESO_LIQUIDO")));
      nota->SetCubagem(Decimal(0));
      nota->SetValor(Decimal(Numero(n, "VALOR_TOTAL")));
      nota->SetObservacoes(Texto(n, "OBSERVACOES_CORPO") + " " + Texto(n, "OBSERVACOES_ADICIONAIS"));
      nota->SetCodigoVendedor(Texto(n, "CODIGO_REPRESENTANTE"));
      nota->SetNomeVendedor(Texto(n, "NOME_VENDEDOR"));
      nota->SetFoneVendedor(Texto(n, "FONE_VENDEDOR"));
      nota->SetEmailVendedor(Texto(n, "EMAIL_VENDEDOR"));
      // The query reads only the sales representative, so the other roles are filled with a blank.
      // The loop calls the setters through member pointers, and the braced list compiles only
      // while they all have the same signature.
      for (auto set : {&NotaFiscal::SetCodigoPromotor, &NotaFiscal::SetCodigoSupervisor, &NotaFiscal::SetCodigoGerente,
                       &NotaFiscal::SetNomePromotor, &NotaFiscal::SetNomeSupervisor, &NotaFiscal::SetNomeGerente,
                       &NotaFiscal::SetFonePromotor, &NotaFiscal::SetFoneSupervisor, &NotaFiscal::SetFoneGerente,
                       &NotaFiscal::SetEmailPromotor, &NotaFiscal::SetEmailSupervisor, &NotaFiscal::SetEmailGerente})
        ((*nota).*set)(" ");
      nota->SetDivisaoEmpresarial(1);
      nota->SetItens(MontarItens(qItens.get(), Numero(n, "SEQUENCIAL_NOTA_SAIDA"), Numero(n, "SEQUENCIAL_PEDIDO"), agora));
      pesoEntrega += Numero(n, "PESO_BRUTO");
      valorEntrega += Numero(n, "VALOR_TOTAL");
      // The trip adds up the invoices themselves, not the rounded delivery totals. Two deliveries
      // of 10.04 show 10.0 each, while the trip shows 20.1 from 20.08.
      valorViagem += Numero(n, "VALOR_TOTAL");
      notas.push_back(std::move(nota));
    }
    // The list can be empty, since the invoice query requires a representative and the delivery
    // query does not. Such a delivery is still sent, with value and weight "0.0".
    entrega->SetNotasFiscais(std::move(notas));
    entrega->SetValor(TotalUmDecimal(valorEntrega));
    entrega->SetPeso(TotalUmDecimal(pesoEntrega));
    const TDateTime inicioEntrega = entrega->EstimativaInicio()->AsDateTime();
    const TDateTime fimEntrega = entrega->EstimativaFim()->AsDateTime();
    // Widens the trip's window to cover this delivery. As the deliveries were given one shared
    // estimate, start and end come out equal; the comparisons matter once deliveries get dates of
    // their own.
    if (inicio == 0 || inicioEntrega < inicio) inicio = inicioEntrega;
    if (fim == 0 || fimEntrega > fim) fim = fimEntrega;
    entregas.push_back(std::move(entrega));
  }
  // A load without deliveries still succeeds: the list is empty, the value is "0.0" and both
  // estimates are the zero date-time.
  viagem.SetEntregas(std::move(entregas));
  viagem.SetValor(TotalUmDecimal(valorViagem));
  viagem.SetEstimativaInicio(DataHora(inicio));
  viagem.SetEstimativaFim(DataHora(fim));
  return true;
}
