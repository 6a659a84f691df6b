// The DACTE conference report of a CT-e with several originating documents and several service
// components: the two lists print one under the other, each line once, in both the laid-out
// pages and the exported PDF.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "EdocFixture.h"
#include "TextoPdf.h"
#include "edoc/U_eDoc_CTe.h"
#include "report/ppReport.h"

namespace {

// In an NF-e access key the nine digits from offset 25 are the invoice number. Here they read
// 000009801, and 000009802 in the second key.
const std::string kChave1 = "41260322334455000186550010000098011000098016";
const std::string kChave2 = "41260322334455000186550010000098021000098021";

// Builds the text the report should print for a document known by its key. For the first key it
// ends in "NF 000009801", because substr(25, 9) takes the number with its leading zeros.
std::string Descricao(const std::string& chave) { return "CHAVE: " + chave + " NF " + chave.substr(25, 9); }

// The lines of the report, top to bottom: each the texts that print side by side on it.
const std::vector<std::vector<std::string>> kLinhas = {
    {"DOCUMENTOS ORIGINÁRIOS"},
    {"55", Descricao(kChave1)},
    {"55", Descricao(kChave2)},
    {"01", "11222333000144", "NOTA FISCAL MODELO 1 Nº 4471"},
    {"COMPONENTES DO VALOR DA PRESTAÇÃO"},
    {"FRETE PESO CONFERÊNCIA", "350,5"},
    {"PEDÁGIO CONFERÊNCIA", "42,25"},
    {"TARIFA", "3500"},
};

// Gives CT-e 1002 a fixed set of documents, components and cargo, so the printed lines can be
// compared with kLinhas. A change to a row in SetUp needs the same change there.
class ConferenciaCTe : public EdocTest {
 protected:
  void SetUp() override {
    EdocTest::SetUp();
    CriaTela();
    Configura(tela->TabSheetCTe);
    // Rows already held for this CT-e are removed first, otherwise they would print among the
    // expected lines and break the counts.
    for (const char* t : {"CTE_DOCUMENTO", "CTE_SERVICO_COMPONENTE", "CTE_CARGA"})
      Exec(std::string("DELETE FROM NORVA_FIS.") + t + " WHERE ID_CTE = 1002");
    for (const std::string& chave : {kChave1, kChave2})
      Exec("INSERT INTO NORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, NFE_CHAVE_ACESSO) VALUES (" +
           std::string(chave == kChave1 ? "9801" : "9802") + ", 1002, '55', '" + chave + "')");
    // This document has no access key, so its line shows the issuer's CNPJ and the description
    // instead of a text derived from a key.
    Exec("INSERT INTO NORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, EMITENTE_CNPJ, DESCRICAO) "
         "VALUES (9803, 1002, '01', '11222333000144', 'NOTA FISCAL MODELO 1 Nº 4471')");
    // The components name their service by material code, so the two materials are created first.
    // Their descriptions are the texts expected on the component lines.
    Exec("INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9801, 'FRETE PESO CONFERÊNCIA')");
    Exec("INSERT INTO NORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9802, 'PEDÁGIO CONFERÊNCIA')");
    // The value 350.50 is expected in print as "350,5", with a decimal comma and no trailing zero.
    Exec("INSERT INTO NORVA_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
         "VALUES (9801, 1002, 9801, 350.50)");
    Exec("INSERT INTO NORVA_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
         "VALUES (9802, 1002, 9802, 42.25)");
    // 1500 kg and 2 t of cargo: a tariff line of 3500.
    Exec("INSERT INTO NORVA_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, CODIGO_UNIDADE_MEDIDA, TIPO_MEDIDA, QUANTIDADE) "
         "VALUES (9801, 1002, '01', 'PESO BRUTO', 1500)");
    // The two cargo rows use different units, so they can't simply be added: 1500 kg plus 2 × 1000
    // kg gives the 3500 expected on the tariff line.
    Exec("INSERT INTO NORVA_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, CODIGO_UNIDADE_MEDIDA, TIPO_MEDIDA, QUANTIDADE) "
         "VALUES (9802, 1002, '02', 'PESO BRUTO', 2)");
    // The report takes its CT-e from the list stored under key 5. Clearing it first leaves 1002 as
    // the only one, and so a single page.
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE = 5");
    Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1002)");
    tela->CTe->Q_DacteConferencia->Close();
    // The parameter is set while the query is closed, and Open then runs it with the new value and
    // the list just written.
    tela->CTe->Q_DacteConferencia->ParamByName("MANUAL")->SetAsInteger(0);
    tela->CTe->Q_DacteConferencia->Open();
  }
};

