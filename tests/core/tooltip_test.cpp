// C_Tooltip against a recording tooltip platform: the exact calls Iniciar
// makes, when each setter reaches a live window, and the window's lifetime.
#include "tooltip/c_tooltip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_container.h"
#include "tests/support/recording_tooltips.h"

namespace xelt {
namespace {

using test::FakeContainer;
using test::RecordingTooltips;
using test::TooltipCall;

// Runs C_Tooltip against a platform that logs calls and keeps the set of live windows. Settings
// made before Iniciar are stored and sent while it builds the window; once a window exists, some
// setters send messages of their own, and after Terminar they only store again. Messages are
// compared as text: Sent renders the log and Expected the wanted list, both through Describe. The
// constructor already logs one call, which is why many tests clear the log just before the step
// they check.
constexpr std::int32_t kOwner = 0x4242;

// A message as the tests expect it: id, wParam, and either the plain lParam
// or the text that travelled with it.
struct Msg {
    std::uint32_t msg;
    std::uintptr_t wParam;
    std::intptr_t lParam = 0;
    // When present it takes the place of lParam in Describe, so a row with a text leaves lParam at
    // 0.
    std::optional<std::string> text = std::nullopt;
};

// Gives lines such as id(3, "Título ñ") for a title with icon 3. Text is quoted, so an empty text
// stays distinct from a plain lParam of 0.
std::string Describe(const Msg& m) {
    std::string s = std::to_string(m.msg) + "(" + std::to_string(m.wParam) + ", ";
    s += m.text ? "\"" + *m.text + "\"" : std::to_string(m.lParam);
    return s + ")";
}

// Messages sent, with pointer lParams replaced by the text they carried.
std::vector<std::string> Sent(const RecordingTooltips& p) {
    std::vector<std::string> out;
    for (const TooltipCall& c : p.Messages()) {
        // These three pass an address in lParam, which can differ from run to run; it is zeroed,
        // and the text is compared instead.
        const bool pointer = c.msg == TTM_ADDTOOLA || c.msg == TTM_UPDATETIPTEXTA || c.msg == TTM_SETTITLEA;
        Msg m{c.msg, c.wParam, pointer ? 0 : c.lParam, std::nullopt};
        if (c.msg == TTM_SETTITLEA) m.text = c.text;
        // A record with a null lpszText gets a marker of its own, so it can't be mistaken for one
        // with an empty text.
        if (c.tool) m.text = c.text.value_or("<no text>");
        out.push_back(Describe(m));
    }
    return out;
}

std::vector<std::string> Expected(const std::vector<Msg>& msgs) {
    std::vector<std::string> out;
    for (const Msg& m : msgs) out.push_back(Describe(m));
    return out;
}

class TooltipTest : public ::testing::Test {
protected:
    FakeContainer host;
    RecordingTooltips platform;
    // Declared after host and platform because members are destroyed in reverse order: the
    // destructor of the tip may still have to destroy a window through the platform. It is
    // optional so that a test can release it early with reset().
    std::optional<C_Tooltip> tip{std::in_place, platform, host};

    HWND32 Start(std::int32_t h = kOwner) {
        // Starts at kTrue because Iniciar hands back kFalse even when it succeeds; the change
        // proves that it wrote the result. Success therefore shows in the Status and the window
        // handle, not here.
        Boolean result = kTrue;
        EXPECT_TRUE(tip->Iniciar(h, result).ok());
        EXPECT_EQ(result, kFalse);
        return tip->VentanaTooltip();
    }
};

TEST_F(TooltipTest, CreationMakesTheClassAvailableAndNoWindow) {
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0].kind, TooltipCall::Kind::InitCommonControls);
    EXPECT_EQ(tip->Duracion(), 5000);
    EXPECT_EQ(tip->VentanaTooltip(), 0);
    EXPECT_EQ(tip->VentanaDuena(), 0);
    EXPECT_EQ(tip->Icono(), ISinIcono);
    EXPECT_EQ(tip->Estilo(), EstiloClasico);
    EXPECT_EQ(tip->ColorFondo(), 0);
    EXPECT_EQ(tip->ColorFuente(), 0);
    EXPECT_EQ(tip->Titulo(), "");
    EXPECT_EQ(tip->Texto(), "");
    EXPECT_EQ(tip->Herramienta().cbSize, 0u);
    EXPECT_EQ(tip->Herramienta().lpszText, nullptr);
}

