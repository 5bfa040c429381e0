// The property store the host hands over when it saves or loads a window:
// named, typed values.
#pragma once

#include <string_view>

#include "export.h"
#include "status.h"
#include "variant.h"

namespace xelt {

class XELT_CORE_API PropertyStore {
public:
    virtual ~PropertyStore() = default;

    // The stored value under `key`, or `def` when the key is absent.
    virtual Status ReadProperty(std::string_view key, const Variant& def, Variant& out) = 0;
    virtual Status WriteProperty(std::string_view key, const Variant& value) = 0;
};

}  // namespace xelt
