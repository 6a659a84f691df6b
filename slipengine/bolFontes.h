#pragma once
// Sources and helpers shared by the collection-file layouts.
#include <memory>
#include <string>
#include <vector>

#include "bolArquivos.h"
#include "bolLayout.h"
#include "bolRegraBanco.h"
#include "bolTituloList.h"

namespace bolFontes {

using C = TbolContextoRegistro;
using V = TbolValor;
using L = TbolLido;

inline TbolTitulo& T(const C& c) { return *c.Titulo; }
inline const TbolContaBancaria& Conta(const C& c) { return c.Titulo->Cedente.ContaBancaria; }
// The title and the assignor a return's record is read into.
inline TbolTituloLido& Lido(C& c) { return c.Lido->Titulo; }
inline TbolCedenteLido& CedenteLido(C& c) { return c.Lido->Cedente; }
// Trim of a field's text, as a view of the same line.
std::string_view Aparado(std::string_view texto);

// "01" / "02" / "03" (or "1" / "2" / "3", and Outro as given) for the kind of tax number.
std::string Inscricao(TTipoInscricao t, bool doisDigitos, const char* outro);
TTipoInscricao InscricaoLida(std::string_view codigo, bool doisDigitos);
// Rua + " " + Numero + " " + Complemento, into texto.
void EnderecoSacado(const TbolTitulo& t, std::string& texto);
// The code of a title's bank, formatted to three digits.
std::string CodigoBanco(const TbolTitulo& t);

// The payer block of the CNAB400 details, positions 219 to 351, with the payer's name in
// NomeLargura positions from 235.
std::vector<TbolCampo> CamposSacado400(int NomeLargura);

// Fields that every CNAB400 record of both banks has at the same place: the beneficiary's name
// (47-76) and the file's date (95-100) of the headers, and the start of the details (1-21: record
// type, inscription type and number, agency).
TbolCampo NomeCedente400();
TbolCampo DataArquivo400();
std::vector<TbolCampo> InicioDetalhe400();

// The amounts of the CNAB400 return details, positions 176 to 292.
std::vector<TbolCampo> CamposValoresRetorno400();
// The CNAB400 trailer: "9", blanks, the number of titles + 2.
const TbolRegistro& Trailer400();
// A CNAB400 remittance: the header, a detail for each title of the bank, the trailer.
bool EscreveRemessa400(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa,
                       const TbolRegistro& Header, const TbolRegistro& Detalhe);
// The sequence of a CNAB400 detail (395-400): the title's index + 2.
TbolCampo Sequencia400();
// The titles of a CNAB400 return whose header and trailer were checked: every line between them
// must be a detail (record type "1") and every line's sequence (395-400) its own line number, the
// trailer's being the number of lines; a file where they are not is refused naming the line, and
// no title is read from it. Then the header's fields, and each detail as a title of the bank.
void LeRetorno400(TbolCobranca& ACobranca, const TStrings& Retorno, const TbolRegistro& Header,
                  const TbolRegistro& Detalhe, const char* CodigoBanco);

// Refusals shared by the writers.
[[noreturn]] void OcorrenciaInvalida(const TbolTitulo& t);
void ConfereBanco(const TbolRegraBanco& banco, const TbolTitulo& t);  // "Titulo não pertence ao banco %s - %s"

// Refuses a return naming its file, the line (1-based) and what does not match.
[[noreturn]] void NaoConfere(const TbolCobranca& cobranca, int linha, const std::string& motivo);
// A number of `largura` digits with leading zeros, as the files write sequences.
std::string Zerado(int numero, int largura);

// The lines of a return, checked at the end: the last must be a trailer of record type "9" at
// Posicao; raises naming the file and the line when it is not.
void ConfereTrailer(const TbolCobranca& cobranca, const TStrings& retorno, int Posicao);
}  // namespace bolFontes
