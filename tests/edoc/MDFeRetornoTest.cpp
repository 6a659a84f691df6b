// MDF-e answers applied to the manifests: a manifest the stand-in holds is consulted by its key
// and its situation, protocol, date and XML land in NORVA_FIS.MDFE; rejections, denials, the
// discard on resolve, the emission form and the automatic-numbering question.
#include "EdocFixture.h"
#include "net/FormEncoding.h"
#include "edoc/U_eDoc_MDFe.h"

namespace {

// Starts a test from manifest 2 with the MDF-e tab configured and its access key in `chave`. The
// batch, the scenarios of Regra and the consults are all tied to that key. A key that is not 44
// characters long is a fatal failure in SetUp, so the test body does not run.
class MDFeRetorno : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    Entrega({2});
    CriaTela(true);
    Configura(tela->TabSheetMDFe);
    chave = Scalar("SELECT CHAVE_ACESSO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2");
    ASSERT_EQ(chave.size(), 44u);
  }
  // The manifest as the send hands it to the Manager: a batch of one document.
  std::string Envia() {
    // The text holds line breaks and equals signs, so it is form-encoded before it becomes the
    // value of arquivo. The id is the key with MDFe in front.
    const std::string tx2 = "Formato=tx2\r\nincluirenviMDFe\r\nidLote=7\r\nversao=3.00\r\nid_3=MDFe" + chave +
                            "\r\nsalvarenviMDFe";
    return tela->Nucleo->IdHTTP1->Post(tela->Nucleo->ServerURL + "/ManagerAPIWeb/mdfe/envia", {"arquivo=" + net::FormEncode(tx2)});
  }
  // The scenario is bound to this manifest's key and has to be registered before the request whose
  // answer it changes.
  void Regra(manager_edoc::Action a, int cstat = 0, const std::string& texto = "") {
    manager_edoc::Scenario s;
    s.chave = chave;
    s.action = a;
    s.cstat = cstat;
    s.text = texto;
    server->add_scenario(s);
  }
  std::string chave;
};

TEST_F(MDFeRetorno, AuthorisedAnswerStoresSituationProtocolDateAndXml) {
  const std::string enviado = Envia();
  EXPECT_EQ(tela->Nucleo->chavesRetornoEnvio(enviado), (std::vector<std::string>{chave})) << enviado;
  TRetornoManager ret;
  tela->MDFe->consultarMDFe(chave, ret, 2);
  EXPECT_EQ(ret.situacao, "A");
  EXPECT_EQ(ret.codigoRetorno, "100");
  EXPECT_EQ(ret.numero_documento, "102");
  EXPECT_FALSE(ret.protocolo.empty());
  tela->MDFe->aplicarRetornoMDFe(ret, false);
  tela->MDFe->exibirRetornoMDFe(ret);
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "A");
  EXPECT_EQ(Scalar("SELECT NUMERO_PROTOCOLO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), ret.protocolo);
  EXPECT_EQ(Scalar("SELECT TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"),
            ret.dataAutorizacao);
  EXPECT_NE(Scalar("SELECT ARQUIVO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2").find(chave), std::string::npos);
  EXPECT_EQ(Log().back(), "green+bold: MDFe: 102 : Resultado: 100  " + ret.descricaoRetorno);
}

TEST_F(MDFeRetorno, RejectionStaysUntilResolveThenTypingAndDiscarded) {
  Regra(manager_edoc::Action::Reject, 215, "Rejeicao: Falha no schema XML");
  Envia();
  // Puts the row in processing first, so that after the send's apply there is a value other than D
  // to find unchanged.
  tela->MDFe->setarSituacaoMDFeProcessamento(2);
  TRetornoManager ret;
  tela->MDFe->consultarMDFe(chave, ret, 2);
  EXPECT_EQ(ret.situacao, "D");
  tela->MDFe->aplicarRetornoMDFe(ret, false);
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE || '/' || USUARIO_TRANSMISSAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"),
            "P/NORVA")
      << "a send applies no D";
  tela->MDFe->exibirRetornoMDFe(ret);
  EXPECT_EQ(Log().back(), "red+bold: MDFe: 102 : Resultado: 215  Rejeicao: Falha no schema XML");
  // The same answer, applied with true, now takes the row from P to D and has the document
  // discarded. The checks on requests().back() hold as long as nothing is requested after the
  // discard.
  tela->MDFe->aplicarRetornoMDFe(ret, true);
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE || '/' || FORMA_EMISSAO FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "D/1");
  EXPECT_EQ(server->requests().back().target, "/ManagerAPIWeb/mdfe/descarta");
  EXPECT_EQ(server->requests().back().body, "chaveNota=" + chave);
}

