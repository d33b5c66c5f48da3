#pragma once
// The loop-length row: twelve loop buttons (1/32 to 64 beats, left to
// right), each in a loop_item_highlight frame, shown as far as the row's
// width allows. One shown flag per frame says which frames count as visible.
//
// The form puts the buttons into the row (its own box layout) as children.
// At the first resize the row wraps each button in a frame two pixels larger
// (the button at 1, 1), switches its layout off, lays the frames out from
// x = 0 at y = 1, hides them and marks frame 0 as shown. Then, on a resize:
//   - while the row starts at frame 0, frame j is shown when
//     (j + 1) x its width < the row width;
//   - when scrolled and the last frame is out of view, the frames from the
//     first shown one on are shown while they end within the row, the first
//     standing at x = 1;
//   - when the last frame is in view, it stays ending one pixel inside the
//     right edge and exactly the frames with x >= 0 are shown.
// AUDIO_loop_beats on the row's channel frames the button of that length
// and unframes the others (a length that is none of them unframes all);
// a frame that turns checked, or a button whose toggled(true) fires, scrolls
// into view: as the last shown frame ending one pixel inside the right edge
// when it lay to the right, as the first at x = 1 when it lay to the left.
// A row that holds other than twelve buttons lays its frames out and fits
// them to its width, but never frames, scrolls or offsets.
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <array>

namespace dj::view {

class loop_item_highlight;

class resizable_loop_panel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLengths = 12;

    resizable_loop_panel(QWidget* parent, int channel);
    ~resizable_loop_panel() override;

    int channel() const { return m_channel; }
    bool populated() const { return m_populated; }
    // The frames ordered by x, once populated.
    const QList<QWidget*>& frames() const { return m_frames; }
    loop_item_highlight* frame(int index) const;

    void populate_list();
    // Moves the shown window by delta frames (twelve frames only).
    void offset_indexes(int delta);
    // Aligns the shown frames: the first at x = 1 (left), or the last
    // ending one pixel inside the right edge (right; only ever moves right).
    void reset_visible_buttons_positions(bool left);
    // Lowest / highest shown index, 0 when none.
    int first_visible_index() const;
    int last_visible_index() const;
    // Shows or hides the frames as their flags say.
    void refresh_visible();
    // Lays every frame out from the left: frame j at x = j x its width, y = 1.
    void reset_all_button_positions();

public slots:
    void child_button_was_checked(bool checked);
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The frames the shown flags cover: those that exist, at most twelve.
    int counted() const;
    bool holdsAllLengths() const { return m_frames.size() == kLengths; }
    bool anyShown() const;
    void fitFromStart(int width);
    // Returns true when the last frame is in view afterwards.
    bool fitFromFirstShown(int width);
    void followRightEnd(int width);

    bool m_populated = false;
    QList<QWidget*> m_frames;
    std::array<bool, kLengths> m_shown{};
    int m_channel;
};

}  // namespace dj::view
