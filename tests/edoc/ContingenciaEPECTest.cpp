// The EPEC contingency screen over the manager, against the Manager eDoc stand-in: the demo's two
// EPEC invoices in processing were registered in contingency at the Manager; the screen hands them
// to the NF-e resolve and copies the manager's log back.
#include <functional>

#include <httplib.h>

#include "EdocFixture.h"
#include "net/FormEncoding.h"
#include "oracle/Routines.h"
#include "edoc/U_eDocContingenciaEPEC.h"

namespace {

// Kept outside the fixture because the registered routine captures nothing and needs a place to
// leave its reading; ModoReplicacao returns it after running the routine.
bool modoReplicacao = false;

class ContingenciaEPEC : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    for (const char* sql : kNotas) Exec(sql);
    // the two invoices as the Manager holds them after their EPEC send: registered in contingency
    for (int i = 0; i < 2; ++i) AddScenario(manager_edoc::Action::Contingency);
    // The batch has one header and then one INCLUIR to SALVAR block for each key, matching the two
    // Contingency scenarios queued just above. Invoice 7303 is left out, being already authorised.
    std::string lote = "NumLote=7300\r\nFormato=tx2\r\n";
    for (const char* chave : {kChave7301, kChave7302})
      lote += std::string("INCLUIR\r\nversao_A02=4.00\r\nID_A03=NFe") + chave +
              "\r\nCNPJ_C02=44555666000181\r\nxNome_E04=Cliente\r\nINCLUIRITEM\r\nnItem_H02=1\r\nSALVARITEM\r\n"
              "SALVAR\r\n";
    // The batch is posted by a plain client, since the manager screen does not exist yet. It has
    // to carry the cookie fields the screen would otherwise send.
    httplib::Client http("127.0.0.1", port);
    const httplib::Headers cookie = {{"Cookie", std::string("ManagerAPIWeb=cnpj=") + kCnpjEmpresa1 +
                                                    "&grupo=SERRAAZUL&usuario=norva&senha=" + kSenhaDemo + ";"}};
    // The batch is full of "=" signs and line breaks, so it is form-encoded to arrive as the
    // single field arquivo.
    auto envio = http.Post("/ManagerAPIWeb/nfe/envia", cookie, "arquivo=" + net::FormEncode(lote), "text/html");
    // A failed connection gives an empty result, which the next line would dereference; the fatal
    // assertion leaves SetUp first, and the test body is then not run.
    ASSERT_TRUE(envio);
    ASSERT_EQ(envio->body.find("EXCEPTION"), std::string::npos) << envio->body;
    // From here on Pedidos sees only what the screens send, not the preparation above.
    server->clear_requests();
    // The replication mode lives in the database session's package state, so it is read from
    // inside a routine call. A missing entry counts as off, and only the integer 1 counts as on.
    oracle::Routines::Instance().Add({"NORVA_TESTE.ANOTA_MODO_REPLICACAO", false, 0, 0, {}, [](oracle::RoutineCall& c) {
                                        auto it = c.state.find("PKG_RPL.REPLICATION_MODE");
                                        modoReplicacao = it != c.state.end() && it->second.integer == 1;
                                        return oracle::Value::Null();
                                      }});
    // the manager's contingency strip shows the pending EPEC invoices
    Exec("UPDATE NORVA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
    CriaTela();
    Configura(tela->TabSheetNFe);
    Mostra();
    tela->comboModo->SetItemIndex(0);
  }
  // Opens the screen from the manager's EPEC button and plays the script in it; `antes` runs
  // before it closes.
  void Abre(const std::string& script, std::function<void()> antes = {}) {
    // Everything is queued before the click that opens the screen, because that click returns only
    // after the screen has closed; the queued steps are played while it is open.
    user->QueueScript(script);
    if (antes) user->QueueAction(antes, "look at the screen");
    // The closing click goes last, after `antes`, so the callback still finds a live screen. Once
    // it has run, F_eDocContingenciaEPEC is null again.
    user->QueueScript("click F_eDocContingenciaEPEC.btnSair\n");
    try {
      user->Step("click F_eDoc.btnContingencia");
    } catch (...) {
      // The transcript is recorded before the error is passed on; otherwise the failure would not
      // show how far the script had got.
      ADD_FAILURE() << transcript.str();
      throw;
    }
  }
  // Gives the bodies in order of arrival, so a test can check which keys were sent as well as
  // their sequence. The path is matched as a substring of the target.
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : server->requests())
      if (p.target.find(caminho) != std::string::npos) r.push_back(p.body);
    return r;
  }
  bool ModoReplicacao() {
    Exec("BEGIN NORVA_TESTE.ANOTA_MODO_REPLICACAO; END;");
    return modoReplicacao;
  }
  static std::string Progresso(TF_eDocContingenciaEPEC* f) { return f->RichProgressoEPEC->Lines()->Text(); }

  // Two invoices of company 1 issued in EPEC contingency and still in processing, with the output
  // notes' items their electronic data is regenerated from, and one EPEC invoice already authorised.
  static constexpr const char* kNotas[] = {
      "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, SITUACAO, "
      "FORMA_EMISSAO, TIPO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, ORIGEM, CATEGORIA, DATA_EMISSAO, USUARIO_CRIACAO, "
      "SEQUENCIAL_NOTA, VALOR_TOTAL) VALUES (7301, 1, 7301, 1, '41260344555666000181550010000073014000073016', 'P', '4', 1, "
      "301, 'COOPERATIVA AGRÍCOLA CAMPOS GERAIS', 'F', 21, TRUNC(SYSDATE), 'NORVA', 7301, 1210.50)",
      "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, SITUACAO, "
      "FORMA_EMISSAO, TIPO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, ORIGEM, CATEGORIA, DATA_EMISSAO, USUARIO_CRIACAO, "
      "SEQUENCIAL_NOTA, VALOR_TOTAL) VALUES (7302, 1, 7302, 1, '41260344555666000181550010000073024000073021', 'P', '4', 1, "
      "302, 'PORTO SECO ITAJAÍ ARMAZÉNS GERAIS', 'F', 21, TRUNC(SYSDATE), 'NORVA', 7302, 398)",
      "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, SITUACAO, "
      "FORMA_EMISSAO, TIPO_DOCUMENTO, ORIGEM, SEQUENCIAL_NOTA) VALUES (7303, 1, 7303, 1, "
      "'41260344555666000181550010000073034000073037', 'A', '4', 1, 'F', 7303)",
      "INSERT INTO NORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
      "VALUES (73011, 7301, 301, 3)",
      "INSERT INTO NORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
      "VALUES (73012, 7301, 302, 2)",
      "INSERT INTO NORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
      "VALUES (73021, 7302, 302, 1)"};
  static constexpr const char* kChave7301 = "41260344555666000181550010000073014000073016";
  static constexpr const char* kChave7302 = "41260344555666000181550010000073024000073021";
};

