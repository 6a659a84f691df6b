// The direct print loop: one print job a title in invoice order, the checks of the generation,
// and the trade bill of an invoice and of a title tied to its order.
#include "BoletoFixture.h"

#include "db/Field.h"
#include "shell/Shell.h"
#include "host/U_RotinasGlobais.h"

namespace {

class ImpressaoDiretaTest : public BoletoTest {
 protected:
  void Notas(std::initializer_list<int> notas) {
    LimpaClausulaIn(9);
    for (int n : notas) InsereClausulaIn(9, Variant(n));
  }
  std::vector<shell::Request> Trabalhos() { return shell::ReadRecordFile((dir / "shell.log").string()); }
  std::string Texto(const std::string& pdf) { return Saida("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }
  bool Mostrou(const std::string& texto) const {
    for (const std::string& m : user->Messages())
      if (m.find(texto) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ImpressaoDiretaTest, UmTrabalhoPorTituloNaOrdemDasNotas) {
  Notas({804, 802, 803});
  form->B_ImpressaoLaserClick(nullptr);
  const auto trabalhos = Trabalhos();
  ASSERT_EQ(trabalhos.size(), 3u);
  const char* sacados[] = {"PORTO SECO", "COOPERATIVA", "PORTO SECO"};
  const char* documentos[] = {"4002-1", "4003-1", "4004-1"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(trabalhos[i].verb, "print");
    const std::string texto = Texto(trabalhos[i].file);
    EXPECT_NE(texto.find(documentos[i]), std::string::npos) << texto;
    EXPECT_NE(texto.find(sacados[i]), std::string::npos) << texto;
  }
  // each slip drew its number: 033 per bank, 104 and 237 per account
  EXPECT_EQ(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82003"), "1201");
  EXPECT_EQ(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82004"), "96");
  EXPECT_EQ(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82005"), "1001");
  // account 8203 reached its early warning (96 + 10 >= 100): the form showed and was closed
  EXPECT_TRUE(user->Pending() == false);
}

// The direct print makes the checks of the generation: an unapproved title stops the run, an
// account not homologated for the species is skipped with the warning.
TEST_F(ImpressaoDiretaTest, RecusaTituloNaoAprovadoEContaNaoHomologada) {
  Notas({805});
  EXPECT_THROW(form->B_ImpressaoLaserClick(nullptr), EAbort);
  EXPECT_TRUE(Mostrou("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
  // the approved title before it was printed
  EXPECT_EQ(Trabalhos().size(), 1u);

  Exec("DELETE FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_ESPECIE_COBRANCA = 8202");
  Notas({802, 806});
  form->B_ImpressaoLaserClick(nullptr);
  EXPECT_TRUE(Mostrou("ATENÇÃO: Não está homologada a impressão de boleto para a conta 13000123-4, espécie de cobrança 08202"));
  EXPECT_EQ(Trabalhos().size(), 2u);
  EXPECT_EQ(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82003"), "");
}

TEST_F(ImpressaoDiretaTest, SemTitulosOuSemBanco) {
  Notas({999});
  EXPECT_THROW(form->B_ImpressaoLaserClick(nullptr), EAbort);
  EXPECT_TRUE(Mostrou("Não há boletos a serem impressos!"));
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 82003");
  Notas({802});
  EXPECT_THROW(form->B_ImpressaoLaserClick(nullptr), EAbort);
  EXPECT_TRUE(Mostrou("O título referente a nota 4002 não esta relacionado a nenhum banco!"));
  EXPECT_TRUE(Trabalhos().empty());
}

TEST_F(ImpressaoDiretaTest, DuplicataDaNotaEDoPedido) {
  LimpaClausulaIn(8);
  InsereClausulaIn(8, Variant(802));
  form->Q_Duplicata->Open();
  ASSERT_EQ(form->Q_Duplicata->RecordCount(), 2);
  // PORTO SECO, invoice 4002: the title of the invoice and the one tied to order 8002
  form->Q_Duplicata->First();
  EXPECT_EQ(form->Q_Duplicata->FieldByName("NUMERO_DUPLICATA")->AsString(), "4002/1");
  EXPECT_EQ(form->Q_Duplicata->FieldByName("VALOR_DUPLICATA")->DisplayText(), "2.480,90");
  EXPECT_EQ(form->Q_Duplicata->FieldByName("VALOR_EXTENSO")->AsString(),
            "**dois mil, quatrocentos e oitenta reais e noventa centavos**");
  EXPECT_EQ(form->Q_Duplicata->FieldByName("CNPJ")->AsString(), "98.765.432/0001-98");
  form->Q_Duplicata->Next();
  EXPECT_EQ(form->Q_Duplicata->FieldByName("NUMERO_DUPLICATA")->AsString(), "PV-8002");
  EXPECT_EQ(form->Q_Duplicata->FieldByName("VALOR_DUPLICATA")->DisplayText(), "10.400,00");
  EXPECT_EQ(form->Q_Duplicata->FieldByName("VALOR_EXTENSO")->AsString(), "**dez mil e quatrocentos reais**");
  form->ppRpDuplicata->DeviceType = dtPrinter;
  form->ppRpDuplicata->Print();
  const auto trabalhos = Trabalhos();
  ASSERT_EQ(trabalhos.size(), 1u);
  const std::string texto = Texto(trabalhos[0].file);
  EXPECT_NE(Saida("pdfinfo '" + trabalhos[0].file + "'").find(" 2\n"), std::string::npos);
  for (const char* s : {"DUPLICATA", "1ª Via", "2ª Via", "**dez mil e quatrocentos reais**",
                        "Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL", "TRANSPORTES SERRA AZUL LTDA",
                        "Insc. CNPJ: 44.555.666/0001-81"})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
}

}  // namespace
