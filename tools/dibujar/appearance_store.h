// A property store that lays the command line's look over another store (a
// property file) or over nothing, so that the control reads both through its
// own ReadProperties and the options win.
#pragma once

#include <string_view>

#include "host/property_store.h"
#include "tools/dibujar/drawing.h"

namespace xelt::tools {

class AppearanceStore final : public PropertyStore {
public:
    // `base` may be null: then every key not given on the command line reads
    // as absent. Writes go to `base`; without one they fail with the file
    // error.
    AppearanceStore(PropertyStore* base, const Appearance& look) : base_(base), look_(look) {}

    // "Font" comes back as a new font object: the base's (or the default)
    // with the name and size of the command line, when given.
    Status ReadProperty(std::string_view key, const Variant& def, Variant& out) override;
    Status WriteProperty(std::string_view key, const Variant& value) override;

private:
    PropertyStore* base_;
    Appearance look_;
};

}  // namespace xelt::tools
