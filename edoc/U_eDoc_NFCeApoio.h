#pragma once
// What the point of sale's send and follow-up share: the log's separator, the Manager's path of a
// kind, and the access key as it may go into an address or a file name.
#include <string>

#include "U_eDoc_NFCe.h"

namespace edoc::nfce {

inline const std::string kSeparador(40, '-');

// "/ManagerAPIWeb/nfce/" for an NFC-e, "/ManagerAPIWeb/nfe/" for any other kind.
inline std::string Raiz(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? "/ManagerAPIWeb/nfce/" : "/ManagerAPIWeb/nfe/"; }

// The trimmed key; "Atenção! Chave de acesso inválida: ..." when it is no access key.
std::string Chave(const std::string& chave);

}  // namespace edoc::nfce
