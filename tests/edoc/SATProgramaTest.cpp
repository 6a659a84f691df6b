// The point-of-sale program norva-pdv issuing coupon 1001 as a CF-e through the Manager stand-in
// in its SAT mode (its own port, ";" between fields), with norva-sql showing what landed: the send
// whose answer was lost and the resend that issues no second CF-e, the consultation, both print
// forms, and the cancellation refused by the device, refused after the cash closing, accepted.
#if defined(NORVA_PDV_PROGRAM) && defined(NORVA_SQL_PROGRAM)

#include <cstdio>
#include <fstream>
#include <regex>

#include "EdocFixture.h"
#include "TextoPdf.h"

namespace {

// a command's output, its errors included
std::string Roda(const std::string& comando) { return texto_pdf::Saida(comando + " 2>&1"); }

class SATProgramaTest : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    manager_edoc::Options o;
    o.sat = true;
    o.delimiter = ";";
    o.accounts.push_back({kCnpjEmpresa1, "SERRAAZUL", "norva", kSenhaDemo, ";", "2", ""});
    sat = std::make_unique<manager_edoc::ManagerServer>(o);
    Exec("UPDATE NORVA_PDV.PDV SET SAT_PORTA = '" + std::to_string(sat->start()) + "' WHERE SEQUENCIAL_PDV = 1");
  }
  void TearDown() override {
    if (sat) sat->stop();
    EdocTest::TearDown();
  }
  std::string Pdv(const std::string& comandos, const std::string& ambiente = "") {
    const auto roteiro = dir / "pdv.txt";
    std::ofstream(roteiro) << "parametros 1 1\n" << comandos;
    return Roda(ambiente + std::string(NORVA_PDV_PROGRAM) + " --db '" + banco + "' --script " +
                roteiro.string());
  }
  std::string Sql(const std::string& sql) {
    return Roda(std::string(NORVA_SQL_PROGRAM) + " --db '" + banco + "' -c \"" + sql + "\"");
  }
  void Regra(manager_edoc::Action acao, const std::string& operacao, int cstat = 0) {
    manager_edoc::Scenario s;
    s.action = acao;
    s.cnpj = kCnpjEmpresa1;
    s.operacao = operacao;
    s.cstat = cstat;
    s.text = "Erro " + std::to_string(cstat);
    sat->add_scenario(s);
  }
  int Pedidos(const std::string& trecho) {
    int n = 0;
    for (const auto& r : sat->requests()) n += r.target.find(trecho) != std::string::npos;
    return n;
  }
  std::unique_ptr<manager_edoc::ManagerServer> sat;
};

}  // namespace

TEST_F(SATProgramaTest, EnviaReenviaConsultaImprimeECancela) {
  Regra(manager_edoc::Action::DropAfter, "envia");
  std::string saida = Pdv("sat-envia 1001\nsat-reenvia 1001\nsat-consulta 1001\n");
  EXPECT_NE(saida.find("LOG    Início do Envio da CFe ao SAT"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT situacao= "), std::string::npos) << saida;
  EXPECT_NE(saida.find("> sat-reenvia 1001\nLOG    Atualização realizada!\nLOG    Autorizado o uso da CFe pelo SAT.\n"
                       "RESULT true"),
            std::string::npos)
      << saida;
  EXPECT_EQ(Pedidos("/nfce/envia"), 1) << "one sale, one CF-e";

  const std::string tx2 = Sql("SELECT INSTR(TXT2, 'IdIntegracao=1001') || ';' || INSTR(TXT2, 'SALVAR') || ';' || "
                              "INSTR(LOG_OPERACAO_VENDA, 'Atualiza') T FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  // the text is kept although the send's answer was lost
  EXPECT_TRUE(std::regex_search(tx2, std::regex("\\n14;[1-9]\\d*;[1-9]\\d*\\s"))) << tx2;
  const std::string linha = Sql("SELECT SITUACAO || ' ' || CHAVE_ACESSO || ' ' || SERIE_NFE FROM NORVA_PDV.CUPOM "
                                "WHERE ID_CUPOM = 1001");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(linha, m, std::regex("A (35\\d{4}44555666000181(59)\\d{22}) 1")))
      << linha;
  const std::string chave = m[1];
  // the check digit by hand: weights 2..9 from the right, 11 minus the rest (0 for a rest of 0 or 1)
  int soma = 0;
  for (int i = 0; i < 43; ++i) soma += (chave[42 - i] - '0') * (2 + i % 8);
  EXPECT_EQ(chave[43] - '0', soma % 11 < 2 ? 0 : 11 - soma % 11);
  EXPECT_NE(saida.find("RESULT situacao=A chave=" + chave), std::string::npos) << saida;

  // printed by the Manager on the terminal's printer, then as the PDF it hands out
  saida = Pdv("sat-imprime 1 " + chave + "\n");
  EXPECT_NE(saida.find("RESULT OK;Documento enviado para a impressora PDF"), std::string::npos) << saida;
  Exec("UPDATE NORVA_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 1");
  const std::string registro = (dir / "shell.log").string();
  saida = Pdv("sat-imprime 1 " + chave + "\n", "NORVA_SHELL_RECORD=" + registro + " ");
  EXPECT_NE(saida.find("/ManagerAPIWeb/arquivos/"), std::string::npos) << saida;
  std::ifstream in(registro);
  const std::string gravado((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(gravado.find(chave + ".pdf"), std::string::npos) << gravado;

  // refused by the device with its code: the coupon stays authorised
  Regra(manager_edoc::Action::Reject, "", 7007);
  saida = Pdv("sat-cancela 1001 GERENTE Cliente desistiu da compra\n");
  EXPECT_NE(saida.find("Problema ao Cancelar CFe pelo SAT."), std::string::npos) << saida;
  EXPECT_NE(saida.find("7007: ;"), std::string::npos) << saida;
  EXPECT_NE(Sql("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001").find("A"), std::string::npos);

  // after the cash closing: the error box, nothing sent
  Exec("INSERT INTO NORVA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO, USUARIO) "
       "VALUES (9001, 1, SYSDATE + 1, 'GERENTE')");
  const int antes = Pedidos("/nfce/cancela");
  saida = Pdv("sat-cancela 1001 GERENTE Cliente desistiu da compra\n");
  EXPECT_NE(saida.find("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado."),
            std::string::npos)
      << saida;
  EXPECT_NE(saida.find("RESULT (interrompido)"), std::string::npos) << saida;
  EXPECT_EQ(Pedidos("/nfce/cancela"), antes);
  Exec("DELETE FROM NORVA_PDV.FECHAMENTO WHERE ID_FECHAMENTO = 9001");

  saida = Pdv("sat-cancela 1001 GERENTE Cliente desistiu da compra\nsat-consulta 1001\n");
  EXPECT_NE(saida.find("LOG       Evento Registrado e Vinculado a CFe!"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT situacao=C chave=" + chave), std::string::npos) << saida;
  EXPECT_NE(Sql("SELECT SITUACAO || ';' || CANCELAMENTO_MOTIVO || ';' || CANCELAMENTO_USER FROM NORVA_PDV.CUPOM "
                "WHERE ID_CUPOM = 1001")
                .find("C;Cliente desistiu da compra;GERENTE"),
            std::string::npos);
}

#endif
