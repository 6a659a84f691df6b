#pragma once
// The value objects of the XML Schema types dateTime and decimal, and embedded XML documents.
#include "XSDateTime.h"
#include "XSDecimal.h"
#include "XMLDocument.h"
