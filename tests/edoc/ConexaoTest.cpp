// The Manager eDoc connection: parameters, base address and cookie, exception answers, the
// service status and its parser.
#include "ui/Dialogs.h"
#include "EdocFixture.h"
#include "edoc/U_eDoc_NFe.h"

namespace {

// One screen is taken through three parameter sets in turn. Each configurarParametrosEDoc call
// rereads the company's row and rebuilds both the address and the cookie, so an UPDATE has no
// effect until the next call. The last set is refused and has to leave the result of the second
// one standing.
TEST_F(EdocTest, CookieLineAndAddressAreBuiltFromTheParameters) {
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = 'h', EDOC_PORTA = 8082, EDOC_GRUPO = 'G', EDOC_USUARIO = 'u', "
       "EDOC_SENHA = 'p' WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  Configura(tela->TabSheetNFe);
  EXPECT_EQ(tela->Nucleo->ServerURL, "http://h:8082");
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), "Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=G&usuario=u&senha=p;")
      << "a Null argument takes the company's digits";
  // An explicit CNPJ replaces only the cnpj field; group, user and password still come from the
  // parameter row. The later calls pass Null and get the company's own digits back.
  tela->Nucleo->configurarParametrosEDoc(std::string("12345678000199"));
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=G&usuario=u&senha=p;");
  EXPECT_EQ(tela->Nucleo->delimitador, "|");
  // each value form-encoded, so that "&", "=", "%26" and blanks reach the Manager as typed
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_GRUPO = 'A&B C', EDOC_SENHA = 'x&y=1%26' WHERE CODIGO_EMPRESA = 1");
  tela->Nucleo->configurarParametrosEDoc(Null());
  // The separators between fields stay raw while the values are encoded: "A&B C" gives A%26B+C,
  // and the typed "%26" gives %2526, because its percent sign is itself encoded. Left as %26 it
  // would be decoded to "&" and change the password.
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(),
            "Cookie: ManagerAPIWeb=cnpj=44555666000181&grupo=A%26B+C&usuario=u&senha=x%26y%3D1%2526;");
  // a line break in a parameter would start a header of its own: refused, the previous line kept
  const std::string anterior = tela->Nucleo->IdHTTP1->CustomHeader();
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = 'outro', EDOC_GRUPO = 'G' || CHR(13) || CHR(10) || 'X-Injetado: 1' "
       "WHERE CODIGO_EMPRESA = 1");
  // A refusal surfaces in two ways: a box with a fixed introduction, "\r" and the specific reason,
  // and an EAbort that stops the caller.
  EXPECT_THROW(tela->Nucleo->configurarParametrosEDoc(Null()), EAbort);
  EXPECT_TRUE(Shown("Gerenciador e-Doc: Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro "
                    "retornado.\rAtenção! O parâmetro Grupo do eDoc contém um caractere de controle!"));
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), anterior);
  EXPECT_EQ(tela->Nucleo->ServerURL, "http://h:8082");
}

