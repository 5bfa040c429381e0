// The viewer's picture leaving it (export to files, the clipboard, a
// printer writing PDF), the question before unsaved changes are lost, the
// panel's hints, and the data read and drawn off the GUI thread.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "qt/property_file.h"
#include "tests/tools/fifo_writer.h"
#include "tests/tools/run_tool.h"
#include "tests/tools/viewer_fixture.h"
#include "tools/ver/export.h"
#include "tools/ver/viewer.h"

namespace xelt::tools::test {
namespace {

// Each test opens a real Viewer and checks its work from outside: the files left on disk, the
// clipboard's formats, the text that command-line PDF tools find, the status bar. Dialogs and the
// unsaved-changes question are replaced by callbacks that answer at once and record what they were
// asked, so no test waits for a person. The later tests start a reload and turn the event loop
// themselves, watching `reading()`, `busy()` and the `dataReloaded` signal. The column count may
// be read only while the chart is not busy, and `ColumnCount` keeps that rule for them.
class ViewerOutputTest : public ViewerFixture {
protected:
    // Hides the base's `ViewOf`, which is not virtual, so a plain call in these tests gives every
    // viewer a known title. The PDF and SVG checks search for that title in what was written.
    Options ViewOf(const QString& data, const QString& props = {}) const {
        Options o = ViewerFixture::ViewOf(data, props);
        o.drawing.look.title = QStringLiteral("Ventas del año");
        return o;
    }

    // -1 while the chart's worker draws: the columns are its own then.
    static std::int32_t ColumnCount(Viewer& v) {
        // The same -1 also stands for a chart with no columns. Neither can equal an expected
        // count, so a loop polling this simply tries again until the drawing is over.
        if (v.chart().busy()) return -1;
        const auto& columns = v.chart().control().Estado().Columnas;
        return columns ? columns->Count() : -1;
    }

