#pragma once
// A skin panel: a named area whose child widgets the main window shows and
// hides together (panel expressions, "hide_panel"). Built from a descriptor
// of five ";"-separated fields: channel; shown at start (a number, 0 hides;
// not a number keeps it shown); name; group (-1 when not a number); and a
// background colour name, empty for none. A coloured panel fills its area
// with the colour; one without colour paints nothing, so its parent shows
// through. Missing fields read as empty.
#include "app/vocabulary/vocabulary.h"
#include "ui/elements/types/virtual_panel.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace dj::model {
class panel;
}

namespace dj::view {

class panel_view : public Virtual_panel {
    Q_OBJECT
public:
    panel_view(QWidget* parent, const QString& descriptor);
    // Built from a panel of the skin model in group `group`: placed in window
    // coordinates, its picture and mask cut from the skin's texture, named
    // "panel_view " + its name. A panel with a second picture keeps its
    // default visibility.
    panel_view(QWidget* parent, const dj::model::panel* element, QImage* skin, int group);
    ~panel_view() override;

    QString get_id() override { return m_name; }
    int get_group_id() override { return m_group; }
    int channel() const { return m_channel; }
    bool shownAtStart() const { return m_shown; }
    bool hasColour() const { return m_hasColour; }
    QColor colour() const { return m_colour; }
    const QImage& picture() const { return m_picture; }
    const QImage& hiddenPicture() const { return m_hiddenPicture; }
    const QBitmap& maskBitmap() const { return m_mask; }
    const QImage& tintedMask() const { return m_tintedMask; }
    QRect baseGeometry() const { return {m_basePosition, m_baseSize}; }

    void setVisible(bool visible) override;

public slots:
    // Places the panel at its base geometry scaled by the two factors.
    void resize_received(float zoom_x, float zoom_y);
    // Skin settings: rebuilds the deck-coloured mask (none for a panel built
    // from a descriptor).
    void app_settings_changed(dj::SettingsCategory_enum cat);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setColour(const QString& colour);

    QColor m_colour;
    bool m_hasColour = false;
    QSize m_baseSize;
    QPoint m_basePosition;
    QImage m_picture;
    QImage m_hiddenPicture;
    QImage m_tintedMask;
    QBitmap m_mask;
    QString m_name;
    bool m_shown = true;
    int m_group = -1;
    int m_channel = 0;
};

}  // namespace dj::view
