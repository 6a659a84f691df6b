/*
 * Pins the behaviour of TStringList from the outside: indexing, capacity, name and value lines,
 * splitting and joining text, sorted order, object ownership and change events. Tests share no
 * state, since each builds its own lists. Within a test the order of steps matters, because
 * settings such as the separator, the delimiter or the sorted flag stay on the list and shape the
 * calls that follow. Ownership is made visible by Tracked, whose destructor bumps a counter that
 * the test holds.
 */
#include <gtest/gtest.h>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

namespace {

TEST(RtlStringList, AddInsertDeleteAndIndex) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("c"), 1);
    list.Insert(0, "a");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list.Strings(2), "c");
    // Lookup ignores case by default, so "B" finds the "b" that the insert at 0 pushed to index 1.
    EXPECT_EQ(list.IndexOf("B"), 1);
    EXPECT_EQ(list.IndexOf("x"), -1);
    list.Delete(1);
    EXPECT_EQ(list.Text(), "a\r\nc\r\n");
    list.SetStrings(1, "z");
    EXPECT_EQ(list[1], "z");
    try {
        list.Strings(5);
        // Reached only when the call above did not throw.
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // Two lines are left here, so 4 lies beyond even the append position 2.
    EXPECT_THROW(list.Insert(4, "x"), EStringListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(RtlStringList, CapacityKeepsLinesAndRoom) {
    TStringList list;
    list.Add("a");
    list.Add("b");
    list.SetCapacity(100);
    EXPECT_GE(list.Capacity(), 100);
    const std::string* primeira = &list.Strings(0);
    for (int i = 0; i < 98; ++i) list.Add(std::to_string(i));
    EXPECT_EQ(&list.Strings(0), primeira);  // no reallocation within the room asked for
    list.SetCapacity(1);  // below Count: the lines stay
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[99], "97");
}

TEST(RtlStringList, NamesAndValues) {
    TStringList list;
    list.SetText("USER=norva\r\nPASSWORD=a=b\r\nsem separador\r\nuser=second\r\nVAZIO=");
    EXPECT_EQ(list.Values("USER"), "norva");
    EXPECT_EQ(list.Values("user"), "norva");  // the first entry of a name wins
    // Only the first separator splits a line; later ones belong to the value.
    EXPECT_EQ(list.Values("PASSWORD"), "a=b");
    EXPECT_EQ(list.Values("VAZIO"), "");
    EXPECT_EQ(list.Values("missing"), "");
    // Values returns the same empty string for an empty value, a missing name and a line without
    // separator, so it cannot tell them apart.
    EXPECT_EQ(list.Values("sem separador"), "");
    EXPECT_EQ(list.Names(0), "USER");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(1), "a=b");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.IndexOfName("Password"), 1);
    EXPECT_EQ(list.IndexOfName("sem separador"), -1);

    // Only the first match is rewritten; "user=second" keeps its text although its name matches
    // too.
    list.SetValue("USER", "outro");
    EXPECT_EQ(list[0], "USER=outro");
    EXPECT_EQ(list[3], "user=second");
    list.SetValue("NOVO", "1");
    EXPECT_EQ(list[list.Count() - 1], "NOVO=1");
    list.SetValue("USER", "");  // an empty value deletes the line
    EXPECT_EQ(list.IndexOfName("USER"), 2);
    EXPECT_EQ(list.Values("USER"), "second");
    list.SetValueFromIndex(0, "x");
    EXPECT_EQ(list[0], "PASSWORD=x");

    list.SetNameValueSeparator(':');
    list.Add("HOST:localhost");
    EXPECT_EQ(list.Values("HOST"), "localhost");
}

