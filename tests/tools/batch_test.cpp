// xeltgraf dibujar -d through the real binary: many inputs and folders into
// one output folder, failures among good inputs, the worst exit code, the
// summary line, outputs that would clash, and the same bytes whatever the
// number of threads (the same pixels, for a PNG).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/same_picture.h"
#include "tests/tools/run_tool.h"

namespace xelt::tools::test {
namespace {

// Drives the real command line tool as a child process and judges it from outside, by its exit
// code, its stderr and the files it leaves. A typical test writes small inputs under a temporary
// directory, runs the tool with RunTool, then compares the messages and the output folder with
// what it expects. The usual output folder, "out", is not made by the fixture, so the tool has to
// create it, and loops that reuse it delete it before each run so that charts of an earlier round
// cannot be counted. Cases that need another user or a special file go through setpriv, chown,
// mkfifo or mknod and are skipped where the machine does not allow them.
class BatchTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // input folders.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("a"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("b"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("g"));
    }
    // Takes relative names only. QTemporaryDir::filePath does not simplify "..", so a roundabout
    // path reaches the tool exactly as a test spells it.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A small chart of its own per name, so that outputs differ.
    void Data(const QString& name, int seed) {
        QByteArray csv = "nombre,valor\n";
        // Seed 1 gives C0 to C5 the values 37, 90, 43, 96, 49 and 2. With a seed of zero or more
        // no value is negative, which matters because a negative value draws a warning and several
        // tests compare stderr. Seeds that differ by a multiple of 100 would give the same chart.
        for (int i = 0; i < 6; ++i) csv += "C" + QByteArray::number(i) + "," + QByteArray::number((seed * 37 + i * 53) % 100) + "\n";
        WriteFile(Path(name), csv);
    }
    // GoogleTest builds a new fixture for each test, so each one starts with an empty directory,
    // which is removed with its contents when the fixture goes.
    QTemporaryDir dir_;
};

