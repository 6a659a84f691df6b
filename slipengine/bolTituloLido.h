#pragma once
// A title as a return file carries it: only the fields the return readers fill. A title list keeps
// the titles of a return this way, side by side, their texts in blocks of its own and the
// assignor held once for all the titles of the file that have the same one, and makes the whole
// title of one at its first use (Items).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"
#include "bolCedente.h"
#include "bolTipos.h"

class TbolTitulo;
class TbolTituloList;

struct TbolTituloLido {
  const TbolCedente* Cedente = nullptr;  // held by the list's store
  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  TAceiteDocumento AceiteDocumento = adNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  TTipoInscricao TipoInscricaoSacado = tiPessoaFisica;
  // Views of the line while it is read; of the store's blocks once stored.
  std::string_view OcorrenciaOriginal;
  std::string_view MotivoRejeicaoComando;
  std::string_view SeuNumero;
  std::string_view NossoNumero;
  std::string_view Carteira;
  std::string_view NumeroCPFCGCSacado;
  std::string_view NomeSacado;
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

  // The whole title: a new one with the assignor and these fields.
  void Completa(TbolTitulo& Titulo) const;
};

// The assignor's fields that the lines of a return give, as views of the lines; a field they do
// not give stays as the assignor it is laid on has it.
struct TbolCedenteLido {
  std::optional<TTipoInscricao> TipoInscricao;
  std::optional<std::string_view> NumeroCPFCGC;
  std::optional<std::string_view> Nome;
  std::optional<std::string_view> CodigoCedente;
  std::optional<std::string_view> DigitoCodigoCedente;
  std::optional<std::string_view> CodigoBanco;
  std::optional<std::string_view> CodigoAgencia;
  std::optional<std::string_view> DigitoAgencia;
  std::optional<std::string_view> NumeroConta;
  std::optional<std::string_view> DigitoConta;

  // These fields laid on Cedente.
  void Aplica(TbolCedente& Cedente) const;
  // The same fields given, with the same texts: laid on one base, the same assignor.
  bool MesmoQue(const TbolCedenteLido& Outro) const;
  // Base with these fields laid on it is Outro, in every field a return gives.
  bool Igual(const TbolCedente& Base, const TbolCedente& Outro) const;
};

// What the lines of one record (or of one title's records) of a return say: the target of the
// layouts' readers.
struct TbolRegistroLido {
  TbolTituloLido Titulo;
  TbolCedenteLido Cedente;
};

// The lean titles of a list: the records in one array, their texts in blocks that never move,
// their assignors; all freed at once.
class TbolTitulosLidos {
 public:
  TbolTitulosLidos() = default;
  TbolTitulosLidos(const TbolTitulosLidos&) = delete;
  TbolTitulosLidos& operator=(const TbolTitulosLidos&) = delete;

  std::size_t Count() const { return titulos_.size(); }
  const TbolTituloLido& operator[](std::size_t i) const { return titulos_[i]; }
  void Reserva(std::size_t n) { titulos_.reserve(n); }
  // Appends the title read, its texts copied into the blocks; its assignor, Base with what the
  // lines gave laid on it, is stored anew only when it is not the one of the title before.
  // MesmoCedente: the caller knows it is that one.
  void Acrescenta(const TbolRegistroLido& Lido, const TbolCedente& Base, bool MesmoCedente = false);
  void Clear();

 private:
  void Espaco(std::size_t n);  // room for n bytes of text in the last block
  std::string_view Guarda(std::string_view texto);  // into the room made
  std::vector<TbolTituloLido> titulos_;
  std::vector<std::unique_ptr<char[]>> blocos_;
  char* livre_ = nullptr;
  std::size_t resta_ = 0;
  std::vector<std::unique_ptr<TbolCedente>> cedentes_;
};

// The titles of one return, read line by line into a record: Novo gives one empty, the reader
// fills it from the title's lines, and Acrescenta appends it to the list as a lean record whose
// assignor is Base with what the lines gave laid on it. Two records take turns, so that what the
// lines of the title before gave is at hand to compare with: the lines read stay as they are
// while the reading lasts.
class TbolLeituraTitulos {
 public:
  // Previstos: the titles the file is expected to hold, room made for them at once.
  TbolLeituraTitulos(TbolTituloList& Lista, const TbolCedente& Base, int Previstos = 0);
  TbolRegistroLido& Novo();
  void Acrescenta();

 private:
  TbolTituloList& lista_;
  const TbolCedente& base_;
  TbolRegistroLido lidos_[2];
  int atual_ = 0;  // the record being read; the other is the one appended last
  bool primeiro_ = true;  // no title appended yet
};
