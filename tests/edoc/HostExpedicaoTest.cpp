// What a load's send queues, as a person sees it: norva-host with the test build of the module opens
// the manager on the demo load 940 (25 typed invoices of carrier 9401, eight customers that take an
// expedition file), a script presses Envia or Reenvia Email, and the queue is read back from the
// database the host left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostGerenciador.h"
#include "oracle/Database.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

class HostExpedicao : public ::testing::Test, protected HostGerenciador {
 protected:
  void SetUp() override {
    Inicia("expedicao-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { Termina(); }
  std::string Gerencia(const std::string& passos) {
    return RodaGerenciador(dir, "romaneio:940", passos + "lines F_eDoc.RichProgresso\nclose F_eDoc\n");
  }
  // One text per row of `sql` (its first column), read from the host's database file.
  std::vector<std::string> Linhas(const std::string& sql) {
    auto s = oracle::OpenSession(BancoDoHost(dir));
    auto c = s->Execute(sql);
    std::vector<std::string> r;
    while (c->Next()) r.push_back(c->Get(0).text);
    return r;
  }
  static bool Tem(const std::string& out, const std::string& linha) { return out.find(linha) != std::string::npos; }
};

TEST_F(HostExpedicao, TheSendQueuesTheCarriersSummaryInBlocksOfTenAndEachCustomersFile) {
  const std::string out = Gerencia("click F_eDoc.btnEnvia\n");
  EXPECT_EQ(Linhas("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL BETWEEN 9401 AND 9425 AND SITUACAO <> 'A'"),
            std::vector<std::string>{})
      << out;
  for (const char* linha : {"clBlack: Enviando e-mail para Transportadora ...",
                            "clBlack: E-mail do Romaneio (940) enviado para Transportadora (9401).",
                            "clBlack: Envio de email para Transportadora finalizado.",
                            "clBlack: Configurando Layout Da Expedição para envio de email...",
                            "clBlack: Carregando parâmetros...",
                            "clRed+bold: Arquivo Expedição não enviado porque o Layout 9407 parametrizado nas Preferências do "
                            "Cliente 9457 não está Ativo.",
                            "clRed+bold: Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por "
                            "Leitora para envio do Arquivo por E-mail!"})
    EXPECT_TRUE(Tem(out, linha)) << linha << "\n" << out;
  // the last note (customer 302) takes no file: the closing line is not written
  EXPECT_FALSE(Tem(out, "Envio de email com o Layout da Expedição finalizado.")) << out;

  // the carrier: 25 invoices in three messages of 10, 10 and 5, each tied to the first invoice of
  // its block, the first two ending in CONTINUE...
  const std::vector<std::string> transportadora = Linhas(
      "SELECT CHAVE || '|' || ID_PROCESSO_NOTIFICACAO || '|' || TIPO || '|' || ENVIADO || '|' || TABELA || '|' ||\n"
      "       CODIGO_EMPRESA || '|' || REMETENTE || '|' || ASSUNTO || '|' || TO_CHAR(DATA_CRIACAO, 'HH24:MI:SS') || '|' ||\n"
      "       (LENGTH(MENSAGEM) - LENGTH(REPLACE(MENSAGEM, 'Chave de Acesso:', ''))) / 16 || '|' ||\n"
      "       SUBSTR(MENSAGEM, -11)\n"
      "  FROM NORVA.NOTIFICACAO WHERE DESTINATARIO = 'cargas@serraverde.com.br' ORDER BY ID_NOTIFICACAO");
  const std::string comum = "|7|E|0|NORVA_NFE.NOTA_FISCAL|1|faturamento@serraazul.com.br|Romaneio 940 - placa SAZ9A40|00:00:00|";
  EXPECT_EQ(transportadora, (std::vector<std::string>{"9401" + comum + "10|CONTINUE...", "9411" + comum + "10|CONTINUE...",
                                                      "9421" + comum + "5|$ 10400\r\n\r\n"}));
  const std::vector<std::string> primeira =
      Linhas("SELECT MENSAGEM FROM NORVA.NOTIFICACAO WHERE CHAVE = '9401' AND DESTINATARIO = 'cargas@serraverde.com.br'");
  ASSERT_EQ(primeira.size(), 1u);
  const std::string inicio =
      "Prezados TRANSPORTES SERRA VERDE LTDA,\r\n\r\nseguem as notas do romaneio 940 (placa SAZ9A40) da "
      "TRANSPORTES SERRA AZUL LTDA:\r\n\r\n     Pedido: 9401\r\n     Nota: 9401\r\n     Data: ";
  EXPECT_EQ(primeira[0].substr(0, inicio.size()), inicio);

  // the customers' files: one message per billing address, each with its file; none for the
  // inactive layout (9407) and for the note without boxes (9408)
  const std::string fila = Sql(
      "SELECT 'F' || N.CHAVE || '|' || N.DESTINATARIO || '|' || N.REMETENTE || '|' || N.ASSUNTO || '|' || A.NOME_ARQUIVO LINHA\n"
      "  FROM NORVA.NOTIFICACAO N, NORVA.NOTIFICACAO_ANEXO A\n"
      " WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO ORDER BY N.ID_NOTIFICACAO;\n");
  size_t em = 0;
  for (const char* linha :
       {"F9401|expedicao@laranjeiras.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9401|"
        "EXPEDICAO_NF9401.txt",
        "F9401|recebimento@laranjeiras.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9401|"
        "EXPEDICAO_NF9401.txt",
        "F9402|compras@boavista.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9402|"
        "EXPEDICAO_NF9402.txt",
        "F9403|compras@pinhais.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9403|"
        "EXPEDICAO_NF9403.txt",
        "F9404|compras@guaira.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9404|"
        "EXPEDICAO_NF9404.txt",
        "F9405|compras@altodaxv.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9405|"
        "EXPEDICAO_NF9405.csv",
        "F9406|compras@santafelicidade.com.br|expedicao@serraazul.com.br|Arquivo de expedição do pedido PV-9406|"
        "EXPEDICAO_NF9406.json",
        "7 rows selected."}) {
    const size_t achou = fila.find(linha, em);
    EXPECT_NE(achou, std::string::npos) << linha << "\n" << fila;
    if (achou != std::string::npos) em = achou;
  }
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM NORVA.NOTIFICACAO")[0], "10");
  // the fixed-width file: 3 + 9 + 10 + 6 + 35 + 8 + 8 = 79 characters a line, one byte each
  const std::string fixo = "EXP000009401000094010"
                           "11001  TRASEIRO BOVINO RESFRIADO CX 20KG  0020,15020261202\r\n"
                           "EXP000009401000094010"
                           "21002  DIANTEIRO BOVINO RESFRIADO CX 20KG 0020,20020261203\r\n";
  EXPECT_EQ(Linhas("SELECT A.ANEXO FROM NORVA.NOTIFICACAO_ANEXO A, NORVA.NOTIFICACAO N\n"
                   " WHERE N.ID_NOTIFICACAO = A.ID_NOTIFICACAO AND N.CHAVE = '9401' ORDER BY A.ID_NOTIFICACAO_ANEXO"),
            (std::vector<std::string>{fixo, fixo}));
}

TEST_F(HostExpedicao, WithoutTheCompanysTemplateNothingIsQueuedForTheCustomers) {
  Sql("UPDATE NORVA_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = NULL;\nCOMMIT;\n");
  const std::string out = Gerencia("click F_eDoc.btnEnvia\n");
  EXPECT_TRUE(Tem(out, "clRed+bold: Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                       "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!"))
      << out;
  EXPECT_EQ(Linhas("SELECT DISTINCT DESTINATARIO FROM NORVA.NOTIFICACAO"),
            std::vector<std::string>{"cargas@serraverde.com.br"});
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM NORVA.NOTIFICACAO_ANEXO")[0], "0");
}

TEST_F(HostExpedicao, ReenviaEmailOnTheLoadTabQueuesTheLoadsMessagesAgain) {
  Gerencia("click F_eDoc.btnEnvia\n");
  ASSERT_EQ(Linhas("SELECT COUNT(*) FROM NORVA.NOTIFICACAO")[0], "10");
  // two authorised invoices ticked: the carrier hears of the whole load again, the two customers
  // get their files again
  const std::string out =
      Gerencia("tick F_eDoc.DBTVRomaneio 0\ntick F_eDoc.DBTVRomaneio 1\nanswer Yes\nclick F_eDoc.btnReenvia\n");
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/email").size(), 3u) << out;
  EXPECT_TRUE(Tem(out, "clBlack: E-mail do Romaneio (940) enviado para Transportadora (9401).")) << out;
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM NORVA.NOTIFICACAO WHERE DESTINATARIO = 'cargas@serraverde.com.br'")[0], "6");
  EXPECT_EQ(Linhas("SELECT N.CHAVE FROM NORVA.NOTIFICACAO N, NORVA.NOTIFICACAO_ANEXO A\n"
                   " WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO AND N.ID_NOTIFICACAO > 10 ORDER BY N.ID_NOTIFICACAO"),
            (std::vector<std::string>{"9401", "9401", "9402"}));
}

}  // namespace

#endif
