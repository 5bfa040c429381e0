// PropertyFile: typed values to and from JSON (QJsonDocument), and the
// atomic replacement of the file (QSaveFile, with an fsync of the data and
// of the directory where the platform has one).
#include "qt/property_file.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include "qt/conversions.h"

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace xelt::qt {
namespace {

constexpr char kFormato[] = "XeltGraficos.Propiedades";
constexpr int kVersion = 1;


// A property file is a few hundred bytes; the limits keep a wrong or hostile
// file from costing memory without bound.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr std::size_t kMaxTextBytes = 64 * 1024;

Status ErrorDeArchivo(const QString& path, const QString& what) {
    return Status(ErrorCode::ErrorDeArchivo,
                  QStringLiteral("Archivo de propiedades «%1»: %2").arg(QDir::toNativeSeparators(path), what).toStdString());
}

// Qt's parse errors are English; the file's reader speaks Spanish.
QString JsonError(QJsonParseError::ParseError e) {
    switch (e) {
    case QJsonParseError::NoError: return QStringLiteral("sin error");
    case QJsonParseError::UnterminatedObject: return QStringLiteral("un objeto sin cerrar (falta «}»)");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("falta «:» tras un nombre");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("una lista sin cerrar (falta «]»)");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("falta «,» entre dos valores");
    case QJsonParseError::IllegalValue: return QStringLiteral("valor no válido");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("el texto acaba en medio de un número");
    case QJsonParseError::IllegalNumber: return QStringLiteral("número no válido");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("secuencia de escape no válida");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("texto que no está en UTF-8");
    case QJsonParseError::UnterminatedString: return QStringLiteral("texto sin cerrar (falta la comilla final)");
    case QJsonParseError::MissingObject: return QStringLiteral("se esperaba un objeto");
    case QJsonParseError::DeepNesting: return QStringLiteral("demasiados niveles anidados");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("documento demasiado grande");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("sobra texto tras el final");
    }
    return QStringLiteral("error de sintaxis");
}

QString TooLong() { return QStringLiteral("el texto pasa del límite de %1 bytes (64 KiB)").arg(kMaxTextBytes); }

QJsonObject FontToJson(const FontObject& f) {
    QJsonObject o;
    o["Name"] = FromUtf8(f.Name);
    o["Size"] = static_cast<double>(f.Size);
    o["Bold"] = f.Bold;
    o["Italic"] = f.Italic;
    o["Strikethrough"] = f.Strikethrough;
    o["Underline"] = f.Underline;
    o["Weight"] = f.Weight;
    o["Charset"] = f.Charset;
    return o;
}

QJsonObject ValueToJson(const Variant& v) {
    QJsonValue value;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Empty>) {
                value = QJsonValue::Null;
            } else if constexpr (std::is_same_v<T, Boolean>) {
                // Only -1 and 0 are true and false; any other value a host
                // stored keeps its number, so it still reads as False.
                value = x.value == -1 ? QJsonValue(true) : x.value == 0 ? QJsonValue(false) : QJsonValue(x.value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                value = FromUtf8(x);
            } else if constexpr (std::is_same_v<T, FontRef>) {
                value = x ? QJsonValue(FontToJson(*x)) : QJsonValue(QJsonValue::Null);
            } else {
                value = static_cast<double>(x);
            }
        },
        v);
    return QJsonObject{{"tipo", QString::fromLatin1(TypeName(v))}, {"valor", value}};
}

// A whole number of the integer type T, or nothing.
template <class T>
std::optional<T> Whole(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<T>::min() || d > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(d);
}

// Reads the font; the empty string on success, else what is wrong.
QString FontFromJson(const QJsonValue& v, FontObject& out) {
    if (!v.isObject()) return QStringLiteral("la fuente no es un objeto");
    const QJsonObject o = v.toObject();
    const auto falta = [](const char* attr) { return QStringLiteral("falta el atributo %1 de la fuente, o no es válido").arg(QLatin1String(attr)); };
    const auto flag = [&](const char* attr, bool& field) {
        const QJsonValue a = o.value(QLatin1String(attr));
        if (!a.isBool()) return false;
        field = a.toBool();
        return true;
    };
    const QJsonValue name = o.value(QLatin1String("Name"));
    if (!name.isString()) return falta("Name");
    out.Name = name.toString().toStdString();
    if (out.Name.size() > kMaxTextBytes) return QStringLiteral("nombre de la fuente: ") + TooLong();
    const QJsonValue size = o.value(QLatin1String("Size"));
    if (!size.isDouble() || !std::isfinite(static_cast<Single>(size.toDouble()))) return falta("Size");
    out.Size = static_cast<Single>(size.toDouble());
    if (!flag("Bold", out.Bold)) return falta("Bold");
    if (!flag("Italic", out.Italic)) return falta("Italic");
    if (!flag("Strikethrough", out.Strikethrough)) return falta("Strikethrough");
    if (!flag("Underline", out.Underline)) return falta("Underline");
    const auto weight = Whole<std::int16_t>(o.value(QLatin1String("Weight")));
    if (!weight) return falta("Weight");
    out.Weight = *weight;
    const auto charset = Whole<std::int16_t>(o.value(QLatin1String("Charset")));
    if (!charset) return falta("Charset");
    out.Charset = *charset;
    return {};
}

