// C_Tooltip: a balloon (or classic) tip window of the platform's tooltip
// control attached to one window of the caller, and the tip's settings.
//
// An instance holds at most one tip window: Iniciar makes a new one each
// time, destroying the previous; Terminar destroys it; release runs Terminar.
// Settings live in the instance and survive both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "../host/container.h"
#include "../host/export.h"
#include "../host/status.h"
#include "../host/types.h"
#include "tooltip_platform.h"

namespace xelt {

enum e_TipoIcono : std::int32_t {
    ISinIcono = 0,
    ivbInformation = 1,
    ivbExclamation = 2,
    ivbCritical = 3,
};

enum e_EstiloIcono : std::int32_t {
    EstiloClasico = 0,
    EstiloBalloon = 1,
};

class XELT_CORE_API C_Tooltip {
public:
    // Creation makes the tooltip class available (InitCommonControls) and
    // sets Duracion to 5000. `host` gives the library's instance handle.
    C_Tooltip(TooltipPlatform& platform, Container& host);
    ~C_Tooltip();  // runs Terminar: no tip window outlives the instance
    C_Tooltip(const C_Tooltip&) = delete;
    C_Tooltip& operator=(const C_Tooltip&) = delete;

    // _C_Tooltip, in the order of the interface. Setters store without any
    // check; the getters cannot fail.

    // Makes a new tip window for window h. The result is False in every case;
    // the status fails only when the host cannot give the instance handle.
    Status Iniciar(std::int32_t h, Boolean& result);
    // Destroys the tip window if there is one. Never fails.
    void Terminar();

    Status Icono(std::int32_t value);
    std::int32_t Icono() const { return s_.Icono; }
    Status ColorFuente(Colour value);
    Colour ColorFuente() const { return s_.ColorFuente; }
    Status Titulo(std::string_view value);
    const std::string& Titulo() const { return s_.Titulo; }
    Status ColorFondo(Colour value);
    Colour ColorFondo() const { return s_.ColorFondo; }
    Status Texto(std::string_view value);
    const std::string& Texto() const { return s_.Texto; }
    std::int32_t Duracion() const { return s_.Duracion; }
    Status Duracion(std::int32_t value);
    Status Estilo(std::int32_t value);
    std::int32_t Estilo() const { return s_.Estilo; }

    // Read-only view for hosts and tests.
    HWND32 VentanaTooltip() const { return s_.VentanaTooltip; }
    HWND32 VentanaDuena() const { return s_.VentanaDuena; }
    const TOOLINFOA& Herramienta() const { return s_.Herramienta; }

private:
    struct Estado {
        HWND32 VentanaTooltip = 0;
        std::int32_t VentanaDuena = 0;
        TOOLINFOA Herramienta;
        std::int32_t Icono = ISinIcono;
        std::int32_t Estilo = EstiloClasico;
        std::string Texto;
        std::int32_t Duracion = 5000;
        Colour ColorFondo = 0;
        std::string Titulo;
        Colour ColorFuente = 0;
        // The narrow-character copy of Texto that Herramienta.lpszText points
        // into. UTF-8 is the narrow code page here, so it is a plain copy,
        // kept apart from Texto so that the record never points into a
        // string that a later assignment may move.
        std::string TextoNarrow;
    };

    void EnviarTitulo();

    TooltipPlatform& platform_;
    Container& host_;
    Estado s_;
};

}  // namespace xelt
