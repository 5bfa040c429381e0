// What a chart placed on a form in Designer does beyond the plain widget:
// sample columns drawn again at every property change, the pointer inert
// while the form is edited (no tooltip, no chart-type menu; both work in
// the form's preview), and its properties shown under the control's
// categories.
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

// From now on, every chart Designer manages on a form has its properties in
// the groups "Fuente" (Font) and "Apariencia" (all the others).
void GroupPropertiesOnForms(QDesignerFormEditorInterface& core);

}  // namespace xelt::designer
