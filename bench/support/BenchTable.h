#pragma once
// The table of the primary-key benchmarks, NORVA.T_BENCH: `rows` rows of an id, a name, an exact
// number and a date, written in one transaction.
#include <string>
#include <vector>

#include "oracle/Database.h"

namespace bench {

inline void FillBenchTable(oracle::Session& s, int rows) {
  s.Execute("CREATE TABLE NORVA.T_BENCH (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER(15,2), DATA DATE)");
  s.StartTransaction();
  for (int i = 1; i <= rows; ++i) {
    std::vector<oracle::Bind> b{{"ID", oracle::Value::FromInteger(i)},
                                {"NOME", oracle::Value::FromText("Nome " + std::to_string(i))},
                                {"VALOR", oracle::Value::FromDecimal(std::to_string(i) + ".25")},
                                {"DATA", oracle::Value::FromDate(45000 + i % 365)}};
    s.Execute("INSERT INTO NORVA.T_BENCH (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)", b);
  }
  s.Commit();
}

}  // namespace bench