// Reads one typed value; the empty string on success, else what is wrong.
QString ValueFromJson(const QJsonValue& entry, Variant& out) {
    if (!entry.isObject()) return QStringLiteral("no es un valor con tipo");
    const QJsonObject o = entry.toObject();
    const QString type = o.value(QLatin1String("tipo")).toString();
    const QJsonValue value = o.value(QLatin1String("valor"));
    const QString notOfType = QStringLiteral("el valor no es de tipo %1").arg(type);
    if (type == QLatin1String("Empty")) {
        if (!value.isNull()) return notOfType;
        out = Empty{};
    } else if (type == QLatin1String("Boolean")) {
        if (value.isBool()) {
            out = ToBoolean(value.toBool());
        } else {
            const auto n = Whole<std::int16_t>(value);
            if (!n) return notOfType;
            out = Boolean{*n};
        }
    } else if (type == QLatin1String("Integer")) {
        const auto n = Whole<std::int16_t>(value);
        if (!n) return notOfType;
        out = *n;
    } else if (type == QLatin1String("Long")) {
        const auto n = Whole<std::int32_t>(value);
        if (!n) return notOfType;
        out = *n;
    } else if (type == QLatin1String("Single")) {
        // JSON has no infinities or NaN, but a finite double may still
        // leave the single range.
        if (!value.isDouble() || !std::isfinite(static_cast<Single>(value.toDouble()))) return notOfType;
        out = static_cast<Single>(value.toDouble());
    } else if (type == QLatin1String("Double")) {
        if (!value.isDouble()) return notOfType;
        out = value.toDouble();
    } else if (type == QLatin1String("String")) {
        if (!value.isString()) return notOfType;
        std::string text = value.toString().toStdString();
        if (text.size() > kMaxTextBytes) return TooLong();
        out = std::move(text);
    } else if (type == QLatin1String("Font")) {
        // A font property that held no object was saved as null; it comes
        // back as no object, and the control decides what that means.
        if (value.isNull()) {
            out = FontRef{};
            return {};
        }
        auto f = std::make_shared<FontObject>();
        if (QString what = FontFromJson(value, *f); !what.isEmpty()) return what;
        out = std::move(f);
    } else {
        return QStringLiteral("tipo desconocido «%1»").arg(type);
    }
    return {};
}

// Fonts are objects shared by reference; the store keeps its own copy, so
// that a later change to the control's font does not rewrite what was saved.
Variant Detached(const Variant& v) {
    if (const auto* f = std::get_if<FontRef>(&v); f != nullptr && *f) return std::make_shared<FontObject>(**f);
    return v;
}

}  // namespace

