/*
 * Builds the slip form in code: the constructor creates the four bands, then one Monta method per
 * band fills it from the shared tables below. Each named component is entered in indice_ as it is
 * added, and later changes, also those of derived forms, reach it through that name. Logo slots
 * are recorded in originais_ with their first picture, and ruling lines in linhas_. Names must be
 * unique over the whole form, not just within a band, which is why the repeated grid gets a suffix
 * for each copy. Prepare comes last: it raises the recorded lines and has the report lay out its
 * pages.
 */
#include "Boleto.h"

#include <algorithm>

#include "rtl/SysUtils.h"
#include "report/Printers.h"
#include "bolLogotipos.h"

namespace {

// A caption (with its text) or a field box (text filled at run time).
struct C {
  const char* nome;
  // Null for a field box; AddLabel turns it into an empty caption.
  const char* texto;
  // The box in report units, measured from the band's corner, and the font size in points.
  double l, t, w, h, pt;
  bool b;
  // 'R' or 'C'; AddLabel takes any other letter as left.
  char a;
};

// The grid of the compensation slip, named without the band's suffix; the payer's receipt and the
// registration slip repeat it.
const C kFicha[] = {
    {"txtNomeBanco", nullptr, -1, 6, 136, 30, 10, true, 'C'},
    {"txtCodigoBanco", nullptr, 136, 6, 84, 30, 18, true, 'C'},
    {"txtLinhaDigitavel", nullptr, 225, 16, 481, 19, 12, false, 'C'},
    {"lblLocalPagamento", "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)", 2, 37,
     510, 11, 6, false, 'L'},
    {"lblDataVencimento", "Vencimento", 516, 37, 190, 11, 6, false, 'L'},
    {"txtDataVencimento", nullptr, 510, 46, 179, 16, 9, true, 'R'},
    {"txtLocalPagamento", nullptr, 8, 47, 502, 15, 8, false, 'L'},
    {"lblAgenciaCodigoCedente", "Agência/Código Beneficiário", 516, 61, 190, 11, 6, false, 'L'},
    {"txtNomeCedente", nullptr, 48, 63, 457, 15, 8, false, 'L'},
    {"lblNomeCedente", "Beneficiário", 2, 65, 43, 11, 6, false, 'L'},
    {"txtAgenciaCodigoCedente", nullptr, 510, 72, 179, 15, 8, false, 'R'},
    {"txtEnderecoCedente", nullptr, 2, 76, 503, 8, 5, false, 'L'},
    {"lblDataDocumento", "Data do Documento", 2, 85, 129, 11, 6, false, 'L'},
    {"lblNumeroDocumento", "Número do Documento", 132, 85, 95, 11, 6, false, 'L'},
    {"lblEspecieDocumento", "Espécie Doc.", 234, 85, 69, 11, 6, false, 'L'},
    {"lblAceite", "Aceite", 314, 85, 61, 11, 6, false, 'L'},
    {"lblDataProcessamento", "Data do Processamento", 386, 85, 117, 11, 6, false, 'L'},
    {"lblNossoNumero", "Nosso Número", 516, 85, 190, 11, 6, false, 'L'},
    {"txtDataDocumento", nullptr, 8, 96, 117, 15, 8, false, 'C'},
    {"txtNumeroDocumento", nullptr, 128, 96, 103, 15, 8, false, 'C'},
    {"txtEspecieDocumento", nullptr, 230, 96, 79, 15, 8, false, 'C'},
    {"txtAceite", nullptr, 310, 96, 71, 15, 8, false, 'C'},
    {"txtDataProcessamento", nullptr, 381, 96, 128, 15, 8, false, 'C'},
    {"txtNossoNumero", nullptr, 510, 96, 179, 15, 8, false, 'R'},
    {"lblUsoBanco", "Uso do Banco", 2, 109, 91, 11, 6, false, 'L'},
    {"QRLabel", "CIP", 99, 109, 22, 11, 6, false, 'L'},
    {"lblCarteira", "Carteira", 132, 109, 45, 11, 6, false, 'L'},
    {"lblEspecieMoeda", "Espécie", 184, 109, 47, 11, 6, false, 'L'},
    {"lblQuantidadeMoeda", "Quantidade", 234, 109, 143, 11, 6, false, 'L'},
    {"lblValorMoeda", "Valor", 386, 109, 117, 11, 6, false, 'L'},
    {"lblValorDocumento", "(=) Valor do Documento", 516, 109, 190, 11, 6, false, 'L'},
    {"txtValorDocumento", nullptr, 510, 119, 179, 16, 9, true, 'R'},
    {"txtUsoBanco", nullptr, 2, 120, 91, 15, 8, false, 'C'},
    {"txtCIP", nullptr, 99, 120, 25, 15, 8, false, 'C'},
    {"txtCarteira", nullptr, 128, 120, 53, 15, 8, false, 'C'},
    {"txtEspecieMoeda", nullptr, 179, 120, 52, 15, 8, false, 'C'},
    {"txtQuantidadeMoeda", nullptr, 230, 120, 153, 15, 8, false, 'C'},
    {"txtValorMoeda", nullptr, 381, 120, 128, 15, 8, false, 'C'},
    {"lblValorDescontoAbatimento", "(-) Desconto/Abatimento", 516, 133, 190, 11, 6, false, 'L'},
    {"lblInstrucoes",
     "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)", 2, 134,
     510, 11, 6, false, 'L'},
    {"txtValorDescontoAbatimento", nullptr, 510, 144, 179, 15, 8, false, 'R'},
    {"lblOutrasDeducoes", "(-) Outras Deduções", 516, 159, 190, 11, 6, false, 'L'},
    {"txtValorDescontoAbatimentoB", nullptr, 510, 168, 179, 15, 8, false, 'R'},
    {"lblMoraMulta", "(+) Mora/Multa", 516, 181, 190, 11, 6, false, 'L'},
    {"txtValorMoraMulta", nullptr, 510, 191, 179, 15, 8, false, 'R'},
    {"lblOutrosAcrescimos", "(+) Outros Acréscimos", 516, 206, 190, 11, 6, false, 'L'},
    {"txtValorMoraMultaB", nullptr, 510, 216, 179, 15, 8, false, 'R'},
    {"lblValorCobrado", "(=) Valor Cobrado", 516, 229, 190, 11, 6, false, 'L'},
    {"txtValorCobrado", nullptr, 510, 240, 179, 15, 8, false, 'R'},
    {"lblSacadoCPFCGC", "CPF/CNPJ do Pagador", 516, 253, 190, 11, 6, false, 'L'},
    {"txtSacadoNome", nullptr, 32, 256, 475, 15, 8, false, 'L'},
    {"lblSacado", "Pagador", 1, 258, 510, 11, 6, false, 'L'},
    {"txtSacadoCPFCGC", nullptr, 528, 264, 181, 25, 8, false, 'L'},
    {"txtSacadoRuaNumeroComplemento", nullptr, 32, 270, 475, 15, 8, false, 'L'},
    {"lblCodigoBaixa", "Código de Baixa", 516, 282, 190, 11, 6, false, 'L'},
    {"txtSacadoCEPBairroCidadeEstado", nullptr, 32, 284, 475, 16, 8, false, 'L'},
    {"txtCodigoBaixa", nullptr, 528, 294, 181, 16, 8, false, 'L'},
    {"lblSacadoAvalista", "Sacador / Avalista ", 2, 298, 510, 11, 6, false, 'L'},
    {"txtSacadoAvalistaNome", nullptr, 70, 298, 306, 11, 6, true, 'L'},
    {"txtSacadoAvalistaCPFCGC", nullptr, 381, 298, 121, 11, 6, true, 'L'},
    {"lblAutenticacaoMecanica", "Autenticação mecânica - Ficha de Compensação", 516, 311, 190, 11, 6, false, 'L'},
};

const C kEntrega[] = {
    {"txtCodigoBancoEntrega", nullptr, 141, 7, 84, 30, 16, true, 'C'},
    {"txtNomeBancoEntrega", nullptr, 3, 15, 137, 16, 9, true, 'C'},
    {"QRLabel7", "Comprovante de Entrega", 226, 15, 481, 19, 11, false, 'R'},
    {"QRLabel8", "Beneficiário", 3, 39, 294, 11, 6, false, 'L'},
    {"QRLabel9", "Agência/Código Beneficiário", 304, 39, 135, 18, 6, false, 'L'},
    {"QRLabel30", "Motivos de não entrega(para uso da empresa entregadora)", 443, 39, 270, 11, 6, false, 'C'},
    {"txtNomeCedenteEntrega", nullptr, 3, 49, 294, 13, 7, false, 'L'},
    {"txtAgenciaCodigoCedenteEntrega", nullptr, 304, 49, 135, 14, 7, false, 'L'},
    {"QRLabel10", "Pagador", 3, 63, 291, 11, 6, false, 'L'},
    {"QRLabel12", "Nosso Número", 304, 63, 89, 11, 6, false, 'L'},
    {"QRLabel31", "(  ) Mudou-se", 445, 63, 67, 11, 6, false, 'L'},
    {"QRLabel34", "(  ) Ausente", 521, 64, 86, 11, 6, false, 'L'},
    {"QRLabel37", "(  ) Não existe n. indicado", 616, 65, 97, 11, 6, false, 'L'},
    {"txtSacadoNomeEntrega", nullptr, 3, 71, 291, 15, 7, false, 'L'},
    {"txtNossoNumeroEntrega", nullptr, 304, 73, 137, 14, 7, false, 'L'},
    {"QRLabel32", "(  ) Recusado", 445, 78, 67, 11, 6, false, 'L'},
    {"QRLabel35", "(  ) Não Procurado", 521, 79, 86, 11, 6, false, 'L'},
    {"QRLabel38", "(  ) Falecido", 616, 79, 97, 11, 6, false, 'L'},
    {"QRLabel14", "Vencimento", 3, 87, 80, 11, 6, false, 'L'},
    {"QRLabel16", "N. do Documento", 87, 87, 113, 11, 6, false, 'L'},
    {"QRLabel18", "Espécie Moeda", 206, 87, 87, 11, 6, false, 'L'},
    {"QRLabel19", "Valor do Documento", 304, 87, 134, 11, 6, false, 'L'},
    {"QRLabel33", "(  ) Desconhecido", 445, 93, 67, 11, 6, false, 'L'},
    {"QRLabel36", "(  ) Endereço insuficiente", 521, 93, 86, 11, 6, false, 'L'},
    {"QRLabel39", "(  ) Outros(anotar no verso)", 616, 93, 97, 11, 6, false, 'L'},
    {"txtDataVencimentoEntrega", nullptr, 3, 98, 80, 13, 7, false, 'L'},
    {"txtNumeroDocumentoEntrega", nullptr, 87, 98, 113, 13, 7, false, 'L'},
    {"txtEspecieMoedaEntrega", nullptr, 206, 98, 63, 14, 7, false, 'C'},
    {"txtValorDocumentoEntrega", nullptr, 304, 98, 134, 14, 7, false, 'L'},
    {"QRLabel22", "Recebi(emos) o bloqueto", 3, 112, 138, 11, 6, false, 'L'},
    {"QRLabel23", "Data", 145, 112, 86, 11, 6, false, 'L'},
    {"QRLabel24", "Assinatura", 234, 112, 202, 11, 6, false, 'L'},
    {"QRLabel25", "Data", 442, 112, 86, 11, 6, false, 'L'},
    {"QRLabel26", "Entregador", 532, 112, 184, 11, 6, false, 'L'},
    {"QRLabel28", "Data Processamento", 619, 136, 86, 11, 6, false, 'L'},
    {"lblLocalPagamentoEntrega", "Local de Pagamento", 3, 137, 613, 11, 6, false, 'L'},
    {"txtLocalPagamentoEntrega", nullptr, 3, 148, 613, 13, 7, false, 'L'},
    {"txtDataProcessamentoEntrega", nullptr, 619, 148, 90, 15, 7, false, 'L'},
};

// Logo slots of the compensation band: name without the band's suffix, bank, box.
struct S {
  const char* nome;
  int banco;
  // Used by the three bands with the large grid; the delivery receipt takes the name and bank from
  // the table but gives its slots a box of its own.
  double l, t, w, h;
};
// Nearly all boxes share the same corner, so the slots of a band lie on top of each other and only
// one can usefully show. A new entry adds a slot to each of the four bands unless it is excluded
// there, as 224 and 707 are in MontaEntrega.
const S kSlots[] = {
    {"Santander", 33, 1, 2, 132, 32}, {"ABC", 246, 1, 2, 132, 32},       {"Original", 212, -4, -1, 132, 32},
    {"Real", 356, 2, 2, 132, 32},     {"Sicredi", 748, 1, 2, 132, 32},   {"Itau", 341, 1, -1, 132, 32},
    {"Voiter", 653, 7, 2, 96, 32},    {"Sicoob", 756, 1, 2, 132, 32},    {"Daycoval", 707, 1, 2, 135, 32},
    {"Fibra", 224, 1, 2, 134, 32},    {"Pine", 643, 1, 1, 132, 32},      {"QI", 329, 5, 1, 127, 33},
    {"Industrial", 604, 1, 1, 132, 32}, {"UY3", 457, 2, 2, 128, 31},
};

// Tells captions from fields by the name alone: rfind with position 0 tests just the start, so
// "txtAceite" is a field while "lblAceite" and "QRLabel7" are captions. A field added to a table
// without the "txt" prefix would be placed in the captions' pass.
bool ELegenda(const std::string& nome) { return nome.rfind("txt", 0) != 0; }

}  // namespace

