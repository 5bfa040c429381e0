// TextShaper. Sections: the face (its tables and character map); the sized
// font (advances, buffer); which texts qualify; shaping; the check against
// Qt; the per-thread caches.
#include "qt/detail/text_shaper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QString>

#include <hb-ot.h>
#include <hb.h>

namespace xelt::qt {

// ---- The face: what every size of one font file shares ----

namespace detail {

struct Face {
    QRawFont raw;  // the tables are read through it
    hb_face_t* face = nullptr;
    hb_shape_plan_t* latin = nullptr;   // left to right, Latin script
    hb_shape_plan_t* common = nullptr;  // left to right, Common script (digits, punctuation)
    bool shapeable = false;
    // The font's own glyph of each character, 0 for none: the Latin blocks
    // in a table, others in a map. Unknown entries are kUnknown.
    static constexpr quint32 kUnknown = UINT32_MAX;
    std::array<quint32, 0x250> latinGlyphs;
    std::unordered_map<char16_t, quint32> otherGlyphs;
    // Per plan (0 Latin, 1 Common): the glyphs at which some lookup of the
    // plan other than a plain pair adjustment could start. A text of other
    // glyphs shapes as their advances plus one adjustment per adjacent pair.
    // Null when the font's layout is not one this reasoning covers.
    std::array<hb_set_t*, 2> notPairwise{};
    std::array<std::vector<std::uint8_t>, 2> pairwise;  // per glyph: 0 unknown, 1 pairwise, 2 not

    explicit Face(const QRawFont& font);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    quint32 Glyph(char16_t c);
    bool Pairwise(int plan, quint32 glyph);
};

namespace {

hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* data) {
    const auto* face = static_cast<const Face*>(data);
    char name[5];
    hb_tag_to_string(tag, name);
    name[4] = '\0';
    auto* table = new QByteArray(face->raw.fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()), HB_MEMORY_MODE_READONLY, table,
                          [](void* t) { delete static_cast<QByteArray*>(t); });
}

bool HasTable(hb_face_t* face, const char* tag) {
    hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

hb_shape_plan_t* Plan(hb_face_t* face, hb_script_t script) {
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = HB_DIRECTION_LTR;
    props.script = script;
    return hb_shape_plan_create_cached(face, &props, nullptr, 0, nullptr);
}

// The bytes of a table, bounds-checked.
struct Table {
    hb_blob_t* blob = nullptr;
    const unsigned char* data = nullptr;
    unsigned size = 0;
    explicit Table(hb_face_t* face, const char* tag) : blob(hb_face_reference_table(face, hb_tag_from_string(tag, 4))) {
        data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &size));
    }
    ~Table() { hb_blob_destroy(blob); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    bool U16(unsigned at, unsigned& out) const {
        if (data == nullptr || at + 2 > size || at + 2 < at) return false;
        out = static_cast<unsigned>(data[at]) << 8 | data[at + 1];
        return true;
    }
};

// Adds the glyphs of the coverage table at `at` to `set`.
bool AddCoverage(const Table& t, unsigned at, hb_set_t* set) {
    unsigned format = 0, count = 0;
    if (!t.U16(at, format) || !t.U16(at + 2, count)) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (format == 1) {
            unsigned g = 0;
            if (!t.U16(at + 4 + 2 * i, g)) return false;
            hb_set_add(set, g);
        } else if (format == 2) {
            unsigned first = 0, last = 0;
            if (!t.U16(at + 4 + 6 * i, first) || !t.U16(at + 6 + 6 * i, last)) return false;
            if (first <= last) hb_set_add_range(set, first, last);
        } else {
            return false;
        }
    }
    return true;
}

