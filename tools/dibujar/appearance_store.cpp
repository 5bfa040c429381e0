// The command line's values over the base store, key by key.
#include "tools/dibujar/appearance_store.h"

#include <memory>
#include <optional>

namespace xelt::tools {

namespace {

// The switches and colours the command line gives, by their property.
std::optional<Variant> Override(const Appearance& look, std::string_view key) {
    // Each row points at the optional member of `look` that holds its property; one left unset
    // falls through to nullopt, which sends the caller on to the base store.
    for (const qt::detail::LookRow& row : qt::detail::LookRows()) {
        if (key != row.property) continue;
        if (row.kind == qt::detail::LookKind::Switch && look.*row.flag) return Variant(ToBoolean(*(look.*row.flag)));
        if (row.kind == qt::detail::LookKind::Colour && look.*row.colour) return Variant(*(look.*row.colour));
    }
    return std::nullopt;
}

}  // namespace

Status AppearanceStore::ReadProperty(std::string_view key, const Variant& def, Variant& out) {
    if (auto v = Override(look_, key)) {
        out = std::move(*v);
        return {};
    }
    // Starting from `def` gives the font merge below something to work on when there is no base.
    Variant stored = def;
    if (base_) XG_TRY(base_->ReadProperty(key, def, stored));
    if (key == "Font" && (look_.fontName || look_.fontSize)) {
        FontRef font;
        XG_TRY(ToFont(stored, font));
        // Changed on a copy, because the base or the caller's default may still hold the original.
        // With only a size of 12 given, a stored 8-point font keeps its name and becomes 12.
        auto changed = std::make_shared<FontObject>(*font);
        if (look_.fontName) changed->Name = look_.fontName->toStdString();
        if (look_.fontSize) changed->Size = *look_.fontSize;
        stored = FontRef(std::move(changed));
    }
    out = std::move(stored);
    return {};
}

// The look is not consulted here: a key set on the command line is written to the base, yet still
// reads back as the option's value.
Status AppearanceStore::WriteProperty(std::string_view key, const Variant& value) {
    if (!base_) return Status(ErrorCode::ErrorDeArchivo);
    return base_->WriteProperty(key, value);
}

}  // namespace xelt::tools
