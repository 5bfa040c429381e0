// PropertyFile and the widget's property file: typed values through a real
// file, the control's nine keys and its font, files that cannot be used,
// and saves that fail or are interrupted.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt/property_file.h"
#include "qt/xeltgraf_widget.h"

namespace xelt::qt {
namespace {

// Gives each test a temporary directory of its own, deleted together with the fixture. The helpers
// keep file access below it, so what one test saves can't be seen by another, and Entries can be
// compared with an exact list of names.
class PropertyFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on with paths into
    // a directory that doesn't exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The ASSERT leaves only this helper, not the calling test, and is the reason it returns void.
    // The QFile closes as it goes out of scope, so the bytes are in the file before the caller
    // loads it.
    void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty, the same as an empty one, so callers compare the
    // result with bytes they read earlier.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden entries and subdirectories count too, so a temporary file left behind by a save would
    // make the list longer than expected.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir dir;
};

// Saves one value of each kind, loads the file into a second store and compares. The rows lean on
// edges: the lowest Integer, the highest Long, keys with accents, a text with quotes, a newline
// and a backslash, and a null font beside a real one.
TEST_F(PropertyFileTest, EveryTypeSurvivesARoundTripThroughAFile) {
    auto font = std::make_shared<FontObject>();
    font->Name = "DejaVu Serif";
    font->Size = 14.25f;
    font->Bold = true;
    font->Italic = true;
    font->Strikethrough = true;
    font->Underline = false;
    font->Weight = 700;
    font->Charset = 2;
    // The comparisons below are exact, so 0.1f and 1.0 / 3.0 pass only if the file keeps enough
    // digits to give back the very same float and double.
    const std::vector<std::pair<std::string, Variant>> values = {
        {"Vacío", Empty{}},
        {"Gráfico_Barras", kTrue},
        {"Mostrar_Media", kFalse},
        {"Mostrar_Leyenda", Boolean{1}},  // not -1: False to the control, and kept so
        {"Entero", std::int16_t{-32768}},
        {"Color_Fondo", kSysVentana},
        {"Máximo", std::int32_t{2147483647}},
        {"Tamaño", 0.1f},
        {"Doble", 1.0 / 3.0},
        {"Texto", std::string("Año \"1\"\n\\ ñ")},
        {"Font", FontRef(font)},
        {"Sin fuente", FontRef{}},
    };
    PropertyFile out;
    for (const auto& [k, v] : values) ASSERT_TRUE(out.WriteProperty(k, v).ok());
    ASSERT_TRUE(out.save(Path("a.json")).ok());

    PropertyFile in;
    ASSERT_TRUE(in.load(Path("a.json")).ok());
    // Needed besides the loop: reading an absent key returns the default, which there is Empty, so
    // a lost "Vacío" would otherwise pass as read.
    ASSERT_EQ(in.values().size(), values.size());
    for (const auto& [k, v] : values) {
        Variant got;
        ASSERT_TRUE(in.ReadProperty(k, Empty{}, got).ok());
        // The type is checked before the value, and fatally, because the branch below depends on
        // what the variant holds.
        ASSERT_EQ(got.index(), v.index()) << k;
        // Two font references are equal only when they point to the same object, so a loaded font
        // is compared by its contents. The null font takes the other branch, where null equals
        // null.
        if (const auto* f = std::get_if<FontRef>(&got); f != nullptr && *f) {
            EXPECT_EQ(**f, *font);
            EXPECT_NE(*f, font);  // an object of its own
        } else {
            EXPECT_EQ(got, v) << k;
        }
    }
    // A key the file doesn't have succeeds and hands back the caller's default, here 7.
    Variant absent;
    ASSERT_TRUE(in.ReadProperty("Otra", std::int32_t{7}, absent).ok());
    EXPECT_EQ(absent, Variant(std::int32_t{7}));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("a.json")});  // nothing left beside it
}

// The font is changed to size 30 after it was written. If the store held the caller's pointer, the
// read would give 30 and not the size of a new FontObject.
TEST_F(PropertyFileTest, TheStoreKeepsItsOwnCopyOfAFont) {
    auto font = std::make_shared<FontObject>();
    PropertyFile store;
    ASSERT_TRUE(store.WriteProperty("Font", FontRef(font)).ok());
    font->Size = 30;
    Variant got;
    ASSERT_TRUE(store.ReadProperty("Font", Empty{}, got).ok());
    EXPECT_EQ(std::get<FontRef>(got)->Size, FontObject{}.Size);
}

