#pragma once
// The value objects of the XML Schema types dateTime and decimal.
#include "XSDateTime.h"
#include "XSDecimal.h"