TEST_F(EdocTest, MissingParameterShowsItsErrorAndStopsTheEntry) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  // These two values belong to company 1 and are the reference for the whole loop: no failed
  // attempt for company 2 may alter either of them.
  const std::string url = tela->Nucleo->ServerURL, cookie = tela->Nucleo->IdHTTP1->CustomHeader();
  // an invoice of company 2 on the NF-e tab, whose parameters lose one column at a time
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO) "
       "VALUES (5390, 2, 390, 1, 'D')");
  struct Caso {
    const char* coluna;
    const char* mensagem;
  };
  for (const Caso& c : {Caso{"EDOC_HOST", "Atenção! Host não configurado!"},
                        Caso{"EDOC_PORTA", "Atenção! Porta não configurada!"},
                        Caso{"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
                        Caso{"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
                        Caso{"EDOC_SENHA", "Atenção! Senha não configurada!"},
                        Caso{"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}}) {
    Exec(std::string("UPDATE NORVA_NFE.PARAMETROS SET ") + c.coluna + " = NULL WHERE CODIGO_EMPRESA = 2");
    // Reopening the query on invoice 5390 is what moves the configuration to company 2. Company
    // 1's row is complete, so reading it instead would raise nothing and the EAbort expectation
    // would fail.
    tela->NFe->Q_NFe->Close();
    tela->NFe->Q_NFe->ParamByName("id_nota_fiscal")->SetAsInteger(5390);
    tela->NFe->Q_NFe->Open();
    EXPECT_THROW(tela->Nucleo->configurarParametrosEDoc(Null()), EAbort) << c.coluna;
    EXPECT_TRUE(Shown(std::string("Gerenciador e-Doc: Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue "
                                  "abaixo o erro retornado.\r") + c.mensagem))
        << c.coluna;
    EXPECT_EQ(tela->Nucleo->ServerURL, url) << "the previous company's address is not used: the entry stops";
    EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), cookie);
    // All six columns are restored whichever one was cleared, so the next pass starts with a
    // single one missing. A leftover NULL could bring up the previous column's message in place of
    // the expected one.
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = 1, EDOC_GRUPO = 'G', "
         "EDOC_USUARIO = 'u', EDOC_SENHA = 's', EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 2");
  }
}

// Unlike the case above, no earlier configuration exists to fall back on, so address and cookie
// keep their initial empty strings. The error comes out of Configura, which loads the parameters
// itself; creating the screen does not fail.
TEST_F(EdocTest, NullPortOnANewScreenLeavesTheAddressEmpty) {
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = NULL WHERE CODIGO_EMPRESA = 1");
  CriaTela();
  EXPECT_THROW(Configura(tela->TabSheetNFe), EAbort);
  EXPECT_TRUE(Shown("MESSAGE error Gerenciador e-Doc: Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue "
                    "abaixo o erro retornado.\rAtenção! Porta não configurada!"));
  EXPECT_EQ(tela->Nucleo->ServerURL, "");
  EXPECT_EQ(tela->Nucleo->IdHTTP1->CustomHeader(), "");
}

TEST_F(EdocTest, ExceptionAnswersRaiseClassAndTextInEitherLetterCase) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  struct Caso {
    std::string resposta;
    std::string mensagem;  // empty: no error
  };
  // The marker counts only at the start of the answer, so the word inside an authorised XML or
  // after a tag is no error, nor is an empty answer. Only the separator between class and text
  // turns into a blank: "Nota não encontrada|lote 3" keeps its bar, and an empty text leaves the
  // class with a trailing blank.
  const Caso casos[] = {
      {"EXCEPTION|EspdManNFeHandleNotFoundException|Nota não encontrada|lote 3",
       "EspdManNFeHandleNotFoundException Nota não encontrada|lote 3"},
      {"exception|EspdManNFeHandleNotFoundException|Nota não encontrada",
       "EspdManNFeHandleNotFoundException Nota não encontrada"},
      {"Exception|EspdManException|", "EspdManException "},
      {"123|41201244555666000181550010000005011000005017|100|Autorizado|AUTORIZADA|<nfeProc><infAdic>Exception "
       "prevista</infAdic></nfeProc>",
       ""},
      {"<xml>EXCEPTION|nada</xml>", ""},
      {"", ""},
  };
  for (const Caso& c : casos) {
    // Both entry points must agree on each answer: this one reports the error as a boolean, while
    // validaException throws it.
    EXPECT_EQ(tela->Nucleo->validaExceptionSemRetornarExcecao(c.resposta), !c.mensagem.empty()) << c.resposta;
    if (c.mensagem.empty()) {
      EXPECT_NO_THROW(tela->Nucleo->validaException(c.resposta)) << c.resposta;
      continue;
    }
    try {
      tela->Nucleo->validaException(c.resposta);
      // The message is compared only inside the catch, so without this line a call that returns
      // normally would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.resposta;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.mensagem);
    }
  }
  // A real refusal of the stand-in: a wrong password.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_SENHA = 'errada' WHERE CODIGO_EMPRESA = 1");
  // The password travels in the cookie, so the parameters are loaded again before the request;
  // changing the row alone would still send the old one.
  tela->Nucleo->configurarParametrosEDoc(Null());
  const std::string resposta = tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/nfe/status");
  try {
    tela->Nucleo->validaException(resposta);
    ADD_FAILURE() << resposta;
  } catch (const Exception& e) {
    // rfind from position 0 tests the prefix only, leaving the rest of the text free, apart from
    // the password, which must not be repeated in it.
    EXPECT_EQ(e.Message().rfind("EspdManAutenticacaoException ", 0), 0u) << e.Message();
    EXPECT_EQ(e.Message().find("errada"), std::string::npos);
  }
}

