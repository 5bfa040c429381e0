// CColumnas records and the Col_Columnas list: order, sharing, and the key
// rules the list documents.
#include "chart/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xelt {
namespace {

// Reads the list through its iterators, so a comparison with the result checks the order of the
// walk as well as the contents.
std::vector<std::string> Names(const Col_Columnas& list) {
    std::vector<std::string> out;
    for (const CColumnas& c : list) out.push_back(c.Nombre);
    return out;
}

// Without a key argument the record is keyless and can be reached only by position or by walking
// the list. The returned pointer refers to the record in the list, not to a copy; it is null if
// Add refuses.
CColumnas* AddOk(Col_Columnas& list, std::string_view name, Single value, std::string_view key = {}) {
    CColumnas* out = nullptr;
    const Status s = list.Add(name, value, key, out);
    EXPECT_TRUE(s.ok()) << name << " " << s.description();
    return out;
}

TEST(Col_Columnas, NewListIsEmpty) {
    Col_Columnas list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.begin(), list.end());
}

// Names do not identify records: two with the name "Enero" are separate entries, each with its own
// value. Only keys have to be unique.
TEST(Col_Columnas, KeylessAddsAppendInOrderEvenWithRepeatedNames) {
    Col_Columnas list;
    CColumnas* a = AddOk(list, "Enero", 3);
    CColumnas* b = AddOk(list, "Enero", 4);
    CColumnas* c = AddOk(list, "", -1.5f);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_NE(a, b);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Enero", "Enero", ""}));
    std::vector<Single> values;
    for (const CColumnas& r : list) values.push_back(r.Valor);
    EXPECT_EQ(values, (std::vector<Single>{3, 4, -1.5f}));

    // A record not drawn yet: no rectangle, no colours.
    EXPECT_EQ(c->X1, 0);
    EXPECT_EQ(c->Y1, 0);
    EXPECT_EQ(c->X2, 0);
    EXPECT_EQ(c->Y2, 0);
    EXPECT_EQ(c->Color_Fondo1, 0);
    EXPECT_EQ(c->Color_Fondo2, 0);
}

TEST(Col_Columnas, ChangesThroughAnyHolderAreSeenByTheWalk) {
    Col_Columnas list;
    CColumnas* first = AddOk(list, "a", 1);
    // Many more records: the first one's address must survive the growth.
    for (int i = 0; i < 1000; ++i) AddOk(list, "x", static_cast<Single>(i));
    // The change is made through the pointer from Add and then read through the iterator and
    // through Item, which must all reach the same record. If growth moved the records, this
    // pointer would be left dangling.
    first->Color_Fondo1 = 0x123456;
    first->Color_Fondo2 = 0x654321;
    first->X1 = 5;
    const CColumnas& walked = *list.begin();
    EXPECT_EQ(walked.Color_Fondo1, 0x123456);
    EXPECT_EQ(walked.Color_Fondo2, 0x654321);
    EXPECT_EQ(walked.X1, 5);

    CColumnas* item = nullptr;
    ASSERT_TRUE(list.Item(std::int32_t{1}, item).ok());
    EXPECT_EQ(item, first);
}

