#pragma once
// The writer of the expedition files: the rows of a layout's data written in the layout's file
// type, each column by the field's format (a number mask, a date or time format, a width or the
// fixed text itself) and by what its caption says it is ("Texto Fixo", "Data", "Hora", "Zeros").
// Types "F" (fixed width), "P" (";"), "I" ("|") and "T" (",") are text files in Windows-1252, one
// line per row ended by CR LF; "E" is CSV (";", quoted as RFC 4180 says) in Windows-1252, "J" one
// line of JSON in UTF-8.
#include <string>

#include "db/DBTables.h"
#include "rtl/Variants.h"

class TeDoc_ArquivoExpedicao : public TComponent {
 public:
  explicit TeDoc_ArquivoExpedicao(TComponent* AOwner);
  std::string ClassName() const override { return "TeDoc_ArquivoExpedicao"; }

  // The FORMATO of the VALOR-th field (by ORDEM) of layout ID_LAYOUT.
  TQuery* Q_LocalizaFormatoCampo = nullptr;
  // Position (from 1) and name of the column being written when writing failed: "3 - Peso Bruto".
  std::string campoAtualLayout;

  // Writes every row of Dados from its current one into Arquivo (created or overwritten) in type
  // Tipo ("F", "P", "I" or "T"; any other writes an empty file). A column's name is its caption
  // (the field's display label). Format, file and database errors are raised.
  void gravarArquivoLayout(TDataSet* Dados, const std::string& Tipo, double IdLayout, const std::string& Arquivo);
  // The same for the types "E" (CSV with a header line of the captions) and "J" (JSON).
  void gravarArquivoCSV(TDataSet* Dados, double IdLayout, const std::string& Arquivo);
  void gravarArquivoJSON(TDataSet* Dados, double IdLayout, const std::string& Arquivo);

  // The value's text (one blank when null or empty) padded with blanks or cut to the length of
  // Formato, as RPAD does; empty for an empty Formato.
  static void completarComEspacos(const std::string& Formato, const Variant& Valor, std::string& Resultado);
  // TRIM(LPAD(TO_CHAR(Valor, 'FM' || mask), LENGTH(mask))) with the mask's "," read as "." and
  // "FM" taken out; "." back to "," in the result when the mask had ",".
  static std::string formatarNumeroMascara(const std::string& Mascara, double Valor);
  // TO_CHAR(TO_DATE(Valor, 'DD/MM/YYYY HH24:MI:SS'), Mascara with "," read as ".").
  static std::string formatarDataMascara(const std::string& Valor, const std::string& Mascara);

 private:
  struct Escrita;
};
