// Field values, conversions, display and edit texts, calculated fields and blobs.
#include <filesystem>
#include <fstream>

#include "DbFixture.h"

namespace {

using FieldTest = DbTest;

// In a display format the comma asks for thousands grouping and the point marks the decimals,
// whatever characters are shown: 1234.5 under ",0.00" becomes 1.234,50. AsString ignores the
// format, so it neither groups nor pads and gives 1234,5.
TEST_F(FieldTest, DisplayFormatsShowNumbersTheBrazilianWay) {
  TQuery* q = NewQuery("select id, valor, peso, data from norva.db_teste order by id");
  q->Open();
  TField* valor = q->FieldByName("VALOR");
  TField* peso = q->FieldByName("PESO");
  valor->SetDisplayFormat(",0.00");
  peso->SetDisplayFormat(",0.000");
  EXPECT_EQ(valor->DisplayText(), "1.234,50");
  EXPECT_EQ(peso->DisplayText(), "10,250");
  EXPECT_EQ(valor->AsString(), "1234,5");
  EXPECT_EQ(valor->AsCurrency(), Currency(1234.5));
  EXPECT_DOUBLE_EQ(valor->AsFloat(), 1234.5);
  EXPECT_EQ(q->FieldByName("DATA")->DisplayText(), "15/03/2024");
  q->FieldByName("DATA")->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(q->FieldByName("DATA")->DisplayText(), "2024-03-15");
  // The field pointers belong to the dataset, not to a row: after Last the same valor and peso
  // read row 3, where VALOR is 0.1 and PESO is null.
  q->Last();
  EXPECT_EQ(valor->DisplayText(), "0,10");
  EXPECT_EQ(peso->DisplayText(), "");  // null shows nothing
  EXPECT_TRUE(peso->IsNull());
  // A null reads as 0.0 through AsFloat, so code that must tell null from zero has to ask IsNull.
  EXPECT_EQ(peso->AsFloat(), 0.0);
  EXPECT_TRUE(peso->Value().IsNull());
}

// As binary doubles 0.1 + 0.2 gives 0.30000000000000004. The text 0,3 shows that the sum did not
// pass through that form on its way to the field.
TEST_F(FieldTest, DecimalValuesStayExact) {
  TQuery* q = NewQuery("select valor + 0.2 TOTAL from norva.db_teste where id = 3");
  q->Open();
  EXPECT_EQ(q->FieldByName("TOTAL")->AsCurrency(), Currency(0.3));
  EXPECT_EQ(q->FieldByName("TOTAL")->AsString(), "0,3");
  TQuery* sum = NewQuery("select sum(valor) TOTAL from norva.db_teste where id in (2, 3)");
  sum->Open();
  EXPECT_EQ(sum->FieldByName("TOTAL")->AsCurrency(), Currency(10.1));
}

// Here the stored values are bare digits and the mask supplies the punctuation for display. Text
// and AsString go on giving the digits, so code that compares or saves the value is not affected
// by the mask.
TEST_F(FieldTest, EditMaskShapesTheDisplayTextOnly) {
  TQuery* q = NewQuery("select '12345678' CEP_INICIAL, '12345678000199' CNPJ from dual");
  q->Open();
  TField* cep = q->FieldByName("CEP_INICIAL");
  cep->SetEditMask("00000-000");
  EXPECT_EQ(cep->DisplayText(), "12345-678");
  EXPECT_EQ(cep->Text(), "12345678");
  EXPECT_EQ(cep->AsString(), "12345678");
  q->FieldByName("CNPJ")->SetEditMask("99.999.999/9999-99;0;_");
  EXPECT_EQ(q->FieldByName("CNPJ")->DisplayText(), "12.345.678/0001-99");
}

// Typed with its punctuation, a value of a mask that saves no literals keeps its digits alone and
// shows formatted; a mask that saves its literals keeps the text as typed.
TEST_F(FieldTest, TextTypedWithTheMasksLiteralsIsStoredWithoutThem) {
  TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
  q->SetCachedUpdates(true);
  q->Open();
  TField* nome = q->FieldByName("NOME");
  struct Caso {
    const char* mask;
    const char* typed;
    const char* stored;
    const char* shown;
  } casos[] = {
      {"00.000.000/0000-00;0;_", "22.334.455/0001-86", "22334455000186", "22.334.455/0001-86"},
      {"00.000.000/0000-00;0;_", "22334455000186", "22334455000186", "22.334.455/0001-86"},
      {"000.000.000-00;0;_", "123.456.789-09", "12345678909", "123.456.789-09"},
      {"00000-000", "80010-000", "80010-000", "80010-000"},
  };
  // Cancel at the end of each round puts back the original NOME and browse state, so no case sees
  // the text left by the one before.
  for (const Caso& c : casos) {
    nome->SetEditMask(c.mask);
    q->Edit();
    nome->SetText(c.typed);
    EXPECT_EQ(nome->AsString(), c.stored) << c.typed;
    EXPECT_EQ(nome->DisplayText(), c.shown) << c.typed;
    q->Cancel();
  }
}

// Text is read by the same conventions it is shown in: in "1.234,56" the point groups thousands
// and the comma starts the decimals, and "01/02/2025" is the first of February.
TEST_F(FieldTest, WritesNeedEditStateAndConvertByType) {
  TQuery* q = NewQuery("select id, nome, valor, peso, data from norva.db_teste order by id");
  q->SetCachedUpdates(true);
  q->Open();
  // The query is open and can be modified, yet it is still browsing; a write is refused until Edit
  // or an insert begins.
  EXPECT_THROW(q->FieldByName("NOME")->SetAsString("x"), EDatabaseError);
  q->Edit();
  q->FieldByName("VALOR")->SetAsString("1.234,56");
  EXPECT_EQ(q->FieldByName("VALOR")->AsCurrency(), Currency(1234.56));
  q->FieldByName("PESO")->SetAsString("2,5");
  EXPECT_DOUBLE_EQ(q->FieldByName("PESO")->AsFloat(), 2.5);
  q->FieldByName("NOME")->SetAsString("");
  EXPECT_TRUE(q->FieldByName("NOME")->IsNull());  // empty text is null
  q->FieldByName("DATA")->SetAsString("01/02/2025");
  EXPECT_EQ(q->FieldByName("DATA")->AsDateTime(), EncodeDate(2025, 2, 1));
  q->FieldByName("NOME")->SetValue(Variant(42));
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "42");
  // A failed conversion throws EConvertError and leaves the edit open, so the Post below still
  // goes through.
  EXPECT_THROW(q->FieldByName("PESO")->SetAsString("abc"), EConvertError);
  // OldValue is what was read from the database, not the previous assignment: NOME has been null
  // and then 42 by now, and it still gives Ana. Post does not move it either while the change
  // waits in the cache.
  EXPECT_EQ(q->FieldByName("NOME")->OldValue().AsString(), "Ana");
  q->Post();
  EXPECT_EQ(q->FieldByName("NOME")->AsString(), "42");
  EXPECT_EQ(q->FieldByName("NOME")->OldValue().AsString(), "Ana");
}

