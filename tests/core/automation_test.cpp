// The type information of _XeltGraf and _C_Tooltip, name lookup, and
// late-bound calls: that each listed member reaches the real one, that the
// runtime's conversions apply, and that every bad call is a clear error that
// changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/automation.h"
#include "chart/xeltgraf.h"
#include "host/automation.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_tooltips.h"
#include "tooltip/automation.h"

namespace xelt {
namespace {

using test::FakeContainer;
using test::RecordingCanvas;
using test::RecordingTooltips;
using K = MemberKind;

constexpr K Get = K::PropertyGet;
constexpr K Let = K::PropertyLet;
// Let assigns a value and Set an object reference. In the tables below Font is the one property
// with a Set, and it has no Let.
constexpr K Set = K::PropertySet;
constexpr K Method = K::Method;

// Builds the text for traces and failure messages. Fonts return early with a fixed word, and a
// value ToText refuses shows as "?", so describing a case never fails the test by itself.
std::string Show(const Variant& v) {
    std::string text;
    if (std::holds_alternative<FontRef>(v)) return "Font";
    if (!ToText(v, text).ok()) text = "?";
    return std::string(TypeName(v)) + ":" + text;
}

// ---- Type information ----

struct Row {
    const char* name;
    K kind;
    // The accessors of one property share this id: both rows of Título hold 0x68030008. An id
    // therefore names a member only together with its kind, which is why FindMember and Invoke
    // take both.
    DispId dispid;
    VarType type;  // the result of a get, the parameter of a let or set
    const char* category;
};

// Compares the list position by position, so a member that moves to another slot fails even if its
// data is unchanged. A fatal assertion here leaves only this helper; the calling test goes on with
// its next statement.
void ExpectMembers(std::span<const MemberInfo> got, const std::vector<Row>& want) {
    // The sizes must agree first, because the loop indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Row& w = want[i];
        const MemberInfo& m = got[i];
        // The slot number is needed in the trace because a property's name occurs twice in the
        // list.
        SCOPED_TRACE("slot " + std::to_string(i) + " " + w.name);
        EXPECT_EQ(m.name, w.name);
        EXPECT_EQ(m.kind, w.kind);
        EXPECT_EQ(m.dispid, w.dispid);
        EXPECT_EQ(m.category, w.category);
        if (w.kind == Get) {
            EXPECT_EQ(m.result, w.type);
            EXPECT_TRUE(m.params.empty());
        } else if (w.kind == Let || w.kind == Set) {
            // Fatal, since the checks below read params[0].
            ASSERT_EQ(m.params.size(), 1u);
            EXPECT_EQ(m.params[0].type, w.type);
            EXPECT_FALSE(m.params[0].optional);
            // Only a Set takes its parameter by reference; a Let must not. This also tells the two
            // Font rows from a plain value property.
            EXPECT_EQ(m.params[0].byRef, w.kind == Set);
            EXPECT_EQ(m.result, VarType::Empty);
        } else {
            // Only the result of a method is compared here. The parameters of Introducir and
            // Iniciar have their own checks in the tests below.
            EXPECT_EQ(m.result, w.type);
        }
    }
}

TEST(XeltGrafTypeInfo, MembersInSlotOrder) {
    const char* A = "Apariencia";
    // The order is that of the slots, not of the ids or kinds: the property ids fall from
    // 0x68030009 to 0x68030000, with the four methods standing between Color_Barra2 and
    // Gráfico_Barras. Here each get comes directly before its let or set.
    ExpectMembers(XeltGrafMembers(), {
        {"Font", Get, 0x68030009, VarType::Font, "Fuente"},
        {"Font", Set, 0x68030009, VarType::Font, "Fuente"},
        {"Título", Get, 0x68030008, VarType::String, A},
        {"Título", Let, 0x68030008, VarType::String, A},
        {"Mostrar_Leyenda", Get, 0x68030007, VarType::Boolean, A},
        {"Mostrar_Leyenda", Let, 0x68030007, VarType::Boolean, A},
        {"Color_Fondo", Get, 0x68030006, VarType::Colour, A},
        {"Color_Fondo", Let, 0x68030006, VarType::Colour, A},
        {"Color_Barra1", Get, 0x68030005, VarType::Colour, A},
        {"Color_Barra1", Let, 0x68030005, VarType::Colour, A},
        {"Color_Barra2", Get, 0x68030004, VarType::Colour, A},
        {"Color_Barra2", Let, 0x68030004, VarType::Colour, A},
        {"Introducir", Method, 0x60030013, VarType::Empty, ""},
        {"Limpiar", Method, 0x60030014, VarType::Empty, ""},
        {"Dibujar", Method, 0x60030015, VarType::Empty, ""},
        {"Dibujar_Columnas", Method, 0x60030018, VarType::Empty, ""},
        {"Gráfico_Barras", Get, 0x68030003, VarType::Boolean, A},
        {"Gráfico_Barras", Let, 0x68030003, VarType::Boolean, A},
        {"Color_Texto", Get, 0x68030002, VarType::Colour, A},
        {"Color_Texto", Let, 0x68030002, VarType::Colour, A},
        {"Mostrar_Media", Get, 0x68030001, VarType::Boolean, A},
        {"Mostrar_Media", Let, 0x68030001, VarType::Boolean, A},
        {"Color_Media", Get, 0x68030000, VarType::Colour, A},
        {"Color_Media", Let, 0x68030000, VarType::Colour, A},
    });
}

TEST(XeltGrafTypeInfo, IntroducirParameters) {
    // The id and the kind are both given, and the result is a null pointer when the pair is not
    // listed, so it is asserted before use.
    const MemberInfo* m = FindMember(XeltGrafMembers(), 0x60030013, Method);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->params.size(), 4u);
    struct P { const char* name; VarType type; bool optional; };
    const P want[] = {{"Título", VarType::String, false},
                      {"Valor", VarType::Single, false},
                      {"Color_Fondo1", VarType::Colour, true},
                      {"Color_Fondo2", VarType::Colour, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(m->params[i].name, want[i].name);
        EXPECT_EQ(m->params[i].type, want[i].type);
        EXPECT_EQ(m->params[i].optional, want[i].optional);
        // The parameters are by reference even for a method that takes plain values, including the
        // two optional ones.
        EXPECT_TRUE(m->params[i].byRef);
        if (want[i].optional) {
            // The default is -1, typed as a 32-bit integer. It stands for "use the chart's own bar
            // colour", as IntroducirColoursDefaultToMinusOne shows, so changing it here would
            // change what a short call draws.
            EXPECT_EQ(m->params[i].defaultValue, Variant(std::int32_t{-1}));
        }
    }
}

TEST(TooltipTypeInfo, MembersInInterfaceOrder) {
    // Unlike the chart's list, the let comes before the get here, except for Duracion, where the
    // get is first. The order of a pair must therefore be kept row by row and not assumed.
    ExpectMembers(TooltipMembers(), {
        {"Iniciar", Method, 0x60030007, VarType::Boolean, ""},
        {"Terminar", Method, 0x6003000A, VarType::Empty, ""},
        {"Icono", Let, 0x68030006, VarType::Long, ""},
        {"Icono", Get, 0x68030006, VarType::Long, ""},
        {"ColorFuente", Let, 0x68030005, VarType::Colour, ""},
        {"ColorFuente", Get, 0x68030005, VarType::Colour, ""},
        {"Titulo", Let, 0x68030004, VarType::String, ""},
        {"Titulo", Get, 0x68030004, VarType::String, ""},
        {"ColorFondo", Let, 0x68030003, VarType::Colour, ""},
        {"ColorFondo", Get, 0x68030003, VarType::Colour, ""},
        {"Texto", Let, 0x68030002, VarType::String, ""},
        {"Texto", Get, 0x68030002, VarType::String, ""},
        {"Duracion", Get, 0x68030001, VarType::Long, ""},
        {"Duracion", Let, 0x68030001, VarType::Long, ""},
        {"Estilo", Let, 0x68030000, VarType::Long, ""},
        {"Estilo", Get, 0x68030000, VarType::Long, ""},
    });
    const MemberInfo* iniciar = FindMember(TooltipMembers(), 0x60030007, Method);
    ASSERT_NE(iniciar, nullptr);
    ASSERT_EQ(iniciar->params.size(), 1u);
    EXPECT_EQ(iniciar->params[0].name, "h");
    EXPECT_EQ(iniciar->params[0].type, VarType::Long);
    // The enumeration's name hangs on the parameter for a let and on the result for a get. The
    // type itself stays Long in both, so the name adds information without narrowing what is
    // accepted.
    EXPECT_EQ(FindMember(TooltipMembers(), 0x68030006, Let)->params[0].enumeration, "e_TipoIcono");
    EXPECT_EQ(FindMember(TooltipMembers(), 0x68030000, Get)->resultEnumeration, "e_EstiloIcono");
}

TEST(TooltipTypeInfo, Enumerations) {
    const auto enums = TooltipEnumerations();
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(enums.size(), 2u);
    EXPECT_EQ(enums[0].name, "e_TipoIcono");
    using E = std::vector<std::pair<std::string, std::int32_t>>;
    // The extra parentheses around E keep the preprocessor from splitting the braces at their
    // commas into further macro arguments.
    EXPECT_EQ(enums[0].members, (E{{"ISinIcono", 0}, {"ivbInformation", 1}, {"ivbExclamation", 2}, {"ivbCritical", 3}}));
    EXPECT_EQ(enums[1].name, "e_EstiloIcono");
    EXPECT_EQ(enums[1].members, (E{{"EstiloClasico", 0}, {"EstiloBalloon", 1}}));
}

// ---- Names ----

TEST(AutomationNames, LookupFoldsCaseButKeepsAccents) {
    // Zero can mark an unknown name because no member of either list has the id 0.
    struct Case { std::span<const MemberInfo> members; const char* name; DispId want; };  // 0: unknown
    // The two lists spell one word differently: Título with the accent on the chart, Titulo
    // without it on the tooltip. Each spelling is found in its own list and refused in the other.
    // "Dibujar_" is the start of a listed name and still fails, so a lookup needs the whole name.
    const Case cases[] = {
        {XeltGrafMembers(), "Título", 0x68030008},
        {XeltGrafMembers(), "TÍTULO", 0x68030008},
        {XeltGrafMembers(), "título", 0x68030008},
        {XeltGrafMembers(), "GRÁFICO_BARRAS", 0x68030003},
        {XeltGrafMembers(), "gráfico_barras", 0x68030003},
        {XeltGrafMembers(), "font", 0x68030009},
        {XeltGrafMembers(), "introducir", 0x60030013},
        {XeltGrafMembers(), "DIBUJAR_COLUMNAS", 0x60030018},
        {XeltGrafMembers(), "Dibujar", 0x60030015},
        {XeltGrafMembers(), "Titulo", 0},            // the accent is part of the name
        {XeltGrafMembers(), "Grafico_Barras", 0},
        {XeltGrafMembers(), "Dibujar_", 0},
        {XeltGrafMembers(), "", 0},
        {XeltGrafMembers(), "Iniciar", 0},           // a tooltip member
        {TooltipMembers(), "titulo", 0x68030004},
        {TooltipMembers(), "INICIAR", 0x60030007},
        {TooltipMembers(), "duracion", 0x68030001},
        {TooltipMembers(), "Título", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An arbitrary start value that is no member's id; finding it again after a failure shows
        // that the output was left alone.
        DispId got = 12345;
        const Status s = DispIdOfName(c.members, c.name, got);
        if (c.want == 0) {
            EXPECT_EQ(s.code(), ErrorCode::MiembroDesconocido);
            EXPECT_EQ(got, 12345);
        } else {
            ASSERT_TRUE(s.ok());
            EXPECT_EQ(got, c.want);
        }
    }
}

TEST(AutomationNames, LatinOneLettersFold) {
    struct Case { const char* a; const char* b; bool equal; };
    // The pairs expected to differ are chosen with care. × and ÷, ß and ÿ, [ and { each lie 0x20
    // apart, the same distance as between a capital and its small letter, so a fold that merely
    // added 0x20 over the whole range would wrongly make them equal.
    const Case cases[] = {
        {"ÁÉÍÓÚÑÜ", "áéíóúñü", true},
        {"ÀÂÃÄÅÆÇÈÊËÌÎÏÐÒÔÕÖØÙÛÝÞ", "àâãäåæçèêëìîïðòôõöøùûýþ", true},
        {"×", "÷", false},  // signs, not letters
        {"ß", "ÿ", false},
        {"a", "á", false},
        {"Ñandú", "ñANDÚ", true},
        {"abc", "abcd", false},
        {"[", "{", false},  // only letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NamesEqual(c.a, c.b), c.equal);
        // Swapping the arguments checks that the comparison is symmetric, which a fold applied to
        // one side only would break.
        EXPECT_EQ(NamesEqual(c.b, c.a), c.equal);
    }
}

TEST(AutomationColours, UnsignedRangeIsTakenAsBits) {
    struct Case { Variant in; ErrorCode code; Colour out; };
    // Values from 2^31 up to 2^32 - 1 keep their 32 bits and become negative: 2147483653 is
    // 0x80000005, which is kSysVentana, and 4294967295 is -1. Rounding comes before the range
    // check, so 4294967295.5 goes to the even 4294967296 and overflows. There is no such extension
    // downwards: -2147483649 is refused.
    const Case cases[] = {
        {std::int32_t{0x123456}, ErrorCode::Ninguno, 0x123456},
        {std::int32_t{-1}, ErrorCode::Ninguno, -1},
        {2147483653.0, ErrorCode::Ninguno, kSysVentana},
        {4294967295.0, ErrorCode::Ninguno, -1},
        {std::string("2147483656"), ErrorCode::Ninguno, kSysTextoVentana},
        {2147483647.5, ErrorCode::Ninguno, static_cast<Colour>(0x80000000u)},  // rounds to 2^31
        {4294967295.5, ErrorCode::Desbordamiento, 7},
        {-2147483649.0, ErrorCode::Desbordamiento, 7},
        {std::string("rojo"), ErrorCode::TiposNoCoinciden, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.in));
        // The failing rows expect this 7 back, so a refused conversion must not write to its
        // output.
        Colour out = 7;
        EXPECT_EQ(ToColour(c.in, out).code(), c.code);
        EXPECT_EQ(out, c.out);
    }
}

// ---- Late-bound calls on the chart ----

class ChartAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(chart.Initialize().ok());
        // Drops whatever was notified during initialization, so that a test sees only the
        // notifications of its own calls.
        container.notified.clear();
    }

    // Goes through Invoke as a late-bound caller would. The result is filled with a text first, so
    // a later check for Empty proves that the call really overwrote it. The separators are read
    // from the fixture at each call, so a test can change them beforehand.
    Status Call(DispId id, K kind, std::vector<Variant> args = {}) {
        result = std::string("untouched");
        return Invoke(chart, id, kind, args, result, sep);
    }

    // Copies the columns out. A chart that never had a column and one emptied by Limpiar both give
    // an empty vector here; a test that must tell them apart asks Estado().Columnas directly.
    std::vector<CColumnas> Columns() const {
        std::vector<CColumnas> out;
        if (chart.Estado().Columnas)
            for (const CColumnas& c : *chart.Estado().Columnas) out.push_back(c);
        return out;
    }

    // The three doubles must be declared before the chart that is built on them: members are
    // constructed in this order and destroyed in reverse, so the chart goes first.
    RecordingCanvas canvas;
    FakeContainer container;
    RecordingTooltips tooltips;
    XeltGraf chart{canvas, container, tooltips};
    Separadores sep;
    Variant result;
};

