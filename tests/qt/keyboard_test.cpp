// XeltGrafWidget with the keyboard: keys drive the control and the tip
// windows exactly as pointer moves at the same places do, the menu opens
// from Shift+F10 and the Menu key, pointer and keyboard share the current
// column, the balloon keeps its delay, and the focus frame lies over the
// picture only.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include "chart/xeltgraf.h"
#include "qt/keyboard_walk.h"
#include "qt/tooltip_windows.h"
#include "qt/xeltgraf_widget.h"
#include "tests/qt/pixels.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::qt {
namespace {

// What a tooltip call did, with window handles replaced by the order in
// which they first appeared, so that two runs compare.
struct Call {
    int kind, handle;
    std::uint32_t msg;
    std::string text;
    bool operator==(const Call&) const = default;
};

std::vector<Call> Normalised(const std::vector<test::TooltipCall>& calls) {
    std::map<HWND32, int> seen;
    std::vector<Call> out;
    for (const auto& c : calls) {
        const auto [it, fresh] = seen.emplace(c.hwnd, static_cast<int>(seen.size()));
        (void)fresh;
        out.push_back({static_cast<int>(c.kind), it->second, c.msg, c.text.value_or("")});
    }
    return out;
}

class KeyboardTest : public ::testing::Test {
protected:
    void Make(int width, int height, const std::vector<Single>& values) {
        w = std::make_unique<XeltGrafWidget>(tips);
        w->resize(width, height);
        ASSERT_TRUE(w->initializeStatus().ok());
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(c().Introducir("c" + std::to_string(i + 1), values[i]).ok());
        if (!values.empty()) {
            ASSERT_TRUE(Draw().ok());
        }
        failures = std::make_unique<QSignalSpy>(w.get(), &XeltGrafWidget::failed);
        tips.Clear();
    }
    XeltGraf& c() { return w->control(); }
    Status Draw() {
        return w->call([](XeltGraf& x) { return x.Dibujar(); });
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, m);
        QApplication::sendEvent(w.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, m);
        QApplication::sendEvent(w.get(), &release);
    }
    void Move(QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &e);
    }
    QPointF PointOf(std::int32_t position) {
        const walk::Point p = walk::DrivePoint(*c().Columnas(), position);
        return {p.x, p.y};
    }
    const CColumnas& Column(std::int32_t position) { return *std::next(c().Columnas()->begin(), position - 1); }

    test::RecordingTooltips tips;
    std::unique_ptr<XeltGrafWidget> w;
    std::unique_ptr<QSignalSpy> failures;
};

// One chart walked twice: by keys, then by pointer moves at the points the
// keys used, each time from a pointer outside every column. Both must call
// the tooltip alike, step by step, and stop at the same Columna_Actual.
TEST_F(KeyboardTest, KeysDriveTheTipAsPointerMovesAtTheSamePlaces) {
    struct Case {
        const char* name;
        int width;
        std::vector<Single> values;
    } const cases[] = {
        {"bars with a zero and a negative value", 300, {3, 5, 0, -2, 4, 1.5f}},
        // 60 columns in about 25 pixels: zero-width slots on one pixel.
        {"zero-width columns", 70, {1, 4, 2, 8, 8, 0, 9, 3, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                    35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}},
    };
    const int keys[] = {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                        Qt::Key_Right, Qt::Key_End, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_PageDown,
                        Qt::Key_Home, Qt::Key_Left};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Make(k.width, 200, k.values);
        if (k.width == 70) {
            ASSERT_EQ(Column(2).X1, Column(2).X2);
        }
        std::vector<std::int32_t> targets, actual;
        std::vector<std::vector<Call>> byKey;
        for (const int key : keys) {
            tips.Clear();
            Key(key);
            targets.push_back(w->currentPosition());
            actual.push_back(c().Columna_Actual());
            byKey.push_back(Normalised(tips.calls));
        }
        EXPECT_EQ(targets.front(), 1);
        EXPECT_EQ(targets[7], static_cast<std::int32_t>(k.values.size()));  // End
        EXPECT_EQ(targets[8], targets[7]);                                   // Right stops at the last
        EXPECT_EQ(targets.back(), 1);                                        // Left stops at the first
        // Columns under earlier ones and the negative one end the tip.
        EXPECT_NE(std::count(actual.begin(), actual.end(), 0), 0);

        // The same walk by the pointer, with a fresh widget in the same state.
        Make(k.width, 200, k.values);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            tips.Clear();
            Move(PointOf(targets[i]));
            EXPECT_EQ(c().Columna_Actual(), actual[i]) << "step " << i;
            EXPECT_EQ(Normalised(tips.calls), byKey[i]) << "step " << i;
        }
        EXPECT_EQ(failures->count(), 0);
    }
}

