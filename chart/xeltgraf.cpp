// XeltGraf: creation, termination, the properties, Introducir, Limpiar and
// Dibujar, the head of the one drawing pipeline.
#include "chart/xeltgraf.h"

#include <utility>

namespace xelt {

// Holds the control's state in s_ and separates changing it from drawing it. Setters and the
// column methods only store, and a later Dibujar turns the stored state into a picture.
// Construction does not touch the surface or the tooltip platform, so Initialize has to run before
// the font and tooltip exist.
XeltGraf::XeltGraf(Canvas& canvas, Container& container, TooltipPlatform& tooltips)
    : canvas_(canvas),
      container_(container),
      tooltips_(tooltips),
      MNU_Archivo_{"&Archivo", {{"Gráfico de Barras", kTrue}, {"Gráfico de Líneas", kFalse}}} {}

XeltGraf::~XeltGraf() { Terminate(); }

Status XeltGraf::Initialize() {
    XG_TRY(canvas_.Font(s_.Objeto_Fuente));
    // Assigned directly, not through the setters, so creation sends no change notifications.
    s_.Mostrar_Leyenda = kFalse;
    s_.Color_Fondo = kSysVentana;
    s_.Color_Barra1 = 0x800000;
    s_.Color_Barra2 = 0;
    s_.Gráfico_Barras = kTrue;
    s_.Color_Texto = kSysTextoVentana;
    s_.Mostrar_Media = kFalse;
    XG_TRY(Crear_Tooltip());
    s_.Color_Media = 0;
    return {};
}

void XeltGraf::Terminate() {
    // Resetting an empty member does nothing, so the destructor can repeat a Terminate the host
    // has already delivered.
    s_.Columnas.reset();
    s_.Tooltip.reset();  // its release closes the tip window
}

Status XeltGraf::Resize() { return Dibujar(); }

// ---- Properties ----

Status XeltGraf::Font(FontRef font) {
    s_.Objeto_Fuente = std::move(font);
    return Notificar("Font");
}

Status XeltGraf::Título(std::string_view value) {
    s_.Título = value;
    return Notificar("Título");
}

Status XeltGraf::Mostrar_Leyenda(Boolean value) {
    s_.Mostrar_Leyenda = value;
    return Notificar("Mostrar_Leyenda");
}

Status XeltGraf::Color_Fondo(Colour value) {
    s_.Color_Fondo = value;
    return Notificar("Color_Fondo");
}

Status XeltGraf::Color_Barra1(Colour value) {
    s_.Color_Barra1 = value;
    return Notificar("Color_Barra1");
}

Status XeltGraf::Color_Barra2(Colour value) {
    s_.Color_Barra2 = value;
    return Notificar("Color_Barra2");
}

Status XeltGraf::Gráfico_Barras(Boolean value) {
    s_.Gráfico_Barras = value;
    // MNU_Tipo_Click negates both marks and takes the chart type from entry 0, so the two must
    // stay opposite and agree with the field.
    MNU_Archivo_.Entries[0].Checked = value;
    MNU_Archivo_.Entries[1].Checked = Not(value);
    return Notificar("Gráfico_Barras");
}

Status XeltGraf::Color_Texto(Colour value) {
    s_.Color_Texto = value;
    return Notificar("Color_Texto");
}

Status XeltGraf::Mostrar_Media(Boolean value) {
    s_.Mostrar_Media = value;
    return Notificar("Mostrar_Media");
}

Status XeltGraf::Color_Media(Colour value) {
    s_.Color_Media = value;
    return Notificar("Color_Media");
}

// ---- Methods ----

Status XeltGraf::Introducir(std::string_view Título, Single Valor, Colour Color_Fondo1, Colour Color_Fondo2) {
    ++versionColumnas_;
    if (!s_.Columnas) s_.Columnas.emplace();
    // Defaults are resolved now, so changing Color_Barra1 later does not recolour columns already
    // added.
    const Colour c1 = Color_Fondo1 < 0 ? s_.Color_Barra1 : Color_Fondo1;
    const Colour c2 = Color_Fondo2 < 0 ? s_.Color_Barra2 : Color_Fondo2;
    CColumnas* record = nullptr;
    // The empty key leaves the record unkeyed, so two columns may share a name.
    XG_TRY(s_.Columnas->Add(Título, Valor, {}, record));
    record->Color_Fondo1 = c1;
    record->Color_Fondo2 = c2;
    return {};
}

Status XeltGraf::Limpiar() {
    ++versionColumnas_;
    // The list is emptied but present, so Dibujar still draws the title and an axis, with
    // Intervalo 1.
    s_.Columnas.emplace();
    return {};
}

Status XeltGraf::Dibujar() {
    // Dibujar_Punto joins a dot to the previous one only when this x is above 0; without the
    // reset, the first dot would be linked to the last picture's final one.
    s_.Punto_Anterior_X = 0;
    s_.Punto_Anterior_Y = 0;
    XG_TRY(canvas_.BackColor(s_.Color_Fondo));
    XG_TRY(canvas_.ForeColor(s_.Color_Texto));
    XG_TRY(canvas_.Cls());
    if (!s_.Columnas) return {};  // before the first Introducir: background only
    XG_TRY(Calcular_Divisiones());
    XG_TRY(Calcular_Intervalo());
    XG_TRY(Dibujar_Titulo());
    XG_TRY(Dibujar_Eje_Vertical());
    return Dibujar_Columnas();
}

}  // namespace xelt
