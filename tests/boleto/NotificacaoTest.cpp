// The notification composer: the address check, the list's validation, the tags, the size text,
// the attachments, and the rows it queues in NORVA.NOTIFICACAO and NORVA.NOTIFICACAO_ANEXO.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "BoletoFixture.h"
#include "boleto/U_Notify.h"

namespace {

// Exercises the composer form inside the test process, from its static helpers (address check, tag
// replacement, size text) through validation and queueing to the screen itself. The fixture adds
// the form to what BoletoTest provides: the database session, the scripted user and the messages
// shown. Most tests start from a valid notification and spoil the part they look at. Answers and
// commands for the user must be queued before the click that needs them, because that click runs
// the whole dialog before it returns. Outcomes are read from the database and from the shown
// messages.
class NotificacaoTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    notify = TCustomForm::Create<TF_Notify>(Application);
  }
  // The form goes first, while everything the base fixture set up still exists. The check covers a
  // SetUp that ended before the form was created.
  void TearDown() override {
    if (notify) notify->Free();
    BoletoTest::TearDown();
  }
  // Writing the same name again replaces the earlier file, so a test can ask for "nota.xml" twice.
  // Binary mode keeps the size equal to the bytes given.
  std::string Arquivo(const std::string& nome, const std::string& bytes) {
    std::filesystem::create_directories(dir / "anexos");
    const auto caminho = dir / "anexos" / nome;
    std::ofstream(caminho, std::ios::binary) << bytes;
    return caminho.string();
  }
  // Valid in everything except perhaps the recipients, which the caller chooses. Entity 101 and
  // the name SERRA AZUL are what the messages quote as "101 - SERRA AZUL". The subject and text
  // carry tags, but the tag values are left to each test, and <SEM_TAG> gets none anywhere.
  std::unique_ptr<TNotificacoes> Notificacao(const std::string& destinatario) {
    auto n = std::make_unique<TNotificacoes>();
    n->chave = Variant(std::string("101"));
    n->tabela = Variant(std::string("NORVA_FIN.TITULO_RECEBER"));
    n->remetente = Variant(std::string("cobranca@serraazul.com.br"));
    n->destinatario = Variant(destinatario);
    n->assunto = Variant(std::string("Boleto da nota <TITULO_NUMERO_NOTA>"));
    n->mensagem = Variant(std::string("Prezado <cliente_razao_social>, seguem: <LISTA_ANEXO>. <SEM_TAG>"));
    n->nome = Variant(std::string("SERRA AZUL"));
    n->codigoEmpresa = Variant(1);
    n->idProcesso = Variant(1);
    n->Entidade->idEntidade = Variant(101);
    return n;
  }
  // Counts over all messages since the start of the test. Expecting 1 after several actions
  // therefore also proves that the later ones did not show the message again.
  int Mostrou(const std::string& texto) const {
    int n = 0;
    for (const std::string& m : user->Messages()) n += m.find(texto) != std::string::npos;
    return n;
  }
  TF_Notify* notify = nullptr;
};

TEST_F(NotificacaoTest, ConfereEnderecos) {
  const std::pair<const char*, bool> casos[] = {
      {"a@b.com", false},       {"a@bc.com", true},        {"ana b@cd.com", true},   {"ab@@cd.com", false},
      {"ab@cdcom", false},      {".ab@cd.com", false},     {"ab@cd.com.", false},    {"@abcd.com", false},
      {"ab.@cd.com", false},    {"ab@.cd.com", false},     {"joão@cd.com", false},   {"ab\\c@cd.com", false},
      {"ab+c@cd.com", false},   {"ab_c-d@cd.com.br", true}, {"abc@cd.com>", false},  {"abc@cd.com ", true}};
  for (const auto& [email, valido] : casos) EXPECT_EQ(TF_Notify::validarEmail(email), valido) << email;
}

TEST_F(NotificacaoTest, ValidaAListaNaOrdem) {
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  lista.push_back(Notificacao("financeiro@serraazul.com.br;cobranca@serraazul.com.br"));
  EXPECT_TRUE(notify->validarListaDeEmail(lista));
  // a final ";" leaves an empty address
  lista.push_back(Notificacao("financeiro@serraazul.com.br;"));
  EXPECT_FALSE(notify->validarListaDeEmail(lista));
  EXPECT_EQ(Mostrou("Email Inválido para a Entidade: 101 - SERRA AZUL!"), 1);
  // The second notification now has three faults at once: a text of blanks only, no sender, and
  // the empty address from before. The one about the text is expected, so blanks count as no
  // message.
  lista[1]->mensagem = Variant(std::string("  "));
  lista[1]->remetente = Variant(std::string());
  EXPECT_FALSE(notify->validarListaDeEmail(lista));
  EXPECT_EQ(Mostrou("É Necessário Informar uma Mensagem para a Entidade: 101 - SERRA AZUL!"), 1);
}