TEST_F(TooltipTest, IniciarCreatesTheWindowAndFillsTheRecord) {
    host.instance = 0x1234;
    platform.Clear();
    const HWND32 w = Start();

    ASSERT_EQ(platform.calls.size(), 4u);
    const TooltipCall& create = platform.calls[0];
    ASSERT_EQ(create.kind, TooltipCall::Kind::CreateWindow);
    EXPECT_EQ(create.exStyle, 0u);
    EXPECT_EQ(create.className, "tooltips_class32");
    EXPECT_TRUE(create.windowNameNull);
    // The two flags are 1 and 2, which gives the 3 expected in the table of settings below.
    EXPECT_EQ(create.style, TTS_ALWAYSTIP | TTS_NOPREFIX);
    EXPECT_EQ(create.x, CW_USEDEFAULT);
    EXPECT_EQ(create.y, CW_USEDEFAULT);
    EXPECT_EQ(create.width, CW_USEDEFAULT);
    EXPECT_EQ(create.height, CW_USEDEFAULT);
    // The owner is not passed as parent; it travels only in the record added next.
    EXPECT_EQ(create.parent, 0);
    EXPECT_EQ(create.menu, 0);
    EXPECT_EQ(create.instance, 0x1234);
    EXPECT_TRUE(create.paramNull);
    EXPECT_EQ(w, create.hwnd);
    EXPECT_EQ(tip->VentanaDuena(), kOwner);

    const TooltipCall& add = platform.calls[1];
    EXPECT_EQ(add.hwnd, w);
    EXPECT_EQ(add.msg, TTM_ADDTOOLA);
    EXPECT_EQ(add.wParam, 0u);
    ASSERT_TRUE(add.tool.has_value());
    // Size of the 32-bit record: four 4-byte fields, a 16-byte rectangle and three more 4-byte
    // fields, 16 + 16 + 12.
    EXPECT_EQ(add.tool->cbSize, 44u);
    // TTF_IDISHWND (1) plus TTF_SUBCLASS (16): uId is read as a window handle, which is why it
    // repeats the owner, and the control watches that window's mouse messages itself.
    EXPECT_EQ(add.tool->uFlags, 17u);
    EXPECT_EQ(add.tool->hwnd, kOwner);
    EXPECT_EQ(add.tool->uId, kOwner);
    EXPECT_EQ(add.tool->rect.left, 0);
    EXPECT_EQ(add.tool->rect.top, 0);
    EXPECT_EQ(add.tool->rect.right, 0);
    EXPECT_EQ(add.tool->rect.bottom, 0);
    EXPECT_EQ(add.tool->hinst, 0x1234);
    EXPECT_EQ(add.tool->lpszText, nullptr);  // Texto was never set
    EXPECT_EQ(add.tool->lParam, 0);

    for (std::size_t i = 1; i < platform.calls.size(); ++i) EXPECT_EQ(platform.calls[i].hwnd, w);
    EXPECT_EQ(Sent(platform), Expected({{TTM_ADDTOOLA, 0, 0, "<no text>"},
                                        {TTM_SETDELAYTIME, TTDT_AUTOPOP, 5000},
                                        {TTM_SETDELAYTIME, TTDT_INITIAL, 400}}));
}

