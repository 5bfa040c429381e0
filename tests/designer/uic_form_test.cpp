// The committed form ventas.ui compiled by uic (CMake's AUTOUIC) into this
// program: the generated code builds the chart and sets its look.
#include <gtest/gtest.h>

#include "qt/xeltgraf_widget.h"
#include "tests/designer/form_look.h"
#include "ui_ventas.h"

namespace xelt::test {
namespace {

TEST(FormThroughUic, TheChartHasTheFormsLook) {
    QWidget form;
    Ui::Form ui;
    ui.setupUi(&form);
    xelt::qt::XeltGrafWidget* chart = ui.xeltGraf;  // the generated member is the widget itself
    ExpectTheFormsLook(chart);
    EXPECT_EQ(chart->control().Título(), "Ventas de 2026");
    EXPECT_EQ(chart->control().Gráfico_Barras(), xelt::kFalse);
}

}  // namespace
}  // namespace xelt::test