TBoleto::TBoleto(TComponent* AOwner) : TComponent(AOwner) {
  SetName("Boleto");
  // room for the general form's components, so that the index is not rebuilt as they come
  indice_.reserve(512);
  // Only sizes the table in advance; more slots than this still fit.
  originais_.reserve(64);
  QuickRep.page.leftMargin = 38;
  // Gives the right margin whatever the left margin and the 718 units of the bands leave over: a
  // page 794 wide would get 794 - 38 - 718 = 38. The 718 has to stay equal to the band width set
  // below.
  QuickRep.page.rightMargin = QuickRep.page.Width() - 38 - 718;
  QuickRep.page.topMargin = 19;
  QuickRep.page.bottomMargin = 0;
  // The report points at a member of this object, so the form must stay at its address while the
  // report is in use.
  QuickRep.data = &registro_;
  QRBandComprovanteEntrega = &QuickRep.AddBand(report::BandKind::Title, 187);
  QRSubDetail1 = &QuickRep.AddBand(report::BandKind::SubDetail, 367);
  QRFichaRegistro = &QuickRep.AddBand(report::BandKind::SubDetail, 339);
  bandDetalhe = &QuickRep.AddBand(report::BandKind::Summary, 378);
  for (report::Band* b : {QRBandComprovanteEntrega, QRSubDetail1, QRFichaRegistro, bandDetalhe}) b->width = 718;
  // The bands must exist before this point, because each Monta method dereferences its band
  // pointer. All this runs inside the base constructor, so a derived form finds the complete
  // layout when its own constructor body starts.
  MontaEntrega();
  MontaRecibo();
  MontaRegistro();
  MontaCompensacao();
}