// Draws three inputs in one batch, two found through their folder and one named directly, then
// draws each again alone with the same title, size and flags. The options of the two runs must
// stay in step, or the pictures differ for a reason that has nothing to do with batches.
TEST_F(BatchTest, EveryInputAndEveryCsvOfAFolderIsDrawnAsASingleRunDrawsIt) {
    Data("a/enero.csv", 1);
    Data("a/febrero.csv", 2);
    WriteFile(Path("a/notas.txt"), "no es un dato");  // not *.csv: left alone
    Data("b/marzo.csv", 3);
    const ToolRun r = RunTool({"dibujar", "-t", "Ventas", "-m", "-s", "300x200", "-d", Path("out"), Path("a"),
                               Path("b/marzo.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole of stderr is compared, so a stray warning fails the test too. The total of 3 also
    // shows that the .txt file was not counted as an input.
    EXPECT_EQ(r.err, QStringLiteral("xeltgraf: 3 de 3 gráficos escritos en %1\n").arg(Path("out")));
    EXPECT_FALSE(r.err.contains('\r'));  // no progress line when stderr is not a terminal
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files, QDir::Name),
              QStringList({"enero.png", "febrero.png", "marzo.png"}));
    for (const char* name : {"a/enero", "a/febrero", "b/marzo"}) {
        SCOPED_TRACE(name);
        // Each round overwrites this one file. It lies beside "out", not in it, so it never shows
        // up among the batch's outputs.
        const QString single = Path("single.png");
        ASSERT_EQ(RunTool({"dibujar", "-t", "Ventas", "-m", "-s", "300x200", "-o", single, Path(QString(name) + ".csv")})
                      .exitCode,
                  0);
        // The output name keeps only the base name of the input: a/enero.csv becomes
        // out/enero.png.
        const QByteArray bytes = ReadFile(Path("out/" + QFileInfo(name).fileName() + ".png"));
        // Two empty arrays are equal bytes and would pass SamePicture, so emptiness is ruled out
        // first.
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(xelt::test::SamePicture(bytes, ReadFile(single)));
    }
}

TEST_F(BatchTest, FailuresAreReportedEachWithItsFileAndTheExitCodeIsTheWorst) {
    Data("a/bueno.csv", 1);
    Data("a/otro.csv", 2);
    WriteFile(Path("a/malo.csv"), "A,1\nB,zz\n");
    // 3e38 still fits a 32-bit float, whose largest value is about 3.4e38, so each value reads as
    // a number and the failure expected is the control's, not a data error.
    WriteFile(Path("a/enorme.csv"), "A,3e38\nB,3e38\n");  // the control's overflow: exit code 1
    // Read as it is drawn: the data error of the last row wins over the
    // overflow of the first, named once, with its line.
    QByteArray late = "A,3e38\n";
    for (int i = 0; i < 20000; ++i) late += "C" + QByteArray::number(i) + ",1\n";
    WriteFile(Path("a/tarde.csv"), late + "Z,zz\n");
    // Inputs are relative to the temporary directory. Their number is also taken as the tool's
    // total, so a folder may stand in a row only if it counts as one; "b" does, being empty and
    // therefore one failed input.
    struct Row {
        QStringList inputs;
        int exitCode;
        QStringList messages;  // each on stderr
        int written;
    };
    // Exit code 2 for bad data outranks 1 for a failure of the control: the third row has both and
    // expects 2. Messages are matched as substrings in any order, since two threads may finish in
    // either.
    const Row rows[] = {
        {{"a/bueno.csv", "a/otro.csv"}, 0, {}, 2},
        {{"a/bueno.csv", "a/enorme.csv", "a/otro.csv"}, 1, {"a/enorme.csv: el control falló: Desbordamiento"}, 2},
        {{"a/malo.csv", "a/bueno.csv", "a/enorme.csv"},
         2,
         {"a/malo.csv:2: el valor «zz» no es un número", "a/enorme.csv: el control falló"},
         1},
        {{"a/tarde.csv", "a/bueno.csv"}, 2, {"xeltgraf: " + Path("a/tarde.csv") + ":20002: el valor «zz» no es un número"}, 1},
        {{"a/bueno.csv", "a/falta.csv"}, 2, {"no se puede leer " + Path("a/falta.csv") + ": el archivo no existe"}, 1},
        {{"b", "a/bueno.csv"}, 2, {Path("b") + ": la carpeta no tiene archivos .csv"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inputs.join(' ').toStdString());
        // Without this, charts of the previous row would be counted in the check of the number of
        // files written.
        QDir(Path("out")).removeRecursively();
        QStringList args{"dibujar", "-j", "2", "-d", Path("out")};
        for (const QString& input : row.inputs) args << Path(input);
        const ToolRun r = RunTool(args);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err.toStdString();
        for (const QString& m : row.messages) EXPECT_TRUE(r.err.contains(m)) << r.err.toStdString();
        const int total = static_cast<int>(row.inputs.size());
        // The third row, with 3 inputs and 1 chart written, expects "1 de 3 gráficos escritos en
        // ..." followed by " (2 con errores)". The suffix appears only when something failed, and
        // the summary must be the last thing on stderr.
        QString summary = QStringLiteral("%1 de %2 gráficos escritos en %3").arg(row.written).arg(total).arg(Path("out"));
        if (row.written < total) summary += QStringLiteral(" (%1 con errores)").arg(total - row.written);
        EXPECT_TRUE(r.err.endsWith("xeltgraf: " + summary + "\n")) << r.err.toStdString();
        EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files).size(), row.written);
    }
}

// Runs the same folder twice, with and without --estricto. The negative value costs only a warning
// by default, and the chart is still drawn; under --estricto it costs that input its chart and the
// run exit code 2, while the good input is drawn either way.
TEST_F(BatchTest, WarningsNameTheirInputAndStrictMakesThemThatInputsFailure) {
    Data("a/bueno.csv", 1);
    WriteFile(Path("a/negativo.csv"), "A,5\nB,-3\n");
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "--estricto" : "default");
        QDir(Path("out")).removeRecursively();
        QStringList args{"dibujar", "-d", Path("out"), Path("a")};
        // Index 1 puts the option right after the subcommand, ahead of "-d" and its value, so that
        // pair is not split.
        if (strict) args.insert(1, "--estricto");
        const ToolRun r = RunTool(args);
        EXPECT_EQ(r.exitCode, strict ? 2 : 0) << r.err.toStdString();
        // The file name follows the prefix directly, so the strict pattern cannot match a warning
        // line, where "aviso: " stands between the two.
        const QString prefix = strict ? QStringLiteral("xeltgraf: ") : QStringLiteral("xeltgraf: aviso: ");
        EXPECT_TRUE(r.err.contains(prefix + Path("a/negativo.csv") + ": ")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("bueno.csv")) << r.err.toStdString();
        EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files, QDir::Name),
                  strict ? QStringList({"bueno.png"}) : QStringList({"bueno.png", "negativo.png"}));
    }
}

