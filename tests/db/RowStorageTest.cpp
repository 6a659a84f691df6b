// How a dataset keeps its rows: every value packed in the bytes it needs and read back as stored,
// rows of any size (offsets of one, two or four bytes), changed rows packed again with the row as
// read kept for OldValue and reverts, calculated values beside the packed row, and storage filled
// again when the dataset is opened again.
#include <cstdint>
#include <limits>

#include "DbFixture.h"

namespace {

// Fixture whose table has a column for each kind of value a row packs. Tests write rows with
// Insert, directly through the session, and then read them through a query of their own or through
// Cached, which opens at once; rows must therefore be inserted before Cached is called.
class RowStorageTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // NUMBER(19) has room for both ends of int64, which have 19 digits. PESO has no declared
    // scale, so it takes decimals of any length, while VALOR holds two.
    Exec("CREATE TABLE NORVA.DB_PACK (ID NUMBER(10) NOT NULL, INTEIRO NUMBER(19), TEXTO CLOB, PESO NUMBER, "
         "VALOR NUMBER(15,2), DATA DATE, FOTO BLOB, CONSTRAINT PK_DB_PACK PRIMARY KEY (ID))");
  }
  // The statement names no columns, so the order of its values must follow the CREATE TABLE.
  // Callers pass ready values, which lets them choose a null or the type of each bind.
  void Insert(int id, const oracle::Value& inteiro, const std::string& texto, const oracle::Value& peso,
              const oracle::Value& valor, const oracle::Value& data, const oracle::Value& foto) {
    // The binds are listed in the order their names stand in the statement.
    std::vector<oracle::Bind> binds{{"ID", oracle::Value::FromInteger(id)}, {"I", inteiro},
                                    {"T", oracle::Value::FromText(texto)},  {"P", peso},
                                    {"V", valor},                           {"D", data},
                                    {"F", foto}};
    session_->Execute("INSERT INTO NORVA.DB_PACK VALUES (:ID, :I, :T, :P, :V, :D, :F)", binds);
  }
  TQuery* Cached() {
    auto* upd = new TUpdateSQL(owner_.get());
    // The statement writes texto and inteiro alone; edits of other columns would not reach the
    // table. :OLD_ID finds the row by its key as it was read.
    upd->ModifySQL().SetText("update norva.db_pack set texto = :TEXTO, inteiro = :INTEIRO where id = :OLD_ID");
    TQuery* q = NewQuery("select id, inteiro, texto, peso, valor, data, foto from norva.db_pack order by id");
    q->SetCachedUpdates(true);
    q->SetUpdateObject(upd);
    q->Open();
    return q;
  }
};

// Every tenth character is "ç", two bytes in UTF-8, so the size in bytes differs from the length:
// Long(300) is 300 characters and 330 bytes. A mix-up of the two counts would cut or stretch the
// text.
std::string Long(size_t chars) {
  std::string s;
  for (size_t i = 0; i < chars; ++i) s += (i % 10 == 9) ? "ç" : std::string(1, static_cast<char>('a' + i % 26));
  return s;
}

