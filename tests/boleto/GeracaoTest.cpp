// The generation run on the demo titles: slips stored with the titles' typeable lines (checked
// digit by digit here), reused on a second run without drawing numbers, the merged print, the
// notices with their attachments, and the run's refusals and faults.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "BoletoFixture.h"
#include "db/DBDatabase.h"
#include "edoc/U_eDoc.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "shell/Shell.h"

namespace {

std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

int Modulo10(const std::string& s) {
  int soma = 0, peso = 2;
  for (auto c = s.rbegin(); c != s.rend(); ++c) {
    const int p = (*c - '0') * peso;
    soma += p / 10 + p % 10;
    peso = peso == 2 ? 1 : 2;
  }
  return (10 - soma % 10) % 10;
}

int Modulo11Geral(const std::string& codigoSemDv) {
  int soma = 0, peso = 2;
  for (auto c = codigoSemDv.rbegin(); c != codigoSemDv.rend(); ++c) {
    soma += (*c - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int dv = 11 - soma % 11;
  return dv == 0 || dv == 10 || dv == 11 ? 1 : dv;
}

// The bar code a typeable line stands for, after checking the digits of its three fields and the
// general digit; empty when any of them is wrong.
std::string CodigoDaLinha(const std::string& linha) {
  const std::string l = Digitos(linha);
  if (l.size() != 47) return "";
  if (Modulo10(l.substr(0, 9)) != l[9] - '0' || Modulo10(l.substr(10, 10)) != l[20] - '0' ||
      Modulo10(l.substr(21, 10)) != l[31] - '0')
    return "";
  const std::string codigo = l.substr(0, 4) + l.substr(32, 1) + l.substr(33, 14) + l.substr(4, 5) + l.substr(10, 10) +
                             l.substr(21, 10);
  if (Modulo11Geral(codigo.substr(0, 4) + codigo.substr(5)) != codigo[4] - '0') return "";
  return codigo;
}

class GeracaoTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    setenv("TMPDIR", dir.c_str(), 1);
    form->Empresa = 1;
  }
  void TearDown() override {
    if (F_eDoc) {
      F_eDoc->Free();
      F_eDoc = nullptr;
    }
    unsetenv("TMPDIR");
    BoletoTest::TearDown();
  }
  bool Gera(std::initializer_list<int> notas, int apenasSeNaoExistir = 1, TOperacaoBoleto operacao = opEnviar) {
    LimpaClausulaIn(9);
    for (int n : notas) InsereClausulaIn(9, Variant(n));
    form->SetEnviaBoletoApenasSeNaoExistir(apenasSeNaoExistir);
    return form->GerenciarGeracaoBoleto(operacao, true, false);
  }
  void EnviaEmails() { Exec("UPDATE NORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1"); }
  // The manager, not shown, whose log the run writes to.
  void ComGerenciador() { F_eDoc = TCustomForm::Create<TF_eDoc>(Application); }
  std::string Log() const { return F_eDoc->Nucleo->RichProgresso()->Lines()->Text(); }
  std::vector<shell::Request> Impressoes() { return shell::ReadRecordFile((dir / "shell.log").string()); }
  int Mostrou(const std::string& texto) const {
    int n = 0;
    for (const std::string& m : user->Messages()) n += m.find(texto) != std::string::npos;
    return n;
  }
  // The counters of bank 033 (per bank) and account 8204 (per account).
  std::string Contadores() {
    return Scalar("SELECT (SELECT NUMERO_BOLETO FROM NORVA_FIN.BANCO WHERE CODIGO_BANCO = '033') || '|' || "
                  "(SELECT NUMERO_BOLETO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8204) FROM DUAL");
  }
  // The pages of a PDF file, by pdfinfo; -1 when it cannot read it.
  static int Paginas(const std::string& pdf) {
    const std::string info = Saida("pdfinfo '" + pdf + "' 2>&1");
    const size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
  }
  static std::string Le(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Two titles of notes 802 (bank 033) and 804 (bank 237): each stored once with its PDF, its
// typeable line on the title, its notice queued with the slip attached, both merged and printed.
// A second run reuses them: no number drawn, nothing printed, the notices queued again.
TEST_F(GeracaoTest, GeraGuardaEReaproveita) {
  EnviaEmails();
  ASSERT_TRUE(Gera({802, 804}));
  EXPECT_EQ(Contadores(), "1201|1001");
  EXPECT_EQ(Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER || ':' || ORIGEM || ':' || TO_CHAR(VALOR_BOLETO) || ':' || USUARIO_CRIACAO, ',') "
                   "WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"),
            "82003:A:2480,9:NORVA,82005:A:12345,67:NORVA");
  // the values and due date (factor 1692: 15/01/2027 counted from 22/02/2025 = 1000) in the bar
  // codes of the typeable lines, whose digits are checked here
  const std::pair<int, const char*> titulos[] = {{82003, "0331692" "0000248090"}, {82005, "2371692" "0001234567"}};
  for (const auto& [titulo, inicio] : titulos) {
    SCOPED_TRACE(titulo);
    const std::string linha = Scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " +
                                     std::to_string(titulo));
    const std::string codigo = CodigoDaLinha(linha);
    ASSERT_EQ(codigo.size(), 44u) << linha;
    EXPECT_EQ(codigo.substr(0, 3) + codigo.substr(5, 14), std::string(inicio).substr(0, 3) + std::string(inicio).substr(3));
    auto pdf = session->Execute("SELECT BOLETO_IMPRESSO, NOME_ARQUIVO FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = " +
                                std::to_string(titulo));
    ASSERT_TRUE(pdf->Next());
    EXPECT_EQ(pdf->Get(0).text.substr(0, 5), "%PDF-");
    EXPECT_EQ(pdf->Get(1).text.find('/'), std::string::npos);
    // the invoice answers its slip's line
    EXPECT_EQ(Scalar("SELECT NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(" + std::to_string(titulo - 82003 + 8002) + ") FROM DUAL"), linha);
  }
  EXPECT_EQ(Scalar("SELECT NVL(NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(8003), 'nula') FROM DUAL"), "nula");
  // the observation of account 8204 gives the stored lines, sentence by sentence; 033 its instructions
  EXPECT_EQ(Scalar("SELECT LINHA_INSTRUCAO_1 || '|' || LINHA_INSTRUCAO_2 || '|' || LINHA_INSTRUCAO_4 || '|' || NVL(LINHA_INSTRUCAO_5, '-') "
                   "FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005"),
            "Referente à NF 4004.|Conceder Abatimento de R$1.234,50 sobre o Valor do Título.|Desconto de 2,00% até 10/01/2027.|-");

