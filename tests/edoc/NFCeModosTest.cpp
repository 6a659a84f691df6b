// The point of sale's Manager set-up, emission modes, terminals' log, status parsers, answer
// parser, situation setters and the coupon's log, against the stand-in and the demo database.
#include "NFCeFixture.h"
#include "db/PDVConexao.h"
#include "edoc/U_eDoc_NFCeLog.h"
#include "peers/manager_edoc/ServerState.h"

namespace {

// Takes a snapshot of the recorded requests and returns the target, path and query, of the newest
// one. With nothing recorded it gives an empty text, because back() on an empty list is undefined.
std::string UltimoPedido(manager_edoc::ManagerServer& s) {
  auto r = s.requests();
  return r.empty() ? std::string() : r.back().target;
}

}  // namespace

// Nothing is set before the first three checks: they read what the fixture's set-up left in the
// module, so a change there shows here first.
TEST_F(NFCeTest, ParametrosDoPDV) {
  EXPECT_EQ(tela->Nucleo->ServerURL, "http://127.0.0.1:" + std::to_string(port));
  // Company, group, user and password travel together in one cookie value, joined by "&" and
  // closed by ";". A changed parameter therefore reaches the Manager only once this header is
  // built again.
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(),
            "Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=SERRAAZUL&usuario=norva&senha=demo-serra-azul;");
  EXPECT_EQ(tela->Nucleo->delimitador, "|");
  // terminal 0: the first terminal's row of the company
  nfce->setarParametrosEDocNFCe(1, tcDBE, 0, oeGerenciadoreDOC);
  EXPECT_EQ(nfce->fOrigemEnvioNota, oeGerenciadoreDOC);
  // The query is read after the call has returned, so setarParametrosEDocNFCe has to leave it open
  // on the row it used.
  EXPECT_EQ(nfce->Q_Parametros_NFCe_DBE->FieldByName("TIPO_EMISSAO_CONTINGENCIA")->AsInteger(), 9);
  nfce->setarParametrosEDocNFCe(1, tcDBE, 2, oePDV);
  EXPECT_EQ(nfce->Q_Parametros_NFCe_DBE->FieldByName("TIPO_EMISSAO_CONTINGENCIA")->AsInteger(), 9);
  EXPECT_EQ(nfce->Q_Parametros_NFCe_DBE->FieldByName("CONTINGENCIA_MOTIVO")->AsString(),
            "Contingência OFFLINE configurada automaticamente pelo sistema");
}

