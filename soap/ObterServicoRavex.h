#pragma once
// The proxy factory of the trip-import binding (beside its generated unit WSIntegracaoRavex).
#include <memory>
#include <string>

#include "WSIntegracaoRavex.h"
#include "soap/HTTPRIO.h"

namespace WSIntegracaoRavex {

// The SOAP port at `Addr` (empty: the provider's service address, which is the service namespace).
// `HTTPRIO` is used when given (it must outlive the port), else a proxy of its own lives as long as
// the returned port is referenced. `UseWSDL` asks for a proxy driven by the service description,
// which is not built: it raises ESOAPError saying so.
std::shared_ptr<SiviraFullWebServiceSoap> ObterServicoRavex(bool UseWSDL = false, const std::string& Addr = {},
                                                            soap::THTTPRIO* HTTPRIO = nullptr);

// The provider's service address (and namespace) as the binding registers it.
std::string EnderecoServicoRavex();

}  // namespace WSIntegracaoRavex
