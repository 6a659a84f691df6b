#pragma once
// The COM slip component "CobreBemX.ContaCorrente" that accounts flagged UTILIZA_COBREBEMX print
// their slips with: an account object, its printed and e-mail layouts and its charge documents.
// This one keeps what it was given and prints each document through the slip engine, or the
// bank's own HTML receipt when the layout is "PadraoReciboPersonalizado".
#include <memory>
#include <string>
#include <vector>

struct TCobreBemXEmailFrom {
  std::string Endereco, Nome;
};

struct TCobreBemXPadroesEmail {
  std::string Assunto;
  TCobreBemXEmailFrom EmailFrom;
  int FormaEnvio = 0;
};

struct TCobreBemXSMTP {
  std::string Servidor;
  int Porta = 0;
  std::string Usuario;
  std::string Senha;
};

struct TCobreBemXPadroesBoletoEmail {
  TCobreBemXSMTP SMTP;
  std::string URLImagensCodigoBarras, URLLogotipo;
  TCobreBemXPadroesEmail PadroesEmail;
};

struct TCobreBemXPadroesBoletoImpresso {
  std::string LayoutBoleto;
  std::string HTMLReciboPersonalizado;
  std::string CaminhoImagensCodigoBarras;
  std::string ArquivoLogotipo;
  int MargemSuperior = 0;
};

struct TCobreBemXPadroesBoleto {
  TCobreBemXPadroesBoletoImpresso PadroesBoletoImpresso;
  TCobreBemXPadroesBoletoEmail PadroesBoletoEmail;
};

struct TCobreBemXEnderecoEmail {
  std::string Nome, Endereco;
};

struct TCobreBemXDocumento {
  std::string NumeroDocumento, NomeSacado, CPFSacado, CNPJSacado;
  std::string EnderecoSacado, BairroSacado, CidadeSacado, EstadoSacado, CepSacado;
  std::string DataDocumento, DataVencimento, DataProcessamento;  // "dd/mm/yyyy"
  double ValorDocumento = 0, ValorJurosDiaAtraso = 0, PercentualJurosDiaAtraso = 0;
  double valorMultaAtraso = 0, PercentualMultaAtraso = 0, ValorDesconto = 0, ValorOutrosAcrescimos = 0;
  struct {
    std::string Demonstrativo, InstrucoesCaixa;
  } PadroesBoleto;
  struct {
    std::vector<TCobreBemXEnderecoEmail> Itens;
    TCobreBemXEnderecoEmail& Add() { return Itens.emplace_back(); }
  } EnderecosEmailSacado;
  struct {
    int Imprime = 0, EnviaEmail = 0, GravaRemessa = 0;
  } ControleProcessamentoDocumento;
  std::string NossoNumero;
  bool CalculaDacNossoNumero = false;
};

class TCobreBemXDocumentos {
 public:
  void Clear() { itens_.clear(); }
  TCobreBemXDocumento& Add() { return itens_.emplace_back(); }
  int Count() const { return static_cast<int>(itens_.size()); }
  const TCobreBemXDocumento& Items(int i) const { return itens_.at(static_cast<size_t>(i)); }

 private:
  std::vector<TCobreBemXDocumento> itens_;
};

// The account object. The bank is the one the component was set up for (the real component reads it
// from its licence file).
class TCobreBemXContaCorrente {
 public:
  explicit TCobreBemXContaCorrente(std::string CodigoBanco) : codigoBanco_(std::move(CodigoBanco)) {}

  std::string CodigoAgencia, NumeroContaCorrente, CodigoCedente;
  std::string InicioNossoNumero, FimNossoNumero, ProximoNossoNumero;
  TCobreBemXPadroesBoleto PadroesBoleto;
  TCobreBemXDocumentos DocumentosCobranca;

  const std::string& CodigoBanco() const { return codigoBanco_; }
  // Digits of the bank's slip number without its check digit.
  int MascaraNossoNumero() const;
  // Prints every document: the bank's HTML receipt filled and printed, or the engine's slip.
  void ImprimeBoletosSemPreview();

 private:
  std::string codigoBanco_;
};

// The components created in this process, the last one last, as they were when they printed.
const std::vector<TCobreBemXContaCorrente>& CobreBemXImpressos();
