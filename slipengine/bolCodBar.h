#pragma once
// The 44 digits of a slip's bar code, its typeable line and its interleaved 2 of 5 bars.
#include <memory>
#include <string>

#include "rtl/Component.h"
#include "bolImagem.h"

class TbolCobCodBar : public TObject {
 public:
  std::string ClassName() const override { return "TbolCobCodBar"; }

  const std::string& Codigo() const { return codigo_; }
  void SetCodigo(std::string v) { codigo_ = std::move(v); }
  // "BBBMF.FFFFD FFFFF.FFFFFD FFFFF.FFFFFD K FFFFVVVVVVVVVV": 47 digits in 54 characters.
  std::string LinhaDigitavel() const;
  // A new image 50 pixels high, 1 pixel a narrow and 3 a wide element; the caller owns it.
  std::unique_ptr<TbolImagem> Imagem() const;
  // "0" narrow, "1" wide, bars and spaces alternating: start "0000", the digit pairs, stop
  // "100"; "Erro" when the code holds a non-digit.
  std::string GetBarras() const;

 private:
  std::string codigo_;
};
