/*
 * Rounds the gap between two clocks to milliseconds and tells whether it exceeds 10,800,000 either
 * way.
 */
#include "U_RelogioServidor.h"

#include <cmath>

bool RelogioServidorMuitoDiferente(TDateTime Servidor, TDateTime Local) {
  constexpr long long kLimite = 3LL * 60 * 60 * 1000;  // 0.125 day
  long long diferenca = std::llround((Servidor - Local) * MSecsPerDay);
  return diferenca > kLimite || diferenca < -kLimite;
}
