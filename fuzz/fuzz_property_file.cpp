// The property-file reader, three ways:
//  - any bytes as a file: a failure is the file error naming the file and
//    keeps the values held before; a success saves to bytes that load again
//    to the same bytes;
//  - random typed values stored, saved and loaded: what the store saves it
//    must load;
//  - a control's look written, saved, loaded and read back by a new control:
//    the same look.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <QByteArray>
#include <QString>

#include "chart/xeltgraf.h"
#include "fuzz/fuzz_support.h"
#include "qt/property_file.h"
#include "tests/support/fake_container.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_tooltips.h"

namespace xelt::fuzz {
namespace {

const QString kName = QStringLiteral("aspecto.json");

// JSON has no NaN or infinities: save() refuses a store holding one (its own
// test), so the round trips here are of finite numbers.
constexpr bool kFiniteOnly = true;

void CheckFileError(const Status& s) {
    CheckStatus(s);
    XELT_FUZZ_CHECK(s.code() == ErrorCode::ErrorDeArchivo);
    XELT_FUZZ_CHECK(std::string_view(s.description()).find("aspecto.json") != std::string_view::npos);
}

// Loads `bytes` into a fresh file, which must succeed, and saves it again.
QByteArray Reloaded(const QByteArray& bytes) {
    qt::PropertyFile file;
    const Status s = file.fromJson(bytes, kName);
    if (!s.ok())
        std::fprintf(stderr, "%.*s\n--- saved bytes ---\n%s\n", static_cast<int>(s.description().size()),
                     s.description().data(), bytes.constData());
    XELT_FUZZ_CHECK(s.ok());
    return file.toJson();
}

void AnyBytes(const std::uint8_t* data, std::size_t size) {
    qt::PropertyFile file;
    XELT_FUZZ_CHECK(file.WriteProperty("Previo", std::int32_t{7}).ok());
    const QByteArray before = file.toJson();
    const Status s = file.fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), kName);
    if (!s.ok()) {
        CheckFileError(s);
        XELT_FUZZ_CHECK(file.toJson() == before);
        return;
    }
    const QByteArray saved = file.toJson();
    XELT_FUZZ_CHECK(Reloaded(saved) == saved);
}

void RandomValues(FuzzedDataProvider& in) {
    static const char* const kKeys[] = {"Font", "Mostrar_Leyenda", "Color_Fondo", "Gráfico_Barras", "Color_Media"};
    qt::PropertyFile file;
    const int n = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < n; ++i) {
        const std::string key = in.ConsumeBool() ? std::string(in.PickValueInArray(kKeys)) : PickText(in, 16);
        XELT_FUZZ_CHECK(file.WriteProperty(key, PickVariant(in, kFiniteOnly)).ok());
    }
    const QByteArray saved = file.toJson();
    // Saved once, the bytes are what they load back to.
    const QByteArray once = Reloaded(saved);
    XELT_FUZZ_CHECK(Reloaded(once) == once);
}

void ControlLook(FuzzedDataProvider& in) {
    test::RecordingCanvas canvas;
    test::FakeContainer container;
    test::RecordingTooltips tips;
    XeltGraf a(canvas, container, tips);
    XELT_FUZZ_CHECK(a.Initialize().ok());
    const auto boolean = [&] { return in.ConsumeBool() ? kTrue : kFalse; };
    XELT_FUZZ_CHECK(a.Mostrar_Leyenda(boolean()).ok());
    XELT_FUZZ_CHECK(a.Mostrar_Media(boolean()).ok());
    XELT_FUZZ_CHECK(a.Gráfico_Barras(boolean()).ok());
    XELT_FUZZ_CHECK(a.Color_Fondo(in.ConsumeIntegral<Colour>()).ok());
    XELT_FUZZ_CHECK(a.Color_Texto(in.ConsumeIntegral<Colour>()).ok());
    XELT_FUZZ_CHECK(a.Color_Barra1(in.ConsumeIntegral<Colour>()).ok());
    XELT_FUZZ_CHECK(a.Color_Barra2(in.ConsumeIntegral<Colour>()).ok());
    XELT_FUZZ_CHECK(a.Color_Media(in.ConsumeIntegral<Colour>()).ok());
    if (in.ConsumeBool()) XELT_FUZZ_CHECK(a.Font(PickFont(in, kFiniteOnly)).ok());

    qt::PropertyFile file;
    XELT_FUZZ_CHECK(a.WriteProperties(file).ok());
    qt::PropertyFile loaded;
    const Status s = loaded.fromJson(file.toJson(), kName);
    if (!s.ok())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(s.description().size()), s.description().data());
    XELT_FUZZ_CHECK(s.ok());

    test::RecordingCanvas canvas2;
    XeltGraf b(canvas2, container, tips);
    XELT_FUZZ_CHECK(b.Initialize().ok());
    XELT_FUZZ_CHECK(b.ReadProperties(loaded).ok());
    XELT_FUZZ_CHECK(b.Mostrar_Leyenda() == a.Mostrar_Leyenda());
    XELT_FUZZ_CHECK(b.Mostrar_Media() == a.Mostrar_Media());
    XELT_FUZZ_CHECK(b.Gráfico_Barras() == a.Gráfico_Barras());
    XELT_FUZZ_CHECK(b.Color_Fondo() == a.Color_Fondo());
    XELT_FUZZ_CHECK(b.Color_Texto() == a.Color_Texto());
    XELT_FUZZ_CHECK(b.Color_Barra1() == a.Color_Barra1());
    XELT_FUZZ_CHECK(b.Color_Barra2() == a.Color_Barra2());
    XELT_FUZZ_CHECK(b.Color_Media() == a.Color_Media());
    const FontObject& fa = *a.Font();
    const FontObject& fb = *b.Font();
    XELT_FUZZ_CHECK(fa.Size == fb.Size && fa.Bold == fb.Bold && fa.Italic == fb.Italic &&
                    fa.Strikethrough == fb.Strikethrough && fa.Underline == fb.Underline &&
                    fa.Weight == fb.Weight && fa.Charset == fb.Charset);
}

}  // namespace
}  // namespace xelt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the way; the JSON way takes the rest as the file.
    switch (data[0] % 4) {
    case 0:
    case 1: xelt::fuzz::AnyBytes(data + 1, size - 1); break;
    case 2: {
        FuzzedDataProvider in(data + 1, size - 1);
        xelt::fuzz::RandomValues(in);
        break;
    }
    default: {
        FuzzedDataProvider in(data + 1, size - 1);
        xelt::fuzz::ControlLook(in);
        break;
    }
    }
    return 0;
}
