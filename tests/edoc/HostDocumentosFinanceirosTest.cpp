// The financial documents of invoices as a person prints them: norva-host with the test build of
// the module opens the manager on demo load 978 or on return entry 9784, a script presses
// Documentos and prints what each preview shows; the recorded spool read with pdftotext and
// norva-sql show what came out. And the cancellation of a Supplier Pay customer's invoice, whose
// refused financing cancellation leaves it in processing with the refusal shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostGerenciador.h"
#include "TextoPdf.h"
#include "shell/Shell.h"

#if defined(NORVA_HOST_PROGRAM) && defined(NORVA_MODULE_TESTE)

namespace {

using texto_pdf::Saida;

bool Tem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

class HostDocumentosFinanceiros : public ::testing::Test, protected HostGerenciador {
 protected:
  void SetUp() override {
    Inicia("documentos-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    shell_ = std::make_unique<RegistroShell>(dir);
  }
  void TearDown() override {
    shell_.reset();
    Termina();
  }
  // The text of each file the run sent to the printer, in order.
  std::vector<std::string> Impressos() const {
    std::vector<std::string> textos;
    for (const auto& p : shell::ReadRecordFile(shell_->arquivo))
      if (p.verb == "print") textos.push_back(Saida("pdftotext -layout '" + p.file + "' - 2>/dev/null"));
    return textos;
  }
  std::unique_ptr<RegistroShell> shell_;
};

// The trade bill of 9781, the Bradesco slip of 9782 and the list of customer 302's notes without a
// stub, each printed from its preview.
TEST_F(HostDocumentosFinanceiros, ATradeBillASlipAndThePendingStubs) {
  const std::string out = RodaGerenciador(dir, "romaneio:978",
                                          "tick F_eDoc.cxGrid2 0\ntick F_eDoc.cxGrid2 1\ntick F_eDoc.cxGrid2 2\n"
                                          "click F_eDoc.btnDocumentos\n"
                                          "click F_Preview.B_Imprime\nclose F_Preview\n"
                                          "click F_Preview.B_Imprime\nclose F_Preview\n"
                                          "close F_eDoc\n");
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  const auto textos = Impressos();
  ASSERT_EQ(textos.size(), 3u) << out;
  // the trade bill: two copies of title 9781/1 of 2.500,00, the amount in words
  for (const char* s : {"DUPLICATA", "9781/1", "2.500,00", "**dois mil e quinhentos reais**", "2ª Via"})
    EXPECT_TRUE(Tem(textos[0], s)) << s << "\n" << textos[0];
  EXPECT_FALSE(Tem(textos[0], "9782/1")) << textos[0];
  // the slip of 9782/1 at Bradesco: its typeable line ends with the due factor 1697 (20/01/2027 is
  // 697 days after 22/02/2025, whose factor is 1000) and the value 0000180000 (1.800,00)
  for (const char* s : {"9782-1", "1.800,00", "237-2", "20/01/2027", "PORTO SECO", " 16970000180000"})
    EXPECT_TRUE(Tem(textos[1], s)) << s << "\n" << textos[1];
  // the pending stubs: 9786 of 60 days ago, not 9787 whose stub came back
  EXPECT_TRUE(Tem(textos[2], "NOTAS COM CANHOTO PENDENTE")) << textos[2];
  EXPECT_TRUE(Tem(textos[2], "9786")) << textos[2];
  EXPECT_TRUE(Tem(textos[2], "640,00")) << textos[2];
  EXPECT_FALSE(Tem(textos[2], "9787")) << textos[2];
  // the slip stored with its typeable line, the trade bill's title without one
  EXPECT_EQ(Valor("NORVA_FIN.TITULO_RECEBER T", "COUNT(*)",
                  "T.SEQUENCIAL_TITULO_RECEBER IN (97811, 97821) AND EXISTS (SELECT 1 FROM NORVA_FIN.TITULO_RECEBER_BOLETO B"
                  " WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)"),
            "1");
  EXPECT_EQ(Valor("NORVA_FIN.TITULO_RECEBER", "NVL2(LINHA_DIGITAVEL_BOLETO, 'linha', '-')",
                  "SEQUENCIAL_TITULO_RECEBER = 97821"),
            "linha");
}

// The return entry 9784 on the invoice tab: its voucher for the return of sale 9781.
TEST_F(HostDocumentosFinanceiros, TheVoucherOfAReturn) {
  const std::string out = RodaGerenciador(dir, "nfe:9784",
                                          "click F_eDoc.btnDocumentos\nclick F_Preview.B_Imprime\nclose F_Preview\n"
                                          "close F_eDoc\n");
  const auto textos = Impressos();
  ASSERT_EQ(textos.size(), 1u) << out;
  for (const char* s : {"VOUCHER DE DEVOLUÇÃO", "9784", "9781", "320,00"})
    EXPECT_TRUE(Tem(textos[0], s)) << s << "\n" << textos[0];
}

// Invoices 8001 and 8002, of orders financed through Supplier Pay, authorised and then cancelled:
// the authority's cancellation lands for both; the package takes 8002's financing cancellation
// (its call recorded, the invoice stamped, the green line) and refuses 8001's, which goes to
// processing with the refusal shown, for the next Resolve (the refused call goes back with its
// own transaction).
TEST_F(HostDocumentosFinanceiros, TheFinancingCancellationAfterTheAuthoritys) {
  const std::string justificativa = "Pedido desfeito pelo cliente financiado";
  for (const char* nota : {"8001", "8002"}) {
    const std::string out = RodaGerenciador(dir, std::string("nfe:") + nota, "click F_eDoc.btnEnvia\nclose F_eDoc\n");
    ASSERT_EQ(Valor("NORVA_NFE.NOTA_FISCAL", "SITUACAO", std::string("ID_NOTA_FISCAL = ") + nota), "A") << out;
  }
  Sql("UPDATE NORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'SP-' || SEQUENCIAL_PEDIDO\n"
      " WHERE SEQUENCIAL_PEDIDO IN (8001, 8002);\n"
      "INSERT INTO NORVA_VEN.SUPPLIER_PAY_RECUSA (OPERACAO, ID_NOTA_FISCAL, MENSAGEM)\n"
      "VALUES ('CANCELARFATURAMENTO', 8001, 'Título já liquidado no Supplier Pay.');\nCOMMIT;\n");
  const auto cancela = [&](const char* nota) {
    return RodaGerenciador(dir, std::string("nfe:") + nota,
                           "answer Yes\nclick F_eDoc.btnCancela\n"
                           "type F_eDocCancelamento.MemoJustificativaCancelamento " + justificativa + "\n"
                           "click F_eDocCancelamento.SpeedButton3\nlines F_eDoc.RichProgresso\nclose F_eDoc\n");
  };
  const std::string aceita = cancela("8002");
  EXPECT_TRUE(Tem(aceita, "Supplier Pay - Solicitando Cancelamento ...")) << aceita;
  EXPECT_TRUE(Tem(aceita, "clGreen+bold: Supplier Pay - Cancelamento Ok")) << aceita;
  const std::string recusa = cancela("8001");
  ASSERT_EQ(Pedidos("/ManagerAPIWeb/nfe/cancela").size(), 2u) << recusa;
  EXPECT_TRUE(Tem(recusa, "Supplier Pay - Solicitando Cancelamento ...")) << recusa;
  EXPECT_TRUE(Tem(recusa, "Título já liquidado no Supplier Pay.")) << recusa;
  EXPECT_FALSE(Tem(recusa, "Supplier Pay - Cancelamento Ok")) << recusa;
  EXPECT_EQ(Valor("NORVA_NFE.NOTA_FISCAL",
                  "LISTAGG(ID_NOTA_FISCAL || ':' || SITUACAO || '/' || NVL2(SUPPLIER_DATA_CANCELAMENTO, 'financiamento cancelado', '-'), ',') "
                  "WITHIN GROUP (ORDER BY ID_NOTA_FISCAL)",
                  "ID_NOTA_FISCAL IN (8001, 8002)"),
            "8001:P/-,8002:C/financiamento cancelado");
  EXPECT_EQ(Valor("NORVA_VEN.SUPPLIER_PAY_CHAMADA",
                  "LISTAGG(OPERACAO || ' ' || ID_NOTA_FISCAL || ' ' || RECUSADA, ',') WITHIN GROUP (ORDER BY ID_SUPPLIER_PAY_CHAMADA)",
                  "1 = 1"),
            "CANCELARFATURAMENTO 8002 0");
}

}  // namespace

#endif
