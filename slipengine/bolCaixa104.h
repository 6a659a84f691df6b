#pragma once
// Collection files of bank 104: CNAB240 and CNAB400 remittances by the component's LayoutArquivo,
// and returns of either layout recognised by the length of the first line.
#include "bolArquivos.h"
#include "bolLayout.h"
#include "bolRegraBanco.h"

namespace bolCaixa104 {

bool GerarRemessa(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa);
bool LerRetorno(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, const TStrings& Retorno);

// The movement code of a remittance command ("01" new title, "02" write-off ...); a command
// without one raises.
std::string CodigoMovimento(const TbolTitulo& ATitulo);

// The slip number as the files carry it. The bar code's 17 digits are the two of the modality
// ("14": registered, issued by the beneficiary) and the 15 of the number, and the files carry the
// number; a shorter slip number is the number itself. Its field then drops leading zeros only.
std::string NossoNumeroArquivo(const TbolTitulo& ATitulo);

bool GerarRemessa240(TbolCobranca& ACobranca, TStringList& Remessa);
void LerRetorno240(TbolCobranca& ACobranca, const TStrings& Retorno);
bool GerarRemessa400(const TbolRegraBanco& ABanco, TbolCobranca& ACobranca, TStringList& Remessa);
void LerRetorno400(TbolCobranca& ACobranca, const TStrings& Retorno);

// The record layouts, for checking and for tests that write return files through them.
const TbolRegistro& HeaderArquivo240();
const TbolRegistro& HeaderLote240();
const TbolRegistro& SegmentoP();
const TbolRegistro& SegmentoQ();
const TbolRegistro& SegmentoT();
const TbolRegistro& SegmentoU();
const TbolRegistro& TrailerLote240();
const TbolRegistro& TrailerArquivo240();
const TbolRegistro& HeaderRemessa400();
const TbolRegistro& DetalheRemessa400();
const TbolRegistro& HeaderRetorno400();
const TbolRegistro& DetalheRetorno400();

}  // namespace bolCaixa104
