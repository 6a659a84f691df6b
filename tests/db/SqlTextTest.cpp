// Parameters parsed from statement text, the statement sent, and edit masks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/EditMask.h"
#include "db/Param.h"
#include "db/SqlText.h"

using db::detail::FormatMaskText;
using db::detail::ParseSqlParams;

namespace {

// One statement and what its parse must give. The names stand in the order of first use, spelled
// as they were there, and sent is the text after the parse.
struct ParamCase {
  const char* sql;
  std::vector<std::string> names;
  const char* sent;
};

class ParseParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParseParams, NamesAndTextAsSent) {
  const ParamCase& c = GetParam();
  auto parsed = ParseSqlParams(c.sql);
  EXPECT_EQ(parsed.names, c.names);
  EXPECT_EQ(parsed.text, c.sent);
}

// A name may be a plain number, as in ":1". Quotes, comments and assignments are where a scanner
// can go wrong: the doubled quote in 'it''s :no' does not end the literal, a "--" comment ends at
// the line break, so ":sim" after it counts, and "::" is shortened outside comments but kept
// inside them.
INSTANTIATE_TEST_SUITE_P(
    Db, ParseParams,
    ::testing::Values(
        ParamCase{"DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {"Chave"},
                  "DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave"},
        // one name used twice, in any letter case, is one parameter
        ParamCase{"select * from t where (:ID = 0 or id = :id) and x = :X", {"ID", "X"},
                  "select * from t where (:ID = 0 or id = :id) and x = :X"},
        ParamCase{"SELECT Q.NOME FROM Q WHERE Q.ID = :1", {"1"}, "SELECT Q.NOME FROM Q WHERE Q.ID = :1"},
        // "::" is a literal colon
        ParamCase{"select 'a' from dual where x = ::ID", {}, "select 'a' from dual where x = :ID"},
        // nothing inside quoted literals, quoted names or comments
        ParamCase{"select to_char(sysdate, 'HH24:MI:SS') \"A:B\" from dual /* :nao */ -- :nem\nwhere a = :sim",
                  {"sim"},
                  "select to_char(sysdate, 'HH24:MI:SS') \"A:B\" from dual /* :nao */ -- :nem\nwhere a = :sim"},
        ParamCase{"/*CRITERIO-01(R) AND X = ::ID CRITERIO-01(R)*/", {},
                  "/*CRITERIO-01(R) AND X = ::ID CRITERIO-01(R)*/"},
        // PL/SQL assignment is no parameter
        ParamCase{"BEGIN :RESULT := F(:A); x := 1; END;", {"RESULT", "A"}, "BEGIN :RESULT := F(:A); x := 1; END;"},
        ParamCase{"select 'it''s :no' from dual where a = :yes", {"yes"},
                  "select 'it''s :no' from dual where a = :yes"}));

// A statement's lines split as a string list splits them, and its text as the list joins them,
// also after the lines are edited and when a listener edits them as it hears the new text.
TEST(SqlText, StatementLinesSplitAndJoinAsAStringList) {
  // The texts mix LF, CR LF and lone CR, with and without a last line end, and with empty lines. A
  // plain list given the same text supplies the expected lines.
  for (const char* text : {"", "a", "a\n", "a\r\nb", "a\rb\r", "\n\n", "x\r\n\r\ny\n", "\r\r\n\n",
                           "select 1\nfrom dual\n/* Clausula WHERE */\n"}) {
    TStringList plain;
    plain.SetText(text);
    db::detail::SqlLines lines;
    int told = 0;
    // JoinedText must already be up to date when the listener hears of a change, not just after
    // the call returns.
    lines.OnChange = [&](TObject*) {
      ++told;
      EXPECT_EQ(lines.JoinedText(), lines.Text());
    };
    lines.SetText(text);
    // One SetText gives one notice, whatever the number of lines. It is checked here because the
    // edits below raise the count further.
    EXPECT_EQ(told, 1) << text;
    ASSERT_EQ(lines.Count(), plain.Count()) << text;
    for (int i = 0; i < plain.Count(); ++i) EXPECT_EQ(lines[i], plain[i]) << text;
    EXPECT_EQ(lines.JoinedText(), plain.Text()) << text;
    // Each kind of edit must renew the joined text. The order matters for the empty text: Add and
    // Insert make two lines, so one is left after Delete for SetStrings to change.
    lines.Add("where 1 = 1");
    EXPECT_EQ(lines.JoinedText(), lines.Text()) << text;
    lines.Insert(0, "-- first");
    lines.Delete(lines.Count() - 1);
    lines.SetStrings(0, "-- changed");
    EXPECT_EQ(lines.JoinedText(), lines.Text()) << text;
  }
  db::detail::SqlLines lines;
  lines.OnChange = [&](TObject*) {
    // The Add raises a notice of its own from inside the first. The count is 2 by then, so the
    // condition stops the listener from adding lines without end.
    if (lines.Count() == 1) lines.Add("and 2 = 2");
  };
  lines.SetText("where 1 = 1");
  EXPECT_EQ(lines.JoinedText(), "where 1 = 1\r\nand 2 = 2\r\n");
}