TEST_F(EdocTest, StatusAnswerFillsTheLabelsAndTheModeSelector) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  tela->verificarStatusServico();
  EXPECT_EQ(tela->lblAmbiente->Caption(), "2 - Homologação");
  EXPECT_EQ(tela->lblScan->Caption(), "Serviço em Operação");
  EXPECT_EQ(tela->lblSefaz->Caption(), "Serviço em Operação");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0);
  EXPECT_EQ(tela->comboModo->Items()->Count(), 4);
  EXPECT_EQ(tela->comboModo->Items()->Strings(2), "SVC-RS") << "a company in PR";
  EXPECT_TRUE(tela->TimerAtualizaStatus->Enabled());
  EXPECT_EQ(tela->RichProgresso->Lines()->Count(), 0);
  EXPECT_EQ(server->requests().back().target, "/ManagerAPIWeb/nfe/status");

  // The button's enabled state doubles as the guard of verificarStatusServico, so the request
  // count is taken first and must not move.
  const size_t pedidos = server->requests().size();
  tela->btnAtualizaStatus->SetEnabled(false);
  tela->verificarStatusServico();
  EXPECT_EQ(server->requests().size(), pedidos) << "Atualiza disabled: no request";

  // The parser returns the raw mode "SVCRS" and selects entry 2, shown as "SVC-RS". From
  // "108|Paralisado;curto" the label drops the code before the bar and turns the semicolon into a
  // blank.
  EXPECT_EQ(tela->validarStatus("[Status]\r\nAMBIENTE=1 - Produção\r\nMODOATUAL=SVCRS\r\nSCAN=107|Em Operação\r\n"
                                "NORMAL=108|Paralisado;curto\r\n[Estatística]\r\nDocumentos=0"),
            "SVCRS");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 2);
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
  EXPECT_EQ(tela->lblAmbiente->Caption(), "1 - Produção");
  EXPECT_EQ(tela->lblSefaz->Caption(), "Paralisado curto");
  // The same markers on a single line, without the [Status] heading, are still read, so the parser
  // does not depend on line breaks. Returning to Normal also hides the reason box again.
  tela->validarStatus("AMBIENTE=2 MODOATUAL=Normal SCAN=107|a NORMAL=107|b [Estatística]");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 0);
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
  EXPECT_NO_THROW(tela->validarStatus("sem marcadores"));
}

TEST_F(EdocTest, StatusCheckMakesNoRequestInCountry5860OrInFsdaAndEpec) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  tela->preencherModosNFe();
  const size_t pedidos = server->requests().size();
  for (int indice : {1, 3}) {
    tela->comboModo->SetItemIndex(indice);
    tela->verificarStatusServico();
  }
  // Back on entry 0 the mode no longer holds the request back, so only the country can stop the
  // last call. One count taken beforehand covers all three calls.
  tela->comboModo->SetItemIndex(0);
  Exec("UPDATE NORVA.CONFIG_NORVA SET CODIGO_PAIS_EMPRESA = 5860");
  tela->verificarStatusServico();
  EXPECT_EQ(server->requests().size(), pedidos);
}

