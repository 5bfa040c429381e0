// The look table's rows are wired through: each names a property the widget
// has, its option is offered, parsed into its field and read back by the
// control through the appearance store, and a bad value is refused naming
// the option. A new row passes here or shows which part it lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QVariant>

#include "qt/detail/look_table.h"
#include "qt/xeltgraf_widget.h"
#include "tools/dibujar/appearance_store.h"
#include "tools/dibujar/options.h"

namespace xelt::tools::test {
namespace {

using qt::detail::LookKind;
using qt::detail::LookRow;

// Arguments the test tries for one kind of row: `good` has to parse and set the row's field, `bad`
// has to be refused with the option named in the message.
struct KindValues {
    LookKind kind;
    const char* good;
    const char* bad;  // null: every value is taken
};

// None and Switch have no entry because the test deals with those rows before it looks here. A row
// of any other kind needs one.
const KindValues kValues[] = {
    {LookKind::Text, "Hola", nullptr},     {LookKind::Colour, "#102030", "zz"},
    {LookKind::FontName, "Serif", " "},    {LookKind::FontSize, "12", "0"},
};

// Null when the kind has no entry. The test asserts on that, so a new kind fails there until it
// gets values.
const KindValues* ValuesOf(LookKind kind) {
    for (const KindValues& v : kValues)
        if (v.kind == kind) return &v;
    return nullptr;
}

// One dash for a name of one byte, two for a longer one: "x" gives "-x", "xy" gives "--xy".
QString Dashed(const char* name) { return QString::fromUtf8(std::strlen(name) == 1 ? "-" : "--") + name; }

// The output and the data file are always supplied, so the result turns on the `look` arguments
// alone.
ParseResult Parse(const QStringList& look, Options& options, QString& text) {
    return ParseCommandLine(QStringList{"xeltgraf", "dibujar"} + look + QStringList{"-o", "x.png", "datos.csv"},
                            options, text);
}

TEST(LookTable, EveryRowIsAWidgetPropertyParsedIntoItsFieldAndReadByTheControl) {
    // Título and Gráfico_Barras are the widget's dynamic properties.
    qt::XeltGrafWidget widget;
    // QObject::property gives an invalid QVariant for a name that is neither declared nor set
    // dynamically.
    const auto has = [&](const char* name) { return widget.property(name).isValid(); };
    Options none;
    QString help;
    ASSERT_EQ(ParseCommandLine({"xeltgraf", "dibujar", "--help"}, none, help), ParseResult::Help);
    for (const LookRow& row : qt::detail::LookRows()) {
        SCOPED_TRACE(row.property);
        EXPECT_TRUE(has(row.property));
        if (row.systemTwin) {
            EXPECT_TRUE(has(row.systemTwin)) << row.systemTwin;
        }
        // A row of this kind has no option to parse, so only its property names are checked.
        if (row.kind == LookKind::None) continue;
        ASSERT_NE(row.on.name, nullptr);
        EXPECT_TRUE(help.contains(Dashed(row.on.name))) << row.on.name;

        if (row.kind == LookKind::Switch) {
            ASSERT_NE(row.off.name, nullptr);
            EXPECT_TRUE(help.contains(Dashed(row.off.name))) << row.off.name;
            // Each direction gets fresh Options, so the value read back can't be left from the
            // other one.
            for (const bool on : {true, false}) {
                Options o;
                QString text;
                ASSERT_EQ(Parse({Dashed(on ? row.on.name : row.off.name)}, o, text), ParseResult::Run) << text.toStdString();
                // Must hold before the next line dereferences the field: unset differs from set to
                // off.
                ASSERT_TRUE(o.drawing.look.*row.flag);
                EXPECT_EQ(*(o.drawing.look.*row.flag), on);
                AppearanceStore store(nullptr, o.drawing.look);
                Variant read;
                ASSERT_TRUE(store.ReadProperty(row.property, Variant(), read).ok());
                Boolean b = kFalse;
                ASSERT_TRUE(ToBoolean(read, b).ok());
                // Compared with kFalse, so any other Boolean value counts as on.
                EXPECT_EQ(b != kFalse, on);
            }
            Options o;
            QString text;
            // Both switches of a pair on one command line are an error; neither wins by coming
            // last.
            EXPECT_EQ(Parse({Dashed(row.on.name), Dashed(row.off.name)}, o, text), ParseResult::Error);
            continue;
        }

        const KindValues* values = ValuesOf(row.kind);
        ASSERT_NE(values, nullptr) << "a kind without values in this test";
        Options o;
        QString text;
        ASSERT_EQ(Parse({Dashed(row.on.name), values->good}, o, text), ParseResult::Run) << text.toStdString();
        EXPECT_TRUE(qt::detail::IsSet(row, o.drawing.look));
        if (row.kind == LookKind::Colour) {
            AppearanceStore store(nullptr, o.drawing.look);
            Variant read;
            ASSERT_TRUE(store.ReadProperty(row.property, Variant(), read).ok());
            std::int32_t c = 0;
            ASSERT_TRUE(ToInt32(read, c).ok());
            // #102030 has red 0x10, green 0x20 and blue 0x30. The three bytes differ, so a swapped
            // order would show.
            EXPECT_EQ(c, 0x302010);  // #RRGGBB as the control's 0x00BBGGRR
        }
        if (row.kind == LookKind::FontName || row.kind == LookKind::FontSize) {
            AppearanceStore store(nullptr, o.drawing.look);
            Variant read;
            // Name and size are read from one "Font" object rather than under the row's own
            // property, and each row checks just its part.
            ASSERT_TRUE(store.ReadProperty("Font", Variant(std::make_shared<FontObject>()), read).ok());
            FontRef font;
            ASSERT_TRUE(ToFont(read, font).ok());
            if (row.kind == LookKind::FontName) {
                EXPECT_EQ(font->Name, "Serif");
            } else {
                EXPECT_EQ(font->Size, 12);
            }
        }
        // Skipped for Text, which has no refused value.
        if (values->bad) {
            Options refused;
            ASSERT_EQ(Parse({Dashed(row.on.name), values->bad}, refused, text), ParseResult::Error);
            EXPECT_TRUE(text.contains(Dashed(row.on.name))) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace xelt::tools::test