// The recipient text of one notification: trimmed, cut at every ";", each piece checked, the
// empty piece after a final ";" as well.
TEST_F(NotificacaoTest, ConfereOTextoDosDestinatarios) {
  // A null message means that the text is accepted. A comma does not separate addresses: the whole
  // text stays one piece with two "@" and is refused.
  const std::pair<const char*, const char*> casos[] = {
      {"financeiro@serraazul.com.br", nullptr},
      {"  financeiro@serraazul.com.br  ", nullptr},
      {"financeiro@serraazul.com.br; cobranca@serraazul.com.br", nullptr},
      {"Ana Maria@serraazul.com.br", nullptr},
      {"financeiro@serraazul.com.br;", "Email Inválido"},
      {"financeiro@serraazul.com.br;;cobranca@serraazul.com.br", "Email Inválido"},
      {"financeiro@serraazul.com.br; ", "Email Inválido"},
      {"joão@serraazul.com.br", "Email Inválido"},
      {"financeiro@serraazul.com.br;conceição@serraazul.com.br", "Email Inválido"},
      {"financeiro@serraazul.com.br,cobranca@serraazul.com.br", "Email Inválido"},
      {"   ", "É Necessário informar o Email"},
      {"", "É Necessário informar o Email"}};
  for (const auto& [texto, mensagem] : casos) {
    std::vector<std::unique_ptr<TNotificacoes>> lista;
    lista.push_back(Notificacao(texto));
    // Messages pile up over the cases, so each one compares the size before and after: exactly one
    // more for a refusal, none for an accepted text.
    const size_t antes = user->Messages().size();
    EXPECT_EQ(notify->validarListaDeEmail(lista), mensagem == nullptr) << texto;
    const auto mensagens = user->Messages();
    if (mensagem) {
      ASSERT_EQ(mensagens.size(), antes + 1) << texto;
      EXPECT_NE(mensagens.back().find(std::string(mensagem) + " para a Entidade: 101 - SERRA AZUL!"), std::string::npos)
          << texto << ": " << mensagens.back();
    } else {
      EXPECT_EQ(mensagens.size(), antes) << texto;
    }
  }
}

TEST_F(NotificacaoTest, TagsSemDiferencaDeCaixaEAPrimeiraVence) {
  std::vector<std::unique_ptr<TTag>> tags;
  // The first two tags differ only in case, so both match the same place in the text; the value of
  // the earlier one must be used.
  tags.push_back(std::make_unique<TTag>(Variant(std::string("<CLIENTE_RAZAO_SOCIAL>")), Variant(std::string("SERRA AZUL"))));
  tags.push_back(std::make_unique<TTag>(Variant(std::string("<cliente_razao_social>")), Variant(std::string("OUTRA"))));
  tags.push_back(std::make_unique<TTag>(Variant(std::string("<NOTA>")), Variant(4004)));
  // The number 4004 becomes text and replaces both occurrences of its tag, while <OUTRA>, which no
  // tag in the list names, stays as it is.
  EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem(tags, "<Cliente_Razao_Social>: nota <nota>, <nota>; <OUTRA>"),
            "SERRA AZUL: nota 4004, 4004; <OUTRA>");
}

TEST_F(NotificacaoTest, TamanhoDoArquivo) {
  // The unit changes only above a limit, not on it: 1024 stays in bytes and 1048576 is still "1024
  // Kb". In between, 1500 / 1024 = 1.4648 gives "1,46 Kb", and whole results show no decimals. An
  // empty file gives the unit without a digit.
  const std::pair<size_t, const char*> casos[] = {
      {0, " bytes"}, {1024, "1024 bytes"}, {1500, "1,46 Kb"}, {1048576, "1024 Kb"}, {2 * 1048576, "2 Mb"}};
  for (const auto& [bytes, texto] : casos)
    EXPECT_EQ(TF_Notify::getTamanhoArquivoFormatado(Arquivo("f" + std::to_string(bytes), std::string(bytes, 'x'))), texto) << bytes;
  // A file that does not exist answers -1, which keeps it apart from an empty one.
  EXPECT_EQ(TF_Notify::TamanhoArquivoBytes((dir / "nenhum").string()), -1);
}