TEST_F(PropertyFileTest, UnusableFilesAreNamedErrorsAndTheStoreKeepsItsValues) {
    // The properties object is left open: each row that uses this appends the value of
    // "propiedades" and the last closing brace.
    const QByteArray head = R"({"formato": "XeltGraficos.Propiedades", "version": 1, "propiedades": )";
    // Each row breaks one thing, and `fragment` is a part of the message that must tell which. The
    // numbers lie outside their types: 2147483648 is one more than a Long holds, 40000 is above
    // the Integer limit of 32767, and 1e300 fits a double but not a Single.
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: no file at all
        const char* fragment;
    } const cases[] = {
        {"missing", {}, "no se puede leer"},
        {"not JSON", "{\"formato\": ", "no es JSON válido"},
        {"an array", "[1, 2]", "no es un archivo de propiedades"},
        {"another format", R"({"formato": "otro", "version": 1, "propiedades": {}})", "no es un archivo de propiedades"},
        {"a later version", R"({"formato": "XeltGraficos.Propiedades", "version": 2, "propiedades": {}})", "versión 2 no admitida"},
        {"no version", R"({"formato": "XeltGraficos.Propiedades", "propiedades": {}})", "versión"},
        {"no properties", R"({"formato": "XeltGraficos.Propiedades", "version": 1})", "propiedades"},
        {"unknown type", head + R"({"Color_Fondo": {"tipo": "Currency", "valor": 1}}})", "«Color_Fondo»: tipo desconocido «Currency»"},
        {"Long holding text", head + R"({"Color_Fondo": {"tipo": "Long", "valor": "1"}}})", "«Color_Fondo»: el valor no es de tipo Long"},
        {"Long out of range", head + R"({"Color_Fondo": {"tipo": "Long", "valor": 2147483648}}})", "no es de tipo Long"},
        {"Long with a fraction", head + R"({"Color_Fondo": {"tipo": "Long", "valor": 1.5}}})", "no es de tipo Long"},
        {"Integer out of range", head + R"({"X": {"tipo": "Integer", "valor": 40000}}})", "no es de tipo Integer"},
        {"Boolean as text", head + R"({"Mostrar_Media": {"tipo": "Boolean", "valor": "sí"}}})", "no es de tipo Boolean"},
        {"Boolean with a fraction", head + R"({"Mostrar_Media": {"tipo": "Boolean", "valor": 0.5}}})", "no es de tipo Boolean"},
        {"Single beyond its range", head + R"({"X": {"tipo": "Single", "valor": 1e300}}})", "no es de tipo Single"},
        {"font without its weight", head + R"({"Font": {"tipo": "Font", "valor": {"Name": "A", "Size": 8,
            "Bold": false, "Italic": false, "Strikethrough": false, "Underline": false, "Charset": 0}}}})", "Weight"},
        {"value without a type", head + R"({"Font": 3}})", "«Font»: no es un valor con tipo"},
    };
    for (const Case& c : cases) {
        const QString path = Path("bad.json");
        // Clears the previous row's file, so that a row without bytes finds none wherever it
        // stands in the table.
        QFile::remove(path);
        if (!c.bytes.isEmpty()) Write(path, c.bytes);
        PropertyFile store;
        // The value that must outlive the failed load. Several bad files carry the same key, so a
        // load that changed the store before the whole file had been checked could show here.
        ASSERT_TRUE(store.WriteProperty("Color_Fondo", std::int32_t{42}).ok());
        const Status s = store.load(path);
        EXPECT_EQ(s.code(), ErrorCode::ErrorDeArchivo) << c.name;
        const std::string d(s.description());
        // Messages spell the path with the platform's own separators, so the expected path is
        // converted before the search.
        EXPECT_NE(d.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos) << c.name << ": " << d;
        EXPECT_NE(d.find(c.fragment), std::string::npos) << c.name << ": " << d;
        // Fatal, since at() below would throw if the key were gone; a size of 1 also rules out
        // keys taken over from the bad file.
        ASSERT_EQ(store.values().size(), 1u) << c.name;
        EXPECT_EQ(store.values().at("Color_Fondo"), Variant(std::int32_t{42})) << c.name;
    }
}

