// OutputFile, the streaming form of the output writer: a picture written in
// chunks becomes the file only at commit, whole, and a dropped or failed
// one leaves the target as it was with nothing beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tools/output_file.h"

namespace xelt::tools::test {
namespace {

std::set<std::string> Files(const QString& dir) {
    std::set<std::string> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name.toStdString());
    return out;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// More than one chunk, so that the temporary is written before the end.
QByteArray Picture() {
    QByteArray out;
    for (int i = 0; out.size() < (3 << 20); ++i) out += "<line n=\"" + QByteArray::number(i) + "\"/>\n";
    return out;
}

TEST(OutputFileTest, ARegularFileBecomesTheNewBytesOnlyAtCommit) {
    struct Row {
        const char* what;
        bool exists;
        bool commit;
    };
    const QByteArray picture = Picture();
    for (const Row row : {Row{"replaced", true, true}, Row{"new", false, true}, Row{"dropped over an old file", true, false},
                          Row{"dropped, new", false, false}}) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("grafico.svg");
        if (row.exists) Write(path, "el dibujo anterior");
        {
            OutputFile out(path);
            for (qsizetype at = 0; at < picture.size(); at += 100000)
                ASSERT_EQ(out.write(picture.mid(at, 100000)), std::min<qsizetype>(100000, picture.size() - at));
            if (row.exists) {
                EXPECT_EQ(Read(path), "el dibujo anterior");
            } else {
                EXPECT_FALSE(QFile::exists(path));
            }
            if (row.commit) {
                QString why;
                ASSERT_TRUE(out.commit(why)) << why.toStdString();
            }
        }
        if (row.commit) {
            EXPECT_TRUE(Read(path) == picture);
        } else if (row.exists) {
            EXPECT_EQ(Read(path), "el dibujo anterior");
        }
        const std::set<std::string> expected =
            row.exists || row.commit ? std::set<std::string>{"grafico.svg"} : std::set<std::string>{};
        EXPECT_EQ(Files(dir.path()), expected);
    }
}

TEST(OutputFileTest, AFailureToOpenIsToldAtCommit) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QString path;
        const char* message;
    } rows[] = {
        {"missing folder", dir.filePath("no/grafico.svg"), "la carpeta no existe"},
        {"a folder", dir.path(), "es una carpeta"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OutputFile out(row.path);
        EXPECT_EQ(out.write("<svg/>"), -1);
        EXPECT_EQ(out.write("more"), -1);
        QString why;
        EXPECT_FALSE(out.commit(why));
        EXPECT_EQ(why.toStdString(), row.message);
    }
}

// A reader at the other end of a pipe sees nothing of a picture before it
// is whole: a drawing that then fails has sent it nothing.
TEST(OutputFileTest, APipeGetsThePictureOnlyAtCommit) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("tubo"));
    if (::mkfifo(fifo.constData(), 0600) != 0) GTEST_SKIP() << "no FIFO here: " << std::strerror(errno);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char buf[64];
    {
        OutputFile dropped(QFile::decodeName(fifo));
        ASSERT_EQ(dropped.write("parte"), 5);
    }
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    OutputFile out(QFile::decodeName(fifo));
    ASSERT_EQ(out.write("<svg/>"), 6);
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    QString why;
    ASSERT_TRUE(out.commit(why)) << why.toStdString();
    ASSERT_EQ(::read(reader, buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "<svg/>");
    ::close(reader);
}

}  // namespace
}  // namespace xelt::tools::test
