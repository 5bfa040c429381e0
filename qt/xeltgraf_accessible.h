// What screen readers see of XeltGrafWidget, through Qt's accessibility
// (AT-SPI on Linux):
//
//   chart (role Chart), named by its title ("Gráfico" when there is none)
//   and described by its type, its number of columns and, when the chart
//   shows it, the average ("Gráfico de barras, 12 columnas, media
//   1.602,85", with the locale's separators)
//   └ table (role Table), named "Columnas": one row per column, in order,
//     and two table columns, "Nombre" and "Valor"
//       ├ the cells, row by row: the name cell (focusable, the keyboard's
//       │ focus; its value and description are the value as the balloon
//       │ shows it; its rectangle the column's of the last drawing on
//       │ screen) and the value cell; the name cell is the row's header
//       └ the two column headers, after the cells
//
// A screen reader finds a cell's table by its role and speaks the cell's
// position in it with the value.
//
// The tree reads the control's columns as they are; the widget announces
// changes (cells added and removed, a reset of the table after every
// drawing and change of the columns) and the keyboard's moves (a focus
// event on the name cell and the table's active-descendant change).
#pragma once

#include <cstdint>

#include <QString>

#include "export.h"

namespace xelt::qt {

class XeltGrafWidget;

// Installs the factory that gives every XeltGrafWidget its interface; once
// per process, later calls do nothing.
XELT_QT_API void InstallChartAccessibility();

// The widget's columns or picture changed. Both do nothing while no
// assistive technology listens.
XELT_QT_API void NotifyChartChanged(XeltGrafWidget& widget);

// The keyboard moved to column `position` (1-based).
XELT_QT_API void NotifyColumnFocused(XeltGrafWidget& widget, std::int32_t position);

// Deletes the widget's interfaces while its control still exists: what the
// widget's destruction sends afterwards must not reach the columns.
XELT_QT_API void ForgetChartAccessibility(XeltGrafWidget& widget);

// The chart's accessible description, as above.
XELT_QT_API QString ChartDescription(XeltGrafWidget& widget);

}  // namespace xelt::qt