// Lines set as a text and not read yet answer every read and change as a string list's lines do,
// with the same notices: each operation on both after the same SetText.
TEST(SqlText, StatementLinesNotReadYetActAsAStringList) {
  using Op = std::function<std::string(TStringList&)>;
  // The brackets make empty lines visible: the text used below reads "[select 1][FROM
  // DUAL][][a=1]".
  auto lines = [](const TStringList& l) {
    std::string out;
    for (int i = 0; i < l.Count(); ++i) out += "[" + l[i] + "]";
    return out;
  };
  // The text has four lines, 0 to 3, with an empty one at 2. The indexes below stay within it, and
  // IndexOfName finds "a" through the line "a=1".
  const std::vector<std::pair<const char*, Op>> ops = {
      {"Count", [](TStringList& l) { return std::to_string(l.Count()); }},
      {"Strings", [](TStringList& l) { return l[1]; }},
      {"Text", [](TStringList& l) { return l.Text(); }},
      {"IndexOf", [](TStringList& l) { return std::to_string(l.IndexOf("FROM DUAL")); }},
      {"IndexOfName", [](TStringList& l) { return std::to_string(l.IndexOfName("a")); }},
      {"Objects", [](TStringList& l) { return std::to_string(l.Objects(2) == nullptr); }},
      {"Clear", [](TStringList& l) { l.Clear(); return std::string(); }},
      {"TakeStrings", [](TStringList& l) {
         // What TakeStrings leaves behind is compared afterwards as well, when the lines of both
         // lists are read.
         std::string out;
         for (const std::string& s : l.TakeStrings()) out += s + "|";
         return out;
       }},
      {"Add", [](TStringList& l) { return std::to_string(l.Add(std::string("and 1 = 1"))); }},
      {"Insert", [](TStringList& l) { l.Insert(1, "-- one"); return std::string(); }},
      {"Delete", [](TStringList& l) { l.Delete(0); return std::string(); }},
      {"SetStrings", [](TStringList& l) { l.SetStrings(2, "where 2 = 2"); return std::string(); }},
      {"Exchange", [](TStringList& l) { l.Exchange(0, 3); return std::string(); }},
      {"Sort", [](TStringList& l) { l.Sort(); return std::string(); }},
      {"Sorted", [](TStringList& l) {
         l.SetSorted(true);
         // The place starts at -1 and is added to the answer, so the lists must agree on the
         // position and not merely on having found the line.
         int at = -1;
         return std::to_string(l.Find("a=1", at)) + std::to_string(at);
       }},
      {"Equals", [](TStringList& l) {
         TStringList other;
         other.SetText("select 1\nFROM DUAL\n\na=1\n");
         return std::to_string(l.Equals(other));
       }},
      {"AssignTo", [](TStringList& l) {
         TStringList other;
         // Here the list is the source of the copy; in the next operation it is the target. Both
         // directions must work on lines nobody has read.
         other.Assign(l);
         return std::to_string(other.Count()) + other.Text();
       }},
      {"AssignFrom", [](TStringList& l) {
         TStringList other;
         other.SetText("x\ny");
         l.Assign(other);
         return std::string();
       }},
      {"SetTextAgain", [](TStringList& l) { l.SetText("z"); return std::string(); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    TStringList plain;
    db::detail::SqlLines sql;
    std::vector<std::string> heard[2];
    int index = 0;
    // The plain list comes first, so heard[0] is its log and heard[1] that of the SQL lines.
    for (TStringList* l : {&plain, static_cast<TStringList*>(&sql)}) {
      std::vector<std::string>& h = heard[index++];
      // The text is set before the listeners, so the logs hold the notices of the operation alone.
      // Nothing may read the lines between here and the operation, or they would no longer be
      // unread.
      l->SetText("select 1\nFROM DUAL\n\na=1\n");
      // The listener reads all the lines in the middle of the change, so the lines as they were
      // before it must be there for it to see.
      l->OnChanging = [&h, l, &lines](TObject*) { h.push_back("changing " + lines(*l)); };
      l->OnChange = [&h, l, &lines](TObject*) { h.push_back("changed " + lines(*l)); };
    }
    // The two calls may run in either order; the lists and their logs are separate.
    EXPECT_EQ(op(sql), op(plain));
    EXPECT_EQ(lines(sql), lines(plain));
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(sql.JoinedText(), plain.Text());
  }
}

TEST(SqlText, BlankAndFirstKeyword) {
  // A text with nothing but comments and white space counts as blank.
  EXPECT_TRUE(db::detail::SqlIsBlank("/* inserido para permitir alterar */"));
  EXPECT_TRUE(db::detail::SqlIsBlank("  \r\n -- nada\n"));
  EXPECT_FALSE(db::detail::SqlIsBlank("select 1 from dual"));
  // The keyword comes back in capitals, and comments, line breaks and an opening parenthesis
  // before it are passed over.
  EXPECT_EQ(db::detail::FirstKeyword("/*PRG#4370*/ update t set a = 1"), "UPDATE");
  EXPECT_EQ(db::detail::FirstKeyword("\n  (select 1 from dual)"), "SELECT");
}

TEST(Params, ParseKeepsOneParameterPerNameAndFindsAnyCase) {
  TParams params;
  params.ParseSQL("select :a, :B, :A from dual");
  // :a and :A are one parameter, so :B is the second, at index 1.
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.ParamByName("b"), params.Items(1));
  EXPECT_THROW(params.ParamByName("c"), EDatabaseError);
  // EXPECT_THROW does not hand over the exception, so the call is made again to read its message.
  // The name is quoted as the caller spelled it.
  try {
    params.ParamByName("c");
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Parameter 'c' not found");
  }
}

// The parse of a text is kept for the next query of the same text: each still gets parameters
// of its own, and a query's values never reach another's.
TEST(Params, QueriesOfOneTextKeepParametersApart) {
  const std::string sql = "select :a, :b from dual where x = :a";
  TParams first, second;
  EXPECT_EQ(first.ParseSQL(sql), sql);
  // The first query gets its value and type before the second parses, so anything leaking through
  // the kept parse would show in the second.
  first.ParamByName("a")->SetAsInteger(7);
  first.ParamByName("b")->SetDataType(ftString);
  EXPECT_EQ(second.ParseSQL(sql), sql);
  ASSERT_EQ(second.Count(), 2);
  EXPECT_NE(second.Items(0), first.Items(0));
  EXPECT_TRUE(second.ParamByName("a")->IsNull());
  EXPECT_EQ(second.ParamByName("b")->DataType(), ftUnknown);
  EXPECT_EQ(first.ParamByName("a")->AsInteger(), 7);
  auto kept = db::detail::KeptParseSqlParams("select 1 from dual where y = ::z || :w");
  EXPECT_EQ(kept->text, "select 1 from dual where y = :z || :w");
  EXPECT_EQ(kept->names, std::vector<std::string>{"w"});
  // The second call must return the very result of the first, not an equal copy. "::z" has become
  // ":z" in its text without making a parameter, so w is the only name.
  EXPECT_EQ(db::detail::KeptParseSqlParams("select 1 from dual where y = ::z || :w"), kept);
}

TEST(Params, TypedValuesTravelByType) {
  TParams params;
  // For a parameter of unknown type the setter decides the type, so "12" set as a string travels
  // as text.
  params.CreateParam(ftUnknown, "S", ptInput)->SetAsString("12");
  params.CreateParam(ftUnknown, "I", ptInput)->SetAsInteger(12);
  params.CreateParam(ftUnknown, "F", ptInput)->SetAsFloat(1.5);
  params.CreateParam(ftUnknown, "D", ptInput)->SetAsDateTime(45000.5);
  // The length is given because a zero byte would otherwise end the literal at once; the size of 2
  // checked below depends on it.
  params.CreateParam(ftUnknown, "B", ptInput)->SetAsBlob(std::string("\x00\x01", 2));
  TParam* typed = params.CreateParam(ftFloat, "T", ptInput);
  typed->SetValue(Variant(std::string("2,5")));
  // This one gets no value and must be bound as null.
  params.CreateParam(ftString, "N", ptInput);
  // The binds come in the order the parameters were created, which the indexes below rely on.
  std::vector<oracle::Bind> binds = db::detail::MakeBinds(params);
  EXPECT_EQ(binds[0].value.type, oracle::ValueType::Text);
  EXPECT_EQ(binds[1].value.type, oracle::ValueType::Integer);
  EXPECT_EQ(binds[1].value.integer, 12);
  EXPECT_EQ(binds[2].value.type, oracle::ValueType::Number);
  EXPECT_EQ(binds[3].value.type, oracle::ValueType::Date);
  EXPECT_DOUBLE_EQ(binds[3].value.date, 45000.5);
  EXPECT_EQ(binds[4].value.type, oracle::ValueType::Blob);
  EXPECT_EQ(binds[4].value.text.size(), 2u);
  EXPECT_EQ(binds[5].value.type, oracle::ValueType::Number);  // the declared type converts the text
  EXPECT_DOUBLE_EQ(binds[5].value.number, 2.5);
  EXPECT_TRUE(binds[6].value.IsNull());
}

TEST(Params, AssignCopiesByPositionAndValuesByName) {
  TParams a, b;
  a.CreateParam(ftInteger, "X", ptInput)->SetAsInteger(1);
  a.CreateParam(ftDateTime, "Y", ptInput);
  // Assign takes over the whole list: types, values and Y, which has no value yet.
  b.Assign(a);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Items(1)->DataType(), ftDateTime);
  EXPECT_EQ(b.Items(0)->AsInteger(), 1);
  TParams c;
  c.ParseSQL("select :y, :z from dual");
  // AssignValues matches by name in any letter case and keeps the target's list. y takes the type
  // of Y but keeps its own spelling, z finds no match and stays unknown, and X has no place to go.
  c.AssignValues(a);
  EXPECT_EQ(c.Items(0)->Name(), "y");
  EXPECT_EQ(c.Items(0)->DataType(), ftDateTime);
  EXPECT_EQ(c.Items(1)->DataType(), ftUnknown);
}

