// A module library that reports what the host hands it: the hand-over rows, the server clock,
// the script for its scripted user, the calls in their order.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "oracle/Session.h"

namespace {

// Local wall-clock time as days since 1899-12-30, to be subtracted from the session's date. The
// whole days come from the epoch seconds shifted by the zone offset, the fraction from the local
// clock fields: 06:00 on 1970-01-01 gives 0 + 25569 + 0.25.
double LocalNowDays() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const double days = std::floor(static_cast<double>(t + local.tm_gmtoff) / 86400.0);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return days + 25569.0 + seconds / 86400.0;  // 25569: days from 1899-12-30 to 1970-01-01
}

}  // namespace

// The handle is cast unchecked, so the caller must pass a pointer to an oracle::ISession.
extern "C" __attribute__((visibility("default"))) void DORude(intptr_t, void* handle, intptr_t) {
  auto* session = static_cast<oracle::ISession*>(handle);
  std::printf("DORUDE user=%s\n", session->UserName().c_str());
  // The tests compare the PARAM lines in sequence, so the order by n_value is part of the result.
  auto rows = session->Execute("select name, c_value from norva.norva_session where name like '*BDE*%' order by n_value");
  while (rows->Next()) std::printf("PARAM %s=%s\n", rows->Get(0).text.c_str(), rows->Get(1).text.c_str());
  auto company = session->Execute("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual");
  company->Next();
  std::printf("COMPANY %s\n", company->Get(0).text.c_str());
  auto clock = session->Execute("SELECT SYSDATE FROM DUAL");
  clock->Next();
  // Days times 24 gives hours; one decimal hides the moment between the two clock readings.
  std::printf("SERVER CLOCK %+.1f h\n", (clock->Get(0).date - LocalNowDays()) * 24.0);
  if (const char* script = std::getenv("NORVA_UI_SCRIPT")) std::printf("SCRIPT %s\n", script);
  // A piped stdout is block-buffered, so the flush hands the lines over before the host goes on.
  std::fflush(stdout);
}

extern "C" __attribute__((visibility("default"))) void Ex_F_MDFe(intptr_t, bool modal) {
  std::printf("EX_F_MDFE modal=%d\n", modal ? 1 : 0);
  std::fflush(stdout);
}

extern "C" __attribute__((visibility("default"))) void LibExit() {
  std::printf("LIBEXIT\n");
  std::fflush(stdout);
}