// Every listed member is reached by Invoke: none answers as unknown or with
// a count error when called with values of its parameter types.
TEST_F(ChartAutomation, EveryListedMemberDispatches) {
    // Gives the members called before Limpiar a column to work with; from Limpiar on, the list is
    // empty, because the loop follows the slot order.
    ASSERT_TRUE(chart.Introducir("a", 1).ok());
    for (const MemberInfo& m : XeltGrafMembers()) {
        SCOPED_TRACE(m.name);
        std::vector<Variant> args;
        for (const ParamInfo& p : m.params) {
            // The default case covers the colours and the single of Introducir, since a Long 1
            // converts to both.
            switch (p.type) {
            case VarType::Font: args.emplace_back(std::make_shared<FontObject>()); break;
            case VarType::String: args.emplace_back(std::string("x")); break;
            case VarType::Boolean: args.emplace_back(kTrue); break;
            default: args.emplace_back(std::int32_t{1}); break;
            }
        }
        // Dibujar after Limpiar fails in the column pass; that is the
        // member's own failure, not the dispatcher's.
        const ErrorCode code = Call(m.dispid, m.kind, args).code();
        // Three codes are excluded instead of asking for success, because Dibujar runs here with
        // no columns and answers with DivisionPorCero.
        EXPECT_NE(code, ErrorCode::MiembroDesconocido);
        EXPECT_NE(code, ErrorCode::NumeroDeArgumentos);
        EXPECT_NE(code, ErrorCode::TiposNoCoinciden);
        if (m.kind != Get) {
            // Holds even when the member itself fails, so the result is emptied whatever the
            // member's status.
            EXPECT_EQ(result, Variant(Empty{}));
        }
    }
}

