#include "bolPessoa.h"

#include "SysUtils.h"
#include "bolRegraBanco.h"
#include "bolRotinas.h"

void TbolEndereco::SetEstado(const std::string& v) { estado_ = Copy(v, 1, 2); }
void TbolEndereco::SetCEP(const std::string& v) { cep_ = Copy(v, 1, 8); }

void TbolEndereco::Assign(const TbolEndereco& Source) {
  Rua = Source.Rua;
  Numero = Source.Numero;
  Complemento = Source.Complemento;
  Bairro = Source.Bairro;
  Cidade = Source.Cidade;
  estado_ = Source.estado_;
  cep_ = Source.cep_;
  EMail = Source.EMail;
}

void TbolBanco::SetCodigo(const std::string& v) {
  std::string codigo = FormatarCampo(v, 3, false, '0');
  codigo_ = codigo == "000" ? "" : codigo;
}

std::string TbolBanco::Digito() const { return codigo_.empty() ? "" : Modulo11(codigo_, 9, false); }

std::string TbolBanco::Nome() const {
  const TbolRegraBanco* regra = ProcuraRegraBanco(codigo_);
  if (!regra) throw Exception("O banco %s não está disponível", {FormatarCampo(codigo_, 3, false, '0')});
  return regra->GetNomeBanco();
}

void TbolContaBancaria::Assign(const TbolContaBancaria& Source) {
  Banco.Assign(Source.Banco);
  CodigoAgencia = Source.CodigoAgencia;
  DigitoAgencia = Source.DigitoAgencia;
  PostoAgencia = Source.PostoAgencia;
  NumeroConta = Source.NumeroConta;
  DigitoConta = Source.DigitoConta;
  NomeCliente = Source.NomeCliente;
  TipoConta = Source.TipoConta;
  UsoBanco = Source.UsoBanco;
  TipoContrato = Source.TipoContrato;
  NumeroContrato = Source.NumeroContrato;
  DigitoContrato = Source.DigitoContrato;
}

void TbolPessoa::Assign(const TbolPessoa& Source) {
  TipoInscricao = Source.TipoInscricao;
  NumeroCPFCGC = Source.NumeroCPFCGC;
  Nome = Source.Nome;
  EnderecoCedente = Source.EnderecoCedente;
  RazaoSocial = Source.RazaoSocial;
  Endereco.Assign(Source.Endereco);
  ContaBancaria.Assign(Source.ContaBancaria);
}

void TbolCedente::Assign(const TbolCedente& Source) {
  TbolPessoa::Assign(Source);
  CodigoConvenio = Source.CodigoConvenio;
  CodigoCedente = Source.CodigoCedente;
  DigitoCodigoCedente = Source.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = Source.LinhaDigitavelRecibPagador;
  Cedente7posicoes = Source.Cedente7posicoes;
}
