// The document families speak to a view of the screen: made with a view of their own, they run
// against the Manager eDoc stand-in (and the SAT device's) and the view records what it was asked
// to show; made with none, they show nothing; the manager's form is a view.
#include <algorithm>
#include <fstream>

#include "EdocFixture.h"
#include "NFCeFixture.h"
#include "NFSeFixture.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_CartaFrete.h"
#include "edoc/U_eDoc_Comprovantes.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_NFCe.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_SAT.h"
#include "edoc/U_SAT.h"
#include "host/U_RotinasGlobais.h"

namespace {

const char* NomeAba(TAbaEDoc aba) {
  switch (aba) {
    case TAbaEDoc::NFe: return "NFe";
    case TAbaEDoc::CTe: return "CTe";
    case TAbaEDoc::NFSe: return "NFSe";
    case TAbaEDoc::Romaneio: return "Romaneio";
    case TAbaEDoc::OrdemCompra: return "OrdemCompra";
    case TAbaEDoc::Viagem: return "Viagem";
    case TAbaEDoc::MDFe: return "MDFe";
  }
  return "?";
}

// What the families asked of the view, one line a request. The tab in front is `ativa`; the
// ticked rows it hands over are the rows whose SEL is 1, as a grid shows them.
class VistaGravada : public TVistaEDoc {
 public:
  std::string ambiente() const override { return "Homologação"; }
  bool abaVisivel(TAbaEDoc aba) const override { return aba == ativa; }
  bool abaAtiva(TAbaEDoc aba) const override { return aba == ativa; }
  TQuery* datasetAbaAtiva(TQuery* padrao) override {
    pedidos.push_back("dataset");
    return padrao;
  }
  void coletarMarcados(TAbaEDoc aba, TDataSet* dados, const char* coluna, int* reentregas) override {
    pedidos.push_back(std::string("marcados ") + NomeAba(aba));
    if (!dados->Active()) return;
    for (dados->First(); !dados->Eof(); dados->Next()) {
      if (dados->FieldByName("SEL")->AsInteger() != 1) continue;
      InsereClausulaIn(1, dados->FieldByName(coluna)->Value());
      if (reentregas && dados->FieldByName("REENTREGA")->AsString() == "Sim") ++*reentregas;
    }
  }
  void formaEmissaoMDFe(TFormaEmissao& Forma) override {
    pedidos.push_back("modo MDFe");
    TVistaEDoc::formaEmissaoMDFe(Forma);
  }
  bool verificarCertificadoVencido(const std::string& Retorno) override {
    pedidos.push_back("certificado");
    return TVistaEDoc::verificarCertificadoVencido(Retorno);
  }
  void habilitarBotoes(bool Habilitar, bool SemComunicacao) override {
    pedidos.push_back(std::string("botões ") + (Habilitar ? "on" : "off") + (SemComunicacao ? " sem comunicação" : ""));
  }
  void exibirRetorno(const TRetornoManager& retorno, const std::string& prefixo) override {
    pedidos.push_back("retorno " + prefixo + " " + retorno.codigoRetorno);
  }
  bool abaMDFeVisivel() override { return ativa == TAbaEDoc::MDFe; }
  TDataSet* datasetAtivo() override { return dados; }
  std::string GetNomeDiretorioTemp() override {
    pedidos.push_back("pasta");
    return pasta;
  }
  void limparProgresso() override { pedidos.push_back("progresso limpo"); }
  void mostrarCancelamentoNFe(bool Mostrar) override {
    pedidos.push_back(std::string("cancelamento ") + (Mostrar ? "visível" : "oculto"));
  }
  void segurarStatusMDFe(bool Segurar) override { pedidos.push_back(Segurar ? "status seguro" : "status livre"); }
  void exibirStatusServicoMDFe(const std::string& retorno) override {
    pedidos.push_back(retorno.find("AMBIENTE=2") != std::string::npos ? "status MDFe homologação" : "status MDFe");
  }
  void agendarStatus(int intervalo) override { pedidos.push_back("status em " + std::to_string(intervalo)); }
  std::vector<std::string> pedidos;
  std::string pasta;
  TDataSet* dados = nullptr;
  TAbaEDoc ativa = TAbaEDoc::CTe;
};

// Runs `acao` as the user's next step and `script` in what it opens; the error it raised.
std::string Roda(ui::ScriptedUser& user, const std::function<void()>& acao, const std::string& script = "") {
  std::string erro;
  user.QueueAction([&] {
    try {
      acao();
    } catch (const std::exception& e) {
      erro = e.what();
    }
  }, "ação");
  if (!script.empty()) user.QueueScript(script);
  user.Run();
  return erro;
}

class VistaDaFamilia : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    vista.pasta = dir.string() + "/";
    nucleo = std::make_unique<TNucleoEDoc>(nullptr, &vista);
    cte = std::make_unique<TeDoc_CTe>(nullptr, nucleo.get(), &vista);
    vista.dados = cte->Q_Cte;
  }
  void TearDown() override {
    cte.reset();
    nucleo.reset();
    EdocTest::TearDown();
  }
  std::string Roda(const std::function<void()>& acao) { return ::Roda(*user, acao); }
  VistaGravada vista;
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_CTe> cte;
};