// Each property through a let with a variant and back through a get: the
// conversion, the stored value, and the notification of the real setter.
TEST_F(ChartAutomation, PropertiesRoundTrip) {
    namespace id = dispid_xeltgraf;
    struct Case { DispId id; Variant in; Variant out; const char* notified; };
    // The output column shows the stored type as well as the value: a colour comes back as a
    // 32-bit integer whether it was given as a double, a single, a text or Empty, and a title
    // given as 42 comes back as text.
    const Case cases[] = {
        {id::Título, std::string("Ventas año"), std::string("Ventas año"), "Título"},
        {id::Título, std::int32_t{42}, std::string("42"), "Título"},
        {id::Mostrar_Leyenda, kTrue, kTrue, "Mostrar_Leyenda"},
        {id::Mostrar_Leyenda, std::int16_t{1}, kTrue, "Mostrar_Leyenda"},  // any non-zero number is True
        {id::Mostrar_Leyenda, std::string("Falso"), kFalse, "Mostrar_Leyenda"},
        {id::Color_Fondo, std::int32_t{0x123456}, std::int32_t{0x123456}, "Color_Fondo"},
        {id::Color_Fondo, 2147483653.0, std::int32_t{kSysVentana}, "Color_Fondo"},
        {id::Color_Barra1, Single{2.5f}, std::int32_t{2}, "Color_Barra1"},  // half to even
        {id::Color_Barra2, std::string("255"), std::int32_t{255}, "Color_Barra2"},
        {id::Gráfico_Barras, kFalse, kFalse, "Gráfico_Barras"},
        {id::Color_Texto, std::int16_t{-1}, std::int32_t{-1}, "Color_Texto"},
        {id::Mostrar_Media, 3.0, kTrue, "Mostrar_Media"},
        {id::Color_Media, Empty{}, std::int32_t{0}, "Color_Media"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.notified) + " <- " + Show(c.in));
        // Cleared for each case, so the check below demands exactly one notification, carrying the
        // name of the property that was set.
        container.notified.clear();
        ASSERT_TRUE(Call(c.id, Let, {c.in}).ok());
        EXPECT_EQ(result, Variant(Empty{}));
        EXPECT_EQ(container.notified, std::vector<std::string>{c.notified});
        ASSERT_TRUE(Call(c.id, Get).ok());
        // Comparing variants compares the held type too: the text "255" would not pass for the
        // integer 255.
        EXPECT_EQ(result, c.out) << Show(result);
    }
    // The chart-type let is the real setter: it moves the check marks too.
    EXPECT_EQ(chart.MNU_Archivo().Entries[0].Checked, kFalse);
    // The table's only let of Gráfico_Barras was False, so the mark has left entry 0 and stands on
    // entry 1.
    EXPECT_EQ(chart.MNU_Archivo().Entries[1].Checked, kTrue);
}

