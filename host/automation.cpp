// Name folding, member lookup and the argument checks of late-bound calls.
#include "host/automation.h"

#include <cstdint>

#include "host/arith.h"

namespace xelt {
namespace {

// UTF-8 Latin-1 capitals U+00C0..U+00DE are 0xC3 0x80..0x9E; their small
// letters sit 0x20 higher in the second byte. U+00D7 (the multiplication
// sign) has no case. 0xC3 is always a lead byte, so a byte scan is enough.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const unsigned char next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

std::size_t RequiredParams(const MemberInfo& m) {
    std::size_t n = 0;
    for (const ParamInfo& p : m.params)
        if (!p.optional) ++n;
    return n;
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) { return a.size() == b.size() && Fold(a) == Fold(b); }

Status DispIdOfName(std::span<const MemberInfo> members, std::string_view name, DispId& out) {
    for (const MemberInfo& m : members) {
        if (NamesEqual(m.name, name)) {
            out = m.dispid;
            return {};
        }
    }
    return Status(ErrorCode::MiembroDesconocido);
}

const MemberInfo* FindMember(std::span<const MemberInfo> members, DispId dispid, MemberKind kind) {
    for (const MemberInfo& m : members)
        if (m.dispid == dispid && m.kind == kind) return &m;
    return nullptr;
}

Status ResolveCall(std::span<const MemberInfo> members, DispId dispid, MemberKind kind, std::size_t argc,
                   const MemberInfo*& out) {
    const MemberInfo* m = FindMember(members, dispid, kind);
    if (m == nullptr) return Status(ErrorCode::MiembroDesconocido);
    if (argc > m->params.size() || argc < RequiredParams(*m)) return Status(ErrorCode::NumeroDeArgumentos);
    out = m;
    return {};
}

const Variant& ArgumentOrDefault(const MemberInfo& member, std::span<const Variant> args, std::size_t i) {
    return i < args.size() ? args[i] : member.params[i].defaultValue;
}

Status ToColour(const Variant& v, Colour& out, const Separadores& sep) {
    const Status direct = ToInt32(v, out, sep);
    if (direct.code() != ErrorCode::Desbordamiento) return direct;
    double d = 0;
    XG_TRY(ToDouble(v, d, sep));
    // The unsigned 32-bit range, as bits; rounding as for any integer.
    if (d >= 2147483647.5 && d < 4294967295.5) return ToInt32(d - 4294967296.0, out);
    return direct;
}

}  // namespace xelt