// How one GPOS lookup can act on glyphs that are no marks. `pairwise`: it
// only adjusts the first glyph of a pair of neighbours (pair adjustment,
// skipping nothing but marks, no value for the second glyph, which would
// make it skip the next pair). Else `starts` gets every glyph it could act
// at: a mark attachment's marks, or all it names. False: unreadable.
bool ClassifyPositioning(hb_face_t* face, const Table& gpos, unsigned index, bool& pairwise, hb_set_t* starts) {
    unsigned lookups = 0, count = 0, offset = 0, type = 0, flag = 0, subtables = 0;
    if (!gpos.U16(8, lookups) || !gpos.U16(lookups, count) || index >= count ||
        !gpos.U16(lookups + 2 + 2 * index, offset))
        return false;
    const unsigned lookup = lookups + offset;
    if (!gpos.U16(lookup, type) || !gpos.U16(lookup + 2, flag) || !gpos.U16(lookup + 4, subtables)) return false;
    bool pairs = (flag & 0x0006) == 0;  // neither base glyphs nor ligatures skipped
    bool marks = true;
    for (unsigned s = 0; s < subtables; ++s) {
        unsigned sub = 0, t = type;
        if (!gpos.U16(lookup + 6 + 2 * s, sub)) return false;
        sub += lookup;
        if (type == 9) {  // an extension: the real subtable is further on
            unsigned hi = 0, lo = 0;
            if (!gpos.U16(sub + 2, t) || !gpos.U16(sub + 4, hi) || !gpos.U16(sub + 6, lo)) return false;
            sub += hi << 16 | lo;
        }
        unsigned second = 0;
        if (t != 2 || !gpos.U16(sub + 6, second) || second != 0) pairs = false;
        if (t >= 4 && t <= 6) {
            unsigned markCoverage = 0;
            if (!gpos.U16(sub + 2, markCoverage) || !AddCoverage(gpos, sub + markCoverage, starts)) return false;
        } else {
            marks = false;
        }
    }
    pairwise = pairs;
    if (pairs || marks) return true;
    hb_set_t* input = hb_set_create();
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GPOS, index, nullptr, input, nullptr, nullptr);
    hb_set_union(starts, input);
    hb_set_destroy(input);
    return true;
}

// The glyphs of `plan` that some lookup other than a pairwise one could
// act at; null when the font's layout is outside what is reasoned about.
hb_set_t* NotPairwise(hb_face_t* face, hb_shape_plan_t* plan) {
    // Apple's layout tables replace OpenType's; an old kern table is
    // applied, split between the pair, where GPOS has no kerning.
    if (HasTable(face, "morx") || HasTable(face, "mort") || HasTable(face, "kerx")) return nullptr;
    if (HasTable(face, "kern")) {
        hb_tag_t tags[256];
        unsigned n = std::size(tags);
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, 0, &n, tags);
        if (std::find(tags, tags + n, HB_TAG('k', 'e', 'r', 'n')) == tags + n) return nullptr;
    }
    hb_set_t* starts = hb_set_create();
    hb_set_t* lookups = hb_set_create();
    hb_set_t* input = hb_set_create();
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
    for (hb_codepoint_t i = HB_SET_VALUE_INVALID; hb_set_next(lookups, &i);) {
        hb_set_clear(input);
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, i, nullptr, input, nullptr, nullptr);
        hb_set_union(starts, input);
    }
    hb_set_clear(lookups);
    hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, lookups);
    const Table gpos(face, "GPOS");
    bool readable = true;
    for (hb_codepoint_t i = HB_SET_VALUE_INVALID; readable && hb_set_next(lookups, &i);) {
        bool pairwise = false;
        readable = ClassifyPositioning(face, gpos, i, pairwise, starts);
    }
    hb_set_destroy(input);
    hb_set_destroy(lookups);
    if (!readable || hb_set_allocation_successful(starts) == 0) {
        hb_set_destroy(starts);
        return nullptr;
    }
    return starts;
}

}  // namespace

Face::Face(const QRawFont& font) : raw(font) {
    latinGlyphs.fill(kUnknown);
    face = hb_face_create_for_tables(ReferenceTable, this, nullptr);
    hb_face_set_upem(face, static_cast<unsigned>(raw.unitsPerEm()));
    // Graphite and Apple tracking would make the result depend on settings
    // of Qt's that a shaper outside it cannot see.
    shapeable = raw.unitsPerEm() >= 1 && !HasTable(face, "Silf") && !HasTable(face, "trak");
    if (shapeable) {
        latin = Plan(face, HB_SCRIPT_LATIN);
        common = Plan(face, HB_SCRIPT_COMMON);
        notPairwise = {NotPairwise(face, latin), NotPairwise(face, common)};
    }
}

Face::~Face() {
    for (hb_set_t* s : notPairwise) hb_set_destroy(s);
    hb_shape_plan_destroy(latin);
    hb_shape_plan_destroy(common);
    hb_face_destroy(face);
}

