// A fontconfig configuration for the programs a test runs: the system's
// fonts and rules, with a cache folder of the test process's own (seeded
// with the system's caches). A program under a memory limit whose
// fontconfig cannot map a cache rescans that font folder and, with no
// memory left to read the fonts, writes an empty cache for it: as root
// into the system's cache folder, after which every program on the machine
// finds no font in that folder. Pointed at this configuration it can only
// spoil its own copy.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace xelt::test {

// The configuration file to give as FONTCONFIG_FILE; made once per process.
inline QString PrivateFontconfig() {
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(cache);
        const QDir system(QStringLiteral("/var/cache/fontconfig"));
        for (const QString& name : system.entryList({QStringLiteral("*.cache-*")}, QDir::Files))
            QFile::copy(system.filePath(name), cache + QLatin1Char('/') + name);
        const QString path = dir.filePath(QStringLiteral("fonts.conf"));
        QFile conf(path);
        if (conf.open(QIODevice::WriteOnly)) {
            conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                      "<fontconfig>\n"
                                      "  <dir>/usr/share/fonts</dir>\n"
                                      "  <dir>/usr/local/share/fonts</dir>\n"
                                      "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                                      "  <cachedir>%1</cachedir>\n"
                                      "</fontconfig>\n")
                           .arg(cache)
                           .toUtf8());
        }
        return path;
    }();
    return file;
}

}  // namespace xelt::test