    static QString Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        // `waitForFinished` is also false when the program cannot be started. A missing tool
        // therefore gives an empty string, and the caller's check on the text fails instead of
        // passing unnoticed.
        if (!p.waitForFinished(30000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(ViewerOutputTest, ExportsEachFormatThroughTheRenderer) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    // The low byte of a colour is red: 0x0000FF is expected below as `qRgb(255, 0, 0)`, not as
    // blue.
    ASSERT_TRUE(viewer.panel().setProperty("Color_Fondo", Variant(std::int32_t{0x0000FF})).ok());
    struct Row {
        const char* name;
        OutputFormat format;
        QByteArray starts;
    };
    // The first bytes tell the formats apart whatever the file is called, so a PNG written under
    // the name g.svg would fail here.
    const Row rows[] = {
        {"g.png", OutputFormat::Png, "\x89PNG"},
        {"g.svg", OutputFormat::Svg, "<?xml"},
        {"g.pdf", OutputFormat::Pdf, "%PDF-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Status s = viewer.exportPicture(Path(row.name), row.format);
        ASSERT_TRUE(s.ok()) << s.description();
        QFile f(Path(row.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(row.starts));
        EXPECT_TRUE(viewer.statusText().contains(row.name)) << viewer.statusText().toStdString();
    }
    // The picture is the chart as it stands: its size, its new background,
    // its title and bars.
    const QImage png(Path("g.png"));
    EXPECT_EQ(png.size(), viewer.chart().size());
    // The mask drops the alpha byte, leaving only red, green and blue to compare. Pixel (1, 1)
    // lies in the corner, where the background shows.
    EXPECT_EQ(png.pixel(1, 1) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_TRUE(HasBars(png));
    EXPECT_TRUE(Run("pdftotext", {Path("g.pdf"), "-"}).contains("Ventas del año"));

    // A folder that does not exist: nothing written, the reason shown.
    const Status s = viewer.exportPicture(Path("no/g.png"), OutputFormat::Png);
    EXPECT_EQ(s.code(), ErrorCode::ErrorDeArchivo);
    EXPECT_TRUE(viewer.statusText().contains("la carpeta no existe")) << viewer.statusText().toStdString();
    EXPECT_FALSE(QFile::exists(Path("no/g.png")));

    // `f` starts as Png, so finding Svg afterwards proves that the call stored its answer. The
    // upper-case extension shows that case does not count.
    OutputFormat f = OutputFormat::Png;
    EXPECT_TRUE(FormatOfPath("a/B.SVG", f));
    EXPECT_EQ(f, OutputFormat::Svg);
    EXPECT_FALSE(FormatOfPath("a/b.jpg", f));
}

// What the dialogs were asked and answered, for one row.
struct DialogLog {
    QString named;                 // what the file dialog returns
    QString filter;                // the filter it returns
    bool replaceAnswer = false;
    QStringList askedToReplace;    // the files the question named
    QStringList refused;           // the texts shown
};

// The callbacks hold `log` by reference: it has to be alive whenever the viewer calls one of them.
// `print` returns false without showing anything.
ViewerDialogs Scripted(DialogLog& log) {
    ViewerDialogs d;
    // `filter` carries a value both ways. With an empty `log.filter` the viewer's own preselected
    // filter stays; otherwise the scripted one must be among those offered, so a filter text
    // reworded in the viewer fails here and not later as a wrong format.
    d.fileToWrite = [&log](QWidget*, const QString&, const QString&, const QStringList& filters, QString& filter) {
        if (!log.filter.isEmpty()) {
            EXPECT_TRUE(filters.contains(log.filter)) << log.filter.toStdString();
            filter = log.filter;
        }
        return log.named;
    };
    d.replace = [&log](QWidget*, const QString& path) {
        log.askedToReplace << path;
        return log.replaceAnswer;
    };
    d.print = [](QWidget*, QPrinter&, const QString&) { return false; };
    d.refuse = [&log](QWidget*, const QString& text) { log.refused << text; };
    return d;
}

// Every row gets its own folder and its own viewer, since some rows overwrite files that others
// need intact. A row passes only if the question, the refusal and the files on disk all agree with
// it.
TEST_F(ViewerOutputTest, SaveAsAndExportNeverWriteOverAFileInUse) {
    const QByteArray data = ReadFile(Example("ventas.csv"));
    enum Action { SaveAs, Export };
    struct Row {
        const char* what;
        Action action;
        QString named;   // relative to the folder, "" for the folder itself
        QString filter;  // "" keeps the dialog's
        bool answer;
        QString asked;   // the file the question names, "" for none
        QString refusal; // part of the refusal, "" for none
        QString written; // the file written, "" for none
        QByteArray starts;
    };
    const QString png = "Imagen PNG (*.png)", svg = "Dibujo SVG (*.svg)";
    // Typing "t.csv" with the PNG filter gives "t.csv.png", because .csv is no picture extension.
    // That file already exists, so the question must name it and not the data file. The refused
    // rows have `answer` true and still expect no question: a file in use is turned down before
    // anyone is asked.
    const Row rows[] = {
        {"save as the data file", SaveAs, "t.csv", "", true, "", "es el mismo archivo que los datos", "", ""},
        {"save as a link to the data file", SaveAs, "enlace.csv", "", true, "", "es el mismo archivo que los datos", "", ""},
        {"save as a folder", SaveAs, "carpeta", "", true, "", "es una carpeta", "", ""},
        {"save over another file, no", SaveAs, "viejo.json", "", false, "viejo.json", "", "", ""},
        {"save over another file, yes", SaveAs, "viejo.json", "", true, "viejo.json", "", "viejo.json", "{"},
        {"save as a new file", SaveAs, "nuevo.json", "", false, "", "", "nuevo.json", "{"},
        {"export typed as the data's name, no", Export, "t.csv", png, false, "t.csv.png", "", "", ""},
        {"export typed as the data's name, yes", Export, "t.csv", png, true, "t.csv.png", "", "t.csv.png", "\x89PNG"},
        {"export onto a link to the data", Export, "datos.png", png, true, "", "es el mismo archivo que los datos", "", ""},
        {"export onto the property file", Export, "imagen.svg", png, true, "", "es el mismo archivo que el archivo de propiedades", "", ""},
        {"export onto a folder", Export, "carpeta", png, true, "", "es una carpeta", "", ""},
        {"export onto a folder with a slash", Export, "carpeta/", png, true, "", "es una carpeta", "", ""},
        {"export onto a folder named like a picture", Export, "dibujos", png, true, "", "es una carpeta", "", ""},
        {"export to a new name, the filter's format", Export, "nueva", svg, false, "", "", "nueva.svg", "<?xml"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const auto at = [&](const QString& name) { return name.isEmpty() ? dir.path() : dir.filePath(name); };
        WriteFile(at("t.csv"), data);
        // Links to the data file under other names. Comparing paths as text would miss that
        // enlace.csv and datos.png lead to t.csv, and writing through either could destroy the
        // data.
        ASSERT_TRUE(QFile::link(at("t.csv"), at("enlace.csv")));
        ASSERT_TRUE(QFile::link(at("t.csv"), at("datos.png")));
        // The old contents begin with neither "{" nor the PNG signature, so the check on the first
        // bytes cannot pass on a file that was left alone.
        WriteFile(at("viejo.json"), "viejo");
        WriteFile(at("t.csv.png"), "imagen vieja");
        ASSERT_TRUE(QDir(dir.path()).mkpath("carpeta"));
        // A folder that is met only after the extension is added: "dibujos" with the PNG filter
        // becomes "dibujos.png".
        ASSERT_TRUE(QDir(dir.path()).mkpath("dibujos.png"));
        Viewer viewer(ViewOf(at("t.csv"), at("aspecto.json")));
        ASSERT_TRUE(viewer.open().ok());
        ASSERT_TRUE(viewer.save().ok());  // the property file exists, and is in use
        // The link is named .svg while its row chooses the PNG filter. The typed extension wins,
        // so the target stays imagen.svg, which leads to the property file, and does not become
        // imagen.svg.png, a free name.
        ASSERT_TRUE(QFile::link(at("aspecto.json"), at("imagen.svg")));
        // Now the look in memory differs from the saved one, so an unwanted write to aspecto.json
        // would change its bytes and be caught by the comparison with `before`.
        ASSERT_TRUE(viewer.panel().setProperty("Mostrar_Media", Variant(kTrue)).ok());
        // Taken after all the setup and just before the action. Links are listed as files too, and
        // reading one gives the contents of the file it leads to.
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot))
            before[name] = ReadFile(at(name));

        DialogLog log{row.named.isEmpty() ? dir.path() : at(row.named), row.filter, row.answer, {}, {}};
        viewer.setDialogs(Scripted(log));
        if (row.action == SaveAs)
            viewer.chooseSaveAs();
        else
            viewer.chooseExport();

        // Comparing the whole list also checks the count: one question where one is due, and none
        // elsewhere.
        EXPECT_EQ(log.askedToReplace, row.asked.isEmpty() ? QStringList() : QStringList{at(row.asked)});
        if (row.refusal.isEmpty()) {
            EXPECT_TRUE(log.refused.isEmpty()) << log.refused.join('\n').toStdString();
        } else {
            ASSERT_EQ(log.refused.size(), 1);
            EXPECT_TRUE(log.refused[0].contains(row.refusal)) << log.refused[0].toStdString();
            EXPECT_TRUE(viewer.statusText().contains(row.refusal)) << viewer.statusText().toStdString();
        }
        // Every file as it was, but the one written.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == row.written) continue;
            EXPECT_EQ(ReadFile(at(it.key())), it.value()) << it.key().toStdString();
        }
        QStringList now = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& name : before.keys()) now.removeAll(name);
        // `now` holds just the names that were not there before. Replacing viejo.json must add
        // none, while exporting "nueva" must add nueva.svg alone, so a leftover temporary file
        // would fail the row as well.
        EXPECT_EQ(now, row.written.isEmpty() || before.contains(row.written) ? QStringList() : QStringList{row.written});
        if (!row.written.isEmpty()) { EXPECT_TRUE(ReadFile(at(row.written)).startsWith(row.starts)); }
    }
}

TEST_F(ViewerOutputTest, AnExportsNameIsDecidedBeforeAnything) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("fotos.png"));
    struct Row {
        QString named;
        OutputFormat chosen;
        QString path;  // "" when refused
        OutputFormat format;
    };
    // The chosen format counts only when the typed extension is not a known one, and then its
    // extension is appended, not swapped in: "a/ventas.csv" with Pdf gives "a/ventas.csv.pdf". The
    // folder check is made on the finished name, so "fotos" is refused because of the folder
    // "fotos.png".
    const Row rows[] = {
        {"a/ventas.png", OutputFormat::Pdf, "a/ventas.png", OutputFormat::Png},  // the extension wins over the filter
        {"a/ventas.SVG", OutputFormat::Png, "a/ventas.SVG", OutputFormat::Svg},
        {"a/ventas.csv", OutputFormat::Pdf, "a/ventas.csv.pdf", OutputFormat::Pdf},
        {"a/ventas", OutputFormat::Svg, "a/ventas.svg", OutputFormat::Svg},
        {"a/", OutputFormat::Png, "", OutputFormat::Png},
        {Path("fotos.png"), OutputFormat::Png, "", OutputFormat::Png},
        {Path("fotos"), OutputFormat::Png, "", OutputFormat::Png},  // a folder once ".png" is added
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.named.toStdString());
        const ExportTarget t = DecideExportTarget(row.named, row.chosen);
        EXPECT_EQ(t.path, row.path);
        // Exactly one of `path` and `error` is filled, so a caller can tell a refusal by either.
        EXPECT_EQ(t.error.isEmpty(), !row.path.isEmpty()) << t.error.toStdString();
        if (!row.path.isEmpty()) { EXPECT_EQ(t.format, row.format); }
    }
}

TEST_F(ViewerOutputTest, PrintingProposesAPdfBesideTheData) {
    const QString home = Path("casa");
    struct Row {
        QString data;
        QString proposed;
    };
    // Only the last extension is replaced, so "ventas.2026.csv" keeps its year. With "-" or an
    // empty path there is no data file to sit beside, and the current folder is expected, not
    // `home`.
    const Row rows[] = {
        {Path("datos/ventas.csv"), Path("datos/ventas.pdf")},
        {Path("datos/ventas.2026.csv"), Path("datos/ventas.2026.pdf")},
        {"-", QDir(QDir::currentPath()).filePath("grafico.pdf")},
        {"", QDir(QDir::currentPath()).filePath("grafico.pdf")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data.toStdString());
        EXPECT_EQ(ProposedPrintFile(row.data, home), row.proposed);
    }

    // The viewer hands it to the print dialog, and Qt's own dialog shows it
    // in its file field.
    QDir().mkpath(Path("datos"));
    WriteFile(Path("datos/ventas.csv"), ReadFile(Example("ventas.csv")));
    Viewer viewer(ViewOf(Path("datos/ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    ViewerDialogs dialogs = StandardDialogs();
    QString offered, shown, docName;
    // Copied before `dialogs.print` is replaced. The new callback captures `dialogs` by reference,
    // so calling `dialogs.print` from inside it would call itself without end.
    const auto standardPrint = dialogs.print;
    dialogs.print = [&](QWidget* parent, QPrinter& printer, const QString& file) {
        offered = file;
        docName = printer.docName();
        // Set before the standard dialog opens, because that call blocks in an event loop of its
        // own and the timer has to fire inside it. The timer reads the field and then rejects the
        // dialog; without the rejection the test would hang.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                if (auto* field = dialog->findChild<QLineEdit*>("filename")) shown = field->text();
                dialog->reject();
            }
        });
        return standardPrint(parent, printer, file);
    };
    viewer.setDialogs(dialogs);
    QAction* print = nullptr;
    for (QAction* a : viewer.findChildren<QAction*>())
        if (a->text() == "&Imprimir…") print = a;
    ASSERT_NE(print, nullptr);
    // `trigger` runs the slot directly and comes back once the dialog is closed, so the three
    // strings are already filled when they are compared.
    print->trigger();
    EXPECT_EQ(offered, Path("datos/ventas.pdf"));
    EXPECT_EQ(docName, "ventas");
    EXPECT_EQ(shown, Path("datos/ventas.pdf"));
}

TEST_F(ViewerOutputTest, CopiesThePictureAsImageAndSvg) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    ASSERT_TRUE(viewer.copyPicture().ok());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.size(), viewer.chart().size());
    EXPECT_TRUE(HasBars(image));
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    // The text stops before the "ñ", so this check on raw bytes does not depend on how that letter
    // is encoded.
    EXPECT_TRUE(svg.contains("Ventas del a")) << "the title";
}

