// The text zone built from a text zone of the skin model: rendered off
// screen, its templates unescaped, its inline field chosen by the record.
#include "skinxml/elements/textzone.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/textzone_view.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace dj::view {

namespace {

// The BPM field's alignment from a line's align: left and right keep their
// side, anything else centres; all are centred vertically.
Qt::Alignment bpmFieldAlignment(const QList<text_info>& lines)
{
    const int align = lines.isEmpty() ? 2 : lines.first().align;
    switch (align) {
    case 0: return Qt::AlignLeft | Qt::AlignVCenter;
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignCenter;
    }
}

}  // namespace

QString textzone_view::unescapedTemplate(QString text)
{
    text.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    text.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    text.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    text.replace(QLatin1String("\\\\"), QStringLiteral("\\"));
    text.replace(QLatin1String("%%"), QStringLiteral("%"));
    return text;
}

textzone_view::textzone_view(QWidget* parent, const dj::model::textzone* element, QImage* skin) : QWidget(parent)
{
    Q_UNUSED(skin);
    m_offscreen = true;
    m_showBriefly = false;
    m_shown = true;
    initShowTextTimer();
    m_designPosition = positionInParent(parent, element->position());
    m_designSize = boundedSize(element->size());
    setGeometry(QRect(m_designPosition, m_designSize));

    QList<text_info> lines = element->lines();
    bool sample = false;
    for (text_info& line : lines) {
        line.text = unescapedTemplate(line.text);
        sample = sample || line.text.contains(QLatin1String("%sample"));
    }
    m_channel = std::max(1, element->channel());
    setObjectName(QStringLiteral("textzone_view"));
    m_bpmEdit = element->editable();
    m_capitals = element->capslock() || (!lines.isEmpty() && lines.first().capitals);
    m_nameEdit = sample;
    setLines(lines);

    startClocksAndTimers();
    fitFont();
    if (m_bpmEdit) {
        buildBpmField();
        m_lineEdit->setAlignment(bpmFieldAlignment(lines));
    } else if (m_nameEdit) {
        buildNameField();
    }
    init_tooltip();
    makeImage();
    initRecordingTimer();
    initAlert();
}

}  // namespace dj::view
