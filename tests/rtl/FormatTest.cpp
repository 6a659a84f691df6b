/*
 * Checks Format directive by directive against expected texts, then the errors it raises for
 * arguments that are missing or of the wrong type. The last tests cover exceptions that build
 * their message from a format, and the one Abort raises.
 */
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

namespace {

TEST(RtlFormat, DirectivesTable) {
    struct Case {
        std::string got, expected;
    };
    // Every Format call runs while this array is built, so an exception in one row ends the test
    // before any row is compared. An index moves the position for what follows: "%1:s %0:s %s"
    // takes b, then a, then the one after a, which is b again. Widths count characters, not bytes:
    // "Ação" is 6 bytes in UTF-8 but gets 6 spaces to fill 10. Precision on %d counts digits
    // without the sign, so -5 gives -0005.
    const Case cases[] = {
        {Format("%s", {"abc"}), "abc"},
        {Format("%d itens", {5}), "5 itens"},
        {Format("%d", {-42}), "-42"},
        {Format("%.4d", {-5}), "-0005"},
        {Format("%0.4d", {42}), "0042"},
        {Format("%5d|", {42}), "   42|"},
        {Format("%-5d|", {42}), "42   |"},
        {Format("%f", {1.5}), "1,50"},
        {Format("%.2f", {2.675}), "2,68"},
        {Format("%.0f", {2.5}), "3"},
        {Format("%5.2f|", {3.14159}), " 3,14|"},
        {Format("%.3f", {-0.0005}), "-0,001"},
        {Format("%n", {1234567.891}), "1.234.567,89"},
        {Format("%.0n", {1234567.5}), "1.234.568"},
        {Format("%m", {1234.5}), "R$ 1.234,50"},
        {Format("%e", {1234.5}), "1,23450000000000E+003"},
        {Format("%.3e", {-0.00012345}), "-1,23E-004"},
        {Format("%g", {1.5}), "1,5"},
        {Format("%g|%.2g", {1e20, 1234.0}), "1E20|1,2E3"},
        {Format("%x", {255}), "FF"},
        {Format("%.4x", {255}), "00FF"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%-10s|", {"Ação"}), "Ação      |"},
        {Format("%10s|", {"nº"}), "        nº|"},
        {Format("%.3s", {"abcdef"}), "abc"},
        {Format("%*d", {4, 7}), "   7"},
        {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
        {Format("100%%", {}), "100%"},
        {Format("%s=%d", {std::string("x"), 3LL}), "x=3"},
        {Format("%s", {'c'}), "c"},
        {Format("%.2f", {Currency::FromRaw(12345)}), "1,23"},
        {Format("%.2f", {Currency::FromRaw(12355)}), "1,24"},
        {Format("%s / %d / %.1f", {Variant("v"), Variant(7), Variant(2.25)}), "v / 7 / 2,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(RtlFormat, WrongArgumentsRaiseConvertErrors) {
    try {
        Format("%d", {"abc"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
    try {
        Format("%s %s", {"a"});
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the directive left without an argument, not the whole format.
        EXPECT_EQ(e.Message(), "No argument for format '%s'");
    }
    // An integer is not converted for %f, nor for %s on the next line.
    EXPECT_THROW(Format("%f", {5}), EConvertError);
    EXPECT_THROW(Format("%s", {5}), EConvertError);
    EXPECT_THROW(Format("%k", {5}), EConvertError);
    EXPECT_THROW(Format("abc %", {5}), EConvertError);
}

TEST(RtlFormat, ExceptionsTakeFormattedMessages) {
    try {
        throw EDatabaseError("Sequence %s não existe!", {"SEQ_X"});
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Sequence SEQ_X não existe!");
        // The name is that of the class thrown, though the exception is caught through its base.
        EXPECT_EQ(e.ClassName(), "EDatabaseError");
    }
}

TEST(RtlFormat, AbortIsSilentAndNamed) {
    try {
        Abort();
        FAIL();
    } catch (const EAbort& e) {
        EXPECT_EQ(e.ClassName(), "EAbort");
        EXPECT_EQ(e.Message(), "Operation aborted");
    }
}

}  // namespace