  const auto impressoes = Impressoes();
  ASSERT_EQ(impressoes.size(), 1u);
  EXPECT_EQ(impressoes[0].verb, "print");
  const std::string pasta = shell::PrivateFolder("norva-boletos");
  EXPECT_EQ(impressoes[0].file.rfind(pasta, 0), 0u) << impressoes[0].file;
  EXPECT_EQ(impressoes[0].file, pasta + "Merge.pdf");
  EXPECT_EQ(Paginas(impressoes[0].file), 2);

  EXPECT_EQ(Scalar("SELECT LISTAGG(CHAVE || ':' || DESTINATARIO || ':' || ASSUNTO, ',') WITHIN GROUP (ORDER BY ID_NOTIFICACAO) "
                   "FROM NORVA.NOTIFICACAO"),
            "82003:financeiro@portoseco.com.br;contas.pagar@portoseco.com.br;contas@portosecoitajai.com.br:Boleto da nota 4002,"
            "82005:financeiro@portoseco.com.br;contas.pagar@portoseco.com.br;contas@portosecoitajai.com.br:Boleto da nota 4004");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO_ANEXO A, NORVA.NOTIFICACAO N, NORVA_FIN.TITULO_RECEBER_BOLETO B "
                   "WHERE N.ID_NOTIFICACAO = A.ID_NOTIFICACAO AND B.SEQUENCIAL_TITULO_RECEBER = N.CHAVE "
                   "AND A.NOME_ARQUIVO = B.NOME_ARQUIVO AND A.ANEXO = B.BOLETO_IMPRESSO"),
            "2");
  EXPECT_NE(Scalar("SELECT MENSAGEM FROM NORVA.NOTIFICACAO WHERE CHAVE = '82003'").find(", segue o boleto da nota 4002: Tit"),
            std::string::npos);

  ASSERT_TRUE(Gera({802, 804}));
  EXPECT_EQ(Contadores(), "1201|1001");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "2");
  EXPECT_EQ(Impressoes().size(), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM NORVA.NOTIFICACAO_ANEXO) FROM NORVA.NOTIFICACAO"), "4/4");
  // every title again: the stored slips are listed and printed, still without a number drawn
  ASSERT_TRUE(Gera({802, 804}, 0, opVisualizar));
  EXPECT_EQ(Contadores(), "1201|1001");
  EXPECT_EQ(Impressoes().size(), 2u);
}