// Iniciar's optional messages and the window style, one row per setting.
struct IniciarCase {
    const char* name;
    std::string titulo;
    std::int32_t icono;
    // For both colours 0 means not set: Iniciar then sends no message.
    Colour fuente;
    Colour fondo;
    std::int32_t estilo;
    std::int32_t duracion;
    // Window style wanted: 3 for the classic tip, 67 = 64 + 3 with the balloon flag.
    std::uint32_t style;
    std::vector<Msg> between;  // what comes after TTM_ADDTOOLA, before the delays
    // Delay expected in the message; nothing clamps it, so -1 goes out as -1.
    std::intptr_t autopop;
};

TEST_F(TooltipTest, IniciarSendsOnlyTheSettingsThatAreSet) {
    // A title or an icon alone is enough for TTM_SETTITLEA, so an icon without a title goes out
    // with an empty text. kSysVentana has its top bit set and is negative as a Colour; it has to
    // arrive as 0x80000005, not sign-extended to 64 bits. Of the styles tried only EstiloBalloon
    // adds a flag: 2 and -1 give the same 3 as 0.
    const std::vector<IniciarCase> cases = {
        {"defaults", "", 0, 0, 0, 0, 5000, 3, {}, 5000},
        {"icon without title", "", ivbExclamation, 0, 0, 0, 5000, 3, {{TTM_SETTITLEA, 2, 0, ""}}, 5000},
        {"title without icon", "Hola", ISinIcono, 0, 0, 0, 5000, 3, {{TTM_SETTITLEA, 0, 0, "Hola"}}, 5000},
        {"accented title", "Título ñ", ivbCritical, 0, 0, 0, 5000, 3, {{TTM_SETTITLEA, 3, 0, "Título ñ"}}, 5000},
        {"text colour only", "", 0, 0x123456, 0, 0, 5000, 3, {{TTM_SETTIPTEXTCOLOR, 0x123456}}, 5000},
        {"both colours, text first", "", 0, 0x0000FF, 0x00FF00, 0, 5000, 3,
         {{TTM_SETTIPTEXTCOLOR, 0x0000FF}, {TTM_SETTIPBKCOLOR, 0x00FF00}}, 5000},
        {"system colour keeps its bits", "", 0, 0, kSysVentana, 0, 5000, 3, {{TTM_SETTIPBKCOLOR, 0x80000005u}}, 5000},
        {"chart's settings", "", ISinIcono, 0, 0x7BFDF0, EstiloBalloon, 5000, 67, {{TTM_SETTIPBKCOLOR, 0x7BFDF0}}, 5000},
        {"style 2 is classic", "", 0, 0, 0, 2, 5000, 3, {}, 5000},
        {"style -1 is classic", "", 0, 0, 0, -1, 5000, 3, {}, 5000},
        {"negative duration unchanged", "", 0, 0, 0, 0, -1, 3, {}, -1},
        {"largest duration unchanged", "", 0, 0, 0, 0, 0x7FFFFFFF, 3, {}, 0x7FFFFFFF},
    };
    for (const IniciarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tip for each row, so no setting carries over; h and p come first because t uses
        // them until it is destroyed.
        FakeContainer h;
        RecordingTooltips p;
        C_Tooltip t(p, h);
        ASSERT_TRUE(t.Titulo(c.titulo).ok());
        ASSERT_TRUE(t.Icono(c.icono).ok());
        ASSERT_TRUE(t.ColorFuente(c.fuente).ok());
        ASSERT_TRUE(t.ColorFondo(c.fondo).ok());
        ASSERT_TRUE(t.Estilo(c.estilo).ok());
        ASSERT_TRUE(t.Duracion(c.duracion).ok());
        ASSERT_TRUE(t.Texto("valor").ok());
        ASSERT_TRUE(p.Messages().empty());  // no window yet: the setters send nothing
        p.Clear();
        Boolean result = kTrue;
        ASSERT_TRUE(t.Iniciar(kOwner, result).ok());
        EXPECT_EQ(result, kFalse);

        ASSERT_FALSE(p.calls.empty());
        EXPECT_EQ(p.calls[0].kind, TooltipCall::Kind::CreateWindow);
        EXPECT_EQ(p.calls[0].style, c.style);
        // Adding the tool opens the sequence and the two delays close it; the row supplies only
        // what lies between.
        std::vector<Msg> want = {{TTM_ADDTOOLA, 0, 0, "valor"}};
        want.insert(want.end(), c.between.begin(), c.between.end());
        want.push_back({TTM_SETDELAYTIME, TTDT_AUTOPOP, c.autopop});
        want.push_back({TTM_SETDELAYTIME, TTDT_INITIAL, 400});
        EXPECT_EQ(Sent(p), Expected(want));
        EXPECT_EQ(p.sentToDead, 0);
    }
}