quint32 Face::Glyph(char16_t c) {
    quint32* slot = nullptr;
    if (c < latinGlyphs.size()) {
        slot = &latinGlyphs[c];
    } else {
        slot = &otherGlyphs.try_emplace(c, kUnknown).first->second;
    }
    if (*slot == kUnknown) {
        const QChar ch(c);
        quint32 g = 0;
        int n = 1;
        if (!raw.glyphIndexesForChars(&ch, 1, &g, &n) || n != 1) g = 0;
        *slot = g;
    }
    return *slot;
}

bool Face::Pairwise(int plan, quint32 glyph) {
    std::vector<std::uint8_t>& state = pairwise[plan];
    if (glyph >= state.size()) state.resize(glyph + 1, 0);
    if (state[glyph] == 0) {
        // A mark could be skipped over, or attached.
        const bool no = hb_set_has(notPairwise[plan], glyph) ||
                        hb_ot_layout_get_glyph_class(face, glyph) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
        state[glyph] = no ? 2 : 1;
    }
    return state[glyph] == 1;
}

// ---- The sized font: HarfBuzz's font over the face, with Qt's advances ----

// 26.6 pixels, as HarfBuzz gives them.
struct PairShift {
    hb_position_t x = 0, xOffset = 0, yOffset = 0;
};

struct HbResources {
    Face* face = nullptr;
    const QRawFont* raw = nullptr;  // the shaper's, at this size: its advances are the engine's own
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::vector<hb_position_t> advances;  // 26.6 pixels per glyph; kNoAdvance until asked
    // Per plan and pair of characters; kNoAdvance in x for a pair that does
    // not shape pairwise.
    std::unordered_map<std::uint64_t, PairShift> pairs;
    // The same for printable ASCII pairs (and such a character alone, as
    // the second one), in a table: the names of a chart are made of them.
    static constexpr int kAscii = 0x7F - 0x20;
    std::array<std::vector<PairShift>, 2> ascii;

    static constexpr hb_position_t kNoAdvance = INT_MIN;
    static constexpr hb_position_t kUnmeasured = INT_MIN + 1;

    ~HbResources() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
    }

    hb_position_t Advance(hb_codepoint_t glyph) {
        if (glyph >= advances.size()) advances.resize(glyph + 1, kNoAdvance);
        hb_position_t& a = advances[glyph];
        if (a == kNoAdvance) {
            const quint32 g = glyph;
            QPointF advance;
            raw->advancesForGlyphIndexes(&g, &advance, 1);
            // The engine's advances are 26.6 fixed point: exact as doubles.
            a = static_cast<hb_position_t>(std::lround(advance.x() * 64));
        }
        return a;
    }
};

namespace {

hb_bool_t NominalGlyph(hb_font_t*, void* data, hb_codepoint_t unicode, hb_codepoint_t* glyph, void*) {
    if (unicode > 0xFFFF) return false;
    *glyph = static_cast<HbResources*>(data)->face->Glyph(static_cast<char16_t>(unicode));
    return *glyph != 0;
}

void HorizontalAdvances(hb_font_t*, void* data, unsigned count, const hb_codepoint_t* glyph, unsigned glyphStride,
                        hb_position_t* advance, unsigned advanceStride, void*) {
    auto* r = static_cast<HbResources*>(data);
    for (unsigned i = 0; i < count; ++i) {
        *advance = r->Advance(*glyph);
        glyph = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(glyph) + glyphStride);
        advance = reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(advance) + advanceStride);
    }
}

