#include "Packages.h"

namespace oracle {

void RegisterServerPackages() {
  packages::RegisterPkgNorva();
  packages::RegisterPkgErro();
  packages::RegisterNorvaFunctions();
  packages::RegisterPkgInconsistenciaContabil();
  packages::RegisterPkgRpl();
  packages::RegisterPkgMdfe();
}

}  // namespace oracle