report::Label& TBoleto::AddLabel(report::Band& band, const std::string& nome, const char* texto, double left,
                                 double top, double width, double height, double size, bool bold, char align) {
  auto& l = band.Add<report::Label>();
  l.name = nome;
  l.caption = texto ? texto : "";
  l.left = left;
  l.top = top;
  l.width = width;
  l.height = height;
  l.font.family = "Arial";
  l.font.size = size;
  l.font.bold = bold;
  l.alignment = align == 'R' ? report::Alignment::Right : align == 'C' ? report::Alignment::Center
                                                                       : report::Alignment::Left;
  // An opaque box blots out what it overlaps, which is why Prepare has to raise the ruling lines.
  l.transparent = false;
  // A box of one line shows its text on that line (cut at the box) rather than its first words.
  l.wordWrap = height >= 2 * size * report::kUnitsPerPoint * 1.15;
  // Must follow the assignment of the name, which is the key. Changing the name of a component
  // later would leave the index with the old one.
  Indexa(band, l);
  return l;
}

// Unlike AddLabel, sets no text, alignment or wrapping, so the memo keeps its class's own defaults
// for them.
report::Memo& TBoleto::AddMemo(report::Band& band, const std::string& nome, double left, double top, double width,
                               double height, double size) {
  auto& m = band.Add<report::Memo>();
  m.name = nome;
  m.left = left;
  m.top = top;
  m.width = width;
  m.height = height;
  m.font.family = "Arial";
  m.font.size = size;
  m.transparent = false;
  Indexa(band, m);
  return m;
}

