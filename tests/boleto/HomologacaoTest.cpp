// The homologation guard: the reference key stored while an account is in homologation, the
// field-by-field comparison once it is approved, the divergences of one validation apart from any
// other's, and the generation refusing a slip whose approved parameters changed.
#include "BoletoFixture.h"

#include "db/Field.h"
#include "shell/Shell.h"
#include "boleto/U_Rel_DivergenciaHomologacao.h"
#include "boleto/U_ValidacaoHomologacaoBoleto.h"
#include "host/U_RotinasGlobais.h"
#include "rtl/Utf8.h"

namespace {

class HomologacaoTest : public BoletoTest {
 protected:
  // The Bradesco title 82005 (note 804, account and species 8204) selected and filled.
  void Valida() {
    // read anew, as each run of the direct print reads them
    form->Q_Observacao_Banco->Close();
    form->Q_AgenciaBoleto->Close();
    Seleciona({804});
    Preenche();
    ValidarHomologacaoBoleto(form);
  }
  // The plain key of the slip filled last.
  std::string ChavePlana() {
    return MontarChaveHomologacao(form->Q_Impressao_Boleto_Laser, form->Q_ParametrosFinanceiro, form->Q_Parametros,
                                  form->V_ObservacaoBoleto, form->V_PostoAgencia, form->V_DadosAgenciaBoleto);
  }
  std::string Chave() { return Scalar("SELECT CHAVE_BOLETO FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 8204"); }
  int Mostrou(const std::string& texto) const {
    int n = 0;
    for (const std::string& m : user->Messages()) n += m.find(texto) != std::string::npos;
    return n;
  }
  std::vector<std::string> Divergencias() {
    std::vector<std::string> linhas;
    auto c = session->Execute(
        "SELECT CAMPO_ALTERADO || '=' || VALOR_ANTIGO || '>' || VALOR_NOVO FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
        "WHERE SEQUENCIAL_TITULO_RECEBER = 82005 ORDER BY 1");
    while (c->Next()) linhas.push_back(c->Get(0).text);
    return linhas;
  }
  void Aprova() { Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 8204"); }
};

const char* const kAviso = "ATENÇÃO! Conta Corrente em Homologação!";

// The key's fields as the slip of 82005 has them, worked out from the demo rows.
TEST_F(HomologacaoTest, ChaveComOsCamposDoBoleto) {
  Seleciona({804});
  Preenche();
  const std::string chave = ChavePlana();
  const std::vector<std::string> campos = QuebraTexto(chave, "|");
  ASSERT_EQ(campos.size(), 58u);
  const std::pair<int, const char*> esperados[] = {
      {1, ""},  {9, "09"}, {10, "09"}, {11, "DM"}, {12, "BRADESCO COBRANÇA"}, {21, "12345"}, {22, "6"},
      {23, "4567890"}, {25, "8204"}, {26, "0012345"}, {27, "6"}, {29, "2"}, {31, "1"}, {33, "000"},
      {34, "B"}, {35, "5"}, {42, "0"},
      {43, "Referente à NF <numero nota>.<valor abatimento>. <dias protesto>. Desconto de <percentual desconto>% até <data desconto>."},
      {44, ""}, {45, ""}, {46, ""}, {47, "1234"}, {48, "5"}, {49, ""}, {52, ""}, {53, "1"}, {54, "1"}, {55, "999999"},
      {58, "0"}};
  for (const auto& [posicao, valor] : esperados) EXPECT_EQ(campos[posicao - 1], valor) << posicao;
  EXPECT_EQ(CamposChaveHomologacao()[42], "Observação");
  EXPECT_EQ(CamposChaveHomologacao()[44], "Conta Correspondente");
  EXPECT_EQ(CamposChaveHomologacao()[50], "Conta Correspondente");
}

// In homologation: every slip stores the reference anew, with a history row and the warning.
TEST_F(HomologacaoTest, EmHomologacaoGuardaAReferenciaACadaBoleto) {
  Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = NULL WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  Valida();
  const std::string primeira = Chave();
  Valida();
  const std::string segunda = Chave();
  EXPECT_NE(primeira, segunda);  // the scrambler starts each text with a random byte
  const std::string plana = ChavePlana();
  EXPECT_EQ(CriptografaTexto("D", segunda, ""), plana);
  EXPECT_EQ(Scalar("SELECT HOMOLOGADO || '|' || VERSAO_CHAVE_BOLETO || '|' || USUARIO_CHAVE_BOLETO FROM NORVA_FIN.HOMOLOGACAO_BOLETO "
                   "WHERE ID_HOMOLOGACAO_BOLETO = 8204"),
            "0|1|NORVA");
  EXPECT_EQ(Scalar("SELECT COUNT(*) || '|' || MAX(TIPO) || '|' || MAX(SEQUENCIAL_TITULO_RECEBER) FROM NORVA_FIN.HISTORICO_HOMOLOGACAO "
                   "WHERE SEQUENCIAL_CONTA_CORRENTE = 8204 AND ID_ESPECIE_COBRANCA = 8204"),
            "2|B|82005");
  EXPECT_EQ(Mostrou(kAviso), 2);
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
}

TEST_F(HomologacaoTest, ContaSemHomologacaoNaoEGuardada) {
  Exec("DELETE FROM NORVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  Valida();
  EXPECT_EQ(Mostrou(kAviso), 0);
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.HISTORICO_HOMOLOGACAO"), "0");
}

// Approved: the reference stays; unchanged parameters pass, a changed one is recorded with both
// values, a change of line breaks is none, a "|" in the observation changes the number of fields.
TEST_F(HomologacaoTest, AprovadaComparaCampoACampo) {
  Valida();
  Aprova();
  const std::string referencia = Chave();
  Valida();
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_EQ(Chave(), referencia);

  Exec("UPDATE NORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 7 WHERE CODIGO_BANCO = '237'");
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOME = 'BRADESCO COBRANÇA 2' WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  Valida();
  EXPECT_TRUE(ExisteDivergenciaHomologacao());
  EXPECT_EQ(Divergencias(), (std::vector<std::string>{"Dias Protesto=5>7", "Nome Cedente=BRADESCO COBRANÇA>BRADESCO COBRANÇA 2"}));

  Exec("UPDATE NORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 5 WHERE CODIGO_BANCO = '237'");
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOME = 'BRADESCO COBRANÇA', OBSERVACAO_BOLETO = REPLACE(OBSERVACAO_BOLETO, '. ', '.' || CHR(13) || CHR(10) || ' ') "
       "WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  Valida();
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_TRUE(Divergencias().empty());

  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = OBSERVACAO_BOLETO || ' | ' WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  Valida();
  EXPECT_EQ(Divergencias(), (std::vector<std::string>{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE=57>58"}));
  EXPECT_EQ(Mostrou("Houve Alteração na quantidade de registro que compõem a chave de homologação!"), 1);
}

// A reference stored before the key went byte by byte (one character a code, "Ç" as 0xC7) still
// compares equal to the same parameters.
TEST_F(HomologacaoTest, ReferenciaAntigaAindaConfere) {
  Seleciona({804});
  Preenche();
  const std::string plana = ChavePlana();
  std::string latin1;  // the codes of the characters, one byte each
  for (size_t i = 0; i < plana.size();) {
    const char32_t c = rtl::detail::Decode(plana, i);
    ASSERT_LT(c, 256u);
    latin1 += static_cast<char>(c);
  }
  ASSERT_NE(latin1.find('\xC7'), std::string::npos);  // "COBRANÇA"
  Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1, VERSAO_CHAVE_BOLETO = 1, CHAVE_BOLETO = '" +
       CriptografaTexto("E", latin1, "") + "' WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  Valida();
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_TRUE(Divergencias().empty());
}

TEST_F(HomologacaoTest, AprovadaSemChaveOuNoutraVersao) {
  Aprova();
  Valida();
  EXPECT_EQ(Divergencias(), (std::vector<std::string>{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE=-1>57"}));
  // layout 2: no key is built nor compared
  Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET VERSAO_CHAVE_BOLETO = 2 WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  Valida();
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_TRUE(Divergencias().empty());
}

// A validation removes and counts only its own divergences: another title's, as another
// workstation's validation left them, stay.
TEST_F(HomologacaoTest, DivergenciasDeOutraValidacaoFicam) {
  Exec("INSERT INTO NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
       "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (8201, 8201, 82001, 'Carteira', '17', '18')");
  Valida();
  EXPECT_FALSE(ExisteDivergenciaHomologacao());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82001"), "1");
}

// A second clerk validating the same title at the same moment, in a session of their own: each
// finds, reports and clears only the divergences of their own validation.
TEST_F(HomologacaoTest, DivergenciasDeOutroEscrivaoFicamDeFora) {
  Valida();
  Aprova();
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOME = 'OUTRO CEDENTE' WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  auto outra = oracle::OpenSession(banco);
  const auto conta = [&](const std::string& filtro) {
    auto c = outra->Execute("SELECT COUNT(*) FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE " + filtro);
    c->Next();
    return c->Get(0).text;
  };
  outra->Execute("INSERT INTO NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                 "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, ID_VALIDACAO) "
                 "VALUES (8204, 8204, 82005, 'Carteira Boleto', '09', '06', 999)");
  Valida();
  EXPECT_TRUE(ExisteDivergenciaHomologacao());
  const double primeira = EscopoDivergenciaHomologacao().IdValidacao;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE ID_VALIDACAO = " +
                   std::to_string(static_cast<long>(primeira)) + " AND CAMPO_ALTERADO = 'Nome Cedente'"), "1");
  // the report reads this validation's rows only
  TF_Rel_DivergenciaHomologacao* rel = TCustomForm::Create<TF_Rel_DivergenciaHomologacao>(Application);
  TQuery* q = rel->Q_DivergenciaHomologacaoBoleto;
  q->ParamByName("SEQUENCIAL_CONTA_CORRENTE")->SetAsFloat(8204);
  q->ParamByName("ID_ESPECIE_COBRANCA")->SetAsFloat(8204);
  q->ParamByName("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(82005);
  q->ParamByName("ID_VALIDACAO")->SetAsFloat(primeira);
  q->Open();
  for (; !q->Eof(); q->Next()) EXPECT_NE(q->FieldByName("CAMPO_ALTERADO")->AsString(), "Carteira Boleto");
  delete rel;
  // the next validation clears the clerk's previous rows, never the other's
  Valida();
  EXPECT_NE(EscopoDivergenciaHomologacao().IdValidacao, primeira);
  EXPECT_EQ(conta("ID_VALIDACAO = " + std::to_string(static_cast<long>(primeira))), "0");
  EXPECT_EQ(conta("ID_VALIDACAO = 999"), "1");
}

// The generation refuses the slip of a changed approved account with the error and the report,
// and makes, stores and prints the others.
TEST_F(HomologacaoTest, GeracaoRecusaBoletoDivergente) {
  Valida();
  Aprova();
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOME = 'OUTRO CEDENTE' WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  setenv("TMPDIR", dir.c_str(), 1);
  form->Empresa = 1;
  form->SetEnviaBoletoApenasSeNaoExistir(1);
  LimpaClausulaIn(9);
  for (int n : {802, 804}) InsereClausulaIn(9, Variant(n));
  user->Queue("click F_Preview.B_Imprime");
  user->Queue("close F_Preview");
  const bool certo = form->GerenciarGeracaoBoleto(opEnviar, false, false);
  unsetenv("TMPDIR");
  EXPECT_FALSE(certo);
  EXPECT_EQ(Mostrou("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"), 1);
  EXPECT_TRUE(form->VDivergenciaHomologacao);
  EXPECT_EQ(Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER, ',') WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER)"
                   " FROM NORVA_FIN.TITULO_RECEBER_BOLETO"),
            "82003");
  const auto trabalhos = shell::ReadRecordFile((dir / "shell.log").string());
  // the report printed from its preview, then the merged file with the Santander slip alone
  ASSERT_EQ(trabalhos.size(), 2u);
  const std::string relatorio = Saida("pdftotext -layout '" + trabalhos[0].file + "' - 2>/dev/null");
  for (const char* s : {"Divergências Homologação Boleto", "Nome Cedente", "BRADESCO COBRANÇA", "OUTRO CEDENTE",
                        "237 - ", "1234 - CURITIBA XV", "0012345-6 - OUTRO CEDENTE", "8204 - COBRANÇA 237",
                        "VENDRALI Software", "NORVA"})
    EXPECT_NE(relatorio.find(s), std::string::npos) << s << "\n" << relatorio;
  const std::string boletos = Saida("pdftotext -layout '" + trabalhos[1].file + "' - 2>/dev/null");
  EXPECT_NE(boletos.find("4002-1"), std::string::npos) << boletos;
  EXPECT_EQ(boletos.find("4004-1"), std::string::npos) << boletos;
}

}  // namespace
