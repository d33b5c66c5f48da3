/*
 * Lays out the hot-cue row by hand and keeps a run of visible buttons that follows the row's width
 * and the engine's shift requests. At construction the row connects to the live window's
 * audio-property signal. Its first resize calls populate_list, and each resize then picks one of
 * three fitting strategies from m_first_visible and m_visible_count. fitFromStart recounts from
 * zero; the other strategies go through setShown so the count stays in step.
 */
#include "ui/skin/containers/resizable_element_panel.h"

#include "app/base/common_helpers.h"
#include "ui/elements/gui_view.h"
#include "ui/skin/containers/row_geometry.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QLayout>

namespace dj::view {

resizable_element_panel::resizable_element_panel(QWidget* parent, int channel) : QWidget(parent), m_channel(channel)
{
    // Without that ancestor, or when it is not a GUIView, no connection is made and shifts never
    // arrive; resizing still works.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connect(window, &GUIView::send_audio_property_changed, this,
                &resizable_element_panel::received_audio_property_changed);
}

resizable_element_panel::~resizable_element_panel() = default;

void resizable_element_panel::populate_list()
{
    m_elements = descendantsByX(this);
    if (layout())
        layout()->setEnabled(false);
    if (m_elements.isEmpty())
        return;
    // Every button is centred using the first one's height: a 60 px row with 20 px buttons puts
    // each at y = 20.
    const int y0 = height() / 2 - m_elements.first()->height() / 2;
    for (int i = 0; i < m_elements.size(); ++i) {
        QWidget* element = m_elements[i];
        element->setGeometry(i * element->width(), y0, element->width(), element->height());
        element->hide();
    }
    m_populated = true;
}

void resizable_element_panel::setShown(int i, bool shown)
{
    QWidget* element = m_elements[i];
    // This tests isHidden rather than isVisible, so the count stays right while the row itself is
    // hidden. An unchanged state leaves the count alone.
    if (shown == !element->isHidden())
        return;
    element->setVisible(shown);
    m_visible_count += shown ? 1 : -1;
}

void resizable_element_panel::fitFromStart(int width)
{
    // The window starts at button 0: the buttons stand from x = 0 (a row
    // that was anchored at its right end returns to its start here).
    m_visible_count = 0;
    bool anyShown = false;
    for (int i = 0; i < m_elements.size(); ++i) {
        QWidget* element = m_elements[i];
        element->move(i * element->width(), element->y());
        // The comparison is strict: with 40 px buttons a 130 px row shows three (120 < 130), but a
        // 120 px row shows only two.
        const bool fits = element->width() * (i + 1) < width;
        element->setVisible(fits);
        if (fits) {
            ++m_visible_count;
            if (!anyShown)
                m_first_visible = i;
            anyShown = true;
        }
    }
}

void resizable_element_panel::followRightEnd(int width, int oldWidth)
{
    // Growing from 200 to 240 px moves every button 40 px right. On a first resize with no old
    // size the caller passes the same width, so nothing moves.
    moveHorizontally(m_elements, width - oldWidth);
    const int n = int(m_elements.size());
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const bool shown = m_elements[i]->x() >= 0;
        setShown(i, shown);
        if (shown && first < 0)
            first = i;
    }
    // With nothing in view the window stays past the end, so that the next
    // resize still follows the right end.
    m_first_visible = first >= 0 ? first : n;
}

void resizable_element_panel::fitFromFirstVisible(int width)
{
    for (int k = 0; m_first_visible + k < m_elements.size(); ++k) {
        const int i = m_first_visible + k;
        // Positions are left as they are, and buttons before the first shown one stay hidden.
        setShown(i, m_elements[i]->width() * (k + 1) < width);
    }
}

void resizable_element_panel::resizeEvent(QResizeEvent* event)
{
    if (!m_populated)
        populate_list();
    const int n = int(m_elements.size());
    const int width = event->size().width();
    // The window is taken to reach the last button when the first shown index plus the visible
    // count covers all n buttons.
    if (m_first_visible == 0)
        fitFromStart(width);
    else if (m_first_visible + m_visible_count >= n)
        followRightEnd(width, event->oldSize().width() < 0 ? width : event->oldSize().width());
    else
        fitFromFirstVisible(width);
    QWidget::resizeEvent(event);
}

void resizable_element_panel::shift_visible_elements(bool back)
{
    // Nothing to move: no buttons, or none in view.
    if (m_elements.isEmpty() || m_visible_count <= 0)
        return;
    if (back ? !m_elements.first()->isHidden() : !m_elements.last()->isHidden())
        return;
    const int step = back ? -1 : 1;
    // Going back moves every button one width right (x minus width times -1); going on moves them
    // one width left. Visibility is then rebuilt from the new window.
    m_first_visible += step;
    for (QWidget* element : m_elements)
        element->move(element->x() - element->width() * step, element->y());
    for (int i = 0; i < m_elements.size(); ++i)
        m_elements[i]->setVisible(i >= m_first_visible && i < m_first_visible + m_visible_count);
}

void resizable_element_panel::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (property != AUDIO_shift_cue_panel || channel != m_channel)
        return;
    // Zero or negative values mean back; any positive value means on.
    shift_visible_elements(value.toInt() <= 0);
}

}  // namespace dj::view

#include "moc_resizable_element_panel.cpp"