// The final print follows the last title that set it: a slip already stored for the last title
// keeps the first title's new slip from being printed. A notice that cannot go makes the run fail
// with the send named, turns the print off, and a later title's success does not hide it.
TEST_F(GeracaoTest, ImpressaoSegueOUltimoTituloEFalhaDoAvisoDesligaImpressao) {
  ComGerenciador();
  ASSERT_TRUE(Gera({804}));
  ASSERT_EQ(Impressoes().size(), 1u);
  ASSERT_TRUE(Gera({802, 804}));
  EXPECT_EQ(Impressoes().size(), 1u);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82003"), "1");

  EnviaEmails();
  Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 303");
  EXPECT_FALSE(Gera({809, 806}));
  EXPECT_EQ(form->FalhasGeracao, std::vector<std::string>{"Falha no Envio dos Boletos!"});
  EXPECT_EQ(Impressoes().size(), 1u);
  EXPECT_EQ(Scalar("SELECT LISTAGG(CHAVE, ',') WITHIN GROUP (ORDER BY CHAVE) FROM NORVA.NOTIFICACAO"), "82007");
}

// The notice is true only when it was queued: a title without addresses is false, logged once a
// run, and so is the next one; without e-mailing or without asking, nothing is due.
TEST_F(GeracaoTest, AvisoSoVerdadeiroQuandoEnfileirado) {
  ComGerenciador();
  EXPECT_TRUE(form->GerarNotificacaoEnvioBoleto(82010, true));  // the company does not e-mail slips
  EnviaEmails();
  EXPECT_TRUE(form->GerarNotificacaoEnvioBoleto(82010, false));
  Exec("UPDATE NORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = NULL");
  Exec("DELETE FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 303");
  Exec("UPDATE NORVA_MAT.NOTA_SAIDA SET SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_SAIDA = 809");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 8009");
  EXPECT_FALSE(form->GerarNotificacaoEnvioBoleto(82010, true));
  EXPECT_FALSE(form->GerarNotificacaoEnvioBoleto(82003, true));
  const std::string log = Log();
  for (const char* linha : {"É necessário informar o email do remetente(Processo Notificação 1) para a NFe 4009 série 1",
                            "É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe 4009 série 1"}) {
    const size_t primeira = log.find(linha);
    EXPECT_NE(primeira, std::string::npos) << log;
    EXPECT_EQ(log.find(linha, primeira + 1), std::string::npos) << log;
  }
  EXPECT_EQ(log.find("4002"), std::string::npos) << log;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.NOTIFICACAO"), "0");
  EXPECT_EQ(form->RetornaEmailsFinanceiros(302),
            "financeiro@portoseco.com.br;contas.pagar@portoseco.com.br;contas@portosecoitajai.com.br");
  EXPECT_EQ(form->RetornaEmailsFinanceiros(303), "");
}

// A title the guard refuses is skipped after its number was drawn: nothing stored, nothing printed,
// the run fails, and the empty print list says so.
TEST_F(GeracaoTest, RecusadoPelaHomologacaoPulaOTitulo) {
  ASSERT_TRUE(Gera({804}));
  Exec("UPDATE NORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 8204");
  Exec("UPDATE NORVA_FIN.CARTEIRA SET CARTEIRA_IMPRESSAO = '06' WHERE CODIGO_BANCO = '237'");
  Exec("DELETE FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
  const std::string antes = Contadores();
  user->Queue("close F_Preview");  // the divergence report
  EXPECT_FALSE(Gera({804}));
  EXPECT_EQ(antes, "1200|1001");
  EXPECT_EQ(Contadores(), "1200|1002");
  EXPECT_EQ(form->FalhasGeracao, std::vector<std::string>{"Boleto não gerado: a parametrização homologada da conta foi alterada."});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "0");
  EXPECT_EQ(Mostrou("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"), 1);
  EXPECT_EQ(Mostrou("Nenhum Boleto a Ser Impresso!"), 1);
  EXPECT_EQ(Impressoes().size(), 1u);
}