// The parameters of a parsed text are counted, copied and given values before any was asked for.
TEST(Params, ParsedParametersCountAndCopyBeforeTheyAreAsked) {
  TParams parsed;
  parsed.ParseSQL("select :a, :b from dual");
  EXPECT_EQ(parsed.Count(), 2);
  TParams copy;
  copy.Assign(parsed);
  ASSERT_EQ(copy.Count(), 2);
  // A value set in the copy must not reach the list it was copied from, even though both began
  // with the same parse.
  copy.ParamByName("b")->SetAsInteger(5);
  EXPECT_TRUE(parsed.ParamByName("b")->IsNull());
  EXPECT_EQ(copy.Items(1)->AsInteger(), 5);
  TParams again;
  again.ParseSQL("select :b, :c from dual");
  // Only b is in both lists, so it takes the 5; a is not added to the target.
  again.AssignValues(copy);
  EXPECT_EQ(again.ParamByName("b")->AsInteger(), 5);
  // A parameter created by hand goes after the parsed ones, which must still be there at their own
  // places.
  TParam* added = again.CreateParam(ftString, "d", ptInput);
  ASSERT_EQ(again.Count(), 3);
  EXPECT_EQ(again.Items(2), added);
  EXPECT_EQ(again.Items(0)->Name(), "b");
  again.Clear();
  EXPECT_EQ(again.Count(), 0);
  // FindParam answers null for a missing name, where ParamByName throws.
  EXPECT_EQ(again.FindParam("b"), nullptr);
}

