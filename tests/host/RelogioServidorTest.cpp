/*
 * Checks that a gap between server and local clock passes up to and including three hours, in
 * either direction, and is refused beyond that.
 */
#include "host/U_RelogioServidor.h"

#include <gtest/gtest.h>

#include "rtl/DateUtils.h"

TEST(RelogioServidorMuitoDiferente, ThreeHoursIsTheLastDifferenceThatPasses) {
  const TDateTime local = EncodeDateTime(2026, 12, 15, 10, 20, 30, 0);
  struct Case {
    double minutes;
    bool refused;
  } cases[] = {
      {0, false},      {179, false},   {-179, false}, {180, false},
      {-180, false},   {181, true},    {-181, true},  {180.001, true},
      {-180.001, true}, {60 * 24, true},
  };
  for (const auto& c : cases) {
    // Minutes become a fraction of a day. The 180.001 case is only 60 milliseconds over, so any
    // rounding allowance must stay below that.
    TDateTime server = local + c.minutes / MinsPerDay;
    EXPECT_EQ(RelogioServidorMuitoDiferente(server, local), c.refused) << c.minutes;
  }
  // A server date of whole seconds read back through text: still exactly three hours.
  TDateTime server = StrToDateTime("15/12/2026 13:20:30");
  EXPECT_FALSE(RelogioServidorMuitoDiferente(server, local));
  EXPECT_TRUE(RelogioServidorMuitoDiferente(StrToDateTime("15/12/2026 13:20:31"), local));
}