// Another station on the same database makes the second title's slip while this run shows the
// first title's range warning (its number drawn, this run's selection read before): the run draws
// no number of its own for that title and stores nothing for it. When the other station has stored
// its slip, the run reuses it; while it has not, the run refuses the title saying why.
TEST_F(GeracaoTest, OutraEstacaoGerandoOMesmoTitulo) {
  ComGerenciador();
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 1201 WHERE SEQUENCIAL_CONTA_CORRENTE = 8202");
  oracle::OpenOptions opcoes;
  opcoes.clock = std::make_shared<oracle::ServerClock>();
  const std::unique_ptr<oracle::Session> outra = oracle::OpenSession(banco, opcoes);
  auto executa = [&](const std::string& sql) {
    std::vector<oracle::Bind> binds;
    outra->StartTransaction();
    outra->Execute(sql, binds);
    outra->Commit();
  };
  for (const bool armazenou : {true, false}) {
    SCOPED_TRACE(armazenou ? "stored by the other station" : "still being made there");
    Exec("DELETE FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
    user->QueueAction(
        [&] {
          executa("BEGIN NORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO(82005); END;");
          if (armazenou)
            executa("INSERT INTO NORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
                    "NOME_ARQUIVO, BOLETO_IMPRESSO, DATA_CRIACAO) VALUES (NORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, 82005, "
                    "'outra.pdf', HEXTORAW('255044462D312E340A'), SYSDATE)");
        },
        "the other station makes the slip of title 82005");
    user->Queue("click F_MensagemNossoNumero.B_Sair");
    const std::string antes = Contadores();
    const bool certo = Gera({802, 804});
    RodaUsuario();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82003"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005"),
              armazenou ? "1" : "0");
    // 033 once for the first title; account 8204 once, by the other station
    const int banco = std::stoi(antes.substr(0, antes.find('|'))), conta = std::stoi(antes.substr(antes.find('|') + 1));
    EXPECT_EQ(Contadores(), std::to_string(banco + 1) + "|" + std::to_string(conta + 1));
    if (armazenou) {
      EXPECT_TRUE(certo) << "the stored slip reused as any stored slip is";
    } else {
      EXPECT_FALSE(certo);
      const std::string texto = "O boleto do título 82005 está sendo gerado por outra estação (Nosso Número " +
                                std::to_string(conta + 1) + "): nada foi gravado para ele nesta estação.";
      EXPECT_EQ(form->FalhasGeracao, std::vector<std::string>{texto});
      EXPECT_NE(Log().find(texto), std::string::npos) << Log();
    }
  }
}

// The refusals before any slip: no title, a title without a bank, an unapproved title.
TEST_F(GeracaoTest, RecusasDaSelecao) {
  const std::pair<const char*, const char*> casos[] = {
      {"", "Não há boletos a serem impressos!"},
      {"UPDATE NORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 82003",
       "O título referente a nota 4002 não esta relacionado a nenhum banco!"},
  };
  for (const auto& [sql, mensagem] : casos) {
    SCOPED_TRACE(mensagem);
    if (*sql) Exec(sql);
    EXPECT_THROW(Gera({*sql ? 802 : 999}), EAbort);
    EXPECT_EQ(Mostrou(mensagem), 1);
  }
  EXPECT_THROW(Gera({805}), EAbort);
  EXPECT_EQ(Mostrou("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"), 1);
  EXPECT_EQ(Contadores(), "1200|1000");
}

