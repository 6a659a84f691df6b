#pragma once
// The point of sale over the demo database: the manager made hidden, the point-of-sale connection
// DBXConnection a FireDAC connection of its own on the same file, the company's point-of-sale
// parameters pointing at the stand-in, and a log box as the coupon tape.
#include <memory>
#include <string>
#include <vector>

#include "EdocFixture.h"
#include "db/FDConnection.h"
#include "edoc/U_eDoc_NFCe.h"

class NFCeTest : public EdocTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static TFormaEmissao Forma(short codigo, const std::string& descricao, const std::string& motivo = "");
  // A rule of the stand-in for the document of `chave` (all documents when empty).
  void Regra(manager_edoc::Action acao, const std::string& chave, const std::string& operacao = "", int cstat = 0,
             const std::string& texto = "", const std::string& classe = "");
  std::string Situacao(int cupom);
  // The coupon's stored log, read back line by line with its colours.
  std::vector<std::string> LogGravado(int cupom);
  static bool Tem(const std::vector<std::string>& linhas, const std::string& linha);
  // The coupon back in typing with today's date, ready for a send.
  void Digitando(int cupom);

  // The shell's opens and prints recorded in `registro` from here on, not run.
  void RegistraShell();
  std::string registro;

  // The coupon's TX2 lines, as the send builds them for `tipo`.
  std::vector<std::string> Texto(double cupom, TTipoEnvioNFCe tipo = teNFCE);
  // The lines of `texto` named `campo` ("TBAND_YA06"), their values in order.
  static std::vector<std::string> Valores(const std::vector<std::string>& texto, const std::string& campo);

  // A fresh SAT device (its store empty) on a new port, terminal 1 pointing at it.
  void IniciaSAT();
  std::unique_ptr<manager_edoc::ManagerServer> sat;
  int satPorta = 0;

  TeDoc_NFCe* nfce = nullptr;
  std::unique_ptr<TFDConnection> conexao;
  TRichEdit* fita = nullptr;
};