TEST_F(MDFeRetorno, DeniedAndContingencyAnswers) {
  Regra(manager_edoc::Action::Deny);
  Envia();
  TRetornoManager ret;
  tela->MDFe->consultarMDFe(chave, ret, 2);
  EXPECT_EQ(ret.situacao, "G");
  // Unlike the D of a rejection, a G is applied with the flag at false.
  tela->MDFe->aplicarRetornoMDFe(ret, false);
  EXPECT_EQ(Scalar("SELECT SITUACAO_MDFE FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"), "G");

  // Filled by hand without a return code: the log line then goes straight from Resultado to the
  // text, where an authorised answer shows 100 in between. The line is green though the situation
  // is P.
  TRetornoManager contingencia;
  contingencia.situacao = "P";
  contingencia.numero_documento = "102";
  contingencia.descricaoFormaEmissao = "CONTINGENCIA";
  contingencia.descricaoRetorno = "MDFe emitido em Contingência";
  tela->MDFe->exibirRetornoMDFe(contingencia);
  EXPECT_EQ(Log().back(), "green+bold: MDFe: 102 : Resultado: MDFe emitido em Contingência");
}

TEST_F(MDFeRetorno, EmissionFormStoredWithTheContingencyReasonOrWithoutIt) {
  TMDFe rec;
  rec.id_mdfe = 2;
  tela->preencherModosMDFe();
  tela->comboModo->SetItemIndex(1);
  tela->ComboBoxMotivoContingencia->SetText("Sem comunicação com a SEFAZ");
  tela->MDFe->setarFormaEmissaoMDFe(rec);
  EXPECT_EQ(rec.descricaoFormaEmissao, "CONTINGENCIA");
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO || '/' || CONTINGENCIA_JUSTIFICATIVA || '/' || "
                   "NVL2(CONTINGENCIA_DATA, 'data', '-') FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"),
            "2/Sem comunicação com a SEFAZ/data");
  // The reason is still in its box at this point, so 1/-/- shows that the normal form clears the
  // stored reason and date instead of taking what the screen holds. NVL makes the null visible in
  // the joined text.
  tela->comboModo->SetItemIndex(0);
  tela->MDFe->setarFormaEmissaoMDFe(rec);
  EXPECT_EQ(rec.descricaoFormaEmissao, "NORMAL");
  EXPECT_EQ(Scalar("SELECT FORMA_EMISSAO || '/' || NVL(CONTINGENCIA_JUSTIFICATIVA, '-') || '/' || "
                   "NVL2(CONTINGENCIA_DATA, 'data', '-') FROM NORVA_FIS.MDFE WHERE ID_MDFE = 2"),
            "1/-/-");
}