TEST_F(RowStorageTest, ValuesOfEveryKindAndSizeReadBackAsStored) {
  struct Row {
    int64_t inteiro;
    std::string texto;
    const char* peso;   // exact decimal text, "" for null
    const char* valor;  // money as shown by AsString
    double data;        // 0: null
    std::string foto;
  };
  const int64_t min = std::numeric_limits<int64_t>::min(), max = std::numeric_limits<int64_t>::max();
  // The integers stand on both sides of the limits of one signed byte (127 and 128, -128 and
  // -129), at the top of two bytes, past four bytes and at both ends of int64. Texts and blobs run
  // from nothing to 70000, and the blob of zeros shows that a zero byte does not end a value.
  const Row rows[] = {
      {0, "a", "0.1", "0", 45000.5, "\x01"},
      {-1, "", "", "", 0, ""},
      {127, Long(254), "-12.34", "1234,5", 1.25, std::string(300, '\xff')},
      {128, Long(300), "1e-7", "-0,01", 45123.75, ""},
      {-128, "x", "123456789.123456789", "99999999999,99", -1.5, ""},
      {-129, Long(70000), "3", "1", 2, std::string(70000, '\0')},
      {32767, "b", "2.5", "2,5", 3, ""},
      {int64_t{1} << 40, "c", "", "", 0, ""},
      {min, "d", "7", "7", 4, ""},
      {max, Long(3), "8", "8", 5, ""},
  };
  // Ids follow the order of the array from 1, so "order by id" brings the rows back in step with
  // the loop below.
  int id = 0;
  for (const Row& r : rows)
    Insert(++id, oracle::Value::FromInteger(r.inteiro), r.texto,
           *r.peso ? oracle::Value::FromDecimal(r.peso) : oracle::Value::Null(),
           *r.valor ? oracle::Value::FromText(r.valor) : oracle::Value::Null(),
           r.data ? oracle::Value::FromDate(r.data) : oracle::Value::Null(),
           r.foto.empty() ? oracle::Value::Null() : oracle::Value::FromBlob(r.foto));
  TQuery* q = NewQuery("select id, inteiro, texto, peso, valor, data, foto from norva.db_pack order by id");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 10);
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + q->FieldByName("ID")->AsString());
    EXPECT_EQ(q->FieldByName("INTEIRO")->AsLargeInt(), r.inteiro);
    EXPECT_EQ(q->FieldByName("TEXTO")->AsString(), r.texto);
    // Oracle stores an empty string as null, so the row with the empty text must read as null and
    // as "".
    EXPECT_EQ(q->FieldByName("TEXTO")->IsNull(), r.texto.empty());
    if (*r.peso) {
      // Both sides turn the same decimal text into a double, so plain equality holds. The texts
      // are compared as well, since 0.1 or 1e-7 has no exact double.
      EXPECT_EQ(q->FieldByName("PESO")->AsFloat(), oracle::Value::FromDecimal(r.peso).number);
      // the exact decimal, kept or made from the double when asked
      std::string held;
      EXPECT_EQ(db::detail::NumberText(q->FieldByName("PESO")->Cell(), held), oracle::Value::FromDecimal(r.peso).text);
      EXPECT_EQ(q->FieldByName("PESO")->Cell().ToValue().text, oracle::Value::FromDecimal(r.peso).text);
    } else
      EXPECT_TRUE(q->FieldByName("PESO")->IsNull());
    // A null reads as "", which is also how the array writes it, so one check serves all rows. The
    // decimal sign is a comma and no zeros are added: 1234,5 stays as it is.
    EXPECT_EQ(q->FieldByName("VALOR")->AsString(), r.valor);
    if (r.data)
      EXPECT_EQ(q->FieldByName("DATA")->AsDateTime(), r.data);
    else
      EXPECT_TRUE(q->FieldByName("DATA")->IsNull());
    EXPECT_EQ(q->FieldByName("FOTO")->AsBytes(), r.foto);
    q->Next();
  }
  EXPECT_TRUE(q->Eof());
  // the same values through the grid's reads by record number
  EXPECT_EQ(q->FieldByName("TEXTO")->AsStringAt(6), Long(70000));
  EXPECT_EQ(q->FieldByName("INTEIRO")->ValueAt(9).AsInt64(), min);
  EXPECT_TRUE(q->FieldByName("PESO")->ValueAt(2).IsNull());
}