TEST_F(ConferenciaCTe, DocumentsAndServicesPrintOneUnderTheOther) {
  const report::Document& doc = tela->CTe->DacteConferencia->Generate();
  ASSERT_EQ(doc.pages.size(), 1u);
  // These pointers refer to texts inside the generated document, so they stay usable only while
  // that document is not generated again.
  std::vector<const report::TextOp*> textos;
  for (const report::DrawOp& op : doc.pages[0].ops)
    if (const auto* t = std::get_if<report::TextOp>(&op)) textos.push_back(t);
  double fundoAnterior = 0;
  std::string anterior;
  for (const auto& linha : kLinhas) {
    // The line's last text is its own; the short ones (models) are looked for beside it.
    const report::TextOp* marca = nullptr;
    // The last text of a line serves as its marker and must occur exactly once on the page. A
    // short value such as "55" cannot do this, since it stands on two lines.
    int vezes = 0;
    for (const report::TextOp* t : textos)
      if (t->text == linha.back()) ++vezes, marca = t;
    ASSERT_EQ(vezes, 1) << linha.back();
    double fundo = marca->y + marca->height;
    for (const std::string& valor : linha) {
      // Texts belong to the same line when their tops agree within a tiny tolerance for
      // floating-point rounding.
      const auto ao = std::find_if(textos.begin(), textos.end(), [&](const report::TextOp* t) {
        return t->text == valor && std::abs(t->y - marca->y) < 1e-6;
      });
      ASSERT_NE(ao, textos.end()) << valor << " beside " << linha.back();
      // The bottom of a line is that of its tallest text. The next line may touch it but not start
      // above it: after a line at 100 with height 10, the next must start at 110 or lower on the
      // page.
      fundo = std::max(fundo, (*ao)->y + (*ao)->height);
    }
    EXPECT_GE(marca->y, fundoAnterior - 1e-6) << linha.back() << " overlaps " << anterior;
    fundoAnterior = fundo;
    anterior = linha.back();
  }
}

TEST_F(ConferenciaCTe, ExportedPdfReadsEachLineOnceInOrder) {
  const std::string pdf = (dir / "dacte.pdf").string();
  tela->CTe->DacteConferencia->DeviceType = dtPDFFile;
  tela->CTe->DacteConferencia->TextFileName = pdf;
  tela->CTe->DacteConferencia->Print();
  std::string texto;
  // The -layout option keeps texts that print side by side on one output line, which the checks
  // below rely on. If the tool is absent, nothing is read and the assertion on empty text reports
  // it.
  if (FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    // fread adds no terminator, so exactly the number of bytes read is appended.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) texto.append(buf, n);
    pclose(p);
  }
  ASSERT_FALSE(texto.empty()) << "pdftotext read nothing from " << pdf;
  std::vector<std::string> linhas;
  // Cuts the text at line breaks and also keeps a last line without one. For "ab\ncd" the first
  // pass takes "ab" and moves to offset 3, the second takes "cd" up to the end.
  for (size_t i = 0, j; i < texto.size(); i = j + 1) {
    j = texto.find('\n', i);
    if (j == std::string::npos) j = texto.size();
    linhas.push_back(texto.substr(i, j - i));
  }
  // Each search starts after the line found before it, so a line printed out of order is not found
  // and the test fails.
  size_t proxima = 0;
  for (const auto& linha : kLinhas) {
    const std::string& marca = linha.back();
    // The size of the list stands for "not found", which also ends the search loop at the first
    // match.
    size_t achada = linhas.size();
    for (size_t i = proxima; i < linhas.size() && achada == linhas.size(); ++i)
      if (linhas[i].find(marca) != std::string::npos) achada = i;
    ASSERT_LT(achada, linhas.size()) << marca << " after line " << proxima << " of\n" << texto;
    // Each value once in the whole text, and nothing of another line printed over it.
    const std::string& l = linhas[achada];
    size_t col = 0;
    for (const std::string& valor : linha) {
      const size_t a = texto.find(valor);
      // Values of one or two characters are exempt from the once-only rule, because "55" and "01"
      // also occur inside keys and other numbers. Longer ones must appear once in the whole text.
      EXPECT_TRUE(valor.size() <= 2 || (a != std::string::npos && texto.find(valor, a + 1) == std::string::npos))
          << valor << "\n" << texto;
      const size_t c = l.find(valor, col);
      EXPECT_NE(c, std::string::npos) << valor << " on: " << l;
      // Moving past each value found makes the next one match only to its right, so the order of
      // the columns is checked too.
      if (c != std::string::npos) col = c + valor.size();
    }
    proxima = achada + 1;
  }
}

