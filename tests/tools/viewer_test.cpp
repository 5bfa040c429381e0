// The viewer on the offscreen platform: it starts, loads a property file,
// edits through the panel, saves, follows its data file (across links, and
// refusing a FIFO in its place), holds one copy of the data, lets the
// columns of a wide header be chosen, shows the drawing's warnings; a saved
// look then shapes a render of the real binary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <QAccessible>
#include <QAction>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "qt/property_file.h"
#include "tests/support/pump_until.h"
#include "tests/tools/run_tool.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/io/data_loader.h"
#include "tools/ver/viewer.h"
#include "tools/ver/warning_banner.h"

#if defined(__SANITIZE_ADDRESS__)
#define XELT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XELT_UNDER_ASAN 1
#endif
#endif

namespace xelt::tools::test {
namespace {

class ViewerTest : public ViewerFixture {
protected:
    std::int32_t ColumnCount(Viewer& v) {
        const auto& columns = v.chart().control().Estado().Columnas;
        return columns ? columns->Count() : -1;
    }
};

QRgb Corner(Viewer& v) { return v.chart().picture().pixel(1, 1) & 0xFFFFFF; }

TEST_F(ViewerTest, StartsAndShowsTheLoadedLookInTheChartAndThePanel) {
    // A look saved earlier: red background, line chart, the average shown.
    qt::PropertyFile look;
    ASSERT_TRUE(look.WriteProperty("Color_Fondo", Variant(std::int32_t{0x0000FF})).ok());
    ASSERT_TRUE(look.WriteProperty("Gráfico_Barras", Variant(kFalse)).ok());
    ASSERT_TRUE(look.WriteProperty("Mostrar_Media", Variant(kTrue)).ok());
    ASSERT_TRUE(look.save(Path("look.json")).ok());

    Options options = ViewOf(Example("ventas.csv"), Path("look.json"));
    options.drawing.size = {500, 380};
    options.sizeGiven = true;
    Viewer viewer(options);
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();

    EXPECT_EQ(viewer.chart().size(), QSize(500, 380));
    EXPECT_EQ(ColumnCount(viewer), 12);
    EXPECT_EQ(Corner(viewer), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_FALSE(viewer.chart().control().Gráfico_Barras().IsTrue());
    EXPECT_EQ(viewer.panel().shownValue("Color_Fondo"), "#FF0000");
    EXPECT_EQ(viewer.panel().shownValue("Gráfico_Barras"), "Falso");
    EXPECT_EQ(viewer.panel().shownValue("Mostrar_Media"), "Verdadero");
    // Absent keys read as the control's defaults.
    EXPECT_EQ(viewer.panel().shownValue("Color_Barra1"), "#000080");
    EXPECT_TRUE(viewer.statusText().contains("look.json")) << viewer.statusText().toStdString();
}

TEST_F(ViewerTest, PanelEditsRedrawAndSaveWritesEveryKeyButTheTitle) {
    Options options = ViewOf(Example("ventas.csv"), Path("nuevo.json"));
    options.drawing.look.title = QStringLiteral("Ventas");
    Viewer viewer(options);
    ASSERT_TRUE(viewer.open().ok());  // the property file need not exist yet
    ASSERT_FALSE(QFile::exists(Path("nuevo.json")));
    EXPECT_TRUE(HasBars(viewer.chart().picture()));

    ASSERT_TRUE(viewer.panel().setProperty("Color_Fondo", Variant(std::int32_t{0x00FF00})).ok());
    EXPECT_EQ(Corner(viewer), qRgb(0, 255, 0) & 0xFFFFFF);  // redrawn at once
    EXPECT_EQ(viewer.panel().shownValue("Color_Fondo"), "#00FF00");
    ASSERT_TRUE(viewer.panel().setProperty("Gráfico_Barras", Variant(kFalse)).ok());
    EXPECT_FALSE(HasBars(viewer.chart().picture()));
    auto font = std::make_shared<FontObject>(*viewer.chart().control().Font());
    font->Size = 14;
    font->Bold = true;
    ASSERT_TRUE(viewer.panel().setProperty("Font", Variant(FontRef(font))).ok());
    // The surface follows the new font, as after a save and a reload.
    Single size = 0;
    ASSERT_TRUE(viewer.chart().canvas().FontSize(size).ok());
    EXPECT_EQ(size, 14);

    ASSERT_TRUE(viewer.save().ok());
    qt::PropertyFile saved;
    ASSERT_TRUE(saved.load(Path("nuevo.json")).ok());
    QStringList keys;
    for (const auto& [key, value] : saved.values()) keys << QString::fromStdString(key);
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Color_Barra1", "Color_Barra2", "Color_Fondo", "Color_Media", "Color_Texto", "Font",
                                 "Gráfico_Barras", "Mostrar_Leyenda", "Mostrar_Media"}));
    EXPECT_TRUE(viewer.statusText().contains("nuevo.json"));