// An account set to the COM slip component: at its title the run draws the number, hands the
// component the account, the layouts and the charge document (read back from what the component
// recorded), prints through it and ends there; nothing of that title stored. The SMTP password comes
// from its setting and is shown nowhere.
TEST_F(GeracaoTest, ComponenteCOMImprimeETerminaARodada) {
  ComGerenciador();
  setenv("NORVA_COBREBEMX_SMTP_SENHA", "senha-do-smtp-9", 1);
  setenv("NORVA_COBREBEMX_SMTP_USUARIO", "boletos", 1);
  Exec("UPDATE NORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 8204");
  struct Caso {
    const char* caminho;
    const char* html;
  } casos[] = {{"C:\\CobreBemX\\Imagens", nullptr}, {"C:\\CobreBemX\\Imagens\\", "<html><body>Recibo</body></html>"}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.caminho);
    Exec("DELETE FROM NORVA_FIN.TITULO_RECEBER_BOLETO");
    Exec(std::string("UPDATE NORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = '") + caso.caminho + "' WHERE CODIGO_EMPRESA = 1");
    Exec(std::string("UPDATE NORVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = ") + (caso.html ? "'" + std::string(caso.html) + "'" : "NULL") +
         " WHERE CODIGO_BANCO = '237'");
    const size_t impressos = CobreBemXImpressos().size();
    EXPECT_THROW(Gera({802, 804}), EAbort);
    ASSERT_EQ(CobreBemXImpressos().size(), impressos + 1);
    const TCobreBemXContaCorrente& c = CobreBemXImpressos().back();
    EXPECT_EQ(c.CodigoBanco(), "237");
    EXPECT_EQ(c.CodigoAgencia, Scalar("SELECT A.CODIGO_AGENCIA || NVL2(TRIM(A.DIGITO), '-' || A.DIGITO, '') FROM NORVA_FIN.AGENCIA A, "
                                      "NORVA_FIN.CONTA_CORRENTE C WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA "
                                      "AND C.SEQUENCIAL_CONTA_CORRENTE = 8204"));
    EXPECT_EQ(c.NumeroContaCorrente, Scalar("SELECT NUMERO_CONTA || '-' || DIGITO FROM NORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8204"));
    EXPECT_EQ(c.CodigoCedente, "123456");  // the account's code 12345 and its digit 6
    EXPECT_EQ(c.InicioNossoNumero + c.FimNossoNumero + c.ProximoNossoNumero, "142");
    const TCobreBemXPadroesBoletoImpresso& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
    EXPECT_EQ(impresso.CaminhoImagensCodigoBarras, "C:\\CobreBemX\\Imagens\\");
    EXPECT_EQ(impresso.ArquivoLogotipo, "C:\\CobreBemX\\Imagens\\BannerCBX.gif");
    EXPECT_EQ(impresso.MargemSuperior, 3);
    EXPECT_EQ(impresso.LayoutBoleto, caso.html ? "PadraoReciboPersonalizado" : "CarnetReciboTopo");
    EXPECT_EQ(impresso.HTMLReciboPersonalizado, caso.html ? caso.html : "");
    const TCobreBemXPadroesBoletoEmail& email = c.PadroesBoleto.PadroesBoletoEmail;
    EXPECT_EQ(email.SMTP.Servidor, "localhost");
    EXPECT_EQ(email.SMTP.Porta, 25);
    EXPECT_EQ(email.SMTP.Usuario, "boletos");
    EXPECT_EQ(email.SMTP.Senha, "senha-do-smtp-9");
    EXPECT_EQ(email.PadroesEmail.Assunto, "Boleto de Cobrança");
    EXPECT_EQ(email.PadroesEmail.FormaEnvio, 0);
    ASSERT_EQ(c.DocumentosCobranca.Count(), 1);
    const TCobreBemXDocumento& d = c.DocumentosCobranca.Items(0);
    EXPECT_EQ(d.NossoNumero, Scalar("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82005"));
    EXPECT_TRUE(d.CalculaDacNossoNumero);
    EXPECT_EQ(d.ValorDocumento, 12345.67);
    EXPECT_EQ(d.DataVencimento, "15/01/2027");
    EXPECT_EQ(d.NomeSacado, Scalar("SELECT RAZAO_SOCIAL FROM NORVA_FIN.CLIENTE C, NORVA_FIN.TITULO_RECEBER T "
                                   "WHERE T.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND T.SEQUENCIAL_TITULO_RECEBER = 82005"));
    EXPECT_TRUE(d.CPFSacado.empty() && !d.CNPJSacado.empty()) << "a company: its CNPJ";
    EXPECT_EQ(d.ControleProcessamentoDocumento.Imprime + d.ControleProcessamentoDocumento.EnviaEmail +
                  d.ControleProcessamentoDocumento.GravaRemessa, 0);
    ASSERT_EQ(d.EnderecosEmailSacado.Itens.size(), 1u);
    EXPECT_EQ(d.EnderecosEmailSacado.Itens[0].Nome, d.NomeSacado);
    EXPECT_EQ(Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER, ',') WITHIN GROUP (ORDER BY 1) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "82003");
  }
  const auto impressoes = Impressoes();
  ASSERT_FALSE(impressoes.empty());
  EXPECT_EQ(impressoes.back().file.substr(impressoes.back().file.size() - 5), ".html") << "the bank's layout printed";
  EXPECT_EQ(transcript.str().find("senha-do-smtp-9"), std::string::npos);
  EXPECT_EQ(Log().find("senha-do-smtp-9"), std::string::npos);
  unsetenv("NORVA_COBREBEMX_SMTP_SENHA");
  unsetenv("NORVA_COBREBEMX_SMTP_USUARIO");
}