// Lists longer than a page: the header of the next page reopens them, and each list goes on
// from where it broke, every row once, the services after the last document.
TEST_F(ConferenciaCTe, ListsThatRunOntoANewPageGoOnWhereTheyBroke) {
  struct Caso {
    int documentos, servicos;
  };
  for (const Caso& caso : {Caso{60, 0}, Caso{0, 60}}) {
    SCOPED_TRACE(std::to_string(caso.documentos) + " documents, " + std::to_string(caso.servicos) + " services");
    // Rows numbered from 9900 belong to the previous case and are removed, while those added by
    // SetUp, 9801 to 9803, stay.
    Exec("DELETE FROM NORVA_FIS.CTE_DOCUMENTO WHERE ID_CTE_DOCUMENTO >= 9900");
    Exec("DELETE FROM NORVA_FIS.CTE_SERVICO_COMPONENTE WHERE ID_CTE_SERVICO_COMPONENTE >= 9900");
    // The expected list starts with the last document from SetUp, then takes in the added rows and
    // the service heading in printing order. Both cases end up with 65 entries.
    std::vector<std::string> esperados = {"NOTA FISCAL MODELO 1 Nº 4471"};
    for (int i = 0; i < caso.documentos; ++i) {
      const std::string id = std::to_string(9900 + i);
      Exec("INSERT INTO NORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, DESCRICAO) VALUES (" + id +
           ", 1002, '01', 'DECLARAÇÃO " + id + "')");
      esperados.push_back("DECLARAÇÃO " + id);
    }
    esperados.insert(esperados.end(), {"COMPONENTES DO VALOR DA PRESTAÇÃO", "FRETE PESO CONFERÊNCIA",
                                       "PEDÁGIO CONFERÊNCIA"});
    for (int i = 0; i < caso.servicos; ++i) {
      const std::string id = std::to_string(9900 + i);
      // Without a material the row has no service name to look for, so its value is set to its own
      // id. The printed number, such as 9900, then identifies the row.
      Exec("INSERT INTO NORVA_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, VALOR) "
           "VALUES (" + id + ", 1002, NULL, " + id + ")");
      esperados.push_back(id);
    }
    esperados.push_back("TARIFA");
    const report::Document& doc = tela->CTe->DacteConferencia->Generate();
    EXPECT_EQ(doc.pages.size(), 2u);
    // Only texts from the expected list are collected, in page and drawing order, so other texts
    // are ignored. A row that is lost, repeated or moved makes the two lists differ.
    std::vector<std::string> impressos;
    for (const report::PageContent& p : doc.pages)
      for (const report::DrawOp& op : p.ops)
        if (const auto* t = std::get_if<report::TextOp>(&op))
          if (std::find(esperados.begin(), esperados.end(), t->text) != esperados.end()) impressos.push_back(t->text);
    EXPECT_EQ(impressos, esperados);
  }
}

