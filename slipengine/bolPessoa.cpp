/*
 * Copies a party field by field, leaving address and bank account to their own Assign.
 */
#include "bolPessoa.h"

void TbolPessoa::Assign(const TbolPessoa& Source) {
  TipoInscricao = Source.TipoInscricao;
  NumeroCPFCGC = Source.NumeroCPFCGC;
  Nome = Source.Nome;
  EnderecoCedente = Source.EnderecoCedente;
  RazaoSocial = Source.RazaoSocial;
  Endereco.Assign(Source.Endereco);
  ContaBancaria.Assign(Source.ContaBancaria);
}