TEST_F(BatchTest, TwoInputsOfOneNameNeverOverwriteEachOther) {
    Data("a/x.csv", 1);
    Data("b/x.csv", 2);
    const QString single = Path("single.png");
    // This reference is drawn from a/x.csv, whose data differ from those of b/x.csv. Comparing
    // out/x.png with it therefore shows which of the two inputs won, not merely that a chart
    // exists.
    ASSERT_EQ(RunTool({"dibujar", "-o", single, Path("a/x.csv")}).exitCode, 0);
    // Whatever the threads do, the first named keeps the output.
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        QDir(Path("out")).removeRecursively();
        const ToolRun r = RunTool({"dibujar", "-j", threads, "-d", Path("out"), Path("a/x.csv"), Path("b/x.csv")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1: no se dibuja: su salida %2 es ya la de %3")
                                       .arg(Path("b/x.csv"), QDir(Path("out")).filePath("x.png"), Path("a/x.csv"))))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("1 de 2 gráficos escritos")) << r.err.toStdString();
        EXPECT_TRUE(xelt::test::SamePicture(ReadFile(Path("out/x.png")), ReadFile(single)));
    }
    // The same file twice, or through its folder too, is one chart.
    QDir(Path("out")).removeRecursively();
    // The three arguments reach one file by name, through its folder and by a path with "..". They
    // must collapse to one chart with exit code 0 instead of being reported as a clash.
    const ToolRun twice = RunTool({"dibujar", "-d", Path("out"), Path("a/x.csv"), Path("a"), Path("a/../a/x.csv")});
    EXPECT_EQ(twice.exitCode, 0) << twice.err.toStdString();
    EXPECT_TRUE(twice.err.contains("1 de 1 gráficos escritos")) << twice.err.toStdString();
    // A folder's link to a file named too is that file: its entries are
    // known by their own names unless they are links.
    ASSERT_TRUE(QDir(Path(".")).mkpath("l"));
    ASSERT_TRUE(QFile::link(Path("a/x.csv"), Path("l/enlace.csv")));
    Data("l/propio.csv", 4);
    QDir(Path("out")).removeRecursively();
    // Three entries but two files: enlace.csv leads to a/x.csv, which is already named, so it
    // yields no enlace.png and the total is 2.
    const ToolRun linked = RunTool({"dibujar", "-d", Path("out"), Path("a/x.csv"), Path("l")});
    EXPECT_EQ(linked.exitCode, 0) << linked.err.toStdString();
    EXPECT_TRUE(linked.err.contains("2 de 2 gráficos escritos")) << linked.err.toStdString();
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files, QDir::Name), QStringList({"propio.png", "x.png"}));
    // An output that would be the data file itself.
    WriteFile(Path("a/datos.png"), "A,1\n");
    // With "a" as output folder, a/datos.png would be drawn to a/datos.png. The input must be
    // refused and, as the last check shows, keep its bytes.
    const ToolRun self = RunTool({"dibujar", "-d", Path("a"), Path("a/datos.png")});
    EXPECT_EQ(self.exitCode, 2);
    EXPECT_TRUE(self.err.contains("es el mismo archivo de datos")) << self.err.toStdString();
    EXPECT_EQ(ReadFile(Path("a/datos.png")), "A,1\n");
}

