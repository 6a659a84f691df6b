// The freight letters of the manager over the demo's trip 930: each letter's wording and header
// chosen from its own CT-e; the trip-document window's refusals; the receipt choice dialog and the
// receipts' errors.
#include <cstdlib>

#include "EdocFixture.h"
#include "db/Field.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_CartaFrete.h"
#include "edoc/U_eDoc_NFe.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "printing/U_eDoc_Impressao_Comprovantes.h"
#include "report/Spool.h"
#include "shell/Shell.h"
#include "TextoPdf.h"

namespace {

using texto_pdf::Vezes;


class CartaFrete : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    registro = (dir / "shell.txt").string();
    setenv("NORVA_SHELL_RECORD", registro.c_str(), 1);
    report::Spool::SetFolder((dir / "spool").string());
  }
  void TearDown() override {
    unsetenv("NORVA_SHELL_RECORD");
    report::Spool::SetFolder("");
    EdocTest::TearDown();
  }
  // The trip tab on trip 930 with the CT-e of `ids` ticked.
  void MarcaViagem(std::initializer_list<int> ids) {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 930)");
    CriaTela(true);
    Configura(tela->TabSheetViagem);
    TQuery* q = tela->CTe->Q_Viagem;
    for (q->First(); !q->Eof(); q->Next()) {
      bool marcada = false;
      for (int id : ids) marcada = marcada || q->FieldByName("ID_CTE")->AsInteger() == id;
      q->Edit();
      q->FieldByName("SEL")->SetAsInteger(marcada ? 1 : 0);
      q->Post();
    }
  }
  std::string registro;
};

// Letter 9301 has a CIOT and 9302 none, both of carrier 101, whose letters print without the
// issuer's header unless they are transport contracts; 9303 (made a subcontracted CT-e of
// carrier 103, which has no such setting) is the last one ticked. Each letter gets its own
// wording, and its own carrier's header from the report's design.
TEST_F(CartaFrete, EachLetterTakesTheWordingAndTheHeaderOfItsOwnCTe) {
  Exec("UPDATE NORVA_FIS.CTE SET SUBCONTRATADO_ID_ENTIDADE = 106, EMITENTE_ID_ENTIDADE = 103 WHERE ID_CTE = 9303");
  MarcaViagem({9301, 9302, 9303});
  tela->CartaFrete->imprimeCartaFrete(true);
  const auto pedidos = shell::ReadRecordFile(registro);
  ASSERT_EQ(pedidos.size(), 1u) << transcript.str();
  const std::string pdf = pedidos[0].file;
  struct Folha {
    const char* numero;
    const char* emitente;  // the header's issuer, empty when the header is hidden
    const char* aviso;     // a line of the letter's own notice
    bool titulo;           // the "CARTA FRETE" title
  };
  const Folha paginas[] = {{"0000000001931", "TRANSPORTES SERRA AZUL LTDA", "REGISTRO NO CIOT: 123456789012", false},
                            {"0000000001932", "", "NÃO VALE PARA RECEBIMENTO DE FRETE", false},
                            {"0000000001933", "TRANSLITORAL CARGAS LTDA", "NÃO VALE PARA RECEBIMENTO DE FRETE", true}};
  for (int i = 0; i < 3; ++i) {
    const Folha& p = paginas[i];
    SCOPED_TRACE(p.numero);
    const std::string texto = texto_pdf::Pagina(pdf, i + 1);
    EXPECT_EQ(Vezes(texto, p.numero), 3u) << texto;
    EXPECT_GE(Vezes(texto, p.aviso), 1u) << texto;
    EXPECT_EQ(Vezes(texto, "CIOT"), i == 0 ? 3u : 0u) << texto;
    EXPECT_EQ(Vezes(texto, "CNPJ "), *p.emitente ? 3u : 0u) << texto;
    if (*p.emitente) EXPECT_EQ(Vezes(texto, p.emitente), 3u) << texto;
    EXPECT_EQ(Vezes(texto, "CARTA FRETE"), p.titulo ? 1u : 0u) << texto;
  }
  // three letters printed for the first time in one run: a print row each
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NORVA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE USUARIO = 'NORVA'"), "3");
}

