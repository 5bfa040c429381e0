// Pieces of the SVG's text, appended to a byte buffer: UTF-16 text escaped
// for XML and encoded as UTF-8, numbers in their shortest exact form, and
// colours. The SVG sink builds every element from these without a QString
// per attribute, which would cost more than drawing the element.
#pragma once

#include <string>

#include <QColor>
#include <QStringView>

namespace xelt::tools::svg {

enum class XmlPlace { Content, Attribute };

// Appends `text` as UTF-8, with &, <, >, " as entities. A tab or a line
// feed stays as it is in content and is a character reference in an
// attribute, where a reader would fold it into a space; a carriage return
// is always a reference, since a reader turns a literal one into a line
// feed. What XML 1.0 cannot hold at all (the other control characters
// below U+0020, U+FFFE, U+FFFF) is left out; a lone surrogate becomes
// U+FFFD.
void AppendEscaped(std::string& out, QStringView text, XmlPlace place);

// The shortest digits that read back as the same value.
void AppendNumber(std::string& out, float v);
void AppendNumber(std::string& out, double v);
void AppendNumber(std::string& out, int v);

// #rrggbb, lower case, the colour's red, green and blue.
void AppendColour(std::string& out, const QColor& colour);

}  // namespace xelt::tools::svg
