#pragma once
// A container that follows the deck mode the engine reports for its channel
// (AUDIO_deck_mode: 0 track player, 1 sampler, 2 sequencer, 3 external
// source): hidden while its deck plays an external source, unless the
// recording's direct-mode flag is set; shown for every other mode. It starts
// in Qt's default visibility and ignores other reports and channels.
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace dj::view {

class show_hide_panel : public QWidget {
    Q_OBJECT
public:
    show_hide_panel(QWidget* parent, int channel);
    ~show_hide_panel() override;

    int channel() const { return m_channel; }

public slots:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

private:
    int m_channel;
};

}  // namespace dj::view