TEST_F(NotificacaoTest, AnexoDeMesmoNomeERecusado) {
  TAnexo a;
  a.nomeArquivo = Variant(std::string("boleto.pdf"));
  a.caminhoArquivo = Arquivo("boleto.pdf", "%PDF");
  EXPECT_TRUE(notify->adicionarAnexo(a, 0));
  // Only the path changes. The refusal goes by the file name, since one mail would otherwise carry
  // two attachments that look the same.
  a.caminhoArquivo = "/outra/pasta/boleto.pdf";
  EXPECT_FALSE(notify->adicionarAnexo(a, 0));
  EXPECT_EQ(Mostrou("ATENÇÃO: O Arquivo \" boleto.pdf\" já foi anexado. Por favor verifique."), 1);
  notify->removerAnexo("boleto.pdf");
  EXPECT_TRUE(notify->Anexos().empty());
}

// Each notification one queued row with its tags replaced; the attachments of every recipient and
// of its own entity, with their bytes; an attachment that cannot be read fails alone, and the run
// then says it failed.
TEST_F(NotificacaoTest, EnfileiraComTagsEAnexos) {
  // Entity 0 marks an attachment for every recipient; another number ties it to that entity.
  auto anexo = [&](const char* nome, const std::string& caminho, int entidade) {
    auto a = std::make_shared<TAnexo>();
    a->nomeArquivo = Variant(std::string(nome));
    a->caminhoArquivo = caminho;
    a->idEntidade = Variant(entidade);
    return a;
  };
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  lista.push_back(Notificacao("financeiro@serraazul.com.br"));
  lista[0]->Entidade->adicionarTag(Variant(std::string("<TITULO_NUMERO_NOTA>")), Variant(4004));
  lista[0]->Entidade->adicionarTag(Variant(std::string("<CLIENTE_RAZAO_SOCIAL>")), Variant(std::string("SERRA AZUL")));
  // The list tag is given no value here, yet the queued text reads "boleto.pdf; nota.xml": the
  // composer fills it with the attachments that go with this notification.
  lista[0]->Entidade->adicionarTag(Variant(std::string("<LISTA_ANEXO>")), Variant(std::string()));
  // The length 6 is given because the content has a zero byte, at which a plain C string would end
  // after 4. The third file belongs to entity 302, so this notification for 101 must leave it out.
  lista[0]->ListaAnexos = {anexo("boleto.pdf", Arquivo("boleto.pdf", std::string("%PDF\0\1", 6)), 0),
                           anexo("nota.xml", Arquivo("nota.xml", "<nfe/>"), 101),
                           anexo("outro.xml", Arquivo("outro.xml", "<x/>"), 302)};
  EXPECT_TRUE(notify->notificar(lista));
  EXPECT_EQ(Scalar("SELECT ID_PROCESSO_NOTIFICACAO || '|' || TIPO || '|' || ENVIADO || '|' || USUARIO_CRIACAO || '|' || "
                   "REMETENTE || '|' || DESTINATARIO || '|' || ASSUNTO || '|' || TABELA || '|' || CHAVE || '|' || CODIGO_EMPRESA "
                   "FROM NORVA.NOTIFICACAO"),
            "1|E|0|NORVA|cobranca@serraazul.com.br|financeiro@serraazul.com.br|Boleto da nota 4004|NORVA_FIN.TITULO_RECEBER|101|1");
  EXPECT_EQ(Scalar("SELECT MENSAGEM FROM NORVA.NOTIFICACAO"), "Prezado SERRA AZUL, seguem: boleto.pdf; nota.xml. <SEM_TAG>");
  EXPECT_EQ(Scalar("SELECT LISTAGG(NOME_ARQUIVO || '=' || LENGTH(ANEXO), ',') WITHIN GROUP (ORDER BY NOME_ARQUIVO) "
                   "FROM NORVA.NOTIFICACAO_ANEXO"),
            "boleto.pdf=6,nota.xml=6");
  // The length alone would not show a changed byte, so the stored content is read back and
  // compared, zero byte included.
  auto bytes = session->Execute("SELECT ANEXO FROM NORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'boleto.pdf'");
  ASSERT_TRUE(bytes->Next());
  EXPECT_EQ(bytes->Get(0).text, std::string("%PDF\0\1", 6));

  // The file that cannot be read stands first, so the test also shows that the loop goes on to the
  // next one.
  lista[0]->ListaAnexos = {anexo("sumiu.pdf", (dir / "sumiu.pdf").string(), 0), anexo("nota.xml", Arquivo("nota.xml", "<nfe/>"), 0)};
  EXPECT_FALSE(notify->notificar(lista));
  EXPECT_EQ(Mostrou("Erro ao gerar Anexo Notificação. Erro: "), 1);
  // the message stays queued and the next attachment goes with it; the failure is the answer
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "2");
  // In order of id: two rows from the first call, then only nota.xml from the second. Nothing is
  // stored for sumiu.pdf.
  EXPECT_EQ(Scalar("SELECT LISTAGG(NOME_ARQUIVO, ',') WITHIN GROUP (ORDER BY ID_NOTIFICACAO_ANEXO) FROM NORVA.NOTIFICACAO_ANEXO"),
            "boleto.pdf,nota.xml,nota.xml");
  // An empty list is not a success either.
  EXPECT_FALSE(notify->notificar({}));
}