TEST_F(PropertyFileTest, ParseErrorsGiveTheOffset) {
    const QString path = Path("cut.json");
    // The second comma is the offending character: it has index 14 from zero, so it is the 15th,
    // the position the message must give.
    Write(path, "{\"formato\": 1,, }");
    PropertyFile store;
    const std::string d(store.load(path).description());
    EXPECT_NE(d.find("posición 15"), std::string::npos) << d;
}

TEST_F(PropertyFileTest, AnInterruptedSaveLeavesTheOldFileWhole) {
    const QString path = Path("ventana.json");
    PropertyFile first;
    ASSERT_TRUE(first.WriteProperty("Color_Fondo", std::int32_t{1}).ok());
    ASSERT_TRUE(first.save(path).ok());
    const QByteArray old = Read(path);

    PropertyFile second;
    ASSERT_TRUE(second.WriteProperty("Color_Fondo", std::int32_t{2}).ok());
    // The callback returning false plays the interruption: the new contents are at hand, but the
    // save must not complete. The old bytes have to stay, and no partial file may remain beside
    // them.
    const Status s = detail::WriteFileAtomically(path, second.toJson(), [] { return false; });
    EXPECT_EQ(s.code(), ErrorCode::ErrorDeArchivo);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("ventana.json")});

    // A save that cannot even start names the file.
    const QString nowhere = Path("no/such/dir/ventana.json");
    // None of the directories in this path exist, and the save is expected to fail rather than
    // create them.
    const Status t = second.save(nowhere);
    EXPECT_EQ(t.code(), ErrorCode::ErrorDeArchivo);
    EXPECT_NE(std::string(t.description()).find("ventana.json"), std::string::npos);

    // A save that completes replaces it.
    ASSERT_TRUE(second.save(path).ok());
    // A fresh store, so the 2 can only have come from the file.
    PropertyFile back;
    ASSERT_TRUE(back.load(path).ok());
    EXPECT_EQ(back.values().at("Color_Fondo"), Variant(std::int32_t{2}));
}

// Sets properties on one widget, saves them, and reads them into another. The title is set as well
// to show that it is not among the saved ones: the nine keys are the font, five colours and three
// switches.
TEST_F(PropertyFileTest, TheWidgetsPropertiesGoThroughTheFile) {
    const QString path = Path("grafico.json");
    {
        // The inner scope destroys this widget before the second one exists, which leaves the file
        // as the link between them.
        XeltGrafWidget saved;
        XeltGraf& c = saved.control();
        // Works on a copy of the control's font and hands it over through the setter, so the
        // change goes the way a property change does.
        auto font = std::make_shared<FontObject>(*c.Font());
        font->Size = 14;
        font->Bold = true;
        ASSERT_TRUE(c.Font(font).ok());
        ASSERT_TRUE(c.Título("no se guarda").ok());
        ASSERT_TRUE(c.Color_Fondo(0x102030).ok());
        ASSERT_TRUE(c.Color_Barra1(0x405060).ok());
        ASSERT_TRUE(c.Color_Barra2(0x708090).ok());
        ASSERT_TRUE(c.Color_Texto(0x0A0B0C).ok());
        ASSERT_TRUE(c.Color_Media(0x0D0E0F).ok());
        ASSERT_TRUE(c.Gráfico_Barras(kFalse).ok());
        ASSERT_TRUE(c.Mostrar_Media(kTrue).ok());
        ASSERT_TRUE(c.Mostrar_Leyenda(kTrue).ok());
        ASSERT_TRUE(saved.writeProperties(path).ok());
    }
    PropertyFile raw;
    ASSERT_TRUE(raw.load(path).ok());
    EXPECT_EQ(raw.values().size(), 9u);

    XeltGrafWidget loaded;
    Single before = 0;
    // Measured before the properties are read, to have the height in the initial font to compare
    // with at the end.
    ASSERT_TRUE(loaded.canvas().TextHeight("H", before).ok());
    ASSERT_TRUE(loaded.readProperties(path).ok());
    const XeltGraf& c = loaded.control();
    EXPECT_EQ(c.Título(), "");
    EXPECT_EQ(c.Color_Fondo(), 0x102030);
    EXPECT_EQ(c.Color_Barra1(), 0x405060);
    EXPECT_EQ(c.Color_Barra2(), 0x708090);
    EXPECT_EQ(c.Color_Texto(), 0x0A0B0C);
    EXPECT_EQ(c.Color_Media(), 0x0D0E0F);
    EXPECT_FALSE(c.Gráfico_Barras().IsTrue());
    EXPECT_TRUE(c.Mostrar_Media().IsTrue());
    EXPECT_TRUE(c.Mostrar_Leyenda().IsTrue());
    // The menu keeps its marks: reading is no property change.
    EXPECT_TRUE(c.MNU_Archivo().Entries[0].Checked.IsTrue());
    // The canvas now draws in 14-point bold.
    FontRef own;
    ASSERT_TRUE(loaded.canvas().Font(own).ok());
    EXPECT_EQ(own->Size, 14);
    EXPECT_TRUE(own->Bold);
    // Checks the QFont used for drawing as well as the FontObject above: the canvas must have
    // converted the font, not just stored it.
    EXPECT_TRUE(loaded.canvas().currentFont().bold());
    Single after = 0;
    ASSERT_TRUE(loaded.canvas().TextHeight("H", after).ok());
    EXPECT_GT(after, before * 1.4);
}

