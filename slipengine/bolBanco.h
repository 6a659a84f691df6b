#pragma once
// A bank: its code, the code's check digit and the name its rule class gives.
#include <string>

#include "rtl/Component.h"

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
