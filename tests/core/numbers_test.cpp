// The number patterns "#,#0" and "#,#0.00" and reading their texts back.
#include "host/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace xelt {
namespace {

// The decimal separator comes first and the grouping separator second.
const Separadores kEnglish{".", ","};
const Separadores kSpanish{",", "."};

struct FormatRow {
    double value;
    Patron patron;
    const char* english;
    const char* spanish;
};

TEST(FormatearNumero, PatternsWithBothSeparators) {
    const FormatRow rows[] = {
        {3, Patron::Entero, "3", "3"},
        {0, Patron::Entero, "0", "0"},
        {100, Patron::Entero, "100", "100"},
        {1000, Patron::Entero, "1,000", "1.000"},
        {1234567, Patron::Entero, "1,234,567", "1.234.567"},
        {-1234567, Patron::Entero, "-1,234,567", "-1.234.567"},
        {2.5, Patron::Entero, "2", "2"},  // an exact half goes to the even digit
        {3.5, Patron::Entero, "4", "4"},
        {-2.5, Patron::Entero, "-2", "-2"},
        {999.5, Patron::Entero, "1,000", "1.000"},  // the carry reaches a new group
        {-0.4, Patron::Entero, "0", "0"},           // no "-0"
        {2147483648.0, Patron::Entero, "2,147,483,648", "2.147.483.648"},
        {2.5, Patron::DosDecimales, "2.50", "2,50"},
        {-2.5, Patron::DosDecimales, "-2.50", "-2,50"},
        {1234.5, Patron::DosDecimales, "1,234.50", "1.234,50"},
        {0, Patron::DosDecimales, "0.00", "0,00"},
        {0.125, Patron::DosDecimales, "0.12", "0,12"},  // exact binary half: even
        {0.375, Patron::DosDecimales, "0.38", "0,38"},
        {1.005, Patron::DosDecimales, "1.00", "1,00"},  // just below the half in binary
        {-0.001, Patron::DosDecimales, "0.00", "0,00"},
        {-0.005, Patron::DosDecimales, "-0.01", "-0,01"},  // just above the half in binary
        {999999.999, Patron::DosDecimales, "1,000,000.00", "1.000.000,00"},
        {1e15, Patron::DosDecimales, "1,000,000,000,000,000.00", "1.000.000.000.000.000,00"},
    };
    for (const FormatRow& r : rows) {
        std::string en, es;
        ASSERT_TRUE(FormatearNumero(r.value, r.patron, kEnglish, en).ok()) << r.value;
        ASSERT_TRUE(FormatearNumero(r.value, r.patron, kSpanish, es).ok()) << r.value;
        EXPECT_EQ(en, r.english) << r.value;
        EXPECT_EQ(es, r.spanish) << r.value;
    }
}

// Separators are strings and not single characters. U+202F takes three bytes in UTF-8 and has to
// go in whole between the groups.
TEST(FormatearNumero, SeparatorsOfSeveralBytes) {
    const Separadores narrowSpace{",", "\u202f"};
    std::string out;
    ASSERT_TRUE(FormatearNumero(1234567.891, Patron::DosDecimales, narrowSpace, out).ok());
    EXPECT_EQ(out, "1\u202f234\u202f567,89");
}

TEST(FormatearNumero, NonFiniteIsOverflowAndLeavesTheText) {
    const double bad[] = {std::nan(""), INFINITY, -INFINITY};
    for (double v : bad)
        for (Patron p : {Patron::Entero, Patron::DosDecimales}) {
            // Set anew for each pattern, so that the check after the call shows the failure left
            // the text alone.
            std::string out = "kept";
            EXPECT_EQ(FormatearNumero(v, p, kEnglish, out).code(), ErrorCode::Desbordamiento) << v;
            EXPECT_EQ(out, "kept");
        }
}

// The separators decide what a point means: "1.50" is 1.5 in English but 150 in Spanish, where the
// point is skipped as grouping. Group lengths are not checked.
TEST(LeerNumero, ReadsWhatTheFormatterWrites) {
    struct Row {
        const char* text;
        const Separadores* sep;
        double want;
    };
    const Row rows[] = {
        {"0", &kEnglish, 0},
        {"3", &kEnglish, 3},
        {"1,234.50", &kEnglish, 1234.5},
        {"-2.50", &kEnglish, -2.5},
        {"1,234,567", &kEnglish, 1234567},
        {"1.234,50", &kSpanish, 1234.5},
        {"-1.234.567", &kSpanish, -1234567},
        {"0,01", &kSpanish, 0.01},
        {"1.50", &kSpanish, 150},  // in Spanish the point groups
        {"12,34", &kEnglish, 1234},  // a grouping separator anywhere is skipped
    };
    for (const Row& r : rows) {
        // A start value that no row expects, so the row for 0 cannot pass unless the function
        // writes its result.
        double out = -99;
        ASSERT_TRUE(LeerNumero(r.text, *r.sep, out).ok()) << r.text;
        EXPECT_EQ(out, r.want) << r.text;
    }
}

// Only two decimals survive the trip, so the value read back is compared with the rounded one:
// 1.6666666 is written as 1.67, and both -0.004 and 0.0049 come back as 0.
TEST(LeerNumero, RoundTripsTheTwoDecimalPattern) {
    const double values[] = {1.5, 1.6666666, -0.004, 1234.5, 98765.4321, 0.0049};
    for (const Separadores* sep : {&kEnglish, &kSpanish})
        for (double v : values) {
            std::string text;
            ASSERT_TRUE(FormatearNumero(v, Patron::DosDecimales, *sep, text).ok());
            double back = 0;
            ASSERT_TRUE(LeerNumero(text, *sep, back).ok()) << text;
            // nearbyint also sends halves to the even number in the default rounding mode, as the
            // formatter does. The tolerance absorbs the last-bit differences between reading a
            // decimal text and dividing by 100.
            EXPECT_NEAR(back, std::nearbyint(v * 100) / 100, 1e-9) << text;
        }
}

// The whole text must be a number with at least one digit, so "-" and "," fail, as do spaces, a
// plus sign and an exponent. Grouping is skipped only before the decimal separator: "1,234.5,0" is
// refused although "12,34" is read.
TEST(LeerNumero, RejectsOtherTexts) {
    const char* bad[] = {"", "-", "abc", "1.2.3", "1e5", " 1", "1 ", "+1", "--1", "1,234.5,0", "1.5x", ","};
    for (const char* text : bad) {
        double out = 42;
        EXPECT_EQ(LeerNumero(text, kEnglish, out).code(), ErrorCode::TiposNoCoinciden) << '"' << text << '"';
        // A refused text leaves the caller's variable as it was.
        EXPECT_EQ(out, 42) << text;
    }
}

}  // namespace
}  // namespace xelt