    // A later render takes that look; options on its command line win.
    struct Row {
        const char* what;
        QStringList args;
        QRgb corner;
        bool bars;
    };
    const Row rows[] = {
        {"as saved", {}, qRgb(0, 255, 0), false},
        {"background from the command line", {"--color-fondo", "#FFFFFF"}, qRgb(255, 255, 255), false},
        {"bars from the command line", {"-b"}, qRgb(0, 255, 0), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun r = RunTool(QStringList{"dibujar", "-p", Path("nuevo.json"), "-o", Path("r.png")} + row.args +
                              QStringList{Example("ventas.csv")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image(Path("r.png"));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, row.corner & 0xFFFFFF);
        EXPECT_EQ(HasBars(image), row.bars);
    }
}

TEST_F(ViewerTest, FollowsTheDataFile) {
    const QString data = Path("datos.csv");
    WriteFile(data, "Enero,10\nFebrero,20\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    EXPECT_EQ(ColumnCount(viewer), 2);

    // Read again, the columns are replaced, not added to.
    WriteFile(data, "Enero,10\nFebrero,20\nMarzo,30\n");
    ASSERT_TRUE(viewer.reloadData().ok());
    EXPECT_EQ(ColumnCount(viewer), 3);

    // A line that does not read keeps the chart as it was and says where.
    WriteFile(data, "Enero,10\nFebrero,veinte\n");
    EXPECT_FALSE(viewer.reloadData().ok());
    EXPECT_EQ(ColumnCount(viewer), 3);
    EXPECT_TRUE(viewer.statusText().contains("datos.csv:2:")) << viewer.statusText().toStdString();

    // The control's own failure goes to the status bar too.
    WriteFile(data, "Enero,3e9\n");
    EXPECT_FALSE(viewer.reloadData().ok());
    EXPECT_TRUE(viewer.statusText().contains("Desbordamiento")) << viewer.statusText().toStdString();

    // Another program appending to the file: the watcher reads it again.
    WriteFile(data, "Enero,10\n");
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("Febrero,20\n");
    }
    // The earlier writes may be reported first; the last reading counts.
    while (ColumnCount(viewer) != 2 && reloaded.wait(10000)) {
    }
    EXPECT_EQ(ColumnCount(viewer), 2);
    ASSERT_FALSE(reloaded.isEmpty());
    EXPECT_TRUE(reloaded.last().at(0).toBool());
}

std::vector<QAccessible::Event>* g_events = nullptr;
void RecordEvent(QAccessibleEvent* event) {
    if (g_events && event->object() && event->object()->inherits("xelt::tools::WarningBanner"))
        g_events->push_back(event->type());
}

TEST_F(ViewerTest, ShowsTheDrawingsWarningsInABarThatCanBeClosed) {
    // As when a screen reader listens: only then does Qt deliver events.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    std::vector<QAccessible::Event> events;
    g_events = &events;
    QAccessible::installUpdateHandler(&RecordEvent);
    const auto restore = qScopeGuard([] {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        g_events = nullptr;
    });

    const QString data = Path("datos.csv");
    QByteArray many = "nombre,valor\nA,-5\n";
    for (int i = 1; i < 800; ++i) many += "C" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    WriteFile(data, many);
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();
    WarningBanner& banner = viewer.banner();
    EXPECT_TRUE(banner.isVisible());
    ASSERT_EQ(banner.warnings().size(), 2) << banner.text().toStdString();
    EXPECT_TRUE(banner.warnings()[0].startsWith("800 columnas no caben")) << banner.text().toStdString();
    // The remedy is the window's, with the size for dibujar beside it.
    EXPECT_TRUE(banner.warnings()[0].contains(QRegularExpression(
        "agrande el gráfico a [0-9]+x[0-9]+ píxeles \\(la ventana a [0-9]+x[0-9]+\\) o dibújelo con «xeltgraf dibujar -s [0-9]+x[0-9]+»")))
        << banner.warnings()[0].toStdString();
    EXPECT_TRUE(banner.warnings()[1].contains("un valor es negativo («A», -5)")) << banner.text().toStdString();
    EXPECT_EQ(viewer.warningsButtonText(), "2 avisos");
    // What a screen reader gets: an alert, named, holding the text.
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&banner);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "Avisos del gráfico");
    EXPECT_EQ(alert->text(QAccessible::Description), banner.text());
    EXPECT_NE(std::find(events.begin(), events.end(), QAccessible::Alert), events.end());

