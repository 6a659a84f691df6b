// From a demo title to the slip's fields, bank by bank, with the values worked out by hand from
// the filling rules and the demo rows.
#include "BoletoFixture.h"

#include "db/Field.h"
#include "slipengine/bolCodBar.h"

namespace {

struct Caso {
  int nota;
  const char* banco;
  const char* cedente;
  const char* digito;
  const char* convenio;
  const char* carteira;
  const char* localPagamento;
  const char* documento;
  std::vector<std::string> instrucoes;
  const char* avalista;
  const char* avalistaInscricao;
  const char* sacadoInscricao;
  double abatimento;
};

const std::string kObservacao237 =
    "Referente à NF 4004. Conceder Abatimento de R$1.234,50 sobre o Valor do Título. Sujeito a Protesto após 5 dias "
    "do Vencimento. Desconto de 2,00% até 10/01/2027.";
const std::string kObservacao341 =
    "Após o vencimento cobrar multa de 2,00% (R$ 7,00) e mora de R$ 0,12 ao dia. Não receber após 30 dias. NF 4005 / "
    "pedido PV-8005.";

const Caso kCasos[] = {
    // 001 numbers per account: the account's assignor code, the 7-digit agreement, the guarantor
    {801, "001", "000012345", "6", "1234567", "18", "ITAJAÍ", "4001", {}, "SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA",
     "77888999000181", "098765432000198", 0},
    // 033 numbers per bank: the bank's code of 6 characters padded to 7; the instruction the bank
    // does not take stays out of the abatement
    {802, "033", "0123456", "7", "3219876", "101", "ITAJAÍ", "4002-1", {}, "", "", "098765432000198", 50},
    {803, "104", "000654321", "0", "654321", "RG", "PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE", "4003-1",
     {}, "", "", "012345678000195", 0},
    // the account's observation with the standard sentences consumes the abatement
    {804, "237", "000012345", "6", "4567890", "09", "PAGÁVEL PREFERENCIALMENTE NA REDE BRADESCO OU NO BRADESCO EXPRESSO",
     "4004-1", {"  ", kObservacao237}, "", "", "098765432000198", 0},
    {805, "341", "000012345", "7", "12345", "109", "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ", "PV-8005",
     {"  ", kObservacao341}, "", "", "098765432000198", 0},
    {806, "399", "001234567", "1", "1234567", "CNR", "PONTA GROSSA", "4006-1", {}, "", "", "012345678000195", 0},
    {807, "422", "001234567", "8", "1234567", "1", "PONTA GROSSA", "4007-1", {}, "", "", "012345678000195", 0},
    {808, "453", "000123456", "7", "123456", "CS-46", "ITAJAÍ", "4008-1", {}, "", "", "098765432000198", 0},
    // 748 numbers per bank; the payer is a person and keeps the document as it is
    {809, "748", "000012345", "1", "12345", "1", "PORTO ALEGRE", "4009-1", {}, "", "", "12345678909", 0},
};

TEST_F(BoletoTest, PreencheOsCamposDeCadaBanco) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.banco);
    Seleciona({c.nota});
    TbolTitulo& b = Preenche();
    EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), c.banco);
    EXPECT_EQ(b.Cedente.CodigoCedente, c.cedente);
    EXPECT_EQ(b.Cedente.DigitoCodigoCedente, c.digito);
    EXPECT_EQ(b.Cedente.CodigoConvenio, c.convenio);
    EXPECT_EQ(b.Carteira, c.carteira);
    EXPECT_EQ(b.LocalPagamento, c.localPagamento);
    EXPECT_EQ(b.NumeroDocumento, c.documento);
    EXPECT_EQ(Instrucoes(), c.instrucoes);
    EXPECT_EQ(b.SacadoAvalista.Nome, c.avalista);
    EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, c.avalistaInscricao);
    EXPECT_EQ(b.Sacado.NumeroCPFCGC, c.sacadoInscricao);
    EXPECT_EQ(b.DescontoAbatimento, Currency(c.abatimento));
    EXPECT_EQ(b.NossoNumero, "123");
    EXPECT_EQ(b.DataJuliana, "0157");
    // the engine takes the fill: a bar code of 44 digits
    EXPECT_EQ(b.CodigoBarra()->Codigo().size(), 44u);
  }
}

