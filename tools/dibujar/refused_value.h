// After the control refused a value of the look: which one it was, named as
// the user gave it (the option and its value, or the property file and the
// property), by asking the canvas's own rules about each value in turn.
#pragma once

#include <QString>

#include "qt/property_file.h"
#include "tools/dibujar/drawing.h"

namespace xelt::tools {

// The first value of the look that the canvas refuses: the command line's
// first, then the property file's (`file` may be null) for the keys the
// command line leaves to it. Empty when every value is accepted.
QString RefusedValue(const Drawing& drawing, const qt::PropertyFile* file);

}  // namespace xelt::tools
