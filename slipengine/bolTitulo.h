#pragma once
// One bank slip: the bill, its parties, its bar code and slip-number digit.
#include <memory>
#include <string>

#include "rtl/Classes.h"
#include "rtl/Component.h"
#include "rtl/Currency.h"
#include "rtl/SysUtils.h"
#include "bolCedente.h"
#include "bolPessoa.h"
#include "bolTipos.h"

class TbolCobCodBar;
class TBoleto;
namespace report {
struct Bitmap;
}

class TbolTitulo : public TComponent {
 public:
  explicit TbolTitulo(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TbolTitulo"; }

  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  std::string OcorrenciaOriginal;
  std::string MotivoRejeicaoComando;
  std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
  TbolCedente Cedente;
  TbolPessoa Sacado;
  TbolPessoa SacadoAvalista;  // an empty Nome means there is none
  std::string SeuNumero;
  std::string NossoNumero;
  std::string NumeroDocumento;
  std::string Carteira;
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  TDateTime DataProcessamento = 0;
  TDateTime DataDocumento = 0;
  TDateTime DataVencimento = 0;
  TDateTime DataOcorrencia = 0;
  TDateTime DataCredito = 0;
  TDateTime DataAbatimento = 0;
  TDateTime DataDesconto = 0;
  TDateTime DataMoraJuros = 0;
  TDateTime DataProtesto = 0;
  TDateTime DataBaixa = 0;
  Currency ValorDocumento;
  Currency ValorDespesaCobranca;
  Currency ValorAbatimento;
  Currency ValorDesconto;
  Currency ValorMoraJuros;
  Currency ValorIOF;
  Currency ValorOutrasDespesas;
  Currency ValorOutrosCreditos;
  const TStringList& Instrucoes() const { return instrucoes_; }
  TStringList& Instrucoes() { return instrucoes_; }
  void SetInstrucoes(const TStrings& linhas) { instrucoes_.Assign(linhas); }
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  Currency DescontoAbatimento;
  Currency ValorCobrado;
  std::string Parcela;
  int TipoIdentificadorBoleto = 4;
  int CobrancaRegistrada = 1;
  std::string DataJuliana;
  std::string ChaveASBACE;  // set by every bar-code computation
  int GeraObsevacaoPadraoVariaveis = 0;

  // A new bar code of this title (the caller owns it); sets ChaveASBACE.
  std::unique_ptr<TbolCobCodBar> CodigoBarra();
  // The slip-number check digit of the title's bank rule.
  std::string CalcularDigitoNossoNumero() const;
  std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
  // The sum of three decimal numbers in the regional format, as its shortest text.
  std::string ModuloHsbc(const std::string& Valor1, const std::string& Valor2, const std::string& Valor3) const;

  // Everything but DataJuliana and ChaveASBACE.
  void Assign(const TbolTitulo& Source);

  // The printed slip, on the form chosen for the title's bank.
  // Shows the filled form in the report preview window.
  void Visualizar();
  // Prints the filled form on the form's printer, without a dialog.
  void Imprimir();
  // Writes the slip as a PDF file and returns its path; Operacao "I" also prints it, "V" previews
  // it. OrigemGeracao other than "A" points the form at a PDF printer first. MensagemInstrucao
  // receives the instruction lines printed on the slip.
  std::string GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao, TStrings& MensagemInstrucao);
  // Page 1 of the general form filled from the title, black and white, one pixel a unit.
  std::unique_ptr<report::Bitmap> ImagemBoleto();
  // The compensation part cut from ImagemBoleto.
  std::unique_ptr<report::Bitmap> ImagemFichaCompensacao();
  // The form chosen for the title (the caller owns it), not yet filled.
  std::unique_ptr<TBoleto> CriarFormulario() const;
  // Fills the form with the fill of its class.
  void Preencher(TBoleto& Form);

 private:
  void PreencherBoleto(TBoleto& Form);
  void PreencherBoleto021(TBoleto& Form);
  void PreencherBoleto104(TBoleto& Form);
  void PreencherBoletoSemRegistro(TBoleto& Form);
  TStringList instrucoes_;
};
