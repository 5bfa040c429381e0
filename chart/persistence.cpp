// The nine appearance properties in the host's property store: written in
// one order, read in another, stored straight into the fields (no change
// notification, check marks untouched), then the font applied to the
// surface. Neither the title nor the columns are stored.
#include <string>

#include "chart/xeltgraf.h"

namespace xelt {
namespace {

// Strings convert with the user's separators, as the runtime converts; the
// host is asked for them only when a stored value is text.
Status Separadores_Para(const Variant& v, Container& container, Separadores& sep) {
    if (std::holds_alternative<std::string>(v)) return container.NumberSeparators(sep);
    return {};
}

}  // namespace

Status XeltGraf::WriteProperties(PropertyStore& store) {
    XG_TRY(store.WriteProperty("Font", s_.Objeto_Fuente));
    XG_TRY(store.WriteProperty("Mostrar_Leyenda", s_.Mostrar_Leyenda));
    XG_TRY(store.WriteProperty("Color_Fondo", s_.Color_Fondo));
    XG_TRY(store.WriteProperty("Color_Barra1", s_.Color_Barra1));
    XG_TRY(store.WriteProperty("Color_Barra2", s_.Color_Barra2));
    XG_TRY(store.WriteProperty("Gráfico_Barras", s_.Gráfico_Barras));
    XG_TRY(store.WriteProperty("Color_Texto", s_.Color_Texto));
    XG_TRY(store.WriteProperty("Mostrar_Media", s_.Mostrar_Media));
    return store.WriteProperty("Color_Media", s_.Color_Media);
}

Status XeltGraf::ReadProperties(PropertyStore& store) {
    Variant v;
    Separadores sep;

    FontRef propia;
    XG_TRY(canvas_.Font(propia));
    XG_TRY(store.ReadProperty("Font", propia, v));
    XG_TRY(ToFont(v, s_.Objeto_Fuente));

    const auto leerBooleano = [&](std::string_view key, Boolean def, Boolean& field) -> Status {
        XG_TRY(store.ReadProperty(key, def, v));
        XG_TRY(Separadores_Para(v, container_, sep));
        return ToBoolean(v, field, sep);
    };
    const auto leerColor = [&](std::string_view key, Colour def, Colour& field) -> Status {
        XG_TRY(store.ReadProperty(key, def, v));
        XG_TRY(Separadores_Para(v, container_, sep));
        return ToInt32(v, field, sep);
    };
    XG_TRY(leerBooleano("Mostrar_Leyenda", kFalse, s_.Mostrar_Leyenda));
    XG_TRY(leerColor("Color_Fondo", kSysVentana, s_.Color_Fondo));
    XG_TRY(leerColor("Color_Texto", kSysTextoVentana, s_.Color_Texto));
    XG_TRY(leerColor("Color_Barra1", 0x800000, s_.Color_Barra1));
    XG_TRY(leerColor("Color_Barra2", 0, s_.Color_Barra2));
    XG_TRY(leerColor("Color_Media", 0, s_.Color_Media));
    XG_TRY(leerBooleano("Gráfico_Barras", kTrue, s_.Gráfico_Barras));
    XG_TRY(leerBooleano("Mostrar_Media", kFalse, s_.Mostrar_Media));

    // Copied first: the object may be the surface's own, which each setter
    // below rewrites.
    const FontObject f = *s_.Objeto_Fuente;
    XG_TRY(canvas_.SetFontName(f.Name));
    XG_TRY(canvas_.SetFontBold(f.Bold));
    XG_TRY(canvas_.SetFontSize(f.Size));
    XG_TRY(canvas_.SetFontItalic(f.Italic));
    XG_TRY(canvas_.SetFontStrikethru(f.Strikethrough));
    return canvas_.SetFontUnderline(f.Underline);
}

}  // namespace xelt
