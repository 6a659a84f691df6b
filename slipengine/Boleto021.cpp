/*
 * Turns the general slip form into that of bank 021 while it is constructed: bank name fields and
 * logos are taken out first, then the bank's own logo slots and key labels are added band by band.
 */
#include "Boleto021.h"

TBoleto021::TBoleto021(TComponent* AOwner) : TBoleto(AOwner) {
  SetName("Boleto021");
  for (const char* n : {"txtNomeBancoEntrega", "txtNomeBanco", "txtNomeBanco2", "txtNomeBanco3"}) Remove(n);
  for (report::Band* b : {QRBandComprovanteEntrega, QRSubDetail1, QRFichaRegistro, bandDetalhe}) RemoveLogotipos(*b);
  // The slots come after RemoveLogotipos, which works on these same four bands.
  AddSlot(*QRBandComprovanteEntrega, "imgNomeBancoEntregaBanestes", 21, 1, 4, 132, 32, true);
  AddSlot(*QRSubDetail1, "imgNomeBancoBanestes1", 21, 1, 2, 132, 32, true);
  AddSlot(*QRFichaRegistro, "imgNomeBancoBanestes2", 21, 1, 0, 132, 30, true);
  AddSlot(*bandDetalhe, "imgNomeBancoBanestes3", 21, 1, 2, 132, 32, true);
  Componente("txtInstrucoes").height = 95;
  Componente("txtInstrucoes2").height = 96;
  Componente("txtInstrucoes3").height = 95;
  AddLabel(*QRSubDetail1, "txtChaveASBACE1", nullptr, 5, 240, 504, 12, 6, true);
  AddLabel(*QRFichaRegistro, "txtChaveASBACE2", nullptr, 5, 236, 504, 12, 6, true);
  AddLabel(*bandDetalhe, "txtChaveASBACE3", nullptr, 5, 239, 504, 12, 6, true);
}