TEST_F(BoletoTest, ContaAgenciaSacadoEValores) {
  Seleciona({801});
  TbolTitulo& b = Preenche();
  const TbolContaBancaria& conta = b.Cedente.ContaBancaria;
  EXPECT_EQ(conta.CodigoAgencia, "3064");
  EXPECT_EQ(conta.DigitoAgencia, "3");
  EXPECT_EQ(conta.NumeroConta, "12345");
  EXPECT_EQ(conta.DigitoConta, "6");
  EXPECT_EQ(conta.CIP, "000");
  EXPECT_EQ(conta.BoletoResponsabilidade, "B");
  EXPECT_EQ(form->V_DadosAgenciaBoleto, "3064|3||||");
  EXPECT_EQ(b.Cedente.Nome, "BB COBRANÇA");
  EXPECT_EQ(b.Sacado.Nome, "PORTO SECO ITAJAÍ ARMAZÉNS GERAIS");
  EXPECT_EQ(b.Sacado.TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(b.Sacado.Endereco.Rua, "RUA HERCÍLIO LUZ 45");
  EXPECT_EQ(b.Sacado.Endereco.CEP(), "88301000");
  EXPECT_EQ(b.Sacado.Endereco.Cidade, "ITAJAÍ");
  EXPECT_EQ(b.Sacado.Endereco.Estado(), "SC");
  EXPECT_EQ(b.ValorDocumento, Currency(1500));
  // a 2% discount of 1500 until 10/01/2027, interest of 0,50 a day
  EXPECT_EQ(b.ValorDesconto, Currency(30));
  EXPECT_EQ(b.DataDesconto, EncodeDate(2027, 1, 10));
  EXPECT_EQ(b.ValorMoraJuros, Currency(0.5));
  EXPECT_EQ(b.DataVencimento, EncodeDate(2027, 1, 15));
  EXPECT_EQ(b.DataDocumento, EncodeDate(2026, 12, 1));
  EXPECT_EQ(b.EspecieDocumento, edDuplicataMercantil);
  EXPECT_EQ(b.AceiteDocumento, adNao);
  EXPECT_EQ(b.Parcela, "001");
  form->Q_Impressao_Boleto_Laser->Next();
  EXPECT_EQ(Preenche().Parcela, "002");
}

// The instalment: the title's place among the titles of its first note by due date, a key breaking
// a tie of the same day; a title without a note counts among the titles of its order.
TEST_F(BoletoTest, ParcelaPelaNotaOuPeloPedido) {
  auto copia = [&](int titulo, int modelo, const char* vencimento) {
    Exec("INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, "
         "DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_BANCO, ID_ESPECIE_COBRANCA) "
         "SELECT " + std::to_string(titulo) + ", CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO || 'X', DATA_EMISSAO, "
         "TO_DATE('" + vencimento + "', 'DD/MM/YYYY'), VALOR, CODIGO_BANCO, ID_ESPECIE_COBRANCA "
         "FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " + std::to_string(modelo));
  };
  // note 801: 82014 before every other, 82013 on the day of 82002 with a higher key
  copia(82013, 82002, "15/02/2027");
  copia(82014, 82001, "01/01/2027");
  Exec("INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (82013, 801)");
  Exec("INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (82014, 801)");
  // order 8002 without its invoice: 82015 due after 82011
  copia(82015, 82011, "20/02/2027");
  Exec("INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (82015, 8002)");
  const std::pair<int, const char*> casos[] = {{82014, "001"}, {82001, "002"}, {82002, "003"}, {82013, "004"},
                                               {82006, "001"}, {82012, "002"}, {82011, "001"}, {82015, "002"},
                                               {99999, "001"}};
  for (const auto& [titulo, parcela] : casos)
    EXPECT_EQ(Scalar("SELECT NORVA_FIN.PARCELA(" + std::to_string(titulo) + ") FROM DUAL"), parcela) << titulo;
}

// The unregistered HSBC slip takes the account's address, the Rural slip its contract.
TEST_F(BoletoTest, EnderecoDoCedenteEContrato) {
  Seleciona({806});
  TbolTitulo& b = Preenche("1000");
  const std::string endereco = "RUA MARECHAL DEODORO,630 - CENTRO - CURITIBA - PR - CEP: 80010-010";
  EXPECT_EQ(b.Cedente.EnderecoCedente, endereco);
  EXPECT_EQ(b.Cedente.Endereco.Rua, endereco);
  EXPECT_EQ(b.Cedente.Endereco.Complemento, "81530-440 CURITIBA PR");
  EXPECT_EQ(b.CobrancaRegistrada, 0);
  Seleciona({808});
  TbolTitulo& r = Preenche();
  EXPECT_EQ(r.Cedente.ContaBancaria.TipoContrato, "13");
  EXPECT_EQ(r.Cedente.ContaBancaria.NumeroContrato, "1234567");
  EXPECT_EQ(r.Cedente.ContaBancaria.DigitoContrato, "9");
}

// Every title on a fresh slip: the guarantor of the first does not pass to the second.
TEST_F(BoletoTest, CadaTituloNumBoletoNovo) {
  TQuery* q = Seleciona({801, 802});
  EXPECT_EQ(Preenche().SacadoAvalista.Nome, "SERRA AZUL LOGÍSTICA E ARMAZÉNS LTDA");
  q->Next();
  q->Next();
  ASSERT_EQ(q->FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger(), 82003);
  TbolTitulo& b = Preenche();
  EXPECT_EQ(b.SacadoAvalista.Nome, "");
  EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, "");
  EXPECT_EQ(b.DataDesconto, 0);
}

