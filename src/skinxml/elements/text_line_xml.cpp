/*
 * Converts one text line record between its skin attributes and a dj::text_info, maps alignment
 * numbers to and from the row names of UITextAligns, and reads and writes the "mask-rect" child
 * with its "elliptic" flag. Alignment numbers outside the table fall back to row kCenter in both
 * alignName and alignAtribute, so a bad number is never used to index the table.
 */
#include "skinxml/elements/text_line_xml.h"

#include "app/vocabulary/vocabulary.h"
#include "skinxml/control.h"
#include "skinxml/elements/element_values.h"

namespace dj::model::text_line_xml {

namespace {

// Row of UITextAligns used in place of any alignment number outside the table.
constexpr int kCenter = 2;

// The row names in table order, so position i in the list is row i of UITextAligns.
QStringList alignNames()
{
    QStringList names;
    for (const UINamedRow& row : UITextAligns)
        names.append(QString::fromLatin1(row.name));
    return names;
}

bool inTable(int align) { return align >= 0 && align < int(UITextAligns.size()); }

}  // namespace

void read(const QDomElement& element, dj::text_info& line)
{
    element_values::readFont(line.font, element.attribute(QStringLiteral("font")));
    // The size replaces the font's pixel size only when read_int gives more than 0; otherwise the
    // size from "font" stays.
    const int pixels = control::read_int(element.attribute(QStringLiteral("size")));
    if (pixels > 0)
        line.font.setPixelSize(pixels);
    if (element.attribute(QStringLiteral("weight")).compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0)
        line.font.setWeight(QFont::Bold);
    line.color = element_values::readColor(element.attribute(QStringLiteral("color")));
    const QString align = element.attribute(QStringLiteral("align"));
    // Linear search where the first exact match wins; when nothing matches, line.align keeps
    // whatever value it had before.
    for (const UINamedRow& row : UITextAligns) {
        if (align == QLatin1String(row.name)) {
            line.align = row.id;
            break;
        }
    }
    line.text = element.attribute(QStringLiteral("format"));
    line.scroll = notNo(element.attribute(QStringLiteral("scroll")));
}

void write(QDomElement& element, const dj::text_info& line)
{
    element.setAttribute(QStringLiteral("font"), line.font.toString());
    element.setAttribute(QStringLiteral("color"), element_values::colorName(line.color));
    element.setAttribute(QStringLiteral("align"), alignName(line.align));
    element.setAttribute(QStringLiteral("format"), line.text);
    element.setAttribute(QStringLiteral("scroll"), element_values::yesNo(line.scroll));
}

bool notNo(const QString& text) { return text.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0; }

QString alignName(int align)
{
    // Example: an align of -1, or one equal to the table size, gives the name of row kCenter.
    return QString::fromLatin1(UITextAligns[std::size_t(inTable(align) ? align : kCenter)].name);
}

dj::editor::ed_control_atribute alignAtribute(const QString& name, int align)
{
    // Built on the first call and shared by every later call.
    static const QStringList names = alignNames();
    return dj::editor::ed_control_atribute::enumeration(name, inTable(align) ? align : kCenter, names);
}

QRect readMaskRect(const QDomElement& element, bool& elliptic)
{
    const QDomElement child = element.firstChildElement(QStringLiteral("mask-rect"));
    // Only a "yes" changes the flag, and a missing child leaves it untouched as well.
    if (!child.isNull() && element_values::isYes(child.attribute(QStringLiteral("elliptic"))))
        elliptic = true;
    return control::get_rect(element, QStringLiteral("mask-rect"));
}

void writeMaskRect(QDomDocument& document, QDomElement& element, const QRect& rect, bool elliptic)
{
    control::put_rect(document, element, QStringLiteral("mask-rect"), rect);
    QDomElement child = element.firstChildElement(QStringLiteral("mask-rect"));
    // put_rect may add no child, so "elliptic" is written only when a "mask-rect" child now
    // exists.
    if (!child.isNull())
        child.setAttribute(QStringLiteral("elliptic"), element_values::yesNo(elliptic));
}

}  // namespace dj::model::text_line_xml
