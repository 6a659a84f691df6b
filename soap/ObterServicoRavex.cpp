/*
 * Hands out a SOAP port bound to an address, over the caller's proxy or over one made for the
 * call. The address falls back on the namespace the interface was registered with, so the registry
 * is consulted only when none is given.
 */
#include "ObterServicoRavex.h"

#include "soap/InvokeRegistry.h"

namespace WSIntegracaoRavex {

std::string EnderecoServicoRavex() {
  const soap::TInterfaceEntry* port = soap::InvRegistry().Find(SiviraFullWebServiceSoap::Info());
  if (!port) throw soap::ESOAPError("the interface %s is not registered", {SiviraFullWebServiceSoap::Info().Name});
  return port->Namespace;
}

std::shared_ptr<SiviraFullWebServiceSoap> ObterServicoRavex(bool UseWSDL, const std::string& Addr,
                                                            soap::THTTPRIO* HTTPRIO) {
  if (UseWSDL)
    throw soap::ESOAPError(
        "ObterServicoRavex: a proxy driven by the service description (UseWSDL) is not available in this "
        "version; call it with the service address");
  // With an explicit address the lookup is skipped, and an unregistered interface does not raise
  // here.
  const std::string endereco = Addr.empty() ? EnderecoServicoRavex() : Addr;
  if (HTTPRIO) {
    HTTPRIO->URL = endereco;
    return std::shared_ptr<SiviraFullWebServiceSoap>(HTTPRIO->As<SiviraFullWebServiceSoap>());
  }
  // The proxy made here is owned by the returned port's reference count.
  auto rio = std::make_shared<soap::THTTPRIO>(endereco);
  std::shared_ptr<SiviraFullWebServiceSoap> port(rio->As<SiviraFullWebServiceSoap>());
  struct Dono {
    std::shared_ptr<soap::THTTPRIO> rio;
    std::shared_ptr<SiviraFullWebServiceSoap> port;
  };
  // The returned pointer shares Dono's count but points at the port, so both live until the last
  // copy goes. Members die in reverse order: the port's reference is dropped before the proxy's.
  auto dono = std::make_shared<Dono>(Dono{rio, port});
  return std::shared_ptr<SiviraFullWebServiceSoap>(dono, dono->port.get());
}

}  // namespace WSIntegracaoRavex
