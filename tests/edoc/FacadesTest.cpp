// The action buttons every family shares, played through the manager as a person does against the
// Manager eDoc stand-in: printing on a Manager printer, the voiding dialogs by tab.
#include <algorithm>

#include "ui/Dialogs.h"
#include "FacadesApoio.h"
#include "net/FormEncoding.h"
#include "edoc/U_Inutilizacao_CTe.h"
#include "edoc/U_Inutilizacao_eDoc.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// Adds the manifest steps to FacadesBase: open the MDF-e tab, hand a manifest to the Manager, then
// play a script inside the window. AbreMDFe has to come first, because EnviaMDFe and JogaMDFe both
// dereference `tela`.
class Facades : public FacadesBase {
 protected:
  void AbreMDFe(std::initializer_list<int> ids) {
    Entrega(ids);
    CriaTela(true);
    Configura(tela->TabSheetMDFe);
  }
  std::string Chave(int id) { return Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id)); }
  std::string Numero(int id) { return Scalar("SELECT NUMERO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id)); }
  // The manifest as the send hands it to the Manager; `aplica` stores the answer as the send would.
  void EnviaMDFe(int id, bool aplica) {
    // The fields are joined by CRLF and the access key carries the prefix MDFe. The whole text is
    // then form-encoded into the single field `arquivo`.
    const std::string tx2 = "Formato=tx2\r\nincluirenviMDFe\r\nidLote=7\r\nversao=3.00\r\nid_3=MDFe" + Chave(id) +
                            "\r\nsalvarenviMDFe";
    tela->Nucleo->IdHTTP1->Post(tela->Nucleo->ServerURL + "/ManagerAPIWeb/mdfe/envia", {"arquivo=" + net::FormEncode(tx2)});
    // Stopping here leaves the Manager holding the manifest while this helper stores no answer, so
    // a status set by hand with Exec is not overwritten from here.
    if (!aplica) return;
    TRetornoManager ret;
    // `ret` carries the Manager's answer from the query to the step that applies it, so the two
    // calls cannot be swapped.
    tela->MDFe->consultarMDFe(Chave(id), ret, id);
    tela->MDFe->aplicarRetornoMDFe(ret, false);
  }
  // The manager opened on the manifests, the steps played inside it, then closed.
  void JogaMDFe(const std::string& passos) {
    // These calls only queue steps; nothing plays until Run. The log is copied before the close
    // step.
    user->QueueAction([this] { tela->gerenciarMDFe(); }, "gerenciarMDFe");
    user->QueueScript(passos);
    user->QueueAction([this] { log = Log(); }, "read the log");
    user->Queue("close F_eDoc");
    user->Run();
  }
  std::vector<std::string> log;
};

const char* const kImpressao = "/ManagerAPIWeb/mdfe/imprime?";

TEST_F(Facades, PrintingManifestsSendsAJobPerPrintableOneOnTheChosenManagerPrinter) {
  // Three outcomes in one selection: 2 is not sent here and is the one refused, 3 prints with this
  // status and FORMA_EMISSAO 2, and 4 prints after its stored answer.
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 2 WHERE ID_MDFE = 3");
  AbreMDFe({2, 3, 4});
  EnviaMDFe(4, true);
  EnviaMDFe(3, false);
  JogaMDFe("click F_eDoc.CheckUtilizaImpressaoEdoc\n"
           "choose F_eDoc.ComboBoxImpressoras Expedição - Térreo\n"
           "click F_eDoc.btnImprime\n");
  // One refused manifest does not stop the rest: the warning names only 2 and still reports the
  // others as printed.
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Os Documentos " + Numero(2) +
                    " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\rOS outros "
                    "Documentos Selecionados foram impressos!\rEnviados ao Manager eDoc em " +
                    tela->Nucleo->ServerURL + ", impressora \"Expedição - Térreo\"."))
      << transcript.str();
  // a job for each, in the order the selection reads them: its statement has no ORDER BY
  std::vector<std::string> esperados;
  // The printer name travels as form-encoded UTF-8: "ç" becomes %C3%A7, "ã" %C3%A3, "é" %C3%A9,
  // and each space a plus sign.
  for (int id : {3, 4})
    esperados.push_back(std::string(kImpressao) + "ChaveNota=" + Chave(id) +
                        "&Impressora=Expedi%C3%A7%C3%A3o+-+T%C3%A9rreo&ModoImpressao=Impressora&quantidade=1&Url=0");
  auto pedidos = Pedidos(kImpressao);
  // Sorting keeps duplicates, so a job sent twice would still fail the comparison.
  std::sort(pedidos.begin(), pedidos.end());
  std::sort(esperados.begin(), esperados.end());
  EXPECT_EQ(pedidos, esperados);
  for (int id : {3, 4}) {
    const auto eventos = server->events(Chave(id));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(eventos.empty()) << id;
    EXPECT_EQ(eventos.back().detalhe, "Impressora=Expedição - Térreo;Quantidade=1");
  }
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(Facades, PrintingEverythingOnTheDefaultPrinterOrNothingAtAll) {
  AbreMDFe({4});
  EnviaMDFe(4, true);
  // The first printer of the list is the Manager's default: no name is sent.
  JogaMDFe("click F_eDoc.CheckUtilizaImpressaoEdoc\nclick F_eDoc.btnImprime\n");
  EXPECT_TRUE(Shown("MESSAGE information Informação: Documentos impressos na impressora padrão!\rEnviados ao Manager "
                    "eDoc em " + tela->Nucleo->ServerURL + ", impressora \"Impressora Padrão eDoc\"."))
      << transcript.str();
  // An assertion that ends the test, since the next line indexes the first request.
  ASSERT_EQ(Pedidos(kImpressao).size(), 1u);
  EXPECT_NE(Pedidos(kImpressao)[0].find("&Impressora=&ModoImpressao=Impressora"), std::string::npos);

  // A denied manifest in normal form is refused, and no job goes out.
  server->clear_requests();
  Exec("UPDATE NORVA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = 4");
  JogaMDFe("click F_eDoc.btnImprime\n");
  EXPECT_TRUE(Shown("Os Documentos " + Numero(4) +
                    " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"));
  EXPECT_TRUE(Pedidos(kImpressao).empty());
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(Facades, APrinterTheManagerDoesNotDriveIsRefusedAndTheButtonsComeBack) {
  // The steps below match those of the first test, but here the chosen printer must come back as
  // not found.
  ManagerSoPdf();
  AbreMDFe({4});
  EnviaMDFe(4, true);
  JogaMDFe("click F_eDoc.CheckUtilizaImpressaoEdoc\n"
           "choose F_eDoc.ComboBoxImpressoras Expedição - Térreo\n"
           "click F_eDoc.btnImprime\n");
  EXPECT_NE(transcript.str().find("Impressora \"Expedição - Térreo\" não encontrada no Manager eDoc"), std::string::npos)
      << transcript.str();
  EXPECT_FALSE(Shown("Documentos impressos na impressora padrão!"));
  EXPECT_TRUE(BotoesHabilitados());
  // The last event may be absent or of another kind; testing for empty first keeps back() valid.
  EXPECT_TRUE(server->events(Chave(4)).empty() ||
              server->events(Chave(4)).back().tipo != "impressao");
}

TEST_F(Facades, PrintingAnEmptySelectionWarns) {
  AbreMDFe({4});
  JogaMDFe("click F_eDoc.b_DesmarcarTodos\nclick F_eDoc.btnImprime\n");
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Nenhum Documento Selecionado para ser Impresso!"))
      << transcript.str();
  EXPECT_TRUE(Pedidos(kImpressao).empty());
  EXPECT_TRUE(BotoesHabilitados());
}

TEST_F(Facades, VoidingByTab) {
  AbreMDFe({4});
  Mostra();
  // On the MDF-e tab the button is hidden; the facade only warns.
  tela->btnInutilizaClick(nullptr);
  EXPECT_TRUE(Shown("MESSAGE warning Aviso: Falta Desenvolver!")) << transcript.str();
  // Both dialog globals double as open flags: null means that no voiding dialog exists.
  EXPECT_EQ(F_Inutilizacao_eDoc, nullptr);
  EXPECT_EQ(F_Inutilizacao_CTe, nullptr);

  struct Caso {
    TTabSheet* aba;
    std::string dialogo;
    // -1 means no type is read, as for the CT-e dialog; the eDoc dialog must report 1 from the
    // NFS-e tab and 0 from the NF-e tab.
    double tipo;
  };
  for (const Caso& c : {Caso{tela->TabSheetCTe, "F_Inutilizacao_CTe", -1}, Caso{tela->TabSheetNFSe, "F_Inutilizacao_eDoc", 1},
                        Caso{tela->TabSheetNFe, "F_Inutilizacao_eDoc", 0}}) {
    // Leaves only the case's tab visible before it is made active.
    for (int i = 0; i < tela->PageControl1->PageCount(); ++i)
      tela->PageControl1->Pages(i)->SetTabVisible(tela->PageControl1->Pages(i) == c.aba);
    tela->PageControl1->SetActivePage(c.aba);
    // The button is hidden on the MDF-e tab, so it is shown again for the scripted click.
    tela->btnInutiliza->SetVisible(true);
    double tipo = -1;
    std::string aberto;
    user->Queue("click F_eDoc.btnInutiliza");
    // Runs between the click and the close, while the dialog still exists. Capturing by reference
    // is sound because Run finishes within this iteration.
    user->QueueAction(
        [&] {
          if (F_Inutilizacao_CTe) aberto = F_Inutilizacao_CTe->Name();
          // The comma puts both assignments under the `if`, so `tipo` keeps its -1 when this
          // dialog is not open.
          if (F_Inutilizacao_eDoc) aberto = F_Inutilizacao_eDoc->Name(), tipo = F_Inutilizacao_eDoc->tipoInutilizacao();
        },
        "read the dialog");
    user->Queue("close " + c.dialogo);
    try {
      user->Run();
    } catch (...) {
      // Records the transcript, then rethrows so that the original exception still ends the test.
      ADD_FAILURE() << transcript.str();
      throw;
    }
    EXPECT_EQ(aberto, c.dialogo);
    EXPECT_EQ(tipo, c.tipo) << c.dialogo;
    // The next case depends on this: a pointer left set would be read as that case's dialog.
    EXPECT_EQ(F_Inutilizacao_eDoc, nullptr) << "released";
    EXPECT_EQ(F_Inutilizacao_CTe, nullptr) << "released";
  }
}

}  // namespace
