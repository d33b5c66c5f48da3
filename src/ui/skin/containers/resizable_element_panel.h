#pragma once
// The hot-cue row: shows as many of its buttons as its width allows and lets
// the engine move the window of visible buttons along the row.
//
// The form puts the buttons into the row (its own box layout) as children.
// At the first resize the row takes every descendant widget, orders them by
// x (equal positions keep their order), switches its layout off, stands
// them side by side from x = 0, vertically centred, and hides them. From
// then on:
//   - while the window starts at button 0, button i is shown when
//     (i + 1) x its width < the row width;
//   - once the window has been moved on so far that the last button is in
//     view, a resize moves every button by the change of width (the last
//     one stays at the right end) and shows exactly those with x >= 0;
//   - otherwise, counting from the first shown button f, button f + k is
//     shown when (k + 1) x its width < the row width.
// AUDIO_shift_cue_panel on the row's channel moves the window one button
// back (value <= 0; not while button 0 shows) or on (value > 0; not while
// the last button shows), keeping the number of buttons shown. A row without
// children stays unpopulated (it tries again on each resize) and ignores
// shifts.
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace dj::view {

class resizable_element_panel : public QWidget {
    Q_OBJECT
public:
    resizable_element_panel(QWidget* parent, int channel);
    ~resizable_element_panel() override;

    int channel() const { return m_channel; }
    bool populated() const { return m_populated; }
    int visibleCount() const { return m_visible_count; }
    int firstVisible() const { return m_first_visible; }
    // The buttons ordered by x, once populated.
    const QList<QWidget*>& elements() const { return m_elements; }

    void populate_list();
    // Moves the window of visible buttons one place back or on.
    void shift_visible_elements(bool back);

public slots:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFromStart(int width);
    void followRightEnd(int width, int oldWidth);
    void fitFromFirstVisible(int width);
    // Shows or hides element i and keeps the visible count.
    void setShown(int i, bool shown);

    bool m_populated = false;
    int m_channel;
    int m_visible_count = 0;
    int m_first_visible = 0;
    QList<QWidget*> m_elements;
};

}  // namespace dj::view
