// XeltGraf, the chart control.
//
// A host places it on a window, gives it a Canvas and Container services,
// delivers the events of host/events.h to its handlers, sets its look, feeds
// it columns with Introducir and asks for a picture with Dibujar.
//
// Where each part lives:
//   xeltgraf.cpp       state, properties, Introducir, Limpiar, Dibujar, lifecycle
//   columns.{h,cpp}    CColumnas and Col_Columnas
//   scale.cpp          Calcular_Divisiones .. Dibujar_Eje_Vertical, Formato_Valor
//   column_pass.cpp    Dibujar_Columnas, Escribir_Nombre, the average line
//   marks.cpp          Dibujar_Barra, Dibujar_Degradado, Dibujar_Punto
//   persistence.cpp    ReadProperties, WriteProperties
//   pointer_menu.cpp   Crear_Tooltip, MouseDown, MouseMove, MNU_Tipo_Click
//   automation.{h,cpp} the type information of _XeltGraf and late-bound calls
//
// Every member returns a Status: success, or the first failure one of its
// steps raised. What was drawn or assigned before a failure stays. Property
// getters cannot fail and return their value directly; setters store without
// any check, notify the host with the property's name and never redraw.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../host/canvas.h"
#include "../host/container.h"
#include "../host/export.h"
#include "../host/font.h"
#include "../host/menu.h"
#include "../host/property_store.h"
#include "../host/status.h"
#include "../host/types.h"
#include "../tooltip/c_tooltip.h"
#include "../tooltip/tooltip_platform.h"
#include "columns.h"

namespace xelt {

// The control's state, with the values it has after creation.
struct EstadoXeltGraf {
    FontRef Objeto_Fuente;  // the surface's own font object from Initialize on
    std::string Título;
    Boolean Mostrar_Leyenda = kFalse;  // stored and persisted; nothing draws it
    Boolean Mostrar_Media = kFalse;
    Colour Color_Fondo = kSysVentana;
    Colour Color_Barra1 = 0x800000;
    Colour Color_Barra2 = 0;
    Colour Color_Texto = kSysTextoVentana;
    Colour Color_Media = 0;
    Boolean Gráfico_Barras = kTrue;
    std::optional<Col_Columnas> Columnas;  // absent until the first Introducir
    std::int16_t Divisiones = 0;
    std::int32_t Intervalo = 0;
    Single Eje_X = 0;
    Single Limite_Derecho = 0;
    Single Limite_Superior = 0;
    Single Linea_Base = 0;
    Single Punto_Anterior_X = 0;
    Single Punto_Anterior_Y = 0;
    std::unique_ptr<C_Tooltip> Tooltip;  // made by Initialize
    std::int32_t Columna_Actual = 0;
};

class XELT_CORE_API XeltGraf {
public:
    XeltGraf(Canvas& canvas, Container& container, TooltipPlatform& tooltips);
    ~XeltGraf();  // Terminate
    XeltGraf(const XeltGraf&) = delete;
    XeltGraf& operator=(const XeltGraf&) = delete;

    // ---- Events delivered by the host ----

    // Takes the surface's font object and creates the tooltip. Until it has
    // run, Font() is empty and MouseMove fails with the
    // object-not-set error.
    Status Initialize();
    // Releases the columns, then the tooltip (which closes its window).
    void Terminate();
    // The surface's size changed: redraws.
    Status Resize();
    Status ReadProperties(PropertyStore& store);
    Status WriteProperties(PropertyStore& store);
    // Only button 2 (right) does anything: it opens MNU_Archivo.
    Status MouseDown(std::int16_t button, std::int16_t shift, Single x, Single y);
    Status MouseMove(std::int16_t button, std::int16_t shift, Single x, Single y);
    // The click of entry `index` (0 bars, 1 lines) of MNU_Tipo.
    Status MNU_Tipo_Click(std::int16_t index);

    // ---- _XeltGraf, in slot order ----

