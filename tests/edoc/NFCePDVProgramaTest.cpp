// The point-of-sale program norva-pdv over the demo database and the stand-in: each mode switch as
// the request the stand-in recorded and the box shown, the terminals' log rows as norva-sql shows
// them, the status in each mode, and the coupon's text.
#if defined(NORVA_PDV_PROGRAM) && defined(NORVA_SQL_PROGRAM)

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <fstream>
#include <iterator>

#include "EdocFixture.h"
#include "TextoPdf.h"

namespace {

// a command's output, its errors included
std::string Roda(const std::string& comando) { return texto_pdf::Saida(comando + " 2>&1"); }

class PDVProgramaTest : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_PORTA = '" + std::to_string(port) + "'");
  }
  // Writes the commands to a script, runs the program on it and returns all it printed. Each call
  // is a new process that remembers nothing of the last, which is why the scripts begin with
  // "parametros".
  std::string Pdv(const std::string& comandos) {
    const auto roteiro = dir / "pdv.txt";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the program opens it.
    std::ofstream(roteiro) << comandos;
    // the shell's opens and prints recorded, not run
    return Roda("NORVA_SHELL_RECORD=" + (dir / "shell.txt").string() + " " + NORVA_PDV_PROGRAM + " --db '" + banco + "' --script " + roteiro.string());
  }
  // The statement is placed between double quotes on a shell command line. It may hold single
  // quotes, as SQL texts need, but no double quotes, dollar signs or backquotes, which the shell
  // would interpret.
  std::string Sql(const std::string& sql) {
    return Roda(std::string(NORVA_SQL_PROGRAM) + " --db '" + banco + "' -c \"" + sql + "\"");
  }
  // Keeps only the targets of mode switches, in the order they arrived, so the status queries a
  // script also makes do not disturb the comparison.
  std::vector<std::string> Pedidos() {
    std::vector<std::string> v;
    for (const auto& r : server->requests())
      if (r.target.find("/modo?") != std::string::npos) v.push_back(r.target);
    return v;
  }
};

}  // namespace

TEST_F(PDVProgramaTest, TrocasDeModoNoManager) {
  const std::string saida = Pdv(
      "parametros 1 1\n"
      "modo-nfce 9\n"
      "modo-nfce 5\n"
      "status-nfce\n"
      "modo-nfce 2\n"
      "modo-nfce 1\n"
      "modo-nfe FS-DA\n"
      "status-nfe\n"
      "modo-nfe Normal\n");
  // The whole list is compared, so a missing, extra or reordered switch fails. The code "2" is
  // expected as a request with an empty mode.
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{"/ManagerAPIWeb/nfce/modo?modo=10", "/ManagerAPIWeb/nfce/modo?modo=FSDA",
                                                 "/ManagerAPIWeb/nfce/modo?modo=", "/ManagerAPIWeb/nfce/modo?modo=1",
                                                 "/ManagerAPIWeb/nfe/modo?Modo=FSDA", "/ManagerAPIWeb/nfe/modo?Modo=Normal"}))
      << saida;
  // the NFC-e status in FS-DA, the Manager's answer to the empty code not examined, the NF-e switches told
  EXPECT_NE(saida.find("RESULT Modo=1 Ambiente=2 - Homologação"), std::string::npos) << saida;
  // The script sends the unknown code "2" among the valid ones, and none of the switches may
  // report a problem.
  EXPECT_EQ(saida.find("Problemas ao alterar Modo!"), std::string::npos) << saida;
  EXPECT_NE(saida.find("MESSAGE information Gerenciador e-Doc: Modo de Emissão alterado com sucesso para Contingência FS-DA"),
            std::string::npos)
      << saida;
  EXPECT_NE(saida.find("MESSAGE information Gerenciador e-Doc: Modo de Emissão alterado com sucesso para Normal"),
            std::string::npos)
      << saida;
  // The last switch of each kind went back to Normal. The two modes are held apart, so each kind
  // needs its own way back.
  EXPECT_EQ(server->mode("SERRAAZUL", manager_edoc::Kind::NFCe), "Normal");
  EXPECT_EQ(server->mode("SERRAAZUL", manager_edoc::Kind::NFe), "Normal");
}

