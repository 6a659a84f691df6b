#pragma once
// What a document family may ask of the screen that shows it: data handed over and effects asked
// for, never the screen's controls. The manager's form is one; a family made without the screen
// gets Nenhuma(), which shows nothing and answers as an empty screen.
#include <string>

#include "host/U_RotinasGlobais.h"
#include "U_eDocTipos.h"

class TVistaEDoc {
 public:
  virtual ~TVistaEDoc() = default;

  // The environment the service status shows, as it is shown; empty before any status.
  virtual std::string ambiente() const { return {}; }
  // The operation buttons enabled or not (SemComunicacao: the Manager could not be reached).
  virtual void habilitarBotoes(bool /*Habilitar*/, bool /*SemComunicacao*/) {}
  // One document's answer of the Manager in the progress log.
  virtual void exibirRetorno(const TRetornoManager& /*retorno*/, const std::string& /*prefixo*/) {}
  // The folder the documents fetched from the Manager are written to.
  virtual std::string GetNomeDiretorioTemp() { return RetornaPastaTemporaria(); }

  static TVistaEDoc& Nenhuma() {
    static TVistaEDoc nenhuma;
    return nenhuma;
  }
  // A family's view: the one it is given, else the screen that makes it, else Nenhuma().
  static TVistaEDoc* DaFamilia(TVistaEDoc* vista, TVistaEDoc* tela) {
    return vista ? vista : tela ? tela : &Nenhuma();
  }
};