// Turns each rule into a shape one unit thick, whose length becomes the width of a horizontal and
// the height of a vertical one: {512, 156, 205} in the first list runs from 512 to 717 at height
// 156. The shapes get no name and are not indexed, so Remove and Move cannot reach them; Desloca
// still does, as it walks the band.
void TBoleto::AddLinhas(report::Band& band, std::initializer_list<Regua> horizontais,
                        std::initializer_list<Regua> verticais) {
  for (const Regua& r : horizontais) {
    auto& s = band.Add<report::Shape>();
    linhas_.emplace_back(&band, &s);
    s.kind = report::ShapeKind::HorizontalLine;
    s.left = r.left;
    s.top = r.top;
    s.width = r.length;
    s.height = 1;
  }
  for (const Regua& r : verticais) {
    auto& s = band.Add<report::Shape>();
    linhas_.emplace_back(&band, &s);
    s.kind = report::ShapeKind::VerticalLine;
    s.left = r.left;
    s.top = r.top;
    s.width = 1;
    s.height = r.length;
  }
}

void TBoleto::AddCorte(report::Band& band, double left, double top, double length) {
  auto& s = band.Add<report::Shape>();
  // Recorded like a ruling line, so Prepare raises it too.
  linhas_.emplace_back(&band, &s);
  s.kind = report::ShapeKind::HorizontalLine;
  s.left = left;
  s.top = top;
  s.width = length;
  s.height = 1;
  s.penWidth = 0.5;
}