TEST_F(ChartAutomation, TextsReadAsNumbersWithTheGivenSeparators) {
    // With these separators "1.234" is one thousand two hundred and thirty-four. Were the point
    // read as the decimal mark, the colour would round to 1, so the test tells the two readings
    // apart.
    sep.decimal = ",";
    sep.grupo = ".";
    ASSERT_TRUE(Call(dispid_xeltgraf::Color_Fondo, Let, {std::string("1.234")}).ok());
    EXPECT_EQ(chart.Color_Fondo(), 1234);
    // The same separators must reach the arguments of a method as well as the value of a let:
    // "2,5" is stored as 2.5.
    ASSERT_TRUE(Call(dispid_xeltgraf::Introducir, Method, {std::string("a"), std::string("2,5")}).ok());
    ASSERT_EQ(Columns().size(), 1u);
    EXPECT_EQ(Columns()[0].Valor, 2.5f);
}

TEST_F(ChartAutomation, FontIsSetByReference) {
    namespace id = dispid_xeltgraf;
    ASSERT_TRUE(Call(id::Font, Get).ok());
    EXPECT_EQ(std::get<FontRef>(result), canvas.font());  // the surface's own object

    const FontRef other = std::make_shared<FontObject>();
    ASSERT_TRUE(Call(id::Font, Set, {other}).ok());
    // References compare by the object they point to, so this checks that the chart holds this
    // very font and not an equal copy.
    EXPECT_EQ(chart.Font(), other);
    EXPECT_EQ(container.notified, std::vector<std::string>{"Font"});
    ASSERT_TRUE(Call(id::Font, Get).ok());
    EXPECT_EQ(std::get<FontRef>(result), other);
}