hb_font_funcs_t* FontFuncs() {
    static hb_font_funcs_t* const funcs = [] {
        hb_font_funcs_t* f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, NominalGlyph, nullptr, nullptr);
        hb_font_funcs_set_glyph_h_advances_func(f, HorizontalAdvances, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// ---- Which texts qualify ----

// A character Qt shapes in one left-to-right run with its neighbours.
// Returns 0 for no, 1 for a neutral (Common script), 2 for a Latin one.
int Kind(char16_t u) {
    if (u >= 0x20 && u < 0x7F) {
        const bool letter = (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
        return letter ? 2 : 1;
    }
    if (QChar::isSurrogate(u)) return 0;
    const QChar c(u);
    const QChar::Script script = c.script();
    if (script != QChar::Script_Latin && script != QChar::Script_Common) return 0;
    switch (c.category()) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier: case QChar::Letter_Other:
    case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
    case QChar::Punctuation_Connector: case QChar::Punctuation_Dash: case QChar::Punctuation_Open:
    case QChar::Punctuation_Close: case QChar::Punctuation_InitialQuote: case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math: case QChar::Symbol_Currency: case QChar::Symbol_Modifier: case QChar::Symbol_Other:
    case QChar::Separator_Space:
        break;
    default:
        return 0;
    }
    switch (c.direction()) {
    case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET: case QChar::DirCS:
    case QChar::DirWS: case QChar::DirON:
        break;
    default:
        return 0;
    }
    return script == QChar::Script_Latin ? 2 : 1;
}

}  // namespace
}  // namespace detail

// ---- Shaping ----

TextShaper::~TextShaper() = default;

bool TextShaper::Build(const QFont& resolved) {
    // Letter and word spacing, capitals and stretch change Qt's layout.
    if (resolved.letterSpacing() != 0 || resolved.wordSpacing() != 0 ||
        resolved.capitalization() != QFont::MixedCase || (resolved.stretch() != 0 && resolved.stretch() != 100) ||
        !resolved.kerning())
        return false;
    hb_ = std::make_unique<detail::HbResources>();
    hb_->face = face_.get();
    hb_->raw = &raw_;
    hb_->font = hb_font_create(face_->face);
    hb_font_set_funcs(hb_->font, detail::FontFuncs(), hb_.get(), nullptr);
    // As Qt sets its own: 26.6 pixels, y growing downwards.
    const double ppem = raw_.pixelSize();
    const int scale = static_cast<int>(std::lround(ppem * 64));
    hb_font_set_scale(hb_->font, scale, -scale);
    hb_font_set_ppem(hb_->font, static_cast<unsigned>(ppem), static_cast<unsigned>(ppem));
    hb_->buffer = hb_buffer_create();
    return hb_buffer_allocation_successful(hb_->buffer);
}

bool TextShaper::Shape(QStringView text, ShapedLine& out) { return usable_ && ShapeUnchecked(text, out); }

bool TextShaper::ShapeUnchecked(QStringView text, ShapedLine& out) {
    if (text.size() > 4096) return false;  // Qt splits longer runs
    int kind = 1;
    const auto n = static_cast<int>(text.size());
    out.glyphs.resize(n);
    quint32* glyphs = out.glyphs.data();  // once: QList's operator[] checks for sharing each time
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const int k = detail::Kind(c);
        if (k == 0) return false;
        const quint32 g = face_->Glyph(c);
        if (g == 0) return false;
        glyphs[i] = g;
        kind = std::max(kind, k);
    }
    const int plan = kind == 2 ? 0 : 1;
    pairwise_ = ShapePairwise(text, plan, out);
    return pairwise_ || ShapeByHarfBuzz(text, plan, out);
}

bool TextShaper::ShapeByHarfBuzz(QStringView text, ShapedLine& out) {
    if (!usable_ || text.size() > 4096) return false;
    int kind = 1;
    for (const QChar c : text) {
        const int k = detail::Kind(c.unicode());
        if (k == 0 || face_->Glyph(c.unicode()) == 0) return false;
        kind = std::max(kind, k);
    }
    return ShapeByHarfBuzz(text, kind == 2 ? 0 : 1, out);
}

bool TextShaper::ShapeByHarfBuzz(QStringView text, int plan, ShapedLine& out) {
    hb_buffer_t* b = hb_->buffer;
    hb_buffer_clear_contents(b);
    const auto n = static_cast<int>(text.size());
    hb_buffer_add_utf16(b, reinterpret_cast<const uint16_t*>(text.utf16()), n, 0, n);
    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = HB_DIRECTION_LTR;
    props.script = plan == 0 ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    hb_buffer_set_segment_properties(b, &props);
    if (!hb_shape_plan_execute(plan == 0 ? face_->latin : face_->common, hb_->font, b, nullptr, 0)) return false;
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &count);
    out.glyphs.resize(count);
    out.positions.resize(count);
    long long pen = 0;  // 26.6
    for (unsigned i = 0; i < count; ++i) {
        if (info[i].codepoint == 0) return false;
        out.glyphs[i] = info[i].codepoint;
        out.positions[i] = QPointF(static_cast<double>(pen + pos[i].x_offset) / 64, pos[i].y_offset / 64.0);
        pen += pos[i].x_advance;
    }
    out.width = static_cast<double>(pen) / 64;
    return true;
}

