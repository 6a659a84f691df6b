/*
 * Pins how a Variant pairs a value with a type code: which code each way of building it gives,
 * what conversions return or throw, and which type an operation results in. Values enter through
 * constructors or functions such as VarFromDateTime and leave through the As methods or VarAsType.
 * Empty and Null stay distinct throughout: an empty variant reads as 0, "" or False, while Null
 * throws when AsInteger or AsString is called on it. In text, numbers use a decimal comma and
 * dates put the day first.
 */
#include <gtest/gtest.h>

#include "rtl/DateUtils.h"
#include "rtl/Variants.h"

namespace {

TEST(RtlVariant, TypeCodesOfTheConstructors) {
    struct Case {
        Variant v;
        TVarType type;
    };
    // The C++ type of the argument picks the code, so the casts matter: a bare 1 would give
    // varInteger. Dates go through VarFromDateTime because a plain 1.0 would become varDouble, and
    // the two older string codes need their own From functions because ordinary text becomes
    // varUString.
    const Case cases[] = {{Variant(), varEmpty},
                          {Null(), varNull},
                          {Variant(short(1)), varSmallint},
                          {Variant(1), varInteger},
                          {Variant(1.5f), varSingle},
                          {Variant(1.5), varDouble},
                          {Variant(Currency(1)), varCurrency},
                          {VarFromDateTime(1.0), varDate},
                          {Variant::FromOleStr("a"), varOleStr},
                          {Variant(true), varBoolean},
                          {Variant(static_cast<signed char>(1)), varShortInt},
                          {Variant(static_cast<unsigned char>(1)), varByte},
                          {Variant(static_cast<unsigned short>(1)), varWord},
                          {Variant(1u), varLongWord},
                          {Variant(1LL), varInt64},
                          {Variant::FromAnsiString("a"), varString},
                          {Variant("a"), varUString},
                          {Variant(std::string("a")), varUString}};
    for (const Case& c : cases) EXPECT_EQ(VarType(c.v), c.type) << VarTypeAsText(c.type);
    // The numbers themselves are pinned, so renumbering the codes fails here even though the
    // checks by name above would still pass.
    EXPECT_EQ(varSmallint, 2);
    EXPECT_EQ(varOleStr, 8);
    EXPECT_EQ(varBoolean, 11);
    EXPECT_EQ(varInt64, 20);
    EXPECT_EQ(varString, 0x100);
    EXPECT_EQ(varUString, 0x102);
}

TEST(RtlVariant, NullAndEmpty) {
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    // VarToStr turns Null into an empty string, whereas AsString on the same value throws.
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
    EXPECT_EQ(VarToStrDef(Variant(5), "-"), "5");
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_FALSE(Variant().AsBoolean());
}

TEST(RtlVariant, ConversionsTable) {
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency and the text
    // "2,5" follow the same rule.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(Currency(2.5)).AsInteger(), 2);
    // True is -1 as an integer, not 1, and the text "True" gives the same.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant("2,5").AsInteger(), 2);
    EXPECT_EQ(Variant("True").AsInteger(), -1);
    EXPECT_DOUBLE_EQ(Variant("1,25").AsDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Variant(Currency(1.25)).AsDouble(), 1.25);
    // The raw form of Currency is the amount times 10000: 1234,5678 is 12345678 and 0.1 is 1000.
    EXPECT_EQ(Variant("1234,5678").AsCurrency(), Currency::FromRaw(12345678));
    EXPECT_EQ(Variant(0.1).AsCurrency(), Currency::FromRaw(1000));
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_TRUE(Variant(2).AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    // Widened to double, 0.1f is about 0.10000000149, so "0,1" requires formatting at single
    // precision.
    EXPECT_EQ(Variant(0.1f).AsString(), "0,1");
    EXPECT_EQ(Variant(Currency(2.5)).AsString(), "2,5");
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant(-7LL).AsString(), "-7");
    EXPECT_EQ(VarFromDateTime(EncodeDateTime(2024, 3, 5, 10, 0, 0, 0)).AsString(), "05/03/2024 10:00:00");
    EXPECT_DOUBLE_EQ(Variant("05/03/2024").AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(VarType(VarAsType(Variant("12"), varInteger)), varInteger);
    EXPECT_EQ(VarAsType(Variant(300), varSmallint).AsInteger(), 300);
    EXPECT_EQ(VarType(VarAsType(Variant(1), varUString)), varUString);
    EXPECT_EQ(VarAsType(Variant(1), varString).AsString(), "1");
    EXPECT_EQ(VarType(VarAsType(Variant(1), varDate)), varDate);
}

TEST(RtlVariant, ConversionsThatRaise) {
    struct Case {
        Variant v;
        TVarType to;
        std::string message;
    };
    // The message names the type the variant holds and the type asked for. Null fails for each
    // target listed, even text and Boolean, and text fails when it cannot be read as the target.
    const Case cases[] = {
        {Null(), varInteger, "Could not convert variant of type (Null) into type (Integer)"},
        {Null(), varDouble, "Could not convert variant of type (Null) into type (Double)"},
        {Null(), varUString, "Could not convert variant of type (Null) into type (UnicodeString)"},
        {Null(), varDate, "Could not convert variant of type (Null) into type (Date)"},
        {Null(), varBoolean, "Could not convert variant of type (Null) into type (Boolean)"},
        {Variant("abc"), varInteger, "Could not convert variant of type (UnicodeString) into type (Integer)"},
        {Variant("abc"), varDouble, "Could not convert variant of type (UnicodeString) into type (Double)"},
        {Variant("abc"), varCurrency, "Could not convert variant of type (UnicodeString) into type (Currency)"},
        {Variant("abc"), varDate, "Could not convert variant of type (UnicodeString) into type (Date)"},
        {Variant("talvez"), varBoolean, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
        {Variant::FromAnsiString("x"), varSmallint, "Could not convert variant of type (String) into type (Smallint)"},
    };
    for (const Case& c : cases) {
        try {
            VarAsType(c.v, c.to);
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << c.message;
        } catch (const EVariantTypeCastError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // AsInteger gives the same message as VarAsType, and callers can catch it as the broader
    // EVariantError.
    try {
        Null().AsInteger();
        FAIL();
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
    }
    EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
    // These values are readable numbers that do not fit: 70000 is above the Smallint limit of
    // 32767, -1 is below the Byte range, and 5000000000 is above 2147483647. They raise an
    // overflow error instead of being cut down.
    EXPECT_THROW(VarAsType(Variant(70000), varSmallint), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(-1), varByte), EVariantOverflowError);
    EXPECT_THROW(Variant(1e20).AsInteger(), EVariantOverflowError);
    EXPECT_THROW(Variant(5000000000LL).AsInteger(), EVariantOverflowError);
}

TEST(RtlVariant, ArithmeticAndComparison) {
    // The operands decide the result type: integer with double gives double, integer with Currency
    // gives Currency, and a date plus an integer stays a date. Two texts are joined, but text with
    // a number is parsed and added.
    EXPECT_EQ(VarType(Variant(1) + Variant(2)), varInteger);
    EXPECT_EQ((Variant(1) + Variant(2)).AsInteger(), 3);
    EXPECT_EQ(VarType(Variant(1) + Variant(0.5)), varDouble);
    EXPECT_EQ(VarType(Variant(1) + Variant(Currency(0.5))), varCurrency);
    EXPECT_EQ((Variant("a") + Variant("b")).AsString(), "ab");
    EXPECT_DOUBLE_EQ((Variant("1,5") + Variant(1)).AsDouble(), 2.5);
    // Null on either side makes the result Null; arithmetic does not throw for it as the
    // conversions do.
    EXPECT_TRUE(VarIsNull(Variant(1) + Null()));
    EXPECT_TRUE(VarIsNull(Null() * Variant(2)));
    EXPECT_EQ(VarType(VarFromDateTime(10) + Variant(1)), varDate);
    EXPECT_DOUBLE_EQ((Variant(1) / Variant(4)).AsDouble(), 0.25);
    EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
    // 2147483648 does not fit 32 bits, so the sum moves up to varInt64 instead of wrapping.
    EXPECT_EQ(VarType(Variant(2147483647) + Variant(1)), varInt64);

    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Null() == Variant(0));
    // Null sorts below numbers, negative ones included, and differs from 0.
    EXPECT_TRUE(Null() < Variant(-5));
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant("10") == Variant(10));
    EXPECT_TRUE(Variant("abc") < Variant("abd"));
    // An empty variant compares as the neutral value of the other side, 0 for a number and "" for
    // text.
    EXPECT_TRUE(Variant() == Variant(0));
    EXPECT_TRUE(Variant() == Variant(""));
    EXPECT_TRUE(Variant(Currency(1.5)) > Variant(Currency(1.4999)));
    EXPECT_TRUE(Variant(true) == Variant(-1));
}

TEST(RtlVariant, Predicates) {
    EXPECT_TRUE(VarIsNumeric(Variant(1)));
    EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
    // The type held decides, not the content, so text that reads as a number is not numeric.
    EXPECT_FALSE(VarIsNumeric(Variant("1")));
    EXPECT_TRUE(VarIsStr(Variant::FromOleStr("")));
    EXPECT_TRUE(VarIsFloat(VarFromDateTime(1)));
    EXPECT_TRUE(VarIsOrdinal(Variant(true)));
    EXPECT_EQ(VarTypeAsText(varLongWord), "LongWord");
}

}  // namespace
