#pragma once
// The clock check before the MDF-e list opens modally: the server's clock and the workstation's
// may differ by at most 3 hours (0.125 day). The difference is taken in whole milliseconds, so
// that exactly 3 hours passes whatever the binary rounding of the two day numbers.
#include "rtl/SysUtils.h"

bool RelogioServidorMuitoDiferente(TDateTime Servidor, TDateTime Local);