void TBoleto::AddSlot(report::Band& band, const std::string& nome, int banco, double left, double top, double width,
                      double height, bool stretch) {
  auto& img = band.Add<report::Image>();
  img.name = nome;
  // The bank code is the only link between a slot and its bank once the form is built.
  img.tag = banco;
  img.left = left;
  img.top = top;
  img.width = width;
  img.height = height;
  img.stretch = stretch;
  // A stretched picture is drawn at twice its box, for a sharper print; the others at their box.
  int escala = stretch ? 2 : 1;
  // Fractions of the box are cut off before scaling. A stretched slot of 132 by 32 asks for a
  // picture of 264 by 64, an unstretched one of 108 by 27 for exactly that size.
  img.SetData(LogotipoBanco(banco, static_cast<int>(width) * escala, static_cast<int>(height) * escala));
  // Shares the picture, so it remains available here when the slot is later given another one. The
  // key is the address of the slot, so the entry has to go when the slot does.
  originais_[&img] = img.Data();
  Indexa(band, img);
}

void TBoleto::RemoveLogotipos(report::Band& band) {
  // Logotipos returns a list of its own, so removing items from the band does not disturb this
  // loop.
  for (report::Image* img : Logotipos(band)) Remove(img->name);
}

void TBoleto::Remove(const std::string& nome) {
  // Raises for an unknown name before anything has been changed.
  report::Band& band = BandaDe(nome);
  report::Item* item = &Componente(nome);
  originais_.erase(item);
  indice_.erase(nome);
  // Comes last because nome may refer to the item's own name, as it does when RemoveLogotipos
  // calls. Both maps are cleared first so that neither keeps a pointer to an item that has left
  // its band.
  band.Remove(item);
}

// Replaces the whole box, so a caller changing one side has to repeat the other three values.
void TBoleto::Move(const std::string& nome, double left, double top, double width, double height) {
  report::Item& item = Componente(nome);
  item.left = left;
  item.top = top;
  item.width = width;
  item.height = height;
}

// Changes the items only: the band keeps its height, so a caller making room for more content has
// to enlarge it separately.
void TBoleto::Desloca(report::Band& band, double from, double dy) {
  for (int i = 0; i < band.ItemCount(); ++i) {
    report::Item& item = band.Items(i);
    // With from 100 and dy 10, a label at 100 goes to 110, and a vertical line from 36 to 309
    // keeps its top and grows from 273 to 283. A text box crossing 100 stays as it is, and so does
    // a line ending exactly there.
    if (item.top >= from) item.top += dy;
    else if (item.top + item.height > from && dynamic_cast<report::Shape*>(&item)) item.height += dy;
  }
}