// Line breaks from the data (a tag's value, the addresses, the template's subject) never reach a
// header field of the queued mail; the message keeps its own.
TEST_F(NotificacaoTest, NoLineBreakReachesAHeaderField) {
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  // Each break in a header field, CRLF or a lone LF, becomes one space. What followed it stays as
  // plain text in the same field.
  lista.push_back(Notificacao("financeiro@serraazul.com.br\r\nBcc: espiao@fora.com"));
  lista[0]->remetente = Variant(std::string("cobranca@serraazul.com.br\nCc: outro@fora.com"));
  // Here a break comes from two places, the tag's value and the end of the template. The one
  // inside becomes a space and the one at the end disappears, so the cleaning has to cover the
  // replaced value too.
  lista[0]->assunto = Variant(std::string("Boleto <CLIENTE_RAZAO_SOCIAL>\r\n"));
  lista[0]->mensagem = Variant(std::string("Linha 1\r\nLinha 2 <CLIENTE_RAZAO_SOCIAL>"));
  lista[0]->Entidade->adicionarTag(Variant(std::string("<CLIENTE_RAZAO_SOCIAL>")),
                                   Variant(std::string("COOP\r\nBcc: espiao@fora.com")));
  EXPECT_TRUE(notify->notificar(lista));
  EXPECT_EQ(Scalar("SELECT REMETENTE || '|' || DESTINATARIO || '|' || ASSUNTO FROM NORVA.NOTIFICACAO"),
            "cobranca@serraazul.com.br Cc: outro@fora.com|financeiro@serraazul.com.br Bcc: espiao@fora.com|"
            "Boleto COOP Bcc: espiao@fora.com");
  EXPECT_EQ(Scalar("SELECT MENSAGEM FROM NORVA.NOTIFICACAO"), "Linha 1\r\nLinha 2 COOP\r\nBcc: espiao@fora.com");
}

// New addresses go to the entity in lower case under the process's type, once.
TEST_F(NotificacaoTest, GravaEnderecosNovosDaEntidade) {
  std::vector<std::unique_ptr<TNotificacoes>> lista;
  // Mixed case, a space after the separator, a line break and a final ";" in one text: two clean
  // lower-case addresses must come out, and the empty last piece is dropped here, although the
  // validation would refuse it.
  lista.push_back(Notificacao("Financeiro@SerraAzul.com.br; fiscal@serraazul.com.br\r\n;"));
  notify->gravarEmailsEntidade(lista, 1);
  // The second call repeats the first; the list below would show each address twice if existing
  // ones were not recognised.
  notify->gravarEmailsEntidade(lista, 1);
  EXPECT_EQ(Scalar("SELECT LISTAGG(EMAIL || ':' || TIPO_MAIL, ',') WITHIN GROUP (ORDER BY EMAIL) FROM NORVA_VEN.ENTIDADE_EMAIL "
                   "WHERE ID_ENTIDADE = 101 AND TIPO_MAIL = 'FI'"),
            "financeiro@serraazul.com.br:FI,fiscal@serraazul.com.br:FI");
}

