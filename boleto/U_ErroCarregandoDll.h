#pragma once
// A printing routine of a loaded library could not be reached. Raised by the slip form and by the
// certificate printing; a unit of its own, so that raising it links nothing of the slips.
#include "rtl/Exception.h"

NORVA_RTL_EXCEPTION(ErroCarregandoDll, Exception);
