/*
 * Reworks the general slip form for bank 104 during construction, finding components by name and
 * changing them in place. Band heights and logos come first, then one loop repeats the same field
 * changes for the three copies of the slip. A pass over the vertical lines fits the ruling to the
 * new columns, and the receipt texts, typeable line and bar code come last.
 */
#include "Boleto104.h"

namespace {

// Bank 104's customer service lines, printed under the payer's receipt.
const char* const kAtendimento[] = {
    "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)",
    "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492 - Ouvidoria: 0800 725 7474",
    "caixa.gov.br",
};

}  // namespace

TBoleto104::TBoleto104(TComponent* AOwner) : TBoleto(AOwner) {
  SetName("Boleto104");
  QRSubDetail1->height = 390;
  QRFichaRegistro->height = 339;
  bandDetalhe->height = 380;
  AddSlot(*QRBandComprovanteEntrega, "imgNomeBancoEntregaCaixa", 104, 1, 4, 132, 32, true);
  AddSlot(*QRSubDetail1, "imgNomeBancoCaixa1", 104, 1, 2, 132, 32, true);
  AddSlot(*QRFichaRegistro, "imgNomeBancoCaixa2", 104, 1, 0, 132, 30, true);
  AddSlot(*bandDetalhe, "imgNomeBancoCaixa3", 104, 1, 2, 132, 32, true);
  // The slots added just above were given 104 and stay; an image with another tag is removed by
  // its name.
  for (report::Band* b : {QRBandComprovanteEntrega, QRSubDetail1, QRFichaRegistro, bandDetalhe})
    for (report::Image* img : Logotipos(*b))
      if (img->tag != 104) Remove(img->name);
  for (const std::string s : {"", "2", "3"}) {
    // No CIP box: the date, number and portfolio columns close up.
    Remove("QRLabel" + s);
    // The second copy's field is spelled txtCip2, so adding the suffix to txtCIP would not give
    // its name.
    Remove(s == "2" ? "txtCip2" : "txtCIP" + s);
    Componente("lblDataDocumento" + s).width = 106;
    Componente("txtDataDocumento" + s).width = 100;
    Componente("lblNumeroDocumento" + s).left = 113;
    Componente("txtNumeroDocumento" + s).left = 110;
    Componente("txtNumeroDocumento" + s).width = 118;
    Componente("lblCarteira" + s).left = 113;
    Componente("txtCarteira" + s).left = 113;
    Componente("txtCarteira" + s).width = 53;
    // The current top is passed back in, so the caption keeps its height on the slip while its
    // left edge and size change.
    Move("lblEspecieMoeda" + s, 172, Componente("lblEspecieMoeda" + s).top, 57, 11);
    Componente("txtEspecieMoeda" + s).left = 168;
    Componente("txtEspecieMoeda" + s).width = 60;
    Rotulo("lblEspecieMoeda" + s).caption = "Espécie Moeda";
    Rotulo("lblQuantidadeMoeda" + s).caption = "Quantidade Moeda ";
    Rotulo("lblValorMoeda" + s).caption = "xValor";
    Rotulo("lblValorDescontoAbatimento" + s).caption = "(-) Desconto";
    Rotulo("lblOutrasDeducoes" + s).caption = "(-) Outras Deduções/Abatimentos";
    Rotulo("lblMoraMulta" + s).caption = "(+) Mora/Multa/Juros";
    Rotulo("lblLocalPagamento" + s).caption = "Local de Pagamento";
    Componente("txtInstrucoes" + s).width = 500;
    Memo("txtInstrucoes" + s).font.size = 6;
  }
  // The ruling of the bank-use row follows the closed-up columns.
  for (report::Band* b : {QRSubDetail1, QRFichaRegistro, bandDetalhe})
    for (int i = 0; i < b->ItemCount(); ++i) {
      // Items that are not shapes give null here and are skipped. The left edges are compared
      // exactly, so a change of 96, 125 or 180 in the general form must be repeated in these
      // tests. The new positions 109 and 167 match no later test, so a line is moved once at most.
      auto* linha = dynamic_cast<report::Shape*>(&b->Items(i));
      if (!linha || linha->kind != report::ShapeKind::VerticalLine) continue;
      if (linha->left == 96) linha->enabled = false;
      if (linha->left == 125) linha->left = 109;
      if (linha->left == 180) linha->left = 167;
    }
  Move("lblReciboSacado", 581, 1, 125, 19);
  Rotulo("lblReciboSacado").font.size = 9;
  Remove("txtLinhaDigitavel");
  Remove("lblReciboPagador");
  report::Memo& atendimento = AddMemo(*QRSubDetail1, "QRMemo1", 43, 343, 633, 36, 7);
  atendimento.alignment = report::Alignment::Center;
  atendimento.lines.assign(std::begin(kAtendimento), std::end(kAtendimento));
  // The compensation slip shows its typeable line in the second, centred field.
  Componente("txtLinhaDigitavel3").enabled = false;
  AddLabel(*bandDetalhe, "txtLinhaDigitavel4", nullptr, 224, 16, 481, 19, 12, false, 'C');
  Move("imgCodigoBarras3", 21, 316, 413, 50);
}
