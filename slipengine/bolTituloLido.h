#pragma once
// A title as a return file carries it: only the fields the return readers fill, the assignor
// held once for all the titles of the file that have the same one. A title list keeps the titles
// of a return this way and makes the whole title of one at its first use (Items).
#include <memory>
#include <string>

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"
#include "bolCedente.h"
#include "bolTipos.h"

class TbolTitulo;
class TbolTituloList;

struct TbolTituloLido {
  std::shared_ptr<const TbolCedente> Cedente;
  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  std::string OcorrenciaOriginal;
  std::string MotivoRejeicaoComando;
  std::string SeuNumero;
  std::string NossoNumero;
  std::string Carteira;
  TAceiteDocumento AceiteDocumento = adNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  TDateTime DataVencimento = 0;
  TDateTime DataCredito = 0;
  Currency ValorDocumento;
  Currency ValorDespesaCobranca;
  Currency ValorAbatimento;
  Currency ValorDesconto;
  Currency ValorMoraJuros;
  Currency ValorIOF;
  Currency ValorOutrasDespesas;
  Currency ValorOutrosCreditos;
  struct {
    TTipoInscricao TipoInscricao = tiPessoaFisica;
    std::string NumeroCPFCGC;
    std::string Nome;
  } Sacado;

  // The whole title: a new one with the assignor and these fields.
  void Completa(TbolTitulo& Titulo) const;
};

// The titles of one return, read line by line into one title used again for each: Novo gives it
// back as a new title holding the assignor of the file's header, the reader fills it from its
// lines, and Acrescenta appends what it holds to the list as a lean record.
class TbolLeituraTitulos {
 public:
  TbolLeituraTitulos(TbolTituloList& Lista, const TbolCedente& Base);
  ~TbolLeituraTitulos();
  TbolTitulo& Novo();
  void Acrescenta();

 private:
  TbolTituloList& lista_;
  const TbolCedente& base_;
  std::unique_ptr<TbolTitulo> titulo_;
  std::shared_ptr<const TbolCedente> cedente_;
};