// One mask, the stored value put through it and the text to be shown.
struct MaskCase {
  const char* mask;
  const char* value;
  const char* shown;
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, FormatMaskText) {
  EXPECT_EQ(FormatMaskText(GetParam().mask, GetParam().value), GetParam().shown);
}

// With "00000-000" the value "12345678" fills the digits and the mask adds the dash; a value that
// already has its dash does not get a second one. Places without a digit show the blank: "123"
// gives "123__-___". In the mask with "!", a backslash makes the next sign literal, and the mark
// itself is not shown. An empty mask returns the value as it is.
INSTANTIATE_TEST_SUITE_P(
    Db, Masks,
    ::testing::Values(MaskCase{"00000-000", "12345678", "12345-678"},
                      MaskCase{"00000-000", "12345-678", "12345-678"},
                      MaskCase{"99.999.999/9999-99;0;_", "12345678000199", "12.345.678/0001-99"},
                      // stored with its punctuation, under a mask that stores none
                      MaskCase{"99.999.999/9999-99;0;_", "04.088.208/0001-65", "04.088.208/0001-65"},
                      MaskCase{"00000-000;0;_", "81290-000", "81290-000"},
                      MaskCase{"00000-000;0;_", "123", "123__-___"},
                      MaskCase{"!###\\.###\\.###\\-##;0; ", "12345678901", "123.456.789-01"},
                      MaskCase{"", "abc", "abc"}));

}  // namespace