TEST_F(ChartAutomation, IntroducirColoursDefaultToMinusOne) {
    namespace id = dispid_xeltgraf;
    // Both bar colours are set to distinct values first, so that a column shows which of them
    // replaced a missing argument.
    ASSERT_TRUE(chart.Color_Barra1(0x111111).ok());
    ASSERT_TRUE(chart.Color_Barra2(0x222222).ok());
    ASSERT_TRUE(Call(id::Introducir, Method, {std::string("dos"), 2.0}).ok());
    ASSERT_TRUE(Call(id::Introducir, Method, {std::string("tres"), std::int32_t{3}, std::int32_t{0}}).ok());
    ASSERT_TRUE(Call(id::Introducir, Method, {std::string("cuatro"), 4.0f, std::int32_t{5}, std::int32_t{6}}).ok());
    const auto cols = Columns();
    ASSERT_EQ(cols.size(), 3u);
    struct Want { const char* name; Single value; Colour c1, c2; };
    // "dos" leaves out both colours and takes the chart's two. "tres" gives 0 for the first, and 0
    // is kept as a real colour; only the missing second one falls back. "cuatro" gives both, and
    // neither is replaced.
    const Want want[] = {{"dos", 2, 0x111111, 0x222222}, {"tres", 3, 0, 0x222222}, {"cuatro", 4, 5, 6}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(cols[i].Nombre, want[i].name);
        EXPECT_EQ(cols[i].Valor, want[i].value);
        EXPECT_EQ(cols[i].Color_Fondo1, want[i].c1);
        EXPECT_EQ(cols[i].Color_Fondo2, want[i].c2);
    }
}