// Captions first: an opaque field box then never covers the caption beside it.
void TBoleto::MontaFicha(report::Band& band, const std::string& sufixo, double dy) {
  // Goes through the table twice, with legendas 1 for the captions and then 0 for the fields, so
  // the table itself can stay sorted by position.
  for (int legendas = 1; legendas >= 0; --legendas)
    for (const C& c : kFicha) {
      if (ELegenda(c.nome) != static_cast<bool>(legendas)) continue;
      std::string nome = c.nome + sufixo;
      // This one copy is spelt differently, and the index is case-sensitive: looking up "txtCIP2"
      // raises, while the other two bands have "txtCIP" and "txtCIP3".
      if (sufixo == "2" && nome == "txtCIP2") nome = "txtCip2";
      // dy moves the grid up, not down: with 4, the due date at 46 lands at 42.
      AddLabel(band, nome, c.texto, c.l, c.t - dy, c.w, c.h, c.pt, c.b, c.a);
    }
  Rotulo("txtCodigoBanco" + sufixo).frame = report::FrameLeft | report::FrameRight;
  // Fills the space under the caption of the instructions: that one ends at 134 + 11 = 145, where
  // the memo starts, and the memo ends at 250, just above the rule at 252.
  AddMemo(band, "txtInstrucoes" + sufixo, 8, 145 - dy, 502, 105, 7);
}

void TBoleto::MontaEntrega() {
  report::Band& b = *QRBandComprovanteEntrega;
  for (int legendas = 1; legendas >= 0; --legendas)
    for (const C& c : kEntrega)
      if (ELegenda(c.nome) == static_cast<bool>(legendas)) AddLabel(b, c.nome, c.texto, c.l, c.t, c.w, c.h, c.pt, c.b, c.a);
  Rotulo("txtCodigoBancoEntrega").frame = report::FrameLeft | report::FrameRight;
  AddSlot(b, "imgNomeBancoEntrega", 399, 17, 7, 108, 27, false);
  // The suffix order differs from the other bands: here "Entrega" stands before the slot's name,
  // as in "imgNomeBancoEntregaItau". Banks 224 and 707 get no slot in this band, so code looking
  // for theirs by name has to expect an exception or ask Existe first.
  for (const S& s : kSlots)
    if (s.banco != 224 && s.banco != 707) AddSlot(b, std::string("imgNomeBancoEntrega") + s.nome, s.banco, 1, 4, 130, 30, true);
  AddLinhas(b, {{0, 0, 716}, {0, 37, 716}, {0, 61, 441}, {0, 84, 441}, {0, 109, 716}, {0, 134, 716}, {1, 160, 716}},
            {{0, 0, 161}, {85, 85, 25}, {143, 110, 25}, {203, 85, 25}, {232, 110, 25}, {300, 37, 73}, {440, 38, 97},
             {529, 110, 25}, {617, 134, 26}, {716, 0, 160}});
  AddCorte(b, 1, 173, 721);
}

