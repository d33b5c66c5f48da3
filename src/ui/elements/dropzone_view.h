#pragma once
// An invisible skin element that turns a file dragged onto its area into a
// load for one deck, sample slot or sequencer row, and a channel number
// dragged from another element into a sample made from that deck's loop.
// Built from a descriptor "channel;number" (missing fields read as empty).
// It watches the application's events, so drags over any widget whose screen
// position falls inside the visible zone are taken by the zone.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"

#include <QtWidgets/QWidget>

class QDropEvent;

namespace dj::model {
class dropzone;
}

namespace dj::view {

class GUIView;

class dropzone_view : public QWidget {
    Q_OBJECT
public:
    dropzone_view(QWidget* parent, const QString& descriptor);
    // Built from a drop zone of the skin model, placed in window coordinates
    // (the skin's texture is not read); not connected to any window
    // (connectModelView does that).
    dropzone_view(QWidget* parent, const dj::model::dropzone* model, QImage* skin_image);
    ~dropzone_view() override;

    // The connections of the window's views: actions and errors to the
    // window, engine reports from it.
    void connectWindow(GUIView* window);

    int channel() const { return m_channel; }
    int number() const { return m_number; }
    bool deckPlaying() const { return m_deckPlaying; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void do_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);

public slots:
    void resize_received(float zoom_x, float zoom_y);
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void watchDrops();
    void enableDropsBelowParent();
    void refuseWhilePlaying();
    void dropUrl(const QUrl& url);
    void dropText(const QString& text);

    int m_channel = 0;
    int m_number = 0;
    bool m_deckPlaying = false;
    int m_baseX = 0;
    int m_baseY = 0;
    int m_baseWidth = -1;
    int m_baseHeight = -1;
};

}  // namespace dj::view