TEST_F(ContingenciaEPEC, TwoEpecNotesAreRetransmittedAndTheLogIsCopiedBack) {
  std::string antes, contadores, depois, progresso;
  // Queued ahead of the script given to Abre, so the grid and the counters are read before B_Grava
  // is clicked.
  user->QueueScript("grid F_eDocContingenciaEPEC.cxGridNotas\n");
  user->QueueAction(
      [&] {
        auto* f = F_eDocContingenciaEPEC;
        antes = f->lblEnviados->Caption() + "|" + f->lblAutorizados->Caption() + "|" + f->lblErros->Caption();
      },
      "read the counters");
  // The search after the transmission rebuilds the list, which is what shows that invoices
  // authorised in this run stay while 7303, authorised beforehand, is not brought in.
  Abre("click F_eDocContingenciaEPEC.B_Grava\nclick F_eDocContingenciaEPEC.b_localiza\n", [&] {
    auto* f = F_eDocContingenciaEPEC;
    contadores = f->lblEnviados->Caption() + "|" + f->lblAutorizados->Caption() + "|" + f->lblErros->Caption();
    depois = std::to_string(f->Q_Nota->RecordCount());
    progresso = Progresso(f);
  });
  // Invoices still in processing count as errors from the start: 2 before the run, 0 once both are
  // authorised.
  EXPECT_EQ(antes, "Documentos Enviados: 0 / 2|Autorizados: 0|Com Erro: 2");
  EXPECT_NE(transcript.str().find("GRID F_eDocContingenciaEPEC.cxGridNotas 2 rows"), std::string::npos) << transcript.str();
  // both resolved at the Manager, each key URL-encoded in its own field
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/resolve"),
            (std::vector<std::string>{std::string("chaveNota=") + kChave7301, std::string("chaveNota=") + kChave7302}));
  // Both rows are folded into one string ordered by id, so a single comparison covers them. NVL2
  // replaces the protocol number by a fixed word, since only its presence matters.
  EXPECT_EQ(Scalar("SELECT LISTAGG(ID_NOTA_FISCAL || ':' || SITUACAO || ':' || NVL2(NUMERO_PROTOCOLO, 'protocolo', '-'), ',') "
                   "WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (7301, 7302)"),
            "7301:A:protocolo,7302:A:protocolo");
  // authorised in this run, they stay listed
  EXPECT_EQ(depois, "2");
  EXPECT_EQ(contadores, "Documentos Enviados: 2 / 2|Autorizados: 2|Com Erro: 0") << "the sent count stops at the total";
  // the manager's log, then the end line
  EXPECT_NE(progresso.find("Consultando NFe ..."), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("NFe: 7301 : "), std::string::npos) << progresso;
  EXPECT_NE(progresso.find("NFe: 7302 : "), std::string::npos) << progresso;
  EXPECT_GT(progresso.rfind("Processo Concluído"), progresso.rfind("NFe: 7302 : ")) << progresso;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_NFE.NOTA_FISCAL WHERE DATA_GERACAO_NFE IS NOT NULL "
                   "AND ID_NOTA_FISCAL IN (7301, 7302, 7303)"),
            "0")
      << "Transmitir regenerates nothing";
  EXPECT_EQ(F_eDocContingenciaEPEC, nullptr);
}