// The component's two refusals: no image folder in the financial parameters, and a slip number
// that is blank or zero; nothing is printed.
TEST_F(GeracaoTest, ComponenteCOMRecusas) {
  Seleciona({804});
  const size_t impressos = CobreBemXImpressos().size();
  form->Codigo_Banco = 237;
  form->NumeroBoletoTitulo = "1001";
  EXPECT_THROW(form->ImprimirBoletoCobreBemX(), EAbort);
  EXPECT_EQ(Mostrou("MESSAGE error Erro: É necessário informar o caminho das imagens nos Parâmetros Financeiro! "), 1)
      << transcript.str();
  Exec("UPDATE NORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = '/srv/cbx' WHERE CODIGO_EMPRESA = 1");
  Seleciona({804});
  for (const char* numero : {"0", ""}) {
    form->NumeroBoletoTitulo = numero;
    EXPECT_THROW(form->ImprimirBoletoCobreBemX(), EAbort);
    EXPECT_EQ(Mostrou(std::string("Nosso Número em branco ou Inválido (") + numero + ")"), 1) << transcript.str();
  }
  EXPECT_EQ(form->ComponenteCobreBemX()->PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras, "/srv/cbx\\");
  EXPECT_EQ(CobreBemXImpressos().size(), impressos);
}

