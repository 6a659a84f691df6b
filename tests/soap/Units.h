#pragma once
// Initializes every binding unit the tests use, as the module's load does (each unit once).
#include "InvoiceCareServices1.h"
#include "SoapProbe.h"
#include "SoapProbeOther.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

inline void InitializeUnits() {
  WS_CEP::Initialization();
  InvoiceCareServices1::Initialization();
  WS_MDE::Initialization();
  WS_PamCard::Initialization();
  // The other probe first, so that its namesakes are the first registered under each name.
  SoapProbeOther::Initialization();
  SoapProbe::Initialization();
}
