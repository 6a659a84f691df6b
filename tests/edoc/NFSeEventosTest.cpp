// NFS-e already issued, against the Manager eDoc stand-in: the cancellation (each value its own
// encoded field; cancelled in the database only when the Manager's consultation says so, else
// nothing written), and the XML export fetched from the Manager's own address.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "peers/manager_edoc/FormFields.h"
#include "ManagerIntermediario.h"
#include "NFSeFixture.h"
#include "edoc/U_eDoc_NFe.h"
#include "host/U_Datamodule_Library.h"

namespace {

constexpr int kChave = 18;
// The text carries "&CNPJ=" and "&Grupo=" on purpose. Joined to the body without encoding it would
// add fields of its own, so the checks of CNPJ and Grupo below show whether it stayed one value.
const char* const kJustificativa = "Serviço não prestado &CNPJ=99999999000191&Grupo=OUTRO";

// The invoices these cases cancel: authorised in the database, and at the Manager as `manager`
// says ("" when the Manager does not hold it).
struct NFSeCaso {
  int id;
  int numero;
  const char* manager;
};

// One invoice for each state the Manager can be in: authorised, sent but not authorised, already
// cancelled, and not held at all.
const NFSeCaso kNotas[] = {
    {7401, 401, "AUTORIZADA"}, {7402, 402, "ENVIADA"}, {7403, 403, "CANCELADA"}, {7404, 404, ""}};

class NFSeEventos : public NFSeTest {
 protected:
  void SetUp() override {
    // The base class comes first, because the inserts below need the database and the store it
    // prepares.
    NFSeTest::SetUp();
    for (const NFSeCaso& n : kNotas) {
      const std::string id = std::to_string(n.id);
      // Every invoice starts as A with EMISSOR as the transmitting user. A cancellation that takes
      // the invoice over puts NORVA there, so this column shows whether it was touched. The
      // protocol is "2026" followed by the id, such as 20267401, the same as at the Manager.
      Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ESPECIE, SERIE, NUMERO_DOCUMENTO, "
           "SITUACAO, FORMA_EMISSAO, TIPO_DOCUMENTO, DATA_EMISSAO, DATA_SAIDA_ENTRADA, VALOR_TOTAL, USUARIO_CRIACAO, "
           "DATA_CRIACAO, ID_ENTIDADE_DEST, NOME_DEST, NUMERO_PROTOCOLO, USUARIO_TRANSMISSAO) VALUES (" +
           id + ", 1, 'NFS', 1, " + std::to_string(n.numero) +
           ", 'A', 1, 1, TRUNC(SYSDATE), TRUNC(SYSDATE), 500, 'NORVA', SYSDATE, 301, 'COOPERATIVA', '2026" + id +
           "', 'EMISSOR')");
      // Tests the first character, so an empty string means that nothing is stored at the Manager.
      if (*n.manager) GravaManager(n);
    }
  }
  // Writes the document straight into the store file, with the protocol and integration id that
  // match the invoice. The handle is the highest one plus 1, or 1 when the table is empty.
  void GravaManager(const NFSeCaso& n) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TspdNFSe (handle, kind, grupo, cnpj, nrps, serie, situacao, idintegracao, "
                       "nprotocolo, dh_emi, dtautorizacao, envemail, token) VALUES ((SELECT IFNULL(MAX(handle), 0) + 1 "
                       "FROM TspdNFSe), 'nfse', 'SERRAAZUL', ?, ?, '1', ?, ?, ?, strftime('%d/%m/%Y', 'now', "
                       "'localtime'), strftime('%d/%m/%Y %H:%M:%S', 'now', 'localtime'), 'Não', 'tk' || ?)",
                       -1, &st, nullptr);
    const std::string cnpj = kCnpjEmpresa1, nrps = std::to_string(n.numero), situacao = n.manager,
                      id = std::to_string(n.id), protocolo = "2026" + id;
    // The order of this list must follow the six question marks of the statement. SQLite counts
    // parameters from 1, hence ++i before use, and the id appears twice: as idintegracao and as
    // the end of the token.
    for (int i = 0; const std::string* v : {&cnpj, &nrps, &situacao, &id, &protocolo, &id})
      sqlite3_bind_text(st, ++i, v->c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // Opens the manager on the NFS-e tab with `ids`, runs `acao` inside it (its error is kept), and
  // closes it.
  void Roda(std::initializer_list<int> ids, const std::function<void()>& acao) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(kChave));
    for (int id : ids)
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(kChave) + ", " +
           std::to_string(id) + ")");
    // Roda may be called several times in one test, so the screen of the previous call is freed
    // before another is created.
    if (tela) tela->Free();
    CriaTela(true);
    user->QueueAction([this] { tela->gerenciarNFSe(kChave); }, "gerenciarNFSe");
    // The action's error, transaction state and log are stored in resultado_ instead of reaching
    // the test, so check erro_ after each call.
    QueueAcao(acao, resultado_);
    user->Queue("close F_eDoc");
    user->Run();
  }
  void Cancela(int id) {
    // cancelarNFe receives only the id, so the justification has to be handed to the screen
    // beforehand.
    tela->dadosCancelamento(kJustificativa, "", 0, 0, 0, true);
    tela->NFe->cancelarNFe("", id);
  }
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& prefixo) const {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(prefixo, 0) == 0) r.push_back(p);
    return r;
  }
  // `coluna` goes into the SELECT as it stands, so callers may pass an expression such as
  // TRUNC(...) and not just a column name.
  std::string Nota(int id, const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  // Gives the state the Manager holds for the invoice, or an empty string when it has no NFS-e
  // with that integration id.
  std::string NaManager(int id) {
    for (const auto& d : server->documents())
      if (d.kind == manager_edoc::Kind::NFSe && d.idintegracao == std::to_string(id)) return d.situacao;
    return "";
  }
  bool Logou(const std::string& linha) const { return std::find(log_.begin(), log_.end(), linha) != log_.end(); }
  // Must stay declared before the references below: members are initialised in the order of
  // declaration, and the references are bound to its fields.
  ResultadoAcao resultado_;
  std::string& erro_ = resultado_.erro;
  bool& emTransacao_ = resultado_.emTransacao;
  std::vector<std::string>& log_ = resultado_.log;
};

