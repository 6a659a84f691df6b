// The server packages and functions.
#include "TestSupport.h"
#include "oracle/Routines.h"
#include "oracle/SqliteSession.h"
#include "oracle/Tokenizer.h"
#include "oracle/Translator.h"

namespace oracle::test {
namespace {

// Runs SQL queries and PL/SQL blocks through sessions and compares what comes back, as text, with
// results written out by hand. Every test opens its own session, puts in the rows it needs, calls
// a routine and reads one value at a time, mostly through One, where a null is expected as
// "<null>". Several tests call the same function with literals, binds and table columns, and the
// answers must agree whichever way the call is made. Rows are inserted before the calls that read
// them, and changes between two reads are deliberate. Two tests depend on the embedded SQLite
// session and skip themselves on another kind.
TEST(PkgNorvaTest, CompanyIsSessionState) {
  const std::string path = TempPath("pkg_norva.db");
  // Both sessions open the same database file. A company kept in a table would therefore show up
  // in the second session, and only one kept in the session stays out of it.
  auto a = NewSession(path);
  auto b = NewSession(path);
  EXPECT_EQ(One(*a, "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "<null>");
  std::vector<Bind> binds{{"empresa", Value::FromNumber(2)}};
  a->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", binds);
  EXPECT_EQ(One(*a, "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "2");
  // The second session was open before the first one set its company to 2, and it must still read
  // null.
  EXPECT_EQ(One(*b, "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"), "<null>");
}

TEST(PkgNorvaTest, RightsComeFromTheRightsTable) {
  auto s = NewSession();
  // NVL turns a flag without a value into 0, so the reader below can take the integer of each
  // column without looking for nulls first.
  const char* rights =
      "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, NVL(norva.pkg_norva.get_NO_UPDATE,0) NO_UPDATE, "
      "NVL(norva.pkg_norva.get_NO_DELETE,0) NO_DELETE from DUAL";
  // Runs the query anew at each call, so it sees rows and users set since the last one. The result
  // is the insert, update and delete flags side by side: "011" means that only NO_UPDATE and
  // NO_DELETE are set.
  auto read = [&] {
    auto c = s->Execute(rights);
    c->Next();
    return std::to_string(c->Get(0).integer) + std::to_string(c->Get(1).integer) + std::to_string(c->Get(2).integer);
  };
  EXPECT_EQ(read(), "000");
  // No user has been set yet, and the row of NORVA is the one that answers: a session starts out
  // as that user.
  s->Execute("INSERT INTO NORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('NORVA', 0, 1, 1)");
  // The null NO_DELETE comes out as 0 through the NVL, which makes this row read "100". Until
  // SET_USUARIO runs, the row must have no effect on the flags read.
  s->Execute("INSERT INTO NORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('MARIA', 1, 0, NULL)");
  EXPECT_EQ(read(), "011");
  s->Execute("BEGIN NORVA.PKG_NORVA.SET_USUARIO('MARIA'); END;");
  EXPECT_EQ(read(), "100");
}

// One Oracle error text and what the two functions of PKG_ERRO make of it. They part ways on a
// text without a mapping: MENSAGEM_ERRO hands it back unchanged, while MENSAGEM_PKG gives null.
struct MessageCase {
  const char* error;
  const char* mensagemErro;  // PKG_ERRO.MENSAGEM_ERRO
  const char* mensagemPkg;   // PKG_ERRO.MENSAGEM_PKG
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as the raw bytes of its pointers.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.error; }

class PkgErroTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PkgErroTest, MapsOracleTextsToUserTexts) {
  auto s = NewSession();
  const MessageCase& c = GetParam();
  // The same error text goes in through a bind named by a number here and through one named by a
  // word in the next check.
  EXPECT_EQ(One(*s, "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", Value::FromText(c.error)}}), c.mensagemErro);
  EXPECT_EQ(One(*s, "select norva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual", {{"mensagem", Value::FromText(c.error)}}),
            c.mensagemPkg);
}

// Constraint and column names are carried from the error into the user's text. For ORA-20005 the
// code is cut off in front and the ORA-06512 line behind, leaving just the message the package
// raised. ORA-00942 shows that having an ORA code is not enough to be mapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PkgErroTest,
    ::testing::Values(
        MessageCase{"ORA-00001: unique constraint (NORVA.PK_X) violated",
                    "Registro já cadastrado. A chave informada já existe (NORVA.PK_X).",
                    "Registro já cadastrado. A chave informada já existe (NORVA.PK_X)."},
        MessageCase{"ORA-01400: cannot insert NULL into (\"NORVA\".\"T\".\"C\")",
                    "Campo obrigatório não informado: \"NORVA\".\"T\".\"C\".", "Campo obrigatório não informado: \"NORVA\".\"T\".\"C\"."},
        MessageCase{"ORA-02291: integrity constraint (NORVA.FK_A) violated - parent key not found",
                    "Registro relacionado não encontrado (NORVA.FK_A).", "Registro relacionado não encontrado (NORVA.FK_A)."},
        MessageCase{"ORA-02292: integrity constraint (NORVA.FK_A) violated - child record found",
                    "Registro não pode ser excluído: existem registros dependentes (NORVA.FK_A).",
                    "Registro não pode ser excluído: existem registros dependentes (NORVA.FK_A)."},
        MessageCase{"ORA-20005: Manifesto já encerrado\nORA-06512: at line 3", "Manifesto já encerrado", "Manifesto já encerrado"},
        MessageCase{"ORA-00942: table or view does not exist", "ORA-00942: table or view does not exist", "<null>"},
        MessageCase{"Erro qualquer", "Erro qualquer", "<null>"}));

// The number as the user may have typed it, with or without punctuation, and the function's
// answer: "S" for a valid one and "N" for an invalid one.
struct CnpjCase {
  const char* cnpj;
  const char* valid;
};

void PrintTo(const CnpjCase& c, std::ostream* os) { *os << c.cnpj; }

class CnpjTest : public ::testing::TestWithParam<CnpjCase> {};

TEST_P(CnpjTest, ChecksTheDigits) {
  auto s = NewSession();
  // The statement carries a block comment and a quoted lower-case alias, so both must get through
  // along with the call.
  EXPECT_EQ(One(*s, "select /*PRG#4370*/ norva_mat.cnpj(:cnpj) \"valido\" from dual", {{"cnpj", Value::FromText(GetParam().cnpj)}}),
            GetParam().valid)
      << GetParam().cnpj;
}

// For 112223330001 the weighted sum is 102, rest 3, first digit 8; with that digit the sum is 120,
// rest 10, second digit 1. Ending in 82 breaks the second digit and ending in 91 the first.
// Thirteen digits are refused, and letters give "N" rather than an error.
INSTANTIATE_TEST_SUITE_P(Cases, CnpjTest,
                         ::testing::Values(CnpjCase{"11222333000181", "S"}, CnpjCase{"11.222.333/0001-81", "S"},
                                           CnpjCase{"11.222.333/0001-82", "N"}, CnpjCase{"11222333000191", "N"},
                                           CnpjCase{"1122233300018", "N"}, CnpjCase{"", "N"},
                                           CnpjCase{"04.252.011/0001-10", "S"}, CnpjCase{"abc", "N"}));

TEST(NorvaFunctionsTest, SoNumeroKeepsTheDigits) {
  auto s = NewSession();
  EXPECT_EQ(One(*s, "SELECT NORVA.SO_NUMERO('123.456.789-09') FROM DUAL"), "12345678909");
  // With no digit left the result is null, as Oracle makes no difference between an empty text and
  // a null.
  EXPECT_EQ(One(*s, "SELECT NORVA.SO_NUMERO('sem') FROM DUAL"), "<null>");
}

// Over a text column a query gets the digits from SQLite itself: what the call of the value gives.
TEST(NorvaFunctionsTest, SoNumeroOfATextColumnGivesWhatTheCallGives) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_SO_NUMERO (ID NUMBER(3), TEXTO VARCHAR2(200))");
  // Eighty digits are far more than a 64-bit integer holds, so the result has to stay text from
  // end to end to come back whole.
  const std::string nines(80, '9');
  const struct {
    // What goes into the column and into the bind. The cases include characters of more than one
    // byte, where "½" must not count as a 1 and a 2, digits that lie seventy characters apart, and
    // the number 12.5, which loses its separator and becomes "125".
    Value value;
    std::string digits;
  } cases[] = {{Value::FromText("44.555.666/0001-81"), "44555666000181"},
               {Value::FromText("sem dígitos"), "<null>"},
               {Value::FromText("Nº 12 ½ 3"), "123"},
               {Value::FromText(std::string(70, 'a') + "1" + std::string(70, '-') + "23"), "123"},
               {Value::FromText(nines), nines},
               {Value::FromText(std::string(63, '7')), std::string(63, '7')},
               {Value::FromNumber(12.5), "125"},
               {Value::Null(), "<null>"}};
  int id = 0;
  for (const auto& c : cases) {
    // The ID grows by one for each case, so the query below finds exactly the row just inserted.
    std::vector<Bind> row{{"ID", Value::FromInteger(++id)}, {"V", c.value}};
    s->Execute("INSERT INTO NORVA.T_SO_NUMERO (ID, TEXTO) VALUES (:ID, :V)", row);
    // First with the column as the argument, then with the very same value as a bind and no table
    // behind it. Both must give the digits listed for the case.
    EXPECT_EQ(One(*s, "SELECT NORVA.SO_NUMERO(TEXTO) FROM NORVA.T_SO_NUMERO WHERE ID = :ID", {{"ID", Value::FromInteger(id)}}),
              c.digits)
        << id;
    EXPECT_EQ(One(*s, "SELECT NORVA.SO_NUMERO(:V) FROM DUAL", {{"V", c.value}}), c.digits) << id;
  }
  // The function also has to work as a condition. Two rows have no digits: the text "sem dígitos"
  // and the null.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_SO_NUMERO WHERE NORVA.SO_NUMERO(TEXTO) IS NULL"), "2");
}

TEST(NorvaFunctionsTest, CnpjTakesTheAlphanumericFormAndItsCheckDigits) {
  auto s = NewSession();
  // 12ABC34501DE: values 1 2 17 18 19 3 4 5 0 1 20 21, weights 5 4 3 2 9 8 7 6 5 4 3 2, sum 459,
  // rest 8, first digit 3; with it, weights 6 to 2, sum 424, rest 6, second digit 5.
  const struct {
    const char* cnpj;
    // Letters count only as capitals and only in the first twelve places: the lower-case form and
    // a letter as check digit both give "N". Ending in 36 breaks the second check digit and ending
    // in 45 the first. The eleven digits of a CPF are too few.
    const char* valido;
  } cases[] = {
      {"12.ABC.345/01DE-35", "S"}, {"12ABC34501DE35", "S"},     {"12.ABC.345/01DE-36", "N"},
      {"12.ABC.345/01DE-45", "N"}, {"12.abc.345/01de-35", "N"}, {"12.ABC.345/01DE-3A", "N"},
      {"11.222.333/0001-81", "S"}, {"11.222.333/0001-82", "N"}, {"123.456.789-09", "N"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(One(*s, "SELECT NORVA_MAT.CNPJ(:c) FROM DUAL", {{"c", Value::FromText(c.cnpj)}}), c.valido) << c.cnpj;
}

TEST(NorvaFunctionsTest, ChaveAcessoIsMadeOfTheDocumentsFields) {
  auto s = NewSession();
  // Check digits worked apart: modulo 11 of the 43 characters' values (code minus 48), weights 2
  // to 9 from the right.
  const struct {
    // Pasted into the statement as SQL rather than bound, so that TO_DATE is worked out by the
    // session as part of the call.
    const char* args;
    // The first key reads 41, 2607 for the year and month, the 14 characters of the CNPJ, 55, 001,
    // 000004001, 1, 00008001 and the check digit 2. That makes 44 characters: numbers are filled
    // up with zeros to their width and the punctuation of the CNPJ is dropped.
    const char* chave;
  } cases[] = {
      {"41, TO_DATE('15/07/2026', 'DD/MM/YYYY'), '44.555.666/0001-81', 55, 1, 4001, 1, 8001",
       "41260744555666000181550010000040011000080012"},
      {"41, TO_DATE('15/07/2026', 'DD/MM/YYYY'), '12.ABC.345/01DE-35', 58, 1, 104, 1, 4",
       "41260712ABC34501DE35580010000001041000000044"},
      // a CPF emitter fills the field with zeros in front
      {"35, TO_DATE('02/01/2027', 'DD/MM/YYYY'), '123.456.789-09', 57, 12, 7, 4, 12345678",
       "35270100012345678909570120000000074123456784"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(One(*s, std::string("SELECT NORVA_FIS.CHAVE_ACESSO(") + c.args + ") FROM DUAL"), c.chave) << c.args;
  // A missing date makes the whole key null instead of one with a gap in it.
  EXPECT_EQ(One(*s, "SELECT NORVA_FIS.CHAVE_ACESSO(41, NULL, '1', 55, 1, 1, 1, 1) FROM DUAL"), "<null>");
}

TEST(NorvaFunctionsTest, PermissaoEmpresa) {
  auto s = NewSession();
  s->Execute("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um')");
  s->Execute("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Dois')");
  // While the user has no row in USUARIO_EMPRESA, a company that exists is allowed, and company 9,
  // which does not exist, is refused.
  EXPECT_EQ(One(*s, "SELECT NORVA.PERMISSAO_EMPRESA(2) FROM DUAL"), "1");
  EXPECT_EQ(One(*s, "SELECT NORVA.PERMISSAO_EMPRESA(9) FROM DUAL"), "0");
  // The first row for the user turns the list into a restriction: company 1 is now named, so
  // company 2, allowed a moment ago, is refused.
  s->Execute("INSERT INTO NORVA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORVA', 1)");
  EXPECT_EQ(One(*s, "SELECT NORVA.PERMISSAO_EMPRESA(2) FROM DUAL"), "0");
  // With the column as argument the function decides row by row, and of the two companies only
  // number 1 is counted.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA_FIS.EMPRESA WHERE NORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"), "1");
}

// Called row by row with columns for arguments, as lists and views call them.
TEST(NorvaFunctionsTest, ColumnsForArgumentsGiveWhatValuesGive) {
  auto s = NewSession();
  // One column for each argument the functions below take. FORMA is text here, although the test
  // with literals passes a number, and the key must come out the same.
  s->Execute("CREATE TABLE NORVA.T_DOCUMENTO (ID NUMBER(5), UF NUMBER(2), EMISSAO DATE, CNPJ VARCHAR2(20), MODELO NUMBER(2), "
             "SERIE NUMBER(3), NUMERO NUMBER(9), FORMA VARCHAR2(1), CODIGO NUMBER(8), VALOR NUMBER(15,2), SITUACAO VARCHAR2(1), "
             "ERRO VARCHAR2(200))");
  // The issue date has a time of day, which must leave no trace in the key: only its year and
  // month go in.
  s->Execute("INSERT INTO NORVA.T_DOCUMENTO VALUES (1, 41, TO_DATE('15/07/2026 10:30', 'DD/MM/YYYY HH24:MI'), "
             "'44.555.666/0001-81', 55, 1, 4001, '1', 8001, 1.5, 'E', 'ORA-00001: unique constraint (NORVA.PK_X) violated')");
  s->Execute("INSERT INTO NORVA.T_DOCUMENTO VALUES (2, 35, TO_DATE('02/01/2027', 'DD/MM/YYYY'), '123.456.789-09', 57, 12, 7, "
             "'4', 12345678, 120, 'X', 'ORA-20005: Texto do pacote')");
  // Nearly all columns are null in this row, so it shows what each function makes of missing
  // arguments.
  s->Execute("INSERT INTO NORVA.T_DOCUMENTO (ID, UF) VALUES (3, 41)");
  s->Execute("INSERT INTO NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um')");
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES (1, 'Cavalo', 'ABC1D23')");
  const struct {
    // The DECODE case hides a subquery inside the argument: for row 2 it fetches the CNPJ of row
    // 1, so rows 1 and 2 both give 44555666000181.
    const char* expression;
    const char* first;
    const char* second;
    // Row 3 is mostly nulls. CNPJ answers "N" and PERMISSAO_EMPRESA "0" there instead of null, and
    // the two SO_NUMERO calls joined by a slash leave "/", because concatenation treats a null as
    // empty text.
    const char* third;
  } cases[] = {
      {"NORVA_FIS.CHAVE_ACESSO(UF, EMISSAO, CNPJ, MODELO, SERIE, NUMERO, FORMA, CODIGO)",
       "41260744555666000181550010000040011000080012", "35270100012345678909570120000000074123456784", "<null>"},
      {"NORVA.SO_NUMERO(CNPJ) || '/' || NORVA.SO_NUMERO(VALOR)", "44555666000181/15", "12345678909/120", "/"},
      {"NORVA_MAT.CNPJ(CNPJ)", "S", "N", "N"},
      {"NORVA.SO_NUMERO(DECODE(ID, 2, (SELECT MAX(CNPJ) FROM NORVA.T_DOCUMENTO WHERE ID = 1), CNPJ))", "44555666000181",
       "44555666000181", "<null>"},
      {"NORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(SITUACAO)", "Encerrado", "<null>", "<null>"},
      {"NORVA.PKG_ERRO.MENSAGEM_ERRO(ERRO)", "Registro já cadastrado. A chave informada já existe (NORVA.PK_X).",
       "Texto do pacote", "<null>"},
      {"NORVA.PERMISSAO_EMPRESA(ID)", "1", "0", "0"},
      {"NORVA_FRO.DESCRICAO_EQUIPAMENTO(ID)", "Cavalo - ABC1D23", "<null>", "<null>"},
  };
  for (const auto& c : cases) {
    // The row is picked by a bind, so one statement text serves all three rows and only the value
    // of ID changes between the runs.
    const std::string sql = std::string("SELECT ") + c.expression + " FROM NORVA.T_DOCUMENTO WHERE ID = :ID";
    EXPECT_EQ(One(*s, sql, {{"ID", Value::FromInteger(1)}}), c.first) << c.expression;
    EXPECT_EQ(One(*s, sql, {{"ID", Value::FromInteger(2)}}), c.second) << c.expression;
    EXPECT_EQ(One(*s, sql, {{"ID", Value::FromInteger(3)}}), c.third) << c.expression;
  }
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_DOCUMENTO WHERE NORVA.PERMISSAO_EMPRESA(ID) = 1"), "1");
}

// A routine whose body runs a statement that calls routines in turn: each call reads its own
// arguments after the calls within it, and the count of arguments is checked at every call site.
TEST(NorvaFunctionsTest, CallsWithinCallsKeepTheirOwnArguments) {
  // The routine goes into the registry that Routines::Instance hands out, not into one session,
  // and the test does not take it out again. Calls with two and three arguments are accepted
  // below, while one with a single argument raises an error.
  Routines::Instance().Add({"NORVA.TESTE_ANINHADA", true, 2, 3, {}, [](RoutineCall& c) {
                              std::vector<Bind> binds{{"T", Value::FromText(c.Text(1))}};
                              // Runs on the same session while the outer statement is still in
                              // progress, and calls two more routines. The outer arguments 0 and 2
                              // are read only after that, so they would come out wrong if the
                              // inner calls overwrote them.
                              auto cur = c.session.Execute(
                                  "SELECT NORVA.SO_NUMERO(:T) || '-' || NORVA_MAT.CNPJ(:T) FROM DUAL", binds);
                              cur->Next();
                              // An absent third argument adds nothing to the text, as the first
                              // case shows by ending right after the bracket.
                              return Value::FromText(c.Text(0) + "[" + cur->Get(0).text + "]" + c.Text(2));
                            }});
  auto s = NewSession();
  if (!dynamic_cast<SqliteSession*>(s.get())) GTEST_SKIP() << "a routine of the embedded file's own";
  const struct {
    const char* sql;
    // In the second case SO_NUMERO turns 'x1y2' into 12, 'z9' gives [9-N], and the nested call
    // supplies b[3-N] as the third argument. The last case joins "1[2-N]3", "7" and "c[-N]", where
    // 'd' has no digits and so leaves nothing before the dash.
    const char* result;
  } cases[] = {
      {"SELECT NORVA.TESTE_ANINHADA('a', '44.555.666/0001-81') FROM DUAL", "a[44555666000181-S]"},
      {"SELECT NORVA.TESTE_ANINHADA(NORVA.SO_NUMERO('x1y2'), 'z9', NORVA.TESTE_ANINHADA('b', '3')) FROM DUAL",
       "12[9-N]b[3-N]"},
      {"SELECT NORVA.TESTE_ANINHADA(1, 2, 3) || NORVA.SO_NUMERO('a7') || NORVA.TESTE_ANINHADA('c', 'd') FROM DUAL",
       "1[2-N]37c[-N]"},
  };
  for (int round = 0; round < 2; ++round)  // the second with the names found before
    for (const auto& c : cases) EXPECT_EQ(One(*s, c.sql), c.result) << c.sql;
  std::string text;
  // The first call is correct and the second lacks an argument. The error must come all the same,
  // so a valid count at one call site does not vouch for the next.
  EXPECT_EQ(ErrorCode(*s, "SELECT NORVA.TESTE_ANINHADA('a', 'b') || NORVA.TESTE_ANINHADA('a') FROM DUAL", {}, &text),
            6553);
  EXPECT_NE(text.find("PLS-306"), std::string::npos) << text;
}

// The functions the module's lists and documents call with columns: each gives, row by row, what
// it gives called with the same row's values.
TEST(NorvaFunctionsTest, RowByRowCallsGiveWhatCallsOfTheRowsValuesGive) {
  auto s = NewSession();
  // The IDs 1 to 5 do double duty: they pick the row and also serve as title, invoice, coupon or
  // order number for the functions that take ID. Row 4 holds nulls and an amount of less than one
  // cent below zero, so the comparison also covers missing and negative arguments.
  for (const char* sql : {
           "CREATE TABLE NORVA.T_ARGUMENTO (ID NUMBER(5), VALOR NUMBER(15,2), CASAS NUMBER(3), TEXTO VARCHAR2(20), "
           "DATA DATE, BANCO VARCHAR2(5))",
           "INSERT INTO NORVA.T_ARGUMENTO VALUES (1, 1234567.89, 4, '001.234-5', TO_DATE('20/03/2024 08:05:09', "
           "'DD/MM/YYYY HH24:MI:SS'), '104')",
           "INSERT INTO NORVA.T_ARGUMENTO VALUES (2, 1000000, 0, '12', TO_DATE('01/03/2024', 'DD/MM/YYYY'), '33')",
           "INSERT INTO NORVA.T_ARGUMENTO VALUES (3, 21.01, 2, '7489', TO_DATE('15/03/2024', 'DD/MM/YYYY'), '748')",
           "INSERT INTO NORVA.T_ARGUMENTO VALUES (4, -0.005, NULL, NULL, NULL, NULL)",
           "INSERT INTO NORVA.T_ARGUMENTO VALUES (5, 101.5, 10, 'X', TO_DATE('10/03/2024', 'DD/MM/YYYY'), '001')",
           "INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1)",
           "INSERT INTO NORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (7, 1)",
           // titles 1 to 3 of note 7, title 4 of order 9, title 5 of none
           "INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, MULTA, "
           "MORA_DIARIA, LINHA_DIGITAVEL_BOLETO) VALUES (1, TO_DATE('10/03/2024', 'DD/MM/YYYY'), 100, 30, 2, 0.5, NULL)",
           "INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, MULTA, "
           "MORA_DIARIA, LINHA_DIGITAVEL_BOLETO) VALUES (2, TO_DATE('10/03/2024', 'DD/MM/YYYY'), 50.25, 0, NULL, NULL, '23790.1')",
           "INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO, VALOR, LINHA_DIGITAVEL_BOLETO) "
           "VALUES (3, TO_DATE('01/02/2024', 'DD/MM/YYYY'), 10, '34191.9')",
           "INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO, VALOR) "
           "VALUES (4, TO_DATE('01/02/2024', 'DD/MM/YYYY'), 1)",
           "INSERT INTO NORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO) VALUES (5, 7, NULL)",
           "INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 7)",
           "INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (2, 7)",
           "INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (3, 7)",
           "INSERT INTO NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (4, 9)",
           "INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT VALUES (1, 'b-10')",
           "INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT VALUES (1, 'B-2')",
           "INSERT INTO NORVA_FIS.COMPROVANTE_RETENCAO_IVA_TIT VALUES (3, 'A')",
           "INSERT INTO NORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, '05')",
           "INSERT INTO NORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (2, '01')",
           "INSERT INTO NORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO) VALUES (1, 1, 2)",
           "INSERT INTO NORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO) VALUES (2, 1, 1)",
           "INSERT INTO NORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO) VALUES (3, 2, 2)",
           "INSERT INTO NORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM) VALUES (4, 3)",
           "INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, VALOR, PREC_ACRESC_PRE_AUTORIZADO) VALUES (1, 100.1, 12.5)",
           "INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, VALOR) VALUES (2, 80)",
           "INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA VALUES ('NT-TESTE', 1.1, '65', NULL, NULL, "
           "TO_DATE('01/01/2024', 'DD/MM/YYYY'))",
           "INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA VALUES ('NT-TESTE', 1.1, '65', 'H', NULL, "
           "TO_DATE('02/01/2024', 'DD/MM/YYYY'))",
           "INSERT INTO NORVA_PDV.NOTA_TECNICA_VIGENCIA VALUES ('NT-TESTE', 1.1, '65', NULL, 3, "
           "TO_DATE('03/01/2024', 'DD/MM/YYYY'))",
       })
    s->Execute(sql);
  const struct {
    // Called twice for every row, once with the columns named below and once with their values as
    // binds.
    const char* function;
    const char* columns;  // of NORVA.T_ARGUMENTO, by commas
    // VALOR_ATUALIZADO: 100 less 30 received leaves 70; 2 % of that is 1.40, and ten days late at
    // 0.50 a day is 5.00, together 76.4, with the time of day not counted.
    // BUSCA_VALOR_PRE_AUTORIZACAO: 100.1 plus 12.5 % is 112.6125, rounded to 112.61. The
    // certificates come as "B-2, b-10", capitals ahead of small letters, although they were
    // inserted the other way round.
    const char* first;    // of the first row
  } cases[] = {
      {"NORVA.EXTENSO", "VALOR",
       "um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e oitenta e nove centavos"},
      {"NORVA.EXTENSO_ESPANHOL", "VALOR", "UN MILLÓN DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE CON 89/100"},
      {"NORVA_FIN.PARCELA", "ID", "002"},
      {"NORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", "BANCO, TEXTO", "0012345"},
      {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", "ID, DATA", "70"},
      {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO", "ID, DATA", "76.4"},
      {"NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", "ID", "30"},
      {"NORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE", "ID", "B-2, b-10"},
      {"NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA", "ID", "34191.9"},
      {"NORVA_PDV.FORMAT_DATE_NFCE", "DATA", "2024-03-20T08:05:09-03:00"},
      {"NORVA_PDV.FORMAT_VALOR_NFCE", "VALOR, CASAS", "1234567.8900"},
      {"NORVA_PDV.RETORNA_FORMA_PGTO_NFCE", "ID", "1"},
      {"NORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", "ID", "112.61"},
      {"NORVA_PDV.DATAVIGENCIANOTATECNICA", "'NT-TESTE', ID, '65', 1.10, CASAS", "2024-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    for (int id = 1; id <= 5; ++id) {
      const std::string where = " FROM NORVA.T_ARGUMENTO WHERE ID = " + std::to_string(id);
      // the row's values, given again as binds
      auto row = s->Execute(std::string("SELECT ") + c.columns + where);
      // An ASSERT and not an EXPECT, because the lines after it read the row and would have
      // nothing to read without one.
      ASSERT_TRUE(row && row->Next()) << c.columns;
      std::vector<Bind> binds;
      std::string values;
      // Builds one bind for each column of the result, not for each comma in the text, so literals
      // among the arguments are bound too. Two columns give the binds A0 and A1 and the argument
      // list ":A0, :A1".
      for (size_t k = 0; k < row->Columns().size(); ++k) {
        binds.push_back({"A" + std::to_string(k), row->Get(k)});
        values += (k ? ", :A" : ":A") + std::to_string(k);
      }
      const std::string byColumns = One(*s, std::string("SELECT ") + c.function + "(" + c.columns + ")" + where);
      // Compares the two ways of calling with each other, so rows 2 to 5 need no results written
      // out by hand.
      EXPECT_EQ(byColumns, One(*s, std::string("SELECT ") + c.function + "(" + values + ") FROM DUAL", binds))
          << c.function << " of row " << id;
      // Two calls that agree could both be wrong, so the first row is also held against a text
      // worked out in advance.
      if (id == 1) EXPECT_EQ(byColumns, c.first) << c.function;
    }
  }
}

// A key function of no arguments draws its sequence once for every row, also inside one statement.
TEST(NorvaFunctionsTest, AKeyFunctionDrawsANewKeyForEveryRow) {
  auto s = NewSession();
  s->Execute("CREATE TABLE NORVA.T_TERMINAL (ID NUMBER(5))");
  s->Execute("CREATE TABLE NORVA.T_LOG_TERMINAL (ID_LOG NUMBER(10), ID NUMBER(5))");
  for (int id = 1; id <= 3; ++id) s->Execute("INSERT INTO NORVA.T_TERMINAL (ID) VALUES (" + std::to_string(id) + ")");
  // One statement inserts three rows. If the function were taken as constant and run once, the
  // three would share a key and the count below would be 1.
  s->Execute("INSERT INTO NORVA.T_LOG_TERMINAL (ID_LOG, ID) SELECT NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO, ID FROM NORVA.T_TERMINAL");
  EXPECT_EQ(One(*s, "SELECT COUNT(DISTINCT ID_LOG) FROM NORVA.T_LOG_TERMINAL"), "3");
  // The same inside a subquery with no insert: the keys have to differ although nothing is stored.
  EXPECT_EQ(One(*s, "SELECT COUNT(DISTINCT K) FROM (SELECT NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO K FROM NORVA.T_TERMINAL)"), "3");
  const std::string next = One(*s, "SELECT NORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO FROM DUAL");
  // A key drawn later must be greater than the stored ones, so no row may reach it. A count above
  // 0 would mean that a key had been handed out again or out of order.
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA.T_LOG_TERMINAL WHERE ID_LOG >= " + next), "0") << next;
}

TEST(NorvaFunctionsTest, SetNlsParametersGivesBrazilianConversions) {
  auto s = NewSession();
  // Starts from formats that are not the Brazilian ones, and the next check proves that they took
  // hold. Otherwise the last check could pass without SET_NLS_PARAMETERS having done anything.
  s->Execute("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD' NLS_NUMERIC_CHARACTERS = '.,'");
  EXPECT_EQ(One(*s, "SELECT TO_CHAR(1.5) FROM DUAL"), "1.5");
  s->Execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
  // Both conversions go without a format, so they show the session's settings. The date can be
  // written out as a constant only because SYSDATE in these sessions stands at 15 March 2024.
  EXPECT_EQ(One(*s, "SELECT TO_CHAR(1.5) || ' ' || TO_CHAR(TRUNC(SYSDATE)) FROM DUAL"), "1,5 15/03/2024");
}

TEST(PkgInconsistenciaTest, WritesAndForgetsTheSessionsInconsistencies) {
  auto s = NewSession();
  // The block has two spaces after BEGIN, no parentheses on the procedure and no space before END,
  // and has to run written like this.
  s->Execute("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(One(*s, "SELECT COUNT(*) FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
}

TEST(PkgRplTest, ReplicationModeIsASessionFlag) {
  auto s = NewSession();
  s->Execute("BEGIN NORVA.PKG_RPL.ENABLE_REPLICATION_MODE; END;");
  s->Execute("BEGIN NORVA.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
  // As a procedure it has no value to give, so naming it in a query must fail with ORA-00904, the
  // error for an invalid identifier, although the same name runs in a block.
  EXPECT_EQ(ErrorCode(*s, "SELECT NORVA.PKG_RPL.ENABLE_REPLICATION_MODE FROM DUAL"), 904);
}


// The payment link's e-mail: its header fields come out on one line whatever the rows hold.
TEST(PkgPedidoTest, TheLinksMailHasNoLineBreakInItsHeaderFields) {
  auto s = NewSession();
  // The rows form a chain that the procedure follows from order 11: its kind of charge 3 leads to
  // text 5, that text to process 1 with the default sender, and the order's customer 7 gives the
  // recipient. The sender, the recipient and the subject each hold a line break.
  s->Execute("INSERT INTO NORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT)"
             " VALUES (1, 'cobranca@serra.com.br' || CHR(13) || CHR(10) || 'Bcc: x@y.z')");
  s->Execute("INSERT INTO NORVA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)"
             " VALUES (5, 1, 'Pedido' || CHR(10) || 'Bcc: x@y.z', 'Pague em <URL_LINK>' || CHR(10) || 'Pedido <NUMERO_PEDIDO>')");
  s->Execute("INSERT INTO NORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, ID_AUTO_TEXTO_INTEGRACAO) VALUES (3, 5)");
  s->Execute("INSERT INTO NORVA_FIN.CLIENTE (CODIGO_CLIENTE, E_MAIL) VALUES (7, 'a@b.c' || CHR(13) || 'Cc: x@y.z')");
  s->Execute("INSERT INTO NORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA,"
             " URL_LINK, NUMERO_PEDIDO) VALUES (11, 1, 7, 3, 'https://l/1', 901)");
  s->Execute("BEGIN NORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(11); END;");
  // Each break character turns into one space, so the CR and LF in the sender leave two and the
  // single ones elsewhere leave one. A break left in place would end the header field, and the
  // rest would be read as another one.
  EXPECT_EQ(One(*s, "SELECT REMETENTE || '|' || DESTINATARIO || '|' || ASSUNTO FROM NORVA.NOTIFICACAO"),
            "cobranca@serra.com.br  Bcc: x@y.z|a@b.c Cc: x@y.z|Pedido Bcc: x@y.z");
  // The body is not a header field and keeps its line break. Its two placeholders are replaced by
  // the order's link and number.
  EXPECT_EQ(One(*s, "SELECT MENSAGEM FROM NORVA.NOTIFICACAO"), "Pague em https://l/1\nPedido 901");
}


// NORVA_FRO.DESCRICAO_EQUIPAMENTO: the description and the plate of a vehicle, null for no vehicle.
TEST(DescricaoEquipamentoTest, NamesTheVehicleByItsCode) {
  auto s = NewSession();
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES (1, 'CAVALO VOLVO', 'ABC1D23')");
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO) VALUES (2, 'CARRETA')");
  // The code is given as a number, as text, as a number no vehicle has and as a null. Text "1"
  // must find the same vehicle as the number 1, and the last two give null rather than an error.
  struct Case {
    Value code;
    const char* shown;
  } cases[] = {{Value::FromInteger(1), "CAVALO VOLVO - ABC1D23"},
               {Value::FromInteger(2), "CARRETA"},
               {Value::FromText("1"), "CAVALO VOLVO - ABC1D23"},
               {Value::FromInteger(3), "<null>"},
               {Value::Null(), "<null>"}};
  for (const Case& c : cases)
    EXPECT_EQ(One(*s, "SELECT NORVA_FRO.DESCRICAO_EQUIPAMENTO(:C) D FROM DUAL", {{"C", c.code}}), c.shown) << Render(c.code);
}

// A statement calls it once a row: every row gets its own vehicle, and a row the connection
// changed meanwhile is read as it is now, also by the same statement.
TEST(DescricaoEquipamentoTest, EachRowReadsTheVehicleAsItIsAtTheCall) {
  auto s = NewSession();
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES (1, 'CAVALO', 'ABC1D23')");
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO) VALUES (2, 'CARRETA')");
  // Six rows ask for the vehicles 1, 2, 1, 3, null and 2. The repeats are not next to each other,
  // so a result kept from the row before would show up in the wrong place, and the order by K
  // fixes the sequence for the comparison.
  const std::string list =
      "SELECT LISTAGG(NVL(NORVA_FRO.DESCRICAO_EQUIPAMENTO(C), '-'), '|') WITHIN GROUP (ORDER BY K) L FROM ("
      "SELECT 1 K, 1 C FROM DUAL UNION ALL SELECT 2, 2 FROM DUAL UNION ALL SELECT 3, 1 FROM DUAL UNION ALL "
      "SELECT 4, 3 FROM DUAL UNION ALL SELECT 5, NULL FROM DUAL UNION ALL SELECT 6, 2 FROM DUAL)";
  EXPECT_EQ(One(*s, list), "CAVALO - ABC1D23|CARRETA|CAVALO - ABC1D23|-|-|CARRETA");
  // The same statement text is run again after this change and must show the new plate, so nothing
  // read in the first run may be reused.
  s->Execute("UPDATE NORVA_FRO.EQUIPAMENTO SET NUMERO_PLACA = 'XYZ9K87' WHERE CODIGO_EQUIPAMENTO = 1");
  EXPECT_EQ(One(*s, list), "CAVALO - XYZ9K87|CARRETA|CAVALO - XYZ9K87|-|-|CARRETA");
  // a change made while the query's cursor is open shows in the rows read after it
  auto rows = s->Execute(
      "SELECT NORVA_FRO.DESCRICAO_EQUIPAMENTO(C) D FROM (SELECT 1 C FROM DUAL UNION ALL SELECT 1 FROM DUAL)");
  // Only the first of the two rows is fetched here. The update below falls between the two
  // fetches, and the second row must run the function afresh.
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0).text, "CAVALO - XYZ9K87");
  s->Execute("UPDATE NORVA_FRO.EQUIPAMENTO SET NUMERO_PLACA = 'JKL2M34' WHERE CODIGO_EQUIPAMENTO = 1");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0).text, "CAVALO - JKL2M34");
  // Closes the cursor before the next update of the same table.
  rows.reset();
  // vehicle 1 is changed first, and vehicle 2 then reads the changed vehicle 1
  s->Execute("UPDATE NORVA_FRO.EQUIPAMENTO SET DESCRICAO = NORVA_FRO.DESCRICAO_EQUIPAMENTO(1) || '+'");
  EXPECT_EQ(One(*s, "SELECT DESCRICAO FROM NORVA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 2"),
            "CAVALO - JKL2M34+ - JKL2M34+");
}

// A list that outer-joins the vehicle by its code reads the description off the joined row: the
// same texts as the call, also for a vehicle the join leaves out by a condition of its own.
TEST(DescricaoEquipamentoTest, AListJoiningTheVehicleGivesWhatTheCallGives) {
  auto s = NewSession();
  // The test looks at the translated SQL as well as at the results, and the translation needs the
  // names that this kind of session holds.
  auto* sqlite = dynamic_cast<SqliteSession*>(s.get());
  if (!sqlite) GTEST_SKIP() << "the embedded file's own translation";
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES (1, 'CAVALO VOLVO', 'ABC1D23')");
  // An inactive vehicle. A join that asks for active ones leaves it out, yet the function still
  // has to give its description.
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, ATIVO_INATIVO) VALUES (2, 'CARRETA', 'I')");
  // A plate without a description: the text starts with the separator, " - XYZ9K87".
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA) VALUES (4, 'XYZ9K87')");
  // descriptions longer than the cut, with characters of two bytes before and across it
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES "
             "(5, 'CAMINHÃO TRUCK SCANIA P 320 6X2', 'DEF4G56')");
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO) VALUES (6, 'SEMIRREBOQUE GRANELEIRO RANDON 3 EIXOS')");
  s->Execute("INSERT INTO NORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES "
             "(7, 'BITREM ' || RPAD('Ç', 30, 'Ç'), 'GHI7J89')");
  s->Execute("CREATE TABLE NORVA.T_LISTA_VEICULO (ID NUMBER(10), V NUMBER(10))");
  // The list names vehicle 3, which does not exist, holds a null and refers to vehicle 1 twice, so
  // the join meets a missing row and a repeated one.
  for (const char* row : {"1, 1", "2, 2", "3, 3", "4, NULL", "5, 4", "6, 1", "7, 5", "8, 6", "9, 7"})
    s->Execute(std::string("INSERT INTO NORVA.T_LISTA_VEICULO VALUES (") + row + ")");
  // The cut is at 30 characters, not bytes. The CAMINHÃO text has 31 and loses its last one, and
  // "BITREM " takes seven places, which leaves room for 23 of the thirty Ç.
  const std::string list = "SELECT LISTAGG(NVL(SUBSTR(NORVA_FRO.DESCRICAO_EQUIPAMENTO(L.V), 1, 30), '-'), '|') "
                           "WITHIN GROUP (ORDER BY L.ID) D FROM NORVA.T_LISTA_VEICULO L";
  const std::string shown = "CAVALO VOLVO - ABC1D23|CARRETA|-|-| - XYZ9K87|CAVALO VOLVO - ABC1D23|"
                            "CAMINHÃO TRUCK SCANIA P 320 6X|SEMIRREBOQUE GRANELEIRO RANDON|BITREM " +
                            std::string("ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ");
  const std::string joined = list + ", NORVA_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO(+) = L.V";
  // The second outer-join condition leaves vehicle 2 without a joined row although it exists. Its
  // description can then not be read off the join, so this list must give the same texts by
  // another way.
  const std::string active = joined + " AND E.ATIVO_INATIVO(+) = 'A'";
  EXPECT_EQ(One(*s, list), shown);
  EXPECT_EQ(One(*s, joined), shown);
  EXPECT_EQ(One(*s, active), shown);
  // Translates a statement without running it, using the session's own names. ORA_CALL in the
  // result shows that the function is still called.
  auto sql = [&](const std::string& text) { return Translate(SignificantTokens(text), sqlite->Names()).sql; };
  // With the code as the only join condition the joined row is the vehicle itself, so the call
  // must be gone from the SQL.
  EXPECT_EQ(sql(joined).find("ORA_CALL"), std::string::npos) << sql(joined);
  // Here the call must remain: for vehicle 2 the joined row is empty, and reading it would give
  // null in place of "CARRETA".
  EXPECT_NE(sql(active).find("ORA_CALL"), std::string::npos) << sql(active);
  // other cuts of the joined description, and the whole of it, give what the call gives
  for (const char* cut : {"SUBSTR(X, 1, 9)", "SUBSTR(X, 1, 40)", "SUBSTR(X, 2, 30)", "SUBSTR(X, 1, :N)", "SUBSTR(X, 1)", "X"}) {
    std::string expression = cut;
    // X stands for the call. It is the first X in each pattern, since SUBSTR has none, so
    // replacing the first match is enough.
    expression.replace(expression.find('X'), 1, "NORVA_FRO.DESCRICAO_EQUIPAMENTO(L.V)");
    const std::string called = "SELECT LISTAGG(NVL(" + expression + ", '-'), '|') WITHIN GROUP (ORDER BY L.ID) D "
                               "FROM NORVA.T_LISTA_VEICULO L";
    std::vector<Bind> n;
    // Only one of the patterns has the bind, and it is passed for that one alone.
    if (expression.find(":N") != std::string::npos) n.push_back({"N", Value::FromInteger(30)});
    // The list without the join serves as the reference, so the cuts need no texts of their own.
    EXPECT_EQ(One(*s, called + ", NORVA_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO(+) = L.V", n), One(*s, called, n))
        << cut;
  }
  // a statement that writes calls the function
  EXPECT_NE(sql("INSERT INTO NORVA.T_LISTA_VEICULO (ID) SELECT NORVA_FRO.DESCRICAO_EQUIPAMENTO(L.V) FROM "
                "NORVA.T_LISTA_VEICULO L, NORVA_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO(+) = L.V")
                .find("ORA_CALL"),
            std::string::npos);
  // a change made while the list's cursor is open shows in the rows read after it
  auto rows = s->Execute("SELECT NORVA_FRO.DESCRICAO_EQUIPAMENTO(L.V) D FROM NORVA.T_LISTA_VEICULO L, NORVA_FRO.EQUIPAMENTO E "
                         "WHERE E.CODIGO_EQUIPAMENTO(+) = L.V AND L.V = 1");
  // Two rows of the list refer to vehicle 1, IDs 1 and 6. One is fetched before the plate is
  // removed and the other after it, so the vehicle must be read again for the second fetch.
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0).text, "CAVALO VOLVO - ABC1D23");
  s->Execute("UPDATE NORVA_FRO.EQUIPAMENTO SET NUMERO_PLACA = NULL WHERE CODIGO_EQUIPAMENTO = 1");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Get(0).text, "CAVALO VOLVO");
}

