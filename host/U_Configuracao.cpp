#include "U_Configuracao.h"

#include <cstdlib>

#include "oracle/Database.h"

namespace {
// 47 printable characters; homologation keys already stored were scrambled with it.
constexpr const char* kChaveCriptografiaPadrao = "N0rv4#MDFe!Chave*Homologacao@Boleto$Padrao%26&Z";
}  // namespace

std::string ChaveCriptografiaInterna() {
  const char* env = std::getenv("NORVA_CHAVE_CRIPTOGRAFIA");
  return env && *env ? std::string(env) : std::string(kChaveCriptografiaPadrao);
}

std::string SenhaRoleNorvaUser(const std::string& CaminhoBanco) {
  return oracle::RolePasswordSetting(CaminhoBanco);
}