    const FontRef& Font() const { return s_.Objeto_Fuente; }
    // Holds the given object itself, not a copy. The surface's font does not
    // change until the properties are read back.
    Status Font(FontRef font);
    const std::string& Título() const { return s_.Título; }
    Status Título(std::string_view value);
    Boolean Mostrar_Leyenda() const { return s_.Mostrar_Leyenda; }
    Status Mostrar_Leyenda(Boolean value);
    Colour Color_Fondo() const { return s_.Color_Fondo; }
    Status Color_Fondo(Colour value);
    Colour Color_Barra1() const { return s_.Color_Barra1; }
    Status Color_Barra1(Colour value);
    Colour Color_Barra2() const { return s_.Color_Barra2; }
    Status Color_Barra2(Colour value);
    // Appends a column. A negative colour (the default -1, or any with the
    // top bit set) takes the current Color_Barra1 / Color_Barra2.
    Status Introducir(std::string_view Título, Single Valor, Colour Color_Fondo1 = -1, Colour Color_Fondo2 = -1);
    // Replaces the columns with an empty collection. Draws nothing.
    Status Limpiar();
    // Clears the surface and, once columns exist, draws the whole chart.
    Status Dibujar();
    // The column pass alone, over the current picture and the last frame.
    Status Dibujar_Columnas();
    Boolean Gráfico_Barras() const { return s_.Gráfico_Barras; }
    // Also sets the check marks: entry 0 to the value, entry 1 to Not value.
    Status Gráfico_Barras(Boolean value);
    Colour Color_Texto() const { return s_.Color_Texto; }
    Status Color_Texto(Colour value);
    Boolean Mostrar_Media() const { return s_.Mostrar_Media; }
    Status Mostrar_Media(Boolean value);
    Colour Color_Media() const { return s_.Color_Media; }
    Status Color_Media(Colour value);

    // ---- For hosts and tests ----

    // The popup menu: root "&Archivo", entries 0 "Gráfico de Barras" and
    // 1 "Gráfico de Líneas" (MNU_Tipo).
    const Menu& MNU_Archivo() const { return MNU_Archivo_; }
    // A read-only view of the whole state.
    const EstadoXeltGraf& Estado() const { return s_; }
    // The columns (nullptr before the first Introducir) and the position of
    // the column the tooltip was last set up for (0 for none), as the
    // pointer handling sees them.
    const Col_Columnas* Columnas() const { return s_.Columnas ? &*s_.Columnas : nullptr; }
    std::int32_t Columna_Actual() const { return s_.Columna_Actual; }
    // Grows with every Introducir and Limpiar, failed ones included, so that
    // a host can tell whether the columns may have changed since it looked.
    std::uint64_t Version_Columnas() const { return versionColumnas_; }
    // The value as the axis labels and the tooltip show it.
    Status Formato_Valor(Single value, std::string& out);

private:
    // Part of the drawing pipeline, in order.
    Status Calcular_Divisiones();
    Status Valor_Maximo(Single& out);
    Status Calcular_Intervalo();
    Status Dibujar_Titulo();
    Status Dibujar_Eje_Vertical();
    Status Escribir_Nombre(Single left, Single right, Single top, std::string_view text);
    Status Dibujar_Media(double suma, std::int32_t n);
    Status Dibujar_Barra(Single left, Single right, Single value, Colour c1, Colour c2, Single& top);
    Status Dibujar_Degradado(Single x1, Single y1, Single x2, Single y2, Colour c1, Colour c2);
    Status Dibujar_Punto(Single left, Single right, Single value, Single& yp);
    Status AlturaMarca(Single value, Single& h);

    Status Crear_Tooltip();
    // A failure inside a temporary pen change (the shrunk font of a long
    // name, the wide pen of a dot, the dotted average line) still goes back
    // unchanged, but the change is undone first: otherwise it would outlive
    // the call, in every later drawing and, for the font, in the saved
    // properties. `undo` is the status of that undoing, which is not
    // reported.
    static Status Deshacer(Status failure, Status undo) {
        static_cast<void>(undo);
        return failure;
    }
    Status Notificar(std::string_view name) { return container_.PropertyChanged(name); }

    Canvas& canvas_;
    Container& container_;
    TooltipPlatform& tooltips_;
    Menu MNU_Archivo_;
    EstadoXeltGraf s_;
    std::uint64_t versionColumnas_ = 0;
};

}  // namespace xelt