TEST_F(MDFeRetorno, AutomaticNumberingAskedOfThePreviousServer) {
  tela->Nucleo->IdHTTP1->Get(tela->Nucleo->ServerURL + "/ManagerAPIWeb/nfe/modo");
  EXPECT_EQ(tela->Nucleo->verificarNumeracaoAutomatica("MDFE"), "0");
  EXPECT_EQ(server->requests().back().target, "/ManagerAPIWeb/mdfe/modo?GetConfig=1");
  manager_edoc::Scenario s;
  s.cnpj = kCnpjEmpresa1;
  s.action = manager_edoc::Action::AutomaticNumbering;
  server->add_scenario(s);
  EXPECT_EQ(tela->Nucleo->verificarNumeracaoAutomatica("MDFE"), "1");
  // NFSE gives an empty answer without a request, which is why the count is taken first.
  const size_t pedidos = server->requests().size();
  EXPECT_EQ(tela->Nucleo->verificarNumeracaoAutomatica("NFSE"), "");
  EXPECT_EQ(server->requests().size(), pedidos);
  double empresa = 0;
  std::string modelo;
  EXPECT_TRUE(tela->MDFe->empresaModeloMDFe(2, empresa, modelo));
  EXPECT_EQ(empresa, 1);
  EXPECT_EQ(modelo, "58");
  EXPECT_FALSE(tela->MDFe->empresaModeloMDFe(4242, empresa, modelo));
}

}  // namespace

namespace {

TEST_F(MDFeRetorno, TechnicalNotesInForce) {
  // Two extra rows expected not to be in force: 2099.001 lies in the future, while 2020.999 is
  // dated earlier than 2022.001 and still does not count. An early date alone is therefore not
  // enough.
  Exec("INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA (CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, DATA_VIGENCIA) "
       "VALUES ('2020.999', 1, '58', TO_DATE('01/01/2021', 'DD/MM/YYYY'))");
  Exec("INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA (CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, DATA_VIGENCIA) "
       "VALUES ('2099.001', 1, '58', TO_DATE('01/01/2099', 'DD/MM/YYYY'))");
  struct Caso {
    const char* nota;
    double versao;
    double mdfe;
    bool vigente;
  };
  // The version takes part in the match: 2021.001 is in force at 1.01 but not at 1.00. The same
  // note at 1.01 gives false for manifest 4242, which does not exist.
  for (const Caso& c : {Caso{"2021.001", 1.01, 2, true}, Caso{"2021.002", 1.02, 2, true},
                        Caso{"2022.001", 1.00, 2, true}, Caso{"2020.999", 1, 2, false},
                        Caso{"2099.001", 1, 2, false}, Caso{"2021.001", 1.00, 2, false},
                        Caso{"2021.001", 1.01, 4242, false}})
    EXPECT_EQ(tela->MDFe->notaTecnicaVigente(c.nota, c.versao, c.mdfe), c.vigente) << c.nota << " " << c.versao << " " << c.mdfe;

  auto dia = [](const Variant& v) { return FormatDateTime("dd/mm/yyyy", v.AsDouble()); };
  // The environment is taken from the label's caption, so changing the caption alone moves the
  // date of the same note from 03/04/2023 to 01/02/2023.
  tela->lblAmbiente->SetCaption("1 - Produção");
  EXPECT_EQ(dia(tela->MDFe->retornarVigenciaNotaTecnicaMDFe("2022.001", 1.00, 2)), "03/04/2023");
  tela->lblAmbiente->SetCaption("2 - Homologação");
  EXPECT_EQ(dia(tela->MDFe->retornarVigenciaNotaTecnicaMDFe("2022.001", 1.00, 2)), "01/02/2023");
  EXPECT_EQ(dia(tela->MDFe->retornarVigenciaNotaTecnicaMDFe("2021.001", 1.01, 4242)), "01/01/2021") << "no such manifest";
  // A row with CODIGO_EMPRESA wins over the general one. The label still says homologation, so the
  // date for manifest 2, whose company is 1, moves from 01/02/2023 to 15/05/2023.
  Exec("INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA (CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, CODIGO_EMPRESA, "
       "DATA_VIGENCIA) VALUES ('2022.001', 1, '58', 1, TO_DATE('15/05/2023', 'DD/MM/YYYY'))");
  EXPECT_EQ(dia(tela->MDFe->retornarVigenciaNotaTecnicaMDFe("2022.001", 1.00, 2)), "15/05/2023") << "the company's own date";
  // An unknown note gives a null Variant, so a caller has to test for null before converting it to
  // a date.
  EXPECT_TRUE(VarIsNull(tela->Nucleo->consultarVigenciaNotaTecnica("1999.001", "58", "P", 1, 1)));
}

}  // namespace
