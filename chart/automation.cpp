// _XeltGraf's type information and the late-bound dispatcher over it.
#include "chart/automation.h"

#include <string>
#include <utility>
#include <vector>

namespace xelt {
namespace {

namespace id = dispid_xeltgraf;

// The category shared by the properties other than Font; methods are added without one.
constexpr const char* kApariencia = "Apariencia";

// Adds two entries under one name and dispatch id, the getter first, so that a lookup has to go by
// id and kind together. The setter is a PropertyLet taking its value by value unless the caller
// asks for a PropertySet, whose parameter is marked by reference.
void AddProperty(std::vector<MemberInfo>& out, const char* name, DispId dispid, VarType type, const char* category,
                 MemberKind setter = MemberKind::PropertyLet) {
    out.push_back({.name = name, .kind = MemberKind::PropertyGet, .dispid = dispid, .result = type,
                   .category = category});
    out.push_back({.name = name, .kind = setter, .dispid = dispid,
                   .params = {{.name = "Valor", .type = type, .byRef = setter == MemberKind::PropertySet}},
                   .category = category});
}

// One entry per method, with the parameters in the order in which Invoke indexes its arguments.
void AddMethod(std::vector<MemberInfo>& out, const char* name, DispId dispid, std::vector<ParamInfo> params = {}) {
    out.push_back({.name = name, .kind = MemberKind::Method, .dispid = dispid, .params = std::move(params)});
}

// The order of these calls is the slot order and must stay as it is; it does not follow the
// dispatch ids. Each property takes two entries and each method one, so Introducir comes
// thirteenth, after the twelve entries of the first six properties.
std::vector<MemberInfo> MakeMembers() {
    std::vector<MemberInfo> m;
    AddProperty(m, "Font", id::Font, VarType::Font, "Fuente", MemberKind::PropertySet);
    AddProperty(m, "Título", id::Título, VarType::String, kApariencia);
    AddProperty(m, "Mostrar_Leyenda", id::Mostrar_Leyenda, VarType::Boolean, kApariencia);
    AddProperty(m, "Color_Fondo", id::Color_Fondo, VarType::Colour, kApariencia);
    AddProperty(m, "Color_Barra1", id::Color_Barra1, VarType::Colour, kApariencia);
    AddProperty(m, "Color_Barra2", id::Color_Barra2, VarType::Colour, kApariencia);
    // The -1 defaults are live data: Invoke fetches them through ArgumentOrDefault when a call
    // leaves the colours off. The positions matter too, as Invoke asks for them by index 2 and 3.
    AddMethod(m, "Introducir", id::Introducir,
              {{.name = "Título", .type = VarType::String, .byRef = true},
               {.name = "Valor", .type = VarType::Single, .byRef = true},
               {.name = "Color_Fondo1", .type = VarType::Colour, .byRef = true, .optional = true,
                .defaultValue = std::int32_t{-1}},
               {.name = "Color_Fondo2", .type = VarType::Colour, .byRef = true, .optional = true,
                .defaultValue = std::int32_t{-1}}});
    AddMethod(m, "Limpiar", id::Limpiar);
    AddMethod(m, "Dibujar", id::Dibujar);
    AddMethod(m, "Dibujar_Columnas", id::Dibujar_Columnas);
    AddProperty(m, "Gráfico_Barras", id::Gráfico_Barras, VarType::Boolean, kApariencia);
    AddProperty(m, "Color_Texto", id::Color_Texto, VarType::Colour, kApariencia);
    AddProperty(m, "Mostrar_Media", id::Mostrar_Media, VarType::Boolean, kApariencia);
    AddProperty(m, "Color_Media", id::Color_Media, VarType::Colour, kApariencia);
    return m;
}

using BooleanGetter = Boolean (XeltGraf::*)() const;
using BooleanSetter = Status (XeltGraf::*)(Boolean);
using ColourGetter = Colour (XeltGraf::*)() const;
using ColourSetter = Status (XeltGraf::*)(Colour);

// Getter and setter are overloads of one name on XeltGraf, and the types of the two pointer
// parameters pick the right one at each call. A kind other than PropertyGet is taken as the setter
// and reads args[0], so the argument count must have been checked before.
Status BooleanProperty(XeltGraf& x, MemberKind kind, std::span<const Variant> args, Variant& result,
                       BooleanGetter get, BooleanSetter set, const Separadores& sep) {
    if (kind == MemberKind::PropertyGet) {
        result = (x.*get)();
        return {};
    }
    Boolean value;
    // Conversion comes before the setter, so a value that does not convert leaves the control as
    // it was.
    XG_TRY(ToBoolean(args[0], value, sep));
    return (x.*set)(value);
}

// The same scheme as BooleanProperty, with the value converted to a colour.
Status ColourProperty(XeltGraf& x, MemberKind kind, std::span<const Variant> args, Variant& result, ColourGetter get,
                      ColourSetter set, const Separadores& sep) {
    if (kind == MemberKind::PropertyGet) {
        result = (x.*get)();
        return {};
    }
    Colour value = 0;
    XG_TRY(ToColour(args[0], value, sep));
    return (x.*set)(value);
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the span, and the entry
// pointers Invoke takes from it, stay valid.
std::span<const MemberInfo> XeltGrafMembers() {
    static const std::vector<MemberInfo> members = MakeMembers();
    return members;
}

// Resolves the member in the table, then converts the arguments and calls it by a switch on the
// id. The result must not be one of the arguments, since it is emptied before they are read.
Status Invoke(XeltGraf& x, DispId dispid, MemberKind kind, std::span<const Variant> args, Variant& result,
              const Separadores& sep) {
    result = Empty{};
    const MemberInfo* member = nullptr;
    // This has to come before the switch: it checks the number of arguments, which lets the cases
    // index args directly, and sets the entry that Introducir dereferences.
    XG_TRY(ResolveCall(XeltGrafMembers(), dispid, kind, args.size(), member));
    // The kind has already been matched to the member, so in a property's case anything but a get
    // is its setter.
    const bool get = kind == MemberKind::PropertyGet;

    switch (dispid) {
    case id::Font: {
        if (get) {
            result = x.Font();
            return {};
        }
        FontRef font;
        XG_TRY(ToFont(args[0], font));
        return x.Font(std::move(font));
    }
    case id::Título: {
        if (get) {
            result = x.Título();
            return {};
        }
        std::string text;
        XG_TRY(ToText(args[0], text, sep));
        return x.Título(text);
    }
    case id::Mostrar_Leyenda:
        return BooleanProperty(x, kind, args, result, &XeltGraf::Mostrar_Leyenda, &XeltGraf::Mostrar_Leyenda, sep);
    case id::Color_Fondo:
        return ColourProperty(x, kind, args, result, &XeltGraf::Color_Fondo, &XeltGraf::Color_Fondo, sep);
    case id::Color_Barra1:
        return ColourProperty(x, kind, args, result, &XeltGraf::Color_Barra1, &XeltGraf::Color_Barra1, sep);
    case id::Color_Barra2:
        return ColourProperty(x, kind, args, result, &XeltGraf::Color_Barra2, &XeltGraf::Color_Barra2, sep);
    // Arguments convert from left to right, so the first that fails decides the error, and no
    // column is added. With two arguments, indexes 2 and 3 come from the table's defaults and both
    // colours arrive as -1.
    case id::Introducir: {
        std::string nombre;
        Single valor = 0;
        Colour c1 = -1, c2 = -1;
        XG_TRY(ToText(args[0], nombre, sep));
        XG_TRY(ToSingle(args[1], valor, sep));
        XG_TRY(ToColour(ArgumentOrDefault(*member, args, 2), c1, sep));
        XG_TRY(ToColour(ArgumentOrDefault(*member, args, 3), c2, sep));
        return x.Introducir(nombre, valor, c1, c2);
    }
    case id::Limpiar:
        return x.Limpiar();
    case id::Dibujar:
        return x.Dibujar();
    case id::Dibujar_Columnas:
        return x.Dibujar_Columnas();
    case id::Gráfico_Barras:
        return BooleanProperty(x, kind, args, result, &XeltGraf::Gráfico_Barras, &XeltGraf::Gráfico_Barras, sep);
    case id::Color_Texto:
        return ColourProperty(x, kind, args, result, &XeltGraf::Color_Texto, &XeltGraf::Color_Texto, sep);
    case id::Mostrar_Media:
        return BooleanProperty(x, kind, args, result, &XeltGraf::Mostrar_Media, &XeltGraf::Mostrar_Media, sep);
    case id::Color_Media:
        return ColourProperty(x, kind, args, result, &XeltGraf::Color_Media, &XeltGraf::Color_Media, sep);
    // Also reached by an id that is in the table but has no case here, so a new member needs both.
    default:
        return Status(ErrorCode::MiembroDesconocido);
    }
}

}  // namespace xelt
