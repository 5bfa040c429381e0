// When the picture will mislead: the facts of one drawing, read from the
// control after Dibujar (its frame, the columns' stored rectangles), and the
// warnings they call for, each one line in Spanish with its remedy.
//
// The control keeps drawing what its rules say; the tool only says when the
// result cannot show the data: no data at all, more columns than the plot
// has pixels, names shrunk below a readable size, negative values, values
// all below 1, an average line asked for and not drawn, a colour field that
// looks like the decimals of a value split by the comma, and a largest
// value beyond what the value axis can hold.
#pragma once

#include <cstdint>
#include <string>

#include <QSize>
#include <QStringList>

#include "chart/xeltgraf.h"
#include "host/canvas.h"
#include "host/status.h"
#include "tools/io/csv_input.h"

namespace xelt::tools {

struct ChartFacts {
    QSize size;
    std::int32_t columns = 0;
    std::int16_t divisions = 0;
    std::int32_t interval = 0;
    Single plotLeft = 0, plotRight = 0;  // Eje_X, Limite_Derecho
    Single firstSlot = 0;                // X2 - X1 of the first column
    std::int32_t offThePicture = 0;      // slots ending beyond the picture's right edge
    Single tallest = 0;                  // highest bar or point above the axis, pixels
    std::int32_t negatives = 0;
    std::string firstNegativeName;
    Single firstNegative = 0;
    std::string largestName;
    Single largest = 0;
    bool averageAsked = false;
    double average = 0;  // as the control sums: in singles
    // The names at the canvas's own font (MeasureNames); unmeasured when
    // namesMeasured is false.
    bool namesMeasured = false;
    Single fontPoints = 0;
    Single widestName = 0;  // pixels
    // Rows whose colour field looks like the decimals of their value
    // ("Enero,1234,56"), as the reader marked them; the first of them.
    std::int32_t splitDecimals = 0;
    int splitLine = 0;
    std::string splitName;
    Single splitValue = 0;
    std::string splitDigits;
};

// Reads the facts from `control` after Dibujar, whether it succeeded or not;
// what the reader noted of the rows (NoteColumn) is kept.
void ReadFacts(const XeltGraf& control, QSize size, ChartFacts& facts);
ChartFacts ReadFacts(const XeltGraf& control, QSize size);

// What a row says before it reaches the control; called for each.
void NoteColumn(const InputColumn& column, ChartFacts& facts);

// Measures the names of a successful drawing on its canvas, at the font
// the control draws them with; only up to kMeasuredNames columns, past
// which no picture has room for them anyway.
inline constexpr std::int32_t kMeasuredNames = 10000;
Status MeasureNames(const XeltGraf& control, Canvas& canvas, ChartFacts& facts);

// A name drawn smaller than this many points is no longer read.
inline constexpr Single kReadablePoints = 5;

// The warnings of a successful drawing, in a fixed order; empty when the
// picture shows the data.
QStringList ChartWarnings(const ChartFacts& facts);

// For a drawing that failed with `failure`: a message naming the largest
// value and the limit when the overflow came from it; empty otherwise.
QString OverflowMessage(const ChartFacts& facts, const Status& failure);

}  // namespace xelt::tools