// Texts and blobs of every length a short copy tells apart (each byte its own), side by side in
// one row, read back as written.
TEST_F(RowStorageTest, ShortTextsOfEveryLengthReadBack) {
  // The first letter moves with the length: length 1 gives "B", length 2 "CD". A text taken from a
  // neighbouring row would therefore differ at once.
  auto texto = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + (n + i) % 26);
    return s;
  };
  // Steps of 13 repeat no byte within 40, so a shift by one place shows. Zero bytes occur too: for
  // n = 18 and i = 10 the sum is 126 + 130 = 256, which gives 0.
  auto bytes = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((n * 7 + i * 13) % 256);
    return s;
  };
  for (int n = 1; n <= 40; ++n)
    Insert(n, oracle::Value::FromInteger(n), texto(n), oracle::Value::Null(), oracle::Value::Null(),
           oracle::Value::Null(), oracle::Value::FromBlob(bytes(n)));
  // the text of the row of the other end beside each: lengths 1 and 40, 2 and 39 ... in one row
  TQuery* q = NewQuery("select a.id, a.texto, b.texto outro, a.foto from norva.db_pack a, norva.db_pack b "
                       "where b.id = 41 - a.id order by a.id");
  q->Open();
  for (int n = 1; n <= 40; ++n, q->Next()) {
    SCOPED_TRACE("length " + std::to_string(n));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), n);
    EXPECT_EQ(q->FieldByName("TEXTO")->AsString(), texto(n));
    EXPECT_EQ(q->FieldByName("OUTRO")->AsString(), texto(41 - n));
    EXPECT_EQ(q->FieldByName("FOTO")->AsBytes(), bytes(n));
  }
  // Forty steps must end the data, so the join gave one row per length and no more.
  EXPECT_TRUE(q->Eof());
}

// The cells of a whole record, read in one walk of its row, are those each field reads: rows of
// every offset width, and fields that no longer stand at their column's place (one dropped).
TEST_F(RowStorageTest, RecordCellsAgreeWithEachFieldsCell) {
  // Row 1 is short, row 2 is null but for its key, row 3 passes 255 bytes by its text of 300
  // characters and row 4 passes 65 535 by its 70000.
  Insert(1, oracle::Value::FromInteger(-129), "a", oracle::Value::FromDecimal("123456789.123456789"),
         oracle::Value::FromText("12,5"), oracle::Value::FromDate(45000.5), oracle::Value::FromBlob("\x01"));
  Insert(2, oracle::Value::Null(), "", oracle::Value::Null(), oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null());
  Insert(3, oracle::Value::FromInteger(int64_t{1} << 40), Long(300), oracle::Value::FromDecimal("0.1"),
         oracle::Value::Null(), oracle::Value::FromDate(1.25), oracle::Value::Null());
  Insert(4, oracle::Value::FromInteger(std::numeric_limits<int64_t>::min()), Long(70000), oracle::Value::Null(),
         oracle::Value::FromText("-0,01"), oracle::Value::Null(), oracle::Value::FromBlob(std::string(300, '\0')));
  TQuery* q = NewQuery("select id, inteiro, texto, peso, valor, data, foto from norva.db_pack order by id");
  auto* calc = new TIntegerField(q);
  calc->SetFieldName("DOBRO");
  calc->SetFieldKind(fkCalculated);
  // The calculated field is attached before Open, which then adds the fields of the columns. Its
  // cell has no place in the packed row, so the walk of the row must fetch it from elsewhere.
  calc->SetDataSet(q);
  q->OnCalcFields = [&](TDataSet* ds) { calc->SetAsInteger(ds->FieldByName("ID")->AsInteger() * 2); };
  q->Open();
  // Compares the one-walk read with the cell each field reads for the current record. Every member
  // is compared, not just the one the type uses, so members left unused must agree as well.
  auto confere = [q](int id) {
    SCOPED_TRACE("id " + std::to_string(id));
    std::vector<db::detail::ValueView> celulas;
    q->RecordCells(celulas);
    ASSERT_EQ(celulas.size(), static_cast<size_t>(q->FieldCount()));
    for (int i = 0; i < q->FieldCount(); ++i) {
      const db::detail::ValueView esperado = q->Fields(i)->Cell();
      const db::detail::ValueView& v = celulas[static_cast<size_t>(i)];
      EXPECT_EQ(v.type, esperado.type) << q->Fields(i)->FieldName();
      EXPECT_EQ(v.integer, esperado.integer) << q->Fields(i)->FieldName();
      EXPECT_EQ(v.number, esperado.number) << q->Fields(i)->FieldName();
      EXPECT_EQ(v.date, esperado.date) << q->Fields(i)->FieldName();
      EXPECT_EQ(v.text, esperado.text) << q->Fields(i)->FieldName();
    }
    // The first cell must be ID even though the calculated field was attached first, both before
    // and after a field is dropped.
    EXPECT_EQ(celulas[0].integer, id);
  };
  for (int id = 1; id <= 4; ++id, q->Next()) confere(id);
  // TEXTO is now field 1 but still the third column, so a walk that took the field's index for the
  // column's place would return INTEIRO instead.
  delete q->FieldByName("INTEIRO");  // the fields after it move one place down
  ASSERT_EQ(q->Fields(1)->FieldName(), "TEXTO");
  // The first pass left the cursor at the end, so it goes back before the records are read again.
  q->First();
  for (int id = 1; id <= 4; ++id, q->Next()) confere(id);
}