TEST_F(NFSeEventos, AnAuthorisedNFSeIsCancelledWithEachFieldEncodedOnceTheManagerReportsIt) {
  Roda({7401}, [this] { Cancela(7401); });
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  const auto pedidos = Pedidos("/ManagerAPIWeb/nfse/cancela");
  ASSERT_EQ(pedidos.size(), 1u) << testing::PrintToString(log_);
  const manager_edoc::FormFields f = manager_edoc::parse_body(pedidos[0].body);
  EXPECT_EQ(f.get("NomeCidade"), "CURITIBA");
  EXPECT_EQ(f.get("SerieRPS"), "1");
  EXPECT_EQ(f.get("NumRPS"), "401");
  EXPECT_EQ(f.get("IDIntegracao"), "7401");
  EXPECT_EQ(f.get("CNPJ"), kCnpjEmpresa1);
  EXPECT_EQ(f.get("Grupo"), "SERRAAZUL");
  // the consultation that confirms it comes after the request
  const auto todos = server->requests();
  // The search for the consultation starts at the cancellation request, so one made while the
  // screen was opening does not count. If the request is missing the range is empty and any_of
  // gives false.
  const auto cancela = std::find_if(todos.begin(), todos.end(),
                                    [](const auto& p) { return p.target.rfind("/ManagerAPIWeb/nfse/cancela", 0) == 0; });
  EXPECT_TRUE(std::any_of(cancela, todos.end(), [](const auto& p) {
    return p.target.find("/ManagerAPIWeb/nfse/consulta?") == 0 && p.target.find("Filtro=idintegracao=7401") != std::string::npos;
  }));
  EXPECT_EQ(NaManager(7401), "CANCELADA");
  EXPECT_EQ(Nota(7401, "SITUACAO"), "C");
  EXPECT_EQ(Nota(7401, "JUSTIFICATIVA_CANCELAMENTO"), kJustificativa);
  // A difference of 0 between the two truncated dates means that the cancellation is dated today,
  // whatever the time.
  EXPECT_EQ(Nota(7401, "TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE)"), "0");
  EXPECT_EQ(Nota(7401, "NUMERO_PROTOCOLO_CANCELAMENTO"), "");
  EXPECT_TRUE(Logou("green+bold: Cancelamento de NFSe feito com sucesso!")) << testing::PrintToString(log_);
  EXPECT_FALSE(emTransacao_);
}