TEST_F(TooltipTest, SecondIniciarReplacesTheWindow) {
    const HWND32 first = Start();
    platform.Clear();
    const HWND32 second = Start(0x5151);

    EXPECT_NE(second, first);
    EXPECT_EQ(platform.live, std::set<HWND32>{second});
    ASSERT_GE(platform.calls.size(), 2u);
    // The old window goes before the new one is created, so the two never exist at once.
    EXPECT_EQ(platform.calls[0].kind, TooltipCall::Kind::DestroyWindow);
    EXPECT_EQ(platform.calls[0].hwnd, first);
    EXPECT_EQ(platform.calls[1].kind, TooltipCall::Kind::CreateWindow);
    EXPECT_EQ(tip->VentanaDuena(), 0x5151);
    EXPECT_EQ(tip->Herramienta().hwnd, 0x5151);
    EXPECT_EQ(tip->Herramienta().uId, 0x5151);
    EXPECT_EQ(platform.destroyedUnknown, 0);
}

TEST_F(TooltipTest, TextoBeforeAndDuringAWindow) {
    ASSERT_TRUE(tip->Texto("antes").ok());
    EXPECT_TRUE(platform.Messages().empty());
    EXPECT_STREQ(tip->Herramienta().lpszText, "antes");

    const HWND32 w = Start();
    ASSERT_TRUE(platform.Messages().front().text.has_value());
    EXPECT_EQ(*platform.Messages().front().text, "antes");

    platform.Clear();
    ASSERT_TRUE(tip->Texto("durante").ok());
    ASSERT_EQ(platform.calls.size(), 1u);
    const TooltipCall& update = platform.calls[0];
    EXPECT_EQ(update.hwnd, w);
    EXPECT_EQ(update.msg, TTM_UPDATETIPTEXTA);
    EXPECT_EQ(update.wParam, 0u);
    ASSERT_TRUE(update.tool.has_value());
    EXPECT_EQ(update.tool->cbSize, 44u);
    EXPECT_EQ(update.tool->uId, kOwner);
    EXPECT_EQ(update.text, "durante");
    EXPECT_EQ(tip->Texto(), "durante");

    tip->Terminar();
    platform.Clear();
    ASSERT_TRUE(tip->Texto("después").ok());
    EXPECT_TRUE(platform.calls.empty());
}

// The record's text must stay readable through the pointer the platform was
// given, whatever the order of Texto and Iniciar; long texts force the
// strings onto the heap so that a stale pointer would be a freed block.
TEST_F(TooltipTest, RecordTextNeverDangles) {
    const std::string long1(200, 'a');
    const std::string long2(300, 'b');
    const std::string long3(50, 'c');

    ASSERT_TRUE(tip->Texto(long1).ok());
    Start();
    EXPECT_EQ(platform.LastRecordText(), long1);
    // 300 characters do not fit where 200 did, so the string normally moves and the record has to
    // be given the new address.
    ASSERT_TRUE(tip->Texto(long2).ok());
    EXPECT_EQ(platform.LastRecordText(), long2);
    Start();
    EXPECT_EQ(platform.LastRecordText(), long2);
    tip->Terminar();
    // There is no window, so no message hands over a new pointer; the record must stay at its
    // address and hold the current text.
    ASSERT_TRUE(tip->Texto(long3).ok());
    EXPECT_EQ(platform.LastRecordText(), long3);  // read through the old pointer to the record
    ASSERT_TRUE(tip->Texto("").ok());
    EXPECT_EQ(platform.LastRecordText(), "");
    Start();
    EXPECT_EQ(platform.LastRecordText(), "");
}