TEST(RtlStringList, TextSplitsOnEveryLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one break, a lone CR or LF is one as well, and a break at the end closes the last
    // line without opening another. So "a\r\r\nb" reads as CR, then CR LF, and gives "a", "", "b".
    const Case cases[] = {{"a\r\nb", {"a", "b"}},    {"a\nb\n", {"a", "b"}},   {"a\rb\r\n", {"a", "b"}},
                          {"a\n\nb", {"a", "", "b"}}, {"", {}},                 {"\r\n", {""}},
                          {"a\r\r\nb", {"a", "", "b"}}, {"a\n\rb", {"a", "", "b"}}, {"a\r", {"a"}},
                          {"\r\r", {"", ""}},         {"\n", {""}},            {"a", {"a"}},
                          {"a\r\n\r\nb\n", {"a", "", "b"}}, {"ação\r\nçé", {"ação", "çé"}}};
    TStringList list;
    for (const Case& c : cases) {
        list.SetText(c.text);
        // ASSERT, because with a wrong count the loop below could index past the end of c.lines.
        ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], c.lines[static_cast<std::size_t>(i)]);
    }
    list.SetText("x\ny");
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(RtlStringList, CommaText) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    };
    // Blanks separate items as commas do, and blanks around a comma are dropped. Two commas in a
    // row, or one at the end, make an empty item. Within quotes a blank is data and a doubled
    // quote stands for one.
    const Case cases[] = {{"a,b,c", {"a", "b", "c"}},
                          {"a b,c", {"a", "b", "c"}},
                          {"\"a b\",c", {"a b", "c"}},
                          {" a , b ", {"a", "b"}},
                          {"a,,b", {"a", "", "b"}},
                          {"a,", {"a", ""}},
                          {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
                          {"", {}},
                          {"\"\"", {""}}};
    TStringList list;
    for (const Case& c : cases) {
        list.SetCommaText(c.text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.items.size())) << c.text;
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], c.items[static_cast<std::size_t>(i)]) << c.text;
    }
    list.Clear();
    list.Add("a");
    list.Add("b c");
    list.Add("d,e");
    list.Add("f\"g");
    list.Add("");
    EXPECT_EQ(list.CommaText(), "a,\"b c\",\"d,e\",\"f\"\"g\",");
    list.Clear();
    list.Add("");
    // A single empty item needs the quotes, since empty text would read back as no items at all.
    EXPECT_EQ(list.CommaText(), "\"\"");
}

TEST(RtlStringList, DelimitedTextWithStrictDelimiter) {
    TStringList list;
    list.SetDelimiter('|');
    // Strict mode leaves the delimiter as the only separator, so blanks stay in " 135 " and "a b",
    // and the two bars at the end give two empty items.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText("Autorizado o uso| 135 |a b||");
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[0], "Autorizado o uso");
    EXPECT_EQ(list[1], " 135 ");
    EXPECT_EQ(list[2], "a b");
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(list[4], "");
    EXPECT_EQ(list.DelimitedText(), "Autorizado o uso| 135 |a b||");

    list.SetStrictDelimiter(false);
    list.SetDelimitedText("a b|c");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "b");
    list.SetQuoteChar('\'');
    list.SetDelimitedText("'x|y'|z");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "x|y");
    EXPECT_EQ(list.DelimitedText(), "'x|y'|z");
}

TEST(RtlStringList, SortedListsAndDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"pera", "Abacaxi", "uva", "banana"}) list.Add(s);
    EXPECT_EQ(list.CommaText(), "Abacaxi,banana,pera,uva");
    EXPECT_EQ(list.Add("UVA"), 3);  // dupIgnore: the existing index
    EXPECT_EQ(list.Count(), 4);
    int index;
    EXPECT_TRUE(list.Find("BANANA", index));
    EXPECT_EQ(index, 1);
    // On a miss Find still sets the index, to the place where the string would go: "caju" belongs
    // between "banana" at 1 and "pera" at 2.
    EXPECT_FALSE(list.Find("caju", index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.IndexOf("Pera"), 2);
    // A position chosen by the caller could break the order, so Insert and SetStrings both throw
    // on a sorted list.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    try {
        list.SetStrings(0, "x");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }

    list.SetDuplicates(dupError);
    try {
        list.Add("pera");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    list.SetDuplicates(dupAccept);
    list.Add("pera");
    EXPECT_EQ(list.Count(), 5);

    // Once case counts, "PERA" is no duplicate of "pera", so even dupIgnore lets it in. It lands
    // ahead of "banana" because capitals sort before small letters.
    list.SetCaseSensitive(true);
    list.SetDuplicates(dupIgnore);
    list.Add("PERA");
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list[0], "Abacaxi");
    EXPECT_EQ(list[1], "PERA");
}

