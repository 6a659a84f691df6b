/*
 * Exercises the selection lists that the host keeps in CLAUSULA_IN, where values stored under a
 * numeric key are read by other queries through IN. LimpaClausulaIn empties a key and
 * InsereClausulaIn adds one value, choosing the column NUMERO, DATA or CARACTER from the type held
 * by the variant. A new list therefore starts with the clearing call. The remaining tests switch
 * an optional block of a query on and off, and check that sessions keep their rows apart.
 */
#include <gtest/gtest.h>

#include "db/DBTables.h"
#include "rtl/DateUtils.h"
#include "HostFixture.h"
#include "host/U_RotinasGlobais.h"

namespace {

class ClausulaIn : public HostDatabaseTest {
 protected:
  // Joins the three columns into one text so that a single comparison also shows that the other
  // two are null. NUMERO is converted without a format, so the session's decimal comma shows up,
  // as in "1,5".
  std::string Row(int chave) {
    return Scalar("SELECT NVL(TO_CHAR(NUMERO), 'n') || '|' || NVL(TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), 'n') || "
                  "'|' || NVL(CARACTER, 'n') FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave));
  }
  int Count(int chave) {
    return std::stoi(Scalar("SELECT COUNT(*) FROM NORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave)));
  }
};

struct InsertCase {
  const char* name;
  Variant dados;
  const char* row;  // NUMERO|DATA|CARACTER, 'n' for null
};

// GoogleTest finds this function by the argument's type and prints the case name instead of the
// raw bytes of the structure.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsereClausulaInTypes : public ClausulaIn, public ::testing::WithParamInterface<InsertCase> {};

}  // namespace

TEST_P(InsereClausulaInTypes, PutsTheValueInTheColumnOfItsType) {
  // Leaves key 16 with just the row inserted next, which Row relies on.
  LimpaClausulaIn(16);
  InsereClausulaIn(16, GetParam().dados);
  EXPECT_EQ(Row(16), GetParam().row);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Variants, InsereClausulaInTypes,
    ::testing::Values(
        InsertCase{"Integer", Variant(10), "10|n|n"},
        InsertCase{"Smallint", Variant(static_cast<short>(-7)), "-7|n|n"},
        InsertCase{"Byte", Variant(static_cast<unsigned char>(200)), "200|n|n"},
        InsertCase{"Single", Variant(1.5f), "1,5|n|n"},
        InsertCase{"Double", Variant(1234.25), "1234,25|n|n"},
        InsertCase{"Currency", Variant(Currency(12.5)), "12,5|n|n"},
        InsertCase{"Date", Variant::FromDateTime(EncodeDate(2026, 12, 15)), "n|15/12/2026 00:00:00|n"},
        InsertCase{"DateTime", Variant::FromDateTime(EncodeDateTime(2026, 12, 15, 10, 20, 30, 0)),
                   "n|15/12/2026 10:20:30|n"},
        InsertCase{"UnicodeString", Variant(std::string("Ação")), "n|n|Ação"},
        InsertCase{"AnsiString", Variant::FromAnsiString("ABC"), "n|n|ABC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClausulaIn, OtherTypesRaiseBeforeAnyStatement) {
  // Some of these are close to accepted types: a 64-bit 5 is refused although an Integer goes to
  // NUMERO.
  struct Case {
    const char* name;
    Variant dados;
  } cases[] = {
      {"Boolean", Variant(true)},
      {"Int64", Variant(static_cast<long long>(5))},
      {"Word", Variant(static_cast<unsigned short>(5))},
      {"LongWord", Variant(5u)},
      {"UInt64", Variant(static_cast<unsigned long long>(5))},
      {"ShortInt", Variant(static_cast<signed char>(5))},
      {"Null", Null()},
      {"Empty", Unassigned()},
      {"OleStr", Variant::FromOleStr("x")},
  };
  for (const auto& c : cases) {
    // Taking the trace also empties it, so the check after the call sees no earlier statements.
    TakeTrace();
    try {
      InsereClausulaIn(1, c.dados);
      ADD_FAILURE() << c.name << " did not raise";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Tipo de dado inválido!") << c.name;
    }
    // An empty trace means the type was turned down before the database was reached.
    EXPECT_TRUE(TakeTrace().empty()) << c.name;
  }
  EXPECT_EQ(Count(1), 0);
}

TEST_F(ClausulaIn, LimpaClausulaInClearsOnlyItsKey) {
  LimpaClausulaIn(5);  // no rows: fine
  InsereClausulaIn(5, 1);
  InsereClausulaIn(5, 2);
  InsereClausulaIn(6, 3);
  LimpaClausulaIn(5);
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(Count(6), 1);
}

TEST_F(ClausulaIn, AReaderSelectsTheTickedRowsThroughTheKey) {
  for (int id : {1, 2, 3}) Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (" + std::to_string(id) + ", 1)");
  LimpaClausulaIn(16);
  InsereClausulaIn(16, 1);
  // A floating-point value goes to NUMERO just like the integer before it, so one subquery finds
  // both 1 and 3 and leaves out 2.
  InsereClausulaIn(16, 3.0);
  const std::string selecao = " FROM NORVA_VEN.ENTIDADE WHERE ID_ENTIDADE IN "
                              "(SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 16)";
  EXPECT_EQ(Scalar("SELECT COUNT(*)" + selecao), "2");
  EXPECT_EQ(Scalar("SELECT MIN(ID_ENTIDADE) || ',' || MAX(ID_ENTIDADE)" + selecao), "1,3");
}

TEST_F(ClausulaIn, AtivaCriteriosSQLSwitchesABlockOfAQueryOnAndBackOff) {
  for (int id : {1, 2, 3}) Exec("INSERT INTO NORVA_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (" + std::to_string(id) + ", 1)");
  TQuery query(nullptr);
  query.SetDatabaseName("Data_Base");
  query.SQL().Add("SELECT ID_ENTIDADE FROM NORVA_VEN.ENTIDADE WHERE 1 = 1");
  // While switched off, the whole block is one SQL comment, and the doubled colon keeps ID from
  // being counted as a parameter.
  query.SQL().Add("/*CRITERIO-01(R) AND ID_ENTIDADE = ::ID CRITERIO-01(R)*/");
  query.SQL().Add("ORDER BY ID_ENTIDADE");
  const std::string original = query.SQL().Text();
  EXPECT_EQ(query.ParamCount(), 0);
  AtivaCriteriosSQL(&query, {"CRITERIO-01"}, true);
  // Switching on closes the comment around each marker, which frees the condition between them,
  // and turns ::ID into :ID.
  EXPECT_EQ(query.SQL()[1], "/*CRITERIO-01(I)*/ AND ID_ENTIDADE = :ID /*CRITERIO-01(F)*/");
  ASSERT_EQ(query.ParamCount(), 1);
  // The value can be set only now, since the parameter did not exist before the block was switched
  // on.
  query.ParamByName("ID")->SetAsInteger(2);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("ID_ENTIDADE")->AsInteger(), 2);
  AtivaCriteriosSQL(&query, {"CRITERIO-01"}, false);
  // Switching off must give back the exact text, so the block can be switched on again later.
  EXPECT_EQ(query.SQL().Text(), original);
  EXPECT_EQ(query.ParamCount(), 0);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 3);
}

TEST_F(ClausulaIn, TwoSessionsNeverSeeEachOthersRows) {
  auto other = OpenOther();
  // The module's connection writes a selection list and the host leaves hand-over rows.
  LimpaClausulaIn(16);
  InsereClausulaIn(16, 1);
  Exec("INSERT INTO NORVA.NORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '3', 1)");
  // Once committed, the rows would be visible to the other session if the tables were shared, so
  // the zeros below do not just reflect pending changes.
  Exec("COMMIT");
  EXPECT_EQ(Scalar(*other, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "0");
  EXPECT_EQ(Scalar(*other, "SELECT COUNT(*) FROM NORVA.NORVA_SESSION"), "0");

  // The same routines on the other session: its own rows only, and clearing leaves ours alone.
  database->SetHandle(nullptr);
  // The routines work through this database object, so from here they write to the other session.
  // Scalar and Count without a session argument still read the first one.
  database->SetHandle(other.get());
  InsereClausulaIn(16, 2);
  InsereClausulaIn(16, 3);
  // The first session's hand-over row must be neither returned nor deleted here; the last check
  // finds it still in place.
  EXPECT_EQ(modulo->LeParametrosSessao(), "");
  LimpaClausulaIn(16);
  EXPECT_EQ(Scalar(*other, "SELECT COUNT(*) FROM NORVA.CLAUSULA_IN"), "0");
  EXPECT_EQ(Count(16), 1);
  EXPECT_EQ(Scalar("SELECT C_VALUE FROM NORVA.NORVA_SESSION"), "3");
}