// Bad calls: each is a clear error, and nothing runs: no column, no
// notification, no drawing.
TEST_F(ChartAutomation, BadCallsAreErrorsThatChangeNothing) {
    namespace id = dispid_xeltgraf;
    const FontRef font = std::make_shared<FontObject>();
    struct Case { const char* what; DispId id; K kind; std::vector<Variant> args; ErrorCode code; };
    // The rows fall into stages: an id and kind that are not listed together, then a wrong number
    // of arguments, then a value that does not convert. An empty font reference has the right type
    // and so gets a code of its own, SeRequiereUnObjeto. In the final row the first three
    // arguments are good and only the last is bad, yet no column may appear: the arguments must be
    // converted before Introducir runs.
    const std::vector<Case> cases = {
        {"unknown dispatch id", 0x12345, Method, {}, ErrorCode::MiembroDesconocido},
        {"tooltip dispatch id", dispid_tooltip::Terminar, Method, {}, ErrorCode::MiembroDesconocido},
        {"get of a method", id::Limpiar, Get, {}, ErrorCode::MiembroDesconocido},
        {"method call of a property", id::Color_Fondo, Method, {}, ErrorCode::MiembroDesconocido},
        {"let of Font", id::Font, Let, {font}, ErrorCode::MiembroDesconocido},
        {"set of a value property", id::Color_Fondo, Set, {std::int32_t{1}}, ErrorCode::MiembroDesconocido},
        {"let without a value", id::Título, Let, {}, ErrorCode::NumeroDeArgumentos},
        {"let with two values", id::Título, Let, {std::string("a"), std::string("b")},
         ErrorCode::NumeroDeArgumentos},
        {"get with an argument", id::Color_Media, Get, {std::int32_t{1}}, ErrorCode::NumeroDeArgumentos},
        {"method with an argument", id::Dibujar, Method, {std::int32_t{1}}, ErrorCode::NumeroDeArgumentos},
        {"Introducir without a value", id::Introducir, Method, {std::string("a")}, ErrorCode::NumeroDeArgumentos},
        {"Introducir with five", id::Introducir, Method,
         {std::string("a"), 1.0, std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}, ErrorCode::NumeroDeArgumentos},
        {"colour from a word", id::Color_Fondo, Let, {std::string("rojo")}, ErrorCode::TiposNoCoinciden},
        {"colour from a font", id::Color_Texto, Let, {font}, ErrorCode::TiposNoCoinciden},
        {"colour too large", id::Color_Barra1, Let, {1e12}, ErrorCode::Desbordamiento},
        {"Boolean from a word", id::Mostrar_Media, Let, {std::string("quizá")}, ErrorCode::TiposNoCoinciden},
        {"title from a font", id::Título, Let, {font}, ErrorCode::TiposNoCoinciden},
        {"Font from a number", id::Font, Set, {std::int32_t{1}}, ErrorCode::TiposNoCoinciden},
        {"Font set to none", id::Font, Set, {FontRef{}}, ErrorCode::SeRequiereUnObjeto},
        {"value beyond a single", id::Introducir, Method, {std::string("a"), 1e40}, ErrorCode::Desbordamiento},
        {"value from a word", id::Introducir, Method, {std::string("a"), std::string("x")},
         ErrorCode::TiposNoCoinciden},
        {"last colour bad", id::Introducir, Method, {std::string("a"), 1.0, std::int32_t{1}, std::string("x")},
         ErrorCode::TiposNoCoinciden},
    };
    // Taken once before the loop, to compare the font by identity after each bad call.
    const FontRef before = chart.Font();
    // One chart serves the whole table and is not reset between cases, so a change that slipped
    // through would also make the later cases fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.ClearLog();
        EXPECT_EQ(Call(c.id, c.kind, c.args).code(), c.code);
        EXPECT_TRUE(container.notified.empty());
        EXPECT_EQ(canvas.callCount(), 0);
        // Stricter than a count of zero: the list must not even have been created.
        EXPECT_FALSE(chart.Estado().Columnas.has_value());
        EXPECT_EQ(chart.Font(), before);
        // From here on the values are those of a freshly initialized chart, so the starting values
        // are checked along with the lack of changes.
        EXPECT_EQ(chart.Color_Fondo(), kSysVentana);
        EXPECT_EQ(chart.Color_Barra1(), 0x800000);
        EXPECT_EQ(chart.Color_Texto(), kSysTextoVentana);
        EXPECT_EQ(chart.Mostrar_Media(), kFalse);
        EXPECT_EQ(chart.Título(), "");
    }
}

