#pragma once
// Fixed-width records of collection files, each written once as a table of fields: position,
// width, format and the source the value comes from or goes to. The remittance writer and the
// return reader both work from these tables, so a field's position is stated in one place.
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/SysUtils.h"

class TbolCobranca;
class TbolTitulo;
struct TbolRegistroLido;

// What one record is written from or read into.
struct TbolContextoRegistro {
  TbolCobranca* Cobranca = nullptr;
  TbolTitulo* Titulo = nullptr;      // the source of the records written
  TbolRegistroLido* Lido = nullptr;  // the target of the records read
  int Indice = 0;   // index of the title in the file
  int Titulos = 0;  // titles in the file
  int Linhas = 0;   // lines written before this one
  int LinhaLida = 0;  // 1-based line of the return being read, named in its refusals
  bool LinhasAscii = false;  // every line of the return is known to be ASCII
  // Counts read from the trailers of a return.
  int RegistrosLote = 0;
  int Lotes = 0;
  int RegistrosArquivo = 0;
};

// The text of a field's value: a view of its source's own text, which outlives the writing of
// the line (a title's field, a constant), or a text of its own for one worked out.
class TbolTexto {
 public:
  TbolTexto& operator=(const std::string& s) { return Vista(s); }
  TbolTexto& operator=(const std::string&&) = delete;  // a constant temporary would be gone
  TbolTexto& operator=(std::string&& s) {
    texto_ = std::move(s);
    proprio_ = true;
    return *this;
  }
  TbolTexto& operator=(const char* s) { return Vista(s); }
  // The text of its own, emptied, to be written into.
  std::string& Proprio() {
    texto_.clear();
    proprio_ = true;
    return texto_;
  }
  void clear() { Vista(std::string_view()); }
  bool empty() const { return Texto().empty(); }
  std::string_view Texto() const { return proprio_ ? std::string_view(texto_) : vista_; }
  operator std::string_view() const { return Texto(); }

 private:
  TbolTexto& Vista(std::string_view s) {
    vista_ = s;
    proprio_ = false;
    return *this;
  }
  std::string_view vista_;
  std::string texto_;
  bool proprio_ = false;
};

// A field's value on its way to the text.
struct TbolValor {
  TbolTexto Texto;
  Currency Valor;
  TDateTime Data = 0;
};

// A field's value read from a line: its text as it stands there, or its amount or date.
struct TbolLido {
  std::string_view Texto;
  Currency Valor;
  TDateTime Data = 0;
};

enum class TbolFormato {
  Fixo,        // the constant text, exactly the field's width
  Numero,      // X(w): digits right-aligned with zeros; more significant digits than w raise
  Texto,       // X(w, left): left-aligned with blanks, cut to w
  TextoZeros,  // X(w, left zeros)
  TextoBranco, // X(w, blank): right-aligned with blanks
  Brancos,     // blanks
  Zeros,       // zeros
  Valor,       // an amount in whole cents, right-aligned with zeros; too large raises
  Data6,       // ddmmyy; an unset date is written as zeros; read: 19yy above 69, else 20yy
  Data8,       // ddmmyyyy; an unset date is written as zeros
  Hora6,       // hhmmss
};

struct TbolCampo {
  int Inicio;  // 1-based
  int Tamanho;
  TbolFormato Formato;
  const char* Nome;  // the field's name, in messages
  void (*Escreve)(const TbolContextoRegistro& c, TbolValor& v) = nullptr;  // source of the remittance
  void (*Le)(TbolContextoRegistro& c, const TbolLido& v) = nullptr;       // target of the return
  const char* Fixo = nullptr;                                             // for TbolFormato::Fixo
};

struct TbolRegistro {
  const char* Nome;
  int Tamanho;  // 240 or 400
  std::vector<TbolCampo> Campos;
};

// The line of a record: every field in order; positions not covered are blanks. A number wider
// than its field raises naming the record and the field.
std::string MontaRegistro(const TbolRegistro& Registro, const TbolContextoRegistro& Contexto);
// Reads the fields that have a target. A line of another width than the record's raises naming
// the file and the line; a malformed number or date raises the conversion error naming the field
// too. A date of zeros or blanks is not set (0).
void LeRegistro(const TbolRegistro& Registro, std::string_view Linha, TbolContextoRegistro& Contexto);
// Fields must lie inside the record, in order and without overlapping; raises otherwise.
void ConfereRegistro(const TbolRegistro& Registro);

// No byte above 0x7F: positions are bytes. Sixty-four bytes a step, since returns are long.
bool TextoAscii(std::string_view Texto);

// Positions 1-based characters, as the layouts write them; empty past the end of the line.
std::string_view Posicoes(std::string_view Linha, int Inicio, int Fim);
