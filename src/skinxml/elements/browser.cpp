/*
 * Reads, writes and edits the settings of a <browser> skin element: geometry, two fonts, nine
 * colours, a deck flag, thumb sizes and a channel. The colour rows pair each XML attribute name
 * with its fallback, in the same order as m_colors. Load, save, the attribute list and
 * set_atribute all walk these rows. Save and the attribute list put the options font just before
 * the OptionsFontColor row.
 */
#include "skinxml/elements/browser.h"

#include "skinxml/elements/element_values.h"

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

namespace {

struct BrowserColourRow {
    const char* name;
    // QColor() for background-color is an invalid colour, not black.
    QColor fallback;  // what an absent or empty attribute gives
};

const std::array<BrowserColourRow, browser::ColourCount>& browserColourRows()
{
    // The row order must match the colour indices, since m_colors[i] is read and written under row
    // i.
    static const std::array<BrowserColourRow, browser::ColourCount> rows = {{
        {"main-font-color", QColor(255, 255, 255)},
        {"main-font-color-over", QColor(255, 255, 0)},
        {"main-font-color-selected", QColor(0, 170, 0)},
        {"options-font-color", QColor(255, 255, 0)},
        {"options-font-color-over", QColor(0, 255, 0)},
        {"options-font-color-selected", QColor(0, 170, 255)},
        {"background-color", QColor()},
        {"stripes-color", QColor(23, 23, 23)},
        {"highlight-color", QColor(104, 138, 43)},
    }};
    return rows;
}

// The decimal number of `text`; `fallback` when it is no number.
int browserThumbSize(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

const QString kBrowserMainFont = QStringLiteral("main-font");
const QString kBrowserOptionsFont = QStringLiteral("options-font");

}  // namespace

// The new browser starts with one reference, which belongs to whoever made it.
browser::browser() { add_ref(); }

// Any name other than main-font selects the options font.
QFont& browser::fontNamed(const QString& name) { return name == kBrowserMainFont ? m_main_font : m_options_font; }

void browser::load(const QDomElement& element)
{
    get_control_geometry(element);
    for (const QString& name : {kBrowserMainFont, kBrowserOptionsFont}) {
        QFont& font = fontNamed(name);
        // The font is reset first, so an absent attribute leaves the default font and not the
        // previous one.
        font = QFont();
        element_values::readFont(font, element.attribute(name));
    }
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        const BrowserColourRow& row = browserColourRows()[i];
        const QString text = element.attribute(QLatin1String(row.name));
        // An empty or absent attribute gives the row's fallback; any other text goes to readColor.
        m_colors[i] = text.isEmpty() ? row.fallback : element_values::readColor(text);
    }
    // The flag is only ever set here, never cleared, so an absent or "no" attribute keeps the
    // earlier value.
    if (element_values::isYes(element.attribute(QStringLiteral("deck-browser"))))
        m_deck_browser = true;
    m_channel = read_channel(element);
    // Unreadable thumb sizes fall back to a height of 6 and a width of 14.
    m_thumb_height = browserThumbSize(element.attribute(QStringLiteral("thumb_height")), 6);
    m_thumb_width = browserThumbSize(element.attribute(QStringLiteral("thumb_width")), 14);
}

QDomElement browser::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("browser"));
    put_control_geometry(document, element);
    element.setAttribute(kBrowserMainFont, m_main_font.toString());
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        // The options font is written just before the options font colour rows, keeping the fonts
        // next to their colours.
        if (i == OptionsFontColor)
            element.setAttribute(kBrowserOptionsFont, m_options_font.toString());
        element.setAttribute(QLatin1String(browserColourRows()[i].name), element_values::colorName(m_colors[i]));
    }
    element.setAttribute(QStringLiteral("deck-browser"), element_values::yesNo(m_deck_browser));
    element.setAttribute(QStringLiteral("thumb_height"), m_thumb_height);
    element.setAttribute(QStringLiteral("thumb_width"), m_thumb_width);
    write_channel(element, m_channel);
    return element;
}

QList<ed_control_atribute> browser::get_all_atributes()
{
    atribute_tree tree;
    // pos is a sub-record of size, not a top-level record.
    tree.add({QStringLiteral("size"), size()}).add_sub({QStringLiteral("pos"), position()});
    tree.add({kBrowserMainFont, element_values::fontValue(m_main_font)});
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        if (i == OptionsFontColor)
            tree.add({kBrowserOptionsFont, element_values::fontValue(m_options_font)});
        tree.add({QLatin1String(browserColourRows()[i].name), element_values::colorValue(m_colors[i])});
    }
    tree.add({QStringLiteral("deck-browser"), m_deck_browser});
    // Thumb sizes are offered as text; set_atribute reads them back with toInt.
    tree.add({QStringLiteral("thumb_height"), QString::number(m_thumb_height)});
    tree.add({QStringLiteral("thumb_width"), QString::number(m_thumb_width)});
    tree.add(channel_atribute(m_channel));
    return tree.records();
}

void browser::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("pos")) {
        set_position(value.toPoint());
    } else if (name == QLatin1String("size")) {
        set_size(value.toSize());
    } else if (name == kBrowserMainFont || name == kBrowserOptionsFont) {
        // A value that fontOf cannot turn into a font leaves the current font unchanged.
        if (const std::optional<QFont> font = element_values::fontOf(value))
            fontNamed(name) = *font;
    } else if (name == QLatin1String("deck-browser")) {
        m_deck_browser = value.toBool();
    } else if (name == QLatin1String("chann")) {
        m_channel = value.toInt();
    } else if (name == QLatin1String("thumb_width")) {
        m_thumb_width = value.toInt();
    } else if (name == QLatin1String("thumb_height")) {
        m_thumb_height = value.toInt();
    } else {
        for (std::size_t i = 0; i < m_colors.size(); ++i) {
            // Only the row whose name matches is changed, and only when the value converts to a
            // colour; an unknown name changes nothing.
            const std::optional<QColor> color = element_values::colorOf(value);
            if (name == QLatin1String(browserColourRows()[i].name) && color)
                m_colors[i] = *color;
        }
    }
}

control* browser::copy() const
{
    // The new browser already holds the one reference that the caller of copy() owns.
    auto* made = new browser();
    made->set_size(size());
    made->set_position(position());
    made->m_main_font = m_main_font;
    made->m_options_font = m_options_font;
    made->m_colors = m_colors;
    made->m_thumb_width = m_thumb_width;
    made->m_thumb_height = m_thumb_height;
    made->m_deck_browser = m_deck_browser;
    made->m_channel = m_channel;
    return made;
}

}  // namespace dj::model
