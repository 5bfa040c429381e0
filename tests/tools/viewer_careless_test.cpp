// The viewer used carelessly: double and triple clicks, the chart-type menu
// chosen over and over, the window made tiny and huge, closed while the data
// is still being read, and driven by the keyboard alone. Nothing may crash,
// lose the columns or leave a picture that no longer matches the state.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <memory>

#include "qt/property_file.h"
#include "tests/support/pump_until.h"
#include "tests/tools/run_tool.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/ver/viewer.h"

namespace xelt::tools::test {
namespace {

class CarelessViewer : public ViewerFixture {
protected:
    static std::int32_t ColumnCount(Viewer& v) {
        const auto& columns = v.chart().control().Estado().Columnas;
        return columns ? columns->Count() : -1;
    }
    // Lets the window take its size and the chart draw at it.
    static void Settle(Viewer& v) {
        QCoreApplication::processEvents();
        v.chart().waitForDrawing();
        QCoreApplication::processEvents();
    }
    static bool PictureFitsTheWidget(Viewer& v) {
        return v.chart().picture().size() == v.chart().size();
    }
    // Answers the next popup of the chart's menu as a user would, through
    // the viewer's own chooser: entry `choice`, or Escape for -1.
    static void AnswerNextMenu(int choice) {
        QTimer::singleShot(0, [choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no popup open";
            if (choice < 0) return QTest::keyClick(menu, Qt::Key_Escape);
            for (QAction* a : menu->actions())
                if (a->data().toInt() == choice) menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    // The middle of column i's stored rectangle, in widget coordinates.
    static QPoint ColumnCentre(Viewer& v, int i) {
        const auto& cols = *v.chart().control().Estado().Columnas;
        int k = 0;
        for (const CColumnas& c : cols)
            if (k++ == i) return QPoint(static_cast<int>((c.X1 + c.X2) / 2), static_cast<int>((c.Y1 + c.Y2) / 2));
        return {};
    }
};

TEST_F(CarelessViewer, RepeatedClicksAndMenuChoicesKeepTheColumnsAndThePicture) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(800, 600);
    viewer.show();
    Settle(viewer);
    ASSERT_EQ(ColumnCount(viewer), 12);
    const QImage bars = viewer.chart().picture();

    // Each right click chooses the next entry in turn; -1 is a menu closed
    // without a choice.
    const int choices[] = {1, 1, 0, -1, 0, 1, 0, 1, -1, 1, 0};
    const QPoint at = ColumnCentre(viewer, 3);
    bool wantBars = true;
    for (int choice : choices) {
        QTest::mouseDClick(&viewer.chart(), Qt::LeftButton, {}, at);
        QTest::mouseClick(&viewer.chart(), Qt::LeftButton, {}, at);  // a third click
        AnswerNextMenu(choice);
        QTest::mouseClick(&viewer.chart(), Qt::RightButton, {}, at);
        Settle(viewer);
        if (choice >= 0) wantBars = choice == 0;
        ASSERT_EQ(viewer.chart().control().Gráfico_Barras().IsTrue(), wantBars) << "after choice " << choice;
        EXPECT_EQ(viewer.chart().control().MNU_Archivo().Entries[0].Checked.IsTrue(), wantBars);
        EXPECT_EQ(viewer.chart().control().MNU_Archivo().Entries[1].Checked.IsTrue(), !wantBars);
        // The panel shows the chart type the chart has.
        EXPECT_EQ(viewer.panel().shownValue("Gráfico_Barras"), wantBars ? "Verdadero" : "Falso");
        EXPECT_EQ(ColumnCount(viewer), 12);
        EXPECT_EQ(viewer.chart().picture() == bars, wantBars) << "after choice " << choice;
    }
}

TEST_F(CarelessViewer, TheMenuOfALoadedLineChartShowsLinesAndSwitchesToBars) {
    qt::PropertyFile look;
    ASSERT_TRUE(look.WriteProperty("Gráfico_Barras", Variant(kFalse)).ok());
    ASSERT_TRUE(look.save(Path("look.json")).ok());
    Viewer viewer(ViewOf(Example("ventas.csv"), Path("look.json")));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(800, 600);
    viewer.show();
    Settle(viewer);
    const auto& entries = viewer.chart().control().MNU_Archivo().Entries;
    EXPECT_FALSE(entries[0].Checked.IsTrue());
    EXPECT_TRUE(entries[1].Checked.IsTrue());
    EXPECT_FALSE(viewer.hasUnsavedChanges());
    // "Gráfico de Barras" is what a user picks to get bars: it must work at
    // the first try.
    AnswerNextMenu(0);
    QTest::mouseClick(&viewer.chart(), Qt::RightButton, {}, QPoint(200, 200));
    Settle(viewer);
    EXPECT_TRUE(viewer.chart().control().Gráfico_Barras().IsTrue());
    EXPECT_TRUE(entries[0].Checked.IsTrue());
    EXPECT_FALSE(entries[1].Checked.IsTrue());
    EXPECT_TRUE(viewer.hasUnsavedChanges());
}

TEST_F(CarelessViewer, TinyAndHugeWindowsRedrawAtTheirSize) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(700, 500);
    viewer.show();
    Settle(viewer);
    const QSize sizes[] = {{1, 1}, {0, 0}, {5000, 4000}, {2, 3000}, {3000, 2}, {1, 1}, {700, 500}};
    for (const QSize& s : sizes) {
        viewer.resize(s);
        Settle(viewer);
        const std::string at = std::to_string(s.width()) + "x" + std::to_string(s.height());
        EXPECT_TRUE(PictureFitsTheWidget(viewer))
            << at << ": picture " << viewer.chart().picture().width() << "x" << viewer.chart().picture().height()
            << ", chart " << viewer.chart().width() << "x" << viewer.chart().height();
        EXPECT_EQ(ColumnCount(viewer), 12) << at;
        // What shows is what a fresh drawing at this size gives.
        const QImage shown = viewer.chart().picture();
        ASSERT_TRUE(viewer.chart().call([](XeltGraf& c) { return c.Dibujar(); }).ok()) << at;
        EXPECT_TRUE(viewer.chart().picture() == shown) << at << ": the picture shown was stale";
    }
}

TEST_F(CarelessViewer, ClosingWhileTheDataIsReadEndsCleanly) {
    const QString data = Path("grande.csv");
    QByteArray csv = "nombre,valor\n";
    for (int i = 0; i < 200000; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 97) + "\n";
    WriteFile(data, csv);
    // Closed at once, and later: while reading, while the columns are
    // handed over on the chart's worker, once drawn.
    for (int waitMs : {0, 0, 5, 20, 50, 100, 200, 400}) {
        auto viewer = std::make_unique<Viewer>(ViewOf(data));
        viewer->show();
        viewer->startReload();
        viewer->startReload();  // asked twice, as an impatient user would
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCloseEvent close;
        QCoreApplication::sendEvent(viewer.get(), &close);
        EXPECT_TRUE(close.isAccepted());
        viewer.reset();  // the read still running must not outlive it
        QCoreApplication::processEvents();
    }
    // The file itself is untouched.
    EXPECT_EQ(ReadFile(data), csv);
}

TEST_F(CarelessViewer, TheKeyboardAloneWalksTheColumnsAndSwitchesTheChart) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(800, 600);
    viewer.show();
    Settle(viewer);
    viewer.chart().setFocus();
    const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Right, Qt::Key_End,    Qt::Key_Right, Qt::Key_Home,
                            Qt::Key_Left,  Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Escape, Qt::Key_Menu,
                            Qt::Key_Menu,  Qt::Key_Menu};
    int menus = 0;
    for (Qt::Key k : keys) {
        if (k == Qt::Key_Menu) AnswerNextMenu(++menus % 2);
        QTest::keyClick(&viewer.chart(), k);
        Settle(viewer);
        EXPECT_EQ(ColumnCount(viewer), 12);
        EXPECT_TRUE(PictureFitsTheWidget(viewer));
    }
    AnswerNextMenu(++menus % 2);
    QTest::keyClick(&viewer.chart(), Qt::Key_F10, Qt::ShiftModifier);
    Settle(viewer);
    // Four choices alternating lines, bars, lines, bars: bars in the end.
    EXPECT_TRUE(viewer.chart().control().Gráfico_Barras().IsTrue());
    EXPECT_EQ(viewer.panel().shownValue("Gráfico_Barras"), "Verdadero");
    // Tab leaves the chart and comes back without losing anything.
    for (int i = 0; i < 12; ++i) {
        QWidget* focused = viewer.focusWidget();
        QTest::keyClick(focused ? focused : &viewer, Qt::Key_Tab);
    }
    Settle(viewer);
    EXPECT_EQ(ColumnCount(viewer), 12);
}

TEST_F(CarelessViewer, TheDataChangingUnderTheUsersHandsKeepsTheLastGoodColumns) {
    const QString data = Path("datos.csv");
    QByteArray csv = "nombre,valor\n";
    for (int i = 0; i < 12; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number(i + 1) + "\n";
    WriteFile(data, csv);
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(800, 600);
    viewer.show();
    Settle(viewer);
    viewer.chart().setFocus();
    QTest::keyClick(&viewer.chart(), Qt::Key_End);  // the last column current, its balloon up
    QTest::mouseMove(&viewer.chart(), ColumnCentre(viewer, 11));
    Settle(viewer);

    // Two columns now: the keys and the pointer go on over what is there.
    WriteFile(data, "nombre,valor\nA,1\nB,2\n");
    ASSERT_TRUE(viewer.reloadData().ok());
    Settle(viewer);
    ASSERT_EQ(ColumnCount(viewer), 2);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_PageDown}) QTest::keyClick(&viewer.chart(), k);
    QTest::mouseMove(&viewer.chart(), ColumnCentre(viewer, 1));
    AnswerNextMenu(1);
    QTest::keyClick(&viewer.chart(), Qt::Key_Menu);
    Settle(viewer);
    EXPECT_FALSE(viewer.chart().control().Gráfico_Barras().IsTrue());

