#pragma once
// The text line record in skin files, as a text zone's lines and a button's
// caption hold it: the attributes both write and read ("font", "size",
// "weight", "color", "align", "format", "scroll"), the alignment names, and
// the shape-mask rectangle that both kinds carry.
#include "skinxml/ed_control_atribute.h"
#include "ui/elements/types/text_line/text_info.h"

#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace dj::model::text_line_xml {

// Reads into `line`, in this order: the font from "font", its pixel size
// from "size" (when above 0), its weight from "weight" ("bold" in any case),
// the colour from "color", the alignment from "align" (a name compared
// exactly; none leaves it), the format from "format", and scroll from
// "scroll" (on unless "no" in any case).
void read(const QDomElement& element, dj::text_info& line);
// Writes "font", "color", "align", "format" and "scroll".
void write(QDomElement& element, const dj::text_info& line);

// On unless the text is "no" in any case (also when absent).
bool notNo(const QString& text);

// The name of an alignment's row; "center" for a number outside the table.
QString alignName(int align);
// An alignment as an editor offers it; outside the table as "center".
dj::editor::ed_control_atribute alignAtribute(const QString& name, int align);

// The mask rectangle of `element`'s child "mask-rect"; `elliptic` becomes
// true when that child's "elliptic" is "yes" in any case, and stays as it
// is otherwise.
QRect readMaskRect(const QDomElement& element, bool& elliptic);
// The child "mask-rect" with its "elliptic", when the rectangle is valid.
void writeMaskRect(QDomDocument& document, QDomElement& element, const QRect& rect, bool elliptic);

}  // namespace dj::model::text_line_xml