// What the database keeps when the Manager answers a cancellation in other ways: a refusal without
// the word EXCEPTION is no cancellation; the Manager's own state decides.
TEST_F(NFSeEventos, TheManagersConsultationDecidesWhatTheDatabaseKeeps) {
  const struct {
    int id;
    const char* situacao;     // in the database afterwards
    const char* transmissor;  // USUARIO_TRANSMISSAO afterwards
    bool cancelada;           // justification and date written
    bool erro;                // raised to the flow
    const char* porque;
  } casos[] = {
      {7402, "P", "NORVA", false, false, "not authorised at the Manager: refused without EXCEPTION, left for Resolve"},
      {7403, "C", "NORVA", true, false, "already cancelled at the Manager: the database follows it"},
      {7404, "A", "EMISSOR", false, true, "unknown at the Manager: refused with an exception, authorised as it was"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porque);
    // resultado_ lives through the whole test, so the error of the case before is cleared first.
    // The request list is emptied for the same reason, as exactly one cancellation is expected for
    // each case.
    erro_.clear();
    server->clear_requests();
    Roda({c.id}, [this, &c] { Cancela(c.id); });
    EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/cancela").size(), 1u);
    EXPECT_EQ(Nota(c.id, "SITUACAO"), c.situacao) << testing::PrintToString(log_);
    EXPECT_EQ(Nota(c.id, "USUARIO_TRANSMISSAO"), c.transmissor);
    // The justification and the date go together: both are written when the database follows a
    // cancellation, and neither is otherwise.
    EXPECT_EQ(Nota(c.id, "JUSTIFICATIVA_CANCELAMENTO"), c.cancelada ? kJustificativa : "");
    EXPECT_EQ(Nota(c.id, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY')").empty(), !c.cancelada);
    EXPECT_EQ(!erro_.empty(), c.erro) << erro_;
    EXPECT_FALSE(emTransacao_);
  }
  EXPECT_EQ(NaManager(7402), "ENVIADA");
}

TEST_F(NFSeEventos, ARefusalWithoutExceptionIsLoggedInRed) {
  Roda({7402}, [this] { Cancela(7402); });
  // Only the beginning is compared, up to "Rejeição:", because the Manager's own reason follows
  // it.
  const auto it = std::find_if(log_.begin(), log_.end(), [](const std::string& l) {
    return l.rfind("red+bold: A NFSe 402 não foi cancelada pelo Manager eDoc: Rejeição:", 0) == 0;
  });
  EXPECT_NE(it, log_.end()) << testing::PrintToString(log_);
  EXPECT_FALSE(Logou("green+bold: Cancelamento de NFSe feito com sucesso!"));
}

TEST_F(NFSeEventos, AConsultationWithoutAnswerLeavesTheNFSeInProcessingAndWritesNothing) {
  // The scenario is added inside the action, after the screen has opened, so it can only affect
  // later consultations. It is limited to "consulta", so the cancellation request itself is
  // answered and just its confirmation is lost.
  Roda({7401}, [this] {
    manager_edoc::Scenario s;
    s.action = manager_edoc::Action::Drop;
    s.operacao = "consulta";
    server->add_scenario(s);
    Cancela(7401);
  });
  EXPECT_NE(erro_.find("Falha de comunicação com o Manager eDoc no cancelamento; nada foi gravado e a NFSe permanece"),
            std::string::npos)
      << erro_;
  EXPECT_EQ(Nota(7401, "SITUACAO"), "P");
  EXPECT_EQ(Nota(7401, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY')"), "");
  EXPECT_EQ(Nota(7401, "JUSTIFICATIVA_CANCELAMENTO"), "");
  EXPECT_FALSE(emTransacao_);
}

// No write lock is held while the Manager answers: another station's write with a short lock
// wait goes through, and an error status of the Manager is said in words.
TEST_F(NFSeEventos, AnotherStationWritesWhileTheManagerAnswersAndAnErrorStatusIsSaidInWords) {
  for (const int status : {200, 500}) {
    SCOPED_TRACE(status);
    // Each status needs invoice 7401 authorised again, so the fixture is rebuilt by hand. The
    // calls stay paired: this TearDown closes the SetUp made before the test body, and the last
    // SetUp is closed by the framework.
    TearDown();
    SetUp();
    ManagerIntermediario intermediario(port);
    Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_PORTA = " + std::to_string(intermediario.Porta()));
    // Starts with a text of its own, so the comparison with "" also fails when no cancellation
    // request passed through.
    std::string bloqueio = "no cancellation request";
    // Runs before the request is passed on, while the cancellation is waiting for its answer. The
    // update sets the column to its own value: it needs the write lock but changes no data.
    intermediario.antes = [&](const httplib::Request& req) {
      if (req.path == "/ManagerAPIWeb/nfse/cancela")
        bloqueio = EscritaDeOutraEstacao(banco,
                                         "UPDATE NORVA_FIS.EMPRESA SET RAZAO_SOCIAL = RAZAO_SOCIAL WHERE CODIGO_EMPRESA = 1");
    };
    // The Manager has already handled the request at this point; only its answer is replaced. With
    // 500 the screen cannot know the outcome, so the invoice stays in P for Resolve.
    intermediario.depois = [&](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/ManagerAPIWeb/nfse/cancela" && status != 200) {
        res.status = status;
        res.body = "Internal Server Error";
      }
    };
    Roda({7401}, [this] { Cancela(7401); });
    EXPECT_EQ(bloqueio, "");
    EXPECT_FALSE(emTransacao_);
    if (status == 200) {
      EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
      EXPECT_EQ(Nota(7401, "SITUACAO"), "C");
    } else {
      EXPECT_EQ(erro_, "No cancelamento, o Manager eDoc respondeu com o erro HTTP 500 (\"Internal Server Error\"); "
                       "nada foi gravado e a NFSe permanece em Processamento. Utilize o botão Resolver.");
      // NVL turns the missing justification into "-", so one comparison covers the status and the
      // empty column.
      EXPECT_EQ(Nota(7401, "SITUACAO || '/' || NVL(JUSTIFICATIVA_CANCELAMENTO, '-')"), "P/-");
    }
  }
}

// Through the button, question and dialog; the invoice has no receivable title, which the NFS-e
// selection lists none for.
TEST_F(NFSeEventos, TheCancelButtonRunsTheDialogAndTheNFSeCancellation) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(kChave));
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(kChave) + ", 7401)");
  CriaTela(true);
  user->QueueAction([this] { tela->gerenciarNFSe(kChave); }, "gerenciarNFSe");
  // The justification is typed into the dialog instead of going through dadosCancelamento, so the
  // text in the database must have come all the way from the memo.
  user->QueueScript(
      "tick F_eDoc.cxGridNFSe 0\n"
      "answer Yes\n"
      "click F_eDoc.btnCancela\n"
      "type F_eDocCancelamento.MemoJustificativaCancelamento Serviço cancelado a pedido do tomador\n"
      "click F_eDocCancelamento.SpeedButton3\n");
  user->QueueAction([this] { log_ = Log(); }, "log");
  user->Queue("close F_eDoc");
  // An exception from the queued steps is turned into a failure that prints the transcript and the
  // messages, and the checks below still run.
  try {
    user->Run();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << transcript.str() << testing::PrintToString(Messages());
  }
  EXPECT_TRUE(Shown("Deseja realmente Cancelar esta(s) NFe(s)?")) << transcript.str();
  EXPECT_EQ(Nota(7401, "SITUACAO"), "C") << testing::PrintToString(log_) << transcript.str();
  EXPECT_EQ(Nota(7401, "JUSTIFICATIVA_CANCELAMENTO"), "Serviço cancelado a pedido do tomador");
  EXPECT_EQ(NaManager(7401), "CANCELADA");
}

