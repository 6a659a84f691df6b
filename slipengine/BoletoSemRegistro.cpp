/*
 * Builds the slip of unregistered collection by changing the general form in its constructor. The
 * receipt is rearranged first, with room made for the address lines, and then one loop gives the
 * three copies the older captions and an instalment box. The loop takes its positions from where
 * the fields stand by then, so it has to follow the receipt's changes.
 */
#include "BoletoSemRegistro.h"

TBoletoSemRegistro::TBoletoSemRegistro(TComponent* AOwner) : TBoleto(AOwner) {
  SetName("BoletoSemRegistro");
  QRSubDetail1->height = 388;
  QRFichaRegistro->height = 339;
  bandDetalhe->height = 378;
  for (report::Band* b : {QRBandComprovanteEntrega, QRSubDetail1, QRFichaRegistro, bandDetalhe})
    for (report::Image* img : Logotipos(*b))
      if (img->tag != 399 && img->tag != 356) Remove(img->name);
  Rotulo("QRLabel8").caption = "Cedente";
  Rotulo("QRLabel9").caption = "Agência/Código Cedente";
  Rotulo("QRLabel10").caption = "Sacado";

  // The receipt: beneficiary's address lines above the document rows, which move down.
  report::Band& recibo = *QRSubDetail1;
  // Makes 30 units of room from 84 down for the address lines at 86 and 100 and the rule at 113.
  // It runs before they are added, so that they are not shifted as well.
  Desloca(recibo, 84, 30);
  Rotulo("lblReciboSacado").caption = "Recibo do Sacado";
  Remove("txtLinhaDigitavel");
  Remove("lblReciboPagador");
  AddLabel(recibo, "lblCNR", "CNR - COBRANÇA NÃO REGISTRADA", 225, 14, 285, 19, 12, false, 'R');
  AddLabel(recibo, "lblParaUsoBanco", "Para Uso do Banco", 516, 86, 190, 11, 6);
  AddLabel(recibo, "txtCedenteRuaNumeroComplementoBairro", nullptr, 8, 86, 502, 13, 7);
  AddLabel(recibo, "txtCedenteCEPEstado", nullptr, 8, 100, 502, 13, 7);
  AddLinhas(recibo, {{0, 113, 716}}, {});
  Rotulo("lblRecebidoComChequeC").caption = "banco sacado.";

  for (const std::string s : {"", "2", "3"}) {
    report::Band& band = BandaDe("txtNomeCedente" + s);
    // Read before the loop moves this caption, as the later positions are offsets from it. With
    // topo at 50, the name goes to 80 and the due date to 59.
    double topo = Componente("lblDataVencimento" + s).top;
    Rotulo("lblNomeCedente" + s).caption = "Cedente";
    Rotulo("lblAgenciaCodigoCedente" + s).caption = "Agência/Código Cedente";
    Rotulo("lblSacado" + s).caption = "Sacado";
    Rotulo("lblSacadoCPFCGC" + s).caption = "CPF/CNPJ do Sacado";
    Rotulo("lblDataDocumento" + s).caption = "Data de Emissão";
    Rotulo("lblInstrucoes" + s).caption =
        "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)";
    Remove("txtEnderecoCedente" + s);
    Remove("QRLabel" + s);
    Remove(s == "2" ? "txtCip2" : "txtCIP" + s);
    // The name on a line of its own under its caption.
    Componente("lblNomeCedente" + s).top = topo + 22;
    Move("txtNomeCedente" + s, 8, topo + 30, 502, 13);
    // The instalment box left of the due date.
    Move("lblDataVencimento" + s, 608, topo, 100, 11);
    Move("txtDataVencimento" + s, 615, topo + 9, 98, 16);
    Rotulo("txtDataVencimento" + s).alignment = report::Alignment::Center;
    AddLabel(band, "lblParcela" + s, "Parcela", 516, topo - 1, 80, 11, 6);
    AddLabel(band, "txtParcela" + s, nullptr, 519, topo + 9, 78, 17, 9, true);
    AddLinhas(band, {}, {{606, topo, 23}});
  }
  Componente("imgCodigoBarras3").width = 389;
}
