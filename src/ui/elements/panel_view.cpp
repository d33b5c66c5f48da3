/*
 * Builds a panel from either a ';' descriptor or a skin-model panel. It paints from a deck-tinted
 * mask, a picture cut from the texture, or a plain colour. The tinted mask is derived from the
 * mask bitmap at the current widget size, so it is rebuilt on every resize and on every skin
 * settings change.
 */
#include "ui/elements/panel_view.h"

#include "app/base/app_settings.h"
#include "skinxml/elements/panel.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/texture_cut.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace dj::view {

namespace {

// Fields are numbered from 1; a missing field returns an empty string, so a short descriptor still
// builds.
QString field(const QStringList& fields, int number)
{
    return fields.value(number - 1);
}

}  // namespace

panel_view::panel_view(QWidget* parent, const QString& descriptor) : Virtual_panel(parent)
{
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    bool ok = false;
    // Example: "7" gives group 7, while "" or "x" gives -1.
    const int group = field(fields, 4).toInt(&ok, 10);
    m_group = ok ? group : -1;
    m_channel = get_channel_id_by_name(field(fields, 1));
    const int shown = field(fields, 2).toInt(&ok, 10);
    // Only a parsed 0 hides the panel: "0" hides it, while "1", "" and "x" keep it shown.
    m_shown = !ok || shown != 0;
    setVisible(m_shown);
    m_name = field(fields, 3);
    setColour(field(fields, 5));
    connect(&global_settings, &app_settings::settings_changed, this, &panel_view::app_settings_changed);
}

panel_view::panel_view(QWidget* parent, const dj::model::panel* element, QImage* skin, int group)
    : Virtual_panel(parent)
{
    m_group = group;
    setColour(element->color());
    m_name = element->id();
    m_channel = element->channel();
    m_shown = element->visible();
    m_basePosition = positionInParent(parent, element->position());
    m_baseSize = boundedSize(element->size());
    setGeometry(QRect(m_basePosition, m_baseSize));
    // A negative coordinate in a picture point means the texture has no such picture.
    auto present = [](QPoint at) { return at.x() >= 0 && at.y() >= 0; };
    const QPoint picture = element->point(model::panel::normal);
    if (present(picture))
        m_picture = cutFromTexture(skin, picture, m_baseSize);
    // With a hidden picture, the visibility is left as it was; without one, the panel takes its
    // model visibility.
    const QPoint hidden = element->point(model::panel::hidden_graphic);
    if (present(hidden))
        m_hiddenPicture = cutFromTexture(skin, hidden, m_baseSize);  // cut, never drawn
    else
        setVisible(m_shown);
    const QPoint mask = element->point(model::panel::mask);
    if (present(mask))
        m_mask = bitmapFromTexture(skin, mask, m_baseSize);
    setObjectName(QStringLiteral("panel_view ") + m_name);
    connect(&global_settings, &app_settings::settings_changed, this, &panel_view::app_settings_changed);
}

panel_view::~panel_view() = default;

// A colour name makes the panel fill its area (and paint all its pixels).
void panel_view::setColour(const QString& colour)
{
    m_hasColour = !colour.isEmpty();
    if (m_hasColour) {
        // The attribute tells Qt the panel paints every pixel itself, so Qt does not clear the
        // background first. A name QColor cannot parse still counts as a colour.
        m_colour = QColor::fromString(colour);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
}

void panel_view::setVisible(bool visible) { Virtual_panel::setVisible(visible); }

void panel_view::resize_received(float zoom_x, float zoom_y)
{
    setGeometry(zoomedGeometry(baseGeometry(), zoom_x, zoom_y));
    // Re-tints the mask for the new widget size, because deckTintedMask works from size().
    app_settings_changed(SETTINGS_skin);
}

void panel_view::app_settings_changed(SettingsCategory_enum cat)
{
    // Only skin changes matter, and a panel without a mask has nothing to tint.
    if (cat != SETTINGS_skin || m_mask.isNull())
        return;
    m_tintedMask = deckTintedMask(m_mask, size(), m_channel);
    // repaint draws at once instead of waiting for the event loop.
    repaint();
}

void panel_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Drawn in layers: the tinted mask first, then the picture over it. The colour fills the area
    // only when neither exists.
    if (!m_tintedMask.isNull())
        painter.drawImage(rect(), m_tintedMask);
    if (!m_picture.isNull())
        painter.drawImage(rect(), m_picture);
    if (m_tintedMask.isNull() && m_picture.isNull() && m_hasColour)
        painter.fillRect(rect(), m_colour);
}

}  // namespace dj::view

#include "moc_panel_view.cpp"