TEST_F(EdocTest, ExpiredCertificateInTheStatusShowsThePanel) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  manager_edoc::Scenario s;
  s.cnpj = kCnpjEmpresa1;
  s.action = manager_edoc::Action::ExpiredCertificate;
  server->add_scenario(s);
  tela->verificarStatusServico();
  EXPECT_TRUE(tela->pnlStatusComunicacaoManager->Visible());
  const std::string texto = tela->MemoMensagemFalhaComunicacao->Lines()->Text();
  EXPECT_NE(texto.find("Atenção! Certificado vencido em "), std::string::npos) << texto;
  // The same method clears the panel: an expired-certificate text gives true, and the plain "ok"
  // that follows gives false and hides what the status check had shown.
  EXPECT_TRUE(tela->verificarCertificadoVencido("exception|x|certificado vencido em 01/01/2020 10:00:00."));
  EXPECT_FALSE(tela->verificarCertificadoVencido("ok"));
  EXPECT_FALSE(tela->pnlStatusComunicacaoManager->Visible());
}

TEST_F(EdocTest, SlowAndDroppedStatusEndInRedWithoutSecrets) {
  CriaTela();
  Configura(tela->TabSheetNFe);
  tela->Nucleo->IdHTTP1->SetTimeoutMs(200);
  AddScenario(manager_edoc::Action::Slow, 1500);
  tela->atualizarStatusFacade();
  AddScenario(manager_edoc::Action::Drop);
  // A disabled button would suppress the second status request, and the dropped connection would
  // never be exercised.
  tela->btnAtualizaStatus->SetEnabled(true);
  tela->atualizarStatusFacade();
  const std::vector<std::string> log = Log();
  int vermelhas = 0;
  for (const std::string& l : log) {
    // The comparison adds 1 for each line that starts with the red and bold mark, so the total
    // must be 2, one for each failed status.
    vermelhas += l.rfind("red+bold: ", 0) == 0;
    EXPECT_EQ(l.find(kSenhaDemo), std::string::npos) << l;
  }
  EXPECT_EQ(vermelhas, 2) << testing::PrintToString(log);
  for (const auto& r : server->requests())
    for (const auto& [k, v] : r.headers) EXPECT_EQ(v.find(kSenhaDemo), std::string::npos) << "the peer's log masks it";
}

}  // namespace

// The CT-e mode read at the screen's show: in FS-DA the contingency entry is chosen and the reason
// box shown only when that entry took.
TEST_F(EdocTest, CTeModeInContingencyShowsTheReasonOnlyWhenTheEntryTook) {
  CriaTela(true);
  Configura(tela->TabSheetNFe);
  tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/cte/modo?Modo=FSDA");
  tela->comboModo->Items()->Clear();
  tela->GroupBoxMotivoContingencia->SetVisible(false);
  // The returned text follows the manager, not the selector: with an empty list index 1 cannot be
  // taken, so ItemIndex stays at -1 and the box stays hidden, yet the answer is still
  // CONTINGENCIA.
  EXPECT_EQ(tela->retornaModoCTe(), "CONTINGENCIA");
  EXPECT_EQ(tela->comboModo->ItemIndex(), -1);
  EXPECT_FALSE(tela->GroupBoxMotivoContingencia->Visible());
  EXPECT_EQ(tela->lblAmbiente->Caption(), "Homologação");
  tela->comboModo->Items()->Add("Normal");
  tela->comboModo->Items()->Add("Contingência");
  EXPECT_EQ(tela->retornaModoCTe(), "CONTINGENCIA");
  EXPECT_EQ(tela->comboModo->ItemIndex(), 1);
  EXPECT_TRUE(tela->GroupBoxMotivoContingencia->Visible());
  tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/cte/modo?Modo=Normal");
  EXPECT_EQ(tela->retornaModoCTe(), "NORMAL");
}
