// The in-memory table: it opens empty on its declared columns, keeps what is inserted, edited and
// deleted, locates and filters like any dataset, and forgets its rows when it closes.
#include <gtest/gtest.h>

#include "db/Field.h"
#include "db/MemTable.h"

namespace {

TEST(MemTable, GuardaAsLinhasEmMemoria) {
  TMemTable t;
  t.AddFieldDef("SELECIONADO", ftInteger);
  t.AddFieldDef("NOME", ftString, 60);
  t.AddFieldDef("EMAIL", ftMemo);
  t.AddFieldDef("ID", ftFloat);
  EXPECT_THROW(t.FieldByName("NOME"), EDatabaseError);
  t.Open();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.FieldByName("EMAIL")->DataType(), ftMemo);
  EXPECT_EQ(t.FieldByName("NOME")->Size(), 60);
  EXPECT_THROW(t.AddFieldDef("OUTRO", ftString, 10), EDatabaseError);
  for (int i = 1; i <= 3; ++i) {
    t.Append();
    t.FieldByName("SELECIONADO")->SetAsInteger(1);
    t.FieldByName("NOME")->SetAsString("Entidade " + std::to_string(i));
    t.FieldByName("ID")->SetAsFloat(300 + i);
    t.Post();
  }
  EXPECT_EQ(t.RecordCount(), 3);
  ASSERT_TRUE(t.Locate("ID", Variant(302.0)));
  t.Edit();
  t.FieldByName("EMAIL")->SetAsString("a@bcd.com.br;\r\nb@bcd.com.br");
  t.FieldByName("SELECIONADO")->SetAsInteger(0);
  t.Post();
  t.SetFilter("SELECIONADO = 1");
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 2);
  t.SetFiltered(false);
  ASSERT_TRUE(t.Locate("ID", Variant(302.0)));
  EXPECT_EQ(t.FieldByName("EMAIL")->AsString(), "a@bcd.com.br;\r\nb@bcd.com.br");
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 2);
  t.First();
  EXPECT_EQ(t.FieldByName("NOME")->AsString(), "Entidade 1");
  t.Close();
  t.Open();
  EXPECT_TRUE(t.IsEmpty());
}

}  // namespace
