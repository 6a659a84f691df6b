#pragma once
// The traceability document of a load: which boxes each sales order carries and from which
// slaughtered animals, slaughter batches, properties and deboning batches they come. Its message
// classes are the binding WSIntegracaoSafeTrace (generated); here are the builder that fills them
// from the database, following the raw material into another unit's database through its database
// link, and the XML writer of what is stored and sent.
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "WSIntegracaoSafeTrace.h"

namespace WSIntegracaoSafeTrace {

// A document of the load's eligible orders (only `pedido` when it is not 0); the caller owns it.
// A failure is raised as "Erro na geração dos dados de Integração Safe Trace: " and its message.
std::unique_ptr<romaneio> GerarRomaneioSafeTrace(double pedido, double sequencialRomaneio);
void MontarRomaneioSafeTrace(romaneio& documento, double pedido, double sequencialRomaneio);

// The XML text of a document (a romaneio, or one pedido): the declaration line, then the orders'
// element ("pedidos", or the "pedido"), lines ending in CR LF. Saved to `arquivo` as well when its
// folder exists (to XMLEnvioSafeTrace.xml in it when it names only a folder).
std::string GerarXMLSafeTrace(const soap::TRemotable& documento, const std::string& arquivo);
// Appends the object's element, one child per property in declaration order.
void SerializarRemotavelSafeTrace(pugi::xml_node pai, const soap::TRemotable& objeto);

// A database link name as it may enter SQL: a letter, then letters, digits, "_", "$" or "#".
bool NomeDatabaseLinkValido(const std::string& nome);

}  // namespace WSIntegracaoSafeTrace
