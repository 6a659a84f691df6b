#pragma once
// The slip form of the receivables: selects the titles of the notes, fills the bank slips, and
// previews, prints or sends them.
#include "Exception.h"

// A printing routine of a loaded library could not be reached.
NORVA_RTL_EXCEPTION(ErroCarregandoDll, Exception);

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };
