// The delivery receipt's footers: the one under a page's items takes the room the page's rows
// leave, and the page footer carries the payment receipt of the page's note for a company that
// prints it.
#include <variant>

#include "EdocFixture.h"
#include "TextoPdf.h"
#include "edoc/U_eDoc_Comprovantes.h"
#include "report/ppReport.h"

namespace {

class ComprovanteRodape : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
  }
  // The demo notes' receipt, 13 items a page, laid out (and written to `pdf` when given).
  void Imprime(std::initializer_list<int> notas, const std::string& pdf = "") {
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1");
    for (int n : notas) Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(n) + ")");
    TeDoc_Comprovantes* c = tela->Comprovantes;
    c->Q_Comprovante->Close();
    c->Q_ComprovanteQuebra->Close();
    c->Q_ComprovanteQuebra->ParamByName("linhas")->SetAsInteger(13);
    c->Q_ComprovanteQuebra->Open();
    if (pdf.empty()) {
      c->ppComprovante->Generate();
      return;
    }
    c->ppComprovante->DeviceType = dtPDFFile;
    c->ppComprovante->TextFileName = pdf;
    c->ppComprovante->Print();
  }
  // The height at which a text starting with `inicio` prints on the receipt's last page.
  double Altura(const std::string& inicio) {
    const report::Document& doc = tela->Comprovantes->ppComprovante->Pages();
    for (const report::DrawOp& op : doc.pages.back().ops)
      if (const auto* t = std::get_if<report::TextOp>(&op))
        if (t->text.rfind(inicio, 0) == 0) return t->y;
    ADD_FAILURE() << inicio << " not on the last page";
    return -1;
  }
};

// Whatever the number of items on the note's last page, the receipt sentence after them stands at
// the same height; the totals follow the page's last item.
TEST_F(ComprovanteRodape, TheReceiptSentenceStandsAtOneHeightWhateverTheItemsOfTheLastPage) {
  struct Caso {
    int itens, naUltima;
  };
  double altura = -1;
  for (const Caso& caso : {Caso{27, 1}, Caso{16, 3}, Caso{5, 5}}) {
    SCOPED_TRACE(caso.itens);
    Exec("DELETE FROM NORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 9301 AND NUMERO_ITEM > " + std::to_string(caso.itens));
    Imprime({9301});
    const double frase = Altura("RECEBEMOS DE");
    if (altura < 0) altura = frase;
    EXPECT_NEAR(frase, altura, 1e-6);
    char ultimo[40];
    std::snprintf(ultimo, sizeof ultimo, "CAIXA DE CORTES BOVINOS %02d", caso.itens);
    const double item = Altura(ultimo), totais = Altura("Total Geral");
    EXPECT_GT(totais, item);
    EXPECT_LT(totais, item + 2 * 15.0);
    EXPECT_GT(frase, totais);
  }
}

// The payment receipt prints at the foot of every page of a company whose parameter asks for it,
// each naming the note of its page (also the last page of a note followed by another); without the
// parameter no page has it.
TEST_F(ComprovanteRodape, ThePaymentReceiptFollowsTheCompanysParameterAndNamesThePagesNote) {
  for (int imprime : {1, 0}) {
    SCOPED_TRACE(imprime);
    Exec("UPDATE NORVA_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = " + std::to_string(imprime) +
         " WHERE CODIGO_EMPRESA = 1");
    const std::string pdf = (dir / ("recibo-" + std::to_string(imprime) + ".pdf")).string();
    Imprime({9301, 9302}, pdf);
    ASSERT_EQ(texto_pdf::Paginas(pdf), 4);
    for (int p = 1; p <= 4; ++p) {
      const std::string texto = texto_pdf::Pagina(pdf, p);
      const bool primeira = p <= 3;
      EXPECT_EQ(texto_pdf::Vezes(texto, "RECIBO DE PAGAMENTO"), static_cast<size_t>(imprime)) << p << "\n" << texto;
      EXPECT_EQ(texto_pdf::Vezes(texto, "pagamento da Nota Fiscal 9301"), imprime && primeira ? 1u : 0u) << p << "\n" << texto;
      EXPECT_EQ(texto_pdf::Vezes(texto, "pagamento da Nota Fiscal 9302"), imprime && !primeira ? 1u : 0u) << p << "\n" << texto;
      EXPECT_EQ(texto_pdf::Vezes(texto, primeira ? "R$ 7.695,00 " : "R$ 1.500,00 "), static_cast<size_t>(imprime))
          << p << "\n" << texto;
    }
  }
}

}  // namespace