// Where no lookup of the plan but plain pair adjustments can act at any
// glyph of the text (Face::notPairwise), HarfBuzz gives each glyph its
// advance, plus, for every pair of neighbours, what it gives the first of
// them when it shapes that pair alone. That pair's shaping is done once per
// size and kept; it also confirms that the pair comes out as its own two
// glyphs with the second one untouched.
bool TextShaper::ShapePairwise(QStringView text, int plan, ShapedLine& out) {
    if (face_->notPairwise[plan] == nullptr) return false;
    const auto n = static_cast<int>(text.size());
    const quint32* glyphs = out.glyphs.constData();
    for (int i = 0; i < n; ++i)
        if (!face_->Pairwise(plan, glyphs[i])) return false;
    out.positions.resize(n);
    QPointF* positions = out.positions.data();
    const char16_t* chars = text.utf16();
    long long pen = 0;  // 26.6
    for (int i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const detail::PairShift* shift =
            Pair(plan, chars[i], last ? u'\0' : chars[i + 1], glyphs[i], last ? 0 : glyphs[i + 1]);
        if (shift == nullptr) return false;
        positions[i] = QPointF(static_cast<double>(pen + shift->xOffset) / 64, shift->yOffset / 64.0);
        pen += hb_->Advance(glyphs[i]) + shift->x;
    }
    out.width = static_cast<double>(pen) / 64;
    return true;
}

// b = 0: the character alone (no text has a NUL: it is a control).
const detail::PairShift* TextShaper::Pair(int plan, char16_t a, char16_t b, quint32 ga, quint32 gb) {
    using Shift = detail::PairShift;
    using R = detail::HbResources;
    Shift* slot = nullptr;
    if (a >= 0x20 && a < 0x7F && (b == 0 || (b >= 0x20 && b < 0x7F))) {
        auto& table = hb_->ascii[plan];
        if (table.empty()) table.assign(R::kAscii * (R::kAscii + 1), Shift{R::kUnmeasured, 0, 0});
        slot = &table[(a - 0x20) * (R::kAscii + 1) + (b == 0 ? R::kAscii : b - 0x20)];
    } else {
        auto& pairs = hb_->pairs;
        const std::uint64_t key = std::uint64_t(plan) << 32 | std::uint64_t(a) << 16 | b;
        if (const auto known = pairs.find(key); known != pairs.end()) {
            slot = &known->second;
        } else {
            if (pairs.size() >= (std::size_t{1} << 16)) pairs.clear();
            slot = &pairs.emplace(key, Shift{R::kUnmeasured, 0, 0}).first->second;
        }
    }
    if (slot->x == R::kUnmeasured) *slot = MeasurePair(plan, a, b, ga, gb);
    return slot->x == R::kNoAdvance ? nullptr : slot;
}

detail::PairShift TextShaper::MeasurePair(int plan, char16_t a, char16_t b, quint32 ga, quint32 gb) {
    const char16_t chars[] = {a, b};
    const QStringView pair(chars, b == 0 ? 1 : 2);
    detail::PairShift shift{detail::HbResources::kNoAdvance, 0, 0};
    ShapedLine line;
    const bool shaped = ShapeByHarfBuzz(pair, plan, line);
    hb_buffer_t* buf = hb_->buffer;
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    const bool single = b == 0;
    const bool same = shaped && count == (single ? 1u : 2u) && info[0].codepoint == ga && (single || info[1].codepoint == gb);
    if (same && (single || (pos[1].x_advance == hb_->Advance(gb) && pos[1].x_offset == 0 && pos[1].y_offset == 0))) {
        shift = detail::PairShift{pos[0].x_advance - hb_->Advance(ga), pos[0].x_offset, pos[0].y_offset};
        // Alone, nothing can act at a glyph that is pairwise.
        if (single && (shift.x != 0 || shift.xOffset != 0 || shift.yOffset != 0)) shift.x = detail::HbResources::kNoAdvance;
    }
    return shift;
}

// ---- The check against Qt ----