TEST_F(PDVProgramaTest, LogDosTerminaisAposATroca) {
  // After the command come company 1, terminal 3, type 9, user 77 with the name GERENTE, and the
  // form OFFLINE. The rest of the line is the reason, blanks included.
  const std::string saida = Pdv(
      "parametros 1 3\n"
      "tipo-emissao 1 3 9 77 GERENTE OFFLINE Queda da internet da loja\n");
  EXPECT_NE(saida.find("RESULT OK"), std::string::npos) << saida;
  const std::string linhas =
      Sql("SELECT SEQUENCIAL_PDV || ';' || TIPO_EMISSAO || ';' || MOTIVO || ';' || USUARIO FROM "
          "NORVA_PDV.PDV_LOG_TIPO_EMISSAO ORDER BY SEQUENCIAL_PDV");
  // Terminal 3 made the change and logs the reason alone; terminals 1 and 2 log it behind the text
  // that names terminal 3.
  for (const char* l : {"1;9;Tipo Emissão Alterado pelo PDV:  3 Motivo: Queda da internet da loja;GERENTE",
                        "2;9;Tipo Emissão Alterado pelo PDV:  3 Motivo: Queda da internet da loja;GERENTE",
                        "3;9;Queda da internet da loja;GERENTE"})
    EXPECT_NE(linhas.find(l), std::string::npos) << linhas;
  // The row count printed by norva-sql shows that no further terminal was logged, which the
  // searches above would not notice.
  EXPECT_NE(linhas.find("3 rows selected."), std::string::npos) << linhas;
  const std::string terminais =
      Sql("SELECT COUNT(*) N FROM NORVA_PDV.PDV WHERE TIPO_EMISSAO = '9' AND CONTINGENCIA_MOTIVO = 'Queda da internet da loja' "
          "AND CONTINGENCIA_DATA IS NOT NULL");
  // The line breaks on both sides make this a match of the whole line, so 13 or 30 would not pass
  // for 3.
  EXPECT_NE(terminais.find("\n3\n"), std::string::npos) << terminais;
}

TEST_F(PDVProgramaTest, TextoDoCupomEParametrosRecusados) {
  // The order matters: the text and the query for a foreign key run under company 1, then company
  // 9 is asked for, and the last status shows which settings are still in force.
  const std::string saida = Pdv(
      "parametros 1 1\n"
      "tx2 1001\n"
      "consulta 1001 41261277888999000181650010000010011000010010\n"
      "parametros 9 1\n"
      "status-nfce\n");
  EXPECT_NE(saida.find("RESULT 176 linhas\n  INCLUIR\n  ID_A03=NFCE41261244555666000181650010000010011000010018"),
            std::string::npos)
      << saida;
  // The stored text ends its lines with carriage return and line feed, so nine characters are the
  // seven letters of INCLUIR and its line end.
  EXPECT_EQ(Scalar("SELECT SUBSTR(TXT2, 1, 9) FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), "INCLUIR\r\n");
  // a key of another emitter is refused by the Manager
  EXPECT_NE(saida.find("EspdManNFCeChaveInvalidaException"), std::string::npos) << saida;
  // a company without parameters raises nothing and leaves the settings as they were
  EXPECT_EQ(saida.find("ERROR Atenção! Parâmetros"), std::string::npos) << saida;
  // The last request was made after company 9 had been asked for and still carries the CNPJ of
  // company 1, so the earlier settings remained in use.
  EXPECT_EQ(server->requests().back().account, "44555666000181") << saida;
  EXPECT_NE(saida.find("RESULT Modo=0"), std::string::npos) << saida;
}

// Both status parsers over the stand-in's status after each switch the program makes.
TEST_F(PDVProgramaTest, StatusEmCadaModo) {
  // The blank that closes each expected result ends the number, so "Modo=1 " cannot match a longer
  // one such as 10.
  struct Caso {
    const char* comando;
    const char* status;
    const char* resultado;
  } casos[] = {
      {"modo-nfce 5", "status-nfce", "RESULT Modo=1 "},   {"modo-nfce 9", "status-nfce", "RESULT Modo=0 "},
      {"modo-nfce 1", "status-nfce", "RESULT Modo=0 "},   {"modo-nfe FS-DA", "status-nfe", "RESULT Modo=1 "},
      {"modo-nfe DPEC", "status-nfe", "RESULT Modo=2 "},  {"modo-nfe SCAN", "status-nfe", "RESULT Modo=3 "},
      {"modo-nfe EPEC", "status-nfe", "RESULT Modo=4 "},  {"modo-nfe SVCAN", "status-nfe", "RESULT Modo=4 "},
      {"modo-nfe SVCRS", "status-nfe", "RESULT Modo=5 "}, {"modo-nfe Normal", "status-nfe", "RESULT Modo=0 "},
  };
  std::string roteiro = "parametros 1 2\n";
  // One script holds every switch, each followed by its status query, so a single process goes
  // through all the modes in turn.
  for (const Caso& c : casos) roteiro += std::string(c.comando) + "\n" + c.status + "\n";
  const std::string saida = Pdv(roteiro);
  size_t desde = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.comando);
    // The program repeats each command after "> ". The inner search finds the switch, starting
    // from the previous case's position, and the outer one finds the status query after it.
    // Without the moving start, a repeated "status-nfce" would match its first occurrence again.
    desde = saida.find(std::string("> ") + c.status, saida.find(std::string("> ") + c.comando, desde));
    // This has to stop the test: with npos both searches on the next line would also return npos
    // and agree, and a missing command would pass.
    ASSERT_NE(desde, std::string::npos) << saida;
    // Equal positions mean that the first RESULT after the status query is the expected one, and
    // not a later one from another case.
    EXPECT_EQ(saida.find(c.resultado, desde), saida.find("RESULT", desde)) << saida.substr(desde, 400);
  }
}