TEST_F(RowStorageTest, AChangedRowIsPackedAgainAndTheRowAsReadComesBack) {
  Insert(1, oracle::Value::FromInteger(5), "curto", oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null(), oracle::Value::Null());
  Insert(2, oracle::Value::FromInteger(6), Long(400), oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null(), oracle::Value::Null());
  TQuery* q = Cached();
  TField* texto = q->FieldByName("TEXTO");
  TField* inteiro = q->FieldByName("INTEIRO");
  // one row through every offset width: short, past 255 bytes, past 65 535 bytes
  for (size_t size : {size_t{300}, size_t{70000}, size_t{2}}) {
    q->Edit();
    texto->SetAsString(Long(size));
    // The number needs more than four bytes where the stored 5 fits in one, so the values beside
    // the text change size as well.
    inteiro->SetAsLargeInt(-int64_t{1} << 50);
    q->Post();
    EXPECT_EQ(texto->AsString(), Long(size));
    EXPECT_EQ(texto->OldValue().AsString(), "curto");
    EXPECT_EQ(inteiro->OldValue().AsInt64(), 5);
  }
  // One revert undoes all three posts, back to the row as read.
  q->RevertRecord();
  EXPECT_EQ(texto->AsString(), "curto");
  EXPECT_EQ(inteiro->AsLargeInt(), 5);
  q->Next();
  // The second row must be untouched by the repacking of the first.
  EXPECT_EQ(texto->AsString(), Long(400));
  q->Edit();
  texto->SetAsString("agora curto");
  q->Post();
  q->CancelUpdates();
  // The row is found again by its key, so the test does not rely on where CancelUpdates leaves the
  // cursor.
  q->Locate("ID", Variant(2));
  EXPECT_EQ(texto->AsString(), Long(400));
  q->Edit();
  texto->SetAsString(Long(70000));
  q->Post();
  q->ApplyUpdates();
  // CommitUpdates makes the applied row the new row as read, which is why OldValue below gives the
  // long text and no longer the one of 400 characters.
  q->CommitUpdates();
  // Oracle's length counts characters, so it answers 70000 although the text has 77000 bytes in
  // UTF-8.
  EXPECT_EQ(ScalarOther("select length(texto) from norva.db_pack where id = 2"), "70000");
  EXPECT_EQ(texto->OldValue().AsString(), Long(70000));
}

TEST_F(RowStorageTest, CalculatedValuesLiveBesideTheRowAndRevertWithIt) {
  Insert(1, oracle::Value::FromInteger(5), "Ana", oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null(), oracle::Value::Null());
  auto* upd = new TUpdateSQL(owner_.get());
  upd->ModifySQL().SetText("update norva.db_pack set texto = :TEXTO where id = :OLD_ID");
  TQuery* q = NewQuery("select id, texto from norva.db_pack order by id");
  auto* calc = new TStringField(q);
  calc->SetFieldName("SAUDACAO");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(q);
  auto* id = new TIntegerField(q);
  id->SetFieldName("ID");
  id->SetDataSet(q);
  auto* texto = new TStringField(q);
  texto->SetFieldName("TEXTO");
  texto->SetDataSet(q);
  // The handler builds the greeting from the text of the same record, so it must run again after a
  // post and after a revert for the two to agree.
  q->OnCalcFields = [&](TDataSet*) { calc->SetAsString("Olá, " + texto->AsString()); };
  q->SetCachedUpdates(true);
  q->SetUpdateObject(upd);
  q->Open();
  EXPECT_EQ(calc->AsString(), "Olá, Ana");
  q->Edit();
  texto->SetAsString(Long(1000));
  q->Post();
  EXPECT_EQ(calc->AsString(), "Olá, " + Long(1000));
  q->RevertRecord();
  // The revert brings the text back, and the greeting must follow it rather than keep the one of
  // 1000 characters.
  EXPECT_EQ(calc->AsString(), "Olá, Ana");
  EXPECT_EQ(texto->AsString(), "Ana");
}