bool TextShaper::Check(const QFont& font, const QPaintDevice* device) {
    // Kerned pairs, ligatures, digits, accents, punctuation and spaces.
    static const char16_t* const probes[] = {u"AVATAR Ty. Wo", u"fi office 0123456789", u"Media: 512,34 ñáé",
                                             u" C12345 "};
    const QFontMetricsF qt = device != nullptr ? QFontMetricsF(font, device) : QFontMetricsF(font);
    ShapedLine shaped;
    bool checked = false;
    for (const char16_t* probe : probes) {
        const QString text = QString::fromUtf16(probe);
        if (!ShapeUnchecked(text, shaped)) continue;
        if (shaped.width != qt.horizontalAdvance(text)) return false;
        checked = true;
    }
    return checked;
}

// ---- The per-thread caches ----

namespace {

// Bounded: a program that goes through many fonts starts over now and then
// (shapers still held by a canvas live on).
constexpr qsizetype kKept = 64;

struct Caches {
    QHash<QString, std::shared_ptr<TextShaper>> shapers;
    QHash<QByteArray, std::shared_ptr<detail::Face>> faces;
};

Caches& ThreadCaches() {
    thread_local Caches caches;
    return caches;
}

// The fonts go before the application does: after it, their engines
// could no longer be released.
void ForgetMainThreadFonts() { ThreadCaches() = Caches{}; }

// Whether a font passes its check against Qt is the same on every thread
// (the same font and resolution, the same faces): asked once per process.
// Each check lays its probes out through Qt, whose every step takes the
// font database's one lock, so that threads starting at once would queue
// there for each font.
template <typename Check>
bool CheckedOnce(const QString& key, Check check) {
    static std::mutex mutex;
    static QHash<QString, bool> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.constFind(key); it != known.constEnd()) return it.value();
    }
    const bool passed = check();
    const std::lock_guard lock(mutex);
    if (known.size() >= 4 * kKept) known.clear();
    known.insert(key, passed);
    return passed;
}

}  // namespace

std::shared_ptr<TextShaper> TextShaper::For(const QFont& font, const QPaintDevice* device) {
    static const bool registered = (qAddPostRoutine(ForgetMainThreadFonts), true);
    (void)registered;
    Caches& caches = ThreadCaches();

    const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
    const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
    const QString key = font.key() + u'/' + QString::number(dpiX) + u'/' + QString::number(dpiY);
    if (const auto known = caches.shapers.constFind(key); known != caches.shapers.constEnd()) return known.value();
    if (caches.shapers.size() >= kKept) caches.shapers.clear();

    std::shared_ptr<TextShaper> shaper(new TextShaper);
    {
        const QFontMetricsF metrics = device != nullptr ? QFontMetricsF(font, device) : QFontMetricsF(font);
        shaper->lineSpacing_ = metrics.lineSpacing();
        shaper->ascent_ = metrics.ascent();
    }
    // A device without a resolution (a null image) gets a font of no size
    // from Qt; its texts are left to Qt.
    if (device != nullptr && (dpiX <= 0 || dpiY <= 0)) {
        caches.shapers.insert(key, shaper);
        return shaper;
    }
    const QFont resolved = device != nullptr ? QFont(font, device) : font;
    shaper->raw_ = QRawFont::fromFont(resolved);
    const QRawFont& raw = shaper->raw_;
    // One face per font file: its header and name table identify it. (Not
    // QRawFont::familyName, which fails on an engine whose request had no
    // family Qt could match.) A font without them is no OpenType font.
    const QByteArray head = raw.isValid() ? raw.fontTable("head") : QByteArray();
    const QByteArray names = raw.isValid() ? raw.fontTable("name") : QByteArray();
    if (!head.isEmpty() && !names.isEmpty()) {
        const QByteArray faceKey = head + names;
        if (!caches.faces.contains(faceKey)) {
            if (caches.faces.size() >= kKept) caches.faces.clear();
            caches.faces.insert(faceKey, std::make_shared<detail::Face>(raw));
        }
        shaper->face_ = caches.faces.value(faceKey);
        shaper->usable_ = shaper->face_->shapeable && shaper->Build(resolved) && CheckedOnce(key, [&] {
                              return shaper->Check(font, device);
                          });
    }
    caches.shapers.insert(key, shaper);
    return shaper;
}

}  // namespace xelt::qt