void TBoleto::MontaRecibo() {
  report::Band& b = *QRSubDetail1;
  // Has to run first, since the lines below adjust components it creates. The empty suffix gives
  // this band the plain names, such as "txtNossoNumero".
  MontaFicha(b, "", 0);
  Move("txtNomeBanco", 5, 8, 128, 25);
  Move("txtLinhaDigitavel", 224, 17, 481, 18);
  Rotulo("txtLinhaDigitavel").font.size = 11;
  Rotulo("txtLinhaDigitavel").alignment = report::Alignment::Right;
  AddLabel(b, "lblReciboSacado", "Recibo do Pagador", 225, 12, 481, 19, 11, false, 'R');
  AddLabel(b, "lblReciboPagador", "Recibo do Pagador", 224, 0, 481, 19, 10, false, 'R');
  // Only the height changes; the wrapping chosen for the table's height of 11 remains in force.
  Componente("lblEspecieMoeda").height = 33;
  Componente("lblValorDocumento").width = 101;
  Move("txtValorDocumento", 512, 118, 177, 23);
  Componente("lblLocalPagamento").height = 19;
  Rotulo("lblAutenticacaoMecanica").caption = "Autenticação mecânica";
  // Wider than the form's 233 units, so that the sentence shows whole in this system's fonts.
  AddLabel(b, "lblRecebidoComCheque", "Recebimento através do cheque núm.                             do banco", 8,
           310, 300, 11, 6);
  AddLabel(b, "lblRecebidoComChequeB", "Esta quitação só terá validade após o pagamento do cheque pelo", 8, 319, 300, 11,
           6);
  AddLabel(b, "lblRecebidoComChequeC", "banco pagador.", 8, 328, 300, 11, 6);
  AddSlot(b, "imgNomeBanco", 399, 4, 4, 120, 27, false);
  for (const S& s : kSlots) {
    std::string nome = std::string("imgNomeBanco") + s.nome;
    // These three slots carry an extra "1", as in "imgNomeBancoPine1"; the others in this band
    // have no number.
    if (s.banco == 707 || s.banco == 224 || s.banco == 643) nome += "1";
    AddSlot(b, nome, s.banco, s.l, s.t, s.w, s.h, true);
  }
  AddLinhas(b,
            {{0, 35, 717}, {0, 58, 716}, {1, 83, 716}, {1, 108, 716}, {1, 132, 716}, {512, 156, 205}, {512, 180, 205},
             {512, 204, 205}, {512, 228, 205}, {1, 252, 716}, {0, 309, 717}},
            {{0, 36, 273}, {96, 109, 25}, {125, 84, 48}, {180, 109, 24}, {229, 84, 48}, {309, 84, 24}, {381, 84, 48},
             {512, 36, 216}, {716, 36, 273}});
  AddCorte(b, 1, 343, 721);
}

void TBoleto::MontaRegistro() {
  report::Band& b = *QRFichaRegistro;
  // The grid sits 4 units higher than on the other two bands, and the rules given below are placed
  // to suit it.
  MontaFicha(b, "2", 4);
  // The title "Ficha de Registro" takes this place further down. After these removals a lookup of
  // any of the four names raises, so code filling all the copies alike must test with Existe.
  Remove("txtLinhaDigitavel2");
  for (const char* n : {"lblSacadoAvalista2", "txtSacadoAvalistaNome2", "txtSacadoAvalistaCPFCGC2"}) Remove(n);
  Move("txtNomeBanco2", 0, 1, 136, 30);
  Move("txtCodigoBanco2", 136, 1, 84, 30);
  AddLabel(b, "lblFichaCaixa", "Ficha de Registro", 224, 13, 481, 19, 12, false, 'R');
  AddSlot(b, "imgNomeBanco02", 399, 17, 2, 108, 27, false);
  for (const S& s : kSlots) {
    // The lower-case b in the name for 224 is significant, since the index compares names exactly.
    std::string nome = s.banco == 224 ? std::string("imgNomebancoFibra2") : std::string("imgNomeBanco") + s.nome + "2";
    // Follows the grid's shift of 4 but stops at the band's edge: a slot at 2 would land at -2 and
    // is put at 0. No entry of the table has a top above 2, so at present all of them end up at 0.
    AddSlot(b, nome, s.banco, s.l, std::max(0.0, s.t - 4), s.w, s.h, true);
  }
  AddLinhas(b,
            {{0, 30, 717}, {0, 55, 716}, {1, 80, 716}, {1, 104, 716}, {1, 128, 716}, {512, 153, 205}, {512, 176, 205},
             {512, 200, 205}, {512, 224, 205}, {1, 248, 716}, {1, 304, 716}},
            {{0, 31, 273}, {96, 105, 25}, {125, 81, 48}, {180, 105, 24}, {229, 81, 48}, {309, 81, 24}, {381, 81, 48},
             {512, 31, 217}, {716, 31, 273}});
  AddCorte(b, -1, 333, 721);
}

