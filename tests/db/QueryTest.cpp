// Queries: statements and parameters, fields built from the result's columns.
#include "DbFixture.h"

namespace {

using QueryTest = DbTest;

// The seven fields must come in the order of the table's columns, since "select *" names none.
// Each type is taken from the column as declared, not from the rows.
TEST_F(QueryTest, FieldsFollowTheResultColumnsAndTheirDeclaredTypes) {
  TQuery* q = NewQuery("select * from norva.db_teste order by id");
  q->Open();
  ASSERT_EQ(q->FieldCount(), 7);
  const char* names[] = {"ID", "NOME", "VALOR", "PESO", "DATA", "OBS", "FOTO"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(q->Fields(i)->FieldName(), names[i]);
  // Either number type passes, so a change in how an integer key column is mapped does not break
  // this test.
  EXPECT_TRUE(q->FieldByName("ID")->DataType() == ftInteger || q->FieldByName("ID")->DataType() == ftFloat);
  EXPECT_EQ(q->FieldByName("NOME")->DataType(), ftString);
  EXPECT_EQ(q->FieldByName("NOME")->Size(), 60);
  EXPECT_EQ(q->FieldByName("VALOR")->DataType(), ftBCD);
  EXPECT_EQ(q->FieldByName("VALOR")->ClassName(), "TBCDField");
  EXPECT_EQ(q->FieldByName("PESO")->DataType(), ftFloat);
  EXPECT_EQ(q->FieldByName("DATA")->DataType(), ftDateTime);
  EXPECT_EQ(q->FieldByName("OBS")->DataType(), ftMemo);
  EXPECT_EQ(q->FieldByName("FOTO")->DataType(), ftBlob);
  // The lookup ignores letter case, and Index counts from 0, so the second column answers 1.
  EXPECT_EQ(q->FieldByName("nome")->Index(), 1);
  EXPECT_EQ(q->RecordCount(), 3);
}

// The field keeps the alias's own letters in FieldName, while FieldByName finds it by "Data" and
// by "DATA" alike. Comparing the pointers shows that both lookups give the same field object.
TEST_F(QueryTest, QuotedMixedCaseAliasIsFoundByName) {
  TQuery* q = NewQuery("SELECT SYSDATE \"Data\", 1 \"Valor Total\" FROM DUAL");
  q->Open();
  EXPECT_EQ(q->Fields(0)->FieldName(), "Data");
  EXPECT_EQ(q->FieldByName("Data"), q->Fields(0));
  EXPECT_EQ(q->FieldByName("DATA"), q->Fields(0));
  EXPECT_EQ(q->FieldByName("Valor Total")->AsInteger(), 1);
  // A TDateTime counts days, and day 40000 falls in July 2009, so any present clock passes.
  EXPECT_GT(q->FieldByName("Data")->AsDateTime(), 40000.0);
}

// Columns of the same name, in any letter case, get the fields NAME, NAME_1, NAME_2 ... in order;
// a name that is taken already by another column is skipped.
TEST_F(QueryTest, RepeatedColumnNamesGetNumberedFields) {
  // The second column clashes with ID and becomes id_1, in its own letters. That takes the name of
  // the third column, which becomes ID_1_1, and the fourth skips ID_1 and gets ID_2.
  TQuery* q = NewQuery("SELECT 1 ID, 2 \"id\", 3 ID_1, 4 ID, 5 NOME FROM DUAL");
  q->Open();
  ASSERT_EQ(q->FieldCount(), 5);
  const char* names[] = {"ID", "id_1", "ID_1_1", "ID_2", "NOME"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(q->Fields(i)->FieldName(), names[i]);
    // The constants are the column positions, so a field bound to the wrong column shows here even
    // if its name is right.
    EXPECT_EQ(q->Fields(i)->AsInteger(), i + 1) << names[i];
  }
  q->Close();
  q->Open();
  EXPECT_EQ(q->FieldByName("ID_2")->AsInteger(), 4) << "opened again, the same fields";
}

// Long names the same but for the letter case of their middle or of their ends are the same name;
// names alike at both ends but not between are not.
TEST_F(QueryTest, LongRepeatedColumnNamesAreToldApartByAllTheirLetters) {
  // Columns 1, 2 and 4 are one name in different letters and get no suffix, _1 and _2. Column 3
  // differs only by XX in the middle and keeps its name. Column 5 is spelled as the name column 2
  // was given, so it gets a further _1.
  TQuery* q = NewQuery(
      "SELECT 1 VALOR_TOTAL_DA_NOTA, 2 \"Valor_Total_Da_Nota\", 3 VALOR_TOTAL_XX_NOTA, 4 \"valor_totAL_DA_NOTA\", "
      "5 VALOR_TOTAL_DA_NOTA_1 FROM DUAL");
  q->Open();
  ASSERT_EQ(q->FieldCount(), 5);
  const char* names[] = {"VALOR_TOTAL_DA_NOTA", "Valor_Total_Da_Nota_1", "VALOR_TOTAL_XX_NOTA",
                         "valor_totAL_DA_NOTA_2", "VALOR_TOTAL_DA_NOTA_1_1"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(q->Fields(i)->FieldName(), names[i]);
    EXPECT_EQ(q->Fields(i)->AsInteger(), i + 1) << names[i];
  }
}

TEST_F(QueryTest, MissingFieldNamesItself) {
  TQuery* q = NewQuery("select id from norva.db_teste");
  q->SetName("MainTable");
  q->Open();
  // FindField answers null for a name that is not there, whereas FieldByName throws.
  EXPECT_EQ(q->FindField("NADA"), nullptr);
  try {
    q->FieldByName("NADA");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("Field 'NADA' not found"), std::string::npos) << e.Message();
  }
}

TEST_F(QueryTest, ConstantColumnsTakeTheirTypeFromTheirValues) {
  // The condition is false for all rows, so the constant columns must open without one value to
  // look at.
  TQuery* q = NewQuery("select 0 SELECAO, 'MDF' ESPECIE, id from norva.db_teste where 1 = 0");
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  TQuery* r = NewQuery("select 0 SELECAO, 'MDF' ESPECIE, id from norva.db_teste order by id");
  // With cached updates Post keeps the new value in the dataset, so a constant column, which has
  // no table column to write to, can still be edited.
  r->SetCachedUpdates(true);
  r->Open();
  EXPECT_EQ(r->FieldByName("ESPECIE")->AsString(), "MDF");
  EXPECT_EQ(r->FieldByName("SELECAO")->AsInteger(), 0);
  r->Edit();
  r->FieldByName("SELECAO")->SetAsInteger(1);
  r->Post();
  EXPECT_EQ(r->FieldByName("SELECAO")->AsInteger(), 1);
}

TEST_F(QueryTest, ARepeatedParameterTakesOneValue) {
  // Both uses of :ID share one value. With 2 the first test fails and one row matches; with 0 the
  // first test holds for all three rows.
  TQuery* q = NewQuery("select nome from norva.db_teste where (:ID = 0 or id = :ID) order by id");
  ASSERT_EQ(q->ParamCount(), 1);
  q->ParamByName("id")->SetAsInteger(2);
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Bruno");
  // The query is closed before the value changes, so that the next Open runs the statement with
  // it.
  q->Close();
  q->ParamByName("ID")->SetAsInteger(0);
  q->Open();
  EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(QueryTest, DoubleColonSurvivesAsAColon) {
  TQuery* q = NewQuery("select 'a::b' LIT, '12' || '::' || '30' HORA from dual");
  EXPECT_EQ(q->ParamCount(), 0);
  q->Open();
  EXPECT_EQ(q->FieldByName("LIT")->AsString(), "a::b");  // inside a literal nothing changes
  // Inside a comment "::" stays as written too. Text ends in CR LF because the list closes its
  // line when it joins.
  TQuery* t = NewQuery("select 1 X from dual /* where a = ::ID */");
  EXPECT_EQ(t->ParamCount(), 0);
  EXPECT_EQ(t->Text(), "select 1 X from dual /* where a = ::ID */\r\n");
  // Outside literals and comments "::B" becomes ":B" in the text and makes no parameter. The
  // statement is only inspected, not opened.
  TQuery* u = NewQuery("select 1 X from dual where 'a:b' = 'a' || ::B");
  EXPECT_EQ(u->ParamCount(), 0);
  EXPECT_NE(u->Text().find("'a' || :B"), std::string::npos);
}

TEST_F(QueryTest, EditingTheSqlClosesTheQueryAndKeepsValuesOfKeptParameters) {
  TQuery* q = NewQuery("select nome from norva.db_teste\nwhere id = :id");
  q->ParamByName("ID")->SetAsInteger(3);
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "Carla");
  // The lines are now 0 select, 1 where, 2 the comment and 3 the ORDER BY. Changing them closes
  // the query, but :id is still in the text and keeps its 3.
  q->SQL().Add("/* Clausula ORDER BY */");
  q->SQL().Add("ORDER BY \"NOME\"");
  EXPECT_FALSE(q->Active());
  ASSERT_EQ(q->ParamCount(), 1);
  EXPECT_EQ(q->ParamByName("id")->AsInteger(), 3);
  int marker = q->SQL().IndexOf("/* Clausula ORDER BY */");
  ASSERT_EQ(marker, 2);
  q->SQL().Delete(3);
  q->SQL().Delete(2);
  // The new line pushes "where id = :id" down to index 2, which the next Delete removes. With it
  // goes the parameter id, so minimo is the one left.
  q->SQL().Insert(1, "where 1 = 1 and");
  q->SQL().Delete(2);
  q->SQL().Add("id > :minimo");
  EXPECT_EQ(q->ParamCount(), 1);
  q->ParamByName("minimo")->SetAsInteger(1);
  q->Open();
  EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(QueryTest, ExecSqlReportsRowsAffected) {
  TQuery* q = NewQuery("update norva.db_teste set peso = :peso where id > :id");
  q->ParamByName("peso")->SetAsFloat(2.5);
  q->ParamByName("id")->SetAsInteger(1);
  q->ExecSQL();
  // Rows 2 and 3 pass "id > 1"; row 1 does not.
  EXPECT_EQ(q->RowsAffected(), 2);
  EXPECT_EQ(CountOther("peso = 2.5"), 2);
}

TEST_F(QueryTest, AnonymousBlockOutParameter) {
  TQuery* q = NewQuery("BEGIN :R := 40 + :A; END;");
  // An output parameter has no value to take a type from, so its direction and type are set before
  // ExecSQL. The block then returns 40 + 2.
  q->ParamByName("R")->SetParamType(ptOutput);
  q->ParamByName("R")->SetDataType(ftInteger);
  q->ParamByName("A")->SetAsInteger(2);
  q->ExecSQL();
  EXPECT_EQ(q->ParamByName("R")->AsInteger(), 42);
}

TEST_F(QueryTest, RefreshSeesNewRowsAndStaysOnTheRecordNumber) {
  TQuery* q = NewQuery("select id from norva.db_teste order by id");
  q->Open();
  q->Next();
  // The new id sorts last, so record number 2 is still id 2 after Refresh.
  ExecOther("insert into norva.db_teste (id, nome) values (4, 'Davi')");
  q->Refresh();
  EXPECT_EQ(q->RecordCount(), 4);
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
}

TEST_F(QueryTest, FieldsKeepTheirObjectsAcrossReopen) {
  TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
  q->Open();
  TField* nome = q->FieldByName("NOME");
  nome->SetDisplayLabel("Nome");
  q->Close();
  // A closed query lists none of the fields it built itself, yet the next Open gives back the same
  // object, so a pointer such as nome stays good across Close and Open.
  EXPECT_EQ(q->FieldCount(), 0);
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME"), nome);
  EXPECT_EQ(nome->AsString(), "Ana");
}

TEST_F(QueryTest, PersistentFieldsBindToTheirColumns) {
  auto* nome = new TStringField(owner_.get());
  nome->SetFieldName("NOME");
  nome->SetDisplayLabel("Nome do cliente");
  TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
  // A field attached by hand counts while the query is still closed. Open binds it to its column
  // by name and adds a field for ID, which makes two.
  nome->SetDataSet(q);
  EXPECT_EQ(q->FieldCount(), 1);
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME"), nome);
  EXPECT_EQ(nome->AsString(), "Ana");
  EXPECT_EQ(q->FieldCount(), 2);
  q->Close();
  auto* missing = new TStringField(owner_.get());
  missing->SetFieldName("NAO_HA");
  missing->SetDataSet(q);
  // A field attached by hand whose column is not in the result makes Open throw, and the query
  // must be left closed.
  EXPECT_THROW(q->Open(), EDatabaseError);
  EXPECT_FALSE(q->Active());
}

}  // namespace
