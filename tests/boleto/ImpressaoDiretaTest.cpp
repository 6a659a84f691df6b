// The direct print loop: one print job a title in invoice order, without approval or homologation,
// the COM slip component, and the trade bill of an invoice and of a title tied to its order.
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

// The direct print checks neither approval nor homologation: a title waiting for approval, an
// account not homologated for its species and an approved account whose key was never stored all
// print, and nothing of the guard is written or shown.
TEST_F(ImpressaoDiretaTest, SemAprovacaoNemHomologacao) {
  Exec("DELETE FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_ESPECIE_COBRANCA = 8202");
  Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  const char* const homologacao =
      "SELECT LISTAGG(ID_HOMOLOGACAO_BOLETO || ':' || HOMOLOGADO || ':' || NVL2(CHAVE_BOLETO, 'chave', '-') || ':' ||"
      " NVL2(DATA_CHAVE_BOLETO, 'data', '-'), ',') WITHIN GROUP (ORDER BY ID_HOMOLOGACAO_BOLETO) FROM NORVA_FIN.HOMOLOGACAO_BOLETO";
  const std::string antes = Scalar(homologacao);
  Notas({802, 804, 805});
  form->B_ImpressaoLaserClick(nullptr);
  // 82003 (4002), 82005 (4004), then 82006 and 82012 of 4005, the second waiting for approval
  const auto trabalhos = Trabalhos();
  ASSERT_EQ(trabalhos.size(), 4u);
  const char* marcas[] = {"4002-1", "4004-1", "15/01/2027", "15/02/2027"};
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(Texto(trabalhos[i].file).find(marcas[i]), std::string::npos) << i;
  EXPECT_NE(Texto(trabalhos[3].file).find("350,00"), std::string::npos);
  EXPECT_NE(Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82012"), "");
  EXPECT_EQ(Scalar(homologacao), antes);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.HISTORICO_HOMOLOGACAO"), "0");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"), "0");
  for (const char* m : {"não autorizada", "homologada", "Homologação", "Chave inválida"}) EXPECT_FALSE(Mostrou(m)) << m;
  EXPECT_FALSE(form->VDivergenciaHomologacao);
}

// An account that uses the COM slip component: its slip goes to the component and the loop ends
// there.
TEST_F(ImpressaoDiretaTest, ComponenteCOMTerminaOLaco) {
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 8202");
  Exec("UPDATE NORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\CobreBemX' WHERE CODIGO_EMPRESA = 1");
  const size_t impressos = CobreBemXImpressos().size();
  Notas({802, 803, 804});
  EXPECT_THROW(form->B_ImpressaoLaserClick(nullptr), EAbort);
  ASSERT_EQ(CobreBemXImpressos().size(), impressos + 1);
  const TCobreBemXContaCorrente& c = CobreBemXImpressos().back();
  EXPECT_EQ(c.CodigoBanco(), "033");
  ASSERT_EQ(c.DocumentosCobranca.Count(), 1);
  EXPECT_EQ(c.DocumentosCobranca.Items(0).NossoNumero, "1201");
  // the first title went to the component: the others are neither numbered nor printed here
  EXPECT_EQ(Scalar("SELECT COUNT(NUMERO_TITULO_BANCO) FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (82004, 82005)"), "0");
  for (const auto& t : Trabalhos()) {
    const std::string texto = Texto(t.file);
    EXPECT_EQ(texto.find("4003-1"), std::string::npos);
    EXPECT_EQ(texto.find("4004-1"), std::string::npos);
  }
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
