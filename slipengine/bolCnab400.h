#pragma once
// CNAB400 remittance and return files of banks 341 and 653: one layout, parameterised by the
// bank's code and name.
#include "bolArquivos.h"
#include "bolLayout.h"
#include "bolRegraBanco.h"

namespace bolCnab400 {

bool GerarRemessa(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa);
bool LerRetorno(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, const TStrings& Retorno);

// The record layouts, for checking and for tests that write return files through them.
const TbolRegistro& HeaderRemessa();
const TbolRegistro& DetalheRemessa();
const TbolRegistro& HeaderRetorno();
const TbolRegistro& DetalheRetorno();

}  // namespace bolCnab400