    // A file emptied, then one that does not read: the last columns stay.
    struct Row {
        const char* what;
        QByteArray bytes;
        bool reads;
        std::int32_t columns;
    };
    const Row rows[] = {
        {"no rows", "nombre,valor\n", true, 0},
        {"a value that is no number", "nombre,valor\nA,uno\n", false, 0},
        {"good again", "nombre,valor\nA,1\nB,2\nC,3\n", true, 3},
    };
    for (const Row& r : rows) {
        WriteFile(data, r.bytes);
        const Status st = viewer.reloadData();
        Settle(viewer);
        EXPECT_EQ(st.ok(), r.reads) << r.what << ": " << viewer.statusText().toStdString();
        EXPECT_EQ(ColumnCount(viewer), r.columns) << r.what;
        if (r.reads && r.columns == 0) {  // told as the renderer tells it, not as a failure
            EXPECT_TRUE(viewer.banner().warnings().join(' ').contains("no hay datos"))
                << viewer.banner().warnings().join(' ').toStdString();
        }
        for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_Right}) QTest::keyClick(&viewer.chart(), k);
        QTest::mouseMove(&viewer.chart(), QPoint(300, 300));
        EXPECT_TRUE(PictureFitsTheWidget(viewer)) << r.what;
    }
    // The file removed: still the last columns, and a reason in the status bar.
    ASSERT_TRUE(QFile::remove(data));
    EXPECT_FALSE(viewer.reloadData().ok());
    EXPECT_EQ(ColumnCount(viewer), 3);
}

