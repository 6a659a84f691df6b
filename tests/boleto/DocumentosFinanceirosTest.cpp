// "Documentos" on the invoices' tabs with the slip services of the module, over demo load 978
// (9781 by trade bill, 9782 by Bradesco slip, 9783 in typing) and purchase order 978 (the return
// entries 9784 and 9785, each with a voucher): what is printed, in which order, and what stops it.
#include <functional>

#include "BoletoFixture.h"
#include "db/Field.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFeDocumentos.h"
#include "host/U_RotinasGlobais.h"
#include "printing/U_Preview.h"
#include "report/ppViewer.h"
#include "shell/Shell.h"
#include "ui/Forms.h"

namespace {

class DocumentosFinanceirosTest : public BoletoTest {
 protected:
  void SetUp() override {
    BoletoTest::SetUp();
    setenv("TMPDIR", dir.c_str(), 1);
    IniciaManager();
    F_eDoc = TCustomForm::Create<TF_eDoc>(Application);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    BoletoTest::TearDown();
  }
  // Opens the manager on `abre`, ticks the rows of `grade` given (from their state on opening),
  // presses Documentos and closes `previas` previews in turn, naming each (its report's document
  // name) in `vistas`.
  void Documentos(const std::function<void()>& abre, const std::string& grade, std::initializer_list<int> linhas,
                  int previas) {
    user->QueueAction(abre, "abre");
    for (int l : linhas) user->Queue("tick F_eDoc." + grade + " " + std::to_string(l));
    user->Queue("click F_eDoc.btnDocumentos");
    for (int i = 0; i < previas; ++i) {
      user->QueueAction([this] { vistas.push_back(F_Preview->ppViewer1->Report()->PrinterSetup.DocumentName); },
                        "preview");
      user->Queue("close F_Preview");
    }
    user->QueueAction([this] { log = F_eDoc->RichProgresso->Lines()->Text(); }, "log");
    user->Queue("close F_eDoc");
    RodaUsuario();
  }
  void Romaneio(std::initializer_list<int> linhas, int previas) {
    Documentos([] {
      LimpaClausulaIn(14);
      InsereClausulaIn(14, Variant(978));
      F_eDoc->gerenciarRomaneio();
    }, "cxGrid2", linhas, previas);
  }
  bool Mostrou(const std::string& texto) const {
    for (const std::string& m : user->Messages())
      if (m.find(texto) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> vistas;
  std::string log;
};

// Trade bill and slip ticked (the note in typing unticked): the trade bill of 9781 previewed, the
// slip of 9782 made, stored and printed, then the list of customer 302's notes without a stub; the
// keys cleared.
TEST_F(DocumentosFinanceirosTest, UmaDuplicataUmBoletoEOsCanhotosPendentes) {
  Romaneio({0, 1, 2}, 2);
  EXPECT_EQ(vistas, (std::vector<std::string>{"Duplicata", "CanhotosPendentes"})) << transcript.str();
  EXPECT_EQ(Scalar("SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER, ',') WITHIN GROUP (ORDER BY 1) FROM NORVA_FIN.TITULO_RECEBER_BOLETO"
                   " WHERE SEQUENCIAL_TITULO_RECEBER IN (97811, 97821)"),
            "97821");
  // the slips merged and sent to the printer (the user's emission mode is not "V")
  std::vector<std::string> impressos;
  for (const auto& r : shell::ReadRecordFile((dir / "shell.log").string()))
    impressos.push_back(r.verb + " " + std::filesystem::path(r.file).filename().string().substr(0, 6));
  EXPECT_EQ(impressos, std::vector<std::string>{"print Merge."}) << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)"), "0");
}

// The authorisation is checked after the trade bills: with 9783 still in typing among the ticked
// notes the trade bill of 9781 shows, then no slip or list, and the buttons come back.
TEST_F(DocumentosFinanceirosTest, UmaNotaNaoAutorizadaParaDepoisDasDuplicatas) {
  Romaneio({0, 1}, 1);
  EXPECT_TRUE(Mostrou("Não é permitido a impressão dos Documentos da(s) nota(s) 9783")) << transcript.str();
  EXPECT_EQ(vistas, std::vector<std::string>{"Duplicata"}) << transcript.str();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 97821"), "0");
  // the buttons held during the run are given back
  EXPECT_TRUE(F_eDoc->btnEnvia->Enabled());
  EXPECT_TRUE(F_eDoc->btnDocumentos->Enabled());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)"), "0");
}

// The trade-bill layout named in the settings, over 9781 alone: the standard one in any case,
// none, a customer layout this module does not have (its error, the rest goes on) and a name
// outside the list (its warning, nothing else).
TEST_F(DocumentosFinanceirosTest, LayoutDaDuplicata) {
  const struct {
    const char* valor;
    int previas;
    std::vector<std::string> vistas;
    const char* mensagem;
  } casos[] = {
      {"padrao", 2, {"Duplicata", "CanhotosPendentes"}, nullptr},
      {" ", 1, {"CanhotosPendentes"}, nullptr},
      {"ex_edoc_impressao_duplicata_modelo2", 1, {"CanhotosPendentes"},
       "Não foi possível executar a impressão da(s) duplicata(s)!"},
      {"MODELO_FILIAL", 0, {},
       "Layout de Duplicata (MODELO_FILIAL) não homologado para o eDoc! Verifique os parametros de configuração do "
       "sistema."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    Exec(std::string("UPDATE NORVA.CONFIG_NORVA SET IMPRIME_DUPLICATA = '") + c.valor + "'");
    vistas.clear();
    transcript.str("");
    Romaneio({0, 2}, c.previas);
    EXPECT_EQ(vistas, c.vistas) << transcript.str();
    if (c.mensagem) EXPECT_TRUE(Mostrou(c.mensagem)) << transcript.str();
  }
}

// The slip's title already paid: the warning, and no slip.
TEST_F(DocumentosFinanceirosTest, TituloBaixadoNaoGeraBoleto) {
  Exec("UPDATE NORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER = 97821");
  Romaneio({1, 2}, 1);
  EXPECT_TRUE(Mostrou("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no "
                      "programa de Títulos a Receber."))
      << transcript.str();
  EXPECT_EQ(vistas, std::vector<std::string>{"CanhotosPendentes"});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 97821"), "0");
}

// The vouchers of both return entries (9784 and 9785): each previewed with its own entry and the
// sale it returns; a voucher already used is not.
TEST_F(DocumentosFinanceirosTest, OVoucherDeCadaDevolucao) {
  TeDoc_NFeDocumentos documentos(nullptr, F_eDoc->NFe);
  std::vector<std::string> vouchers;
  const auto imprime = [&](int previas) {
    user->QueueAction([&] {
      for (int n : {9784, 9785}) documentos.imprimirVoucher(Variant(n));
    }, "vouchers");
    for (int i = 0; i < previas; ++i) {
      user->QueueAction([&] {
        TQuery* d = documentos.QVoucher;
        EXPECT_EQ(F_Preview->ppViewer1->Report(), documentos.ppVoucher);
        vouchers.push_back(d->FieldByName("NUMERO_ENTRADA")->AsString() + "/" + d->FieldByName("NUMERO_SAIDA")->AsString() +
                           " " + d->FieldByName("VALOR_ENTRADA")->DisplayText());
      }, "voucher");
      user->Queue("close F_Preview");
    }
    user->Run();
  };
  imprime(2);
  EXPECT_EQ(vouchers, (std::vector<std::string>{"9784/9781 320,00", "9785/9782 145,50"})) << transcript.str();
  Exec("UPDATE NORVA_VEN.BOLETIM_OCORRENCIA_DEV SET VOUCHER_UTILIZADO = 1 WHERE ID_BOLETIM_OCORRENCIA_DEV = 9784");
  vouchers.clear();
  imprime(1);
  EXPECT_EQ(vouchers, std::vector<std::string>{"9785/9782 145,50"}) << transcript.str();
}

// What the financial-documents dataset says of a note: the order's collection species decides,
// else the note's; the load's distribution; the load's orders sold by their customer's own entity
// as a dealer (commission composed 'R').
TEST_F(DocumentosFinanceirosTest, ColunasDosDocumentosFinanceiros) {
  Exec("INSERT INTO NORVA_FIN.TIPO_COMISSAO (ID_TIPO_COMISSAO, DESCRICAO, COMPOSICAO) VALUES (1, 'REVENDA', 'R')");
  Exec("INSERT INTO NORVA_FIN.TIPO_COMISSAO (ID_TIPO_COMISSAO, DESCRICAO, COMPOSICAO) VALUES (2, 'VENDEDOR', 'V')");
  const std::string entidade = Scalar("SELECT ID_ENTIDADE FROM NORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 302");
  ASSERT_FALSE(entidade.empty());
  Exec("INSERT INTO NORVA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, ID_TIPO_COMISSAO) VALUES (" + entidade +
       ", 'REVENDA PROPRIA', 1)");
  const struct {
    const char* caso;
    std::string sql;
    const char* esperado;  // per note 9781, 9782: DUPLICATA, DISTRIBUIR, MARCHANT
  } casos[] = {
      {"the demo", "", "9782:N0 0|9781:S0 0"},
      {"the order's slip species over the note's trade bill",
       "UPDATE NORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 8204 WHERE SEQUENCIAL_PEDIDO = 9781", "9782:N0 0|9781:N0 0"},
      {"without the order's species the note's",
       "UPDATE NORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = NULL WHERE SEQUENCIAL_PEDIDO IN (9781, 9782)",
       "9782:N0 0|9781:S0 0"},
      {"a distributed load", "UPDATE NORVA_VEN.ROMANEIO SET DISTRIBUIR = 1 WHERE SEQUENCIAL_ROMANEIO = 978",
       "9782:N1 0|9781:S1 0"},
      {"two orders sold by the customer as a dealer",
       "UPDATE NORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = " + std::string(entidade) +
           " WHERE SEQUENCIAL_PEDIDO IN (9781, 9783)",
       "9782:N1 2|9781:S1 2"},
      {"a salesman's commission is no dealer's",
       "UPDATE NORVA_FIN.REPRESENTANTE SET ID_TIPO_COMISSAO = 2 WHERE CODIGO_REPRESENTANTE = " + std::string(entidade),
       "9782:N1 0|9781:S1 0"},
  };
  TQuery* q = F_eDoc->NFe->Q_Documentos_Financeiros;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    if (!c.sql.empty()) Exec(c.sql);
    LimpaClausulaIn(7);
    for (int n : {9781, 9782}) InsereClausulaIn(7, Variant(n));
    q->Close();
    q->Open();
    std::string linhas;
    for (q->First(); !q->Eof(); q->Next())
      linhas += std::string(linhas.empty() ? "" : "|") + q->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsString() + ":" +
                q->FieldByName("DUPLICATA")->AsString() + q->FieldByName("DISTRIBUIR")->AsString() + " " +
                q->FieldByName("MARCHANT")->AsString();
    EXPECT_EQ(linhas, c.esperado);
  }
}

}  // namespace