// Each setter with and without a tip window, and what it sends.
struct SetterCase {
    const char* name;
    std::string tituloBefore;
    std::int32_t iconoBefore;
    void (*set)(C_Tooltip&);
    std::vector<Msg> withWindow;
};

TEST_F(TooltipTest, SettersSendOnlyUnderTheirCondition) {
    // These conditions differ from those of Iniciar. A colour of 0 is sent here, as black, whereas
    // Iniciar takes it as not set. TTM_SETTITLEA needs both a title and an icon here, where
    // Iniciar is content with one: "Hola" with icon 0 sends nothing. Style and duration send no
    // message when set and wait for the next Iniciar.
    const std::vector<SetterCase> cases = {
        {"text colour 0 sends black", "", 0, [](C_Tooltip& t) { (void)t.ColorFuente(0); },
         {{TTM_SETTIPTEXTCOLOR, 0}}},
        {"text colour", "", 0, [](C_Tooltip& t) { (void)t.ColorFuente(0xABCDEF); }, {{TTM_SETTIPTEXTCOLOR, 0xABCDEF}}},
        {"back colour 0 sends black", "", 0, [](C_Tooltip& t) { (void)t.ColorFondo(0); }, {{TTM_SETTIPBKCOLOR, 0}}},
        {"back system colour", "", 0, [](C_Tooltip& t) { (void)t.ColorFondo(kSysTextoVentana); },
         {{TTM_SETTIPBKCOLOR, 0x80000008u}}},
        {"title without icon", "", 0, [](C_Tooltip& t) { (void)t.Titulo("Hola"); }, {}},
        {"title with icon", "", ivbInformation, [](C_Tooltip& t) { (void)t.Titulo("Hola"); },
         {{TTM_SETTITLEA, 1, 0, "Hola"}}},
        {"empty title with icon", "Antes", ivbInformation, [](C_Tooltip& t) { (void)t.Titulo(""); }, {}},
        {"icon with title", "Hola", 0, [](C_Tooltip& t) { (void)t.Icono(ivbCritical); },
         {{TTM_SETTITLEA, 3, 0, "Hola"}}},
        {"icon without title", "", 0, [](C_Tooltip& t) { (void)t.Icono(ivbExclamation); }, {}},
        {"icon 0 with title", "Hola", ivbCritical, [](C_Tooltip& t) { (void)t.Icono(ISinIcono); }, {}},
        {"style waits", "", 0, [](C_Tooltip& t) { (void)t.Estilo(EstiloBalloon); }, {}},
        {"duration waits", "", 0, [](C_Tooltip& t) { (void)t.Duracion(1); }, {}},
    };
    for (const SetterCase& c : cases) {
        // The same setter runs both ways; without a window the wanted list is empty whatever the
        // row says.
        for (const bool window : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (window ? ", with a window" : ", without a window"));
            FakeContainer h;
            RecordingTooltips p;
            C_Tooltip t(p, h);
            (void)t.Titulo(c.tituloBefore);
            (void)t.Icono(c.iconoBefore);
            if (window) {
                Boolean result;
                ASSERT_TRUE(t.Iniciar(kOwner, result).ok());
            }
            p.Clear();
            c.set(t);
            EXPECT_EQ(Sent(p), Expected(window ? c.withWindow : std::vector<Msg>{}));
            for (const TooltipCall& call : p.calls) EXPECT_EQ(call.hwnd, t.VentanaTooltip());
        }
    }
}