// OnValidate runs when the new value can already be read from the field, which is how the handler
// compares it. If it throws, the old value comes back and the exception reaches whoever assigned.
TEST_F(FieldTest, OnValidateCanRefuseAValueAndOnChangeSeesTheNewOne) {
  TQuery* q = NewQuery("select id, nome from norva.db_teste order by id");
  q->SetCachedUpdates(true);
  q->Open();
  TField* nome = q->FieldByName("NOME");
  std::string seen;
  nome->OnValidate = [](TField* f) {
    if (f->AsString() == "proibido") throw EDatabaseError("Valor proibido");
  };
  nome->OnChange = [&](TField* f) { seen = f->AsString(); };
  q->Edit();
  EXPECT_THROW(nome->SetAsString("proibido"), EDatabaseError);
  EXPECT_EQ(nome->AsString(), "Ana");
  nome->SetAsString("Bia");
  EXPECT_EQ(seen, "Bia");
  EXPECT_TRUE(q->Modified());
}

// A field created by hand and attached before Open joins those made for the selected columns. The
// handler runs with the dataset in dsCalcFields, the state in which it may write the calculated
// field although no edit has begun.
TEST_F(FieldTest, CalculatedFieldsFollowTheirRecord) {
  auto* desc = new TStringField(owner_.get());
  desc->SetFieldName("DESC_VALOR");
  desc->SetFieldKind(fkCalculated);
  TQuery* q = NewQuery("select id, valor from norva.db_teste order by id");
  desc->SetDataSet(q);
  q->SetCachedUpdates(true);
  int calls = 0;
  q->OnCalcFields = [&](TDataSet* ds) {
    ++calls;
    EXPECT_EQ(ds->State(), dsCalcFields);
    ds->FieldByName("DESC_VALOR")->SetAsString(ds->FieldByName("VALOR")->AsFloat() > 100 ? "Alto" : "Baixo");
  };
  q->Open();
  // One call for each of the three rows. The calculated field comes after the two selected
  // columns, although it was attached before they existed.
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(q->FieldCount(), 3);
  EXPECT_EQ(q->Fields(2), desc);
  EXPECT_EQ(desc->AsString(), "Alto");
  // The argument is a record number counted from 1, and the cursor stays where it is: record 2 has
  // VALOR 10, not above 100, hence Baixo while row 1 is current.
  EXPECT_EQ(desc->AsStringAt(2), "Baixo");
  q->Next();
  EXPECT_EQ(desc->AsString(), "Baixo");
  q->Edit();
  q->FieldByName("VALOR")->SetAsFloat(500);
  EXPECT_EQ(desc->AsString(), "Alto");  // recalculated on the field change
  // Cancel brings VALOR back from 500 to 10, and the calculated text has to follow it.
  q->Cancel();
  EXPECT_EQ(desc->AsString(), "Baixo");
  // No control is attached to this field, and asking for the focus must then do nothing.
  EXPECT_NO_THROW(desc->FocusControl());
}