// Each missing value names itself, in the order host, port, group, user, password, delimiter.
TEST_F(NFCeTest, ParametroFaltando) {
  struct Caso {
    const char* coluna;
    const char* mensagem;
  } casos[] = {{"EDOC_HOST", "Atenção! Host não configurado!"},
               {"EDOC_PORTA", "Atenção! Porta não configurada!"},
               {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
               {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
               {"EDOC_SENHA", "Atenção! Senha não configurada!"},
               {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}};
  for (const Caso& c : casos) {
    // All six columns are filled again on each pass, so that only one is missing at a time.
    // Without this the blank of the previous case would remain and its message could come first.
    Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = '1', EDOC_GRUPO = 'G', "
         "EDOC_USUARIO = 'U', EDOC_SENHA = 'S', EDOC_DELIMITADOR = '|'");
    // The missing value is a single space, not NULL, so a text made of blanks must count as not
    // configured.
    Exec(std::string("UPDATE NORVA_PDV.PARAMETROS SET ") + c.coluna + " = ' ' WHERE CODIGO_EMPRESA = 1");
    try {
      nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
      // Reached only when nothing was raised. It is a non-fatal failure that names the column, so
      // the remaining columns are still tried.
      ADD_FAILURE() << c.coluna;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// A company or terminal without a parameter row raises nothing and keeps the settings it found.
TEST_F(NFCeTest, SemLinhaDeParametros) {
  // Good settings are loaded first: "kept" can only be told from "never set" when there is
  // something to keep, which the ASSERT below makes sure of.
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  const std::string endereco = tela->Nucleo->ServerURL, cookie = tela->Nucleo->IdHTTP1->CustomHeader();
  ASSERT_FALSE(endereco.empty());
  // Two ways to miss the row: company 9, which has no parameters, with terminal 1, and company 1
  // with terminal 7.
  for (auto [empresa, pdv] : {std::pair{9, 1.0}, std::pair{1, 7.0}}) {
    EXPECT_NO_THROW(nfce->setarParametrosEDocNFCe(empresa, tcDBE, pdv, oeThreadEnvio));
    EXPECT_EQ(tela->Nucleo->ServerURL, endereco);
    EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), cookie);
    // The call passed oeThreadEnvio, yet the origin is still oePDV. The origin belongs to the
    // settings that change only when a row is found, so assigning it before the lookup would break
    // this.
    EXPECT_EQ(nfce->fOrigemEnvioNota, oePDV);
  }
  server->clear_requests();
  nfce->ConsultarStatusNFCe(fita);
  EXPECT_EQ(server->requests().size(), 1u);
}

// The batch number is drawn over the global DBXConnection. Without it the call must raise an error
// that names the missing connection, and once it is back the numbering works again.
TEST_F(NFCeTest, SemConexaoDoPDV) {
  // Only the global pointer is cleared; the fixture's conexao still holds the connection, which is
  // why it can be put back below.
  DBXConnection = nullptr;
  try {
    nfce->GerarNFCeNumeroLote(teNFCE);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("DBXConnection"), std::string::npos) << e.what();
  }
  DBXConnection = conexao.get();
  const double um = nfce->GerarNFCeNumeroLote(teNFCE);
  EXPECT_EQ(nfce->GerarNFCeNumeroLote(teNFCE), um + 1);
  // The two NFC-e draws just made do not advance the NF-e number, which starts at 1. One counter
  // for both types would give um + 2 here.
  EXPECT_EQ(nfce->GerarNFCeNumeroLote(TeNFE), 1);
}

// The switches: the code's value in the request, the answer not examined; only a request that
// fails shows its box.
TEST_F(NFCeTest, ModoNFCeNoManager) {
  struct Caso {
    const char* codigo;
    const char* pedido;
    const char* modo;  // at the Manager afterwards
  } casos[] = {{"9", "/ManagerAPIWeb/nfce/modo?modo=10", "OFFLINE"},
               {"5", "/ManagerAPIWeb/nfce/modo?modo=FSDA", "FSDA"},
               {"1", "/ManagerAPIWeb/nfce/modo?modo=1", "Normal"},
               {"2", "/ManagerAPIWeb/nfce/modo?modo=", "Normal"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    // The boxes pile up over the whole test, so silence is proved by an unchanged count, not by an
    // empty list.
    const size_t antes = Messages().size();
    nfce->SetarModoManagerNFCe(c.codigo);
    EXPECT_EQ(UltimoPedido(*server), c.pedido);
    EXPECT_EQ(server->mode("SERRAAZUL", manager_edoc::Kind::NFCe), c.modo);
    // The text after << is evaluated only when the check fails. By then at least one box has been
    // added, so back() has an element to return.
    EXPECT_EQ(Messages().size(), antes) << Messages().back();
  }
  // From here on the mode requests fail. The switch to OFFLINE must then show its box and leave
  // the Manager in Normal, the mode the last row ended in.
  Regra(manager_edoc::Action::Drop, "", "modo");
  nfce->SetarModoManagerNFCe("9");
  EXPECT_TRUE(Shown("Problemas ao alterar Modo!"));
  EXPECT_EQ(server->mode("SERRAAZUL", manager_edoc::Kind::NFCe), "Normal");
}

// Unlike the NFC-e switch, this one tells its success. "FS-DA" loses its hyphen in the request,
// while the other names go out as given, even "SVC-XX". The message puts "Contingência" before the
// name and a carriage return after it, except for normal.
TEST_F(NFCeTest, ModoNFeNoManager) {
  struct Caso {
    const char* modo;
    const char* pedido;
    const char* mensagem;
  } casos[] = {
      {"FS-DA", "/ManagerAPIWeb/nfe/modo?Modo=FSDA", "Modo de Emissão alterado com sucesso para Contingência FS-DA\r"},
      {"normal", "/ManagerAPIWeb/nfe/modo?Modo=normal", "Modo de Emissão alterado com sucesso para normal"},
      {"SVCAN", "/ManagerAPIWeb/nfe/modo?Modo=SVCAN", "Modo de Emissão alterado com sucesso para Contingência SVCAN\r"},
      {"SVC-XX", "/ManagerAPIWeb/nfe/modo?Modo=SVC-XX", "Modo de Emissão alterado com sucesso para Contingência SVC-XX\r"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    nfce->AlterarModoNFeParametros(c.modo);
    EXPECT_EQ(UltimoPedido(*server), c.pedido);
    // The boxes are recorded with their line breaks escaped, so the expected text goes through the
    // same escaping before it is searched for.
    EXPECT_NE(Messages().back().find(ui::EscapeLineBreaks(c.mensagem)), std::string::npos) << Messages().back();
  }
  Regra(manager_edoc::Action::Drop, "", "modo");
  nfce->AlterarModoNFeParametros("Normal");
  EXPECT_NE(Messages().back().find(ui::EscapeLineBreaks("Problemas ao alterar Modo!\r")), std::string::npos)
      << Messages().back();
  // The record is emptied first, so the check below proves that an empty mode returns before any
  // request is made.
  server->clear_requests();
  nfce->AlterarModoNFeParametros("");
  EXPECT_TRUE(server->requests().empty());
}

// Both parsers over the stand-in's status in every mode it takes: it lists SCAN before NORMAL.
TEST_F(NFCeTest, StatusDoManagerEmCadaModo) {
  // The two numbers are the Modo each parser must return for the same mode. They part only at
  // EPEC, which the NFC-e parser reads as 0 and the NF-e parser as 4; OFFLINE is 0 for both.
  struct Caso {
    const char* modo;
    int nfce, nfe;
  } casos[] = {{"Normal", 0, 0}, {"FSDA", 1, 1}, {"DPEC", 2, 2}, {"SCAN", 3, 3}, {"EPEC", 0, 4}, {"OFFLINE", 0, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    server->state().set_mode("SERRAAZUL", manager_edoc::Kind::NFCe, c.modo);
    server->state().set_mode("SERRAAZUL", manager_edoc::Kind::NFe, c.modo);
    const TStatusNFCe s = nfce->ConsultarStatusNFCe(fita);
    EXPECT_EQ(s.Modo, c.nfce);
    EXPECT_EQ(s.Ambiente, "2 - Homologação");
    const TStatusNFCe n = nfce->ConsultarStatusNFe(fita);
    EXPECT_EQ(n.Modo, c.nfe);
    EXPECT_EQ(n.Ambiente, "2 - Homologação");
  }
  EXPECT_EQ((*fita->Lines())[0], "   Consultando Status do Serviço...");
}

// The parsers are fed fixed texts here, without any request, to pin down where each one ends a
// value.
TEST_F(NFCeTest, LeituraDoStatus) {
  // Each expected status lists Ambiente, SitScan, SitSefaz and Modo, in that order. In the second
  // text "SCAN=999|Fora|" gives SitScan "Fora", and "NORMAL=107|Operando" gives SitSefaz
  // "Operando", cut before "[Estatística]". In the first, MODOATUAL=FS is 1 for the NFC-e parser
  // but 0 for the other, whose word runs on over NORMAL up to "SCAN=".
  struct Caso {
    const char* texto;
    TStatusNFCe nfce, nfe;
  } casos[] = {
      // NORMAL before SCAN: the old order of the Manager's answer
      {"[Status]\r\nAMBIENTE=1 - Produção\r\nMODOATUAL=FS\r\nNORMAL=107|Serviço em Operação\r\nSCAN=107|Serviço em "
       "Operação\r\n[Estatística]\r\nDocumentos=0",
       // the NF-e parser ends the word at "SCAN=" only
       {"1 - Produção", "", "Operação", 1}, {"1 - Produção", "", "", 0}},
      {"AMBIENTE=2 - Homologação|MODOATUAL=DPEC|SCAN=999|Fora|NORMAL=107|Operando[Estatística]",
       {"2 - Homologação", "Fora", "Operando", 2}, {"2 - Homologação", "", "", 2}},
      {"AMBIENTE=2|MODOATUAL=SVC-AN|SCAN=1|NORMAL=1|[Estatística]", {"2", "", "", 0}, {"2", "", "", 0}},
      {"", {"", "", "", 0}, {"", "", "", 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const TStatusNFCe a = nfce->ValidarStatusNFCe(c.texto);
    EXPECT_EQ(a.Modo, c.nfce.Modo);
    EXPECT_EQ(a.Ambiente, c.nfce.Ambiente);
    EXPECT_EQ(a.SitScan, c.nfce.SitScan);
    EXPECT_EQ(a.SitSefaz, c.nfce.SitSefaz);
    // Of the NF-e parser's result only Modo and Ambiente are compared; the two empty texts in its
    // column just fill the structure.
    const TStatusNFCe b = nfce->ValidarStatusNFeParametros(c.texto);
    EXPECT_EQ(b.Modo, c.nfe.Modo);
    EXPECT_EQ(b.Ambiente, c.nfe.Ambiente);
  }
}

// The scenario is tied to the company's own CNPJ. An expired certificate must come back as an
// empty status and not as an exception, which would end the test.
TEST_F(NFCeTest, StatusComCertificadoVencido) {
  manager_edoc::Scenario s;
  s.action = manager_edoc::Action::ExpiredCertificate;
  s.cnpj = kCnpjEmpresa1;
  server->add_scenario(s);
  EXPECT_EQ(nfce->ConsultarStatusNFeParametros(), "");
}

TEST_F(NFCeTest, ManagerAtivoEConfiguracao) {
  EXPECT_TRUE(nfce->verificarManagerAtivoNFCe());
  EXPECT_NE(nfce->ConsultaFormaEmissaoNFCE().find("NumeroAutomatico=0"), std::string::npos);
  EXPECT_NE(nfce->ConsultaFormaEmissaoNFE().find("ModoOperacao="), std::string::npos);
  // Changing the column is not enough: the password sits in the cookie built from the parameters,
  // so they have to be set again before the Manager sees the wrong one and the check turns false.
  Exec("UPDATE NORVA_PDV.PARAMETROS SET EDOC_SENHA = 'errada'");
  nfce->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  EXPECT_FALSE(nfce->verificarManagerAtivoNFCe());
}

// Terminals 1 to 3 active and on line, 4 inactive, 5 active off line; the change made on 2.
TEST_F(NFCeTest, TipoEmissaoDosTerminais) {
  Exec("INSERT INTO NORVA_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, TIPO_EMISSAO) "
       "VALUES (4, 1, 'CAIXA 04', 0, 'ONLINE', '1')");
  Exec("INSERT INTO NORVA_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, TIPO_EMISSAO) "
       "VALUES (5, 1, 'CAIXA 05', 1, 'OFFLINE', '1')");
  const double inicio = EncodeDate(2026, 12, 18) + EncodeTime(9, 30, 0, 0);
  // The reason is longer than the 256 characters the log keeps, so that the cut can be seen.
  const std::string motivo(300, 'x');
  // The terminals are updated before the log is written. The start time is given only to this
  // call, yet the log rows carry 18/12/2026 09:30, so InserirLogTipoEmissao relies on the date
  // this call left on the terminals.
  nfce->AtualizarTipoEmissaoPDVs("9", tcDBE, 1, "Sem internet", inicio);
  nfce->InserirLogTipoEmissao(2, 9, 77, 1, motivo, "GERENTE", "OFFLINE", tcDBE);
  // Four terminals take the change: 1, 2, 3 and 5. Terminal 4 is inactive and keeps '1'. Terminal
  // 5 is updated although off line, but it gets no log row, hence the 3 rows counted below.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.PDV WHERE TIPO_EMISSAO = '9' AND "
                   "CONTINGENCIA_DATA = TO_DATE('18/12/2026 09:30:00', 'DD/MM/YYYY HH24:MI:SS')"),
            "4");
  EXPECT_EQ(Scalar("SELECT TIPO_EMISSAO FROM NORVA_PDV.PDV WHERE SEQUENCIAL_PDV = 4"), "1");
  const std::string outros = std::string("Tipo Emissão Alterado pelo PDV:  2 Motivo: ") + motivo;
  // Terminal 2 made the change and logs the bare reason; 1 and 3 log it behind a text that names
  // terminal 2. That text has 43 characters, so 213 of the 300 "x" still fit: 43 + 213 = 256. In
  // bytes it is 44, which is why their cut is at 257.
  struct Linha {
    const char* pdv;
    std::string motivo;
  } esperadas[] = {{"1", outros.substr(0, 256 + 1)}, {"2", motivo.substr(0, 256)}, {"3", outros.substr(0, 256 + 1)}};
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.PDV_LOG_TIPO_EMISSAO"), "3");
  for (const Linha& l : esperadas) {
    SCOPED_TRACE(l.pdv);
    const std::string w = std::string(" FROM NORVA_PDV.PDV_LOG_TIPO_EMISSAO WHERE SEQUENCIAL_PDV = ") + l.pdv;
    // 256 characters: "ã" takes two bytes of the text
    EXPECT_EQ(Scalar("SELECT LENGTH(MOTIVO)" + w), "256");
    EXPECT_EQ(Scalar("SELECT MOTIVO" + w), l.motivo);
    EXPECT_EQ(Scalar("SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI')" + w), "18/12/2026 09:30");
    EXPECT_EQ(Scalar("SELECT TIPO_EMISSAO || ' ' || USUARIO || ' ' || ID_USUARIO || ' ' || CONTINGENCIA_FORMA" + w),
              "9 GERENTE 77 OFFLINE");
  }
  // back to normal: the date is cleared and the next log rows take the server's clock
  nfce->AtualizarTipoEmissaoPDVs("1", tcDBE, 1, "", 0);
  nfce->InserirLogTipoEmissao(2, 1, 77, 1, "Internet voltou", "GERENTE", "", tcDBE);
  // The count is five this time because terminal 4, which the first change passed over, has had
  // type '1' and no date all along.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.PDV WHERE CONTINGENCIA_DATA IS NULL AND TIPO_EMISSAO = '1'"), "5");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_PDV.PDV_LOG_TIPO_EMISSAO WHERE DATA >= TRUNC(SYSDATE)"), "3");
}

TEST_F(NFCeTest, LeituraDaResposta) {
  // The answer is split at "|": protocol, key, code, text and situation come first, the e-mail
  // data, date, number and series later, and the XML last. Rejections 204 and 539, both
  // duplicates, give "P", while another such as 225 gives "D". ENVIADA becomes "P" with the text
  // "Lote enviado" but stays ENVIADA with "Lote recebido com sucesso". The word null, in either
  // case, in the text field leaves the code empty.
  struct Caso {
    const char* resposta;
    const char* situacao;
    const char* codigo;
    const char* descricaoSituacao;
    const char* xml;
  } casos[] = {
      {"141260000000001|41261244555666000181650010000010011000010018|100|Autorizado o uso da NF-e|AUTORIZADA|Sim|"
       "a@b.c||18/12/2026 10:15:05|1001|1||<nfeProc/>",
       "A", "100", "Autorizada", "<nfeProc/>"},
      {"|K|204|Rejeição: Duplicidade de NF-e|REJEITADA|Não||||1001|1|", "P", "204", "Processamento", ""},
      {"|K|539|Rejeicao: duplicidade de nf-e com diferenca na chave|REJEITADA", "P", "539", "Processamento", ""},
      {"|K|225|Rejeição: Falha no Schema XML|REJEITADA|||||||", "D", "225", "Digitação", ""},
      {"|K|110|Uso Denegado|DENEGADA", "G", "110", "Denegada", ""},
      {"P9|K|101|Cancelamento homologado|CANCELADA", "C", "101", "Cancelada", ""},
      {"|K|102|Inutilizado|INUTILIZADA", "D", "102", "Digitação", ""},
      {"|K||null|AUTORIZADA", "A", "", "Autorizada", ""},
      {"|K||NULL|", "P", "", "Processamento", ""},
      {"|K|103|Lote recebido|REGISTRADA", "REGISTRADA", "103", "", ""},
      {"|K|103|Lote enviado|ENVIADA", "P", "103", "Processamento", ""},
      {"|K|103|Lote recebido com sucesso|ENVIADA", "ENVIADA", "103", "", ""},
      {"Nenhum registro foi encontrado", "", "", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resposta);
    const TRetornoManager r = nfce->interpretarRetornoNFCe(c.resposta, 1001);
    EXPECT_EQ(r.situacao, c.situacao);
    EXPECT_EQ(r.codigoRetorno, c.codigo);
    EXPECT_EQ(r.descricaoSituacao, c.descricaoSituacao);
    EXPECT_EQ(r.xmlDestinatario, c.xml);
    // The document's id comes from the caller and not from the answer, so it is set even when the
    // answer has no delimiter and every other checked field is empty.
    EXPECT_EQ(r.id_documento, 1001);
  }
  // The first answer is parsed again for the fields the table has no column for. The check digit
  // is the last digit of the key: ...10018 gives "8".
  const TRetornoManager r = nfce->interpretarRetornoNFCe(casos[0].resposta, 1);
  EXPECT_EQ(r.protocolo, "141260000000001");
  EXPECT_EQ(r.digitoChaveAcesso, "8");
  EXPECT_EQ(r.eMailEnviado, "Sim");
  EXPECT_EQ(r.destinatariosEmail, "a@b.c");
  EXPECT_EQ(r.dataAutorizacao, "18/12/2026 10:15:05");
  EXPECT_EQ(r.numero_documento, "1001");
  EXPECT_EQ(r.serie_documento, "1");
  // the series takes the rest when no delimiter follows it
  EXPECT_EQ(nfce->interpretarRetornoNFCe("1|2|3|4|5|6|7|8|9|10|11 e mais", 1).serie_documento, "11 e mais");
}

// Each answer's situation applied to coupon 1002 (in processing), and what it leaves; "D" also
// discards the document at the Manager (NFCeEnvioTest).
TEST_F(NFCeTest, AplicacaoDaResposta) {
  // "A", "G" and "P" are stored as they are, and "C" leaves the coupon in "P". The other values
  // tried, the empty one included, send it back to "D", so an unclear answer leaves a coupon that
  // can be sent again.
  struct Caso {
    const char* situacao;
    const char* depois;
  } casos[] = {{"A", "A"}, {"G", "G"}, {"P", "P"}, {"R", "D"}, {"ENVIADA", "D"},
               {"RECEBIDA", "D"}, {"REGISTRADA", "D"}, {"", "D"}, {"C", "P"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    // The row is put back before each case. Otherwise a protocol stored by "A" would still be
    // there when "P" is checked for having written none.
    Exec("UPDATE NORVA_PDV.CUPOM SET SITUACAO = 'P', NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 1002");
    TRetornoManager r;
    r.id_documento = 1002;
    r.situacao = c.situacao;
    r.protocolo = "141260000000777";
    r.chaveAcesso = "41261244555666000181650010000010021000010023";
    r.dataAutorizacao = "18/12/2026 11:03:10";
    nfce->AplicarRetornoNFCe(r, fita, teNFCE);
    EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1002"), c.depois);
    // Only an authorised or denied coupon takes the protocol and date, though every answer here
    // carries both. In the other cases the two NULLs join as nothing and leave the single space of
    // the query.
    const bool autorizou = std::string(c.situacao) == "A" || std::string(c.situacao) == "G";
    EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO || ' ' || TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') "
                     "FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1002"),
              autorizou ? "141260000000777 18/12/2026 11:03:10" : " ");
  }
}

TEST_F(NFCeTest, SetadoresDeSituacao) {
  // The setters are held as member pointers, so one loop runs each of them twice: once to store
  // its situation, and once without the connection to see its error.
  struct Caso {
    void (TeDoc_NFCe::*setar)(double);
    const char* situacao;
    const char* erro;
  } casos[] = {{&TeDoc_NFCe::SetarNFCeDigitacao, "D", "Problemas ao setar a situação da NFCe para Digitação\r"},
               {&TeDoc_NFCe::SetarNFCeProcessamento, "P", "Problemas ao setar a situação da NFCe para Em Processamento!\r"},
               {&TeDoc_NFCe::SetarNFCeDenegada, "G", "Problemas ao setar a situação da NFCe para Denegada!\r"},
               {&TeDoc_NFCe::setarNFCeNaoTransmitida, "B", "Problemas ao setar a situação da NFCe para Não Transmitido\r\n"}};
  // The object is named apart: under -fsanitize=vptr GCC 12 loads `nfce` of `nfce->*p` only on
  // the branch for a virtual member, so after a raised setter the next call read a stale pointer.
  TeDoc_NFCe* const cupons = nfce;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    (cupons->*c.setar)(1001);
    EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), c.situacao);
    // without the point-of-sale connection the setter's own text comes first
    DBXConnection = nullptr;
    try {
      (cupons->*c.setar)(1001);
      ADD_FAILURE();
    } catch (const std::exception& e) {
      // rfind at position 0 is a test for a prefix: the setter's own text must come first, and the
      // error that caused it may follow.
      EXPECT_EQ(std::string(e.what()).rfind(c.erro, 0), 0u) << e.what();
    }
    // The next setter in the table needs the connection for its successful call, so it is put back
    // inside the loop.
    DBXConnection = conexao.get();
  }
}

