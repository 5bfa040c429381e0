// The pointer and the chart-type menu: Crear_Tooltip, the right button that
// opens MNU_Archivo, the click of an MNU_Tipo entry, and the hover walk that
// sets up the tooltip for the column under the pointer.
#include <limits>
#include <memory>
#include <string>

#include "chart/xeltgraf.h"
#include "host/events.h"

namespace xelt {

Status XeltGraf::Crear_Tooltip() {
    s_.Tooltip = std::make_unique<C_Tooltip>(tooltips_, container_);
    C_Tooltip& t = *s_.Tooltip;
    XG_TRY(t.Icono(ISinIcono));
    XG_TRY(t.Estilo(EstiloBalloon));
    XG_TRY(t.Duracion(5000));
    XG_TRY(t.ColorFondo(0x7BFDF0));  // pale yellow: red 240, green 253, blue 123
    return t.ColorFuente(0);         // 0: the platform's own text colour
}

Status XeltGraf::MouseDown(std::int16_t button, std::int16_t, Single, Single) {
    if (button != kBotonDerecho) return {};
    return container_.PopupMenu(MNU_Archivo_);
}

Status XeltGraf::MNU_Tipo_Click(std::int16_t index) {
    auto& entries = MNU_Archivo_.Entries;
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return Status(ErrorCode::FueraDeIntervalo);
    if (entries[static_cast<std::size_t>(index)].Checked.IsTrue()) return {};
    entries[0].Checked = Not(entries[0].Checked);
    entries[1].Checked = Not(entries[1].Checked);
    // Written directly: a choice from the menu is no property change.
    s_.Gráfico_Barras = ToBoolean(entries[0].Checked.IsTrue());
    return Dibujar();
}

Status XeltGraf::MouseMove(std::int16_t, std::int16_t, Single x, Single y) {
    if (!s_.Tooltip) return Status(ErrorCode::ObjetoNoEstablecido);
    if (s_.Columnas) {
        std::int16_t posicion = 0;
        for (const CColumnas& c : *s_.Columnas) {
            if (posicion == std::numeric_limits<std::int16_t>::max()) return Status(ErrorCode::Desbordamiento);
            ++posicion;
            if (!(c.X1 <= x && x <= c.X2 && c.Y1 <= y && y <= c.Y2)) continue;
            if (s_.Columna_Actual != posicion) {
                // Set first, so that a failing tooltip call is not retried
                // on every move over the same column.
                s_.Columna_Actual = posicion;
                XG_TRY(s_.Tooltip->Titulo(""));
                std::string texto;
                XG_TRY(Formato_Valor(c.Valor, texto));
                XG_TRY(s_.Tooltip->Texto(texto));
                std::int32_t ventana = 0;
                XG_TRY(container_.hWnd(ventana));
                Boolean ignorado;
                XG_TRY(s_.Tooltip->Iniciar(ventana, ignorado));
            }
            return {};
        }
    }
    s_.Columna_Actual = 0;
    s_.Tooltip->Terminar();
    return {};
}

}  // namespace xelt