TEST_F(CarelessViewer, ClicksAndKeysWhileTheDataIsReadWaitTheirTurn) {
    const QString data = Path("grande.csv");
    QByteArray csv = "nombre,valor\n";
    for (int i = 0; i < 100000; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 89) + "\n";
    WriteFile(data, "nombre,valor\nA,1\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    viewer.resize(800, 600);
    viewer.show();
    Settle(viewer);
    WriteFile(data, csv);
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    viewer.startReload();
    // Right double clicks, the menu key and a resize while it reads: the
    // menu is answered each time it opens, if it does.
    for (int i = 0; i < 5; ++i) {
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::mouseDClick(&viewer.chart(), Qt::RightButton, {}, QPoint(200, 200));
        QTest::keyClick(&viewer.chart(), Qt::Key_Right);
        viewer.resize(viewer.size() + QSize(i % 2 ? -30 : 30, 10));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(xelt::test::PumpUntil([&] { return !reloaded.isEmpty() && !viewer.reading(); }, 60000));
    EXPECT_TRUE(reloaded.at(0).at(0).toBool());
    Settle(viewer);
    EXPECT_EQ(ColumnCount(viewer), 100000);
    EXPECT_TRUE(PictureFitsTheWidget(viewer));
    const QImage shown = viewer.chart().picture();
    ASSERT_TRUE(viewer.chart().call([](XeltGraf& c) { return c.Dibujar(); }).ok());
    EXPECT_TRUE(viewer.chart().picture() == shown) << "the picture shown was stale";
}

}  // namespace
}  // namespace xelt::tools::test
