/*
 * Builds the loop-length row by wrapping each child button in a loop_item_highlight frame, then
 * positions the frames by hand. m_shown holds the intended visibility: the fitting, offsetting and
 * alignment helpers change flags and positions, and refresh_visible then copies the flags onto the
 * widgets. Checked states flow from a button's toggled signal or an AUDIO_loop_beats property,
 * through the frame's send_value_checked, into child_button_was_checked, which scrolls that frame
 * into view. None of this acts until populate_list has created the frames on the first resize.
 */
#include "ui/skin/containers/resizable_loop_panel.h"

#include "app/base/common_helpers.h"
#include "app/vocabulary/vocabulary.h"
#include "ui/elements/gui_view.h"
#include "ui/skin/containers/loop_item_highlight.h"
#include "ui/skin/containers/row_geometry.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLayout>

#include <algorithm>

namespace dj::view {

resizable_loop_panel::resizable_loop_panel(QWidget* parent, int channel) : QWidget(parent), m_channel(channel)
{
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connect(window, &GUIView::send_audio_property_changed, this,
                &resizable_loop_panel::received_audio_property_changed);
}

resizable_loop_panel::~resizable_loop_panel() = default;

loop_item_highlight* resizable_loop_panel::frame(int index) const
{
    // The static cast holds because m_frames only receives frames created in populate_list. An
    // index out of range gives null.
    return index >= 0 && index < m_frames.size() ? static_cast<loop_item_highlight*>(m_frames[index]) : nullptr;
}

int resizable_loop_panel::counted() const { return std::min(int(m_frames.size()), kLengths); }

bool resizable_loop_panel::anyShown() const
{
    return std::any_of(m_shown.begin(), m_shown.begin() + counted(), [](bool s) { return s; });
}

int resizable_loop_panel::first_visible_index() const
{
    // Returns 0 both for frame 0 and for no frame shown, so callers check anyShown first where the
    // difference matters.
    for (int k = 0; k < counted(); ++k) {
        if (m_shown[size_t(k)])
            return k;
    }
    return 0;
}

int resizable_loop_panel::last_visible_index() const
{
    for (int k = counted() - 1; k >= 0; --k) {
        if (m_shown[size_t(k)])
            return k;
    }
    return 0;
}

void resizable_loop_panel::refresh_visible()
{
    for (int k = 0; k < counted(); ++k)
        m_frames[k]->setVisible(m_shown[size_t(k)]);
}

void resizable_loop_panel::reset_all_button_positions()
{
    for (int j = 0; j < m_frames.size(); ++j) {
        QWidget* frame = m_frames[j];
        frame->setGeometry(j * frame->width(), 1, frame->width(), frame->height());
    }
}

void resizable_loop_panel::populate_list()
{
    const QList<QWidget*> buttons = descendantsByX(this);
    // A frame adds one pixel on each side, so a 30x20 button gets a 32x22 frame. The first
    // button's size serves for every frame.
    const QSize frameSize = buttons.isEmpty() ? QSize() : buttons.first()->size() + QSize(2, 2);
    for (QWidget* button : buttons) {
        auto* frame = new loop_item_highlight(this);
        frame->resize(frameSize);
        frame->setFixedSize(frameSize);
        // Qt hides a widget when it is reparented, so a button that was visible is shown again
        // inside its frame.
        const bool wasHidden = button->isHidden();
        button->setParent(frame);
        button->setGeometry(1, 1, button->width(), button->height());
        if (!wasHidden)
            button->show();
        m_frames.append(frame);
        if (auto* pushButton = qobject_cast<QAbstractButton*>(button))
            connect(pushButton, &QAbstractButton::toggled, frame, &loop_item_highlight::child_checked);
        connect(frame, &loop_item_highlight::send_value_checked, this, &resizable_loop_panel::child_button_was_checked);
    }
    // The box layout is switched off so the geometry set by hand is not overridden on the next
    // layout pass.
    if (layout())
        layout()->setEnabled(false);
    reset_all_button_positions();
    for (QWidget* frame : m_frames)
        frame->hide();
    m_shown.fill(false);
    // With no buttons the row stays unpopulated and tries again on the next resize.
    if (m_frames.isEmpty())
        return;
    m_shown[0] = true;
    m_populated = true;
}

void resizable_loop_panel::offset_indexes(int delta)
{
    if (!holdsAllLengths())
        return;
    const int first = first_visible_index();
    const int last = last_visible_index();
    for (int k = 0; k < kLengths; ++k)
        m_shown[size_t(k)] = first + delta <= k && k <= last + delta;
    refresh_visible();
}

void resizable_loop_panel::reset_visible_buttons_positions(bool left)
{
    if (counted() == 0)
        return;
    if (left) {
        const int x = m_frames[first_visible_index()]->x();
        // A first shown frame at x = -63 moves every frame 64 px right.
        moveHorizontally(m_frames, 1 - x);
        return;
    }
    const QWidget* last = m_frames[last_visible_index()];
    const int end = last->x() + last->width();
    // This only moves right: a row whose last shown frame already reaches or passes the edge is
    // left as it is.
    if (end < width() - 1)
        moveHorizontally(m_frames, (width() - 1) - end);
}

void resizable_loop_panel::fitFromStart(int width)
{
    // The row starts at frame 0: the frames stand from x = 0 (a row that
    // was anchored at its right end returns to its start here).
    reset_all_button_positions();
    for (int j = 0; j < counted(); ++j)
        m_shown[size_t(j)] = (j + 1) * m_frames[j]->width() < width;
}

bool resizable_loop_panel::fitFromFirstShown(int width)
{
    const int last = counted() - 1;
    if (!m_shown[size_t(last)]) {
        const int first = first_visible_index();
        const int xFirst = m_frames[first]->x();
        for (int j = first; j <= last; ++j)
            m_shown[size_t(j)] = xFirst + (j - first + 1) * m_frames[j]->width() <= width;
        reset_visible_buttons_positions(true);
    }
    return m_shown[size_t(last)];
}

void resizable_loop_panel::followRightEnd(int width)
{
    // With nothing scrolled, the shown frames are only aligned to the right edge.
    if (!anyShown() || first_visible_index() == 0) {
        reset_visible_buttons_positions(false);
        return;
    }
    // The last frame stays ending one pixel inside the right edge.
    const QWidget* last = m_frames[last_visible_index()];
    // A last frame ending at x = 91 in a 100 px row moves every frame 8 px right.
    moveHorizontally(m_frames, (width - 1) - (last->x() + last->width()));
    for (int j = 0; j < counted(); ++j)
        m_shown[size_t(j)] = m_frames[j]->x() >= 0;
    reset_visible_buttons_positions(false);
}

void resizable_loop_panel::resizeEvent(QResizeEvent* event)
{
    if (!m_populated)
        populate_list();
    if (counted() > 0) {
        const int width = event->size().width();
        // Qt gives the first resize an invalid old size with width -1. This restarts the layout at
        // frame 0, so the fit begins from the left.
        if (event->oldSize().width() < 0) {
            reset_all_button_positions();
            m_shown[0] = true;
        }
        if (!anyShown() || first_visible_index() == 0)
            fitFromStart(width);
        else if (fitFromFirstShown(width))
            followRightEnd(width);
        refresh_visible();
    }
    QWidget::resizeEvent(event);
}

void resizable_loop_panel::child_button_was_checked(bool checked)
{
    if (!checked || !holdsAllLengths())
        return;
    // The sender is the frame that relayed the signal. An unknown sender or an already shown frame
    // changes nothing.
    const int i = int(m_frames.indexOf(qobject_cast<QWidget*>(sender())));
    if (i < 0 || m_shown[size_t(i)])
        return;
    const int first = first_visible_index();
    const int last = last_visible_index();
    const int frameWidth = m_frames[i]->width();
    if (i > last) {
        // With frames 0..3 shown and frame 6 checked, every frame moves three widths left and the
        // window becomes 3..6.
        moveHorizontally(m_frames, -frameWidth * (i - last));
        offset_indexes(i - last);
        reset_visible_buttons_positions(false);
    } else if (i < first) {
        // With frames 5..8 shown and frame 2 checked, every frame moves three widths right and the
        // window becomes 2..5.
        moveHorizontally(m_frames, frameWidth * (first - i));
        offset_indexes(i - first);
        reset_visible_buttons_positions(true);
    }
}

void resizable_loop_panel::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (property != AUDIO_loop_beats || channel != m_channel || !holdsAllLengths())
        return;
    const double beats = value.toDouble();
    // Lengths are compared exactly as doubles. Each setChecked emits send_value_checked, so the
    // matching frame also scrolls into view.
    for (int i = 0; i < kLengths; ++i)
        frame(i)->setChecked(beats == loop_value_vector[size_t(i)]);
}

}  // namespace dj::view

#include "moc_resizable_loop_panel.cpp"