// After a title whose observation consumed the abatement and the protest days, a title without an
// observation keeps its abatement and its protest line.
TEST_F(BoletoTest, ObservacaoConsumidaValeSoParaOSeuTitulo) {
  Exec("INSERT INTO NORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, ID_INSTRUCAO_COBRANCA, COMPLEMENTO) VALUES (82008, 8201, '75.5')");
  form->Metodo_Faturamento = "METODO_E";
  TQuery* q = Seleciona({804, 807});
  TbolTitulo& a = Preenche();
  EXPECT_EQ(form->ObservacaoDiasProtesto, 1);
  EXPECT_EQ(a.DescontoAbatimento, Currency());
  q->Next();
  TbolTitulo& b = Preenche();
  EXPECT_EQ(b.DescontoAbatimento, Currency(75.5));
  EXPECT_EQ(Instrucoes(), (std::vector<std::string>{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                                    "Sujeito a protesto apos 03 dias do vencimento"}));
  EXPECT_EQ(b.EspecieDocumento, edFatura);
  // with METODO_E the discount is an abatement with its date
  EXPECT_EQ(b.ValorAbatimento, Currency(41));
  EXPECT_EQ(b.DataAbatimento, EncodeDate(2027, 1, 10));
  EXPECT_EQ(b.ValorDesconto, Currency());
}

TEST_F(BoletoTest, RegrasDosMetodos) {
  // METODO_B of company 1: the protest by value, the assignor's CNPJ, client/representative and note
  form->Metodo_Faturamento = "METODO_B";
  Seleciona({801});
  Preenche();
  EXPECT_EQ(Instrucoes(), (std::vector<std::string>{"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ",
                                                    "C.N.P.J./CEDENTE - 44.555.666/0001-81", "  ", "  ", "  ",
                                                    "(302/15) (NF: 4001)"}));
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET VALOR = 300 WHERE SEQUENCIAL_TITULO_RECEBER = 82001");
  Seleciona({801});
  Preenche();
  EXPECT_EQ(Instrucoes()[1], "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
  // the direct print leaves the protest out
  form->PreencherBoleto(0, true);
  EXPECT_EQ(Instrucoes(), (std::vector<std::string>{"  ", "C.N.P.J./CEDENTE - 44.555.666/0001-81", "  ", "  ", "  ",
                                                    "(302/15) (NF: 4001)"}));

  // METODO_H prints the portfolio 02 at Safra
  form->Metodo_Faturamento = "METODO_H";
  Seleciona({807});
  EXPECT_EQ(Preenche().Carteira, "02");
  EXPECT_EQ(form->bolBoleto->ValorAbatimento, Currency(41));

  // METODO_H at bank 107: the slip goes out as Bradesco; a fine of 2% of 610,00 is 12,20
  Exec("INSERT INTO NORVA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE) VALUES ('107', 'BBM', 'C', 8208)");
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = '107' WHERE SEQUENCIAL_TITULO_RECEBER = 82009");
  Seleciona({808});
  TbolTitulo& h = Preenche();
  EXPECT_EQ(h.Cedente.ContaBancaria.Banco.Codigo(), "237");
  EXPECT_EQ(h.EspecieDocumento, edFatura);
  EXPECT_EQ(Instrucoes(), (std::vector<std::string>{
                              "Após o vencimento cobrar R$12,20 diários, referentes a mora.",
                              "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."}));
}

// Value option 2: the reference date is the due date, no discount nor interest, two closing lines.
TEST_F(BoletoTest, OpcaoValorAtualizado) {
  Seleciona({801}, 2);
  TbolTitulo& b = Preenche("123", 2);
  EXPECT_EQ(b.DataVencimento, EncodeDate(2026, 12, 17));
  EXPECT_EQ(b.ValorDesconto, Currency());
  EXPECT_EQ(b.ValorMoraJuros, Currency());
  EXPECT_EQ(Instrucoes(), (std::vector<std::string>{
                              "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.",
                              "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."}));
  // not yet due on 17/12/2026: the updated value is the open value
  EXPECT_EQ(b.ValorDocumento, Currency(1500));
}

}  // namespace