    // Closed, it stays closed while the same warnings come again, also
    // with other figures; the status bar keeps them.
    banner.closeButton()->click();
    EXPECT_FALSE(banner.isVisible());
    WriteFile(data, many + "D,7\n");
    ASSERT_TRUE(viewer.reloadData().ok());
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(banner.warnings()[0].startsWith("801 columnas")) << banner.text().toStdString();
    EXPECT_EQ(viewer.warningsButtonText(), "2 avisos");
    // A new kind of warning opens it again.
    events.clear();
    WriteFile(data, "A,0.2\nB,0.5\n");
    ASSERT_TRUE(viewer.reloadData().ok());
    EXPECT_TRUE(banner.isVisible());
    ASSERT_EQ(banner.warnings().size(), 1);
    EXPECT_TRUE(banner.warnings()[0].startsWith("todos los valores son menores que 1"));
    EXPECT_EQ(viewer.warningsButtonText(), "1 aviso");
    EXPECT_NE(std::find(events.begin(), events.end(), QAccessible::Alert), events.end());
    // Nothing to say: no bar, no button.
    WriteFile(data, "A,10\nB,20\n");
    ASSERT_TRUE(viewer.reloadData().ok());
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(viewer.warningsButtonText(), "");
}

TEST_F(ViewerTest, TheWarningsFollowTheWindowsSize) {
    const QString data = Path("datos.csv");
    QByteArray csv;
    // Nameless columns: 700 names stay unreadable at any width the remedy
    // may give, and this is about the columns' room alone.
    for (int i = 0; i < 700; ++i) csv += ",5\n";
    WriteFile(data, csv);
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();
    ASSERT_TRUE(viewer.banner().isVisible());
    // Once laid out, the window's size in the remedy is what the chart lacks
    // added to the window's.
    const QRegularExpression sizes("agrande el gráfico a ([0-9]+)x([0-9]+) píxeles \\(la ventana a ([0-9]+)x([0-9]+)\\)");
    QRegularExpressionMatch m;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m = sizes.match(viewer.banner().warnings().value(0));
            return m.hasMatch() &&
                   m.captured(3).toInt() - viewer.width() == m.captured(1).toInt() - viewer.chart().width() &&
                   m.captured(4).toInt() - viewer.height() == m.captured(2).toInt() - viewer.chart().height();
        },
        5000))
        << viewer.banner().text().toStdString();
    ASSERT_TRUE(m.hasMatch());
    // Made as wide as it said: nothing left to warn about.
    viewer.resize(m.captured(3).toInt(), viewer.height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.warningsButtonText().isEmpty(); }, 5000))
        << viewer.banner().text().toStdString();
    EXPECT_FALSE(viewer.banner().isVisible());
}

