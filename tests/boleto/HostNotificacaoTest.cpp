// The notification composer through the host program: the test build's entry opens it over demo
// entities, the scripted user ticks, writes, picks, attaches and sends, and norva-sql reads the
// queue and the entities' addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/mdfe/HostRun.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

// Drives the notification composer through one scripted run of the host program and checks it from
// two sides: the text the program printed and the rows it left in the database. The fixture gives
// the test a temporary folder that holds the demo database and the files to attach, and removes it
// at the end. The files are written first because their full paths become part of the script, and
// the SQL runs only after the program has returned.
class HostNotificacaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = PastaTemporaria("norva-notificacao-host");
    RodaHost(host, "close F_MDFe\n");  // makes the demo database
  }
  void TearDown() override { std::filesystem::remove_all(host); }
  // Takes the folder apart from the name so that two files can share a name. The stream is a
  // temporary that closes at the end of its statement, so the bytes are on disk before the path is
  // handed out.
  std::string Arquivo(const std::string& pasta, const std::string& nome, const std::string& bytes) {
    std::filesystem::create_directories(host / pasta);
    const auto caminho = host / pasta / nome;
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho.string();
  }
  std::filesystem::path host;
};

// Process 1 (financial) over 301, 302 and 101: 101 has no financial address and is unticked; 302
// gets an address typed and one picked from its others; the text comes from the process's
// template after a line typed; the same file name from a second folder is refused.
TEST_F(HostNotificacaoTest, CompoeEEnfileira) {
  // The lengths tell the two files of the same name apart: this one has 16 bytes and the next has
  // 14, so the "A301|extrato.pdf|16" expected below also shows which of them was kept.
  const std::string extrato = Arquivo("a", "extrato.pdf", "%PDF-1.4 extrato");
  const std::string outro = Arquivo("b", "extrato.pdf", "%PDF-1.4 outro");
  const std::string nota = Arquivo("a", "nota.xml", "<nfe/>");
  // Grid rows count from 0 in the order of the entities given, so row 2 is 101 and row 1 is 302.
  // Each "answer" line stands before the click that opens its dialog, and the last one confirms
  // the sending.
  const std::string out = RodaGerenciador(host, "notificacao:1,301,302,101",
      "grid F_Notify.cxGridDestinatario\n"
      "tick F_Notify.cxGridDestinatario 2\n"
      "cell F_Notify.cxGridDestinatario 1 e-mail contas@portosecoitajai.com.br;Diretoria@PortoSecoItajai.com.br\n"
      "click F_Notify.btnEmailDestinatario\n"
      "grid F_PesquisaGlobal2.DBGrid1\n"
      "click F_PesquisaGlobal2.B_OK\n"
      "choose F_Notify.cmbRemetente cobranca@serraazul.com.br\n"
      "type F_Notify.meMensagens Bom dia,\n"
      "click F_Notify.btnLocalizarAssunto\n"
      "click F_PesquisaGlobal2.B_OK\n"
      "type F_Notify.edtAssunto Aviso a <cliente_razao_social>\n"
      "answer OK " + extrato + "\n"
      "click F_Notify.btnAnexarArquivo\n"
      "answer OK " + outro + "\n"
      "click F_Notify.btnAnexarArquivo\n"
      "answer OK " + nota + "\n"
      "click F_Notify.btnAnexarArquivo\n"
      "answer Yes\n"
      "click F_Notify.btnEnviar\n");
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_NE(out.find("financeiro@coopcamposgerais.com.br"), std::string::npos) << out;
  EXPECT_NE(out.find("nfe@cooperativa-recebedora.com.br\tFaturamento"), std::string::npos) << out;
  EXPECT_NE(out.find("ATENÇÃO: O Arquivo \" extrato.pdf\" já foi anexado. Por favor verifique."), std::string::npos) << out;
  EXPECT_NE(out.find("Notificações Geradas com Sucesso!"), std::string::npos) << out;

  // A letter in front of each row (N, A, E) tells the three queries apart in one output. The
  // message loses its CR and shows LF as "/", so that a text of several lines stays on one line.
  const std::string sql = RodaSql(host,
      "SELECT 'N' || CHAVE || '|' || TABELA || '|' || ID_PROCESSO_NOTIFICACAO || '|' || TIPO || '|' || ENVIADO || '|' ||\n"
      "       REMETENTE || '|' || DESTINATARIO || '|' || ASSUNTO || '|' ||\n"
      "       REPLACE(REPLACE(MENSAGEM, CHR(13), ''), CHR(10), '/') LINHA\n"
      "  FROM NORVA.NOTIFICACAO ORDER BY ID_NOTIFICACAO;\n"
      "SELECT 'A' || N.CHAVE || '|' || A.NOME_ARQUIVO || '|' || LENGTH(A.ANEXO) LINHA\n"
      "  FROM NORVA.NOTIFICACAO_ANEXO A, NORVA.NOTIFICACAO N WHERE N.ID_NOTIFICACAO = A.ID_NOTIFICACAO\n"
      " ORDER BY A.ID_NOTIFICACAO_ANEXO;\n"
      "SELECT 'E' || ID_ENTIDADE || '|' || EMAIL || '|' || TIPO_MAIL LINHA FROM NORVA_VEN.ENTIDADE_EMAIL\n"
      " WHERE ID_ENTIDADE IN (301, 302) ORDER BY ID_ENTIDADE, EMAIL, TIPO_MAIL;\n");
  // The note-number tag has no value here and stays as written. The typed addresses keep their
  // case in the queue but reach the entity in lower case, and the picked address, already there as
  // FA, gains a second row as FI.
  const char* const esperadas[] = {
      "N301|NORVA_VEN.ENTIDADE|1|E|0|cobranca@serraazul.com.br|tesouraria@camposgerais.coop.br;financeiro@coopcamposgerais.com.br|"
      "Aviso a COOPERATIVA AGRÍCOLA CAMPOS GERAIS|Bom dia,/Prezado cliente COOPERATIVA AGRÍCOLA CAMPOS GERAIS, "
      "segue o boleto da nota <TITULO_NUMERO_NOTA>: extrato.pdf; nota.xml.",
      "N302|NORVA_VEN.ENTIDADE|1|E|0|cobranca@serraazul.com.br|"
      "contas@portosecoitajai.com.br;Diretoria@PortoSecoItajai.com.br;nfe@cooperativa-recebedora.com.br|"
      "Aviso a PORTO SECO ITAJAÍ ARMAZÉNS GERAIS|Bom dia,/Prezado cliente PORTO SECO ITAJAÍ ARMAZÉNS GERAIS, "
      "segue o boleto da nota <TITULO_NUMERO_NOTA>: extrato.pdf; nota.xml.",
      "A301|extrato.pdf|16", "A301|nota.xml|6", "A302|extrato.pdf|16", "A302|nota.xml|6",
      "E301|financeiro@coopcamposgerais.com.br|FI", "E301|tesouraria@camposgerais.coop.br|FI",
      "E302|contas.pagar@portoseco.com.br|FI", "E302|contas@portosecoitajai.com.br|FI",
      "E302|diretoria@portosecoitajai.com.br|FI", "E302|financeiro@portoseco.com.br|FI",
      "E302|nfe@cooperativa-recebedora.com.br|FA", "E302|nfe@cooperativa-recebedora.com.br|FI"};
  // Each search starts where the last hit was, so the rows must also come in this order. A missing
  // row leaves the position alone, and the later ones are still checked.
  size_t at = 0;
  for (const char* linha : esperadas) {
    const size_t achou = sql.find(linha, at);
    EXPECT_NE(achou, std::string::npos) << linha << "\n" << sql;
    if (achou != std::string::npos) at = achou;
  }
  EXPECT_EQ(sql.find("N101"), std::string::npos) << sql;
}

}  // namespace

#endif