// The slip row and the title's typeable line are one change: when the second fails, the first is
// undone.
TEST_F(GeracaoTest, BoletoELinhaNumaTransacao) {
  Exec("ALTER TABLE NORVA_FIN.TITULO_RECEBER RENAME COLUMN LINHA_DIGITAVEL_BOLETO TO LINHA_ANTIGA");
  EXPECT_ANY_THROW(Gera({802}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "0");
  EXPECT_FALSE(DataModule_Library->Database1->InTransaction());
}

// A stored name is reduced to its base name and written, never over an existing file, in this
// user's own folder; the newest slip of a title is the one read.
TEST_F(GeracaoTest, CarregaNaPastaPropria) {
  EXPECT_EQ(form->carregarBoleto(82003), "");
  Exec("INSERT INTO NORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
       "BOLETO_IMPRESSO, DATA_CRIACAO) VALUES (901, 82003, '../../etc/boleto.pdf', HEXTORAW('25504446'), SYSDATE - 1)");
  Exec("INSERT INTO NORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
       "BOLETO_IMPRESSO, DATA_CRIACAO) VALUES (902, 82003, 'C:\\TEMP\\novo.pdf', HEXTORAW('2550444631'), SYSDATE)");
  const std::string pasta = shell::PrivateFolder("norva-boletos");
  const std::string primeiro = form->carregarBoleto(82003);
  const std::string segundo = form->carregarBoleto(82003);
  for (const std::string& c : {primeiro, segundo}) {
    EXPECT_EQ(c.rfind(pasta, 0), 0u) << c;
    EXPECT_EQ(ExtractFileName(c), "novo.pdf");
    EXPECT_EQ(Le(c), "%PDF1");
  }
  EXPECT_NE(primeiro, segundo);
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER_BOLETO SET NOME_ARQUIVO = '..' WHERE ID_TITULO_RECEBER_BOLETO = 902");
  EXPECT_EQ(ExtractFileName(form->carregarBoleto(82003)).rfind("Tit82003", 0), 0u);
  EXPECT_TRUE(form->ImprimeBoletoGerado(82003, false));
  EXPECT_FALSE(form->ImprimeBoletoGerado(82004, true));
  ASSERT_EQ(Impressoes().size(), 1u);
  EXPECT_EQ(Impressoes()[0].verb, "print");
  EXPECT_FALSE(Impressoes()[0].hidden);
}

// With a credit-bureau item the slip goes to the item, not to the title.
TEST_F(GeracaoTest, GuardaNoItemDoBureau) {
  Exec("INSERT INTO NORVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (7, 82003)");
  form->ID_SERASA_PEFIN_ITEM = 7;
  ASSERT_TRUE(Gera({802}));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "0");
  auto item = session->Execute("SELECT BOLETO_IMPRESSO, LINHA_DIGITAVEL, NOME_ARQUIVO, LOCAL_PAGAMENTO FROM NORVA_FIN.SERASA_PEFIN_ITEM");
  ASSERT_TRUE(item->Next());
  EXPECT_EQ(item->Get(0).text.substr(0, 5), "%PDF-");
  EXPECT_EQ(CodigoDaLinha(item->Get(1).text).size(), 44u) << item->Get(1).text;
  EXPECT_EQ(item->Get(2).text.rfind("Tit", 0), 0u);
  EXPECT_EQ(Scalar("SELECT NVL(LINHA_DIGITAVEL_BOLETO, '-') FROM NORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 82003"), "-");
}

// With Faturamento set the slips are stored and their notices queued, nothing merged or printed;
// sending again runs as sending.
TEST_F(GeracaoTest, FaturamentoSemSaidaMesclada) {
  EnviaEmails();
  form->Faturamento = 1;
  ASSERT_TRUE(Gera({802}, 0, opReenviar));
  EXPECT_EQ(Scalar("SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM NORVA.NOTIFICACAO) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"), "1/1");
  EXPECT_TRUE(Impressoes().empty());
}

// The merged print: nothing listed says so; a machine without a printer, or whose opener finds
// no viewer (a real xdg-open ending with 3), makes it false with the box that says so.
TEST_F(GeracaoTest, ImpressaoMescladaSemImpressoraFalha) {
  TStringList boletos;
  EXPECT_TRUE(form->ImprimeBoletosGerados(boletos));
  EXPECT_EQ(Mostrou("Nenhum Boleto a Ser Impresso!"), 1);
  ASSERT_TRUE(Gera({802}));
  boletos.Add(form->carregarBoleto(82003));
  const std::string path = getenv("PATH");
  unsetenv("NORVA_SHELL_RECORD");
  setenv("PATH", dir.c_str(), 1);
  const bool impresso = form->ImprimeBoletosGerados(boletos);
  std::ofstream(dir / "xdg-open") << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  form->Imprimir = 0;
  const bool aberto = form->ImprimeBoletosGerados(boletos);
  setenv("PATH", path.c_str(), 1);
  setenv("NORVA_SHELL_RECORD", (dir / "shell.log").string().c_str(), 1);
  EXPECT_FALSE(impresso);
  EXPECT_EQ(Mostrou("Atenção! Não há impressora disponível neste computador"), 1);
  EXPECT_FALSE(aberto);
  EXPECT_EQ(Mostrou("Atenção! Não há programa neste computador para abrir o arquivo " +
                    shell::PrivateFolder("norva-boletos") + "Merge.pdf"),
            1);

  // the run that made and stored its slip says that only the print failed
  form->Imprimir = 1;
  unsetenv("NORVA_SHELL_RECORD");
  setenv("PATH", dir.c_str(), 1);
  const bool gerado = Gera({804});
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(gerado);
  EXPECT_EQ(form->FalhasGeracao,
            std::vector<std::string>{"Boletos gerados e gravados, mas o arquivo dos boletos não pôde ser impresso."});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 82005"), "1");
}

}  // namespace