TEST_F(ChartAutomation, MemberFailuresReturnUnchanged) {
    namespace id = dispid_xeltgraf;
    const Status host(ErrorCode::ErrorDelHost, "el anfitrión no responde");
    container.failNext = host;
    // The comparison is with the Status itself, not just its code, so Invoke must hand on the
    // container's error without wrapping it.
    EXPECT_EQ(Call(id::Color_Fondo, Let, {std::int32_t{5}}), host);
    // This is the difference from a bad call: once the member runs, an error no longer means that
    // nothing changed, and the new colour stays.
    EXPECT_EQ(chart.Color_Fondo(), 5);  // stored before the notification failed

    const Status canvasFailure(ErrorCode::ErrorDelHost, "lienzo");
    canvas.ClearLog();
    // The error is planted in the clearing of the canvas, which Dibujar performs, and must come
    // back through Invoke just as it was given.
    canvas.failAtOp(test::Op::Cls, 1, canvasFailure);
    EXPECT_EQ(Call(id::Dibujar, Method), canvasFailure);

    // After Limpiar the column pass divides by zero columns.
    ASSERT_TRUE(Call(id::Limpiar, Method).ok());
    EXPECT_EQ(Call(id::Dibujar, Method).code(), ErrorCode::DivisionPorCero);
}

TEST_F(ChartAutomation, MethodsReachTheChart) {
    namespace id = dispid_xeltgraf;
    ASSERT_TRUE(Call(id::Introducir, Method, {std::string("a"), 10.0}).ok());
    // Empties the log after Introducir, so that a Cls found below can only come from Dibujar.
    canvas.ClearLog();
    ASSERT_TRUE(Call(id::Dibujar, Method).ok());
    EXPECT_FALSE(canvas.Of(test::Op::Cls).empty());
    EXPECT_NE(Columns()[0].X2, 0.0f);  // the column pass stored its rectangle
    ASSERT_TRUE(Call(id::Limpiar, Method).ok());
    // Limpiar leaves a list with no columns in it, unlike a new chart, which has no list at all.
    ASSERT_TRUE(chart.Estado().Columnas.has_value());
    EXPECT_EQ(chart.Estado().Columnas->Count(), 0);
}

// ---- Late-bound calls on the tooltip ----

class TooltipAutomation : public ::testing::Test {
protected:
    // The counterpart of the chart's helper. No separators are passed here, so the conversions run
    // with the defaults; PropertiesRoundTrip below gets "1.5" from 1.5, with a point as the
    // decimal mark.
    Status Call(DispId id, K kind, std::vector<Variant> args = {}) {
        result = std::string("untouched");
        return Invoke(tip, id, kind, args, result);
    }

    FakeContainer host;
    RecordingTooltips platform;
    // Declared after the two doubles it is built on, so that it is destroyed before them.
    C_Tooltip tip{platform, host};
    Variant result;
};

TEST_F(TooltipAutomation, EveryListedMemberDispatches) {
    for (const MemberInfo& m : TooltipMembers()) {
        SCOPED_TRACE(m.name);
        std::vector<Variant> args;
        // Two sorts of argument are enough: the parameters in this list are texts, or Longs and
        // colours that accept the number 1.
        for (const ParamInfo& p : m.params)
            args.emplace_back(p.type == VarType::String ? Variant(std::string("x")) : Variant(std::int32_t{1}));
        const Status s = Call(m.dispid, m.kind, args);
        // Success is asked for here, which the chart's version of this test cannot do. Iniciar and
        // Terminar come first in the list, so the property calls that follow run with no window
        // open.
        EXPECT_TRUE(s.ok()) << s.number() << " " << s.description();
    }
}

TEST_F(TooltipAutomation, IniciarAndTerminar) {
    namespace id = dispid_tooltip;
    // The window handle is a Long, so the double 2.0 is converted and arrives as 2, which
    // VentanaDuena shows below.
    ASSERT_TRUE(Call(id::Iniciar, Method, {2.0}).ok());
    // Iniciar answers False even though the window was created. The failing call further down
    // gives False as well, so only the status and the live windows tell success from failure.
    EXPECT_EQ(result, Variant(kFalse));
    EXPECT_EQ(platform.live.size(), 1u);
    EXPECT_EQ(tip.VentanaDuena(), 2);

    ASSERT_TRUE(Call(id::Terminar, Method).ok());
    EXPECT_EQ(result, Variant(Empty{}));
    EXPECT_TRUE(platform.live.empty());

    // Planted after Terminar, so that the next Iniciar fails with no window left from before.
    const Status failure(ErrorCode::ErrorDelHost, "sin instancia");
    host.failNext = failure;
    EXPECT_EQ(Call(id::Iniciar, Method, {std::int32_t{3}}), failure);
    // The result is written on failure too; otherwise the helper's start text would still be
    // there.
    EXPECT_EQ(result, Variant(kFalse));
    EXPECT_TRUE(platform.live.empty());
}