// The folder "g" is both the output folder and the home of files the run reads, so an input's
// output name can fall on the property file or on another input. Each row expects a refusal that
// names both sides, with the files left as they were.
TEST_F(BatchTest, NoOutputReplacesAFileTheRunReads) {
    const QByteArray look = ReadFile(Example("ventas.props.json"));
    // An empty reference would let the later comparison pass even if the property file had been
    // emptied.
    ASSERT_FALSE(look.isEmpty());
    WriteFile(Path("g/ventas.png"), look);            // the property file under an output's name
    WriteFile(Path("g/enlace.json"), "");             // replaced by a link to it below
    ASSERT_TRUE(QFile::remove(Path("g/enlace.json")));
    ASSERT_TRUE(QFile::link(Path("g/ventas.png"), Path("g/enlace.json")));
    WriteFile(Path("g/x.png"), "A,1\n");              // a data file under another input's output name
    Data("b/x.csv", 2);
    Data("b/ventas.csv", 3);
    struct Row {
        const char* what;
        QStringList args;
        QString message;
    };
    // In the first row %2 is used twice because the output path and the -p argument are the same
    // file. The second row expects the link's own path after -p, as it was given, although the
    // clash is with the file it leads to.
    const Row rows[] = {
        {"the property file", {"-p", Path("g/ventas.png"), "-d", Path("g"), Path("b/ventas.csv")},
         QStringLiteral("%1: no se dibuja: su salida %2 es el archivo de propiedades (-p %2)")
             .arg(Path("b/ventas.csv"), QDir(Path("g")).filePath("ventas.png"))},
        {"the property file through a link", {"-p", Path("g/enlace.json"), "-d", Path("g"), Path("b/ventas.csv")},
         "es el archivo de propiedades (-p " + Path("g/enlace.json") + ")"},
        {"another input of the run", {"-d", Path("g"), Path("b/x.csv"), Path("g/x.png")},
         QStringLiteral("%1: no se dibuja: su salida %2 es el archivo de datos %3, que también se lee")
             .arg(Path("b/x.csv"), QDir(Path("g")).filePath("x.png"), Path("g/x.png"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun r = RunTool(QStringList{"dibujar"} + row.args);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(row.message)) << r.err.toStdString();
        // The rows share "g" and nothing is restored between them, so the files are checked after
        // each row, while the trace still names the run that did the damage.
        EXPECT_EQ(ReadFile(Path("g/ventas.png")), look);
        EXPECT_EQ(ReadFile(Path("g/x.png")), "A,1\n");
        EXPECT_TRUE(QFileInfo(Path("g/enlace.json")).isSymLink());
    }
}

// Runs the tool as the unprivileged user "nobody", where root would pass
// every permission check.
ToolRun RunAsNobody(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale keeps the accented messages intact for the fromUtf8 below.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The inherited home and runtime folder belong to the calling user. Trouble reaching them as
    // uid 65534 could add lines to stderr, which the caller compares whole.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    // setpriv changes user and group, drops the supplementary groups, which could still grant
    // access, and then becomes the tool, so the exit code and stderr read below are the tool's
    // own. Changing user this way needs root, which the caller checks first.
    p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                   QStringLiteral(XELTGRAF_BIN)} + args);
    ToolRun r;
    // If the tool does not start or runs past 60 seconds, the result goes back as it was
    // constructed. A crash gives -1 below.
    if (!p.waitForStarted() || !p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeMadeSaysWhy) {
    Data("a/x.csv", 1);
    WriteFile(Path("archivo"), "");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("cerrada"));
    struct Row {
        const char* what;
        QString folder;
        QString cause;
        bool asNobody;
    };
    // The second row asks for two missing levels, "nueva/otra", and the message must name the
    // first one that could not be made, not the folder asked for.
    const Row rows[] = {
        {"a file in the path", Path("archivo/nueva"), Path("archivo") + " es un archivo, no una carpeta", false},
        {"a folder that is not writable", Path("cerrada/nueva/otra"),
         "permiso denegado (al crear " + Path("cerrada/nueva") + ")", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ToolRun r;
        if (row.asNobody) {
            if (geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty()) {
                std::printf("skipped: %s needs root and setpriv to run as another user\n", row.what);
                // Skips this row only; GTEST_SKIP would mark the whole test as skipped although
                // the first row had run.
                continue;
            }
            // Everything on the way readable by "nobody"; the folder not writable.
            for (const QString& d : {dir_.path(), Path("a")})
                ASSERT_TRUE(QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
            ASSERT_TRUE(QFile::setPermissions(Path("a/x.csv"), QFile::ReadOwner | QFile::ReadOther));
            // Others may enter and list this folder but not write to it, so making "nueva" inside
            // it is what fails. A temporary directory starts out closed to other users, which is
            // why the path leading here had to be opened as well.
            ASSERT_TRUE(QFile::setPermissions(Path("cerrada"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                   QFile::ReadOther | QFile::ExeOther));
            r = RunAsNobody({"dibujar", "-d", row.folder, Path("a/x.csv")});
        } else {
            r = RunTool({"dibujar", "-d", row.folder, Path("a/x.csv")});
        }
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("xeltgraf: opción -d: no se puede crear la carpeta %1: %2\n").arg(row.folder, row.cause));
        EXPECT_FALSE(QFileInfo::exists(row.folder));
    }
}

// The attack as a single run meets it, on a batch: root draws into a
// folder of another user's, who renames it away while the batch runs and
// puts a link to a folder of root's in its place. Every chart must still
// land in the folder the batch began with. The second input is a FIFO, so
// that the swap comes between the first chart and the rest.
TEST_F(BatchTest, AFolderSwappedDuringTheBatchKeepsEveryChart) {
    if (geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    // The other user must be able to pass through the temporary directory to reach "home".
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    const QString home = Path("home"), rootDir = Path("ROOTDIR");
    ASSERT_TRUE(QDir().mkpath(home + "/out"));
    ASSERT_TRUE(QDir().mkpath(rootDir));
    // Renaming "out" needs write access to its parent, so "home" is handed over along with it.
    for (const QString& p : {home, home + "/out"}) ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    Data("a/x.csv", 1);
    Data("a/z.csv", 3);
    const QByteArray fifo = QFile::encodeName(Path("a/y.csv"));
    // The FIFO takes the middle place among the inputs, and with "-j 1" one thread works through
    // them, so the tool stops at y.csv with z.csv still to come.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(XELTGRAF_BIN), {"dibujar", "-j", "1", "-d", home + "/out", Path("a/x.csv"), Path("a/y.csv"),
                                           Path("a/z.csv")});
    ASSERT_TRUE(p.waitForStarted());
    // The FIFO opens once the batch reads it: the first chart is done.
    int fd = -1;
    // Opening a FIFO for writing with O_NONBLOCK fails while nobody has it open for reading, so
    // success means that the tool has reached y.csv. The loop tries for about a minute, 6000 times
    // 10 ms.
    for (int i = 0; i < 6000 && fd < 0; ++i) {
        fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) QThread::msleep(10);
    }
    ASSERT_GE(fd, 0) << "the batch never read the FIFO";
    // Nothing has been written yet, so the tool is still waiting for y.csv's data, and execute
    // returns only when the swap is complete. Writing before this point would let the batch run on
    // during the swap.
    const int swapped = QProcess::execute(QStringLiteral("setpriv"),
                                          {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                           "cd '" + home + "' && mv out out.old && ln -s '" + rootDir + "' out"});
    const QByteArray csv = "nombre,valor\nA,1\nB,2\n";
    // These few bytes fit the pipe, so the write does not have to wait for the reader. Closing the
    // descriptor afterwards gives the tool its end of file; without it the tool would go on
    // waiting for more data.
    EXPECT_EQ(::write(fd, csv.constData(), static_cast<std::size_t>(csv.size())), csv.size());
    ::close(fd);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Checked only after the tool has ended. If the swap failed, the checks below would prove
    // nothing.
    ASSERT_EQ(swapped, 0) << "the other user could not swap the folder";
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(QDir(rootDir).isEmpty()) << "charts went through the swapped link";
    // out.old is the original folder under its new name. It must hold x.png from before the swap
    // as well as y.png and z.png from after it.
    EXPECT_EQ(QDir(home + "/out.old").entryList(QDir::Files), (QStringList{"x.png", "y.png", "z.png"}));
}