TEST_F(PropertyFileTest, ABadFileLeavesTheControlAsItWas) {
    const QString path = Path("roto.json");
    Write(path, "no es json");
    XeltGrafWidget w;
    // Set beforehand so that a reset to the default on failure would be noticed as well.
    ASSERT_TRUE(w.control().Color_Fondo(0x112233).ok());
    const Status s = w.readProperties(path);
    EXPECT_EQ(s.code(), ErrorCode::ErrorDeArchivo);
    EXPECT_EQ(w.control().Color_Fondo(), 0x112233);
}

TEST_F(PropertyFileTest, AValueOfAnotherTypeReachesTheControlAsItIs) {
    // A well-formed file whose Color_Texto holds text: the control's own
    // conversion fails, after the keys read before it.
    const QString path = Path("texto.json");
    Write(path, R"({"formato": "XeltGraficos.Propiedades", "version": 1, "propiedades": {
        "Color_Fondo": {"tipo": "Long", "valor": 255},
        "Color_Texto": {"tipo": "String", "valor": "rojo"},
        "Color_Barra1": {"tipo": "Long", "valor": 7}}})");
    XeltGrafWidget w;
    const Status s = w.readProperties(path);
    // The mismatch code, not the file error, shows that the file itself was accepted and the
    // control rejected the value.
    EXPECT_EQ(s.code(), ErrorCode::TiposNoCoinciden);
    // Reading is not rolled back: the background read earlier stays at 255, the text colour keeps
    // its initial value, and Color_Barra1 never gets the 7 from the file because reading stopped
    // before it.
    EXPECT_EQ(w.control().Color_Fondo(), 255);
    EXPECT_EQ(w.control().Color_Texto(), kSysTextoVentana);
    EXPECT_EQ(w.control().Color_Barra1(), 0x800000);
}

// A number JSON cannot hold would be saved as null and make the file
// unreadable: the save is refused, naming the key, and the old file stays.
TEST_F(PropertyFileTest, ANonFiniteNumberIsRefusedAndTheOldFileStays) {
    const QString path = Path("aspecto.json");
    PropertyFile good;
    ASSERT_TRUE(good.WriteProperty("Color_Fondo", std::int32_t{5}).ok());
    ASSERT_TRUE(good.save(path).ok());
    const QByteArray before = Read(path);

    auto font = std::make_shared<FontObject>();
    // Puts the bad number inside the font, so the check has to look into nested values too.
    font->Size = INFINITY;
    const std::vector<std::pair<const char*, Variant>> rows = {
        {"Tamaño", Single{NAN}}, {"Doble", -INFINITY}, {"Font", FontRef(font)}};
    // Each row has a store with just one key, so the message can't name the right key by way of
    // another bad value.
    for (const auto& [key, value] : rows) {
        PropertyFile bad;
        // Writing to the store accepts the number; it is the save that refuses it.
        ASSERT_TRUE(bad.WriteProperty(key, value).ok());
        const Status s = bad.save(path);
        EXPECT_EQ(s.code(), ErrorCode::ErrorDeArchivo) << key;
        EXPECT_NE(s.description().find(key), std::string_view::npos) << s.description();
        EXPECT_EQ(Read(path), before) << key;
    }
    EXPECT_EQ(Entries(), QStringList{"aspecto.json"});
}

}  // namespace
}  // namespace xelt::qt
