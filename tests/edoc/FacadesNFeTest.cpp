// The shared action buttons on the NF-e side (a load's invoices) and on the NFS-e tab, played
// through the manager against the stand-in: print jobs on a Manager printer, the PDF mode that
// merges the Manager's DANFE and prints it here, the preview, and the conference reports.
#include <unistd.h>

#include <fstream>

#include "FacadesApoio.h"
#include "ImpressaoNotas.h"
#include "edoc/U_eDoc_NFe.h"
#include "shell/Shell.h"
#include "printing/U_Preview.h"
#include "report/ppReport.h"

namespace {

namespace notas = impressao_notas;

class FacadesNFe : public FacadesBase {
 protected:
  void SetUp() override {
    FacadesBase::SetUp();
    for (const std::string& s : notas::Insercoes()) Exec(s);
    // Stored in the server that exists now. A test that swaps it through ManagerSoPdf starts with
    // a Manager without these notes unless it stores them again.
    notas::GuardaNoManager(*server);
    registro = (dir / "shell.txt").string();
    shell::SetRecordFile(registro);
    // Stays empty when the variable is not set, which tells TearDown to unset it rather than
    // restore it.
    if (const char* t = std::getenv("TMPDIR")) tmpdir = t;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  // The user's own folder in the temporary folder, where the documents go.
  std::filesystem::path Pasta() const { return dir / ("norva-" + std::to_string(getuid())); }
  // The environment is put back here and not in the test bodies, because a failed ASSERT leaves
  // the body early while TearDown still runs.
  void TearDown() override {
    shell::SetRecordFile("");
    if (tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", tmpdir.c_str(), 1);
    FacadesBase::TearDown();
  }
  // With `pdf` 1 the print button fetches the Manager's PDF and prints it locally instead of
  // sending a print job; with `tarja` 1 cancelled notes are accepted and stamped.
  void Parametros(int pdf, int tarja) {
    Exec("UPDATE NORVA_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = " + std::to_string(pdf) +
         ", NFE_TARJA_CANCELADA = " + std::to_string(tarja) + " WHERE CODIGO_EMPRESA = 1");
  }
  // The manager opened on load 951 (or on the two service invoices), the steps played, then closed;
  // `janela` reads each preview window that opens before it is closed.
  void Joga(bool nfse, const std::string& passos, int janelas = 0) {
    // The key under which the form finds its list of ids: 14 for the load, 18 for the service
    // invoices. The 18 has to match the argument of gerenciarNFSe below.
    const int chave = nfse ? 18 : 14;
    Exec("DELETE FROM NORVA.USUARIO_PREFERENCIAS");  // each run chooses its printer afresh
    // Messages pile up over the runs of a test; this mark lets Agora skip those of earlier runs.
    vistas = user->Messages().size();
    // Clears the ids a previous run left under the same key before inserting them again.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave));
    for (int id : nfse ? std::vector<int>{9511, 9512} : std::vector<int>{951})
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(chave) + ", " + std::to_string(id) + ")");
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
    tela = F_eDoc;
    if (nfse)
      user->QueueAction([this] { tela->gerenciarNFSe(18); }, "gerenciarNFSe");
    else
      user->QueueAction([this] { tela->gerenciarRomaneio(); }, "gerenciarRomaneio");
    user->QueueScript(passos);
    // `janelas` has to equal the number of preview windows the steps open, since a read and a
    // close are queued for each one.
    for (int i = 0; i < janelas; ++i) {
      user->QueueAction(
          [this] {
            auto* p = dynamic_cast<TF_Preview*>(tela->FindComponent("F_Preview"));
            TppReport* r = p ? p->ppViewer1->Report() : nullptr;
            // Without a report, "-" is added here and nothing to `paginas`, so tests assert on
            // `relatorios` before they index `paginas`.
            relatorios.push_back(r ? r->Name() : "-");
            if (r) {
              std::string texto;
              // Joins the texts of all pages with "|" after each, so a test can match neighbouring
              // cells, as in "95002/1|15/01/2027|625,25|". Drawing operations other than text are
              // skipped.
              for (const report::PageContent& pg : r->Generate().pages)
                for (const report::DrawOp& op : pg.ops)
                  if (const auto* t = std::get_if<report::TextOp>(&op)) texto += t->text + "|";
              paginas.push_back(texto);
            }
            // Taken while the window is still open, to show that the button stays disabled until
            // the preview ends.
            habilitadoNaJanela = tela->btnPreview->Enabled();
          },
          "the preview window");
      user->Queue("close F_Preview");
    }
    user->QueueAction([this] { log = Log(); }, "read the log");
    user->Queue("close F_eDoc");
    try {
      user->Run();
    } catch (...) {
      // Adds the transcript to the failure, then rethrows so the test stops instead of checking
      // half a run.
      ADD_FAILURE() << transcript.str();
      throw;
    }
  }
  // Shown during the last run.
  bool Agora(const std::string& text) const {
    // The expected text gets the same line break escaping as the recorded messages, so a "\r" in
    // it can match.
    const std::string escrito = ui::EscapeLineBreaks(text);
    const auto m = user->Messages();
    for (size_t i = vistas; i < m.size(); ++i)
      if (m[i].find(escrito) != std::string::npos) return true;
    return false;
  }
  std::vector<shell::Request> Shell() { return shell::ReadRecordFile(registro); }
  // Reads the three stamp captions as the last run left them in the report header, for example
  // "Documento|para|Conferência|". The form has to be reachable through `tela` still, and the
  // header needs labels lblTarja1 to lblTarja3.
  std::string Tarja() {
    report::Band* cab = tela->NFe->Relatorio->Band(report::BandKind::PageHeader);
    std::string t;
    for (int i = 1; i <= 3; ++i) t += static_cast<report::Label*>(cab->Find("lblTarja" + std::to_string(i)))->caption + "|";
    return t;
  }
  std::string registro, tmpdir;
  // `log` is replaced on each run, while `relatorios` and `paginas` are appended to and never
  // cleared, so index 0 is the first window of the whole test.
  std::vector<std::string> log, relatorios, paginas;
  // Starts as true, so a test that expects false also proves that a window was read.
  bool habilitadoNaJanela = true;
  size_t vistas = 0;
};

const char* const kImprimeNFe = "/ManagerAPIWeb/nfe/imprime?";
// Ends with a line break so that further steps can be appended directly.
const char* const kEscolheImpressora =
    "click F_eDoc.CheckUtilizaImpressaoEdoc\nchoose F_eDoc.ComboBoxImpressoras Expedição - Térreo\n";
// Follows the list of refused numbers, hence the leading space.
const char* const kRecusadas = " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";

TEST_F(FacadesNFe, PrintingALoadByTheCompanysPrintMode) {
  struct Caso {
    int pdf, tarja;
    std::vector<std::string> pedidos;  // print requests, in order
    std::string mensagem;
    std::vector<std::string> impressosAqui;  // files sent to the local printer, by name start
    std::string tarjaRelatorio;
  };
  const std::string k1 = notas::Chave(95001);
  // The load holds 95001 authorised, 95002 typed and 95003 cancelled. In job mode 95002 is refused
  // both times and 95003 only without the stamp; in PDF mode the authorised note is printed and no
  // refusal is expected. The printer name travels form-encoded, with "+" for spaces and UTF-8
  // bytes as %XX.
  const std::vector<Caso> casos = {
      // print jobs on the chosen Manager printer; the typed and the cancelled note refused
      {0, 0,
       {std::string(kImprimeNFe) + "ChaveNota=" + k1 +
        "&Impressora=Expedi%C3%A7%C3%A3o+-+T%C3%A9rreo&ModoImpressao=Impressora&quantidade=1&Url=0"},
       "MESSAGE warning Aviso: Os Documentos 95002, 95003" + std::string(kRecusadas) +
           "\rOS outros Documentos Selecionados foram impressos!",
       {},
       "Documento|para|Conferência|"},
      // a cancelled note printed here with the stamp "Cancelado" (the last one of the walk)
      {0, 1,
       {std::string(kImprimeNFe) + "ChaveNota=" + k1 +
        "&Impressora=Expedi%C3%A7%C3%A3o+-+T%C3%A9rreo&ModoImpressao=Impressora&quantidade=1&Url=0"},
       "MESSAGE warning Aviso: Os Documentos 95002" + std::string(kRecusadas) +
           "\rOS outros Documentos Selecionados foram impressos!",
       {"DANFE de Conferência"},
       "Documento| |Cancelado|"},
      // the Manager's PDF fetched, merged and printed here; nothing refused
      {1, 0,
       {std::string(kImprimeNFe) + "ChaveNota=" + k1 + "&url=1&ModoImpressao=PDF"},
       "MESSAGE information Informação: Documentos impressos na impressora padrão!",
       {"Danfe"},
       "Documento|para|Conferência|"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("pdf " + std::to_string(c.pdf) + " tarja " + std::to_string(c.tarja));
    Parametros(c.pdf, c.tarja);
    server->clear_requests();
    // Requests, shell record and transcript are emptied for each case, so the exact counts below
    // belong to that case alone.
    std::filesystem::remove(registro);
    transcript.str("");
    Joga(false, std::string(kEscolheImpressora) + "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnImprime\n");
    EXPECT_EQ(Pedidos(kImprimeNFe), c.pedidos);
    EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=").size(), 1u);
    EXPECT_TRUE(Agora(c.mensagem)) << transcript.str();
    const auto impressos = Shell();
    // Has to be an ASSERT: the loop indexes `impressosAqui` by the position in `impressos`.
    ASSERT_EQ(impressos.size(), c.impressosAqui.size()) << transcript.str();
    for (size_t i = 0; i < impressos.size(); ++i) {
      EXPECT_EQ(impressos[i].verb, "print");
      // The merged PDF is recognised by the start of its file name; the conference entry is
      // checked by count and verb.
      if (c.impressosAqui[i] == "Danfe") {
        EXPECT_EQ(std::filesystem::path(impressos[i].file).filename().string().substr(0, 5), "Danfe")
            << impressos[i].file;
      }
    }
    EXPECT_EQ(Tarja(), c.tarjaRelatorio);
    // A print job also leaves an event on the note at the Manager, with the printer name decoded.
    // The server is shared by the cases, so the latest event is the one to look at.
    if (c.pdf == 0) {
      const auto eventos = server->events(k1);
      ASSERT_FALSE(eventos.empty());
      EXPECT_EQ(eventos.back().detalhe, "Impressora=Expedição - Térreo;Quantidade=1");
    }
    EXPECT_TRUE(BotoesHabilitados());
  }
}

// In PDF mode the merged DANFE goes to lp, a real process first on PATH: one that takes no job is
// told with its own answer and the file, and nothing is said printed; one that takes it is.
TEST_F(FacadesNFe, PdfModeTellsWhatLpAnsweredWhenItTookNoJob) {
  Parametros(1, 0);
  const std::filesystem::path programas = dir / "programas";
  std::filesystem::create_directories(programas);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (programas.string() + ":" + path).c_str(), 1);
  // Turns off the recording that SetUp started, so that printing launches the lp program found on
  // PATH.
  shell::SetRecordFile("");
  for (const bool aceita : {false, true}) {
    SCOPED_TRACE(aceita ? "lp takes the job" : "lp takes none");
    // Rewritten on each pass. The temporary stream closes at the end of the statement, so the
    // script is complete before it is made executable and run.
    std::ofstream(programas / "lp") << "#!/bin/sh\n"
                                    << (aceita ? "echo 'request id is Sala-5 (1 file(s))'"
                                               : "echo 'lp: Error - No default destination.' >&2; exit 1")
                                    << "\n";
    std::filesystem::permissions(programas / "lp", std::filesystem::perms::owner_all);
    transcript.str("");
    Joga(false, "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnImprime\n");
    // Stops at "Danfe" because the rest of the file name is not fixed; the check on ".pdf.\rlp:
    // ..." picks the message up from its end.
    const std::string caixa = "MESSAGE warning Aviso: Atenção! Não há impressora disponível neste computador para "
                              "imprimir o arquivo " + Pasta().string() + "/Danfe";
    // Agora and not Shown, because the warning of the first pass is still among the messages
    // during the second.
    EXPECT_EQ(Agora(caixa), !aceita) << transcript.str();
    EXPECT_EQ(Agora(".pdf.\rlp: Error - No default destination."), !aceita) << transcript.str();
    EXPECT_EQ(Agora("MESSAGE information Informação: Documentos impressos na impressora padrão!"), aceita)
        << transcript.str();
    EXPECT_FALSE(Agora("Enviados ao Manager eDoc")) << "the job went to this machine's printer";
    EXPECT_TRUE(BotoesHabilitados());
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(FacadesNFe, PdfModeWithoutAnAuthorisedNoteWarnsWithAnEmptyList) {
  Parametros(1, 0);
  // Row 1 is the typed note 95002, so there is no PDF to ask for. The list of numbers stays empty,
  // which leaves two spaces between "Documentos" and "não".
  Joga(false, "click F_eDoc.b_DesmarcarTodos\ntick F_eDoc.cxGrid2 1\nclick F_eDoc.btnImprime\n");
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Os Documentos " + std::string(kRecusadas))) << transcript.str();
  EXPECT_TRUE(Pedidos(kImprimeNFe).empty());
  EXPECT_TRUE(Shell().empty());
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(FacadesNFe, APrintJobTheManagerRefusesIsNotReportedAsPrinted) {
  ManagerSoPdf();
  // The new server starts without the notes, so they are stored again; the refusal then concerns
  // the printer and not a missing note.
  notas::GuardaNoManager(*server);
  Parametros(0, 0);
  Joga(false, std::string(kEscolheImpressora) + "click F_eDoc.b_SelecionarTodos\nclick F_eDoc.btnImprime\n");
  EXPECT_NE(transcript.str().find("Impressora \"Expedição - Térreo\" não encontrada no Manager eDoc"), std::string::npos)
      << transcript.str();
  EXPECT_FALSE(Shown("OS outros Documentos Selecionados foram impressos!"));
  EXPECT_FALSE(Shown("Documentos impressos na impressora padrão!"));
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(FacadesNFe, PreviewOpensTheMergedDanfeThenTheConferenceOfTheTypedNote) {
  Parametros(0, 0);
  // Two instalments for the typed note: 625.25 has to appear on the page as "625,25", and the one
  // of value 0 has to be left out.
  Exec("INSERT INTO NORVA_NFE.DUPLICATA_NOTA (ID_DUPLICATA_NOTA, ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) "
       "VALUES (9521, 9502, '95002/1', TO_DATE('15/01/2027', 'DD/MM/YYYY'), 625.25)");
  Exec("INSERT INTO NORVA_NFE.DUPLICATA_NOTA (ID_DUPLICATA_NOTA, ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) "
       "VALUES (9522, 9502, '95002/2', TO_DATE('15/02/2027', 'DD/MM/YYYY'), 0)");
  // Rows 0 and 1 are 95001 and 95002. One window is expected, because the merged DANFE is opened
  // through the shell and only the conference report uses the preview form.
  Joga(false, "click F_eDoc.b_DesmarcarTodos\ntick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\n"
              "click F_eDoc.btnPreview\n", 1);
  // The preview asks for the PDF even though the company's print mode is set to print jobs.
  EXPECT_EQ(Pedidos(kImprimeNFe), std::vector<std::string>{std::string(kImprimeNFe) + "ChaveNota=" +
                                                           notas::Chave(95001) + "&url=1&ModoImpressao=PDF"});
  const auto abertos = Shell();
  ASSERT_EQ(abertos.size(), 1u) << transcript.str();
  EXPECT_EQ(abertos[0].verb, "open");
  EXPECT_EQ(std::filesystem::path(abertos[0].file).filename().string().substr(0, 5), "Danfe");
  // The download keeps its own file, named by the access key, beside the merged one.
  EXPECT_TRUE(std::filesystem::exists(Pasta() / (notas::Chave(95001) + ".pdf")));
  // Log entries are compared whole, with their colour prefix and exact spelling.
  for (const char* linha : {"black: Buscando documentos eletrônicos...", "black: Realizando download da NF-e 95001 ...",
                            "black: Donwload realizado com sucesso, abrindo arquivo ..."})
    EXPECT_NE(std::find(log.begin(), log.end(), linha), log.end()) << linha << ::testing::PrintToString(log);
  ASSERT_EQ(relatorios, std::vector<std::string>{"Relatorio"}) << transcript.str();
  EXPECT_NE(paginas[0].find("Documento|para|Conferência|"), std::string::npos) << paginas[0];
  EXPECT_NE(paginas[0].find("95002|"), std::string::npos) << paginas[0];
  EXPECT_EQ(paginas[0].find("95001|"), std::string::npos) << "the authorised note came from the Manager";
  EXPECT_NE(paginas[0].find("FATURA / DUPLICATAS|"), std::string::npos) << paginas[0];
  EXPECT_NE(paginas[0].find("95002/1|15/01/2027|625,25|"), std::string::npos) << paginas[0];
  EXPECT_EQ(paginas[0].find("95002/2|"), std::string::npos) << "a duplicate of no value";
  EXPECT_FALSE(habilitadoNaJanela);
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(FacadesNFe, ANoteTheManagerDoesNotHoldIsLeftOutAndTheConferenceStillShows) {
  ManagerSoPdf();  // a Manager that holds none of the invoices
  Parametros(0, 0);
  Joga(false, "click F_eDoc.b_DesmarcarTodos\ntick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\nclick F_eDoc.btnPreview\n", 1);
  // The full request list is used instead of Pedidos because the answer is needed as well as the
  // target. The copy has to outlive the iterator found in it.
  const auto pedidos = server->requests();
  const auto pdf = std::find_if(pedidos.begin(), pedidos.end(), [](const manager_edoc::LoggedRequest& r) {
    return r.target.rfind(kImprimeNFe, 0) == 0;
  });
  ASSERT_NE(pdf, pedidos.end());
  EXPECT_NE(pdf->answer.find("não foi encontrado no Manager eDoc"), std::string::npos) << pdf->answer;
  EXPECT_TRUE(Shell().empty()) << "nothing to merge";
  // The Manager's error answer must not be saved as if it were the note's PDF.
  EXPECT_FALSE(std::filesystem::exists(Pasta() / (notas::Chave(95001) + ".pdf")));
  ASSERT_EQ(relatorios, std::vector<std::string>{"Relatorio"}) << transcript.str();
  EXPECT_NE(paginas[0].find("95002|"), std::string::npos) << paginas[0];
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(FacadesNFe, ACancelledNoteShowsOnlyWhenTheCompanyStampsIt) {
  Parametros(0, 0);
  // Row 2 is the cancelled note 95003. No window is queued for reading, since the warning takes
  // the place of the preview.
  Joga(false, "click F_eDoc.b_DesmarcarTodos\ntick F_eDoc.cxGrid2 2\nclick F_eDoc.btnPreview\n");
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"))
      << transcript.str();
  EXPECT_TRUE(relatorios.empty());
  EXPECT_TRUE(BotoesHabilitados());

  Parametros(0, 1);
  transcript.str("");
  Joga(false, "click F_eDoc.b_DesmarcarTodos\ntick F_eDoc.cxGrid2 2\nclick F_eDoc.btnPreview\n", 1);
  // The warning from the first half is still in the message history, so only this run is searched.
  EXPECT_FALSE(Agora("ATENÇÃO! Somente é permitido visualizar")) << transcript.str();
  ASSERT_EQ(relatorios, std::vector<std::string>{"Relatorio"}) << transcript.str();
  // The middle caption is a single space here, where the conference stamp has "para".
  EXPECT_NE(paginas[0].find("Documento| |Cancelado|"), std::string::npos) << paginas[0];
  EXPECT_TRUE(Shell().empty()) << "a cancelled note in normal form is not fetched";
}

TEST_F(FacadesNFe, ServiceInvoicesPrintByCityNumberAndSeriesAndPreviewTheirConference) {
  Parametros(0, 0);
  // Imprime takes the row the grid stands on: the authorised 95011.
  Joga(true, "click F_eDoc.btnImprime\n");
  // A service invoice is identified by city, RPS number and series, so ChaveNota goes out empty.
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/imprime?"),
            std::vector<std::string>{"/ManagerAPIWeb/nfse/imprime?NomeCidade=CURITIBA&NumRPS=95011&SerieRPS=1&ChaveNota="
                                     "&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0"});
  EXPECT_TRUE(Shown("MESSAGE information Informação: Documentos impressos na impressora padrão!")) << transcript.str();

  // The preview takes the ticked ones: 95011 from the Manager, 95012 to the conference report.
  server->clear_requests();
  transcript.str("");
  Joga(true, "tick F_eDoc.cxGridNFSe 0\nclick F_eDoc.btnPreview\n", 1);
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/imprime?"),
            std::vector<std::string>{"/ManagerAPIWeb/nfse/imprime?NomeCidade=CURITIBA&NumRPS=95011&SerieRPS=1&ChaveNota=&url=1"});
  const auto abertos = Shell();
  // The shell record was not emptied between the two runs, so a single entry also shows that the
  // print job before it handed nothing to the shell.
  ASSERT_EQ(abertos.size(), 1u) << transcript.str();
  EXPECT_EQ(abertos[0].verb, "open");
  // With no access key to use, the file is named by the RPS number.
  EXPECT_TRUE(std::filesystem::exists(Pasta() / "95011.pdf"));
  ASSERT_EQ(relatorios, std::vector<std::string>{"RelatorioNFSe"}) << transcript.str();
  EXPECT_NE(paginas[0].find("95012|"), std::string::npos) << paginas[0];
  EXPECT_TRUE(BotoesHabilitados());
}

}  // namespace
