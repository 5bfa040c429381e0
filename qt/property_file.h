// PropertyFile: the host's property store of one saved window, kept in
// memory and loaded from or saved to a JSON file.
//
// The file:
//   {
//     "formato": "XeltGraficos.Propiedades",
//     "version": 1,
//     "propiedades": {
//       "Color_Fondo": {"tipo": "Long", "valor": -2147483643},
//       "Gráfico_Barras": {"tipo": "Boolean", "valor": true},
//       "Font": {"tipo": "Font", "valor": {"Name": "DejaVu Sans", "Size": 8.25,
//                "Bold": false, "Italic": false, "Strikethrough": false,
//                "Underline": false, "Weight": 400, "Charset": 0}},
//       ...
//     }
//   }
// Each value keeps its type: "Empty" (valor null), "Boolean" (true/false),
// "Integer" (16-bit), "Long" (32-bit), "Single", "Double", "String" and
// "Font" with all eight attributes. Keys are the properties' own names in
// UTF-8, accents included.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "../host/property_store.h"
#include "../host/status.h"
#include "../host/variant.h"
#include "export.h"

namespace xelt::qt {

class XELT_QT_API PropertyFile final : public PropertyStore {
public:
    // Replaces the values with the file's. A file that cannot be read, is
    // not JSON, is not a property file of a supported version, or holds a
    // value that does not match its declared type, is larger than 1 MiB or
    // holds a text (a key, a font name, a string) longer than 64 KiB is the
    // file error
    // (ErrorDeArchivo) with a description naming the file and the fault;
    // the values held before stay as they were.
    Status load(const QString& path);
    // Writes every value; a text longer than 64 KiB is refused, as loading
    // would refuse it. The file is replaced atomically: written beside,
    // flushed to disk, then renamed over the old one, so that a failed or
    // interrupted save leaves the previous file whole. A failure is the
    // file error, naming the file.
    Status save(const QString& path) const;

    // The file's bytes for these values, and their reading back; `name` is
    // the file named in an error.
    QByteArray toJson() const;
    Status fromJson(const QByteArray& json, const QString& name);

    // A stored font comes back as a new font object of its own. Reading an
    // absent key gives `def`; values are kept in memory as they came.
    Status ReadProperty(std::string_view key, const Variant& def, Variant& out) override;
    Status WriteProperty(std::string_view key, const Variant& value) override;

    const std::map<std::string, Variant, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, Variant, std::less<>> values_;
};

namespace detail {

// Replaces `path` with `data` through a file beside it. `beforeCommit` runs
// after the data is written and before the rename; returning false abandons
// the save there, as an interrupted one would be.
XELT_QT_INTERNAL Status WriteFileAtomically(const QString& path, const QByteArray& data,
                                            bool (*beforeCommit)() = nullptr);

}  // namespace detail

}  // namespace xelt::qt