// A CT-e the Manager does not hold: the export's failure gives the buttons back through the view.
TEST_F(VistaDaFamilia, TheCTeFamilyAsksItsViewForTheButtons) {
  EntregaCTe({1101});
  cte->Q_Cte->Close();
  cte->Q_Cte->Open();
  nucleo->configurarParametrosEDoc(Variant(std::string(kCnpjEmpresa1)));
  EXPECT_THROW(cte->exportarXMLCTe("41261244555666000181570010000002991000002992", dir.string()), Exception);
  EXPECT_TRUE(Shown("Problemas ao exportar XML!\r"));
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"botões on"}));
}

// The MDF-e family sends the ticked manifests its view hands over and shows the service status,
// the cleared log and the next status request through it; the manifests are authorised.
TEST_F(VistaDaFamilia, TheMDFeFamilySendsWhatItsViewTicksAndShowsTheStatusThroughIt) {
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  Entrega({1, 2});
  vista.ativa = TAbaEDoc::MDFe;
  TeDoc_MDFe mdfe(nullptr, nucleo.get(), &vista);
  vista.dados = mdfe.Q_MDFe;
  ASSERT_TRUE(mdfe.abrirMDFe());
  EXPECT_EQ(Roda([&] { mdfe.enviarMDFe(mdfe.selecionarMDFe()); }), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.MDFE WHERE ID_MDFE IN (1, 2) AND SITUACAO_MDFE = 'A'"), "2")
      << transcript.str();
  // the mode once for the check and once for each manifest's text
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados MDFe", "modo MDFe", "status seguro", "certificado",
                                                     "status MDFe homologação", "progresso limpo", "status em 180000",
                                                     "modo MDFe", "modo MDFe", "dataset"}));
}

// A status answer that tells of an expired certificate stops the send before any manifest is
// touched, whatever the view shows of it.
TEST_F(VistaDaFamilia, AnExpiredCertificateTheViewReadsStopsTheSend) {
  Exec("BEGIN NORVA_FIS.PKG_MDFE.FECHAR_REABRIR_MDFE(1); END;");
  Entrega({1});
  vista.ativa = TAbaEDoc::MDFe;
  TeDoc_MDFe mdfe(nullptr, nucleo.get(), &vista);
  vista.dados = mdfe.Q_MDFe;
  manager_edoc::Scenario vencido;
  vencido.action = manager_edoc::Action::ExpiredCertificate;
  vencido.cnpj = kCnpjEmpresa1;
  server->add_scenario(vencido);
  ASSERT_TRUE(mdfe.abrirMDFe());
  EXPECT_EQ(Roda([&] { mdfe.enviarMDFe(mdfe.selecionarMDFe()); }), "");
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 1"), "D");
  EXPECT_TRUE(mdfe.certificadoVencidoMDFe);
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados MDFe", "modo MDFe", "status seguro", "certificado",
                                                     "dataset"}));
}

// The NF-e family takes the notes ticked on the load tab its view has in front, counts the
// redeliveries, hands the reprint choice back to the view and re-ticks through it.
TEST_F(VistaDaFamilia, TheNFeFamilyReadsTheLoadTabThroughItsView) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 802)");
  Exec("INSERT INTO NORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, SEQUENCIAL_PEDIDO) VALUES (1, 8006)");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (8004, 8006)");
  vista.ativa = TAbaEDoc::Romaneio;
  TeDoc_NFe nfe(nullptr, nucleo.get(), &vista);
  nfe.Q_Romaneio->Open();
  for (nfe.Q_Romaneio->First(); !nfe.Q_Romaneio->Eof(); nfe.Q_Romaneio->Next()) {
    const int id = nfe.Q_Romaneio->FieldByName("ID_NOTA_FISCAL")->AsInteger();
    nfe.Q_Romaneio->Edit();
    nfe.Q_Romaneio->FieldByName("SEL")->SetAsInteger(id == 8004 || id == 8006 ? 1 : 0);
    nfe.Q_Romaneio->Post();
  }
  TQuery* selecao = nfe.selecionarNFe();
  EXPECT_EQ(selecao->RecordCount(), 2);
  std::vector<int> deixadas;
  EXPECT_EQ(Roda([&] { deixadas = nfe.verificaSelecaoCancelamento(selecao); }), "");
  EXPECT_EQ(deixadas, std::vector<int>{8006});
  EXPECT_EQ(vista.Cancelamento.reimprimeSelecao, "1") << "the reprint choice the dialog is offered";
  nfe.remarcarSelecao(selecao);
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados Romaneio", "dataset"}));
}

