// Late-bound calls through the automation interfaces of XeltGraf and
// C_Tooltip: names of any bytes looked up, dispatch ids and member kinds
// known or random, and argument lists of random variants, interleaved with
// pointer events. Every call must come back as a status; one that succeeds
// reached a real member, one that names no member is the unknown-member
// error, and no tip window outlives its tooltip.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chart/automation.h"
#include "chart/xeltgraf.h"
#include "fuzz/fuzz_support.h"
#include "host/automation.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_tooltips.h"
#include "tooltip/automation.h"

namespace xelt::fuzz {
namespace {

// A name as a client might spell one: a member's own, its case changed or
// cut short, or any bytes.
std::string PickName(FuzzedDataProvider& in, std::span<const MemberInfo> members) {
    if (in.ConsumeBool()) return PickText(in, 32);
    std::string name = members[in.ConsumeIntegralInRange<std::size_t>(0, members.size() - 1)].name;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: break;
    case 1:
        for (char& c : name)
            if (c >= 'a' && c <= 'z' && in.ConsumeBool()) c = static_cast<char>(c - 'a' + 'A');
        break;
    case 2: name.resize(in.ConsumeIntegralInRange<std::size_t>(0, name.size())); break;
    default: name += PickText(in, 4); break;
    }
    return name;
}

DispId PickDispId(FuzzedDataProvider& in, std::span<const MemberInfo> members) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        DispId id = 0;
        const Status s = DispIdOfName(members, PickName(in, members), id);
        CheckStatus(s);
        if (s.ok()) XELT_FUZZ_CHECK(FindMember(members, id, MemberKind::PropertyGet) != nullptr ||
                                    FindMember(members, id, MemberKind::PropertyLet) != nullptr ||
                                    FindMember(members, id, MemberKind::PropertySet) != nullptr ||
                                    FindMember(members, id, MemberKind::Method) != nullptr);
        else
            XELT_FUZZ_CHECK(s.code() == ErrorCode::MiembroDesconocido);
        return id;
    }
    case 1: return members[in.ConsumeIntegralInRange<std::size_t>(0, members.size() - 1)].dispid;
    default: return in.ConsumeIntegral<DispId>();
    }
}

MemberKind PickKind(FuzzedDataProvider& in) {
    // Mostly the four kinds; now and then a value no member has.
    if (in.ConsumeIntegralInRange(0, 15) == 0) return static_cast<MemberKind>(in.ConsumeIntegral<std::uint8_t>());
    return static_cast<MemberKind>(in.ConsumeIntegralInRange(0, 3));
}

template <class Target>
void Call(FuzzedDataProvider& in, Target& target, std::span<const MemberInfo> members) {
    const DispId id = PickDispId(in, members);
    const MemberKind kind = PickKind(in);
    std::vector<Variant> args(in.ConsumeIntegralInRange<std::size_t>(0, 5));
    for (Variant& a : args) a = PickVariant(in);
    Separadores sep;
    if (in.ConsumeBool()) {
        sep.decimal = in.ConsumeBool() ? "," : PickText(in, 3);
        sep.grupo = in.ConsumeBool() ? "." : PickText(in, 3);
    }

    Variant result = std::int32_t{12345};  // must be overwritten
    const Status s = Invoke(target, id, kind, args, result, sep);
    CheckStatus(s);
    const MemberInfo* member = FindMember(members, id, kind);
    if (member == nullptr) XELT_FUZZ_CHECK(s.code() == ErrorCode::MiembroDesconocido);
    if (s.ok()) {
        XELT_FUZZ_CHECK(member != nullptr);
        if (kind == MemberKind::PropertyGet || member->result != VarType::Empty)
            XELT_FUZZ_CHECK(!std::holds_alternative<Empty>(result));
        else
            XELT_FUZZ_CHECK(std::holds_alternative<Empty>(result));
    }
}

// Tip windows live only as their tooltip's own.
void CheckTipWindows(const test::RecordingTooltips& tips, const XeltGraf& chart, const C_Tooltip& tooltip) {
    std::set<HWND32> own;
    if (chart.Estado().Tooltip && chart.Estado().Tooltip->VentanaTooltip() != 0)
        own.insert(chart.Estado().Tooltip->VentanaTooltip());
    if (tooltip.VentanaTooltip() != 0) own.insert(tooltip.VentanaTooltip());
    XELT_FUZZ_CHECK(tips.live == own);
    XELT_FUZZ_CHECK(tips.destroyedUnknown == 0);
}

}  // namespace
}  // namespace xelt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xelt;
    using namespace xelt::fuzz;
    FuzzedDataProvider in(data, size);

    test::RecordingCanvas canvas;
    test::FakeContainer container;
    test::RecordingTooltips tips;
    tips.failCreate = in.ConsumeIntegralInRange(0, 7) == 0;
    if (in.ConsumeBool()) {
        container.separators.decimal = PickText(in, 3);
        container.separators.grupo = PickText(in, 3);
    }
    {
        XeltGraf chart(canvas, container, tips);
        C_Tooltip tooltip(tips, container);
        CheckStatus(chart.Initialize());
        for (int step = 0; step < 256 && in.remaining_bytes() > 0; ++step) {
            switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
                CheckStatus(chart.MouseMove(0, 0, PickSingle(in), PickSingle(in)));
                break;
            case 1:
                CheckStatus(chart.MouseDown(in.ConsumeIntegral<std::int16_t>(), 0, 0, 0));
                break;
            case 2:
                CheckStatus(chart.MNU_Tipo_Click(in.ConsumeIntegral<std::int16_t>()));
                break;
            case 3:
            case 4:
                Call(in, tooltip, TooltipMembers());
                break;
            default:
                Call(in, chart, XeltGrafMembers());
                break;
            }
            canvas.ClearLog();
            tips.Clear();
            container.popups.clear();
            container.notified.clear();
            CheckTipWindows(tips, chart, tooltip);
        }
    }
    XELT_FUZZ_CHECK(tips.live.empty());
    return 0;
}