TEST_F(KeyboardTest, AReachableColumnShowsItsOwnValueAnUnreachableOneNone) {
    Make(300, 200, {3, -2, 1250.5f});
    Key(Qt::Key_Right);
    EXPECT_EQ(c().Columna_Actual(), 1);
    ASSERT_FALSE(tips.Messages().empty());
    EXPECT_EQ(c().Estado().Tooltip->Texto(), "3");
    Key(Qt::Key_Right);  // the negative column: no pointer reaches it either
    EXPECT_EQ(w->currentPosition(), 2);
    EXPECT_EQ(c().Columna_Actual(), 0);
    EXPECT_EQ(c().Estado().Tooltip->VentanaTooltip(), 0);
    Key(Qt::Key_Right);
    EXPECT_EQ(c().Columna_Actual(), 3);
    EXPECT_EQ(c().Estado().Tooltip->Texto(), "1,250.50");
}

TEST_F(KeyboardTest, WithoutColumnsKeysMoveNothingAndTheMenuStillOpens) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "empty collection" : "no collection");
        Make(300, 200, {});
        if (cleared) {
            ASSERT_TRUE(c().Limpiar().ok());
        }
        int menus = 0;
        w->setMenuChooser([&](const Menu&, const QPoint&) { return ++menus, -1; });
        for (const int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown})
            Key(key);
        EXPECT_EQ(w->currentPosition(), 0);
        EXPECT_EQ(c().Columna_Actual(), 0);
        EXPECT_TRUE(tips.calls.empty());
        Key(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(failures->count(), 0);
    }
}

TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheColumnAndSwitchTheChart) {
    Make(300, 200, {3, 5, 4});
    std::vector<QPoint> at;
    int choice = -1;
    w->setMenuChooser([&](const Menu& m, const QPoint& p) {
        EXPECT_EQ(m.Entries.size(), 2u);
        at.push_back(p);
        return choice;
    });
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_F10);  // without Shift: nothing
    EXPECT_TRUE(at.empty());
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(at.size(), 1u);
    const CColumnas& b = Column(2);
    const QRectF r = QRectF(QPointF(b.X1, b.Y1), QPointF(b.X2, b.Y2)).normalized();
    EXPECT_EQ(at[0], w->mapToGlobal(r.center().toPoint()));
    EXPECT_TRUE(c().Gráfico_Barras().IsTrue());

    choice = 1;  // "Gráfico de Líneas", as a click chooses it
    Key(Qt::Key_Menu);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_FALSE(c().Gráfico_Barras().IsTrue());
    EXPECT_TRUE(c().MNU_Archivo().Entries[1].Checked.IsTrue());
    // Redrawn as a line chart: the point of column 2 lies at its value.
    EXPECT_LT(Column(2).Y1, Column(1).Y1);
    EXPECT_EQ(failures->count(), 0);
}

TEST_F(KeyboardTest, PointerAndKeyboardShareTheCurrentColumn) {
    Make(300, 200, {3, 5, 4, 2, 6});
    Key(Qt::Key_Right);
    EXPECT_EQ(w->currentPosition(), 1);
    const QPointF overThird = PointOf(3);
    Move(overThird);
    EXPECT_EQ(w->currentPosition(), 3);
    Key(Qt::Key_Right);
    EXPECT_EQ(w->currentPosition(), 4);
    EXPECT_EQ(c().Columna_Actual(), 4);
    Move(overThird);  // Qt repeating a move where the pointer already was
    EXPECT_EQ(w->currentPosition(), 4);
    Move(QPointF(2, 2));
    EXPECT_EQ(w->currentPosition(), 0);
    Key(Qt::Key_Left);  // from no column, backwards starts at the last
    EXPECT_EQ(w->currentPosition(), 5);
    // Limpiar leaves no column to be current.
    ASSERT_TRUE(w->call([](XeltGraf& x) { return x.Limpiar(); }).ok());
    EXPECT_EQ(w->currentPosition(), 0);
}