// Siblings are handed over when a family is made: the freight letters print for the CT-e the CT-e
// family's view ticks, the buttons held meanwhile and given back after the refusal.
TEST_F(VistaDaFamilia, TheFreightLettersPrintForTheCTeOfTheFamilyTheyAreGiven) {
  EntregaCTe({1101});
  cte->Q_Cte->Close();
  cte->Q_Cte->Open();
  for (cte->Q_Cte->First(); !cte->Q_Cte->Eof(); cte->Q_Cte->Next()) {
    cte->Q_Cte->Edit();
    cte->Q_Cte->FieldByName("SEL")->SetAsInteger(0);
    cte->Q_Cte->Post();
  }
  TeDoc_CartaFrete cartas(nullptr, cte.get(), &vista);
  EXPECT_EQ(cartas.FamiliaCTe, cte.get());
  EXPECT_EQ(Roda([&] { cartas.imprimeCartaFrete(false); }), "Operation aborted");
  EXPECT_TRUE(Shown("Nenhum Documento Selecionado para ser Impresso!"));
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"botões off", "marcados CTe", "botões on"}));
}

// The receipts and the NFS-e take the selection of the NF-e family they are given, ticked in the
// tab their view has in front: none ticked, the receipts refuse.
TEST_F(VistaDaFamilia, TheReceiptsAndTheServiceInvoicesSelectThroughTheirSiblingsView) {
  vista.ativa = TAbaEDoc::Romaneio;
  TeDoc_NFe nfe(nullptr, nucleo.get(), &vista);
  TeDoc_Comprovantes comprovantes(nullptr, &nfe, &vista);
  EXPECT_EQ(Roda([&] { comprovantes.imprimirComprovantes(); }), "");
  EXPECT_TRUE(Shown("Nenhum Documento Selecionado para Impressão do Comprovante!"));
  TeDoc_NFSe nfse(nullptr, nucleo.get(), &nfe, &vista);
  EXPECT_TRUE(nfse.selecionarNFSe()->IsEmpty());
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados Romaneio", "marcados NFSe"}));
}

// The point of sale asks its view whether the NF-e status tells of an expired certificate; then
// the status is not read.
TEST_F(VistaDaFamilia, ThePointOfSaleReadsAnExpiredCertificateThroughItsView) {
  EntregaCTe({1101});
  cte->Q_Cte->Open();
  TeDoc_NFCe nfce(nullptr, nucleo.get(), &vista);
  nucleo->configurarParametrosEDoc(Variant(std::string(kCnpjEmpresa1)));
  EXPECT_NE(nfce.ConsultarStatusNFeParametros(), "");
  manager_edoc::Scenario vencido;
  vencido.action = manager_edoc::Action::ExpiredCertificate;
  vencido.cnpj = kCnpjEmpresa1;
  server->add_scenario(vencido);
  EXPECT_EQ(nfce.ConsultarStatusNFeParametros(), "");
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"certificado", "certificado"}));
}

// Made with no view and no screen, a family asks Nenhuma(), which shows nothing and answers as an
// empty screen: nothing ticked, the normal modes, no printer preference.
TEST_F(VistaDaFamilia, AFamilyMadeWithoutTheScreenShowsNothing) {
  TeDoc_NFe nfe(nullptr, nucleo.get());
  EXPECT_EQ(nfe.Vista, &TVistaEDoc::Nenhuma());
  EXPECT_EQ(nfe.Vista->ambiente(), "");
  EXPECT_EQ(nfe.FamiliaNFSe, nullptr);
  TeDoc_NFSe nfse(nullptr, nucleo.get(), &nfe);
  EXPECT_EQ(nfse.FamiliaNFe, &nfe);
  EXPECT_EQ(nfse.Vista, &TVistaEDoc::Nenhuma());
  TeDoc_Comprovantes comprovantes(nullptr, &nfe);
  EXPECT_EQ(comprovantes.FamiliaNFe, &nfe);
  TeDoc_NFCe nfce(nullptr, nucleo.get());
  EXPECT_EQ(nfce.Vista, &TVistaEDoc::Nenhuma());
  TVistaEDoc& nenhuma = TVistaEDoc::Nenhuma();
  EXPECT_TRUE(nenhuma.verificarCertificadoVencido("Certificado vencido em 01/01/2026"));
  EXPECT_FALSE(nenhuma.verificarCertificadoVencido("AMBIENTE=2"));
  TFormaEmissao forma{5, "FS-DA", "x"};
  nenhuma.formaEmissaoCTe(forma);
  EXPECT_EQ(forma.codigo, 1);
  EXPECT_EQ(nenhuma.preferenciasUsuario(), nullptr);
  EXPECT_TRUE(nenhuma.colunaDaGrade(TAbaEDoc::CTe, "NUMERO_DOCUMENTO").empty());
  LimpaClausulaIn(1);
  TQuery* selecao = nfe.selecionarNFe();
  EXPECT_TRUE(selecao->IsEmpty());
}