// Item taxes and invoice totals worked out by hand:
// invoice 1 (normal regime)
//   item 1, CST 10: 1000.00 + freight 50.00 = 1050.00; IPI 10 % = 105.00; ICMS 12 % = 126.00;
//     ST base (1050.00 + 105.00) x 1.40 = 1617.00, 18 % = 291.06 less 126.00 = 165.06;
//     FCP-ST 2 % of 1617.00 = 32.34; PIS 1.65 % of 1050.00 - 126.00 = 924.00: 15.246 -> 15.25;
//     COFINS 7.6 % of 924.00: 70.224 -> 70.22
//   item 2, CST 20: 600.00 - discount 10.00 = 590.00, base reduced 33.33 %: 393.353 -> 393.35;
//     ICMS 18 %: 70.803 -> 70.80; FCP 2 %: 7.867 -> 7.87; PIS 100 x 0.1234 = 12.34,
//     COFINS 100 x 0.5678 = 56.78
//   item 3, CST 40 with a relief of 36.00
//   total 1900.00 - 10.00 - 36.00 + 165.06 + 32.34 + 50.00 + 105.00 = 2206.40
// invoice 2 (Simples Nacional)
//   item 1, CSOSN 101: 200.00, credit 2.56 % = 5.12
//   item 2, CSOSN 201: 100.00, ST base x 1.50 = 150.00, 18 % = 27.00 less the own 12 % 12.00 = 15.00,
//     credit 2.56
//   item 3, CSOSN 900: 50.00, ICMS 12 % = 6.00
//   total 350.00 + 15.00 = 365.00
TEST(PkgGeracaoNfeTest, GerarNfeWorksTheItemsTaxesOutAndSumsThemIntoTheInvoice) {
  auto s = NewSession();
  // The 999 amounts are there to be replaced: the invoice's base and total must be written from
  // the items, not added to what the row already holds.
  s->Execute("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SEQUENCIAL_NOTA, ORIGEM, VALOR_BASE_ICMS, VALOR_TOTAL) "
             "VALUES (1, 77, 'F', 999, 999)");
  s->Execute("INSERT INTO NORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SEQUENCIAL_NOTA, ORIGEM) VALUES (2, 78, 'F')");
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, VALOR_FRETE, "
             "CST_ICMS, ALIQUOTA_ICMS, ALIQUOTA_IPI, MARGEM_VALOR_AGREGADO_ST, ALIQUOTA_ICMS_ST, ALIQUOTA_FCP_ST, "
             "ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (11, 1, 1, 1000, 50, '010', 12, 10, 40, 18, 2, 1.65, 7.6)");
  // PIS and COFINS are charged by quantity here, 100 units at an amount per unit, while item 1 has
  // them as percentages.
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, VALOR_DESCONTO, "
             "CST_ICMS, REDUCAO_BASE_ICMS, ALIQUOTA_ICMS, ALIQUOTA_FCP, QUANTIDADE_BC_PIS, VALOR_UNIDADE_PIS, "
             "QUANTIDADE_BC_COFINS, VALOR_UNIDADE_COFINS) VALUES (12, 1, 2, 600, 10, '020', 33.33, 18, 2, 100, 0.1234, "
             "100, 0.5678)");
  // There is no rate on this item, so no tax of its own may be worked out. Its relief of 36.00
  // still has to reach the invoice's total.
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, CST_ICMS, "
             "VALOR_ICMS_DESONERADO, MOTIVO_DESONERACAO) VALUES (13, 1, 3, 300, '040', 36, 9)");
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, CSOSN, "
             "ALIQUOTA_CREDITO_SN) VALUES (21, 2, 1, 200, '101', 2.56)");
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, CSOSN, "
             "ALIQUOTA_ICMS, MARGEM_VALOR_AGREGADO_ST, ALIQUOTA_ICMS_ST, ALIQUOTA_CREDITO_SN) "
             "VALUES (22, 2, 2, 100, '201', 12, 50, 18, 2.56)");
  s->Execute("INSERT INTO NORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, VALOR_TOTAL, CSOSN, "
             "ALIQUOTA_ICMS) VALUES (23, 2, 3, 50, '900', 12)");
  // The invoices are named by SEQUENCIAL_NOTA and ORIGEM, 77 and 78, not by their IDs 1 and 2.
  // Both run in one block, so the sums of the first must not carry over into the second.
  s->Execute("BEGIN NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(77, 'F', 1); NORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(78, 'F', 1); END;");
  auto item = [&](int id, const char* columns) {
    return One(*s, std::string("SELECT ") + columns + " FROM NORVA_NFE.ITEM_NOTA WHERE ID_ITEM_NOTA = " + std::to_string(id));
  };
  // Fifteen fields with fourteen slashes between them. A null leaves nothing between its slashes,
  // which keeps a tax that was not worked out apart from one of 0.
  const char* impostos =
      "BASE_IPI || '/' || VALOR_IPI || '/' || BASE_ICMS || '/' || VALOR_ICMS || '/' || BASE_FCP || '/' || VALOR_FCP || '/' "
      "|| BASE_ICMS_ST || '/' || VALOR_ICMS_ST || '/' || BASE_FCP_ST || '/' || VALOR_FCP_ST || '/' || VALOR_CREDITO_SN "
      "|| '/' || BASE_PIS || '/' || VALOR_PIS || '/' || BASE_COFINS || '/' || VALOR_COFINS";
  // The numbers below turn into text by concatenation, which uses the session's decimal separator,
  // and the expected texts are written with a point.
  s->Execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'");
  EXPECT_EQ(item(11, impostos), "1050/105/1050/126///1617/165.06/1617/32.34//924/15.25/924/70.22");
  // PIS and COFINS by quantity fill only the amounts, and the two percentage bases stay null.
  EXPECT_EQ(item(12, impostos), "//393.35/70.8/393.35/7.87///////12.34//56.78");
  EXPECT_EQ(item(13, impostos), "//////////////");
  EXPECT_EQ(item(21, impostos), "//////////5.12////");
  // The item's own ICMS of 12.00 is taken off in working out the 15.00, but it is not stored: the
  // base and value of ICMS stay null.
  EXPECT_EQ(item(22, impostos), "//////150/15///2.56////");
  EXPECT_EQ(item(23, impostos), "//50/6///////////");
  const char* totais =
      "VALOR_BASE_ICMS || '/' || VALOR_ICMS || '/' || VALOR_ICMS_DESONERADO || '/' || VALOR_FCP || '/' || "
      "VALOR_BASE_ICMS_ST || '/' || VALOR_ICMS_ST || '/' || VALOR_FCP_ST || '/' || VALOR_PRODUTOS || '/' || "
      "VALOR_FRETE || '/' || VALOR_DESCONTO || '/' || VALOR_IPI || '/' || VALOR_PIS || '/' || VALOR_COFINS || '/' || "
      "VALOR_TOTAL";
  // The base is 1050.00 + 393.35 = 1443.35, ICMS 126.00 + 70.80 = 196.80, PIS 15.25 + 12.34 =
  // 27.59 and COFINS 70.22 + 56.78 = 127.00. The sums take the amounts as rounded for each item.
  EXPECT_EQ(One(*s, std::string("SELECT ") + totais + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1"),
            "1443.35/196.8/36/7.87/1617/165.06/32.34/1900/50/10/105/27.59/127/2206.4");
  // Fields that no item fills come out as 0 on the invoice, whereas they are null on the items.
  // ICMS is the 6.00 of the last item alone, and the total is the products' 350.00 plus the 15.00
  // of ST, without the credits.
  EXPECT_EQ(One(*s, std::string("SELECT ") + totais + " FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 2"),
            "50/6/0/0/150/15/0/350/0/0/0/0/0/365");
}

}  // namespace
}  // namespace oracle::test
