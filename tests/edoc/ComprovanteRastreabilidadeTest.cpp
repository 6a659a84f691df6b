// The delivery receipt's traceability lines: after the receipts of demo load 996, on a page of their
// own, the boxes of each order of a company that prints them with the carcasses they came from; the
// orders listed under key 13 as the receipts print; the company's logo in the lines' header.
#include <regex>
#include <sstream>
#include <variant>

#include "ComprovanteFixture.h"
#include "TextoPdf.h"

namespace {

// The traceability lines of order 9961, worked out from the demo rows: boxes 996011 to 996013 of
// table 9701, which weighed the quarters of carcasses 101 (a bull) and 102 (a heifer) of slaughter
// batch 12, and box 996014 of table 9702, which cut again a piece made by table 9701's production
// order, so it comes from the same two carcasses.
const char* const kLinhas9961[] = {
    "996011 PICANHA BOVINA 19,200 12/12/2026 10/12/2026 12 101 MACHO FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996011 PICANHA BOVINA 19,200 12/12/2026 10/12/2026 12 102 FÊMEA FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996012 PICANHA BOVINA 18,750 12/12/2026 10/12/2026 12 101 MACHO FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996012 PICANHA BOVINA 18,750 12/12/2026 10/12/2026 12 102 FÊMEA FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996013 CONTRAFILÉ BOVINO 21,300 12/12/2026 10/12/2026 12 101 MACHO FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996013 CONTRAFILÉ BOVINO 21,300 12/12/2026 10/12/2026 12 102 FÊMEA FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996014 CONTRAFILÉ BOVINO 4,800 13/12/2026 10/12/2026 12 101 MACHO FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
    "996014 CONTRAFILÉ BOVINO 4,800 13/12/2026 10/12/2026 12 102 FÊMEA FAZENDA SANTA LUZIA PONTA GROSSA - PR 880012 4321",
};

// A page's lines with their runs of blanks made one.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::istringstream in(std::regex_replace(texto, std::regex("[ \t\f]+"), " "));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.front() == ' ') l.erase(0, 1);
    if (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty()) linhas.push_back(l);
  }
  return linhas;
}

class ComprovanteRastreabilidade : public ComprovanteTeste {
 protected:
  void Parametros(int rastreabilidade, int recibo) {
    Exec("UPDATE NORVA_VEN.PARAMETROS SET IMP_RASTREAB_COMPROV_ENTREGA = " + std::to_string(rastreabilidade) +
         ", IMPRIME_RECIBO_PGTO_ENTREGA = " + std::to_string(recibo) + " WHERE CODIGO_EMPRESA = 1");
  }
};

// The lines follow the receipts on a page of their own only for a company that prints them and an
// order that has boxes; the traceability page has no payment receipt, the receipts keep theirs.
TEST_F(ComprovanteRastreabilidade, TheLinesFollowTheReceiptsOnAPageOfTheirOwn) {
  struct Caso {
    const char* nome;
    int rastreabilidade, recibo;
    std::initializer_list<int> notas;
    int recibos;  // receipt pages; a traceability page follows them when `linhas`
    bool linhas;
  };
  const Caso casos[] = {
      {"prints traceability, payment receipts", 1, 1, {9961, 9962}, 2, true},
      {"prints traceability, no payment receipts", 1, 0, {9961, 9962}, 2, true},
      {"does not print traceability", 0, 1, {9961, 9962}, 2, false},
      {"an order without boxes", 1, 1, {9962}, 1, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Parametros(c.rastreabilidade, c.recibo);
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 13");
    const std::string pdf = (dir / "rastreabilidade.pdf").string();
    Imprime(c.notas, pdf);
    ASSERT_EQ(texto_pdf::Paginas(pdf), c.recibos + (c.linhas ? 1 : 0));
    for (int p = 1; p <= c.recibos; ++p) {
      const std::string texto = texto_pdf::Pagina(pdf, p);
      EXPECT_EQ(texto_pdf::Vezes(texto, "COMPROVANTE DE ENTREGA"), 1u) << p << "\n" << texto;
      EXPECT_EQ(texto_pdf::Vezes(texto, "RECIBO DE PAGAMENTO"), static_cast<size_t>(c.recibo)) << p << "\n" << texto;
      EXPECT_EQ(texto_pdf::Vezes(texto, "RASTREABILIDADE"), 0u) << p << "\n" << texto;
    }
    if (!c.linhas) continue;
    const std::vector<std::string> linhas = Linhas(texto_pdf::Pagina(pdf, c.recibos + 1));
    const std::vector<std::string> esperadas = {
        "RASTREABILIDADE DOS PRODUTOS",
        "Pedido PV-9961 Nota Fiscal 9961 Cliente FRIGORÍFICO EXPORTADOR DO SUL LTDA",
        "Caixa Produto Peso Desossa Abate Lote Animal Sexo Propriedade Município GTA SIF"};
    std::vector<std::string> todas = esperadas;
    todas.insert(todas.end(), std::begin(kLinhas9961), std::end(kLinhas9961));
    EXPECT_EQ(linhas, todas);
  }
}

// Each printed note's order is listed once under key 13, also when the receipt prints again.
TEST_F(ComprovanteRastreabilidade, TheNotesOrdersAreListedOnceUnderKey13) {
  Parametros(1, 0);
  Imprime({9961, 9962});
  Imprime({9961, 9962});
  EXPECT_EQ(Scalar("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO) FROM NORVA.CLAUSULA_IN WHERE CHAVE = 13"),
            "9961,9962");
}

// The lines' header carries the company's logo, read once while the screen lives.
TEST_F(ComprovanteRastreabilidade, TheHeaderCarriesTheCompanysLogo) {
  Parametros(1, 0);
  const std::string logo("\x89PNG\r\n\x1a\n\0\1", 10);
  std::vector<oracle::Bind> binds{{"LOGO", oracle::Value::FromBlob(logo)}};
  session->Execute("UPDATE NORVA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1", binds);
  auto imagens = [this] {
    std::vector<std::string> v;
    for (const report::DrawOp& op : tela->Comprovantes->ppComprovante->Pages().pages.back().ops)
      if (const auto* i = std::get_if<report::ImageOp>(&op)) v.push_back(i->image->Png());
    return v;
  };
  Imprime({9961});
  EXPECT_EQ(imagens(), std::vector<std::string>{logo});
  // a logo changed afterwards is not read again
  Exec("UPDATE NORVA_FIS.EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1");
  Imprime({9961});
  EXPECT_EQ(imagens(), std::vector<std::string>{logo});
}

}  // namespace
