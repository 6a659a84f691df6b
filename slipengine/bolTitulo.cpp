/*
 * Builds the bar code of a slip, obtains its slip-number digit and copies one title to another.
 * The bank code of the Cedente's account selects a TbolRegraBanco, which supplies the
 * bank-specific parts, while the common layout is assembled here with the helpers of bolRotinas. A
 * bank without a rule raises an exception in both calculations.
 */
#include "bolTitulo.h"

#include "bolCodBar.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"

TbolTitulo::TbolTitulo(TComponent* AOwner) : TComponent(AOwner) {}

// Joins bank (3), the fixed "9", factor (4), value (10) and free field (25) into 43 digits, then
// inserts the check digit to make 44. A missing due date, a value out of range or an unknown bank
// raises before ChaveASBACE is touched.
std::unique_ptr<TbolCobCodBar> TbolTitulo::CodigoBarra() {
  auto resultado = std::make_unique<TbolCobCodBar>();
  const std::string& codigoBanco = Cedente.ContaBancaria.Banco.Codigo();
  std::string banco = FormatarCampo(codigoBanco, 3, false, '0');
  std::string fator = FormatarCampo(CalcularFatorVencimento(DataVencimento), 4, false, '0');
  // Whole cents, ties to even; ten digits hold at most 99.999.999,99.
  std::int64_t bruto = ValorDocumento.Raw();
  std::int64_t centavos = bruto / 100, resto = bruto % 100;
  // Raw 12350 gives 123 cents and a rest of 50; 123 is odd, so it becomes 124. Raw 12450 stays at
  // 124.
  if (resto > 50 || (resto == 50 && centavos % 2 != 0)) ++centavos;
  if (centavos < 0 || centavos > 9999999999LL)
    throw Exception("O valor do documento %s não cabe no código de barras (de 0,00 a 99.999.999,99)",
                    {FormatCurr("#,##0.00", ValorDocumento)});
  char valor[11];
  // Filled from the last digit backwards, which leaves leading zeros; the range check above
  // ensures that ten places are enough.
  for (int i = 9; i >= 0; --i, centavos /= 10) valor[i] = static_cast<char>('0' + centavos % 10);
  valor[10] = 0;

  const TbolRegraBanco* regra = ProcuraRegraBanco(codigoBanco);
  if (!regra) throw Exception("Os boletos para o banco %s não estão disponíveis", {banco});
  std::string campoLivre = regra->GetCampoLivreCodigoBarra(*this);
  // The fixed length keeps the total at 44, so a rule that returns anything else is stopped here.
  if (campoLivre.size() != 25)
    throw Exception("O campo livre do código de barras do banco %s tem %d caracteres em vez de 25: %s",
                    {banco, static_cast<int>(campoLivre.size()), campoLivre});

  std::string corpo;
  corpo.reserve(44);
  corpo.append(banco).append("9").append(fator).append(valor).append(campoLivre);
  // Other banks clear the key, so none remains from an earlier computation.
  ChaveASBACE = banco == "021" ? campoLivre : "";
  std::string digito = Modulo11(corpo, 9, false);
  // The bar code does not use 0 as its check digit, so remainders 0 and 1 both end as 1.
  if (digito == "0") digito = "1";
  // The digit was computed without itself and goes in after the bank and the "9", as the fifth
  // character.
  corpo.insert(4, digito);
  resultado->SetCodigo(std::move(corpo));
  return resultado;
}

std::string TbolTitulo::CalcularDigitoNossoNumero() const {
  const std::string& codigoBanco = Cedente.ContaBancaria.Banco.Codigo();
  const TbolRegraBanco* regra = ProcuraRegraBanco(codigoBanco);
  if (!regra)
    throw Exception("Os boletos para o banco %s não estão disponíveis", {FormatarCampo(codigoBanco, 3, false, '0')});
  return regra->CalcularDigitoNossoNumero(*this);
}

// No remainder is taken and no field of the title is read: "1", "2" and "3" give "6".
std::string TbolTitulo::ModuloHsbc(const std::string& Valor1, const std::string& Valor2,
                                   const std::string& Valor3) const {
  return FloatToStr(StrToFloat(Valor1) + StrToFloat(Valor2) + StrToFloat(Valor3));
}

// Fields are copied one by one, so a new field must be added here or copies lose it. The target
// keeps its own ChaveASBACE until its next CodigoBarra call.
void TbolTitulo::Assign(const TbolTitulo& Source) {
  OcorrenciaOriginal = Source.OcorrenciaOriginal;
  TipoOcorrencia = Source.TipoOcorrencia;
  MotivoRejeicaoComando = Source.MotivoRejeicaoComando;
  Cedente.Assign(Source.Cedente);
  Sacado.Assign(Source.Sacado);
  SacadoAvalista.Assign(Source.SacadoAvalista);
  LocalPagamento = Source.LocalPagamento;
  SeuNumero = Source.SeuNumero;
  NossoNumero = Source.NossoNumero;
  NumeroDocumento = Source.NumeroDocumento;
  Carteira = Source.Carteira;
  AceiteDocumento = Source.AceiteDocumento;
  ImprimeComprovanteEntrega = Source.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = Source.ImprimeFichaRegistro;
  EspecieDocumento = Source.EspecieDocumento;
  DataProcessamento = Source.DataProcessamento;
  DataDocumento = Source.DataDocumento;
  DataVencimento = Source.DataVencimento;
  DataOcorrencia = Source.DataOcorrencia;
  DataCredito = Source.DataCredito;
  DataAbatimento = Source.DataAbatimento;
  DataDesconto = Source.DataDesconto;
  DataMoraJuros = Source.DataMoraJuros;
  DataProtesto = Source.DataProtesto;
  DataBaixa = Source.DataBaixa;
  ValorDocumento = Source.ValorDocumento;
  ValorDespesaCobranca = Source.ValorDespesaCobranca;
  ValorAbatimento = Source.ValorAbatimento;
  ValorDesconto = Source.ValorDesconto;
  ValorMoraJuros = Source.ValorMoraJuros;
  ValorIOF = Source.ValorIOF;
  ValorOutrasDespesas = Source.ValorOutrasDespesas;
  ValorOutrosCreditos = Source.ValorOutrosCreditos;
  instrucoes_.Assign(Source.instrucoes_);
  EmissaoBoleto = Source.EmissaoBoleto;
  DescontoAbatimento = Source.DescontoAbatimento;
  ValorCobrado = Source.ValorCobrado;
  Parcela = Source.Parcela;
  TipoIdentificadorBoleto = Source.TipoIdentificadorBoleto;
  CobrancaRegistrada = Source.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = Source.GeraObsevacaoPadraoVariaveis;
}