TEST(ViewerWarnings, TheRemedyIsTheWindowsSize) {
    struct Row {
        QString warning;
        QString shown;
    };
    const Row rows[] = {
        {"800 columnas no caben …; use -s 1600x450 o menos columnas",
         "800 columnas no caben …; agrande el gráfico a 1600x450 píxeles (la ventana a 1941x520) o dibújelo con "
         "«xeltgraf dibujar -s 1600x450» o menos columnas"},
        {"los nombres no se leen: con -s 900x450 miden 6 puntos",
         "los nombres no se leen: con «xeltgraf dibujar -s 900x450» miden 6 puntos"},
        {"un valor es negativo («A», -5): …", "un valor es negativo («A», -5): …"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.warning.toStdString());
        // A chart of 579x450 in a window of 920x520.
        EXPECT_EQ(WarningsForTheWindow({row.warning}, {579, 450}, {920, 520}), QStringList{row.shown});
    }
}

using xelt::test::PumpUntil;

void Rename(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0) << to.toStdString();
}

// The viewer follows the name it was given: a link put in the file's place
// is followed to its target, and once a real file is renamed over the link
// the old target is nothing to it any more.
TEST_F(ViewerTest, FollowsTheNameAcrossALinkAndLetsTheOldTargetGo) {
    const QString data = Path("datos.csv"), other = Path("otro.csv");
    WriteFile(data, "A,1\nB,2\n");
    WriteFile(other, "X,5\nY,6\nZ,7\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    ASSERT_EQ(ColumnCount(viewer), 2);
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    const auto shows = [&](int n) { return PumpUntil([&] { return !viewer.chart().busy() && ColumnCount(viewer) == n; }, 10000); };

    // ln -s otro.csv enlace; mv -T enlace datos.csv
    ASSERT_TRUE(QFile::link("otro.csv", Path("enlace")));
    Rename(Path("enlace"), data);
    EXPECT_TRUE(shows(3)) << ColumnCount(viewer);
    // While the link is there, an edit of its target is an edit of the data.
    WriteFile(other, "X,5\nY,6\nZ,7\nW,8\n");
    EXPECT_TRUE(shows(4)) << ColumnCount(viewer);

    // A real file renamed over the link.
    WriteFile(Path("nuevo.csv"), "P,1\nQ,2\nR,3\nS,4\nT,5\n");
    Rename(Path("nuevo.csv"), data);
    EXPECT_TRUE(shows(5)) << ColumnCount(viewer);
    ASSERT_TRUE(PumpUntil([&] { return !viewer.reloadPending() && !viewer.reading() && !viewer.chart().busy(); }, 10000));

    // The old target changes: nothing is read. The data file changes: it is.
    const qsizetype before = reloaded.size();
    WriteFile(other, "X,1\n");
    EXPECT_FALSE(PumpUntil([&] { return viewer.reloadPending() || viewer.reading(); }, 500))
        << "an edit of the link's old target was taken for the data's";
    EXPECT_EQ(reloaded.size(), before);
    WriteFile(data, "P,1\nQ,2\nR,3\nS,4\nT,5\nU,6\n");
    EXPECT_TRUE(PumpUntil([&] { return viewer.reloadPending() || viewer.reading(); }, 5000));
    EXPECT_TRUE(shows(6)) << ColumnCount(viewer);
}

// A FIFO that takes the data file's name is refused, never opened for a
// read that would wait forever; the chart stays, and a later good file is
// read. A read that can never end holds up neither the loader's nor the
// viewer's end.
TEST_F(ViewerTest, AFifoInTheDataFilesPlaceIsRefusedAndNothingWaitsForIt) {
    const QString data = Path("datos.csv");
    WriteFile(data, "A,1\nB,2\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    if (::mkfifo(QFile::encodeName(Path("tuberia")).constData(), 0600) != 0) GTEST_SKIP() << "no FIFO can be made here";
    Rename(Path("tuberia"), data);
    ASSERT_TRUE(PumpUntil([&] { return !reloaded.isEmpty(); }, 10000)) << viewer.statusText().toStdString();
    EXPECT_FALSE(reloaded.last().at(0).toBool());
    EXPECT_EQ(viewer.statusText(),
              "no se lee " + data + ": ya no es un archivo, sino una tubería con nombre (FIFO); el gráfico sigue como estaba");
    EXPECT_EQ(ColumnCount(viewer), 2);
    EXPECT_FALSE(viewer.reading());
    // The same by a read asked for on this thread.
    EXPECT_FALSE(viewer.reloadData().ok());
    EXPECT_EQ(ColumnCount(viewer), 2);

    WriteFile(Path("bueno.csv"), "A,1\nB,2\nC,3\n");
    Rename(Path("bueno.csv"), data);
    EXPECT_TRUE(PumpUntil([&] { return !viewer.chart().busy() && ColumnCount(viewer) == 3; }, 10000));

    // A stream read that waits for a writer that never comes: the loader
    // and a viewer of that stream are destroyed at once all the same.
    const QString fifo = Path("sin_escritor");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        DataLoader loader;
        loader.start(fifo, {}, DataKind::Stream);
        Viewer streaming(ViewOf(fifo));
        streaming.startReload();
        ASSERT_TRUE(streaming.reading());
    }
    // Let the two readers stuck in open() go, so that they end too.
    for (int i = 0; i < 2; ++i) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
}

// A header wider than two columns: the viewer opens, says how to choose,
// and draws the columns chosen in the menu; --columnas chooses them at once.
TEST_F(ViewerTest, TheColumnsOfAWideHeaderAreChosenInTheMenuOrByTheOption) {
    Viewer viewer(ViewOf(Fixture("acciones.csv")));
    ASSERT_TRUE(viewer.open().ok());
    EXPECT_EQ(ColumnCount(viewer), 0);
    EXPECT_TRUE(viewer.statusText().contains("--columnas")) << viewer.statusText().toStdString();
    EXPECT_TRUE(viewer.statusText().contains("Datos → Columnas…")) << viewer.statusText().toStdString();
    EXPECT_EQ(viewer.dataTitles(), QStringList({"Date", "Open", "High", "Low", "Close", "Adj Close", "Volume"}));

    QStringList offered;
    viewer.setColumnPrompt([&](QWidget*, const QStringList& titles, const ColumnChoice& current) {
        offered = titles;
        EXPECT_EQ(ColumnChoiceText(current), "1,2");
        ColumnChoice close;
        close.name.number = 1;
        close.value.number = 5;
        return std::optional<ColumnChoice>(close);
    });
    QAction* choose = nullptr;
    for (QAction* a : viewer.findChildren<QAction*>())
        if (a->text() == QStringLiteral("&Columnas…")) choose = a;
    ASSERT_NE(choose, nullptr);
    ASSERT_TRUE(choose->isEnabled());
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    choose->trigger();
    EXPECT_EQ(offered.size(), 7);
    ASSERT_TRUE(reloaded.wait(10000) || !reloaded.isEmpty());
    viewer.chart().waitForDrawing();
    ASSERT_EQ(ColumnCount(viewer), 5);
    EXPECT_EQ(viewer.chart().control().Estado().Columnas->begin()->Valor, 185.639999f);

    Options byOption = ViewOf(Fixture("acciones.csv"));
    ColumnChoice choice;
    QString why;
    ASSERT_TRUE(ParseColumnChoice("Date,Volume", choice, why));
    byOption.drawing.data.csv.columns = choice;
    Viewer direct(byOption);
    ASSERT_TRUE(direct.open().ok());
    ASSERT_EQ(ColumnCount(direct), 5);
    EXPECT_EQ(direct.chart().control().Estado().Columnas->begin()->Valor, 82488700.0f);
    // Two columns and no more: nothing to choose.
    WriteFile(Path("dos.csv"), "Mes,Ventas\nEnero,10\n");
    Viewer plain(ViewOf(Path("dos.csv")));
    ASSERT_TRUE(plain.open().ok());
    for (QAction* a : plain.findChildren<QAction*>())
        if (a->text() == QStringLiteral("&Columnas…")) { EXPECT_FALSE(a->isEnabled()); }
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// A checked file is held as its descriptor and a digest a block, not as
// columns: the data's one copy is the control's. Past --max-columnas a
// reload fails and the chart stays.
TEST_F(ViewerTest, AReadFileIsNotHeldBesideTheControlAndTheColumnLimitHolds) {
    const QString data = Path("grande.csv");
    QByteArray rows;
    rows.reserve(300000 * 24);
    for (int i = 0; i < 300000; ++i) rows += "columna" + QByteArray::number(i) + "," + QByteArray::number(i % 977) + "\n";
    WriteFile(data, rows);
    std::shared_ptr<const LoadedData> loaded;
    CsvLayout layout;
    const long before = ResidentKiB();
    ASSERT_TRUE(DataLoader::Read(data, {}, DataKind::File, {}, loaded, layout).ok());
    const long held = ResidentKiB() - before;
    ASSERT_EQ(loaded->columnCount(), 300000u);
    // As columns they would take 300000 × sizeof(InputColumn) and more.
    // AddressSanitizer keeps freed memory in quarantine, so the resident
    // size says nothing there; its leak check stands in for it.
#if !defined(XELT_UNDER_ASAN)
    const long asColumns = static_cast<long>(300000 * sizeof(InputColumn) / 1024);
    EXPECT_LT(held, asColumns / 4) << held << " KiB held after the read";
#else
    (void)held;
#endif
    // The second reading gives the same columns.
    std::size_t fed = 0;
    bool changed = false;
    ASSERT_TRUE(loaded->feed([&](InputColumn& c) { return c.line == static_cast<int>(++fed) ? Status{} : Status(ErrorCode::FueraDeIntervalo); },
                             changed)
                    .ok());
    EXPECT_FALSE(changed);
    EXPECT_EQ(fed, 300000u);
    // Rewritten in place since the check: seen, and nothing handed over
    // past the changed block.
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(200000));
        f.write("X");
    }
    fed = 0;
    const Status moved = loaded->feed([&](InputColumn&) { return ++fed, Status{}; }, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(moved.description(), data.toStdString() + " cambió mientras se leía");
    EXPECT_LT(fed, 300000u);

    WriteFile(Path("pocos.csv"), "A,1\nB,2\n");
    Options limited = ViewOf(Path("pocos.csv"));
    limited.drawing.data.csv.maxColumns = 2;
    Viewer viewer(limited);
    ASSERT_TRUE(viewer.open().ok());
    WriteFile(Path("pocos.csv"), "A,1\nB,2\nC,3\n");
    EXPECT_FALSE(viewer.reloadData().ok());
    EXPECT_EQ(ColumnCount(viewer), 2);
    EXPECT_TRUE(viewer.statusText().contains("hay más de 2 columnas")) << viewer.statusText().toStdString();
    EXPECT_TRUE(viewer.statusText().contains("--max-columnas")) << viewer.statusText().toStdString();
}

TEST_F(ViewerTest, BinaryRefusesFilesItCannotRead) {
    WriteFile(Path("roto.json"), "[]");
    WriteFile(Path("datos.csv"), "Enero,1\n");
    struct Row {
        const char* what;
        QStringList args;
        QString expect;
    };
    const Row rows[] = {
        {"broken property file", {"-p", Path("roto.json"), Path("datos.csv")}, "roto.json"},
        {"missing data file", {Path("no_existe.csv")}, "no_existe.csv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Offscreen asked for: without a display the tool would refuse first.
        const ToolRun r = RunTool(QStringList{"ver"} + row.args, {}, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(row.expect)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace xelt::tools::test
