// The types the QML module XeltGraficos names besides XeltGraf: the system
// colours' enumeration of the Qt layer (qt/system_colours.h), as
// SystemColour.Ventana, SystemColour.Seleccion, …
#pragma once

#include <QtQml/qqmlregistration.h>

#include "../qt/system_colours.h"

namespace xelt::quick::qml {

namespace SystemColourForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(xelt::qt::SystemColour)
QML_NAMED_ELEMENT(SystemColour)
}  // namespace SystemColourForeign

}  // namespace xelt::quick::qml