TEST_F(FieldTest, BlobsAndMemosToAndFromFiles) {
  // The explicit length of 9 is needed: built from the literal alone, the string would end at the
  // zero byte in the middle.
  std::string bytes("\x89PNG\r\n\x00\x01\xff", 9);
  std::string in = file_ + ".in", out = file_ + ".out";
  {
    // The block closes the stream, so the bytes are on disk before LoadFromFile reads them.
    std::ofstream f(in, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  TUpdateSQL* upd = new TUpdateSQL(owner_.get());
  // :foto and :obs take the values of the fields of those names, and :OLD_ID takes ID as it was
  // read, so the row is found even if the key itself was edited.
  upd->ModifySQL().SetText("update norva.db_teste set foto = :foto, obs = :obs where id = :OLD_ID");
  TQuery* q = NewQuery("select id, obs, foto from norva.db_teste where id = 1");
  q->SetUpdateObject(upd);
  q->Open();
  q->Edit();
  EXPECT_FALSE(q->FieldByName("FOTO")->Modified());
  q->FieldByName("FOTO")->LoadFromFile(in);
  EXPECT_TRUE(q->FieldByName("FOTO")->Modified());
  // 5000 characters go beyond the 4000 bytes usual for a VARCHAR2, so the text has to travel as a
  // CLOB.
  q->FieldByName("OBS")->SetAsString(std::string(5000, 'x'));
  // Cached updates are off, so Post runs the ModifySQL at once. Closing and opening again then
  // reads both values from the database instead of the record buffer.
  q->Post();
  EXPECT_FALSE(q->FieldByName("FOTO")->Modified());
  q->Close();
  q->Open();
  EXPECT_EQ(q->FieldByName("FOTO")->AsBytes(), bytes);
  EXPECT_EQ(q->FieldByName("OBS")->AsString().size(), 5000u);
  q->FieldByName("FOTO")->SaveToFile(out);
  std::ifstream f(out, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, bytes);
  EXPECT_THROW(q->FieldByName("FOTO")->SaveToFile("/nao/existe/x.bin"), EFCreateError);
  q->Edit();
  EXPECT_THROW(q->FieldByName("FOTO")->LoadFromFile("/nao/existe/x.bin"), EFOpenError);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

}  // namespace
