// The type information of _C_Tooltip, its enumerations, and late-bound
// calls on a C_Tooltip.
//
// TooltipMembers lists the interface in its order; most properties list the
// setter before the getter, Duracion the getter first. A property's two
// members share its dispatch id.
#pragma once

#include <span>

#include "../host/automation.h"
#include "../host/export.h"
#include "../host/numbers.h"
#include "../host/status.h"
#include "../host/variant.h"
#include "c_tooltip.h"

namespace xelt {

namespace dispid_tooltip {
constexpr DispId Iniciar = 0x60030007;
constexpr DispId Terminar = 0x6003000A;
constexpr DispId Icono = 0x68030006;
constexpr DispId ColorFuente = 0x68030005;
constexpr DispId Titulo = 0x68030004;
constexpr DispId ColorFondo = 0x68030003;
constexpr DispId Texto = 0x68030002;
constexpr DispId Duracion = 0x68030001;
constexpr DispId Estilo = 0x68030000;
}  // namespace dispid_tooltip

XELT_CORE_API std::span<const MemberInfo> TooltipMembers();

// e_TipoIcono and e_EstiloIcono with their members.
XELT_CORE_API std::span<const EnumInfo> TooltipEnumerations();

// Calls member `dispid` of kind `kind` with `args` in parameter order. A
// getter's value, and Iniciar's Boolean (always False), go to `result`;
// Terminar and the setters leave it Empty. Errors as for the chart's Invoke:
// MiembroDesconocido, NumeroDeArgumentos, TiposNoCoinciden, Desbordamiento;
// Iniciar's own failure is returned unchanged.
XELT_CORE_API Status Invoke(C_Tooltip& tooltip, DispId dispid, MemberKind kind, std::span<const Variant> args,
                            Variant& result, const Separadores& sep = {});

}  // namespace xelt