TEST(RtlStringList, SortAndCustomSort) {
    TStringList list;
    list.SetCommaText("c,a,B,é,e");
    list.Sort();
    EXPECT_EQ(list.CommaText(), "a,B,c,e,é");
    // The comparer gets the list and two indexes. Swapping the operands gives descending order,
    // and as CompareStr minds case, "B" ends up after "a".
    list.CustomSort([](TStringList& l, int a, int b) { return CompareStr(l[b], l[a]); });
    EXPECT_EQ(list.CommaText(), "é,e,c,a,B");
    std::vector<std::string> many;
    // 37 and 200 have no common factor, so this yields each number from 0 to 199 once, in
    // scrambled order.
    for (int i = 0; i < 200; ++i) many.push_back(IntToStr((i * 37) % 200));
    list.Clear();
    for (const std::string& s : many) list.Add(s);
    list.CustomSort([](TStringList& l, int a, int b) { return StrToInt(l[a]) - StrToInt(l[b]); });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(list[i], IntToStr(i));
}

// Adds one to the caller's counter when destroyed. The counter is only pointed to, so it must
// outlive the object.
class Tracked : public TObject {
public:
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(RtlStringList, ObjectsAndOwnership) {
    int deaths = 0;
    {
        TStringList list(true);
        list.AddObject("a", new Tracked(&deaths));
        list.AddObject("b", new Tracked(&deaths));
        list.AddObject("c", new Tracked(&deaths));
        EXPECT_EQ(list.IndexOfObject(list.Objects(1)), 1);
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        list.Exchange(0, 1);
        EXPECT_EQ(list[0], "c");
    }
    // One object died in Delete, the other two with the list at the end of the scope.
    EXPECT_EQ(deaths, 3);
    TStringList plain;
    // Lives on the stack, so a list that deleted it would destroy it twice. Its own destructor
    // runs after the last check, which is why the count stays at 3.
    Tracked kept(&deaths);
    plain.AddObject("x", &kept);
    plain.Clear();
    EXPECT_EQ(deaths, 3);
}

TEST(RtlStringList, AssignAddStringsAndMove) {
    TStringList a, b;
    a.SetCommaText("1,2,3");
    a.SetNameValueSeparator(':');
    b.Add("old");
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_EQ(b.NameValueSeparator(), ':');
    b.AddStrings(a);
    EXPECT_EQ(b.CommaText(), "1,2,3,1,2,3");
    // The line is taken out first and then put at index 5 of the result, which makes it the last
    // one.
    b.Move(0, 5);
    EXPECT_EQ(b.CommaText(), "2,3,1,2,3,1");
}

TEST(RtlStringList, TakeStringsMovesTheLinesOut) {
    int deaths = 0, changes = 0;
    TStringList list(true);
    list.OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(list.TakeStrings().empty());
    EXPECT_EQ(changes, 0);
    const std::string longa(100, 'x');
    list.AddObject("a", new Tracked(&deaths));
    list.Add(longa);
    list.AddObject("c", new Tracked(&deaths));
    // The adds above fired the event too; from here on only TakeStrings is counted.
    changes = 0;
    EXPECT_EQ(list.TakeStrings(), (std::vector<std::string>{"a", longa, "c"}));
    EXPECT_EQ(list.Count(), 0);
    // Only the strings are handed out; an owning list destroys the objects attached to them.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(changes, 1);
    list.Add("d");  // the list goes on as an empty one
    EXPECT_EQ(list.Text(), "d\r\n");
}

TEST(RtlStringList, OnChangeFiresOncePerUpdate) {
    TStringList list;
    int changes = 0, changing = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.OnChanging = [&](TObject*) { ++changing; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);
    list.SetText("a\nb\nc");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(changing, 2);
    // Between BeginUpdate and EndUpdate changes are held back, so the add and the delete together
    // raise OnChange once, at the end.
    list.BeginUpdate();
    list.Add("d");
    list.Delete(0);
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(list.ClassName(), "TStringList");
}

}  // namespace
