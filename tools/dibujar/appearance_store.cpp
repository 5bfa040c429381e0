// The command line's values over the base store, key by key.
#include "tools/dibujar/appearance_store.h"

#include <memory>
#include <optional>

namespace xelt::tools {

namespace {

std::optional<Variant> Override(const Appearance& look, std::string_view key) {
    const auto colour = [](const std::optional<Colour>& c) -> std::optional<Variant> {
        if (c) return Variant(*c);
        return std::nullopt;
    };
    const auto boolean = [](const std::optional<bool>& b) -> std::optional<Variant> {
        if (b) return Variant(ToBoolean(*b));
        return std::nullopt;
    };
    if (key == "Color_Fondo") return colour(look.background);
    if (key == "Color_Texto") return colour(look.text);
    if (key == "Color_Barra1") return colour(look.bar1);
    if (key == "Color_Barra2") return colour(look.bar2);
    if (key == "Color_Media") return colour(look.averageColour);
    if (key == "Gráfico_Barras") return boolean(look.bars);
    if (key == "Mostrar_Media") return boolean(look.average);
    return std::nullopt;
}

}  // namespace

Status AppearanceStore::ReadProperty(std::string_view key, const Variant& def, Variant& out) {
    if (auto v = Override(look_, key)) {
        out = std::move(*v);
        return {};
    }
    Variant stored = def;
    if (base_) XG_TRY(base_->ReadProperty(key, def, stored));
    if (key == "Font" && (look_.fontName || look_.fontSize)) {
        FontRef font;
        XG_TRY(ToFont(stored, font));
        auto changed = std::make_shared<FontObject>(*font);
        if (look_.fontName) changed->Name = look_.fontName->toStdString();
        if (look_.fontSize) changed->Size = *look_.fontSize;
        stored = FontRef(std::move(changed));
    }
    out = std::move(stored);
    return {};
}

Status AppearanceStore::WriteProperty(std::string_view key, const Variant& value) {
    if (!base_) return Status(ErrorCode::ErrorDeArchivo);
    return base_->WriteProperty(key, value);
}

}  // namespace xelt::tools