// The real tip windows on a test clock: the keyboard's balloon waits the
// same 400 ms as the pointer's, opens beside the column, and Escape and the
// loss of focus close it.
TEST(KeyboardBalloon, OpensAfterItsDelayBesideTheColumnAndClosesOnEscape) {
    std::int64_t now = 1000;
    TooltipWindows windows([&] { return now; });
    XeltGrafWidget w(windows);
    w.resize(300, 200);
    w.show();
    ASSERT_TRUE(w.call([](XeltGraf& c) {
        XG_TRY(c.Introducir("a", 3));
        XG_TRY(c.Introducir("b", 1250.5f));
        return c.Dibujar();
    }).ok());
    const auto tip = [&] { return windows.State(w.control().Estado().Tooltip->VentanaTooltip()); };
    const auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };

    key(Qt::Key_End);
    ASSERT_TRUE(tip().has_value());
    EXPECT_FALSE(tip()->visible);
    now += 399;
    windows.Tick();
    EXPECT_FALSE(tip()->visible);
    now += 1;
    windows.Tick();
    ASSERT_TRUE(tip()->visible);
    EXPECT_EQ(tip()->text, "1,250.50");
    // Beside the column: the balloon's stem points at the driven point.
    const walk::Point p = walk::DrivePoint(*w.control().Columnas(), 2);
    const QPoint column = w.mapToGlobal(QPointF(p.x, p.y).toPoint());
    QWidget* popup = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w && top->isVisible() && top->windowFlags().testFlag(Qt::ToolTip)) popup = top;
    ASSERT_NE(popup, nullptr);
    EXPECT_LE(std::abs(popup->geometry().center().x() - column.x()), popup->width());
    EXPECT_LE(std::abs(popup->geometry().top() - column.y()), 40);

    key(Qt::Key_Escape);
    EXPECT_FALSE(tip()->visible);
    now += 1000;
    windows.Tick();
    EXPECT_FALSE(tip()->visible);  // it stays closed until another column

    key(Qt::Key_Home);
    now += 400;
    windows.Tick();
    ASSERT_TRUE(tip()->visible);
    EXPECT_EQ(tip()->text, "3");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &out);
    EXPECT_FALSE(tip()->visible);

    // A balloon the pointer opened stays when the focus goes.
    const walk::Point q = walk::DrivePoint(*w.control().Columnas(), 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(q.x, q.y), w.mapToGlobal(QPointF(q.x, q.y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    // The tip made by that move watches from the next one on.
    QMouseEvent again(QEvent::MouseMove, QPointF(q.x, q.y - 1), w.mapToGlobal(QPointF(q.x, q.y - 1)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &again);
    now += 400;
    windows.Tick();
    ASSERT_TRUE(tip()->visible);
    EXPECT_EQ(tip()->text, "1,250.50");
    QApplication::sendEvent(&w, &out);
    EXPECT_TRUE(tip()->visible);
}

TEST(KeyboardFocus, TheFrameIsDrawnOverThePictureAroundTheColumnOrThePlot) {
    test::RecordingTooltips tips;
    XeltGrafWidget w(tips);
    w.resize(300, 200);
    ASSERT_TRUE(w.control().Color_Fondo(0xF0F0F0).ok());
    ASSERT_TRUE(w.call([](XeltGraf& c) {
        XG_TRY(c.Introducir("a", 3));
        XG_TRY(c.Introducir("b", 5));
        return c.Dibujar();
    }).ok());
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    w.show();
    QApplication::setActiveWindow(&w);
    w.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w.hasFocus());
    const QImage before = w.picture().copy();

    // The pixels the frame changed, as a bounding box.
    const auto changed = [&] {
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (test::PixelAt(shown, x, y) != test::PixelAt(w.picture(), x, y)) box |= QRect(x, y, 1, 1);
        return box;
    };
    const EstadoXeltGraf& s = w.control().Estado();
    const QRect plot = changed();
    ASSERT_FALSE(plot.isEmpty());
    EXPECT_NEAR(plot.left(), s.Eje_X - 2, 1);
    EXPECT_NEAR(plot.right(), s.Limite_Derecho + 2, 1);
    EXPECT_NEAR(plot.bottom(), s.Linea_Base + 2, 1);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&w, &right);
    QApplication::sendEvent(&w, &right);
    const CColumnas& b = *std::next(w.control().Columnas()->begin(), 1);
    const QRect frame = changed();
    EXPECT_NEAR(frame.left(), b.X1 - 2, 1);
    EXPECT_NEAR(frame.right(), b.X2 + 2, 1);
    EXPECT_NEAR(frame.top(), b.Y1 - 2, 1);
    EXPECT_NEAR(frame.bottom(), b.Y2 + 2, 1);
    EXPECT_EQ(w.picture(), before);  // the control's drawing is untouched

    w.clearFocus();
    EXPECT_TRUE(changed().isEmpty());
}

}  // namespace
}  // namespace xelt::qt