TEST_F(ContingenciaEPEC, ResolverRegeneratesEachTickedInvoiceFromItsNoteFirst) {
  Abre("click F_eDocContingenciaEPEC.b_Resolver\n");
  // The item counts follow the output notes: 7301 has two items (73011 and 73012) and 7302 has one
  // (73021). Situation A shows that the resolve still ran after the regeneration.
  EXPECT_EQ(Scalar("SELECT LISTAGG(ID_NOTA_FISCAL || ':' || ITENS_GERADOS || ':' || NVL2(DATA_GERACAO_NFE, 'gerada', '-') "
                   "|| ':' || SITUACAO, ',') WITHIN GROUP (ORDER BY ID_NOTA_FISCAL) FROM NORVA_NFE.NOTA_FISCAL "
                   "WHERE ID_NOTA_FISCAL IN (7301, 7302)"),
            "7301:2:gerada:A,7302:1:gerada:A");
  EXPECT_FALSE(ModoReplicacao());
}

TEST_F(ContingenciaEPEC, AFailedRegenerationEndsTheRunWithTheDatabaseMessage) {
  // Without its sequence number invoice 7302 cannot be matched to an output note. The missing
  // number also explains the two blanks in the expected message.
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = NULL WHERE ID_NOTA_FISCAL = 7302");
  bool habilitado = false;
  // The button is read inside the callback, as the screen no longer exists when Abre returns.
  Abre("click F_eDocContingenciaEPEC.b_Resolver\n", [&] { habilitado = F_eDocContingenciaEPEC->B_Grava->Enabled(); });
  EXPECT_TRUE(Shown("Nota fiscal eletrônica da nota  de origem F não encontrada.")) << transcript.str();
  // Only one of the two invoices is broken, yet no resolve goes out for either: a single failed
  // regeneration holds back the whole run.
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/resolve").empty());
  EXPECT_TRUE(habilitado) << "the buttons are enabled again";
  EXPECT_FALSE(ModoReplicacao());
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7302"), "P");
}

TEST_F(ContingenciaEPEC, TicksAreSetClearedAndInverted) {
  // A third row, in situation R, joins the list, so ticking the middle one can be told apart from
  // ticking either end.
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, FORMA_EMISSAO) "
       "VALUES (7304, 1, 7304, 1, 'R', '4')");
  std::vector<int> marcas;
  auto le = [&marcas] {
    auto* q = F_eDocContingenciaEPEC->Q_Nota;
    for (q->First(); !q->Eof(); q->Next()) marcas.push_back(q->FieldByName("SEL")->AsInteger());
  };
  // Grid rows are counted from 0: clearing gives 0,0,0, ticking row 1 gives 0,1,0, and the
  // inversion gives the expected 1,0,1.
  Abre("click F_eDocContingenciaEPEC.b_DesmarcarTodos\ntick F_eDocContingenciaEPEC.cxGridNotas 1\n"
       "click F_eDocContingenciaEPEC.b_InverterSelecao\n",
       le);
  EXPECT_EQ(marcas, (std::vector<int>{1, 0, 1}));
}

TEST_F(ContingenciaEPEC, WithNoTickedRowTheResolveRefusesAndNothingIsSent) {
  Abre("click F_eDocContingenciaEPEC.b_DesmarcarTodos\nclick F_eDocContingenciaEPEC.B_Grava\n");
  EXPECT_TRUE(Shown("Atenção! Selecione uma nota para prosseguir! ")) << transcript.str();
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/nfe/resolve").empty());
  // The refusal must also leave no selection rows behind under keys 1 and 2 of CLAUSULA_IN.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (1, 2)"), "0");
}

}  // namespace
