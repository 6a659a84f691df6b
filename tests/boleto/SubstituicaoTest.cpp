// The observation's placeholders, the guarantor's tax number, the stored instruction lines and
// the slip number drawn on the server.
#include "BoletoFixture.h"

#include <functional>

#include "boleto/U_eDoc_PlugBoleto.h"
#include "db/Field.h"
#include "db/DBDatabase.h"
#include "host/U_Datamodule_Library.h"
#include "rtl/FormatSettings.h"

namespace {

TEST_F(BoletoTest, SubstituiCadaMarcador) {
  TF_eDocImpressaoBoleto& f = *form;
  EXPECT_EQ(f.SubstituirNumeroNota("NF <numero nota> e <numero nota>", 82005), "NF 4004 e 4004");
  EXPECT_EQ(f.SubstituirNumeroNota("NF <numero nota>", 82011), "NF ");
  EXPECT_EQ(f.SubstituirNumeroPedido("Pedido <numero pedido>", 82011), "Pedido PV-8002");
  EXPECT_EQ(f.SubstituirNumeroPedido("Pedido <numero pedido>", 82001), "Pedido PV-8001");
  EXPECT_EQ(f.SubstituirCodigoClienteAgente("<codigo cliente>/<codigo agente>", 82004), "301/15");
  EXPECT_EQ(f.SubstituirValorMulta("R$ <valor_multa>", 1234.5), "R$ 1234,50");
  EXPECT_EQ(f.SubstituirMulta("<valor multa> <multa> <percentual multa>", 7, 2.5), "7,00 2,50 2,50");
  EXPECT_EQ(f.SubstituirMoraDiaria("<valor mora diaria>|<percentual mora diaria>", 0.12, 1), "0,12|1,00");
  EXPECT_EQ(f.SubstituirDesconto("<valor desconto>|<percentual desconto>", 30, 2), "30,00|2,00");
  EXPECT_EQ(f.SubstituirDataDesconto("até <data desconto>", Variant(EncodeDate(2027, 1, 10))), "até 10/01/2027");
  EXPECT_EQ(f.SubstituirDataDesconto("até <data desconto>", Null()), "até ");
  EXPECT_EQ(f.SubstituirDataProtesto("em <data protesto>", Variant("20/01/2027")), "em 20/01/2027");
}

TEST_F(BoletoTest, AbatimentoEProtestoDaObservacao) {
  TF_eDocImpressaoBoleto& f = *form;
  struct Caso {
    double abatimento;
    int padrao, opcao;
    const char* esperado;
    int consumido;
  } casos[] = {
      {1234.5, 0, 0, "[1.234,50]", 1},
      {1234.5, 1, 0, "[ Conceder Abatimento de R$1.234,50 sobre o Valor do Título]", 1},
      {1234.5, 1, 1, "[]", 1},
      {0, 1, 0, "[]", 1},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(f.SubstituirValorAbatimento("[<valor abatimento>]", c.abatimento, c.padrao, c.opcao), c.esperado);
    EXPECT_EQ(f.ObservacaoValorAbatimento, c.consumido);
  }
  EXPECT_EQ(f.SubstituirValorAbatimento("sem marcador", 10, 1, 0), "sem marcador");
  EXPECT_EQ(f.ObservacaoValorAbatimento, 0);
  EXPECT_EQ(f.SubstituirDiasProtesto("[<dias protesto>]", 5, 0), "[5]");
  EXPECT_EQ(f.SubstituirDiasProtesto("[<dias protesto>]", 5, 1), "[Sujeito a Protesto após 5 dias do Vencimento]");
  EXPECT_EQ(f.ObservacaoDiasProtesto, 1);
  EXPECT_EQ(f.SubstituirDiasProtesto("[<dias protesto>]", 0, 1), "[]");
  EXPECT_EQ(f.SubstituirDiasProtesto("nada", 5, 1), "nada");
  EXPECT_EQ(f.ObservacaoDiasProtesto, 0);
}

TEST_F(BoletoTest, InscricaoDoAvalista) {
  EXPECT_EQ(TF_eDocImpressaoBoleto::FormatarInscricaoAvalista("77.888.999/0001-81"), "77888999000181");
  EXPECT_EQ(TF_eDocImpressaoBoleto::FormatarInscricaoAvalista("123.456.789-09"), "00012345678909");
  EXPECT_EQ(TF_eDocImpressaoBoleto::FormatarInscricaoAvalista("sem número"), "000000000000000");
  EXPECT_EQ(TF_eDocImpressaoBoleto::FormatarInscricaoAvalista(""), "000000000000000");
}

// A full stop inside an amount or a date does not end a line; the amounts are Brazilian also when
// the workstation writes numbers otherwise.
TEST_F(BoletoTest, LinhasDaObservacaoSoTerminamNoFimDaFrase) {
  const TFormatSettings antes = FormatSettings;
  FormatSettings.DecimalSeparator = '.';
  FormatSettings.ThousandSeparator = ',';
  Seleciona({804});
  Preenche();
  FormatSettings = antes;
  const std::vector<std::string> linhas = TF_eDocImpressaoBoleto::LinhasInstrucaoObservacao(form->ObservacaoSubstituida());
  EXPECT_EQ(linhas, (std::vector<std::string>{"Referente à NF 4004.",
                                              "Conceder Abatimento de R$1.234,50 sobre o Valor do Título.",
                                              "Sujeito a Protesto após 5 dias do Vencimento.",
                                              "Desconto de 2,00% até 10/01/2027.", "", "", "", ""}));
  // no full stop: eight empty lines; more than eight sentences: the rest is dropped; 70 characters
  EXPECT_EQ(TF_eDocImpressaoBoleto::LinhasInstrucaoObservacao("sem ponto final"), std::vector<std::string>(8));
  const auto nove = TF_eDocImpressaoBoleto::LinhasInstrucaoObservacao("1. 2. 3. 4. 5. 6. 7. 8. 9.");
  EXPECT_EQ(nove.back(), "8.");
  const std::string longa(80, 'x');
  const auto linhas2 = TF_eDocImpressaoBoleto::LinhasInstrucaoObservacao(longa + ".\r\n Fim.");
  EXPECT_EQ(linhas2[0], std::string(70, 'x'));
  EXPECT_EQ(linhas2[1], "Fim.");
}

// The number comes from the bank (033 numbers per bank) or from the account; the title keeps it.
TEST_F(BoletoTest, GeraNossoNumeroAvancaOContador) {
  TQuery* q = Seleciona({802, 803});
  form->GerarNossoNumero();
  EXPECT_EQ(form->NumeroBoletoTitulo, "1201");
  EXPECT_EQ(Scalar("SELECT NUMERO_BOLETO FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = '033'"), "1201");
  form->GerarNossoNumero();
  EXPECT_EQ(form->NumeroBoletoTitulo, "1202");
  q->Next();
  form->GerarNossoNumero();
  EXPECT_EQ(form->NumeroBoletoTitulo, "96");
  EXPECT_EQ(Scalar("SELECT NUMERO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8203"), "96");
  EXPECT_EQ(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82004"), "96");
  // an account without numbers yet starts at its range's first number
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NULL, NOSSO_NUMERO_INI = 500 WHERE SEQUENCIAL_CONTA_CORRENTE = 8203");
  form->GerarNossoNumero();
  EXPECT_EQ(form->NumeroBoletoTitulo, "500");
}

}  // namespace

// Both draws of a slip number (the slip form's and the registration hooks') commit or roll back
// only a transaction they began: a caller's own transaction, with its earlier change, stays open
// for the caller to end, and a draw that fails leaves it open too.
TEST_F(BoletoTest, SorteioDoNossoNumeroSoEncerraATransacaoQueAbriu) {
  TDatabase* conexao = DataModule_Library->Database1;
  TeDoc_PlugBoleto ganchos(nullptr, TGerenciadorPlugBoleto{});
  const auto numero = [this](int titulo) {
    return Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " +
                  std::to_string(titulo));
  };
  const struct {
    const char* caso;
    std::function<void()> sorteia;
    int titulo;
    bool falha;
  } casos[] = {
      {"the hooks' draw", [&] { ganchos.gerarNossoNumero(90001); }, 90001, false},
      {"the hooks' draw of an unknown title", [&] { ganchos.gerarNossoNumero(999999); }, 999999, true},
      {"the slip form's draw", [&] { Seleciona({803}); form->GerarNossoNumero(); }, 82004, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string antes = numero(c.titulo);
    conexao->StartTransaction();
    Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = 'MARCA' WHERE SEQUENCIAL_TITULO_RECEBER = 82002");
    c.sorteia();
    ASSERT_TRUE(conexao->InTransaction());
    EXPECT_EQ(Scalar("SELECT NUMERO_TITULO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82002"), "MARCA");
    if (!c.falha) EXPECT_NE(numero(c.titulo), antes);
    conexao->Rollback();
    // the caller's rollback takes its change and the number drawn inside it
    EXPECT_EQ(Scalar("SELECT NUMERO_TITULO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82002"), "4001/2");
    EXPECT_EQ(numero(c.titulo), antes);
    // without a caller's transaction the draw commits its own
    if (c.falha) continue;
    c.sorteia();
    EXPECT_FALSE(conexao->InTransaction());
    const std::string sorteado = numero(c.titulo);
    EXPECT_NE(sorteado, antes);
    conexao->StartTransaction();
    conexao->Rollback();
    EXPECT_EQ(numero(c.titulo), sorteado);
  }
}
