// What the manager does with manifests that went out, played through the screen as a person does
// against the stand-in: cancel, close, driver inclusion, resolve, e-mail, XML export, observations
// and the merged preview; the database shows each end state.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "EdocFixture.h"
#include "net/FormEncoding.h"
#include "shell/Shell.h"
#include "edoc/U_eDocCancelamento.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// What a command printed, read back from the file it wrote.
std::string Saida(const std::filesystem::path& pasta, const std::string& command) {
  // The output file has one fixed name in the folder, so each call overwrites the last and the
  // text must be taken before the next command. Standard error goes into it too. A command that
  // exits with an error gives an empty string, which makes the caller's search fail rather than
  // match half an output.
  const auto arquivo = pasta / "saida.txt";
  if (std::system((command + " > '" + arquivo.string() + "' 2>&1").c_str()) != 0) return {};
  std::ifstream in(arquivo);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Drops all white space so that column padding and line breaks in a tool's output don't matter:
// "Pages:   2" becomes "Pages:2". The lambda takes unsigned char because isspace is undefined for
// the negative values that the bytes of accented letters can have in a plain char.
std::string Compacto(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

class MDFeEventos : public EdocTest {
 protected:
  void Abre(std::initializer_list<int> ids) {
    Entrega(ids);
    CriaTela(true);
    Configura(tela->TabSheetMDFe);
  }
  // Read from the table at each call, so a test that rewrites CHAVE_ACESSO gets the new key from
  // then on. Rules and uploads bound to the old key have to be made before that update.
  std::string Chave(int id) {
    return Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
  }
  std::string Linha(const std::string& sql) { return Scalar(sql); }
  // The manifest goes to the stand-in as the send hands it over; `aplica` stores the answer
  // (situation, protocol) as the send would.
  void Envia(int id, bool aplica) {
    const std::string chave = Chave(id);
    const std::string tx2 = "Formato=tx2\r\nincluirenviMDFe\r\nidLote=7\r\nversao=3.00\r\nid_3=MDFe" + chave +
                            "\r\nsalvarenviMDFe";
    // FormEncode escapes the line breaks and "=" of the tx2 text, so the whole document travels as
    // the single field `arquivo`.
    tela->Nucleo->IdHTTP1->Post(tela->Nucleo->ServerURL + "/ManagerAPIWeb/mdfe/envia", {"arquivo=" + net::FormEncode(tx2)});
    if (!aplica) return;
    TRetornoManager ret;
    tela->MDFe->consultarMDFe(chave, ret, id);
    tela->MDFe->aplicarRetornoMDFe(ret, false);
  }
  void Regra(int id, manager_edoc::Action a, int cstat, const std::string& texto) {
    manager_edoc::Scenario s;
    s.chave = Chave(id);
    s.action = a;
    s.cstat = cstat;
    s.text = texto;
    server->add_scenario(s);
  }
  // Queues the entry of the screen (its modal loop runs the steps queued after it) and the close.
  void Joga(const std::string& passos) {
    user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe");
    user->QueueScript(passos);
    Fecha();
  }
  // Keeps the log as the screen shows it before the close.
  void Fecha() {
    user->QueueAction([this] { log = Log(); }, "read the log");
    user->Queue("close F_eDoc");
    // Nothing queued has happened until this call, which plays the whole queue and returns
    // afterwards. Database changes meant to fall between two steps must therefore be queued as
    // actions too.
    user->Run();
  }
  std::vector<std::string> log;
  std::string Situacao(int id) {
    return Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
  }
  // Matches by the start of the target, so a path also catches its query strings and anything
  // below it; "/ManagerAPIWeb/arquivos/" counts every download. The list covers all the server has
  // recorded, including what Envia sent and earlier presses in the same test.
  std::vector<manager_edoc::LoggedRequest> Pedidos(const std::string& caminho) {
    std::vector<manager_edoc::LoggedRequest> r;
    for (const auto& p : server->requests())
      if (p.target.rfind(caminho, 0) == 0) r.push_back(p);
    return r;
  }
  void Excecao(int id, const std::string& classe, const std::string& texto, int vezes = 1) {
    manager_edoc::Scenario s;
    s.chave = Chave(id);
    s.action = manager_edoc::Action::Exception;
    s.exception_class = classe;
    s.text = texto;
    // With the default of one use the next request for the key passes on to the following rule,
    // which lets a test give a different answer to each step of one click.
    s.times = vezes;
    server->add_scenario(s);
  }
  // Presses Preview with the temporary folder in the test's folder; what the shell was asked to do.
  std::vector<shell::Request> Preview() {
    const std::string registro = (dir / "shell.txt").string();
    // A record left by an earlier press would otherwise be read back as if this press had opened
    // it.
    std::filesystem::remove(registro);
    shell::SetRecordFile(registro);
    // Copied into a string before setenv runs, since the pointer from getenv may not survive a
    // change to the variable.
    const std::string antes = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", dir.c_str(), 1);
    Joga("click F_eDoc.btnPreview\n");
    // The environment belongs to the whole process, so the old value is put back before the tests
    // that follow run.
    if (antes.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", antes.c_str(), 1);
    shell::SetRecordFile("");
    return shell::ReadRecordFile(registro);
  }
  // True when the line is found: one log entry must start with the colour and contain the text
  // anywhere after. A green line and a separate line with the text don't count together. For
  // absence the tests use EXPECT_FALSE.
  bool NoLog(const std::string& cor, const std::string& texto) {
    for (const std::string& l : log)
      if (l.rfind(cor, 0) == 0 && l.find(texto) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MDFeEventos, CancelAsksTheJustificationOf15CharactersAndStoresTheEvent) {
  Abre({4});
  Envia(4, true);
  const std::string protocolo = Linha("SELECT NUMERO_PROTOCOLO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4");
  // The answer is queued ahead of the click because the question opens inside the click's own
  // handler. "Carga desviada" has 14 characters and is refused with the dialog still open;
  // "Carga&desviada=1" has 16, replaces the first text and goes through.
  Joga("answer Yes\n"
       "click F_eDoc.btnCancela\n"
       "type F_eDocCancelamento.MemoJustificativaCancelamento Carga desviada\n"
       "click F_eDocCancelamento.SpeedButton3\n"
       "type F_eDocCancelamento.MemoJustificativaCancelamento Carga&desviada=1\n"
       "click F_eDocCancelamento.SpeedButton3\n");
  EXPECT_TRUE(Shown("Deseja realmente Cancelar esta(s) MDFe(s)?"));
  EXPECT_TRUE(Shown("MESSAGE error Erro: A justificativa deve conter mais de 15 caracteres!")) << transcript.str();
  EXPECT_EQ(Situacao(4), "C");
  EXPECT_EQ(Linha("SELECT JUSTIFICATIVA_CANCELAMENTO || '/' || USUARIO_CANCELAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4"),
            "Carga&desviada=1/NORVA");
  const auto doc = server->document(Chave(4));
  ASSERT_TRUE(doc);
  EXPECT_EQ(Linha("SELECT NUMERO_PROTOCOLO_CANCELAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4"), doc->nprotcanc);
  // The cancellation is an event with a protocol of its own; storing the authorisation's number
  // again would pass unnoticed without this check.
  EXPECT_NE(doc->nprotcanc, protocolo);
  // Each value is a field of its own: the justification's "&" and "=" stay inside it.
  EXPECT_EQ(doc->justificativa, "Carga&desviada=1");
  const auto pedidos = Pedidos("/ManagerAPIWeb/mdfe/cancela");
  // A single request shows that the short justification was stopped on the screen and never
  // reached the Manager.
  ASSERT_EQ(pedidos.size(), 1u);
  // Position 0 fixes the order of the fields from the first byte. The match stops at "DHEvento="
  // because the time changes from run to run.
  EXPECT_EQ(pedidos[0].body.find("ChaveNota=" + Chave(4) + "&Justificativa=Carga%26desviada%3D1&DHEvento="), 0u)
      << pedidos[0].body;
  EXPECT_TRUE(NoLog("green", "Evento registrado"));
}

TEST_F(MDFeEventos, RefusedCancellationIsRedAndLeavesTheManifestAuthorised) {
  Abre({4});
  Envia(4, true);
  Regra(4, manager_edoc::Action::Reject, 573, "Rejeicao");
  Joga("answer Yes\n"
       "click F_eDoc.btnCancela\n"
       "type F_eDocCancelamento.MemoJustificativaCancelamento Carga transferida\n"
       "click F_eDocCancelamento.SpeedButton3\n");
  // NVL turns an empty column into "-". Without it Oracle's concatenation would drop the null, and
  // the expected "A/NORVA/-/-" could not show which field was empty.
  EXPECT_EQ(Linha("SELECT SITUACAO_MDFE || '/' || USUARIO_TRANSMISSAO || '/' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-') || "
                  "'/' || NVL(JUSTIFICATIVA_CANCELAMENTO, '-') FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4"),
            "A/NORVA/-/-");
  EXPECT_TRUE(NoLog("red", "Rejeicao")) << ::testing::PrintToString(log);
}

TEST_F(MDFeEventos, CloseSendsTheSevenFieldsAndTheConsultationSetsClosed) {
  Abre({4});
  Envia(4, true);
  Joga("answer Yes\nclick F_eDoc.btnEncerra\n");
  EXPECT_TRUE(Shown("Deseja realmente Encerrar esta(s) MDFe(s)?"));
  EXPECT_EQ(Situacao(4), "E") << ::testing::PrintToString(log);
  EXPECT_FALSE(Linha("SELECT NUMERO_PROTOCOLO_ENCERRAMENTO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 4").empty());
  const auto pedidos = Pedidos("/ManagerAPIWeb/mdfe/encerra");
  ASSERT_EQ(pedidos.size(), 1u);
  std::vector<std::string> nomes;
  std::string resto = pedidos[0].body;
  // Walks the body one field at a time. For "a=1&b=2" the first pass finds "&" at 3, keeps "a" and
  // moves to 4; the second finds none, takes the rest, keeps "b" and sets p to npos, which ends
  // the loop.
  for (size_t p = 0; p != std::string::npos;) {
    const size_t fim = resto.find('&', p);
    const std::string campo = resto.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
    nomes.push_back(campo.substr(0, campo.find('=')));
    p = fim == std::string::npos ? fim : fim + 1;
  }
  // Comparing whole vectors checks names, order and number at once, so an extra, missing or
  // repeated field fails.
  EXPECT_EQ(nomes, (std::vector<std::string>{"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento",
                                              "DataEncerramento", "CodUfEncerramento", "CodMunicipioEncerramento"}));
  // The "&" on both sides keeps a sequence such as 10 or 12 from matching.
  EXPECT_NE(pedidos[0].body.find("&SequenciaEvento=1&"), std::string::npos);
  EXPECT_TRUE(NoLog("green", "MDFe: 104 : Resultado:"));
}

TEST_F(MDFeEventos, RefusedCloseSaysWhyAndChangesNothing) {
  Abre({4});
  Envia(4, true);
  Regra(4, manager_edoc::Action::Reject, 237, "Rejeição: Encerramento recusado");
  Joga("answer Yes\nclick F_eDoc.btnEncerra\n");
  EXPECT_TRUE(Shown("Ocorreu um erro durante o Encerramento da MDFe."));
  // Both halves matter: the situation must stay authorised, and no closing protocol may be stored
  // from a refused event.
  EXPECT_EQ(Linha("SELECT SITUACAO_MDFE || '/' || NVL(NUMERO_PROTOCOLO_ENCERRAMENTO, '-') FROM NORVA_FIS.MDFE "
                  "WHERE ID_MDFE = 4"),
            "A/-");
  EXPECT_TRUE(NoLog("red", "237 - Rejeição: Encerramento recusado")) << ::testing::PrintToString(log);
  EXPECT_FALSE(NoLog("green", "Encerramento"));
}

TEST_F(MDFeEventos, CloseOfAManifestNotAuthorisedIsRefusedByTheManager) {
  Abre({4});
  Envia(4, false);
  Regra(4, manager_edoc::Action::Reject, 0, "");
  Exec("UPDATE NORVA_FIS.MDFE SET NUMERO_PROTOCOLO = '941000000000999' WHERE ID_MDFE = 4");
  Joga("answer Yes\nclick F_eDoc.btnEncerra\n");
  EXPECT_EQ(Situacao(4), "A");
  EXPECT_TRUE(NoLog("red", "Rejeição")) << ::testing::PrintToString(log);
}

TEST_F(MDFeEventos, DriverInclusionStoresTheDriverAndARepeatedOrInvalidOneChangesNothing) {
  Abre({4});
  Envia(4, true);
  // One complete driver search, played three times: the first pick is accepted, the second repeats
  // the same driver, and the third meets the shortened CPF.
  const std::string busca =
      "click F_eDoc.btnInserirCondutor\n"
      "type F_PesquisaGlobal5.Word_Search 345.678\n"
      "click F_PesquisaGlobal5.B_Localiza\n";
  tela->btnInserirCondutor->SetVisible(true);
  user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe");
  // Queued after the entry, so it runs inside the modal loop and holds whatever the entry did to
  // the button; the clicks that follow need it visible.
  user->QueueAction([this] { tela->btnInserirCondutor->SetVisible(true); }, "show the button");
  user->QueueScript(busca + busca);
  // Queued and not run directly, because a direct update would take effect before the first
  // search. The new value still starts with "345.678", so the same search finds the driver again.
  user->QueueAction([this] { Exec("UPDATE NORVA_VEN.ENTIDADE SET CPF_CNPJ = '345.678.912' WHERE ID_ENTIDADE = 203"); },
                    "a CPF of 9 digits");
  user->QueueScript(busca);
  Fecha();
  // The aggregates fold the driver's rows into one line: the count of 1 shows no second row, and
  // the CPF still has its 11 digits, so the later invalid pick overwrote nothing.
  EXPECT_EQ(Linha("SELECT COUNT(*) || '/' || MAX(NOME) || '=' || MAX(CPF) || '/' || MAX(ID_ENTIDADE) "
                  "FROM NORVA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4 AND ID_ENTIDADE = 203"),
            "1/JOSÉ RIBAMAR SOUZA=34567891228/203")
      << ::testing::PrintToString(log);
  const auto pedidos = Pedidos("/ManagerAPIWeb/mdfe/inccond");
  // All three picks went out. The repeated and the invalid one are refused by the Manager's
  // answer, not held back on the screen.
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_NE(pedidos[0].body.find("&SequenciaEvento=1&Documento=ICO&NomeCondutor=JOS%C3%89+RIBAMAR+SOUZA&CPFCondutor="
                                 "34567891228"),
            std::string::npos)
      << pedidos[0].body;
  EXPECT_TRUE(NoLog("red", "573 - Rejeição: Duplicidade de evento")) << ::testing::PrintToString(log);
  EXPECT_TRUE(NoLog("red", "237 - Rejeição: CPF do condutor inválido"));
  EXPECT_EQ(Situacao(4), "A");
}

TEST_F(MDFeEventos, ResolveIsRefusedInContingency) {
  Abre({3});
  user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe");
  // The mode is changed once the screen is open, between its entry and the click that reads it.
  user->QueueAction([this] { tela->comboModo->SetItemIndex(1); }, "contingency");
  user->Queue("click F_eDoc.btnResolve");
  Fecha();
  EXPECT_TRUE(Shown("Atenção! Somente é possível utilizar o Resolve no modo Normal!")) << transcript.str();
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/mdfe/resolve").empty());
  EXPECT_EQ(Situacao(3), "P");
}

TEST_F(MDFeEventos, ResolveAuthorisesWhatTheManagerAuthorisedAndTypesWhatItDoesNotKnow) {
  // Manifest 2 is marked as processing but never sent, so the Manager has no record of it;
  // manifest 3 is sent without its answer being stored. One click on both must take them to
  // different ends, "D" and "A".
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 2");
  Abre({2, 3});
  Envia(3, false);
  Joga("click F_eDoc.btnResolve\n");
  EXPECT_EQ(Situacao(3), "A") << ::testing::PrintToString(log);
  EXPECT_FALSE(Linha("SELECT NUMERO_PROTOCOLO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 3").empty());
  EXPECT_EQ(Linha("SELECT SITUACAO_MDFE || '/' || FORMA_EMISSAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D/1");
  EXPECT_TRUE(NoLog("red", "EspdManMDFeHandleNotFoundException"));
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/mdfe/descarta").empty()) << "the Manager does not know it: nothing to discard";
}

TEST_F(MDFeEventos, ResolveKeepsProcessingWhenTheManagerAnswersAnythingElse) {
  Abre({3});
  Envia(3, false);
  Regra(3, manager_edoc::Action::Processing, 0, "");
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 3");
  // Two uses, so that the exception can answer more than one request made by the same click.
  Excecao(3, "EspdManContingenciaException", "O ManagerEdoc está em modo de contingência", 2);
  Joga("click F_eDoc.btnResolve\n");
  EXPECT_EQ(Situacao(3), "P") << ::testing::PrintToString(log);
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/mdfe/descarta").empty());
}

TEST_F(MDFeEventos, ResolveKeepsProcessingWhenTheConnectionDropsOnTheRequest) {
  Abre({3});
  Envia(3, false);
  // The consultation meets the first rule (the Manager does not answer the situation), the
  // resolve request the second (the connection drops).
  Excecao(3, "EspdManConsultaException", "Consulta indisponível");
  Regra(3, manager_edoc::Action::Drop, 0, "");
  Joga("click F_eDoc.btnResolve\n");
  // A dropped connection says nothing of what the Manager did with the manifest, so neither the
  // situation nor the form of emission may move.
  EXPECT_EQ(Linha("SELECT SITUACAO_MDFE || '/' || FORMA_EMISSAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 3"), "P/1");
  EXPECT_TRUE(NoLog("red", "Falha de comunicação com o Manager eDoc ao resolver o MDFe; ele permanece em Processamento."))
      << ::testing::PrintToString(log);
  // Exactly one request: the drop is not followed by a second attempt.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/mdfe/resolve").size(), 1u);
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/mdfe/descarta").empty());
}

TEST_F(MDFeEventos, EmailGoesToEachBillingAddressWithItsOwnFields) {
  Abre({4});
  Envia(4, true);
  Joga("answer Yes\nclick F_eDoc.btnReenvia\n");
  const auto pedidos = Pedidos("/ManagerAPIWeb/mdfe/email");
  // One request per address, not one request with a joined list.
  ASSERT_EQ(pedidos.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_EQ(pedidos[0].body.find("EmailDestinatario=fiscal@serraazul.com.br&ChaveNota=" + Chave(4) + "&"), 0u)
      << pedidos[0].body;
  EXPECT_NE(pedidos[0].body.find("&Assunto=Envio+de+Manifesto+Eletr%C3%B4nico+de+Documentos+Fiscais&"),
            std::string::npos);
  EXPECT_TRUE(NoLog("green", "! MDFe: 104 ! Destinatário :mdfe@serraazul.com.br"));
}

TEST_F(MDFeEventos, XmlExportWritesOneFileAKeyIntoTheChosenFolder) {
  Abre({4, 9});
  Envia(4, true);
  Envia(9, true);
  const auto pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  // The answers are used in order: "Yes" for the confirmation, then "OK" with the path for the
  // folder choice. The folder is created beforehand.
  Joga("answer Yes\nanswer OK " + pasta.string() + "\nclick F_eDoc.btnExporta\n");
  for (int id : {4, 9}) {
    std::ifstream in(pasta / (Chave(id) + ".xml"));
    // A file that was not written reads as an empty string, so the search for the key below fails
    // for it too.
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find(Chave(id)), std::string::npos) << id;
  }
  EXPECT_TRUE(NoLog("green", "Xml gerado com Sucesso no caminho: " + pasta.string()));
}

TEST_F(MDFeEventos, XmlExportRefusesAKeyThatWouldNameAFileOutsideTheFolder) {
  Abre({4});
  Envia(4, true);
  // Changed only after Envia, which needs the real key. Joined to the chosen folder dir/xml, this
  // key would name dir/escaped.xml, which is why both that path and the folder itself are checked.
  Exec("UPDATE NORVA_FIS.MDFE SET CHAVE_ACESSO = '../escaped' WHERE ID_MDFE = 4");
  const auto pasta = dir / "xml";
  std::filesystem::create_directories(pasta);
  Joga("answer Yes\nanswer OK " + pasta.string() + "\nclick F_eDoc.btnExporta\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.xml"));
  EXPECT_TRUE(std::filesystem::is_empty(pasta));
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/mdfe/xml").empty()) << "refused before the request";
  EXPECT_TRUE(Shown("Problemas ao exportar XML!\rChave de acesso inválida para nome de arquivo: ../escaped"))
      << testing::PrintToString(Messages());
}

TEST_F(MDFeEventos, ObservationsAreWrittenToTheManifest) {
  Abre({2});
  Joga("click F_eDoc.btnObservacaoMDFe\n"
       "type F_eDocObservacao.DBMemoObservacoes Entregar na doca 3\n"
       "click F_eDocObservacao.B_Grava\n");
  EXPECT_EQ(Linha("SELECT INFORMACAO_COMPLEMENTAR FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "Entregar na doca 3")
      << transcript.str();
}

TEST_F(MDFeEventos, PreviewMergesTheDownloadsAndOpensThem) {
  // Set before the screen opens. With "D" and form 2 manifest 3 is printed although its answer is
  // never stored; manifest 2 is the one left out and appears in the message as 102.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 2 WHERE ID_MDFE = 3");
  Abre({2, 3, 4});
  Envia(4, true);
  Envia(3, false);
  const auto pedidos = Preview();
  EXPECT_TRUE(Shown("Os Documentos 102 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                    "Denegados!\rOS outros Documentos Selecionados foram impressos!"))
      << transcript.str();
  // Two documents but one open request: the downloads were merged before the shell was called.
  ASSERT_EQ(pedidos.size(), 1u) << ::testing::PrintToString(log);
  EXPECT_EQ(pedidos[0].verb, "open");
  const std::string nome = std::filesystem::path(pedidos[0].file).filename().string();
  EXPECT_EQ(nome.substr(0, 4), "MDFe");
  EXPECT_EQ(nome.size(), 4u + 14u + 4u);
  const std::string info = Saida(dir, "pdfinfo '" + pedidos[0].file + "'");
  EXPECT_NE(Compacto(info).find("Pages:2"), std::string::npos) << info;
  // The printed key comes in groups of four digits.
  const std::string texto = Compacto(Saida(dir, "pdftotext '" + pedidos[0].file + "' -"));
  // Finding both keys shows that the two pages come from different manifests and not from one
  // printed twice.
  for (int id : {3, 4}) EXPECT_NE(texto.find(Chave(id)), std::string::npos) << id << texto;
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/arquivos/").size(), 2u);
}

// A manifest the Manager cannot hand out ends the preview with its failure in red, in whatever order
// the selection gives the manifests: nothing after it is asked for, what came before it is only
// downloaded, and nothing opens.
TEST_F(MDFeEventos, PreviewEndsAtAManifestTheManagerCannotHandOut) {
  const struct {
    bool enviada;  // at the Manager, which answers its print request with an exception
    std::string falha;
  } casos[] = {{false, "não foi encontrad"}, {true, "EspdManImpressaoException Impressora indisponível"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.falha);
    // Gives each case a fresh fixture. The test framework has already called SetUp once and will
    // call TearDown at the end, so this order keeps the calls in pairs.
    TearDown();
    SetUp();
    Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 2 WHERE ID_MDFE = 3");
    Abre({2, 3, 4});
    Envia(4, true);
    if (c.enviada) {
      Envia(3, false);
      Excecao(3, "EspdManImpressaoException", "Impressora indisponível");
    }
    const auto pedidos = Preview();
    const auto impressoes = Pedidos("/ManagerAPIWeb/mdfe/imprime?");
    ASSERT_FALSE(impressoes.empty()) << ::testing::PrintToString(log);
    // The order of the selection is left open: if manifest 3 comes first there is one print
    // request, if it follows manifest 4 there are two.
    ASSERT_LE(impressoes.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_NE(impressoes.back().target.find(Chave(3)), std::string::npos) << "the preview ends at the failing one";
    // The failing request brings no download. With 4 before 3 that makes two print requests and
    // one download; with 3 first, one and none.
    EXPECT_EQ(Pedidos("/ManagerAPIWeb/arquivos/").size(), impressoes.size() - 1) << "only those before it downloaded";
    EXPECT_TRUE(NoLog("red", c.falha)) << ::testing::PrintToString(log);
    EXPECT_FALSE(Shown("não serão impressos")) << transcript.str();
    EXPECT_TRUE(pedidos.empty()) << ::testing::PrintToString(log);
    // The failure path must enable the button again, or the user could not repeat the preview
    // without leaving the screen.
    EXPECT_TRUE(tela->btnPreview->Enabled());
  }
}

TEST_F(MDFeEventos, PreviewChecksTheAnswerFirstAndDownloadsOnlyFromTheManager) {
  Abre({4});
  Envia(4, true);
  // Good for one request only. The first press uses it up, so the second press gets a normal print
  // answer and reaches the check of the download address.
  Excecao(4, "EspdManImpressaoException", "Impressora indisponível");
  Joga("click F_eDoc.btnPreview\n");
  EXPECT_TRUE(NoLog("red", "EspdManImpressaoException Impressora indisponível")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/arquivos/").empty());
  EXPECT_FALSE(Shown("não serão impressos")) << "nothing refused: the red line says why nothing opens";
  // The Manager known as "localhost" answers an address on 127.0.0.1: another host, not fetched.
  Exec("UPDATE NORVA_NFE.PARAMETROS SET EDOC_HOST = 'localhost'");
  Joga("click F_eDoc.btnPreview\n");
  EXPECT_TRUE(NoLog("red", "fora do seu endereço")) << ::testing::PrintToString(log);
  // The request list is cumulative, so this covers both presses.
  EXPECT_TRUE(Pedidos("/ManagerAPIWeb/arquivos/").empty());
}

}  // namespace

namespace {

TEST_F(MDFeEventos, TheCancellationDialogOfAManifestShowsTheJustificationOnly) {
  Abre({4});
  // The dialog is held in the global pointer that its queued steps use, and it is owned by `tela`.
  // It has to exist before the queue runs.
  F_eDocCancelamento = TCustomForm::Create<TF_eDocCancelamento>(tela);
  user->QueueAction([this] { F_eDocCancelamento->ShowModal(); }, "show");
  user->QueueAction(
      [this] {
        for (TPanel* p : {F_eDocCancelamento->pnlMotivoCancelamento, F_eDocCancelamento->pnlRecepcaoFisica,
                          F_eDocCancelamento->pnlPedidoDestino, F_eDocCancelamento->pnlDocumentosItensLeitor,
                          F_eDocCancelamento->pnlRealizouTransferencia})
          EXPECT_FALSE(p->Visible()) << p->Name();
        EXPECT_TRUE(F_eDocCancelamento->pnlJustificativa->Visible());
      },
      "panels");
  // The transfer panel is hidden for manifests; without a destination order its step does nothing.
  user->QueueAction([] { F_eDocCancelamento->btnTranferenciaExpedicaoClick(nullptr); }, "transfer");
  user->Queue("type F_eDocCancelamento.MemoJustificativaCancelamento Desistência do cliente");
  user->Queue("click F_eDocCancelamento.B_Sair");
  user->Run();
  EXPECT_FALSE(Shown("Transferência")) << transcript.str();
  EXPECT_FALSE(F_eDocCancelamento->ckbRealizaTransferencia->Checked());
  // Leaving still hands over the text and the reason, as the next two checks show. Only this flag
  // tells a confirmed cancellation from an abandoned one, so a caller must test it and not the
  // justification.
  EXPECT_FALSE(tela->Cancelamento.cancelamento_nota) << "leaving hands over no confirmation";
  EXPECT_EQ(tela->Cancelamento.cancJustificativa, "Desistência do cliente");
  EXPECT_EQ(tela->Cancelamento.cancMotivo, "D");
  F_eDocCancelamento->Free();
  // Cleared after Free so that the global does not keep pointing at a destroyed form when later
  // tests run.
  F_eDocCancelamento = nullptr;
}

TEST_F(MDFeEventos, TaxableUnitPrintingFollowsTheItemsAndTheInstallation) {
  Abre({4});
  Exec("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO) VALUES (501, 1, 'A')");
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL) "
       "VALUES (1, 501, 'KG', 'KG')");
  // Rows left under this key would bring other notes into the check; after the delete only note
  // 501 is listed.
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 501)");
  // Looks at the newest request only, so it must be called right after the step it checks.
  auto ultimo = [this] { return server->requests().back().target; };
  // Makes a known, different address the last request. If the next call sent nothing, the check
  // would see the status address and fail.
  tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/mdfe/status");
  tela->Nucleo->configurarImpressaoUnidadeTributada();
  EXPECT_EQ(ultimo(), "/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=0");
  // Without a row in PARAMETERS the name is empty, and the check below then expects 0 instead of
  // 1.
  const std::string instalacao = Scalar("SELECT UPPER(MIN(NAME)) FROM NORVA.PARAMETERS");
  setenv("NORVA_INSTALACAO_UNIDADE_TRIBUTADA", instalacao.c_str(), 1);
  tela->Nucleo->configurarImpressaoUnidadeTributada();
  // Removed before the last step, so that the 1 expected there can come only from the items.
  unsetenv("NORVA_INSTALACAO_UNIDADE_TRIBUTADA");
  EXPECT_EQ(ultimo(), "/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=" + std::string(instalacao.empty() ? "0" : "1"));
  // The first item has KG for both units, which gave 0. This one has SC against KG, and one
  // differing item among two is enough for 1.
  Exec("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL) "
       "VALUES (2, 501, 'SC', 'KG')");
  tela->Nucleo->configurarImpressaoUnidadeTributada();
  EXPECT_EQ(ultimo(), "/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=1");
}

}  // namespace
