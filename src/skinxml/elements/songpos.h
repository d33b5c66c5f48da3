#pragma once
// The element "songpos": the overview of the track loaded on a channel,
// drawn as a waveform, a circle or a coloured waveform (a row of
// dj::UISongposTypes), with the texture points of its pictures: the song
// not played and played, the deck mask, the cue markers and the position
// indicator.
#include "skinxml/control.h"

#include <array>

namespace dj::model {

class songpos : public control {
public:
    // Base defaults, no pictures, cue size 15 x 15, type "waveform", one
    // reference held by the caller.
    songpos();

    // A type name outside the table keeps the type; the older "cues" child
    // is read only when "cue-size" is missing.
    void load(const QDomElement& element) override;
    // A type outside the table is written as "waveform".
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    // The pictures, in the order of the file.
    enum Picture {
        SongNotPlayedMin,
        SongNotPlayedMax,
        SongPlayedMin,
        SongPlayedMax,
        DeckMask,
        CueNormal,
        CueHover,
        CuePushed,
        CueMask,
        PosIndicator,
        PictureCount
    };

    int channel() const { return m_channel; }
    int type() const { return m_type; }
    QPoint picture(Picture which) const { return m_pictures[std::size_t(which)]; }
    QSize cue_size() const { return m_cue_size; }
    QSize pos_indicator_size() const { return m_pos_indicator_size; }

private:
    int validType() const;

    int m_channel = 0;
    std::array<QPoint, PictureCount> m_pictures;
    QSize m_cue_size{15, 15};
    QSize m_pos_indicator_size{-1, -1};
    int m_type = 0;
};

}  // namespace dj::model
