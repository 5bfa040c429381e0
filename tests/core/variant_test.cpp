// The runtime's conversions of the host variant.
#include "host/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace xelt {
namespace {

// The first field is the decimal separator and the second the thousands one, so "1.234,5" reads as
// 1234.5. Calls that leave the argument out read the point as the decimal mark and the comma as
// grouping.
const Separadores kSpanish{",", "."};

// Builds the label a failed row prints. ToText refuses a font object, and the "?" keeps that row
// recognisable as "Font ?" instead of leaving the value blank.
std::string Show(const Variant& v) {
    std::string text;
    if (!ToText(v, text).ok()) text = "?";
    return std::string(TypeName(v)) + " " + text;
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range is
// judged after rounding, so 2147483647.5 becomes 2147483648 and overflows. NaN counts as overflow
// too. An Empty converts to 0, but an empty string is a type mismatch.
TEST(Variant, ToInt32) {
    struct Row {
        Variant in;
        ErrorCode code;
        std::int32_t want;
    };
    const Row rows[] = {
        {Empty{}, ErrorCode::Ninguno, 0},
        {kTrue, ErrorCode::Ninguno, -1},
        {kFalse, ErrorCode::Ninguno, 0},
        {std::int16_t{-7}, ErrorCode::Ninguno, -7},
        {std::int32_t{2147483647}, ErrorCode::Ninguno, 2147483647},
        {2.5f, ErrorCode::Ninguno, 2},
        {3.5, ErrorCode::Ninguno, 4},
        {-2.5, ErrorCode::Ninguno, -2},
        {std::string("1,234"), ErrorCode::Ninguno, 1234},
        {std::string(" 12 "), ErrorCode::Ninguno, 12},
        {std::string("Verdadero"), ErrorCode::Ninguno, -1},
        {std::string("false"), ErrorCode::Ninguno, 0},
        {std::string("2.5"), ErrorCode::Ninguno, 2},
        {3e9, ErrorCode::Desbordamiento, 0},
        {2147483647.5, ErrorCode::Desbordamiento, 0},
        {std::nan(""), ErrorCode::Desbordamiento, 0},
        {std::string("abc"), ErrorCode::TiposNoCoinciden, 0},
        {std::string(""), ErrorCode::TiposNoCoinciden, 0},
        {std::make_shared<FontObject>(), ErrorCode::TiposNoCoinciden, 0},
    };
    for (const Row& r : rows) {
        // No row wants 99, so finding it afterwards proves that a failed conversion left the
        // output alone. The want of a failing row is never compared.
        std::int32_t out = 99;
        EXPECT_EQ(ToInt32(r.in, out).code(), r.code) << Show(r.in);
        EXPECT_EQ(out, r.code == ErrorCode::Ninguno ? r.want : 99) << Show(r.in);
    }
}

TEST(Variant, ToInt16RangeAndSeparators) {
    std::int16_t out = 0;
    // The source type is wider than the target: 40000 fits a Long but lies above 32767.
    EXPECT_EQ(ToInt16(std::int32_t{40000}, out).code(), ErrorCode::Desbordamiento);
    // Beyond the limit as written, but the tie rounds to the even -32768, which is the lowest
    // value that fits.
    EXPECT_EQ(ToInt16(-32768.5, out).code(), ErrorCode::Ninguno);
    EXPECT_EQ(out, -32768);
    // The point groups digits here; taken as a decimal mark it would leave 1.
    ASSERT_TRUE(ToInt16(std::string("1.234"), out, kSpanish).ok());
    EXPECT_EQ(out, 1234);
    // Read as 12.5, then rounded to the even 12.
    ASSERT_TRUE(ToInt16(std::string("12,5"), out, kSpanish).ok());
    EXPECT_EQ(out, 12);
}

// Numbers are tested against zero without rounding, so 0.25 is True although it would round to 0.
// Strings may hold a truth word in either language, in any of the letter cases tried, or a number;
// "sí" is neither and fails.
TEST(Variant, ToBoolean) {
    struct Row {
        Variant in;
        ErrorCode code;
        Boolean want;
    };
    const Row rows[] = {
        {Empty{}, ErrorCode::Ninguno, kFalse},
        {kTrue, ErrorCode::Ninguno, kTrue},
        {Boolean{1}, ErrorCode::Ninguno, Boolean{1}},  // a Boolean is kept as it is: still not True
        {std::int16_t{1}, ErrorCode::Ninguno, kTrue},  // any non-zero number is True, stored as -1
        {std::int16_t{0}, ErrorCode::Ninguno, kFalse},
        {std::int32_t{5}, ErrorCode::Ninguno, kTrue},
        {0.25, ErrorCode::Ninguno, kTrue},
        {std::string("TRUE"), ErrorCode::Ninguno, kTrue},
        {std::string("falso"), ErrorCode::Ninguno, kFalse},
        {std::string("0"), ErrorCode::Ninguno, kFalse},
        {std::string("-1"), ErrorCode::Ninguno, kTrue},
        {std::string("sí"), ErrorCode::TiposNoCoinciden, kFalse},
        {std::make_shared<FontObject>(), ErrorCode::TiposNoCoinciden, kFalse},
    };
    for (const Row& r : rows) {
        // 7 is no row's wanted value, so it shows whether a failure wrote to the output.
        Boolean out{7};
        EXPECT_EQ(ToBoolean(r.in, out).code(), r.code) << Show(r.in);
        EXPECT_EQ(out.value, r.code == ErrorCode::Ninguno ? r.want.value : 7) << Show(r.in);
    }
}

TEST(Variant, ToSingleAndToDouble) {
    Single f = 0;
    ASSERT_TRUE(ToSingle(std::string("1.234,5"), f, kSpanish).ok());
    // 1234.5 has an exact binary form, so plain equality holds without a tolerance.
    EXPECT_EQ(f, 1234.5f);
    // The largest finite single is about 3.4e38. The value from the conversion before must survive
    // the overflow.
    EXPECT_EQ(ToSingle(1e39, f).code(), ErrorCode::Desbordamiento);
    EXPECT_EQ(f, 1234.5f);
    double d = 0;
    ASSERT_TRUE(ToDouble(std::int32_t{-5}, d).ok());
    EXPECT_EQ(d, -5);
    EXPECT_EQ(ToDouble(std::string("1,5"), d, kSpanish).code(), ErrorCode::Ninguno);
    EXPECT_EQ(d, 1.5);
}

TEST(Variant, ToText) {
    struct Row {
        Variant in;
        // A pointer lets each row choose its separators; both targets outlive the table.
        const Separadores* sep;
        const char* want;
    };
    const Separadores english;
    const Row rows[] = {
        {Empty{}, &english, ""},
        {kTrue, &english, "Verdadero"},
        {kFalse, &english, "Falso"},
        {std::int16_t{-3}, &english, "-3"},
        {std::int32_t{123456}, &english, "123456"},
        {2.5f, &english, "2.5"},
        {2.5f, &kSpanish, "2,5"},
        {8.25f, &english, "8.25"},
        {0.1f, &english, "0.1"},  // the single's shortest form, not its double expansion
        {0.1, &english, "0.1"},
        {std::string("Título"), &english, "Título"},
    };
    for (const Row& r : rows) {
        std::string out;
        // The label is the type name alone, since Show would itself call the ToText under test.
        ASSERT_TRUE(ToText(r.in, out, *r.sep).ok()) << TypeName(r.in);
        EXPECT_EQ(out, r.want) << TypeName(r.in);
    }
    std::string out = "kept";
    EXPECT_EQ(ToText(std::make_shared<FontObject>(), out).code(), ErrorCode::TiposNoCoinciden);
    EXPECT_EQ(out, "kept");
}

// The variant shares ownership of the font, so the pointers must match and not merely the
// contents.
TEST(Variant, ToFontKeepsTheObjectItself) {
    const FontRef font = std::make_shared<FontObject>();
    FontRef out;
    ASSERT_TRUE(ToFont(font, out).ok());
    EXPECT_EQ(out.get(), font.get());

    // Starts out holding a font, so that a failing call which cleared or replaced it would be
    // noticed.
    FontRef untouched = font;
    // A null reference is still of the font type but lacks an object, hence its own error; Empty
    // and strings are the wrong type altogether.
    EXPECT_EQ(ToFont(FontRef{}, untouched).code(), ErrorCode::SeRequiereUnObjeto);
    EXPECT_EQ(ToFont(std::string("Arial"), untouched).code(), ErrorCode::TiposNoCoinciden);
    EXPECT_EQ(ToFont(Empty{}, untouched).code(), ErrorCode::TiposNoCoinciden);
    EXPECT_EQ(untouched.get(), font.get());
}

TEST(Variant, TypeNames) {
    EXPECT_STREQ(TypeName(Empty{}), "Empty");
    EXPECT_STREQ(TypeName(kTrue), "Boolean");
    EXPECT_STREQ(TypeName(std::int16_t{1}), "Integer");
    EXPECT_STREQ(TypeName(std::int32_t{1}), "Long");
    EXPECT_STREQ(TypeName(1.0f), "Single");
    EXPECT_STREQ(TypeName(1.0), "Double");
    EXPECT_STREQ(TypeName(std::string()), "String");
    // The name follows the type held, even when the reference is null.
    EXPECT_STREQ(TypeName(FontRef{}), "Font");
}

}  // namespace
}  // namespace xelt
