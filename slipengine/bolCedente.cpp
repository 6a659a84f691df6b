/*
 * Copies an assignor: inherited fields first, then five of its own, leaving two in the target
 * unchanged.
 */
#include "bolCedente.h"

void TbolCedente::Assign(const TbolCedente& Source) {
  TbolPessoa::Assign(Source);
  CodigoConvenio = Source.CodigoConvenio;
  CodigoCedente = Source.CodigoCedente;
  DigitoCodigoCedente = Source.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = Source.LinhaDigitavelRecibPagador;
  Cedente7posicoes = Source.Cedente7posicoes;
}
