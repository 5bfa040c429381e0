// Type information and late binding shared by the public interfaces: the
// descriptor of a member (name, kind, dispatch id, parameters, category),
// the lookup of a name as automation clients spell it, and the checks every
// late-bound call makes before it reaches a member.
//
// A property panel walks the descriptors in slot order; a scripting host
// turns a name into a dispatch id with DispIdOfName and then invokes the
// interface's own Invoke (chart/automation.h, tooltip/automation.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export.h"
#include "numbers.h"
#include "status.h"
#include "types.h"
#include "variant.h"

namespace xelt {

using DispId = std::int32_t;

enum class MemberKind : std::uint8_t {
    PropertyGet,
    PropertyLet,  // by value
    PropertySet,  // by reference (object properties)
    Method,
};

// Declared types of parameters and results. Colour is a Long for the caller
// but tells a panel to offer a colour. (GCC's -Wshadow takes the scoped
// enumerators Single and Colour for the types of those names, which they
// cannot hide; a user's build stays quiet.)
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
enum class VarType : std::uint8_t { Empty, Boolean, Integer, Long, Single, Double, String, Font, Colour };
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif

struct ParamInfo {
    std::string name;
    VarType type = VarType::Empty;
    std::string enumeration{};  // the enumeration a Long takes its values from, or ""
    bool byRef = false;
    bool optional = false;
    Variant defaultValue{};     // what an omitted optional argument stands for
};

struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::Method;
    DispId dispid = 0;
    // A property's let or set has one parameter, the new value; a get none.
    std::vector<ParamInfo> params{};
    VarType result = VarType::Empty;  // Empty for no result
    std::string resultEnumeration{};
    std::string category{};           // "" when the interface has none
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int32_t>> members;
};

// Names compare as automation clients expect: case-insensitively, folding
// ASCII letters and the UTF-8 encoded Latin-1 letters (so "TÍTULO" equals
// "Título" and "GRÁFICO_BARRAS" equals "Gráfico_Barras"). Accents are not
// dropped: "Titulo" is another name than "Título".
XELT_CORE_API bool NamesEqual(std::string_view a, std::string_view b);

// The dispatch id of the first member with that name; the unknown-member
// error when there is none.
XELT_CORE_API Status DispIdOfName(std::span<const MemberInfo> members, std::string_view name, DispId& out);

// The member with that dispatch id and kind, nullptr when there is none.
XELT_CORE_API const MemberInfo* FindMember(std::span<const MemberInfo> members, DispId dispid, MemberKind kind);

// Finds the member for a call and checks the argument count: the
// unknown-member error for an unknown dispatch id or a kind the id does not
// have, the wrong-number-of-arguments error for more arguments than
// parameters or fewer than the required ones. Arguments come in parameter
// order; an omitted optional argument is one beyond the end of the list.
XELT_CORE_API Status ResolveCall(std::span<const MemberInfo> members, DispId dispid, MemberKind kind,
                                 std::size_t argc, const MemberInfo*& out);

// Argument i, or the parameter's default when it was omitted. Only valid
// after ResolveCall accepted the count.
XELT_CORE_API const Variant& ArgumentOrDefault(const MemberInfo& member, std::span<const Variant> args, std::size_t i);

// A colour argument: any value that converts to a 32-bit integer, and also a
// number from 0x80000000 to 0xFFFFFFFF, taken as its bits, since hosts that
// have no signed 32-bit type write system colours that way.
XELT_CORE_API Status ToColour(const Variant& v, Colour& out, const Separadores& sep = {});

}  // namespace xelt