void TBoleto::MontaCompensacao() {
  report::Band& b = *bandDetalhe;
  MontaFicha(b, "3", 0);
  // Built by hand rather than through AddSlot, so it has no entry in originais_: Logotipos does
  // not return it and RemoveLogotipos leaves it in place. It holds no picture until one is set.
  auto& barras = b.Add<report::Image>();
  barras.name = "imgCodigoBarras3";
  barras.left = 0;
  barras.top = 316;
  barras.width = 415;
  barras.height = 49;
  barras.stretch = true;
  // Smoothing while the picture is stretched would blur the edges between bars and gaps that a
  // reader depends on.
  barras.smooth = false;
  Indexa(b, barras);
  AddSlot(b, "imgNomeBanco03", 399, 17, 6, 108, 27, false);
  for (const S& s : kSlots) AddSlot(b, std::string("imgNomeBanco") + s.nome + "3", s.banco, s.l, s.t, s.w, s.h, true);
  AddLinhas(b,
            {{0, 36, 717}, {0, 59, 716}, {0, 84, 716}, {0, 108, 716}, {0, 132, 716}, {512, 156, 205}, {512, 180, 205},
             {512, 204, 205}, {512, 228, 205}, {0, 252, 716}, {0, 309, 716}},
            {{0, 37, 273}, {96, 109, 25}, {125, 85, 48}, {180, 109, 24}, {229, 85, 47}, {309, 85, 24}, {381, 85, 48},
             {512, 37, 216}, {716, 37, 273}});
}

report::Document TBoleto::Prepare() {
  // each band's lines in their order, as they were added
  for (const auto& [band, linha] : linhas_) band->BringToFront(linha);
  return QuickRep.Prepare();
}

void TBoleto::Indexa(report::Band& band, report::Item& item) {
  // emplace leaves an existing entry alone and reports false, so a second component with the same
  // name, even in another band, stops the construction instead of hiding the first. By then the
  // new item is already in its band.
  if (!indice_.emplace(item.name, std::make_pair(&band, &item)).second)
    throw Exception("O formulário %s já tem o componente %s", {ClassName(), item.name});
}

bool TBoleto::Existe(const std::string& nome) const { return indice_.count(nome) != 0; }

report::Item& TBoleto::Componente(const std::string& nome) {
  auto it = indice_.find(nome);
  if (it == indice_.end()) throw Exception("O formulário %s não tem o componente %s", {ClassName(), nome});
  return *it->second.second;
}

// The first call is there for its exception, which names the form and the component; after it,
// at() cannot fail.
report::Band& TBoleto::BandaDe(const std::string& nome) {
  Componente(nome);
  return *indice_.at(nome).first;
}

// Narrows an item already found to the kind the caller wants. A mismatch, such as asking Rotulo
// for a memo, raises instead of giving back a null pointer.
template <class T>
static T& Como(TBoleto& form, report::Item& item, const std::string& nome) {
  T* p = dynamic_cast<T*>(&item);
  if (!p) throw Exception("O componente %s do formulário %s é de outra classe", {nome, form.ClassName()});
  return *p;
}

report::Label& TBoleto::Rotulo(const std::string& nome) { return Como<report::Label>(*this, Componente(nome), nome); }
report::Memo& TBoleto::Memo(const std::string& nome) { return Como<report::Memo>(*this, Componente(nome), nome); }
report::Image& TBoleto::Imagem(const std::string& nome) { return Como<report::Image>(*this, Componente(nome), nome); }

void TBoleto::BringToFront(const std::string& nome) { BandaDe(nome).BringToFront(&Componente(nome)); }
void TBoleto::SendToBack(const std::string& nome) { BandaDe(nome).SendToBack(&Componente(nome)); }

std::vector<report::Image*> TBoleto::Logotipos(report::Band& banda) const {
  std::vector<report::Image*> slots;
  // only logo slots have an original picture, and every one is an image
  for (int i = 0; i < banda.ItemCount(); ++i)
    if (report::Item* item = &banda.Items(i); originais_.count(item)) slots.push_back(static_cast<report::Image*>(item));
  return slots;
}

// Gives the picture from the slot's creation even if the slot now shows another, and null for an
// image that is not a logo slot, such as the bar code.
std::shared_ptr<const report::ImageData> TBoleto::LogotipoOriginal(const report::Image& slot) const {
  auto it = originais_.find(&slot);
  return it == originais_.end() ? nullptr : it->second;
}

void SelecionarImpressoraPDF(TBoleto& Form) {
  for (const std::string& nome : report::InstalledPrinters()) {
    // Upper-casing the printer's name first makes the test ignore case, so "Pdf" and "pdf" match
    // too, anywhere in the name.
    if (AnsiUpperCase(nome).find("PDF") == std::string::npos) continue;
    Form.PrinterName = nome;
    return;
  }
}
