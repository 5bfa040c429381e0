// C_Tooltip: creation and release, Iniciar, Terminar and the setters that
// pass a change on to a live tip window.
#include "tooltip/c_tooltip.h"

#include <cstdint>
#include <string>
#include <utility>

namespace xelt {
namespace {

// The size the platform expects in the record, fixed by its 32-bit layout.
constexpr std::uint32_t kToolInfoSize = 44;
constexpr std::int32_t kRetrasoInicial = 400;  // ms the pointer rests before the tip shows

// Texts go to the narrow-character calls in the system's narrow code page.
// That code page is UTF-8 here, the encoding the strings are already held in,
// so the conversion is a copy; it stays a separate step so that a platform
// with another code page changes only this function.
std::string ANarrow(std::string_view text) { return std::string(text); }

// Message parameters carry 32-bit values: colours and icon codes go as their
// bits (a system colour 0x80000008 stays 0x80000008, not sign-extended).
std::uintptr_t WParam32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

}  // namespace

C_Tooltip::C_Tooltip(TooltipPlatform& platform, Container& host) : platform_(platform), host_(host) {
    platform_.InitCommonControls();
    s_.Duracion = 5000;
}

C_Tooltip::~C_Tooltip() { Terminar(); }

Status C_Tooltip::Iniciar(std::int32_t h, Boolean& result) {
    result = kFalse;

    Terminar();  // an instance never holds two windows
    s_.VentanaDuena = h;

    std::uint32_t style = TTS_ALWAYSTIP | TTS_NOPREFIX;
    if (s_.Estilo == EstiloBalloon) style |= TTS_BALLOON;

    // Asked once: the window and the record get the same handle, and a host
    // that cannot give it leaves no window behind.
    std::int32_t instance = 0;
    XG_TRY(host_.InstanceHandle(instance));

    s_.VentanaTooltip = platform_.CreateWindowExA(0, kTooltipsClass, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                                  CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);

    // The text field keeps what the Texto setter last wrote.
    s_.Herramienta.cbSize = kToolInfoSize;
    s_.Herramienta.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    s_.Herramienta.hwnd = h;
    s_.Herramienta.uId = h;
    s_.Herramienta.hinst = instance;

    // Without a window there is nothing to configure; the platform is not
    // asked to deliver messages to window 0.
    const HWND32 w = s_.VentanaTooltip;
    if (w == 0) return {};

    platform_.SendMessageA(w, TTM_ADDTOOLA, 0, reinterpret_cast<std::intptr_t>(&s_.Herramienta));
    if (!s_.Titulo.empty() || s_.Icono != ISinIcono) {
        const std::string titulo = ANarrow(s_.Titulo);
        platform_.SendMessageA(w, TTM_SETTITLEA, WParam32(s_.Icono), reinterpret_cast<std::intptr_t>(titulo.c_str()));
    }
    if (s_.ColorFuente != 0) platform_.SendMessageA(w, TTM_SETTIPTEXTCOLOR, WParam32(s_.ColorFuente), 0);
    if (s_.ColorFondo != 0) platform_.SendMessageA(w, TTM_SETTIPBKCOLOR, WParam32(s_.ColorFondo), 0);
    platform_.SendMessageA(w, TTM_SETDELAYTIME, TTDT_AUTOPOP, static_cast<std::intptr_t>(s_.Duracion));
    platform_.SendMessageA(w, TTM_SETDELAYTIME, TTDT_INITIAL, kRetrasoInicial);
    return {};
}

void C_Tooltip::Terminar() {
    // Ends quietly whatever happens: it runs from the destructor too.
    const HWND32 w = std::exchange(s_.VentanaTooltip, 0);
    if (w == 0) return;
    try {
        platform_.DestroyWindow(w);
    } catch (...) {
    }
}

// The title message of the setters needs a window, a title and an icon.
void C_Tooltip::EnviarTitulo() {
    if (s_.VentanaTooltip == 0 || s_.Titulo.empty() || s_.Icono == ISinIcono) return;
    const std::string titulo = ANarrow(s_.Titulo);
    platform_.SendMessageA(s_.VentanaTooltip, TTM_SETTITLEA, WParam32(s_.Icono),
                           reinterpret_cast<std::intptr_t>(titulo.c_str()));
}

Status C_Tooltip::Icono(std::int32_t value) {
    s_.Icono = value;
    EnviarTitulo();
    return {};
}

Status C_Tooltip::ColorFuente(Colour value) {
    s_.ColorFuente = value;
    if (s_.VentanaTooltip != 0) platform_.SendMessageA(s_.VentanaTooltip, TTM_SETTIPTEXTCOLOR, WParam32(value), 0);
    return {};
}

Status C_Tooltip::Titulo(std::string_view value) {
    s_.Titulo = value;
    EnviarTitulo();
    return {};
}

Status C_Tooltip::ColorFondo(Colour value) {
    s_.ColorFondo = value;
    if (s_.VentanaTooltip != 0) platform_.SendMessageA(s_.VentanaTooltip, TTM_SETTIPBKCOLOR, WParam32(value), 0);
    return {};
}

Status C_Tooltip::Texto(std::string_view value) {
    s_.Texto = value;
    // The record points into TextoNarrow, which lives with the instance and
    // changes only here, so the pointer is valid whenever the record is read.
    s_.TextoNarrow = ANarrow(value);
    s_.Herramienta.lpszText = s_.TextoNarrow.c_str();
    if (s_.VentanaTooltip != 0)
        platform_.SendMessageA(s_.VentanaTooltip, TTM_UPDATETIPTEXTA, 0,
                               reinterpret_cast<std::intptr_t>(&s_.Herramienta));
    return {};
}

Status C_Tooltip::Duracion(std::int32_t value) {
    s_.Duracion = value;
    return {};
}

Status C_Tooltip::Estilo(std::int32_t value) {
    s_.Estilo = value;
    return {};
}

}  // namespace xelt