// The batch names its outputs itself: a FIFO or a device found under one
// of those names is that chart's error, and the others are drawn. A FIFO
// nobody reads would otherwise hold the batch for ever.
TEST_F(BatchTest, AFifoOrADeviceInTheOutputFolderIsThatChartsError) {
    Data("a/x.csv", 1);
    Data("a/y.csv", 2);
    struct Row {
        const char* what;
        bool device;
    };
    for (const Row row : {Row{"a FIFO", false}, Row{"a device", true}}) {
        SCOPED_TRACE(row.what);
        // Each row gets its own output folder, so the special file of one round is not there in
        // the next.
        QTemporaryDir out;
        const QByteArray special = QFile::encodeName(out.filePath("x.png"));
        // Making a device node usually needs root. When it cannot be made, only this row is
        // skipped.
        const int made = row.device ? ::mknod(special.constData(), S_IFCHR | 0600, makedev(1, 3))
                                    : ::mkfifo(special.constData(), 0600);
        if (made != 0) {
            std::printf("skipped: %s cannot be made here\n", row.what);
            continue;
        }
        const ToolRun r = RunTool({"dibujar", "-j", "1", "-d", out.path(), Path("a/x.csv"), Path("a/y.csv")});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(out.filePath("x.png") + ": no es un archivo regular")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("1 de 2 gráficos escritos")) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(out.filePath("y.png")).isFile());
    }
}

