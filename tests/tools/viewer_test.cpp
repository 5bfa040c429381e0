// The viewer on the offscreen platform: it starts, loads a property file,
// edits through the panel, saves, follows its data file; a saved look then
// shapes a render of the real binary.
#include <algorithm>

#include <QAccessible>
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
#include "tests/tools/run_tool.h"
#include "tools/viewer.h"
#include "tools/warning_banner.h"

namespace xelt::tools::test {
namespace {

class ViewerTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    Options ViewOf(const QString& data, const QString& props = {}) const {
        Options o;
        o.command = Command::Ver;
        o.input = data;
        o.propertyFile = props;
        return o;
    }

    std::int32_t ColumnCount(Viewer& v) {
        const auto& columns = v.chart().control().Estado().Columnas;
        return columns ? columns->Count() : -1;
    }

    QTemporaryDir dir_;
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
    options.size = {500, 380};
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
    options.look.title = QStringLiteral("Ventas");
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
    for (int i = 0; i < 700; ++i) csv += "C" + QByteArray::number(i) + ",5\n";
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