TEST_F(ViewerOutputTest, PrintsOnePageOfVectorsToAPdfFile) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("impreso.pdf"));
    const Status s = viewer.printPicture(printer);
    ASSERT_TRUE(s.ok()) << s.description();
    QFile f(Path("impreso.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // The line feed in the pattern ends the number: "Pages: 1" matches, "Pages: 12" does not.
    EXPECT_TRUE(Run("pdfinfo", {Path("impreso.pdf")}).contains(QRegularExpression("Pages:\\s+1\\n")));
    // Text as text and no raster image: the chart went as vectors.
    const QString text = Run("pdftotext", {Path("impreso.pdf"), "-"});
    EXPECT_TRUE(text.contains("Ventas del año")) << text.toStdString();
    EXPECT_TRUE(text.contains("Enero")) << text.toStdString();
    // `pdfimages -list` prints two header lines and then one line for each image. Two lines thus
    // mean no raster image, while a tool that did not run gives none and fails too.
    const QStringList images = Run("pdfimages", {"-list", Path("impreso.pdf")}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << "only the header lines of the listing";
}

TEST_F(ViewerOutputTest, ClosingWithUnsavedChangesAsks) {
    struct Row {
        const char* what;
        bool edit;
        UnsavedChoice answer;
        QString props;  // "" for the test's own file
        bool closes, asked, saved;
    };
    // `saved` says whether the property file exists afterwards. In the last row the folder "no"
    // does not exist, so the save fails and the window has to stay open, or the changes would be
    // lost.
    const Row rows[] = {
        {"nothing changed", false, UnsavedChoice::Cancel, {}, true, false, false},
        {"cancelled", true, UnsavedChoice::Cancel, {}, false, true, false},
        {"discarded", true, UnsavedChoice::Discard, {}, true, true, false},
        {"saved", true, UnsavedChoice::Save, {}, true, true, true},
        {"save fails", true, UnsavedChoice::Save, "no/aspecto.json", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString props = Path(row.props.isEmpty() ? QStringLiteral("aspecto.json") : row.props);
        // The rows share aspecto.json. One left by an earlier row would be loaded by this viewer
        // and would make the `exists` check below pass or fail for the wrong reason.
        QFile::remove(props);
        Viewer viewer(ViewOf(Example("ventas.csv"), props));
        ASSERT_TRUE(viewer.open().ok());
        viewer.show();
        int asked = 0;
        viewer.setUnsavedPrompt([&](QWidget*) {
            ++asked;
            return row.answer;
        });
        // The title is not part of the saved look: it never asks by itself.
        ASSERT_TRUE(viewer.panel().setProperty("Título", Variant(std::string("Otro"))).ok());
        if (row.edit) {
            ASSERT_TRUE(viewer.panel().setProperty("Mostrar_Media", Variant(kTrue)).ok());
        }
        EXPECT_EQ(viewer.isWindowModified(), row.edit);
        EXPECT_EQ(viewer.close(), row.closes);
        EXPECT_EQ(asked, row.asked ? 1 : 0);
        EXPECT_EQ(QFile::exists(props), row.saved);
        // The earlier callback refers to `asked`, which is destroyed before `viewer` because it
        // was declared later. This one captures nothing, so it can stay in place to the end, also
        // in the rows where the window is still open.
        viewer.setUnsavedPrompt([](QWidget*) { return UnsavedChoice::Discard; });
    }
}

TEST_F(ViewerOutputTest, AChangeUndoneAndCtrlQ) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();
    int asked = 0;
    viewer.setUnsavedPrompt([&](QWidget*) {
        ++asked;
        return UnsavedChoice::Cancel;
    });
    QAction* quit = nullptr;
    for (QAction* a : viewer.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) quit = a;
    ASSERT_NE(quit, nullptr);

    ASSERT_TRUE(viewer.panel().setProperty("Gráfico_Barras", Variant(kFalse)).ok());
    quit->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(viewer.isVisible());
    // Back as it was saved: nothing to lose.
    ASSERT_TRUE(viewer.panel().setProperty("Gráfico_Barras", Variant(kTrue)).ok());
    EXPECT_FALSE(viewer.hasUnsavedChanges());
    // The prompt would still answer Cancel, so the window can disappear only if it was not
    // consulted.
    quit->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ViewerOutputTest, PanelFlagsAColourLostOnTheBackgroundAndTheLegend) {
    Viewer viewer(ViewOf(Example("ventas.csv")));
    ASSERT_TRUE(viewer.open().ok());
    PropertyPanel& panel = viewer.panel();
    // A dark background: the default black average line is hard to see.
    ASSERT_TRUE(panel.setProperty("Color_Fondo", Variant(std::int32_t{0x202020})).ok());
    EXPECT_TRUE(panel.hardToSee("Color_Media"));
    EXPECT_FALSE(panel.hardToSee("Color_Fondo"));
    // The swatch: a frame, the background, the colour in the middle.
    const QImage swatch = panel.shownSwatch("Color_Media");
    ASSERT_FALSE(swatch.isNull());
    EXPECT_EQ(swatch.pixel(0, 0), panel.palette().color(QPalette::Text).rgb());
    EXPECT_EQ(swatch.pixel(2, 2), qRgb(0x20, 0x20, 0x20));
    EXPECT_EQ(swatch.pixel(11, 7), qRgb(0, 0, 0));
    // Yellow in the order blue, green, red: 0x00FFFF has no blue and full green and red, hence
    // `qRgb(255, 255, 0)` in the swatch.
    ASSERT_TRUE(panel.setProperty("Color_Media", Variant(std::int32_t{0x00FFFF})).ok());
    EXPECT_FALSE(panel.hardToSee("Color_Media"));
    EXPECT_EQ(panel.shownSwatch("Color_Media").pixel(11, 7), qRgb(255, 255, 0));

    // The legend is stored, and says it draws nothing.
    const QList<QTreeWidgetItem*> legend = panel.findItems("Mostrar_Leyenda", Qt::MatchRecursive);
    ASSERT_EQ(legend.size(), 1);
    EXPECT_EQ(legend[0]->text(2), "solo se guarda");
    EXPECT_TRUE(legend[0]->toolTip(1).contains("no tiene leyenda"));
}

// Gives `n` lines with distinct names, C1 to Cn, so `n` is also the number of columns to expect.
// The values run from 0 to 999 and start over.
QByteArray Rows(int n) {
    QByteArray csv = "nombre,valor\n";
    for (int i = 1; i <= n; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number(i % 1000) + "\n";
    return csv;
}

TEST_F(ViewerOutputTest, TheEventLoopKeepsServingWhileTheDataIsRead) {
    // A reader of a FIFO waits until something is written, so the read lasts exactly as long as
    // the test wants. With an ordinary file the resize would race against the end of the reading.
    Fifo fifo(Path("datos.fifo"));
    if (!fifo.ok()) GTEST_SKIP() << "no FIFO can be made here";
    Viewer viewer(ViewOf(Path("datos.fifo")));
    viewer.show();
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    viewer.startReload();
    ASSERT_TRUE(viewer.reading());

    // Timers fire, the window takes a new size and the chart follows it,
    // all while the read waits for its data.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A timer of 0 ms fires whenever the loop has nothing else to do, so twenty ticks mean that
    // the loop really turned and was not blocked by the read.
    tick.start(0);
    while (ticks < 20) QCoreApplication::processEvents(QEventLoop::AllEvents);
    const QSize before = viewer.chart().picture().size();
    viewer.resize(viewer.size() + QSize(40, 30));
    ticks = 0;
    while (ticks < 20) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_NE(viewer.chart().picture().size(), before) << "the chart was not redrawn at its new size";
    EXPECT_TRUE(viewer.reading());
    EXPECT_TRUE(reloaded.isEmpty());
    EXPECT_EQ(viewer.statusText(), "Leyendo datos… 0 %");

    fifo.feed(Rows(50000));
    ASSERT_TRUE(reloaded.wait(60000));
    EXPECT_TRUE(reloaded.at(0).at(0).toBool());
    EXPECT_EQ(ColumnCount(viewer), 50000);
    EXPECT_FALSE(viewer.reading());
    EXPECT_EQ(viewer.statusText(), "Datos leídos de nuevo: 50000 columnas");
}

TEST_F(ViewerOutputTest, AFileThatKeepsChangingIsStillRedrawn) {
    const QString data = Path("registro.csv");
    WriteFile(data, "nombre,valor\nC0,1\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    int drawn = 0, appended = 0;
    QObject::connect(&viewer, &Viewer::dataReloaded, [&](bool ok) { drawn += ok ? 1 : 0; });
    // A line every 30 ms: closer together than the notices are gathered,
    // so a wait restarted by each one would never end while this goes on.
    QTimer writer;
    // The file has one line more than `appended`, the first one, C0. The counter grows only when
    // the file could be opened, so it does not run ahead of what was written.
    QObject::connect(&writer, &QTimer::timeout, [&] {
        QFile f(data);
        if (f.open(QIODevice::Append)) f.write("C" + QByteArray::number(++appended) + ",2\n");
    });
    writer.start(30);
    while (appended < 80) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    writer.stop();
    // Kept apart because `drawn` goes on growing after the writer stops, and a redraw made only
    // then must not count as one made during the changes.
    const int whileChanging = drawn;
    EXPECT_GE(whileChanging, 1) << "not redrawn while the file kept changing";
    // Once it rests, the last state shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ColumnCount(viewer) == appended + 1; }, 10000))
        << ColumnCount(viewer) << " columns shown of " << appended + 1;
}

TEST_F(ViewerOutputTest, TheWindowKeepsServingWhileTheNewColumnsAreDrawn) {
    const QString data = Path("grande.csv");
    WriteFile(data, "nombre,valor\nA,1\n");
    Viewer viewer(ViewOf(data));
    ASSERT_TRUE(viewer.open().ok());
    viewer.show();
    WriteFile(data, Rows(100000));
    QSignalSpy reloaded(&viewer, &Viewer::dataReloaded);
    viewer.startReload();

    // The drawing runs on the widget's worker: the loop turns and the window
    // takes a new size meanwhile.
    int ticks = 0, ticksWhileDrawing = 0;
    bool sawDrawing = false, resized = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // Ticks outside the drawing are of no interest. Those inside it come from the GUI thread
        // while the worker holds the columns, so they touch only the window.
        if (!viewer.chart().busy()) return;
        sawDrawing = true;
        ++ticksWhileDrawing;
        if (!resized) {
            viewer.resize(viewer.size() + QSize(40, 30));
            resized = true;
        }
    });
    tick.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reloaded.isEmpty() && !viewer.chart().busy(); }, 120000));
    tick.stop();
    EXPECT_TRUE(sawDrawing);
    // The first tick during the drawing resizes the window; a second shows that the loop kept
    // turning after that, with the drawing still under way.
    EXPECT_GE(ticksWhileDrawing, 2);
    EXPECT_TRUE(reloaded.at(0).at(0).toBool());
    EXPECT_EQ(ColumnCount(viewer), 100000);
    EXPECT_EQ(viewer.statusText(), "Datos leídos de nuevo: 100000 columnas");
    // Drawn again at the size it took while busy.
    const qreal dpr = viewer.chart().picture().devicePixelRatio();
    // The picture is measured in device pixels and the widget in logical ones: at a ratio of 2, a
    // chart of 400x300 has a picture of 800x600.
    EXPECT_EQ(viewer.chart().picture().size(), viewer.chart().size() * dpr);
}

}  // namespace
}  // namespace xelt::tools::test