// The screen over a process: the senders (the process's, then the user's own), one row per entity
// with the addresses of the process's type, the selection buttons, and the address picker.
TEST_F(NotificacaoTest, TelaDoProcesso) {
  std::vector<std::shared_ptr<TEntidade>> entidades;
  for (int id : {301, 302, 101}) {
    entidades.push_back(std::make_shared<TEntidade>());
    entidades.back()->idEntidade = Variant(id);
  }
  notify->gerenciarNotificacoes(1, "NORVA_VEN.ENTIDADE", entidades, 1, false);
  // The last argument decides whether attachments are offered. Without their panel the message box
  // is 378 high; with it, as in the second call below, it is 248, leaving 130 for the panel.
  EXPECT_FALSE(notify->pnlAnexos->Visible());
  EXPECT_EQ(notify->meMensagens->Height(), 378);
  EXPECT_EQ(notify->cmbRemetente->UserChoices(),
            (std::vector<std::string>{"cobranca@serraazul.com.br", "norva@serraazul.com.br"}));
  EXPECT_EQ(VarToStr(notify->cmbRemetente->KeyValue()), "cobranca@serraazul.com.br");
  // Gives each row as selected|client|addresses|entity. It walks the table to its end and leaves
  // it there, so a test must move to a row again before editing one.
  auto linhas = [&] {
    std::vector<std::string> r;
    TMemTable* t = notify->qryDestinatario;
    for (t->First(); !t->Eof(); t->Next())
      r.push_back(t->FieldByName("SELECIONADO")->AsString() + "|" + t->FieldByName("CODIGO_CLIENTE")->AsString() + "|" +
                  t->FieldByName("EMAIL")->AsString() + "|" + t->FieldByName("ID_ENTIDADE")->AsString());
    return r;
  };
  // Rows follow the order in which the entities were passed. Entity 101 has no address of this
  // process's type but still gets its row, with an empty field.
  EXPECT_EQ(linhas(), (std::vector<std::string>{
                         "1|3001|tesouraria@camposgerais.coop.br;financeiro@coopcamposgerais.com.br|301",
                         "1|3002|financeiro@portoseco.com.br;contas.pagar@portoseco.com.br;contas@portosecoitajai.com.br|302",
                         "1|1001||101"}));
  // Unticking the first row gives 0, 1, 1, so that inverting has a visible result on both values:
  // 1, 0, 0.
  notify->qryDestinatario->First();
  notify->qryDestinatario->Edit();
  notify->qryDestinatario->FieldByName("SELECIONADO")->SetAsInteger(0);
  notify->qryDestinatario->Post();
  notify->b_InverterSelecao->Click();
  EXPECT_EQ(linhas()[0].substr(0, 2) + linhas()[1].substr(0, 2) + linhas()[2].substr(0, 2), "1|0|0|");
  notify->b_SelecionarTodos->Click();
  EXPECT_EQ(linhas()[2].substr(0, 2), "1|");

  // process 3: no address filled in, and the picker lists every address of the entity
  notify->gerenciarNotificacoes(3, "NORVA_VEN.ENTIDADE", {entidades[2]}, 1, true);
  EXPECT_TRUE(notify->pnlAnexos->Visible());
  EXPECT_EQ(notify->meMensagens->Height(), 248);
  EXPECT_EQ(linhas(), (std::vector<std::string>{"1|1001||101"}));
  // This process brings no sender of its own, so only the user's address is offered.
  EXPECT_EQ(notify->cmbRemetente->UserChoices(), (std::vector<std::string>{"norva@serraazul.com.br"}));
  // the picker's statement sets no order: the row to pick is found in its grid first
  user->Queue("grid F_PesquisaGlobal2.DBGrid1");
  // Both commands are waiting before the click, which returns only when the picker has been
  // closed. This first visit only prints the grid and cancels.
  user->Queue("click F_PesquisaGlobal2.B_Cancela");
  notify->btnEmailDestinatario->Click();
  std::vector<std::string> mostradas;
  for (const char* s : {"fiscal@serraazul.com.br\tFaturamento", "mdfe@serraazul.com.br\tFaturamento",
                        "comercial@serraazul.com.br\tComercial"})
    EXPECT_NE(transcript.str().find(s), std::string::npos) << s << "\n" << transcript.str();
  {
    // Collects the grid's lines in the order printed, so that an index here is a row number there.
    // The tab after the address picks out grid lines and passes over other text that mentions one.
    // This needs every address of the entity to be in this domain; a row from another would shift
    // the count.
    std::istringstream linhasGrade(transcript.str());
    for (std::string l; std::getline(linhasGrade, l);)
      if (l.find("@serraazul.com.br\t") != std::string::npos) mostradas.push_back(l);
  }
  const auto comercial = std::find_if(mostradas.begin(), mostradas.end(), [](const std::string& l) {
    return l.find("comercial@serraazul.com.br\tComercial") != std::string::npos;
  });
  // An assertion that stops the test, because the subtraction below gives a valid row only if the
  // line was found.
  ASSERT_NE(comercial, mostradas.end()) << transcript.str();
  EXPECT_EQ(linhas(), (std::vector<std::string>{"1|1001||101"}));
  // A double click picks the row at once, and its address lands in the empty field of the
  // recipient.
  user->Queue("dblclick F_PesquisaGlobal2.DBGrid1 " + std::to_string(comercial - mostradas.begin()));
  notify->btnEmailDestinatario->Click();
  EXPECT_EQ(linhas(), (std::vector<std::string>{"1|1001|comercial@serraazul.com.br|101"}));
  // Cancelling after a pick must keep the address already there, just as the first cancel kept the
  // empty field.
  user->Queue("click F_PesquisaGlobal2.B_Cancela");
  notify->btnEmailDestinatario->Click();
  EXPECT_EQ(linhas(), (std::vector<std::string>{"1|1001|comercial@serraazul.com.br|101"}));
}