// The one-pass reads of a record (its nulls, its values) say what each field says: packed rows, a
// record being edited, calculated values.
TEST_F(RowStorageTest, NullFieldsOfARecordAgreeWithEachField) {
  Insert(1, oracle::Value::FromInteger(5), "Ana", oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null(), oracle::Value::Null());
  Insert(2, oracle::Value::Null(), "", oracle::Value::FromInteger(3), oracle::Value::Null(), oracle::Value::Null(),
         oracle::Value::Null());
  auto* upd = new TUpdateSQL(owner_.get());
  upd->ModifySQL().SetText("update norva.db_pack set texto = :TEXTO where id = :OLD_ID");
  TQuery* q = NewQuery("select id, inteiro, texto, peso from norva.db_pack order by id");
  auto* calc = new TStringField(q);
  calc->SetFieldName("SAUDACAO");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(q);
  // String fields are bound to the number columns as well, so the null checks go through fields
  // whose type is not that of the column.
  for (const char* nome : {"ID", "INTEIRO", "TEXTO", "PESO"}) {
    auto* f = new TStringField(q);
    f->SetFieldName(nome);
    f->SetDataSet(q);
  }
  // With an empty text the handler sets nothing, which leaves the greeting null; record 2 depends
  // on that.
  q->OnCalcFields = [&](TDataSet* ds) {
    const std::string texto = ds->FieldByName("TEXTO")->AsString();
    if (!texto.empty()) calc->SetAsString("Olá, " + texto);
  };
  q->SetCachedUpdates(true);
  q->SetUpdateObject(upd);
  q->Open();
  // expected nulls by field: SAUDACAO, ID, INTEIRO, TEXTO, PESO (2: either, as the field says)
  auto confere = [q](std::initializer_list<int> esperado) {
    const char* nomes[] = {"SAUDACAO", "ID", "INTEIRO", "TEXTO", "PESO"};
    std::vector<char> nulos;
    q->NullFields(nulos);
    ASSERT_EQ(nulos.size(), static_cast<size_t>(q->FieldCount()));
    for (int i = 0; i < q->FieldCount(); ++i) EXPECT_EQ(nulos[i] != 0, q->Fields(i)->IsNull()) << q->Fields(i)->FieldName();
    std::vector<db::detail::ValueView> celulas;
    q->RecordCells(celulas);
    ASSERT_EQ(celulas.size(), nulos.size());
    for (int i = 0; i < q->FieldCount(); ++i) {
      EXPECT_EQ(celulas[i].IsNull(), nulos[i] != 0) << q->Fields(i)->FieldName();
      if (celulas[i].type == oracle::ValueType::Text)
        EXPECT_EQ(std::string(celulas[i].text), q->Fields(i)->AsString()) << q->Fields(i)->FieldName();
    }
    size_t k = 0;
    for (int e : esperado) {
      // The flags stand in the order of the fields, so the name is turned into an index first. k
      // advances for an expected 2 as well, which keeps names and expectations in step.
      const TField* f = q->FieldByName(nomes[k++]);
      if (e != 2) EXPECT_EQ(nulos[f->Index()], e) << f->FieldName();
    }
  };
  confere({0, 0, 0, 0, 1});
  q->Next();
  // Record 2 has neither number nor text, so the greeting is null too; its weight is 3.
  confere({1, 0, 1, 1, 0});
  q->Edit();
  q->FieldByName("TEXTO")->SetAsString("Bia");
  q->FieldByName("PESO")->Clear();
  // While the edit is open the greeting may or may not have been worked out again, so it is left
  // at 2. After Post it must be there, made from "Bia".
  confere({2, 0, 1, 0, 1});
  q->Post();
  confere({0, 0, 1, 0, 1});
}

