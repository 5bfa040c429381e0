// Col_Columnas: the ordered list of columns and its optional keys.
#include "chart/columns.h"

#include <algorithm>
#include <cctype>

#include "host/arith.h"

namespace xelt {
namespace {

// Records sit in a deque and string keys in a separate vector of key and position pairs, so a
// change to one has to be mirrored in the other. Add appends to both when it is given a key, and
// Position turns a key or a number into a deque index for Item and Remove. Key lookups are linear
// scans.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

Status Col_Columnas::Add(std::string_view Nombre, Single Valor, std::string_view sKey, CColumnas*& out) {
    if (!sKey.empty()) {
        for (const auto& [key, index] : keys_)
            if (SameKey(key, sKey)) return Status(ErrorCode::ClaveRepetida);
        // Taken before the append, so size() is the index the new record is about to get.
        keys_.emplace_back(std::string(sKey), records_.size());
    }
    CColumnas& record = records_.emplace_back();
    record.Nombre = Nombre;
    record.Valor = Valor;
    out = &record;
    return {};
}

Status Col_Columnas::Position(const Variant& vntIndexKey, std::size_t& index) const {
    if (const auto* key = std::get_if<std::string>(&vntIndexKey)) {
        for (const auto& [k, i] : keys_)
            if (SameKey(k, *key)) {
                index = i;
                return {};
            }
        return Status(ErrorCode::LlamadaNoValida);
    }
    if (std::holds_alternative<FontRef>(vntIndexKey) || std::holds_alternative<Empty>(vntIndexKey))
        return Status(ErrorCode::TiposNoCoinciden);
    double d = 0;
    XG_TRY(ToDouble(vntIndexKey, d));
    std::int32_t position = 0;
    // 2.5 rounds to position 2, which becomes index 1.
    XG_TRY(ToInt32(d, position));
    if (position < 1 || position > Count()) return Status(ErrorCode::FueraDeIntervalo);
    index = static_cast<std::size_t>(position - 1);
    return {};
}

Status Col_Columnas::Item(const Variant& vntIndexKey, CColumnas*& out) {
    std::size_t index = 0;
    XG_TRY(Position(vntIndexKey, index));
    out = &records_[index];
    return {};
}

Status Col_Columnas::Remove(const Variant& vntIndexKey) {
    std::size_t index = 0;
    XG_TRY(Position(vntIndexKey, index));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    // The removed record's own pair must go before the shift. With keys at 1 and 2, removing 1
    // turns 2 into 1; shifting first would make the erase drop both.
    std::erase_if(keys_, [index](const auto& entry) { return entry.second == index; });
    for (auto& entry : keys_)
        if (entry.second > index) --entry.second;
    return {};
}

}  // namespace xelt
