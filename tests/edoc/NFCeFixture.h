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

  // The coupon's TX2 lines, as the send builds them for `tipo`.
  std::vector<std::string> Texto(double cupom, TTipoEnvioNFCe tipo = teNFCE);
  // The lines of `texto` named `campo` ("TBAND_YA06"), their values in order.
  static std::vector<std::string> Valores(const std::vector<std::string>& texto, const std::string& campo);

  TeDoc_NFCe* nfce = nullptr;
  std::unique_ptr<TFDConnection> conexao;
  TRichEdit* fita = nullptr;
};
