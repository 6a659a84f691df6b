// The slip model: defaults, the bank-code rule, copying, the title list and the bank dispatch.
#include <gtest/gtest.h>

#include <set>

#include "SlipFixture.h"
#include "slipengine/bolBancos.h"

namespace {

// Exercises the title model without files: starting values, normalising of the bank code, what a
// copy keeps, ownership in the title list and the lookup of a bank's rule. A title holds its bank
// code as text, and the rule is looked up from that code when a digit, a code or the slip boxes
// are asked for. An unknown bank therefore shows up at that call and not when the title is filled.
class ModeloTest : public SlipTest {};

TEST_F(ModeloTest, TituloNovo) {
  TbolTitulo t;
  EXPECT_EQ(t.CobrancaRegistrada, 1);
  EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
  EXPECT_EQ(t.EspecieDocumento, edRecibo);
  EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
  EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
  EXPECT_EQ(t.AceiteDocumento, adNao);
  EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
  EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
  EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  // Zero is the value CodigoBarra refuses as a due date not informed, so a new title cannot be
  // coded until a date is set.
  EXPECT_EQ(t.DataVencimento, 0);
  EXPECT_EQ(t.Instrucoes().Count(), 0);
}

// These numbers are relied on outside the enumerations: the rows read by ExemplosTest hold the
// document kind as a plain integer and cast it. An enumerator inserted in the middle would shift
// the ones after it and change what such rows mean.
TEST_F(ModeloTest, OrdinaisFixos) {
  EXPECT_EQ(toRetornoRegistroConfirmado, 14);
  EXPECT_EQ(toRetornoOutrasOcorrencias, 70);
  EXPECT_EQ(toRetornoProtestoOuSustacaoEstornado, 67);
  EXPECT_EQ(edRecibo, 27);
  EXPECT_EQ(edWarrant, 30);
  EXPECT_EQ(ebBancoNaoReemite, 3);
  EXPECT_EQ(tmOutro, 4);
  EXPECT_EQ(laOutro, 2);
}

TEST_F(ModeloTest, CodigoDoBanco) {
  TbolBanco b;
  // Blanks are trimmed and the number is brought to three digits, so these spellings name the same
  // bank.
  for (const char* v : {"1", "01", "001", "0001", " 1 "}) {
    b.SetCodigo(v);
    EXPECT_EQ(b.Codigo(), "001") << v;
  }
  // Zero and an empty text both end as an empty code, which means no bank.
  for (const char* v : {"000", "0", ""}) {
    b.SetCodigo(v);
    EXPECT_EQ(b.Codigo(), "") << v;
  }
  b.SetCodigo("12345");
  // A longer code keeps its last three digits and raises nothing.
  EXPECT_EQ(b.Codigo(), "345");
}

TEST_F(ModeloTest, DigitoENomeDoBanco) {
  struct Caso {
    const char* codigo;
    const char* digito;
  } casos[] = {{"001", "9"}, {"237", "2"}, {"341", "7"}, {"748", "0"}, {"104", "0"}, {"", ""}};
  TbolBanco b;
  for (const Caso& c : casos) {
    b.SetCodigo(c.codigo);
    EXPECT_EQ(b.Digito(), c.digito) << c.codigo;
  }
  b.SetCodigo("341");
  EXPECT_EQ(b.Nome(), "Banco Itaú S.A.");
  b.SetCodigo("212");
  // The leading blank belongs to the stored name.
  EXPECT_EQ(b.Nome(), " Banco Original S/A");
  b.SetCodigo("999");
  try {
    b.Nome();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "O banco 999 não está disponível");
  }
}

TEST_F(ModeloTest, EstadoECepCortados) {
  TbolEndereco e;
  e.SetEstado("São Paulo");
  e.SetCEP("01310-100");
  // The cut counts letters and not bytes: in UTF-8 these two letters take three bytes.
  EXPECT_EQ(e.Estado(), "Sã");
  // The cut is at eight characters with the hyphen counted, so a punctuated postcode loses its
  // last digit. Callers have to pass the digits alone.
  EXPECT_EQ(e.CEP(), "01310-10");
}

