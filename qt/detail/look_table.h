// The chart's look properties in one table: for each, the control's
// property, how `xeltgraf` sets it from its command line (option, value
// kind, the field it fills, help) and what Designer groups. The tool's
// parse, help, store and refusal messages and the Designer plugin all read
// it, so a new look property is one row here (and its test).
//
// Header only and free of tools/ and of Designer, so that both may use it.
#pragma once

#include <optional>
#include <span>

#include <QString>

#include "host/types.h"

namespace xelt::qt::detail {

// The look a host sets over the stored one (the command line's options).
// Each value that is set wins over the property file and the control's
// defaults.
struct Appearance {
    std::optional<QString> title;
    std::optional<bool> bars;     // -b (true) / -l (false)
    std::optional<bool> average;  // -m (true) / --sin-media (false)
    std::optional<Colour> background, text, bar1, bar2, averageColour;
    std::optional<QString> fontName;
    std::optional<Single> fontSize;
};

// How a row's option value is read; each kind has one parser in the tool.
enum class LookKind {
    None,      // no option: a property Designer groups only
    Text,      // any text (the title, not a stored property)
    Switch,    // on and off options, no value
    Colour,    // #RRGGBB or a 32-bit number
    FontName,  // a non-empty name, into the Font property
    FontSize,  // points, into the Font property
};

// One command-line option: its names (a letter first when it has one) and
// its help line, with an example.
struct LookOptionName {
    const char* letter = nullptr;  // "t", or null
    const char* name = nullptr;    // "titulo"; null for no option
    const char* help = nullptr;
};

struct LookRow {
    const char* property;          // the control's name, UTF-8
    const char* systemTwin;        // the widget's system-colour property, or null
    LookKind kind;
    LookOptionName on;             // the option (for a switch, the one that sets it)
    LookOptionName off;            // a switch's option that clears it
    const char* valueName;         // the help's <value>, for options with one
    // The field the option fills: one of these, by kind.
    std::optional<QString> Appearance::*text;
    std::optional<bool> Appearance::*flag;
    std::optional<Colour> Appearance::*colour;
    std::optional<Single> Appearance::*points;
};

// In the order of the tool's help. -s goes after the first row (-t) there.
inline constexpr LookRow kLookRows[] = {
    {"Título", nullptr, LookKind::Text, {"t", "titulo", "Título, centrado arriba. Ej.: -t \"Ventas de 2024\""}, {},
     "texto", &Appearance::title, nullptr, nullptr, nullptr},
    {"Gráfico_Barras", nullptr, LookKind::Switch, {"b", "barras", "Gráfico de barras (el de partida). Ej.: -b"},
     {"l", "lineas", "Gráfico de líneas en lugar de barras. Ej.: -l"}, nullptr, nullptr, &Appearance::bars, nullptr,
     nullptr},
    {"Mostrar_Media", nullptr, LookKind::Switch,
     {"m", "media", "Dibuja la línea de la media, punteada, con su rótulo \"Media: \". Ej.: -m"},
     {nullptr, "sin-media", "No dibuja la línea de la media aunque el archivo de propiedades la pida. Ej.: --sin-media"},
     nullptr, nullptr, &Appearance::average, nullptr, nullptr},
    {"Color_Fondo", "Color_Fondo_Sistema", LookKind::Colour,
     {nullptr, "color-fondo", "Color del fondo. Ej.: --color-fondo \"#FFFFFF\""}, {}, "color", nullptr, nullptr,
     &Appearance::background, nullptr},
    {"Color_Texto", "Color_Texto_Sistema", LookKind::Colour,
     {nullptr, "color-texto",
      "Color del título, los rótulos, los ejes y los bordes. Ej.: --color-texto \"#202020\""},
     {}, "color", nullptr, nullptr, &Appearance::text, nullptr},
    {"Color_Barra1", "Color_Barra1_Sistema", LookKind::Colour,
     {nullptr, "color-barra1",
      "Primer color (izquierdo) de las barras sin color propio; color de la línea. Ej.: --color-barra1 \"#000080\""},
     {}, "color", nullptr, nullptr, &Appearance::bar1, nullptr},
    {"Color_Barra2", "Color_Barra2_Sistema", LookKind::Colour,
     {nullptr, "color-barra2",
      "Segundo color (derecho) de las barras sin color propio; color de los puntos. Ej.: --color-barra2 0"},
     {}, "color", nullptr, nullptr, &Appearance::bar2, nullptr},
    {"Color_Media", "Color_Media_Sistema", LookKind::Colour,
     {nullptr, "color-media", "Color de la línea de la media y de su rótulo. Ej.: --color-media \"#C00000\""}, {},
     "color", nullptr, nullptr, &Appearance::averageColour, nullptr},
    {"Font", nullptr, LookKind::FontName,
     {nullptr, "fuente", "Nombre de la fuente de los textos. Ej.: --fuente \"DejaVu Sans\""}, {}, "nombre",
     &Appearance::fontName, nullptr, nullptr, nullptr},
    // The help's upper bound is the canvas's, filled in by the tool (%1).
    {"Font", nullptr, LookKind::FontSize,
     {nullptr, "tamano-fuente",
      "Tamaño de la fuente en puntos, de más de 0 y hasta %1. Ej.: --tamano-fuente 10"},
     {}, "puntos", nullptr, nullptr, nullptr, &Appearance::fontSize},
    {"Mostrar_Leyenda", nullptr, LookKind::None, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr},
};

inline std::span<const LookRow> LookRows() { return kLookRows; }

// Whether `look` sets the row's field.
inline bool IsSet(const LookRow& row, const Appearance& look) {
    if (row.text) return (look.*row.text).has_value();
    if (row.flag) return (look.*row.flag).has_value();
    if (row.colour) return (look.*row.colour).has_value();
    if (row.points) return (look.*row.points).has_value();
    return false;
}

// The group Designer shows a row's property (and its twin) under: Font has
// Qt's own row, "Fuente", which the plugin handles apart.
inline bool InAppearanceGroup(const LookRow& row) {
    return row.kind != LookKind::FontName && row.kind != LookKind::FontSize;
}

}  // namespace xelt::qt::detail