// Enviar: "No" does nothing; without a ticked row a warning and the screen stays; a refused
// address queues nothing.
TEST_F(NotificacaoTest, EnviarSemDestinatarioOuComEnderecoInvalido) {
  auto e = std::make_shared<TEntidade>();
  e->idEntidade = Variant(301);
  notify->gerenciarNotificacoes(1, "NORVA_VEN.ENTIDADE", {e}, 1, true);
  notify->edtAssunto->SetText("Aviso");
  notify->meMensagens->SetText("Texto");
  // Each click on btnEnviar asks for confirmation, so one answer is queued ahead of each.
  user->QueueAnswer(mrNo);
  notify->btnEnviar->Click();
  EXPECT_EQ(Mostrou("Deseja Enviar as Notificações?"), 1);
  notify->b_DesmarcarTodos->Click();
  user->QueueAnswer(mrYes);
  notify->btnEnviar->Click();
  EXPECT_EQ(Mostrou("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."), 1);
  notify->b_SelecionarTodos->Click();
  notify->qryDestinatario->Edit();
  // The final ";" leaves an empty address. The row is still being edited, with no Post, when the
  // button is clicked, and the refusal shows that the new text was seen all the same.
  notify->qryDestinatario->FieldByName("EMAIL")->SetAsString("financeiro@coopcamposgerais.com.br;");
  user->QueueAnswer(mrYes);
  notify->btnEnviar->Click();
  EXPECT_EQ(Mostrou("Email Inválido para a Entidade: 301 - COOPERATIVA AGRÍCOLA CAMPOS GERAIS!"), 1);
  // Covers all three clicks: the refusal by the user, the empty selection and the bad address left
  // no row behind.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
  EXPECT_EQ(Mostrou("Notificações Geradas com Sucesso!"), 0);
}

// An attachment added before the screen shows is listed; "Remover Anexo" takes the selected line
// and its attachment.
TEST_F(NotificacaoTest, ListaERemoveAnexos) {
  TAnexo a;
  a.nomeArquivo = Variant(std::string("boleto.pdf"));
  a.caminhoArquivo = Arquivo("boleto.pdf", "%PDF");
  a.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(a.caminhoArquivo);
  notify->adicionarAnexo(a, 0);
  // The answer stands for the file dialog: accepted, with this path as the chosen file.
  user->QueueAnswer(mrOk, Arquivo("nota.xml", "<nfe/>"));
  notify->btnAnexarArquivo->Click();
  // Called directly because the form is never displayed here. After it the list must hold both the
  // attachment added in code and the one from the button.
  notify->FormShow(notify);
  ASSERT_EQ(notify->lvAnexos->ItemCount(), 2);
  EXPECT_EQ(notify->lvAnexos->Items(0)->Caption + " " + notify->lvAnexos->Items(0)->SubItems.Strings(0), "boleto.pdf 4 bytes");
  // Removal works on the selected line, so one must be selected first.
  notify->lvAnexos->SetSelected(notify->lvAnexos->Items(0));
  notify->btnRemoverAnexo->Click();
  ASSERT_EQ(notify->lvAnexos->ItemCount(), 1);
  EXPECT_EQ(notify->lvAnexos->Items(0)->Caption, "nota.xml");
  // The visible list and the stored attachments are checked separately, since dropping only the
  // line would still send the file.
  ASSERT_EQ(notify->Anexos().size(), 1u);
  EXPECT_EQ(VarToStr(notify->Anexos()[0]->nomeArquivo), "nota.xml");
}

}  // namespace