QByteArray PropertyFile::toJson() const {
    QJsonObject props;
    for (const auto& [key, value] : values_) props.insert(FromUtf8(key), ValueToJson(value));
    const QJsonObject root{
        {"formato", QLatin1String(kFormato)},
        {"version", kVersion},
        {"propiedades", props},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Status PropertyFile::fromJson(const QByteArray& json, const QString& name) {
    if (json.trimmed().isEmpty()) return ErrorDeArchivo(name, QStringLiteral("está vacío"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return ErrorDeArchivo(name, QStringLiteral("no es JSON válido: %1 (posición %2)").arg(JsonError(error.error)).arg(error.offset));
    if (!doc.isObject() || doc.object().value(QLatin1String("formato")).toString() != QLatin1String(kFormato))
        return ErrorDeArchivo(name, QStringLiteral("no es un archivo de propiedades de XeltGráficos"));
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble()) return ErrorDeArchivo(name, QStringLiteral("falta el número de versión"));
    if (version.toDouble() != kVersion)
        return ErrorDeArchivo(name, QStringLiteral("versión %1 no admitida").arg(version.toDouble()));
    const QJsonValue props = root.value(QLatin1String("propiedades"));
    if (!props.isObject()) return ErrorDeArchivo(name, QStringLiteral("falta la lista de propiedades"));

    std::map<std::string, Variant, std::less<>> read;
    const QJsonObject o = props.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (static_cast<std::size_t>(it.key().toUtf8().size()) > kMaxTextBytes)
            return ErrorDeArchivo(name, QStringLiteral("el nombre de una propiedad pasa del límite de %1 bytes (64 KiB)")
                                            .arg(kMaxTextBytes));
        Variant v;
        if (const QString what = ValueFromJson(it.value(), v); !what.isEmpty())
            return ErrorDeArchivo(name, QStringLiteral("propiedad «%1»: %2").arg(it.key(), what));
        read.insert_or_assign(it.key().toStdString(), std::move(v));
    }
    values_ = std::move(read);
    return {};
}

Status PropertyFile::load(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists()) return ErrorDeArchivo(path, QStringLiteral("no se puede leer: el archivo no existe"));
    if (info.isDir()) return ErrorDeArchivo(path, QStringLiteral("no se puede leer: es una carpeta"));
    if (!file.open(QIODevice::ReadOnly))
        return ErrorDeArchivo(path, QStringLiteral("no se puede leer: %1")
                                        .arg(info.isReadable() ? file.errorString() : QStringLiteral("no hay permiso de lectura")));
    const auto tooBig = [&] {
        return ErrorDeArchivo(path, QStringLiteral("pasa del límite de %1 bytes (1 MiB)").arg(kMaxFileBytes));
    };
    if (!file.isSequential() && file.size() > kMaxFileBytes) return tooBig();
    // One byte more than the limit tells a file that grew, or a pipe, that
    // is too long, without reading the rest of it.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return ErrorDeArchivo(path, QStringLiteral("no se puede leer: %1").arg(file.errorString()));
    if (bytes.size() > kMaxFileBytes) return tooBig();
    return fromJson(bytes, path);
}

Status PropertyFile::save(const QString& path) const {
    // JSON has no NaN or infinity: such a value would be written as null and
    // the file could not be read again, so the save is refused instead and
    // the old file stays.
    for (const auto& [key, value] : values_) {
        const FontRef* font = std::get_if<FontRef>(&value);
        const bool finite = std::visit(
            [](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, Single> || std::is_same_v<T, double>) return std::isfinite(x);
                else return true;
            },
            value);
        if (!finite || (font != nullptr && *font && !std::isfinite((*font)->Size)))
            return ErrorDeArchivo(path, QStringLiteral("propiedad «%1»: un número no finito no se puede guardar")
                                            .arg(QString::fromStdString(key)));
        // Nor a text that loading would refuse.
        const std::string* text = std::get_if<std::string>(&value);
        if (key.size() > kMaxTextBytes || (text != nullptr && text->size() > kMaxTextBytes) ||
            (font != nullptr && *font && (*font)->Name.size() > kMaxTextBytes))
            return ErrorDeArchivo(path, QStringLiteral("propiedad «%1»: %2")
                                            .arg(QString::fromStdString(key.substr(0, 80)), TooLong()));
    }
    return detail::WriteFileAtomically(path, toJson());
}

Status PropertyFile::ReadProperty(std::string_view key, const Variant& def, Variant& out) {
    const auto it = values_.find(key);
    out = it == values_.end() ? def : Detached(it->second);
    return {};
}

Status PropertyFile::WriteProperty(std::string_view key, const Variant& value) {
    values_.insert_or_assign(std::string(key), Detached(value));
    return {};
}

namespace detail {

// Not tools/io/output_file.cpp's writer: that one is the tool's (FIFOs and
// devices written in place, a folder handle held for a run, chunks synced
// on threads, group commits), and the widget library ships without the
// tool. A property file is a few hundred bytes written whole, which
// QSaveFile does; the tool's viewer saves its look through this one.
Status WriteFileAtomically(const QString& path, const QByteArray& data, bool (*beforeCommit)()) {
    QSaveFile file(path);
    const auto fallo = [&](const QString& what) {
        file.cancelWriting();
        return ErrorDeArchivo(path, what);
    };
    if (!file.open(QIODevice::WriteOnly))
        return fallo(QStringLiteral("no se puede escribir: %1").arg(file.errorString()));
    if (file.write(data) != data.size() || !file.flush())
        return fallo(QStringLiteral("no se puede escribir: %1").arg(file.errorString()));
#if defined(Q_OS_UNIX)
    if (::fsync(file.handle()) != 0) return fallo(QStringLiteral("no se puede llevar al disco"));
#endif
    if (beforeCommit != nullptr && !beforeCommit()) return fallo(QStringLiteral("guardado interrumpido"));
    if (!file.commit()) return ErrorDeArchivo(path, QStringLiteral("no se puede reemplazar: %1").arg(file.errorString()));
#if defined(Q_OS_UNIX)
    // The rename itself reaches the disk with the directory.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    if (const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
    return {};
}

}  // namespace detail

}  // namespace xelt::qt
