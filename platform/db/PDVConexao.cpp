/*
 * Holds the host program's connection pointer and refuses access while it is null.
 */
#include "PDVConexao.h"

TFDConnection* DBXConnection = nullptr;

TFDConnection& ConexaoPDV() {
  if (!DBXConnection) throw EDatabaseError("A conexão do ponto de venda (DBXConnection) não foi definida pelo programa do PDV");
  return *DBXConnection;
}