TEST_F(ModeloTest, AssignCopiaOQueADefinicaoLista) {
  auto origem = NovoTitulo("237");
  TbolContaBancaria& c = origem->Cedente.ContaBancaria;
  c.BancoCorrespondente = "422";
  c.CodigoAgenciaCorrespondente = "1";
  c.CIP = "130";
  c.ImprimirDigitoBoleto = 1;
  c.NossoNumeroRegraPadrao = 1;
  c.BoletoResponsabilidade = "S";
  c.TipoContrato = "31";
  origem->Cedente.CodigoConvenio = "7777777";
  origem->Cedente.IdentificacaoEmpresa = "ID";
  origem->Cedente.CodigoEmpresaBanco = "EMP";
  origem->Cedente.Cedente7posicoes = true;
  origem->Sacado.Nome = "Sacado";
  origem->Sacado.Endereco.SetCEP("01310100");
  origem->DataJuliana = "0105";
  origem->ChaveASBACE = "chave";
  origem->Instrucoes().Add("linha 1");
  origem->ValorOutrosCreditos = Currency(5);
  origem->GeraObsevacaoPadraoVariaveis = 1;

  TbolTituloList lista;
  // Add takes a reference and stores a copy, so later changes to the original do not reach the
  // list.
  int i = lista.Add(*origem);
  EXPECT_EQ(i, 0);
  TbolTitulo* copia = lista.Items(0);
  EXPECT_NE(copia, origem.get());
  EXPECT_EQ(copia->NossoNumero, "123");
  EXPECT_EQ(copia->Cedente.ContaBancaria.Banco.Codigo(), "237");
  EXPECT_EQ(copia->Cedente.ContaBancaria.CodigoAgencia, "1234");
  EXPECT_EQ(copia->Cedente.ContaBancaria.TipoContrato, "31");
  EXPECT_EQ(copia->Cedente.CodigoConvenio, "7777777");
  EXPECT_TRUE(copia->Cedente.Cedente7posicoes);
  EXPECT_EQ(copia->Sacado.Nome, "Sacado");
  EXPECT_EQ(copia->Sacado.Endereco.CEP(), "01310100");
  EXPECT_EQ(copia->Instrucoes().Text(), "linha 1\r\n");
  EXPECT_EQ(copia->ValorOutrosCreditos, Currency(5));
  EXPECT_EQ(copia->GeraObsevacaoPadraoVariaveis, 1);
  EXPECT_EQ(copia->DataVencimento, origem->DataVencimento);
  // Not copied.
  EXPECT_EQ(copia->DataJuliana, "");
  EXPECT_EQ(copia->ChaveASBACE, "");
  EXPECT_EQ(copia->Cedente.IdentificacaoEmpresa, "");
  EXPECT_EQ(copia->Cedente.CodigoEmpresaBanco, "");
  // These fields stay at their defaults in the copy. A rule that depends on one of them, such as
  // 237 with correspondent 422, sees it empty unless the caller sets it again on the list's own
  // title.
  const TbolContaBancaria& cc = copia->Cedente.ContaBancaria;
  EXPECT_EQ(cc.BancoCorrespondente, "");
  EXPECT_EQ(cc.CodigoAgenciaCorrespondente, "");
  EXPECT_EQ(cc.CIP, "");
  EXPECT_EQ(cc.ImprimirDigitoBoleto, 0);
  EXPECT_EQ(cc.NossoNumeroRegraPadrao, 0);
  EXPECT_EQ(cc.BoletoResponsabilidade, "");
}

class TituloDerivado : public TbolTitulo {};

TEST_F(ModeloTest, ListaDeTitulos) {
  TbolTituloList lista;
  auto* proprio = new TbolTitulo;
  // Insert takes the pointer itself and the list then owns it, unlike Add, which copies. That is
  // why the titles come from new and are not deleted here.
  lista.Insert(0, proprio);
  EXPECT_EQ(lista.Items(0), proprio);
  EXPECT_EQ(lista.IndexOf(proprio), 0);
  auto* derivado = new TituloDerivado;
  lista.Insert(1, derivado);
  TbolTitulo avulso;
  EXPECT_EQ(lista.IndexOf(&avulso), -1);
  EXPECT_EQ(lista.Remove(&avulso), -1);

  EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(true, 0), 1);
  EXPECT_EQ(lista.FindInstanceOf<TbolTitulo>(true, 0), 0);
  // With true the class must match exactly, so the derived title at index 1 does not count. With
  // false, as in the next call, it does.
  EXPECT_EQ(lista.FindInstanceOf<TbolTitulo>(true, 1), -1);
  EXPECT_EQ(lista.FindInstanceOf<TbolTitulo>(false, 1), 1);
  EXPECT_EQ(lista.FindInstanceOf<TbolTitulo>(false, 2), -1);
  // A start beyond the end finds nothing and raises nothing.
  EXPECT_EQ(lista.FindInstanceOf<TbolTitulo>(false, 50), -1);

  // Remove returns the index the title had. The derived title then moves from 1 to 0, which leaves
  // index 1 out of range.
  EXPECT_EQ(lista.Remove(proprio), 0);
  EXPECT_EQ(lista.Count(), 1);
  EXPECT_THROW(lista.Items(1), EListError);
  // A title refused for its index is the list's all the same, and freed; one of its own stays.
  EXPECT_THROW(lista.Insert(3, new TbolTitulo), EListError);
  EXPECT_THROW(lista.SetItems(1, new TbolTitulo), EListError);
  // The title passed here already sits at index 0. Freeing it on refusal would leave a dangling
  // pointer in the list, which the next line would meet.
  EXPECT_THROW(lista.SetItems(-1, lista.Items(0)), EListError);
  EXPECT_EQ(lista.Items(0), derivado);
}

