// What a chart placed on a form in Designer does beyond the plain widget:
// sample columns drawn again at every property change, the pointer inert
// while the form is edited (no tooltip, no chart-type menu; both work in
// the form's preview), its properties shown under the control's
// categories, one font property (Font: QWidget's font is the same), and
// the two dynamic properties kept as the widget's own.
#pragma once

class QDesignerFormEditorInterface;
class QWidget;

namespace xelt::qt {
class XeltGrafWidget;
}

namespace xelt::designer {

// The columns a chart shows in Designer, so that its look can be judged.
void AddSampleColumns(xelt::qt::XeltGrafWidget& chart);

// Samples, redrawing and the inert pointer, for a chart made by the plugin.
void PrepareForDesigner(xelt::qt::XeltGrafWidget& chart);

// Título and Gráfico_Barras as Designer takes them from a new widget: the
// dynamic properties a widget has when Designer first meets it are the
// widget's own (listed, saved with stdset="0", never offered for removal),
// their names read as Latin-1. So the chart gets them under the Latin-1
// spelling of its names, kept equal to its values, and loses the UTF-8 ones
// (which would show as a mangled second pair) until Designer sets them.
void KeepDynamicPropertiesForDesigner(xelt::qt::XeltGrafWidget& chart);

// From now on, every chart Designer manages on a form has its properties in
// the groups "Fuente" (Font) and "Apariencia" (all the others).
void GroupPropertiesOnForms(QDesignerFormEditorInterface& core);

}  // namespace xelt::designer