TEST_F(TooltipAutomation, PropertiesRoundTrip) {
    namespace id = dispid_tooltip;
    struct Case { const char* what; DispId id; Variant in; Variant out; };
    // The numbers are converted but not limited to sensible values: a duration of -3 is stored as
    // it is, and True becomes the style -1, although the enumeration lists only 0 and 1.
    const Case cases[] = {
        {"icon", id::Icono, std::string("2"), std::int32_t{2}},
        {"text colour", id::ColorFuente, 2147483656.0, std::int32_t{kSysTextoVentana}},
        {"title", id::Titulo, std::string("Título"), std::string("Título")},
        {"back colour", id::ColorFondo, std::int32_t{0x7BFDF0}, std::int32_t{0x7BFDF0}},
        {"text", id::Texto, 1.5, std::string("1.5")},
        {"duration", id::Duracion, std::int16_t{-3}, std::int32_t{-3}},
        {"style", id::Estilo, kTrue, std::int32_t{-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The let and the get share one id, so the round trip also shows that the kind picks the
        // right accessor.
        ASSERT_TRUE(Call(c.id, Let, {c.in}).ok());
        EXPECT_EQ(result, Variant(Empty{}));
        ASSERT_TRUE(Call(c.id, Get).ok());
        EXPECT_EQ(result, c.out) << Show(result);
    }
}

TEST_F(TooltipAutomation, SettersActOnALiveWindow) {
    namespace id = dispid_tooltip;
    ASSERT_TRUE(Call(id::Iniciar, Method, {std::int32_t{9}}).ok());
    // Drops the calls that Iniciar made, leaving only those caused by the let.
    platform.Clear();
    ASSERT_TRUE(Call(id::Texto, Let, {std::string("nuevo")}).ok());
    // Exactly one message is expected: the text of the open window is replaced in place, without
    // closing and reopening it.
    ASSERT_EQ(platform.MessageIds(), std::vector<std::uint32_t>{TTM_UPDATETIPTEXTA});
    EXPECT_EQ(platform.LastRecordText(), "nuevo");
}

TEST_F(TooltipAutomation, BadCallsAreErrorsThatChangeNothing) {
    namespace id = dispid_tooltip;
    struct Case { const char* what; DispId id; K kind; std::vector<Variant> args; ErrorCode code; };
    // The id 0x60030008 lies in the gap between Iniciar (0x60030007) and Terminar (0x6003000A), so
    // being near a listed id is not enough. 3e9 is refused for h and for the icon because a Long
    // ends at 2147483647; the extended range up to 2^32 - 1 belongs to colours alone.
    const std::vector<Case> cases = {
        {"unknown dispatch id", 0x60030008, Method, {}, ErrorCode::MiembroDesconocido},
        {"chart dispatch id", dispid_xeltgraf::Dibujar, Method, {}, ErrorCode::MiembroDesconocido},
        {"set of a value property", id::Texto, Set, {std::string("a")}, ErrorCode::MiembroDesconocido},
        {"get of a method", id::Iniciar, Get, {}, ErrorCode::MiembroDesconocido},
        {"Iniciar without h", id::Iniciar, Method, {}, ErrorCode::NumeroDeArgumentos},
        {"Terminar with an argument", id::Terminar, Method, {std::int32_t{1}}, ErrorCode::NumeroDeArgumentos},
        {"h from a word", id::Iniciar, Method, {std::string("ventana")}, ErrorCode::TiposNoCoinciden},
        {"h too large", id::Iniciar, Method, {3e9}, ErrorCode::Desbordamiento},
        {"icon too large", id::Icono, Let, {3e9}, ErrorCode::Desbordamiento},
        {"duration from a font", id::Duracion, Let, {std::make_shared<FontObject>()}, ErrorCode::TiposNoCoinciden},
        {"colour from a word", id::ColorFondo, Let, {std::string("amarillo")}, ErrorCode::TiposNoCoinciden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the check below covers this call only.
        platform.Clear();
        EXPECT_EQ(Call(c.id, c.kind, c.args).code(), c.code);
        // A refused call must not reach the platform at all; the bad values for h in particular
        // must be caught before a window is created.
        EXPECT_TRUE(platform.calls.empty());
        // These are the values of a new tooltip, among them a duration of 5000. The same object
        // goes through the whole table, so a value stored by mistake would show up in the later
        // cases too.
        EXPECT_EQ(tip.Icono(), ISinIcono);
        EXPECT_EQ(tip.Duracion(), 5000);
        EXPECT_EQ(tip.ColorFondo(), 0);
        EXPECT_EQ(tip.Texto(), "");
        EXPECT_EQ(tip.VentanaDuena(), 0);
    }
}

}  // namespace
}  // namespace xelt