// Rows whose sizes go back and forth across the offset widths from one row to the next (a text of
// 200 to 239 characters puts the row on either side of 255 bytes; one row in 97 past 65 535),
// over more memory than one chunk of the store holds, each read back as written.
TEST_F(RowStorageTest, RowsOfChangingSizesOverSeveralChunksReadBack) {
  // Length for row i: row 1 has 200 + 7 = 207 characters, row 6 has 200 + 42 % 40 = 202 and row 97
  // has 66097. The text depends on i alone, so the check below makes it again instead of keeping
  // 1500 texts.
  auto texto = [](int i) { return i % 97 == 0 ? Long(66000 + i) : Long(200 + static_cast<size_t>(i * 7) % 40); };
  session_->StartTransaction();
  // Odd rows hold large negative numbers and even rows small positive ones, so the integer changes
  // size from row to row too.
  for (int i = 1; i <= 1500; ++i)
    Insert(i, oracle::Value::FromInteger(i % 2 ? -i * 1000003LL : i), texto(i), oracle::Value::Null(),
           oracle::Value::Null(), oracle::Value::Null(), oracle::Value::Null());
  session_->Commit();
  TQuery* q = NewQuery("select id, inteiro, texto from norva.db_pack order by id");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1500);
  // Mismatches are counted and tested once, so a fault that hits many rows gives one message.
  int wrong = 0;
  for (int r = 1; r <= 1500; ++r)
    if (q->FieldByName("ID")->ValueAt(r).AsInt64() != r ||
        q->FieldByName("INTEIRO")->ValueAt(r).AsInt64() != (r % 2 ? -r * 1000003LL : r) ||
        q->FieldByName("TEXTO")->AsStringAt(r) != texto(r))
      ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(RowStorageTest, OpeningAgainFillsTheStorageWithTheNewRows) {
  session_->StartTransaction();
  for (int i = 1; i <= 5000; ++i)
    Insert(i, oracle::Value::FromInteger(i * 3), "T" + std::to_string(i), oracle::Value::Null(),
           oracle::Value::Null(), oracle::Value::Null(), oracle::Value::Null());
  session_->Commit();
  TQuery* q = NewQuery("select id, inteiro, texto from norva.db_pack where id <= :n order by id");
  // A large set, a very small one and a large one again: rows left from the fill before, or
  // storage not given back properly, would show in the values or the count.
  for (int n : {5000, 10, 4000}) {
    q->Close();
    // The value is set while the query is closed, so that Open runs with the new limit.
    q->ParamByName("n")->SetAsInteger(n);
    q->Open();
    ASSERT_EQ(q->RecordCount(), n);
    int wrong = 0;
    for (int r = 1; r <= n; ++r)
      if (q->FieldByName("INTEIRO")->ValueAt(r).AsInt64() != r * 3 ||
          q->FieldByName("TEXTO")->AsStringAt(r) != "T" + std::to_string(r))
        ++wrong;
    EXPECT_EQ(wrong, 0) << n << " rows";
  }
  ExecOther("UPDATE NORVA.DB_PACK SET TEXTO = 'novo' WHERE ID = 3999");
  q->Refresh();
  // Row 3999 lies near the end of the 4000 rows now open. Its neighbour is read as well, to show
  // that the new text did not disturb the row after it.
  EXPECT_EQ(q->FieldByName("TEXTO")->AsStringAt(3999), "novo");
  EXPECT_EQ(q->FieldByName("TEXTO")->AsStringAt(4000), "T4000");
}

}  // namespace
