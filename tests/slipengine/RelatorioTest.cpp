// The text report of a collection file.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArquivosFixture.h"
#include "rtl/DateUtils.h"

namespace {

// Builds a collection in memory and compares the lines of its report, with no file read or
// written. The report opens with nine lines about the file, and a block for each title follows.
// The tests cover the heading alone, one title in full, and the lines whose label or mask depends
// on the title's data.
class RelatorioTest : public ArquivosTest {};

// Copies the list into a vector so that a whole report can be compared at once and a mismatch
// prints both sides.
std::vector<std::string> Linhas(const TStringList& l) {
  std::vector<std::string> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

TEST_F(RelatorioTest, SemTitulosNoveLinhas) {
  TbolCobranca c;
  c.NomeArquivo = "/tmp/x.rem";
  c.NumeroArquivo = 5;
  c.DataArquivo = EncodeDateTime(2025, 10, 2, 14, 30, 0, 0);
  auto r = c.Relatorio();
  // Layout and movement were not set, so the heading shows their defaults, CNAB400 and Retorno.
  std::vector<std::string> esperado{std::string(80, '='),
                                    "",
                                    "Nome do arquivo  : /tmp/x.rem",
                                    "Número do arquivo: 5",
                                    "Data do arquivo  : 02/10/2025 14:30:00",
                                    "Layout do arquivo: CNAB400",
                                    "Tipo de movimento: Retorno",
                                    "",
                                    std::string(80, '=')};
  EXPECT_EQ(Linhas(*r), esperado);
  c.LayoutArquivo = laCNAB240;
  c.TipoMovimento = tmRemessaTeste;
  c.DataArquivo = EncodeDate(2025, 10, 2);
  r = c.GerarRelatorio();
  // A date whose time part is zero is printed without the time.
  EXPECT_EQ((*r)[4], "Data do arquivo  : 02/10/2025");
  EXPECT_EQ((*r)[5], "Layout do arquivo: CNAB240");
  EXPECT_EQ((*r)[6], "Tipo de movimento: Remessa - Teste");
}

TEST_F(RelatorioTest, TituloComMascarasCertas) {
  TbolCobranca c;
  auto t = TituloRemessa("341");
  t->Cedente.DigitoCodigoCedente = "7";
  t->Cedente.Endereco.Rua = "Av. Brasil";
  t->Cedente.Endereco.Numero = "1";
  t->Cedente.Endereco.Bairro = "Jardins";
  t->Cedente.Endereco.Cidade = "Santos";
  t->Cedente.Endereco.SetEstado("SP");
  t->Cedente.Endereco.SetCEP("11010000");
  t->ValorDesconto = StrToCurr("1234,5");
  t->DataCredito = EncodeDate(2025, 11, 12);
  t->ValorDespesaCobranca = StrToCurr("2");
  t->TipoOcorrencia = toRetornoLiquidado;
  t->Instrucoes().Add("linha um");
  t->Instrucoes().Add("linha dois");
  c.Titulos().Add(*t);
  // The list's copy leaves the account's print switch out.
  c.Titulos().Items(0)->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
  std::vector<std::string> l = Linhas(*c.GerarRelatorio());
  // Modulo 10 of 0057 12345 109 12345678 (weights 2, 1 from the right, digits of the products added):
  // a sum of 80, digit 0.
  std::string dv = "0";
  // The nine heading lines, 0 to 8, are skipped.
  std::vector<std::string> titulo(l.begin() + 9, l.end());
  // The credit is worked out from the other values: 150,00 - 2,00 - 1.234,50 + 0,50 = -1.086,00. A
  // negative result is printed as it is.
  std::vector<std::string> esperado{
      "",
      "Tipo ocorrência  : O título foi liquidado",
      "Seu número       : SN-1",
      "Nosso número     : 12345678-" + dv,
      "Carteira         : 109",
      "Número documento : NF123",
      "Data documento   : 01/10/2025",
      "Data vencimento  : 11/11/2025",
      "Data crédito     : 12/11/2025",
      "Valor documento  : 150,00",
      "Despesa cobrança : 2,00",
      "Valor desconto   : 1.234,50",
      "Valor mora/juros : 0,50",
      "Valor do crédito : -1.086,00",
      "CEDENTE",
      " Nome / CNPJ     : Transportes Ação Ltda / 11.222.333/0001-81",
      " Endereço        : Av. Brasil 1  - Jardins - Santos - SP - 11010-000",
      " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 0057 / 12345-6",
      " Código cedente  : 123456-7",
      "SACADO",
      " Nome / CPF      : José Conceição da Silva Araújo Júnior / 123.456.789-09",
      " Endereço        : Rua São João 100 Apto 5 - Centro - São Paulo - SP - 01310-100",
      "<INSTRUÇÕES>     :",
      "linha um\r\nlinha dois",
      "",
      std::string(80, '-')};
  // The instructions form a single entry with a line break inside, so one element of the list can
  // print as several lines.
  EXPECT_EQ(titulo, esperado);
}

TEST_F(RelatorioTest, OcorrenciaNaoListadaEInscricaoOutra) {
  TbolCobranca c;
  auto t = TituloRemessa("341");
  // This occurrence has no text of its own in the report and falls to the general one.
  t->TipoOcorrencia = toRetornoLiquidadoEmCartorio;
  t->Sacado.TipoInscricao = tiOutro;
  t->Sacado.NumeroCPFCGC = "ABC";
  // With a discount date and an interest date the amounts are labelled as values per day, each
  // after a line with its date. The title without those dates, in the test above, shows plain
  // discount and interest lines.
  t->ValorDesconto = StrToCurr("1");
  t->DataDesconto = EncodeDate(2025, 11, 1);
  t->DataMoraJuros = EncodeDate(2025, 11, 12);
  c.Titulos().Add(*t);
  std::vector<std::string> l = Linhas(*c.GerarRelatorio());
  // Nine heading lines and one blank line come before it.
  EXPECT_EQ(l[10], "Tipo ocorrência  : Outra ocorrência não identificada");
  // Lines that depend on the data move the ones after them, so the text is searched for anywhere
  // in the report.
  auto tem = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(tem("Desconto até     : 01/11/2025"));
  EXPECT_TRUE(tem("Vr. desconto/dia : 1,00"));
  EXPECT_TRUE(tem("Juros a partir de: 12/11/2025"));
  EXPECT_TRUE(tem("Valor juros/dia  : 0,50"));
  // With another kind of registration the label changes and the number is printed as stored, with
  // no CPF or CNPJ mask.
  EXPECT_TRUE(tem(" Nome / Inscrição: José Conceição da Silva Araújo Júnior / ABC"));
}

}  // namespace
