// The font object: plain attributes shared by reference. The canvas owns a
// live one whose attributes are the font of later text; the control's `Font`
// property holds a reference that may be that same object or another one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "types.h"

namespace xelt {

struct FontObject {
    std::string Name = "MS Sans Serif";
    Single Size = 8.25f;  // points
    bool Bold = false;
    bool Italic = false;
    bool Strikethrough = false;
    bool Underline = false;
    std::int16_t Weight = 400;
    std::int16_t Charset = 0;

    friend bool operator==(const FontObject&, const FontObject&) = default;
};

// Font objects are shared: whoever holds the reference sees every change.
using FontRef = std::shared_ptr<FontObject>;

}  // namespace xelt