TEST_F(TooltipTest, SettersStoreTheirValues) {
    (void)tip->Titulo("Título");
    (void)tip->Icono(7);  // not an icon code: stored as given
    (void)tip->ColorFondo(-1);
    (void)tip->ColorFuente(0x10203);
    (void)tip->Estilo(9);
    (void)tip->Duracion(-5);
    EXPECT_EQ(tip->Titulo(), "Título");
    EXPECT_EQ(tip->Icono(), 7);
    EXPECT_EQ(tip->ColorFondo(), -1);
    EXPECT_EQ(tip->ColorFuente(), 0x10203);
    EXPECT_EQ(tip->Estilo(), 9);
    EXPECT_EQ(tip->Duracion(), -5);
}

TEST_F(TooltipTest, TerminarDestroysOnlyAnExistingWindow) {
    platform.Clear();
    tip->Terminar();
    tip->Terminar();
    EXPECT_TRUE(platform.calls.empty());

    const HWND32 w = Start();
    (void)tip->Titulo("kept");
    platform.Clear();
    tip->Terminar();
    tip->Terminar();
    // Two calls, one destruction: the first sets the handle to 0 and the second finds nothing to
    // do.
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0].kind, TooltipCall::Kind::DestroyWindow);
    EXPECT_EQ(platform.calls[0].hwnd, w);
    EXPECT_EQ(tip->VentanaTooltip(), 0);
    EXPECT_TRUE(platform.live.empty());
    // Only the window goes; the settings and the owner stay for a later Iniciar.
    EXPECT_EQ(tip->Titulo(), "kept");
    EXPECT_EQ(tip->VentanaDuena(), kOwner);
}

TEST_F(TooltipTest, ReleaseDestroysTheWindow) {
    Start();
    ASSERT_EQ(platform.live.size(), 1u);
    tip.reset();
    EXPECT_TRUE(platform.live.empty());
    EXPECT_EQ(platform.destroyedUnknown, 0);
}

TEST_F(TooltipTest, ReleaseWithoutAWindowDestroysNothing) {
    tip.reset();
    for (const TooltipCall& c : platform.calls) EXPECT_NE(c.kind, TooltipCall::Kind::DestroyWindow);
}

TEST_F(TooltipTest, InstanceHandleFailureEndsIniciarWithoutAWindow) {
    // A window is open before the failure, so the test also shows that the old one is destroyed
    // although no new one follows.
    Start();
    host.failNext = Status(ErrorCode::ErrorDelHost, "sin instancia");
    platform.Clear();
    Boolean result = kTrue;
    const Status s = tip->Iniciar(0x99, result);
    EXPECT_EQ(s, Status(ErrorCode::ErrorDelHost, "sin instancia"));
    EXPECT_EQ(result, kFalse);
    EXPECT_EQ(tip->VentanaTooltip(), 0);
    EXPECT_TRUE(platform.live.empty());
    for (const TooltipCall& c : platform.calls) {
        EXPECT_NE(c.kind, TooltipCall::Kind::CreateWindow);
        EXPECT_NE(c.kind, TooltipCall::Kind::SendMessage);
    }
    // Nothing stale is left behind for the release to destroy twice.
    tip.reset();
    EXPECT_EQ(platform.destroyedUnknown, 0);
}

TEST_F(TooltipTest, WindowThatCannotBeMadeIsNotConfigured) {
    platform.failCreate = true;
    platform.Clear();
    // Start also checks that the Status is ok and the result kFalse, so a failed creation is
    // visible to the caller only as a handle of 0.
    EXPECT_EQ(Start(), 0);
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0].kind, TooltipCall::Kind::CreateWindow);
    EXPECT_EQ(tip->Herramienta().cbSize, 44u);  // the record is filled all the same

    platform.Clear();
    (void)tip->Texto("x");
    (void)tip->ColorFondo(1);
    tip->Terminar();
    // With a handle of 0 the setters and Terminar treat the tip as having no window, so nothing is
    // logged.
    EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace xelt
