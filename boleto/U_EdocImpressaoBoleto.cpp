#include "U_EdocImpressaoBoleto.h"
