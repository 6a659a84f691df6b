#include "Packages.h"

namespace oracle {

void RegisterServerPackages() {
  packages::RegisterPkgNorva();
  packages::RegisterPkgErro();
  packages::RegisterNorvaFunctions();
  packages::RegisterPkgInconsistenciaContabil();
  packages::RegisterPkgRpl();
  packages::RegisterPkgMdfe();
  packages::RegisterPkgNfe();
  packages::RegisterPkgCte();
  packages::RegisterPkgItemPedidoLote();
  packages::RegisterPkgNfse();
  packages::RegisterPkgGeracaoNfe();
  packages::RegisterPkgComprovanteRetencaoIva();
  packages::RegisterPkgBoleto();
}

}  // namespace oracle

namespace oracle::packages {

std::string Digits(std::string_view text) {
  std::string r;
  for (char c : text)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

}  // namespace oracle::packages