TEST_F(NFSeEventos, TheXMLIsExportedByTheManagerAndFetchedFromItsOwnAddress) {
  Roda({7401}, [this] { tela->NFe->exportarXMLNFe("", dir.string(), 7401); });
  EXPECT_EQ(erro_, "") << testing::PrintToString(log_);
  const auto pedidos = Pedidos("/ManagerAPIWeb/nfse/exportaxml");
  ASSERT_EQ(pedidos.size(), 1u);
  const manager_edoc::FormFields f = manager_edoc::parse_body(pedidos[0].body);
  // The export works on a range of numbers, so a single invoice has the same number at both ends,
  // and the same date in DtInicial and DtFinal.
  EXPECT_EQ(f.get("NInicial"), "401");
  EXPECT_EQ(f.get("NFinal"), "401");
  EXPECT_EQ(f.get("Tipo"), "EMISSAO");
  EXPECT_EQ(f.get("URL"), "1");
  EXPECT_EQ(f.get("NomeCidade"), "CURITIBA");
  EXPECT_EQ(f.get("CNPJ"), kCnpjEmpresa1);
  EXPECT_EQ(f.get("DtInicial"), f.get("DtFinal"));
  // The file is named after the invoice number 401 and not after the id 7401.
  std::ifstream arquivo(dir / "401.xml", std::ios::binary);
  std::stringstream conteudo;
  conteudo << arquivo.rdbuf();
  EXPECT_NE(conteudo.str().find("<CompNfse"), std::string::npos) << conteudo.str();
  EXPECT_NE(conteudo.str().find("401"), std::string::npos);
}

TEST_F(NFSeEventos, AnExportAddressOffTheManagersHostIsNotFetched) {
  Roda({7401}, [this] {
    // the same server under another name: the address it answers is not on that host
    tela->Nucleo->ServerURL = "http://localhost:" + std::to_string(port);
    tela->NFe->exportarXMLNFe("", dir.string(), 7401);
  });
  EXPECT_NE(erro_.find("Problemas ao exportar XML!"), std::string::npos) << erro_;
  EXPECT_NE(erro_.find("fora do seu endereço"), std::string::npos) << erro_;
  // The refusal comes before anything is written, so no empty or partial file is left in the
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "401.xml"));
  // The message shown has its own first line, followed by the same detail as the error: substr
  // takes what comes after the first carriage return of erro_.
  EXPECT_TRUE(Shown("Problemas ao exportar XML!\r" + erro_.substr(erro_.find('\r') + 1))) << testing::PrintToString(Messages());
}

}  // namespace
