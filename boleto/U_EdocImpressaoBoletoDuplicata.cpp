// The trade bill (duplicata) of the invoices in key 8: one row per title, printed twice on an A4
// page; a title tied to the invoice's order carries the invoice total.
#include "framework/C_Consultas.h"
#include "framework/C_Componentes.h"
#include "db/Field.h"
#include "U_ItemRelatorio.h"
#include "U_EdocImpressaoBoleto.h"

using framework::Cria;

namespace {

// The select is written once for both branches of the union, which keeps their columns in step.
// VALOR is used for the figure and again for the amount in words, so the two agree. Both arguments
// must be string literals, as they are joined to the text around them, and JUNCAO must be whole
// lines ending in a line break. The outer joins keep a title whose customer's CEP is not in the
// CEP table; its city and state are then null.
#define NORVA_DUPLICATA_SELECT(VALOR, JUNCAO)                                                                       \
  "SELECT /*PRG# 9070*/ E.RAZAO_SOCIAL EMPRESA, E.ENDERECO || ' ' || E.NUMERO ENDERECO_EMPRESA, E.BAIRRO BAIRRO_EMPRESA,\n" \
  "       E.CIDADE || '-' || E.UF || '             ' || 'Fone ' || E.FONE CIDADE_FONE_EMPRESA,\n"                 \
  "       'Insc. CNPJ: ' || E.CGC || '             ' || 'Insc. Est.: ' || E.INSCRICAO_ESTADUAL CNPJ_INSC_EMPRESA,\n" \
  "       N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA, T.NUMERO_TITULO NUMERO_DUPLICATA,\n"            \
  "       " VALOR " VALOR_DUPLICATA, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DESCONTO, T.DATA_DESCONTO,\n"           \
  "       C.RAZAO_SOCIAL SACADO, C.ENDERECO || ' ' || C.NUMERO ENDERECO, CI.DESCRICAO CIDADE, CI.UF, C.CEP,\n"    \
  "       NORVA.FORMATA_CNPJ(C.CGC) CNPJ, C.INSCRICAO_ESTADUAL,\n"                                                \
  "       '**' || NORVA.EXTENSO(" VALOR ") || '**' VALOR_EXTENSO, E.LOGOTIPO,\n"                                  \
  "       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à ' ||\n" \
  "       E.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' MENSAGEM,\n"               \
  "       N.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER\n"                                                  \
  "  FROM NORVA_FIN.TITULO_RECEBER T, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORVA_FIN.ESPECIE_COBRANCA ES,\n" \
  "       NORVA_MAT.NOTA_SAIDA N, NORVA_FIN.CLIENTE C, NORVA_FIS.EMPRESA E, NORVA_FIN.CEP CP, NORVA_FIN.CIDADE CI\n" \
  " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"                                             \
  JUNCAO                                                                                                            \
  "   AND ES.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"                                                         \
  "   AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"                                                                    \
  "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"                                                                    \
  "   AND CP.CEP(+) = C.CEP\n"                                                                                      \
  "   AND CI.ID_CIDADE(+) = CP.CODIGO_CIDADE\n"                                                                     \
  "   AND N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 8)\n"                      \
  "   AND T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM NORVA.EMPRESAS_PERMITIDAS)\n"

// The first branch takes titles linked to the invoice itself and shows the title's value; the
// second takes those linked only to its order and shows the invoice total. For an invoice of 1000,
// a title of 500 prints 500 through the first and 1000 through the second. The IS NULL test keeps
// one link from matching both branches, which UNION ALL would print twice. Rows come out by
// customer, invoice and due date.
const char* const kDuplicata =
    NORVA_DUPLICATA_SELECT("T.VALOR", "   AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n")
    "UNION ALL\n"
    NORVA_DUPLICATA_SELECT("N.VALOR_TOTAL", "   AND N.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n   AND R.SEQUENCIAL_NOTA_SAIDA IS NULL\n")
    " ORDER BY SACADO, NUMERO_FATURA, DATA_VENCIMENTO";

#undef NORVA_DUPLICATA_SELECT

using report::MmToUnits;

// Positions and sizes are given in millimetres. The returned reference lets the caller set the
// remaining properties; sizes set directly on an item need MmToUnits.
template <class T>
T& Item(report::Band& band, double left, double top, double width, double height) {
  return boleto::ItemRelatorio<T>(band, left, top, width, height);
}

// The height in millimetres is half the font size in points: 10 points give 5 mm, 12 give 6 mm. A
// text that needs more than one line must have its height set afterwards.
report::Label& Rotulo(report::Band& band, const char* texto, double left, double top, double width, double size = 10,
                      bool bold = false) {
  auto& l = Item<report::Label>(band, left, top, width, size * 0.5);
  l.caption = texto;
  l.font.size = size;
  l.font.bold = bold;
  return l;
}

// Same sizing as Rotulo, but the text comes from the row being printed; `campo` has to be a column
// alias of kDuplicata.
report::DataField& Campo(report::Band& band, const char* campo, double left, double top, double width,
                         double size = 10, bool bold = false) {
  auto& f = Item<report::DataField>(band, left, top, width, size * 0.5);
  f.field = campo;
  f.font.size = size;
  f.font.bold = bold;
  return f;
}

void Caixa(report::Band& band, double left, double top, double width, double height) {
  Item<report::Shape>(band, left, top, width, height).kind = report::ShapeKind::Rectangle;
}

void Linha(report::Band& band, double left, double top, double width) {
  Item<report::Shape>(band, left, top, width, 0.3).kind = report::ShapeKind::HorizontalLine;
}

// One copy of the trade bill, `y` mm below the band's top.
void Via(report::Band& band, report::Image*& logo, double y, const char* via) {
  // Only the frame is made here. The pointer goes back through `logo` so that CriaDuplicata can
  // load the picture for each row.
  logo = &Item<report::Image>(band, 2.1, y + 3.2, 51.9, 28.0);
  logo->stretch = true;
  auto& empresa = Campo(band, "EMPRESA", 61.4, y + 3.4, 129.9, 12, true);
  empresa.font.italic = true;
  empresa.alignment = report::Alignment::Center;
  // One entry has to spell out std::pair, because bare braces alone give the compiler no element
  // type.
  for (auto [campo, topo] : {std::pair{"ENDERECO_EMPRESA", 10.1}, {"CIDADE_FONE_EMPRESA", 15.1}, {"CNPJ_INSC_EMPRESA", 19.6}}) {
    auto& f = Campo(band, campo, 61.4, y + topo, 129.9);
    f.alignment = report::Alignment::Center;
    // Converted to std::string so that the text is compared; two char pointers would compare
    // addresses.
    f.font.italic = std::string(campo) == "CNPJ_INSC_EMPRESA";
  }
  Rotulo(band, "DATA DE EMISSÃO:", 61.4, y + 27.0, 34.0, 10, true);
  auto& emissao = Campo(band, "DATA_EMISSAO", 96.3, y + 27.0, 30.0, 12, true);
  emissao.alignment = report::Alignment::Right;
  // The box runs from 32.5 to 53.0 mm, where the discount strip begins. The lines at 39.0 and 45.0
  // part the titles, headings and values; they stop at 136 mm and leave the right-hand column open
  // for the bank.
  Caixa(band, 1.0, y + 32.5, 195.0, 20.5);
  Rotulo(band, "F A T U R A", 14.3, y + 34.1, 30.0, 10, true);
  Rotulo(band, "D U P L I C A T A", 54.5, y + 34.1, 40.0, 10, true);
  Rotulo(band, "VENCIMENTO", 98.7, y + 35.5, 30.0, 10, true);
  Rotulo(band, "Para uso da Instituição Financeira", 136.3, y + 34.1, 58.0);
  Linha(band, 1.0, y + 39.0, 135.0);
  for (auto [texto, esquerda] : {std::pair{"Valor R$", 1.6}, {"Número", 24.3}, {"Valor R$", 46.8}, {"N° Ordem", 69.3}})
    Rotulo(band, texto, esquerda, y + 39.7, 22.0).alignment = report::Alignment::Center;
  Linha(band, 1.0, y + 45.0, 135.0);
  // The left offsets repeat those of the headings above, so a column must be moved in both lists.
  for (auto [campo, esquerda] : {std::pair{"VALOR_FATURA", 1.6}, {"NUMERO_FATURA", 24.3}, {"VALOR_DUPLICATA", 46.8},
                                 {"NUMERO_DUPLICATA", 69.3}})
    Campo(band, campo, esquerda, y + 45.8, 22.0).alignment = report::Alignment::Center;
  Campo(band, "DATA_VENCIMENTO", 92.1, y + 45.8, 40.0, 11, true).alignment = report::Alignment::Center;
  Caixa(band, 1.0, y + 53.0, 135.0, 5.5);
  Rotulo(band, "Desconto de ", 1.9, y + 53.7, 21.0);
  Campo(band, "DESCONTO", 23.5, y + 53.7, 50.0);
  Rotulo(band, "até", 78.3, y + 53.7, 5.0);
  Campo(band, "DATA_DESCONTO", 83.6, y + 53.7, 30.0);
  Caixa(band, 1.0, y + 59.0, 195.0, 25.0);
  // Each entry gives the position of the value, and its label is placed from it. CIDADE appears
  // twice on purpose of the form: as the customer's city and as the place of payment.
  const struct {
    const char* rotulo;
    const char* campo;
    double esquerda, topo;
  } sacado[] = {{"Nome Sacado:", "SACADO", 27.3, 59.8},        {"Endereço:", "ENDERECO", 27.3, 64.6},
                {"Município:", "CIDADE", 27.3, 69.3},          {"Estado:", "UF", 126.7, 69.3},
                {"Cep:", "CEP", 161.1, 69.3},                  {"Praça Pagto.:", "CIDADE", 27.3, 74.1},
                {"Insc. CNPJ N°:", "CNPJ", 27.3, 78.8},        {"Inscr. Est. N°:", "INSCRICAO_ESTADUAL", 127.0, 78.8}};
  for (const auto& s : sacado) {
    // The label starts 25 mm left of the value and is 24 mm wide, right-aligned, which leaves a 1
    // mm gap: for a value at 27.3 it spans 2.3 to 26.3.
    Rotulo(band, s.rotulo, s.esquerda - 25.0, y + s.topo, 24.0).alignment = report::Alignment::Right;
    // Values in the right half get the narrow width: the CEP at 161.1 ends at 193.1, inside the
    // box that ends at 196. Those on the left get 95 mm for names and addresses.
    Campo(band, s.campo, s.esquerda, y + s.topo, s.esquerda > 100 ? 32.0 : 95.0, 10, true);
  }
  Rotulo(band, "VALOR POR", 6.6, y + 85.2, 28.0, 10, true);
  Rotulo(band, "EXTENSO", 6.6, y + 90.0, 28.0, 10, true);
  auto& extenso = Campo(band, "VALOR_EXTENSO", 36.5, y + 86.0, 158.0);
  // Replaces the 5 mm that Campo gave, so that a long amount can wrap onto a second line. MENSAGEM
  // below gets the same height for the same reason.
  extenso.height = MmToUnits(10);
  extenso.wordWrap = true;
  extenso.alignment = report::Alignment::Center;
  auto& mensagem = Campo(band, "MENSAGEM", 1.6, y + 97.1, 193.9);
  mensagem.height = MmToUnits(10);
  mensagem.wordWrap = true;
  // The date and the two signature lines are blanks to be filled in by hand on the printed copy.
  Rotulo(band, "Em ______/_______/_______", 4.0, y + 109.3, 60.0);
  Rotulo(band, "Data do Aceite", 4.0, y + 113.5, 60.0, 8);
  Linha(band, 110.1, y + 112.8, 85.0);
  Rotulo(band, "Assinatura do Sacado", 110.1, y + 113.5, 85.0, 8).alignment = report::Alignment::Center;
  Campo(band, "EMPRESA", 2.1, y + 118.8, 193.0, 12, true).alignment = report::Alignment::Center;
  Linha(band, 27.3, y + 125.2, 145.0);
  Rotulo(band, "Assinatura do emitente", 27.3, y + 129.9, 145.0, 8).alignment = report::Alignment::Center;
  // The lowest item of the copy: it starts at 134 mm and is 3 mm high, so a copy needs 137 mm
  // below its `y`.
  Rotulo(band, via, 183.0, y + 134.0, 12.0, 6, true);
}

}  // namespace

