// The look the form ventas.ui (saved by Designer) gives its chart, checked on the chart's
// picture: the background colour, a line chart (few pixels of ink against
// the bars' blend), the average line with its label and the title. Only the
// meta-object is used, so the chart may come from the Designer plugin.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace xelt::test {

inline const QColor kFormBackground(255, 255, 224);

// Pixels that differ from the background.
inline int Ink(const QImage& image, int top = 0, int bottom = -1) {
    if (bottom < 0) bottom = image.height();
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != kFormBackground;
    return n;
}

inline int Differences(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

inline bool Call(QWidget* chart, const char* method) {
    bool ok = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(chart, method, Q_RETURN_ARG(bool, ok))) << method;
    return ok;
}

inline bool Add(QWidget* chart, const char* nombre, double valor) {
    bool ok = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(chart, "Introducir", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString, QString::fromUtf8(nombre)), Q_ARG(double, valor)));
    return ok;
}

inline QImage Drawn(QWidget* chart) {
    EXPECT_TRUE(Call(chart, "Dibujar"));
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline void ExpectTheFormsLook(QWidget* chart) {
    ASSERT_NE(chart, nullptr);
    ASSERT_STREQ(chart->metaObject()->className(), "xelt::qt::XeltGrafWidget");
    EXPECT_EQ(chart->size(), QSize(579, 450));
    EXPECT_EQ(chart->property("Título").toString(), QString::fromUtf8("Ventas de 2026"));
    EXPECT_EQ(chart->property("Titulo").toString(), QString::fromUtf8("Ventas de 2026"));
    EXPECT_EQ(chart->property("Gráfico_Barras"), QVariant(false));
    EXPECT_EQ(chart->property("Mostrar_Media"), QVariant(true));
    EXPECT_EQ(chart->property("Color_Fondo").value<QColor>(), kFormBackground);

    // The first drawing, at the first size the form gives: the background.
    const QImage first = chart->grab().toImage();
    EXPECT_EQ(first.pixelColor(1, 1), kFormBackground);
    EXPECT_EQ(Ink(first), 0);

    ASSERT_TRUE(Add(chart, "Enero", 120));
    ASSERT_TRUE(Add(chart, "Febrero", 340.5));
    ASSERT_TRUE(Add(chart, "Marzo", 210));
    const QImage look = Drawn(chart);
    EXPECT_EQ(look.pixelColor(1, 1), kFormBackground);
    EXPECT_GT(Ink(look, 0, 30), 20) << "the title";

    chart->setProperty("Gráfico_Barras", true);
    const QImage bars = Drawn(chart);
    EXPECT_GT(Ink(bars), 3 * Ink(look)) << "the form's chart is a line chart";
    chart->setProperty("Gráfico_Barras", false);

    chart->setProperty("Mostrar_Media", false);
    const QImage plain = Drawn(chart);
    EXPECT_GT(Differences(look, plain), 100) << "the average line and its label";
    chart->setProperty("Mostrar_Media", true);
    EXPECT_EQ(Differences(look, Drawn(chart)), 0);
}

}  // namespace xelt::test