// Positions count from 1, and fractions are rounded before the range check: 2.5 becomes 2 and is
// found, while 3.5 becomes 4 and is out of range in a list of three. 1e12 fails earlier, as an
// overflow. An unknown key and a bad position give different errors.
TEST(Col_Columnas, ItemByPositionAndKey) {
    Col_Columnas list;
    AddOk(list, "uno", 1);
    AddOk(list, "dos", 2, "Clave");
    AddOk(list, "tres", 3);
    struct Row {
        Variant index;
        ErrorCode code;
        const char* name;
    };
    const Row rows[] = {
        {std::int32_t{1}, ErrorCode::Ninguno, "uno"},
        {std::int16_t{3}, ErrorCode::Ninguno, "tres"},
        {2.5, ErrorCode::Ninguno, "dos"},   // positions round half to even
        {1.5f, ErrorCode::Ninguno, "dos"},
        {std::string("Clave"), ErrorCode::Ninguno, "dos"},
        {std::string("CLAVE"), ErrorCode::Ninguno, "dos"},  // keys ignore case
        {std::string("1"), ErrorCode::LlamadaNoValida, ""},  // a string is a key, not a position
        {std::string("otra"), ErrorCode::LlamadaNoValida, ""},
        {std::int32_t{0}, ErrorCode::FueraDeIntervalo, ""},
        {std::int32_t{4}, ErrorCode::FueraDeIntervalo, ""},
        {std::int32_t{-1}, ErrorCode::FueraDeIntervalo, ""},
        {kTrue, ErrorCode::FueraDeIntervalo, ""},  // True is the number -1
        {3.5, ErrorCode::FueraDeIntervalo, ""},
        {1e12, ErrorCode::Desbordamiento, ""},
        {Empty{}, ErrorCode::TiposNoCoinciden, ""},
        {FontRef{}, ErrorCode::TiposNoCoinciden, ""},
    };
    for (const Row& r : rows) {
        CColumnas* out = nullptr;
        const Status s = list.Item(r.index, out);
        EXPECT_EQ(s.code(), r.code) << "row " << (&r - rows);
        if (s.ok()) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->Nombre, r.name) << "row " << (&r - rows);
        } else {
            // A failed lookup leaves the caller's pointer null, so it cannot be mistaken for a
            // record.
            EXPECT_EQ(out, nullptr) << "row " << (&r - rows);
        }
    }
}

// Keys are compared without regard to case, so "K" collides with "k". The refusal must come before
// the record is appended: the count stays at 1 and no pointer is handed out.
TEST(Col_Columnas, RepeatedKeyIsRefusedAndAddsNothing) {
    Col_Columnas list;
    AddOk(list, "a", 1, "k");
    CColumnas* out = nullptr;
    EXPECT_EQ(list.Add("b", 2, "K", out).code(), ErrorCode::ClaveRepetida);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.Count(), 1);
    // Keyless records never collide.
    AddOk(list, "a", 1);
    AddOk(list, "a", 1);
    EXPECT_EQ(list.Count(), 3);
}

// Keys stay with their records while positions close up. The record under "kd" moves from position
// 4 to 3 and then to 2 as earlier ones go, and the key finds it each time, so a key must not be
// tied to a fixed position.
TEST(Col_Columnas, RemoveKeepsOrderAndTheRemainingKeys) {
    Col_Columnas list;
    AddOk(list, "a", 1, "ka");
    AddOk(list, "b", 2, "kb");
    AddOk(list, "c", 3);
    AddOk(list, "d", 4, "kd");

    ASSERT_TRUE(list.Remove(std::string("kb")).ok());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "d"}));
    CColumnas* out = nullptr;
    ASSERT_TRUE(list.Item(std::string("kd"), out).ok());
    EXPECT_EQ(out->Nombre, "d");
    ASSERT_TRUE(list.Item(std::string("ka"), out).ok());
    EXPECT_EQ(out->Nombre, "a");
    EXPECT_EQ(list.Item(std::string("kb"), out).code(), ErrorCode::LlamadaNoValida);

    // Removal by position works on the current order: position 1 is "a", which has a key of its
    // own, and "c", which has none, moves up to take its place.
    ASSERT_TRUE(list.Remove(std::int32_t{1}).ok());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "d"}));
    ASSERT_TRUE(list.Item(std::string("kd"), out).ok());
    EXPECT_EQ(out->Nombre, "d");

    // A removed key may be used again.
    AddOk(list, "b2", 5, "kb");
    ASSERT_TRUE(list.Item(std::string("kb"), out).ok());
    EXPECT_EQ(out->Nombre, "b2");

    // Removals that fail report the same errors as Item and change nothing: four records, less two
    // removed, plus one added, leave 3.
    EXPECT_EQ(list.Remove(std::int32_t{9}).code(), ErrorCode::FueraDeIntervalo);
    EXPECT_EQ(list.Remove(std::string("nada")).code(), ErrorCode::LlamadaNoValida);
    EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace xelt