TEST_F(NFCeTest, ValidacaoDaSituacao) {
  // Sending ("E") asks for a coupon in "D" and resolving ("R") for one in "P". With emission code
  // 9 a reason is also required, and a single space does not count as one.
  struct Caso {
    const char* situacao;
    const char* acao;
    short codigo;
    const char* motivo;
    bool permitido;
    const char* aviso;
  } casos[] = {
      {"D", "E", 1, "", true, ""},
      {"P", "E", 1, "", false, "Atenção! Somente é permitido enviar NFCe em Digitação!"},
      {"P", "R", 1, "", true, ""},
      {"D", "R", 1, "", false, "Atenção! Somente é permitido resolver NFCe em Processamento!"},
      {"D", "E", 9, " ", false, "Atenção! Informe o motivo da Contingência para prosseguir! "},
      {"D", "E", 9, "Sem internet", true, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.situacao) + c.acao);
    Exec(std::string("UPDATE NORVA_PDV.CUPOM SET SITUACAO = '") + c.situacao + "' WHERE ID_CUPOM = 1001");
    // The situation is judged from the open query, not from the table. The query is closed and
    // opened again so that it reads the row just updated; left open, it would still hold the
    // previous case's situation.
    nfce->Q_NFCe->Close();
    nfce->Q_NFCe->SetConnection(conexao.get());
    nfce->Q_NFCe->ParamByName("P_ID_CUPOM")->SetAsInteger(1001);
    nfce->Q_NFCe->Open();
    TFormaEmissao forma;
    forma.codigo = c.codigo;
    forma.MotivoContingencia = c.motivo;
    const size_t antes = Messages().size();
    EXPECT_EQ(nfce->ValidarSituacaoNFCe(nfce->Q_NFCe, c.acao, forma), c.permitido);
    // A permitted action must be silent as well: the number of boxes may not change.
    if (c.permitido) EXPECT_EQ(Messages().size(), antes);
    else EXPECT_TRUE(Shown(c.aviso));
  }
}

