// The type information of _XeltGraf and late-bound calls on a XeltGraf.
//
// XeltGrafMembers lists the interface in slot order, a property's getter
// before its setter; both share the property's dispatch id. Invoke calls the
// member with variant arguments converted as the host runtime converts them.
#pragma once

#include <span>

#include "../host/automation.h"
#include "../host/export.h"
#include "../host/numbers.h"
#include "../host/status.h"
#include "../host/variant.h"
#include "xeltgraf.h"

namespace xelt {

// Dispatch ids of _XeltGraf.
namespace dispid_xeltgraf {
constexpr DispId Font = 0x68030009;
constexpr DispId Título = 0x68030008;
constexpr DispId Mostrar_Leyenda = 0x68030007;
constexpr DispId Color_Fondo = 0x68030006;
constexpr DispId Color_Barra1 = 0x68030005;
constexpr DispId Color_Barra2 = 0x68030004;
constexpr DispId Introducir = 0x60030013;
constexpr DispId Limpiar = 0x60030014;
constexpr DispId Dibujar = 0x60030015;
constexpr DispId Dibujar_Columnas = 0x60030018;
constexpr DispId Gráfico_Barras = 0x68030003;
constexpr DispId Color_Texto = 0x68030002;
constexpr DispId Mostrar_Media = 0x68030001;
constexpr DispId Color_Media = 0x68030000;
}  // namespace dispid_xeltgraf

// The members in slot order. Properties carry their category: "Fuente" for
// Font, "Apariencia" for the others; methods have none.
XELT_CORE_API std::span<const MemberInfo> XeltGrafMembers();

// Calls member `dispid` of kind `kind` with `args` in parameter order
// (Introducir's colours may be left off and count as -1). A getter's value
// goes to `result`; everything else leaves it Empty. Errors: an unknown
// dispatch id, or a kind it does not have, is MiembroDesconocido; too many
// or too few arguments NumeroDeArgumentos; an argument that does not convert
// TiposNoCoinciden, one out of range Desbordamiento, a font reference that is
// empty SeRequiereUnObjeto. No member runs unless every argument converted.
// The member's own failure is returned unchanged. Texts are read as numbers
// with `sep`.
XELT_CORE_API Status Invoke(XeltGraf& control, DispId dispid, MemberKind kind, std::span<const Variant> args,
                            Variant& result, const Separadores& sep = {});

}  // namespace xelt