TEST_F(ModeloTest, TabelaFechadaDosVinteESeteBancos) {
  std::set<std::string> esperados{"001", "004", "021", "033", "104", "212", "224", "237", "246",
                                  "275", "329", "341", "347", "356", "399", "409", "422", "453",
                                  "457", "479", "604", "643", "653", "707", "745", "748", "756"};
  std::set<std::string> registrados;
  // All codes from 000 to 999 are tried, so an extra bank fails the test just as a missing one
  // does.
  for (int n = 0; n < 1000; ++n) {
    std::string codigo = FormatarCampo(IntToStr(n), 3, false, '0');
    if (const TbolRegraBanco* r = ProcuraRegraBanco(codigo)) {
      registrados.insert(codigo);
      EXPECT_EQ(std::string(r->Classe), "TbolBanco" + codigo);
      EXPECT_EQ(ProcuraClasseBanco("TbolBanco" + codigo), r);
    }
  }
  EXPECT_EQ(registrados, esperados);
  // The search by code pads a short number, 41 to 041, while the search by class name needs the
  // exact name.
  EXPECT_EQ(ProcuraRegraBanco("41"), ProcuraClasseBanco("TbolBanco041"));
  EXPECT_EQ(ProcuraRegraBanco("1"), ProcuraClasseBanco("TbolBanco001"));
  // Only a three-digit number names a class.
  for (const char* nome : {"TbolBanco1", "TbolBanco0001", "TbolBancoABC", "tbolbanco001", "TbolBanco 01", "TbolCobranca"})
    EXPECT_EQ(ProcuraClasseBanco(nome), nullptr) << nome;
  // A class outside the engine's table cannot be registered.
  TbolRegraBanco estranho = *ProcuraRegraBanco("001");
  estranho.Classe = "TbolBanco999";
  EXPECT_THROW(RegistraRegraBanco(estranho), Exception);
  EXPECT_EQ(ProcuraRegraBanco("999"), nullptr);
}

TEST_F(ModeloTest, BancoSemClasse) {
  auto t = NovoTitulo("999");
  try {
    t->CodigoBarra();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Os boletos para o banco 999 não estão disponíveis");
  }
  try {
    t->CalcularDigitoNossoNumero();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Os boletos para o banco 999 não estão disponíveis");
  }
  EXPECT_EQ(t->ChaveASBACE, "");
  // The slip boxes keep the caller's texts.
  std::string a = "a", n = "n", c = "c", e = "e", u = "u";
  // With no rule for the bank the five output texts are left untouched, so the caller's defaults
  // survive.
  FormatarBoleto(*t, a, n, c, e, u);
  EXPECT_EQ(a + n + c + e + u, "anceu");
  // 229 has no class of its own.
  t->Cedente.ContaBancaria.Banco.SetCodigo("229");
  EXPECT_THROW(t->CalcularDigitoNossoNumero(), Exception);
}

TEST_F(ModeloTest, ChaveASBACESoDoBanco021) {
  auto t = NovoTitulo("021");
  t->NossoNumero = "12345678";
  auto cb = t->CodigoBarra();
  // CodigoBarra stores the key on the title as a side effect: the 25 digits of the free field,
  // from offset 19.
  EXPECT_EQ(t->ChaveASBACE, cb->Codigo().substr(19));
  t->Cedente.ContaBancaria.Banco.SetCodigo("341");
  t->NossoNumero = "1";
  t->CodigoBarra();
  // Coding the same title for another bank clears the key, so an old one cannot linger.
  EXPECT_EQ(t->ChaveASBACE, "");
}

TEST_F(ModeloTest, ModuloHsbcSomaOsTresValores) {
  TbolTitulo t;
  // A plain sum of texts with decimal commas: 1,5 + 2 + 0,25 = 3,75.
  EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
}

}  // namespace
