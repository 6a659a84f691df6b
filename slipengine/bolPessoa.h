#pragma once
// The parties of a slip: address, bank, bank account, person and beneficiary. Plain properties are
// public members under their names; properties with a rule are read by X() and written by SetX().
// Each Assign copies onto an existing object and leaves what it does not list unchanged.
#include <string>

#include "Component.h"
#include "bolTipos.h"

class TbolEndereco : public TObject {
 public:
  std::string ClassName() const override { return "TbolEndereco"; }

  std::string Rua;
  std::string Numero;
  std::string Complemento;
  std::string Bairro;
  std::string Cidade;
  const TEstado& Estado() const { return estado_; }
  void SetEstado(const std::string& v);  // cut to 2 characters
  const TCEP& CEP() const { return cep_; }
  void SetCEP(const std::string& v);  // cut to 8 characters
  std::string EMail;

  void Assign(const TbolEndereco& Source);

 private:
  TEstado estado_;
  TCEP cep_;
};

class TbolBanco : public TObject {
 public:
  std::string ClassName() const override { return "TbolBanco"; }

  // Written through FormatarCampo right-aligned to 3 with '0'; "000" stores the empty text.
  const std::string& Codigo() const { return codigo_; }
  void SetCodigo(const std::string& v);
  // Modulo11 of the code with base 9; empty when the code is.
  std::string Digito() const;
  // The bank's name from its rule class.
  std::string Nome() const;

  void Assign(const TbolBanco& Source) { SetCodigo(Source.codigo_); }

 private:
  std::string codigo_;
};

class TbolContaBancaria : public TObject {
 public:
  std::string ClassName() const override { return "TbolContaBancaria"; }

  TbolBanco Banco;
  std::string CodigoAgencia;
  std::string DigitoAgencia;
  std::string PostoAgencia;
  std::string NumeroConta;
  std::string DigitoConta;
  std::string BancoCorrespondente;
  std::string CodigoAgenciaCorrespondente;
  std::string DigitoAgenciaCorrespondente;
  std::string NumeroContaCorrespondente;
  std::string DigitoContaCorrespondente;
  std::string CIP;
  std::string NomeCliente;
  std::string TipoConta;
  std::string UsoBanco;
  std::string TipoContrato;
  std::string NumeroContrato;
  std::string DigitoContrato;
  int ImprimirDigitoBoleto = 0;
  int NossoNumeroRegraPadrao = 0;
  std::string BoletoResponsabilidade;

  // Not the correspondent fields, CIP, ImprimirDigitoBoleto, NossoNumeroRegraPadrao,
  // BoletoResponsabilidade.
  void Assign(const TbolContaBancaria& Source);
};

class TbolPessoa : public TObject {
 public:
  std::string ClassName() const override { return "TbolPessoa"; }

  TTipoInscricao TipoInscricao = tiPessoaFisica;
  std::string NumeroCPFCGC;
  std::string Nome;
  std::string EnderecoCedente;
  std::string RazaoSocial;
  TbolEndereco Endereco;
  TbolContaBancaria ContaBancaria;

  void Assign(const TbolPessoa& Source);
};

class TbolCedente : public TbolPessoa {
 public:
  std::string ClassName() const override { return "TbolCedente"; }

  std::string CodigoConvenio;
  std::string IdentificacaoEmpresa;
  std::string CodigoEmpresaBanco;
  std::string CodigoCedente;
  std::string DigitoCodigoCedente;
  std::string LinhaDigitavelRecibPagador;
  bool Cedente7posicoes = false;

  // What TbolPessoa copies, then the agreement and assignor codes; not IdentificacaoEmpresa,
  // CodigoEmpresaBanco.
  void Assign(const TbolCedente& Source);
};