TEST_F(BatchTest, OneThreadAndFourWriteTheSameBytesInEveryFormat) {
    // Names run from g00 to g11 and seeds from 0 to 11, so no two charts share their data and an
    // output written under the wrong name would show up as a difference.
    for (int i = 0; i < 12; ++i) Data(QStringLiteral("a/g%1.csv").arg(i, 2, 10, QLatin1Char('0')), i);
    for (const char* format : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(format);
        const ToolRun one = RunTool({"dibujar", "-f", format, "-l", "-j", "1", "-d", Path("uno"), Path("a")});
        const ToolRun four = RunTool({"dibujar", "-f", format, "-l", "-j", "4", "-d", Path("cuatro"), Path("a")});
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        ASSERT_EQ(four.exitCode, 0) << four.err.toStdString();
        // Both folders collect all the formats as the loop goes on, so the filter on the extension
        // keeps the count at 12 in each round.
        const QStringList names = QDir(Path("uno")).entryList({QStringLiteral("*.") + format}, QDir::Files, QDir::Name);
        ASSERT_EQ(names.size(), 12);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = ReadFile(Path("uno/" + name));
            EXPECT_FALSE(bytes.isEmpty());
            // A PDF carries its creation time, a PNG may be other bytes of
            // the same pixels; an SVG must match exactly.
            if (QLatin1String(format) == QLatin1String("pdf"))
                EXPECT_EQ(bytes.size(), ReadFile(Path("cuatro/" + name)).size());
            else if (QLatin1String(format) == QLatin1String("png"))
                EXPECT_TRUE(xelt::test::SamePicture(bytes, ReadFile(Path("cuatro/" + name))));
            else
                EXPECT_EQ(bytes, ReadFile(Path("cuatro/" + name)));
        }
    }
}

TEST_F(BatchTest, UsageErrorsDrawNothing) {
    Data("a/x.csv", 1);
    WriteFile(Path("archivo"), "");
    // Most rows break one rule of the command line each, and the message is matched as a
    // substring. Nothing is cleaned between rows, because no run may leave "out" or x.png behind.
    const struct {
        QStringList args;
        const char* message;
    } rows[] = {
        {{"-d", Path("out"), "-o", Path("x.png"), Path("a/x.csv")}, "las opciones -o y -d se excluyen"},
        {{"-j", "2", "-o", Path("x.png"), Path("a/x.csv")}, "la opción --hilos solo vale con -d CARPETA"},
        {{"-j", "0", "-d", Path("out"), Path("a/x.csv")}, "opción -j: «0» no es un número de hilos"},
        {{"-j", "dos", "-d", Path("out"), Path("a/x.csv")}, "opción -j: «dos»"},
        {{"-d", Path("out"), "-", Path("a/x.csv")}, "no la entrada estándar"},
        {{"-d", Path("out"), "-f", "gif", Path("a/x.csv")}, "opción --formato: «gif»"},
        {{"-d", Path("archivo"), Path("a/x.csv")}, "no es una carpeta"},
        {{"-o", Path("x.png"), Path("a/x.csv"), Path("a/x.csv")}, "-d CARPETA dibuja varios"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const ToolRun r = RunTool(QStringList{"dibujar"} + row.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(row.message))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path("out")));
        EXPECT_FALSE(QFileInfo::exists(Path("x.png")));
    }
}

TEST_F(BatchTest, TheOutputFolderIsMadeAndTimesAreReportedOnRequest) {
    Data("a/x.csv", 1);
    // Two levels are missing here, so the tool has to create the parent as well.
    const ToolRun r = RunTool({"dibujar", "--tiempos", "-d", Path("nueva/carpeta"), Path("a/x.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("nueva/carpeta/x.png")));
    // Timings change from run to run, so only their form is fixed: a decimal comma, as in "0,12
    // ms", and a single decimal for the charts per second. With one input and no -j, the line must
    // end in the singular "1 hilo".
    EXPECT_TRUE(r.err.contains(QRegularExpression(
        QStringLiteral("tiempo de CPU por gráfico: lectura [0-9]+,[0-9]+ ms, dibujo [0-9]+,[0-9]+ ms, codificación "
                       "[0-9]+,[0-9]+ ms, escritura [0-9]+,[0-9]+ ms; [0-9]+,[0-9] gráficos por segundo con 1 hilo"))))
        << r.err.toStdString();
}

// A plain TEST, since help needs no input files. The text is looked for on standard output, unlike
// the messages of the other tests, and the leading spaces in the option names pin their
// indentation.
TEST(BatchHelp, NamesTheOptionsAndShowsAnExample) {
    const ToolRun r = RunTool({"dibujar", "--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* text : {"xeltgraf dibujar [opciones] -d CARPETA DATOS...", "  -d, --carpeta <carpeta>",
                             "  -j, --hilos <N>", "  --tiempos", "xeltgraf dibujar -t Ventas -m -d graficos"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace xelt::tools::test