// The form is the view of the families it makes, and hands each its siblings.
TEST_F(VistaDaFamilia, TheFormIsItsFamiliesView) {
  CriaTela(true);
  EXPECT_EQ(tela->CTe->Vista, static_cast<TVistaEDoc*>(tela));
  EXPECT_EQ(tela->NFSe->FamiliaNFe, tela->NFe);
  EXPECT_EQ(tela->NFe->FamiliaNFSe, tela->NFSe);
  EXPECT_EQ(tela->CTe->FamiliaNFe, tela->NFe);
  EXPECT_EQ(tela->CartaFrete->FamiliaCTe, tela->CTe);
  EXPECT_EQ(tela->Comprovantes->FamiliaNFe, tela->NFe);
  tela->lblAmbiente->SetCaption("Produção");
  EXPECT_EQ(tela->NFe->Vista->ambiente(), "Produção");
}

// The same record, with what a send asks besides: the status asked again, the slips' remittance;
// the NFS-e tab is offered when it is in front.
class VistaGravadaDoEnvio : public VistaGravada {
 public:
  bool abaNFSeVisivel() override { return ativa == TAbaEDoc::NFSe; }
  void atualizarStatusNFSe() override { pedidos.push_back("status NFSe"); }
  std::string tipoRemessaBoletos() override {
    pedidos.push_back("remessa");
    return {};
  }
};

// An NFS-e family made with a view of its own and no screen, over a core of its own, beside the NF-e
// family it shares the notes with; its tab in front.
class VistaDaNFSe : public NFSeTest {
 protected:
  void SetUp() override {
    NFSeTest::SetUp();
    vista.ativa = TAbaEDoc::NFSe;
    vista.pasta = dir.string() + "/";
    nucleo = std::make_unique<TNucleoEDoc>(nullptr, &vista);
    nfe = std::make_unique<TeDoc_NFe>(nullptr, nucleo.get(), &vista);
    nfse = std::make_unique<TeDoc_NFSe>(nullptr, nucleo.get(), nfe.get(), &vista);
    nfe->FamiliaNFSe = nfse.get();
    vista.dados = nfse->Q_NFSe;
  }
  void TearDown() override {
    nfse.reset();
    nfe.reset();
    nucleo.reset();
    NFSeTest::TearDown();
  }
  // The tab's invoices: `ids` under key 18, the connection pointed at their company.
  void Aba(std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 18");
    for (int id : ids) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (18, " + std::to_string(id) + ")");
    nfse->Q_NFSe->Close();
    nfse->Q_NFSe->ParamByName("chave")->SetAsInteger(18);
    nfse->Q_NFSe->Open();
    nucleo->configurarParametrosEDoc(Null());
  }
  // Ticks every row of the tab, as the user would in its grid.
  void MarcaTodas() {
    for (nfse->Q_NFSe->First(); !nfse->Q_NFSe->Eof(); nfse->Q_NFSe->Next()) {
      nfse->Q_NFSe->Edit();
      nfse->Q_NFSe->FieldByName("SEL")->SetAsInteger(1);
      nfse->Q_NFSe->Post();
    }
  }
  std::string Roda(const std::function<void()>& acao, const std::string& script = "") {
    return ::Roda(*user, acao, script);
  }
  std::string Situacao(int id) {
    return Scalar("SELECT SITUACAO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  size_t Pedidos(const std::string& prefixo) const {
    size_t n = 0;
    for (const auto& p : server->requests()) n += p.target.rfind(prefixo, 0) == 0;
    return n;
  }
  VistaGravadaDoEnvio vista;
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_NFe> nfe;
  std::unique_ptr<TeDoc_NFSe> nfse;
};

// The send takes the invoice the view ticks, asks the view to show the status again and the
// answer, and authorises it; the key dialog is the family's own.
TEST_F(VistaDaNFSe, TheNFSeFamilySendsWhatItsViewTicksAndShowsTheAnswerThroughIt) {
  Aba({7201});
  TQuery* selecao = nfse->selecionarNFSe();
  ASSERT_EQ(selecao->RecordCount(), 1);
  EXPECT_EQ(Roda([&] { nfse->enviarNFSeFacade(selecao); }, "click F_eDocSetaChaveNFSe.B_Cancela\n"), "");
  EXPECT_EQ(Situacao(7201), "A") << transcript.str();
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/envia"), 1u);
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados NFSe", "status NFSe", "retorno NFS-e ", "remessa",
                                                     "dataset"}))
      << testing::PrintToString(LogDe(nucleo->RichProgresso()));
}