// Links query, data source, pipeline and report, each owned by the form. Nothing is opened here:
// key 8 must be filled before Q_Duplicata is opened for a print.
void TF_eDocImpressaoBoleto::CriaDuplicata() {
  Q_Duplicata = framework::CriaConsulta(this, "Q_Duplicata");
  Q_Duplicata->SQL().SetText(kDuplicata);
  // The formats are set in AfterOpen, when the result's fields can be looked up by name, and are
  // applied again on each opening.
  Q_Duplicata->AfterOpen = [](TDataSet* d) {
    for (const char* f : {"VALOR_FATURA", "VALOR_DUPLICATA"}) d->FieldByName(f)->SetDisplayFormat("#,0.00;-#,0.00");
    for (const char* f : {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_DESCONTO"}) d->FieldByName(f)->SetDisplayFormat("dd/mm/yyyy");
  };
  DS_Duplicata = Cria<TDataSource>(this, "DS_Duplicata");
  DS_Duplicata->SetDataSet(Q_Duplicata);
  BDEPpDuplicata = Cria<TppDBPipeline>(this, "BDEPpDuplicata");
  BDEPpDuplicata->SetDataSource(DS_Duplicata);
  ppRpDuplicata = Cria<TppReport>(this, "ppRpDuplicata");
  TppReport& r = *ppRpDuplicata;
  r.DeviceType = dtScreen;
  r.PrinterSetup.DocumentName = "Duplicata";
  // With 6.35 mm at top and bottom, an A4 page of 297 mm keeps 284.3 mm for the band.
  const double margem = MmToUnits(6.35);
  r.PrinterSetup.Page.leftMargin = r.PrinterSetup.Page.rightMargin = margem;
  r.PrinterSetup.Page.topMargin = r.PrinterSetup.Page.bottomMargin = margem;
  r.DataPipeline = BDEPpDuplicata;
  // One band of 278.9 mm fills the page, so a second row does not fit and each title starts a new
  // page.
  report::Band& detalhe = r.AddBand(report::BandKind::Detail, MmToUnits(278.9));
  report::Image* via1 = nullptr;
  report::Image* via2 = nullptr;
  Via(detalhe, via1, 0, "1ª Via");
  // The second copy begins at 140.2 mm, below the 137 mm the first one uses, and ends at 277.2,
  // inside the band. A taller layout in Via must respect both limits.
  Via(detalhe, via2, 140.2, "2ª Via");
  // Runs before each row's band and loads that row's company logo into both copies. The image
  // pointers are captured by value, so this must stay after the two Via calls that fill them.
  detalhe.BeforePrint = [this, via1, via2](report::Band&, bool&) {
    const std::string logo = Q_Duplicata->FieldByName("LOGOTIPO")->AsString();
    for (report::Image* i : {via1, via2}) {
      if (logo.empty())
        i->Clear();
      else
        i->SetPng(logo);
    }
  };
}