TEST_F(NFCeTest, RemocaoDoCDATA) {
  // The wrapper goes, and with it a line delimiter mark standing just before its end; the four
  // backslashes in the source are two in the text. A text without a wrapper, or an empty one,
  // comes back unchanged.
  struct Caso {
    const char* entrada;
    const char* saida;
  } casos[] = {{"<![CDATA[<nfeProc>x</nfeProc>]]>", "<nfeProc>x</nfeProc>"},
               {"<![CDATA[<nfeProc>x</nfeProc>\\\\linedelimiter]]>", "<nfeProc>x</nfeProc>"},
               {"<nfeProc>x</nfeProc>", "<nfeProc>x</nfeProc>"},
               {"", ""}};
  for (const Caso& c : casos) EXPECT_EQ(TeDoc_NFCe::RemoverCDATA(c.entrada), c.saida) << c.entrada;
}

// The coupon's log: the box's rich text stored by the point of sale, and the manager's "Gravar"
// appending its box to what was stored, read back line by line with colours.
TEST_F(NFCeTest, LogDoCupom) {
  // the origin is the point of sale until the host names another
  TeDoc_NFCe novo(nullptr, tela->Nucleo);
  EXPECT_EQ(novo.fOrigemEnvioNota, oePDV);
  // The colour and style are set before the call because they apply to the text added afterwards;
  // the red bold line is recognised by them when the log is read back at the end.
  fita->SelAttributes()->SetColor(clRed);
  fita->SelAttributes()->SetStyle(fsBold);
  // Braces and the backslash are control characters in RTF. They are in the line on purpose:
  // unless they are escaped when stored, they do not come back as typed.
  nfce->RegistrarLogNFCe("Falha: {chave} \\ ação", fita, 1001);
  fita->SelAttributes()->SetColor(clBlack);
  fita->SelAttributes()->SetStyle(0);
  nfce->RegistrarLogNFCe("Segunda linha", fita, 1001);
  // what is stored holds the lines before the current one
  const std::string guardado = Scalar("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  EXPECT_EQ(guardado.rfind("{\\rtf1", 0), 0u);
  // Without a box there is no rich text to store, so the plain line goes to the other column,
  // LOG_OPERACAO_ENVIO.
  nfce->RegistrarLogNFCe("sem caixa", nullptr, 1001);
  EXPECT_EQ(Scalar("SELECT LOG_OPERACAO_ENVIO FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), "sem caixa");
  // Coupon id 0 means there is no row to write: the line goes to the box alone, and the stored log
  // of 1001 stays as it was.
  nfce->RegistrarLogNFCe("só na caixa", fita, 0);
  EXPECT_EQ(Scalar("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), guardado);

  // With the manager as origin a line is no longer stored as it is logged. It gathers in the box
  // until "Gravar" writes the whole box.
  nfce->fOrigemEnvioNota = oeGerenciadoreDOC;
  TRichEdit caixa(nullptr);
  caixa.SelAttributes()->SetColor(clGreen);
  caixa.SelAttributes()->SetStyle(fsBold);
  caixa.Lines()->Add("   Cancelado pelo gerenciador");
  nfce->RegistrarLogNFCe("linha do gerenciador, não guardada", &caixa, 1001);
  EXPECT_EQ(Scalar("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"), guardado);
  // "Gravar" works as a command and not as a log line: it appends the box to the stored text, and
  // the word itself is not among the lines read back below.
  nfce->RegistrarLogNFCe("Gravar", &caixa, 1001);
  TRichEdit lida(nullptr);
  edoc::CarregarLogRtf(&lida, Scalar("SELECT LOG_OPERACAO_VENDA FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001"));
  // The red line comes from the point of sale's store and the two green ones from the manager's
  // box. "Segunda linha" is absent, because it was the current line when the log was last stored.
  EXPECT_EQ(LogDe(&lida), (std::vector<std::string>{"red+bold:    Falha: {chave} \\ ação", "green+bold:    Cancelado pelo gerenciador",
                                                     "green+bold:    linha do gerenciador, não guardada"}));
}

// On the module's own connection the NF-e parameters of the company name the Manager.
TEST_F(NFCeTest, ParametrosPelaConexaoDoModulo) {
  // The address is cleared so that finding it again proves this call set it, and not the fixture.
  tela->Nucleo->ServerURL.clear();
  nfce->setarParametrosEDocNFCe(1, tcBDE, 0, oeThreadEnvio);
  EXPECT_EQ(nfce->FtipoConexao, tcBDE);
  EXPECT_EQ(tela->Nucleo->ServerURL, "http://127.0.0.1:" + std::to_string(port));
  EXPECT_NE(tela->Nucleo->IdHTTP1->CustomHeader().find("cnpj=44555666000181"), std::string::npos);
}

// The schema's functions as the queries and blocks call them.
TEST_F(NFCeTest, FuncoesDoEsquemaPDV) {
  // The values go through text, so format counts as much as amount: a point for decimals, a zero
  // before it, halves rounded away from zero (-2.345 gives -2.35), and no minus sign on a value
  // that rounds to zero (-0.004 gives 0.00). NVL turns a NULL result into "nulo", which makes it
  // visible.
  struct Caso {
    const char* expressao;
    const char* valor;
  } casos[] = {
      {"NORVA_PDV.FORMAT_VALOR_NFCE(1234.5, 2)", "1234.50"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(0.005, 2)", "0.01"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(-0.004, 2)", "0.00"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(-2.345, 2)", "-2.35"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(2, 4)", "2.0000"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(0.1 + 0.2, 2)", "0.30"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE(1000000, 0)", "1000000"},
      {"NVL(NORVA_PDV.FORMAT_VALOR_NFCE(NULL, 2), 'nulo')", "nulo"},
      {"NORVA_PDV.FORMAT_DATE_NFCE(TO_DATE('05/01/2026 07:08:09', 'DD/MM/YYYY HH24:MI:SS'))", "2026-01-05T07:08:09-03:00"},
      {"TO_CHAR(NORVA_PDV.FORMAT_DATE_PDV('18/12/2026'), 'DD/MM/YYYY HH24:MI:SS')", "18/12/2026 00:00:00"},
      {"TO_CHAR(NORVA_PDV.FORMAT_DATE_PDV('18/12/2026 09:30'), 'DD/MM/YYYY HH24:MI:SS')", "18/12/2026 09:30:00"},
      {"TO_CHAR(NORVA_PDV.FORMAT_DATE_PDV('18/12/2026 09:30:15'), 'DD/MM/YYYY HH24:MI:SS')", "18/12/2026 09:30:15"},
      {"NORVA_PDV.DESCRICAO_SITUACAO('B')", "Não Transmitida"},
      {"NVL(NORVA_PDV.DESCRICAO_SITUACAO('X'), 'nulo')", "nulo"},
      {"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE(1001)", "0"},
      {"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE(1003)", "1"},
      {"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE(9999)", "2"},
      {"NORVA_PDV.SO_NUMERO('12.345.678/0001-95')", "12345678000195"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Scalar(std::string("SELECT ") + c.expressao + " FROM DUAL"), c.valor) << c.expressao;
  // A day that does not exist must raise an error and not roll over into March.
  EXPECT_ANY_THROW(Scalar("SELECT NORVA_PDV.FORMAT_DATE_PDV('31/02/2026') FROM DUAL"));
  // a new key at every call, row by row
  Exec("INSERT INTO NORVA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV) "
       "SELECT NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV FROM NORVA_PDV.PDV");
  // One INSERT made a row for each of the three terminals. Three distinct keys show that the
  // function ran for each row; run once for the whole statement, it would leave 1 here.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT ID_PDV_LOG_TIPO_EMISSAO) FROM NORVA_PDV.PDV_LOG_TIPO_EMISSAO"), "3");
}
