#pragma once
// TbolCobranca: the titles of one collection file, turned into a remittance file by the bank of
// the first title, filled from a return file, and shown as a text report. Files are Windows-1252
// text with every line ended by CR LF.
#include <memory>
#include <string>

#include "rtl/Classes.h"
#include "rtl/Component.h"
#include "rtl/SysUtils.h"
#include "bolTipos.h"
#include "bolTituloList.h"

// The lines of a return as TbolCobranca loads them, knowing whether every one is ASCII (its
// positions are then its bytes); they are not changed after loading.
class TbolLinhasRetorno : public TStringList {
 public:
  bool Ascii = false;
};

class TbolCobranca : public TComponent {
 public:
  explicit TbolCobranca(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  std::string ClassName() const override { return "TbolCobranca"; }

  std::string NomeArquivo;
  int NumeroArquivo = 0;
  TDateTime DataArquivo = 0;
  TLayoutArquivo LayoutArquivo = laCNAB400;
  TTipoMovimento TipoMovimento = tmRetorno;
  TbolTituloList& Titulos() { return titulos_; }
  const TbolTituloList& Titulos() const { return titulos_; }

  // Writes NomeArquivo through the bank of the first title when the bank reports success.
  bool GerarRemessa();
  // Loads NomeArquivo, recognises its layout and bank, and returns what the bank's reader answers
  // (false for the banks that have no return reader).
  bool LerRetorno();
  // A new text report of the file and its titles; the caller owns it.
  std::unique_ptr<TStringList> GerarRelatorio() const;
  std::unique_ptr<TStringList> Relatorio() const { return GerarRelatorio(); }

 private:
  TbolTituloList titulos_;
};