// The text of every demo coupon, each stored in its row.
TEST_F(PDVProgramaTest, TextoDeCadaCupomGuardado) {
  const std::string saida = Pdv("parametros 1 1\ntx2 1001\ntx2 1002\ntx2 1003\ntx2 1004\ntx2 1005\n");
  EXPECT_EQ(saida.find("ERROR"), std::string::npos) << saida;
  for (int cupom : {1001, 1002, 1003, 1004, 1005}) {
    const std::string id = std::to_string(cupom);
    const std::string texto = Scalar("SELECT TXT2 FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " + id);
    // The expected start covers the key up to the document number, where the coupon's id fills the
    // nine digits with zeros on the left: 1001 gives 000001001. The digits after the number are
    // not compared.
    EXPECT_EQ(texto.rfind("INCLUIR\r\nID_A03=NFCE412612445556660001816500100000" + id, 0), 0u) << texto.substr(0, 80);
    EXPECT_NE(texto.find("\r\nSALVAR\r\n"), std::string::npos);
  }
}


// The cashier's roads through the program against the stand-in, with what norva-sql shows after
// each: a coupon rejected, sent off line and resent, printed, mailed, its XML recovered and then
// cancelled; a coupon in processing the Manager no longer knows, resent and denied; a voiding.
TEST_F(PDVProgramaTest, EnvioReenvioESeguimento) {
  const std::string k1001 = "41261244555666000181650010000010011000010018";
  const std::string k1002 = "41261244555666000181650010000010021000010023";
  Exec("UPDATE NORVA_PDV.CUPOM SET DATA_EMISSAO = TRUNC(SYSDATE) WHERE ID_CUPOM IN (1001, 1002)");
  // Shows situation, protocol and cancellation reason as one line joined by slashes. A NULL prints
  // as nothing, so "D//" is a coupon in "D" with neither protocol nor reason. The checks put a
  // line break on each side to match the whole line.
  auto situacao = [&](const char* cupom) {
    return Sql(std::string("SELECT SITUACAO || '/' || NUMERO_PROTOCOLO || '/' || CANCELAMENTO_MOTIVO S FROM "
                           "NORVA_PDV.CUPOM WHERE ID_CUPOM = ") + cupom);
  };
  manager_edoc::Scenario rejeita;
  rejeita.action = manager_edoc::Action::Reject;
  rejeita.chave = k1001;
  rejeita.cstat = 704;
  rejeita.text = "Rejeicao: NFC-e com Data-Hora de Emissao atrasada";
  server->add_scenario(rejeita);
  std::string saida = Pdv("parametros 1 1\nenvia 1001 1 Normal\n");
  EXPECT_NE(saida.find("LOG       Rejeicao: NFC-e com Data-Hora de Emissao atrasada\nLOG     \nLOG    Término do Envio"),
            std::string::npos)
      << saida;
  EXPECT_NE(saida.find("RESULT false"), std::string::npos) << saida;
  EXPECT_NE(situacao("1001").find("\nD//\n"), std::string::npos) << situacao("1001");
  // A rejected coupon leaves no document at the Manager, so the same key can be sent again in the
  // next step.
  EXPECT_FALSE(server->document(k1001).has_value());

  // Off line the program reports success and the Manager holds the document as REGISTRADA, but the
  // coupon stays in "D" without a protocol until it is resent.
  saida = Pdv("parametros 1 1\nmodo-nfce 9\nenvia 1001 9 OFFLINE Queda da internet\n");
  EXPECT_NE(saida.find("LOG       NFCe emitida em Contingência OFFLINE"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT true"), std::string::npos) << saida;
  EXPECT_EQ(server->document(k1001)->situacao, "REGISTRADA");
  EXPECT_NE(situacao("1001").find("\nD//\n"), std::string::npos) << situacao("1001");

  // The Manager is put back in normal mode before the resend; the switch to off line made by the
  // previous run is still in force there.
  saida = Pdv("parametros 1 1\nmodo-nfce 1\nreenvia 1001 1 Normal CAIXA1 1\n");
  EXPECT_NE(saida.find("RESULT true"), std::string::npos) << saida;
  const std::string protocolo = server->document(k1001)->protocolo;
  EXPECT_NE(situacao("1001").find("\nA/" + protocolo + "/\n"), std::string::npos) << situacao("1001");

  // a coupon typed and sent in normal emission: its protocol, XML and log
  Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL, NUMERO_PROTOCOLO = NULL, DATA_EMISSAO = "
       "TRUNC(SYSDATE) WHERE ID_CUPOM = 1003");
  saida = Pdv("parametros 1 1\nenvia 1003 1 Normal\n");
  EXPECT_NE(saida.find("LOG       Autorizado o uso da NFCe\n"), std::string::npos) << saida;
  // This key is read from the row after the send and not written down in the test as the other two
  // are.
  const std::string k1003 = Scalar("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1003");
  EXPECT_NE(situacao("1003").find("\nA/" + server->document(k1003)->protocolo + "/\n"), std::string::npos);
  // The XML is reduced to a short mark, printed only when it contains the coupon's key. Without
  // the key the CASE gives NULL and the line is missing.
  const std::string xml =
      Sql("SELECT CASE WHEN INSTR(XML_SEFAZ, '" + k1003 + "') > 0 THEN 'com a chave' END X FROM NORVA_PDV.CUPOM WHERE "
          "ID_CUPOM = 1003");
  EXPECT_NE(xml.find("\ncom a chave\n"), std::string::npos) << xml;

  // The commands share one session and the cancellation comes last, since the others need the
  // coupon while it is still authorised.
  saida = Pdv("parametros 1 1\nimprime " + k1001 + "\npreview " + k1001 + "\nemail 1001 " + k1001 +
              " maria.consumidora@example.com\nxml 1001 " + k1001 + "\ncancela 1001 CAIXA1 Cliente desistiu da compra\n");
  EXPECT_NE(saida.find("LOG       E-mail enviado para: maria.consumidora@example.com"), std::string::npos) << saida;
  EXPECT_NE(saida.find("LOG       Arquivo xml gerado em: "), std::string::npos) << saida;
  EXPECT_NE(saida.find("MESSAGE confirmation"), std::string::npos) << saida;
  EXPECT_NE(saida.find("LOG       Evento Registrado e Vinculado a NFCe!"), std::string::npos) << saida;
  // The cancelled coupon keeps the protocol of its authorisation; only the situation changes and
  // the reason is filled in.
  EXPECT_NE(situacao("1001").find("\nC/" + protocolo + "/Cliente desistiu da compra\n"), std::string::npos)
      << situacao("1001");
  const std::string log = Sql("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  EXPECT_NE(log.find("Evento Registrado e Vinculado a NFCe!"), std::string::npos) << log;

  // 1002 in processing, unknown to the Manager: not resolvable; resent, and denied
  manager_edoc::Scenario nega;
  nega.action = manager_edoc::Action::Deny;
  nega.chave = k1002;
  server->add_scenario(nega);
  // The first command is refused and leaves 1002 as it was; the resend in the same script then
  // meets the denial prepared above.
  saida = Pdv("parametros 1 2\nresolve 1002 " + k1002 + "\nreenvia 1002 1 Normal CAIXA2 0\n");
  EXPECT_NE(saida.find("LOG    Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem "
                       "ser resolvidos!"),
            std::string::npos)
      << saida;
  EXPECT_NE(saida.find("LOG       Uso Denegado: Irregularidade fiscal do emitente"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT true"), std::string::npos) << "decided by the authority: " << saida;
  // A denial is a final decision with a protocol of its own, and it is stored with situation "G"
  // just as an authorisation is with "A".
  EXPECT_NE(situacao("1002").find("\nG/" + server->document(k1002)->protocolo + "/\n"), std::string::npos)
      << situacao("1002");

  saida = Pdv("parametros 1 1\ninutiliza 1 3001 3005 Falha no sistema do caixa\n");
  // the acceptance, asked as an exception, reaches the program as one
  EXPECT_NE(saida.find("ERROR Inutilização de número homologado"), std::string::npos) << saida;
}

// Three terminals on one database file send at once, each drawing batch numbers as it goes: every
// draw waits for the others as a server's would, every coupon is sent once and authorised.
TEST_F(PDVProgramaTest, TresTerminaisAoMesmoTempo) {
  const int cupons[] = {1001, 1002, 1003};
  for (int c : cupons)
    Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'D', DATA_AUTORIZACAO = NULL, NUMERO_PROTOCOLO = NULL, "
         "DATA_EMISSAO = TRUNC(SYSDATE) WHERE ID_CUPOM = " + std::to_string(c));
  // The three programs are started in one subshell, each with "&", so they run at the same time.
  // The closing "wait" keeps Roda from returning before the last has ended and its output is
  // complete.
  std::string linha = "(";
  for (int t = 0; t < 3; ++t) {
    std::string roteiro = "parametros 1 " + std::to_string(t + 1) + "\n";
    // Each terminal draws on both sides of its send, so the send of one is likely to fall among
    // the draws of the others.
    for (int i = 0; i < 25; ++i) roteiro += "lote nfce\nlote nfe\n";
    roteiro += "envia " + std::to_string(cupons[t]) + " 1 Normal\n";
    for (int i = 0; i < 25; ++i) roteiro += "lote nfce\n";
    const auto arquivo = dir / ("pdv" + std::to_string(t) + ".txt");
    std::ofstream(arquivo) << roteiro;
    // Each program writes to a file of its own. In a shared one the lines would mix, and a result
    // could no longer be matched with its command.
    linha += std::string(NORVA_PDV_PROGRAM) + " --db '" + banco + "' --script " + arquivo.string() +
             " > " + (dir / ("saida" + std::to_string(t) + ".txt")).string() + " 2>&1 & ";
  }
  Roda(linha + "wait)");
  std::vector<long long> lotes;
  for (int t = 0; t < 3; ++t) {
    std::ifstream in(dir / ("saida" + std::to_string(t) + ".txt"));
    const std::string saida((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(saida);
    // A draw that gave up on the shared database file instead of waiting for its turn would leave
    // one of these three texts in the output.
    EXPECT_EQ(saida.find("ERROR"), std::string::npos);
    EXPECT_EQ(saida.find("locked"), std::string::npos);
    EXPECT_EQ(saida.find("busy"), std::string::npos);
    EXPECT_NE(saida.find("> envia " + std::to_string(cupons[t]) + " 1 Normal"), std::string::npos);
    EXPECT_NE(saida.find("RESULT true"), std::string::npos);
    std::istringstream linhas(saida);
    bool lote = false;
    for (std::string l; std::getline(linhas, l);) {
      // The flag follows the last command repeated in the output, so only results of "lote nfce"
      // are collected, cut after the seven characters of "RESULT ". The NF-e draws are left out
      // because they are numbered apart and may have the same values.
      if (l.rfind("> ", 0) == 0) lote = l == "> lote nfce";
      else if (lote && l.rfind("RESULT ", 0) == 0) lotes.push_back(std::stoll(l.substr(7)));
    }
  }
  // Sorting puts equal numbers side by side, which adjacent_find below needs in order to see a
  // repeated one.
  std::sort(lotes.begin(), lotes.end());
  // Three terminals with 25 draws before the send and 25 after it make 150. Only the count and the
  // absence of repeats are checked, so gaps between the numbers are allowed.
  EXPECT_EQ(lotes.size(), 150u);
  EXPECT_EQ(std::adjacent_find(lotes.begin(), lotes.end()), lotes.end()) << "a number drawn twice";
  for (int c : cupons) {
    const std::string chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(c));
    // Must stop here when the document is missing, because the next line reads through the
    // optional.
    ASSERT_TRUE(server->document(chave).has_value()) << c;
    EXPECT_EQ(server->document(chave)->situacao, "AUTORIZADA") << c;
    EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(c)), "A") << c;
  }
  int envios = 0;
  // The comparison counts as 1 or 0, so the sum is the number of send requests from the three
  // terminals together.
  for (const auto& r : server->requests()) envios += r.target.find("/nfce/envia") != std::string::npos;
  EXPECT_EQ(envios, 3) << "each coupon sent once";
}

// The NF-e of a sale through the program: refused while the Manager numbers NF-e itself, then,
// with the automatic numbering off, authorised, as norva-sql shows the coupon after each.
TEST_F(PDVProgramaTest, NFeDoCupom) {
  // The key has model 55, series 002 and number 5501, so the NF-e is numbered apart from the
  // coupon it belongs to, whose id is 1006.
  const std::string k1006 = "41261244555666000181550020000055011000055010";
  Exec("UPDATE NORVA_PDV.CUPOM SET DATA_EMISSAO = TRUNC(SYSDATE) WHERE ID_CUPOM = 1006");
  // The third part is the first 11 characters of the stored text, the exact length of
  // "Formato=tx2". After the refusal it must be empty, which shows that no text was stored.
  auto cupom = [&] {
    return Sql("SELECT SITUACAO || '/' || NUMERO_PROTOCOLO || '/' || SUBSTR(TXT2, 1, 11) S FROM NORVA_PDV.CUPOM "
               "WHERE ID_CUPOM = 1006");
  };
  manager_edoc::Scenario automatica;
  automatica.action = manager_edoc::Action::AutomaticNumbering;
  server->add_scenario(automatica);
  std::string saida = Pdv("parametros 1 1\nenvia-nfe 1006 1 Normal\n");
  EXPECT_NE(saida.find("LOG       Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      "
                       "automática ativa no ManagerEdoc.\nLOG     \nLOG    Término do Envio da NFe a SEFAZ"),
            std::string::npos)
      << saida;
  // The refusal has to come before the sending starts: the line that announces it is absent, and
  // the Manager has no document under this key.
  EXPECT_EQ(saida.find("Início do Envio da NFe"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT false"), std::string::npos) << saida;
  EXPECT_NE(cupom().find("\nD//\n"), std::string::npos) << cupom();
  EXPECT_FALSE(server->document(k1006).has_value());

  // The scenario is removed so that the second run, with the same command, meets a Manager without
  // automatic numbering.
  server->clear_scenarios();
  saida = Pdv("parametros 1 1\nenvia-nfe 1006 1 Normal\n");
  EXPECT_NE(saida.find("LOG       Autorizado o uso da NFe\n"), std::string::npos) << saida;
  EXPECT_NE(saida.find("RESULT true"), std::string::npos) << saida;
  ASSERT_TRUE(server->document(k1006).has_value());
  EXPECT_EQ(server->document(k1006)->situacao, "AUTORIZADA");
  EXPECT_NE(cupom().find("\nA/" + server->document(k1006)->protocolo + "/Formato=tx2\n"), std::string::npos) << cupom();
  // the authorised NF-e's PDF fetched and opened
  std::ifstream registro(dir / "shell.txt");
  // This is the record that Pdv asks the program to keep in place of really opening files. Its
  // fields are separated by tabs, and the PDF is recognised by the key in its name.
  const std::string aberturas((std::istreambuf_iterator<char>(registro)), std::istreambuf_iterator<char>());
  EXPECT_NE(aberturas.find("open\t1\t"), std::string::npos) << aberturas;
  EXPECT_NE(aberturas.find(k1006 + ".pdf"), std::string::npos) << aberturas;
  const std::string log = Sql("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1006");
  EXPECT_NE(log.find("Autorizado o uso da NFe"), std::string::npos) << log;
}

#endif
