// _C_Tooltip's type information and the late-bound dispatcher over it.
#include "tooltip/automation.h"

#include <string>
#include <utility>
#include <vector>

namespace xelt {
namespace {

namespace id = dispid_tooltip;

// A getter row has no parameters, and it shares its dispatch id with the setter row. Only kind
// tells them apart: 0x68030006 is Icono read with no argument or Icono written with one.
MemberInfo Getter(const char* name, DispId dispid, VarType type, const char* enumeration = "") {
    return {.name = name, .kind = MemberKind::PropertyGet, .dispid = dispid, .result = type,
            .resultEnumeration = enumeration};
}

// The single parameter makes a setter take exactly one argument, which Invoke reads as args[0].
// The result type is left at its default because a setter returns no value.
MemberInfo Letter(const char* name, DispId dispid, VarType type, const char* enumeration = "") {
    return {.name = name, .kind = MemberKind::PropertyLet, .dispid = dispid,
            .params = {{.name = "Valor", .type = type, .enumeration = enumeration}}};
}

// A member added here also needs a case in Invoke's switch, or the call ends in the default
// branch.
std::vector<MemberInfo> MakeMembers() {
    return {
        {.name = "Iniciar", .kind = MemberKind::Method, .dispid = id::Iniciar,
         .params = {{.name = "h", .type = VarType::Long}}, .result = VarType::Boolean},
        {.name = "Terminar", .kind = MemberKind::Method, .dispid = id::Terminar},
        Letter("Icono", id::Icono, VarType::Long, "e_TipoIcono"),
        Getter("Icono", id::Icono, VarType::Long, "e_TipoIcono"),
        Letter("ColorFuente", id::ColorFuente, VarType::Colour),
        Getter("ColorFuente", id::ColorFuente, VarType::Colour),
        Letter("Titulo", id::Titulo, VarType::String),
        Getter("Titulo", id::Titulo, VarType::String),
        Letter("ColorFondo", id::ColorFondo, VarType::Colour),
        Getter("ColorFondo", id::ColorFondo, VarType::Colour),
        Letter("Texto", id::Texto, VarType::String),
        Getter("Texto", id::Texto, VarType::String),
        Getter("Duracion", id::Duracion, VarType::Long),
        Letter("Duracion", id::Duracion, VarType::Long),
        Letter("Estilo", id::Estilo, VarType::Long, "e_EstiloIcono"),
        Getter("Estilo", id::Estilo, VarType::Long, "e_EstiloIcono"),
    };
}

}  // namespace

std::span<const MemberInfo> TooltipMembers() {
    // Built on the first call and never changed afterwards, so the returned span stays valid for
    // later callers.
    static const std::vector<MemberInfo> members = MakeMembers();
    return members;
}

std::span<const EnumInfo> TooltipEnumerations() {
    static const std::vector<EnumInfo> enums = {
        {"e_TipoIcono",
         {{"ISinIcono", ISinIcono}, {"ivbInformation", ivbInformation}, {"ivbExclamation", ivbExclamation},
          {"ivbCritical", ivbCritical}}},
        {"e_EstiloIcono", {{"EstiloClasico", EstiloClasico}, {"EstiloBalloon", EstiloBalloon}}},
    };
    return enums;
}

Status Invoke(C_Tooltip& t, DispId dispid, MemberKind kind, std::span<const Variant> args, Variant& result,
              const Separadores& sep) {
    // Cleared before anything can fail, so setters, Terminar and rejected calls leave Empty
    // instead of an earlier value.
    result = Empty{};
    const MemberInfo* member = nullptr;
    // The args[0] reads below have no size check of their own; they rely on a wrong argument count
    // being turned away here.
    XG_TRY(ResolveCall(TooltipMembers(), dispid, kind, args.size(), member));
    const bool get = kind == MemberKind::PropertyGet;

    // Setters and getters of one shape: a 32-bit number or a text.
    const auto number = [&](std::int32_t current, Status (C_Tooltip::*set)(std::int32_t), bool colour) -> Status {
        if (get) {
            result = current;
            return {};
        }
        std::int32_t value = 0;
        // A value that does not convert returns here, before the setter runs, so the stored
        // setting and a live tip stay as they were.
        XG_TRY(colour ? ToColour(args[0], value, sep) : ToInt32(args[0], value, sep));
        return (t.*set)(value);
    };
    // The type of the set parameter picks the setter out of the overloaded names, as
    // &C_Tooltip::Titulo alone could also mean the getter.
    const auto text = [&](const std::string& current, Status (C_Tooltip::*set)(std::string_view)) -> Status {
        if (get) {
            result = current;
            return {};
        }
        std::string value;
        XG_TRY(ToText(args[0], value, sep));
        return (t.*set)(value);
    };

    switch (dispid) {
    case id::Iniciar: {
        std::int32_t h = 0;
        XG_TRY(ToInt32(args[0], h, sep));
        Boolean r = kFalse;
        const Status s = t.Iniciar(h, r);
        // Copied before the status is returned, so result holds False even when Iniciar fails; it
        // stays Empty only if the handle did not convert.
        result = r;
        return s;
    }
    case id::Terminar:
        t.Terminar();
        return {};
    case id::Icono:
        return number(t.Icono(), &C_Tooltip::Icono, false);
    case id::ColorFuente:
        return number(t.ColorFuente(), &C_Tooltip::ColorFuente, true);
    case id::Titulo:
        return text(t.Titulo(), &C_Tooltip::Titulo);
    case id::ColorFondo:
        return number(t.ColorFondo(), &C_Tooltip::ColorFondo, true);
    case id::Texto:
        return text(t.Texto(), &C_Tooltip::Texto);
    case id::Duracion:
        // Duracion and Estilo are only stored; a tip already open keeps its delay and style until
        // the next Iniciar.
        return number(t.Duracion(), &C_Tooltip::Duracion, false);
    case id::Estilo:
        return number(t.Estilo(), &C_Tooltip::Estilo, false);
    default:
        return Status(ErrorCode::MiembroDesconocido);
    }
}

}  // namespace xelt
