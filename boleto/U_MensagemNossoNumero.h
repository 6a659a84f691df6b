#pragma once
// The slip-number range warning: whether the range of a bank's or account's slip numbers is
// exhausted, and the modal message that names the current number, the limit and the bank.
#include <string>

#include "framework/C_Form5.h"
#include "ui/StdCtrls.h"
#include "rtl/Variants.h"

class TF_MensagemNossoNumero : public TF_Single_Form5 {
 public:
  explicit TF_MensagemNossoNumero(TComponent* AOwner);
  std::string ClassName() const override { return "TF_MensagemNossoNumero"; }

  TLabel* lblMensagem;
  TLabel* Label1;
  Variant SeqNumeroConta;
};

extern TF_MensagemNossoNumero* F_MensagemNossoNumero;

// True when the range is exhausted; shows the warning at its end and, when the account asks for
// it, shortly before. Never raises.
bool VerificaFaixaNossoNumero(const Variant& CodigoBanco, const Variant& SeqNumeroConta);
void MostraMensagemNossoNumero(const std::string& Texto, const Variant& SeqNumeroConta);
Variant IIfVariant(const Variant& Valor1, const Variant& Valor2, const Variant& SeIgual, const Variant& SeDiferente);