// The follow-ups: an invoice left in processing is resolved, then mailed with the buttons held
// meanwhile, and its XML exported into the folder the caller names.
TEST_F(VistaDaNFSe, TheFollowUpsResolveMailAndExportThroughTheView) {
  GravaNFSeManager("101", "1", "AUTORIZADA", "7201");
  Exec("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 7201");
  Aba({7201});
  EXPECT_EQ(Roda([&] { nfse->resolverNFSeFacade(nfse->selecionarNFSe()); }), "");
  EXPECT_EQ(Situacao(7201), "A") << testing::PrintToString(LogDe(nucleo->RichProgresso()));
  vista.pedidos.clear();
  Aba({7201});
  MarcaTodas();
  EXPECT_EQ(Roda([&] { nfse->gerenciaReenvioemailsNFSe(nfse->selecionarNFSe()); }), "");
  EXPECT_TRUE(Shown("Deseja reenviar o email da NFS-e?"));
  EXPECT_GE(Pedidos("/ManagerAPIWeb/nfse/email"), 1u) << transcript.str();
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{"marcados NFSe", "botões off", "botões on"}));
  vista.pedidos.clear();
  EXPECT_EQ(Roda([&] { nfe->exportarXMLNFe("", dir.string(), 7201); }), "") << transcript.str();
  EXPECT_EQ(Pedidos("/ManagerAPIWeb/nfse/exportaxml"), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "101.xml"));
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{}));
}

// The CF-e SAT of the point of sale through an NFC-e family made with a view of its own: the send,
// the consultation and the cancellation go to the terminal's SAT device and the coupon tape, and
// the view is asked nothing.
class VistaDoSAT : public NFCeTest {
 protected:
  void SetUp() override {
    NFCeTest::SetUp();
    IniciaSAT();
    nucleo = std::make_unique<TNucleoEDoc>(nullptr, &vista);
    familia = std::make_unique<TeDoc_NFCe>(nullptr, nucleo.get(), &vista);
    familia->setarParametrosEDocNFCe(1, tcDBE, 1, oePDV);
  }
  void TearDown() override {
    familia.reset();
    nucleo.reset();
    NFCeTest::TearDown();
  }
  std::string Cupom(const std::string& coluna) {
    return Scalar("SELECT " + coluna + " FROM NORVA_PDV.CUPOM WHERE ID_CUPOM = 1001");
  }
  VistaGravadaDoEnvio vista;
  std::unique_ptr<TNucleoEDoc> nucleo;
  std::unique_ptr<TeDoc_NFCe> familia;
};

TEST_F(VistaDoSAT, TheCouponIsSentConsultedAndCancelledOnTheTapeAlone) {
  TeDoc_SAT operacoes(*familia);
  const TRetornoManager r = operacoes.EnviarCFeSAT(1001, fita, TFormaEmissao{}, TeCFE);
  EXPECT_EQ(r.situacao, "A") << r.descricaoRetorno;
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  TSAT cliente(1001, familia->FtipoConexao);
  EXPECT_EQ(cliente.ConsultarCFeSAT().situacao, "A");
  operacoes.CancelarCFe(1001, Cupom("CHAVE_ACESSO"), "Cancelamento a pedido do cliente", fita, "NORVA", TeCFE);
  EXPECT_EQ(Cupom("SITUACAO"), "C");
  const std::vector<std::string> fitaLida = LogDe(fita);
  EXPECT_NE(std::find(fitaLida.begin(), fitaLida.end(), "green+bold:       Evento Registrado e Vinculado a CFe!"),
            fitaLida.end())
      << testing::PrintToString(fitaLida);
  EXPECT_EQ(vista.pedidos, (std::vector<std::string>{}));
}

}  // namespace