// A batch of the demo trip's CT-e 9301 and 9302, each with its tractor and trailer: every CT-e's
// page lists its own two vehicles (type, wheel type, plate, state, owner RNTRC) and none of the
// other's, in the issued CT-e's report and in the manual CT-e's one alike.
TEST_F(EdocTest, EachCTeOfABatchListsItsOwnVehicles) {
  // This test uses the base fixture directly, so it has to create and configure the screen itself
  // and does not get the rows for CT-e 1002.
  CriaTela();
  Configura(tela->TabSheetCTe);
  struct Veiculo {
    std::string tipo, rodado, placa, uf, rntrc;
  };
  const std::vector<std::vector<Veiculo>> veiculos = {
      {{"00", "03", "DCT1A11", "PR", "00930101"}, {"01", "00", "DCT1B12", "SC", "00930102"}},
      {{"00", "03", "DCT2A21", "SP", "00930201"}, {"01", "00", "DCT2B22", "RS", "00930202"}}};
  struct Caso {
    int manual, chave;
    TppReport* relatorio;
  };
  // Each report has its own list of CT-e: the issued one reads key 5 with the manual parameter at
  // 0, the manual one key 25 with it at 1. The pairs must stay together.
  for (const Caso& caso : {Caso{0, 5, tela->CTe->DacteConferencia}, Caso{1, 25, tela->CTe->ppRCT}}) {
    SCOPED_TRACE(caso.relatorio->Name());
    Exec("DELETE FROM NORVA.CLAUSULA_IN WHERE CHAVE IN (5, 25)");
    for (const char* id : {"9301", "9302"})
      Exec("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (" + std::to_string(caso.chave) + ", " + id + ")");
    TQuery* q = tela->CTe->Q_DacteConferencia;
    q->Close();
    q->ParamByName("manual")->SetAsInteger(caso.manual);
    q->Open();
    const std::string pdf = (dir / (caso.relatorio->Name() + ".pdf")).string();
    caso.relatorio->DeviceType = dtPDFFile;
    caso.relatorio->TextFileName = pdf;
    caso.relatorio->Print();
    ASSERT_EQ(texto_pdf::Paginas(pdf), 2);
    for (int pagina = 1; pagina <= 2; ++pagina) {
      const std::string texto = texto_pdf::Pagina(pdf, pagina);
      EXPECT_EQ(texto_pdf::Vezes(texto, "VEÍCULOS"), 1u) << texto;
      for (size_t cte = 0; cte < veiculos.size(); ++cte)
        for (const Veiculo& v : veiculos[cte]) {
          // Page 1 belongs to the first CT-e in the table, index 0, and page 2 to the second.
          const bool proprio = cte == static_cast<size_t>(pagina - 1);
          // The plate identifies a vehicle, because the type and wheel type are the same in both
          // CT-e. It must occur once on its own page and not at all on the other.
          EXPECT_EQ(texto_pdf::Vezes(texto, v.placa), proprio ? 1u : 0u) << v.placa << " on page " << pagina;
          if (!proprio) continue;
          // the vehicle's values side by side on its own line
          const size_t inicio = texto.rfind('\n', texto.find(v.placa)) + 1;
          const std::string linha = texto.substr(inicio, texto.find('\n', inicio) - inicio);
          size_t col = 0;
          for (const std::string& valor : {v.tipo, v.rodado, v.placa, v.uf, v.rntrc}) {
            // Searching from the end of the previous value matters here: "00" also occurs inside
            // the RNTRC 00930101, so a search from the start would not prove the order.
            const size_t c = linha.find(valor, col);
            EXPECT_NE(c, std::string::npos) << valor << " on: " << linha;
            if (c != std::string::npos) col = c + valor.size();
          }
        }
    }
  }
}

}  // namespace