TEST_F(CartaFrete, TheTripDocumentsRefuseANormalCTeNotAuthorised) {
  struct Caso {
    const char* sql;
    bool recusa;
  };
  const Caso casos[] = {{"UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = 9302", true},
                        {"UPDATE NORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 5 WHERE ID_CTE = 9302", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    Exec(c.sql);
    Entrega({9301, 9302});
    transcript.str("");
    user = std::make_unique<ui::ScriptedUser>(transcript);
    auto* f = TCustomForm::Create<TF_eDocImpressaoDocumentos>(Application);
    int cartas = 0;
    f->imprimeCartaFrete = [&](bool) { ++cartas; };
    RodaModal(f, "click F_eDocImpressaoDocumentos.chkContrato\nclick F_eDocImpressaoDocumentos.chkDeclaracao\n"
                 "click F_eDocImpressaoDocumentos.B_Visualiza\n");
    f->Free();
    EXPECT_EQ(Shown("O CT-e 932 Não esta com situação Autorizada! Por favor Verifique."), c.recusa);
    EXPECT_EQ(Shown("Processo Concluído!"), !c.recusa);
    EXPECT_EQ(cartas, c.recusa ? 0 : 1);
  }
}

// While the trip documents show, the manager's buttons are held: the operations panel's, or in
// country 5860 the print-only panel's; they come back when the window closes.
TEST_F(CartaFrete, TheManagersButtonsAreHeldWhileTheTripDocumentsShow) {
  struct Caso {
    const char* pais;
    bool painelImpressao;
  };
  for (const Caso& c : {Caso{"NULL", false}, Caso{"5860", true}}) {
    SCOPED_TRACE(c.pais);
    Exec(std::string("UPDATE NORVA.CONFIG_NORVA SET CODIGO_PAIS_EMPRESA = ") + c.pais);
    MarcaViagem({9301});
    TSpeedButton* segura = c.painelImpressao ? tela->btnDocumentosPy : tela->btnEnvia;
    bool duranteJanela = true;
    user->QueueAction(
        [&] {
          segura->SetEnabled(true);
          tela->btnDocumentosClick(nullptr);
        },
        "documentos");
    user->QueueAction([&] { duranteJanela = segura->Enabled(); }, "look");
    user->Queue("close F_eDocImpressaoDocumentos");
    Mostra();
    EXPECT_FALSE(duranteJanela);
    EXPECT_TRUE(segura->Enabled());
    tela->Free();
    tela = nullptr;
    transcript.str("");
    user = std::make_unique<ui::ScriptedUser>(transcript);
  }
}

// Nothing ticked keeps the dialog open; Sair answers cancel; either button answers OK with its
// choice.
TEST_F(CartaFrete, TheReceiptChoiceAnswersWhatWasChosen) {
  struct Caso {
    const char* passos;
    TModalResult resultado;
    bool visualiza, aviso;
  };
  const Caso casos[] = {
      {"click F_eDoc_Impressao_Comprovantes.cbxComprovanteEntrega\nclick F_eDoc_Impressao_Comprovantes.cbxRelacaoCanhotos\n"
       "click F_eDoc_Impressao_Comprovantes.B_Visualiza\nclick F_eDoc_Impressao_Comprovantes.B_Sair\n",
       mrCancel, false, true},
      {"click F_eDoc_Impressao_Comprovantes.cbxComprovanteEntrega\nclick F_eDoc_Impressao_Comprovantes.B_Visualiza\n",
       mrOk, true, false},
      {"click F_eDoc_Impressao_Comprovantes.B_Imprime\n", mrOk, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.passos);
    auto* d = TCustomForm::Create<TF_eDoc_Impressao_Comprovantes>(Application);
    user->QueueScript(c.passos);
    const TModalResult r = d->ShowModal();
    user->Run();
    EXPECT_EQ(r, c.resultado) << transcript.str();
    EXPECT_EQ(d->vVisualiza, c.visualiza);
    EXPECT_EQ(Shown("Não foi selecionado uma opção para impressão!"), c.aviso);
    d->Free();
    transcript.str("");
    user = std::make_unique<ui::ScriptedUser>(transcript);
  }
}

// A receipt that fails does not end silently: the error reaches the caller; an empty selection
// only warns.
TEST_F(CartaFrete, AReceiptThatFailsIsNotSilent) {
  Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 14");
  Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 931)");
  CriaTela(true);
  Configura(tela->TabSheetRomaneio);
  auto marca = [this](int nota) {
    TQuery* q = tela->NFe->Q_Romaneio;
    for (q->First(); !q->Eof(); q->Next()) {
      q->Edit();
      q->FieldByName("SEL")->SetAsInteger(q->FieldByName("ID_NOTA_FISCAL")->AsInteger() == nota ? 1 : 0);
      q->Post();
    }
  };
  ResultadoAcao vazio, falha;
  QueueAcao([&] {
    marca(0);
    tela->btnComprovanteClick(nullptr);
  }, vazio);
  QueueAcao([&] {
    marca(9301);
    tela->btnComprovanteClick(nullptr);
  }, falha);
  // the titles' table gone while the dialog shows
  user->QueueAction([this] { Exec("DROP TABLE NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER"); }, "drop");
  user->QueueScript("click F_eDoc_Impressao_Comprovantes.B_Imprime\n");
  user->Run();
  EXPECT_EQ(vazio.erro, "");
  EXPECT_TRUE(Shown("Nenhum Documento Selecionado para Impressão do Comprovante!")) << transcript.str();
  EXPECT_NE(falha.erro.find("ORA-00942"), std::string::npos) << falha.erro << "\n" << transcript.str();
}

}  // namespace
