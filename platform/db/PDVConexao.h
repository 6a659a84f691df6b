#pragma once
// The point-of-sale connection: the FireDAC connection DBXConnection of the point-of-sale
// program's data module, on the embedded database. The module neither creates nor frees it; the
// program that hosts the point of sale sets it before it calls the manager's point-of-sale
// operations, and sets it back to null before it frees it.
#include "FDConnection.h"

extern TFDConnection* DBXConnection;

// DBXConnection; while it is unset, EDatabaseError "A conexão do ponto de venda (DBXConnection)
// não foi definida pelo programa do PDV".
TFDConnection& ConexaoPDV();
