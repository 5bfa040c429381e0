// The chart's data: one CColumnas record per column, and Col_Columnas, the
// ordered list of them, first added first.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../host/export.h"
#include "../host/status.h"
#include "../host/types.h"
#include "../host/variant.h"

namespace xelt {

// One column. Plain values: writing one stores it and does nothing else.
// X1, Y1, X2, Y2 are rewritten by every column pass and describe the picture
// last drawn; a record not yet drawn has (0, 0)-(0, 0).
struct CColumnas {
    std::string Nombre;
    Single Valor = 0;
    Single X1 = 0;  // left edge of the slot
    Single X2 = 0;  // right edge of the slot
    Single Y1 = 0;  // top of the bar, or the line-chart point
    Single Y2 = 0;  // the horizontal axis at the last drawing
    Colour Color_Fondo1 = 0;
    Colour Color_Fondo2 = 0;
};

// The ordered list of columns. Records live in the list itself and keep
// their address while records are added, so a reference obtained from Add,
// Item or a walk stays valid, and every holder sees every change, until the
// record is removed or the list is destroyed.
//
// Keys (the control never uses them):
// - a key compares without regard to ASCII case;
// - Add with a key already in use fails with the duplicate-key error and adds
//   nothing;
// - Item and Remove take a 1-based position (any number, rounded half to
//   even) or a key (a string); a position outside 1..Count is the
//   subscript-out-of-range error, an unknown key the invalid-call error, and
//   any other variant the type-mismatch error.
// - Remove invalidates references to the records after the removed one.
class XELT_CORE_API Col_Columnas {
public:
    using iterator = std::deque<CColumnas>::iterator;
    using const_iterator = std::deque<CColumnas>::const_iterator;

    // Appends a record with these Nombre and Valor, under sKey when it is not
    // empty; `out` is the new record.
    Status Add(std::string_view Nombre, Single Valor, std::string_view sKey, CColumnas*& out);

    Status Item(const Variant& vntIndexKey, CColumnas*& out);
    std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }
    Status Remove(const Variant& vntIndexKey);

    // The walk, in order of addition.
    iterator begin() { return records_.begin(); }
    iterator end() { return records_.end(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

private:
    Status Position(const Variant& vntIndexKey, std::size_t& index) const;

    std::deque<CColumnas> records_;
    // Only keyed records appear here, with their current 0-based position.
    std::vector<std::pair<std::string, std::size_t>> keys_;
};

}  // namespace xelt
