/*
 * Loads, saves, lists and edits a text zone: load reads the geometry, channel, mask point, mask
 * rectangle, the editable and capslock flags and exactly kLinesInFile line records through
 * text_line_xml, and save writes them back. get_all_atributes names each line's fields with the
 * line's 1-based number ("format1", "font1", ...), and set_line_atribute parses those same names
 * back, so the field names in both must stay the same. copy builds a second zone holding the same
 * state.
 */
#include "skinxml/elements/textzone.h"

#include "skinxml/elements/element_values.h"
#include "skinxml/elements/text_line_xml.h"

#include <QtCore/QRegularExpression>

namespace dj::model {

namespace {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

// Example: 3 gives "text3".
QString lineTag(int number) { return QStringLiteral("text") + QString::number(number); }

// The child of line `number`: "text<number>", for the first line else "text".
QDomElement lineElement(const QDomElement& element, int number)
{
    QDomElement child = element.firstChildElement(lineTag(number));
    if (child.isNull() && number == 1)
        child = element.firstChildElement(QStringLiteral("text"));
    return child;
}

}  // namespace

// The new zone starts out holding one reference, taken here.
textzone::textzone() { add_ref(); }

void textzone::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_channel = read_channel(element);
    m_mask = get_point(element, QStringLiteral("mask"));
    m_mask_rect = text_line_xml::readMaskRect(element, m_elliptic);
    m_editable = element_values::isYes(element.attribute(QStringLiteral("editable")));
    m_capslock = element_values::isYes(element.attribute(QStringLiteral("capslock")));

    // Clearing first makes a second load replace the lines rather than add to them; after load
    // there are always kLinesInFile lines.
    m_lines.clear();
    for (int number = 1; number <= kLinesInFile; ++number) {
        dj::text_info line;
        const QDomElement child = lineElement(element, number);
        // A missing child still appends a default text_info, so positions match line numbers: with
        // only "text3" in the file, lines()[2] holds it and the other four are defaults.
        if (!child.isNull()) {
            text_line_xml::read(child, line);
            // Read only when the child exists; an absent "resetcounter" or any value other than
            // "no" turns it on.
            line.reset_counter = text_line_xml::notNo(child.attribute(QStringLiteral("resetcounter")));
        }
        m_lines.append(line);
    }
}

QDomElement textzone::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("textzone"));
    put_control_geometry(document, element);
    write_channel(element, m_channel);
    put_point(document, element, QStringLiteral("mask"), m_mask, true);
    text_line_xml::writeMaskRect(document, element, m_mask_rect, m_elliptic);
    element.setAttribute(QStringLiteral("editable"), element_values::yesNo(m_editable));
    element.setAttribute(QStringLiteral("capslock"), element_values::yesNo(m_capslock));
    for (int i = 0; i < m_lines.size(); ++i) {
        const dj::text_info& line = m_lines[i];
        if (line.text.isEmpty())
            continue;
        QDomElement child = document.createElement(lineTag(i + 1));
        text_line_xml::write(child, line);
        child.setAttribute(QStringLiteral("resetcounter"), element_values::yesNo(line.reset_counter));
        element.appendChild(child);
    }
    return element;
}

QList<ed_control_atribute> textzone::get_all_atributes()
{
    // The record names used here are the names that set_atribute and set_line_atribute accept
    // back.
    atribute_tree tree;
    tree.add({QStringLiteral("size"), size()})
        .add_sub({QStringLiteral("pos"), position()})
        .add_sub({QStringLiteral("mask"), m_mask})
        .add(channel_atribute(m_channel))
        .add({QStringLiteral("mask-rect"), m_mask_rect})
        .add_sub({QStringLiteral("elliptic"), m_elliptic})
        .add({QStringLiteral("editable"), m_editable})
        .add({QStringLiteral("capslock"), m_capslock});
    // One group per line, each name carrying the 1-based line number; the second line gives
    // "format2" up to "resetcounter2". A zone that was never loaded has no lines, so it has no
    // such records.
    for (int i = 0; i < m_lines.size(); ++i) {
        const dj::text_info& line = m_lines[i];
        const QString n = QString::number(i + 1);
        tree.add({QStringLiteral("format") + n, line.text})
            .add_sub({QStringLiteral("font") + n, element_values::fontValue(line.font)})
            .add_sub({QStringLiteral("color") + n, element_values::colorValue(line.color)})
            .add_sub(text_line_xml::alignAtribute(QStringLiteral("align") + n, line.align))
            .add_sub({QStringLiteral("scroll") + n, line.scroll})
            .add_sub({QStringLiteral("resetcounter") + n, line.reset_counter});
    }
    return tree.records();
}

void textzone::set_atribute(const QString& name, const QVariant& value)
{
    // Names are compared exactly. Any name not listed here goes to set_line_atribute, which
    // ignores names it cannot parse.
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("mask"))
        m_mask = value.toPoint();
    else if (name == QLatin1String("mask-rect"))
        m_mask_rect = value.toRect();
    else if (name == QLatin1String("elliptic"))
        m_elliptic = value.toBool();
    else if (name == QLatin1String("editable"))
        m_editable = value.toBool();
    else if (name == QLatin1String("capslock"))
        m_capslock = value.toBool();
    else
        set_line_atribute(name, value);
}

void textzone::set_line_atribute(const QString& name, const QVariant& value)
{
    // A field name and a line number written without leading zeros.
    static const QRegularExpression kLineName(
        QStringLiteral("^(font|color|align|format|scroll|resetcounter)([1-9][0-9]{0,8})$"));
    // Names that fail the pattern, such as "format0", "format01" or "size2", change nothing.
    const QRegularExpressionMatch match = kLineName.match(name);
    if (!match.hasMatch())
        return;
    // The pattern allows at most nine digits with no leading zero, so the number always fits and
    // is at least 1.
    const qsizetype number = match.captured(2).toLongLong();
    // A number above the line count is dropped; for example "format6" on a loaded zone of five
    // lines does nothing. Because the number is at least 1, number - 1 is a valid index.
    if (number > m_lines.size())
        return;
    dj::text_info& line = m_lines[number - 1];
    const QStringView field = match.capturedView(1);
    // Font and colour change only when fontOf or colorOf yield a value, so a value that cannot be
    // converted leaves them as they were.
    if (field == u"font") {
        if (const auto font = element_values::fontOf(value))
            line.font = *font;
    } else if (field == u"color") {
        if (const auto colour = element_values::colorOf(value))
            line.color = *colour;
    } else if (field == u"align") {
        // The number is stored unchecked; alignName and alignAtribute map any number outside the
        // table to the center row.
        line.align = value.toInt();
    } else if (field == u"format") {
        line.text = value.toString();
    } else if (field == u"scroll") {
        line.scroll = value.toBool();
    } else {
        line.reset_counter = value.toBool();
    }
}

control* textzone::copy() const
{
    // The constructor gives the copy its own single reference.
    auto* made = new textzone;
    made->set_size(size());
    made->set_position(position());
    made->m_channel = m_channel;
    made->m_mask = m_mask;
    made->m_mask_rect = m_mask_rect;
    made->m_elliptic = m_elliptic;
    made->m_editable = m_editable;
    made->m_capslock = m_capslock;
    // The whole list is copied, so the copy has the same number of lines as the source.
    made->m_lines = m_lines;
    return made;
}

}  // namespace dj::model
