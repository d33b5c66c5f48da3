#pragma once
// The mixer options: crossfader curves, EQ type and automatic gain.
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPointF>

namespace dj {

struct cfg_mixer {
    int crossfader_type = 0;      // "crossfader_type": 0 Mix, 1 Scratch, 2 Custom, 3 Hamster
    QList<QPointF> curve_a;       // "crossfader_deck_a", points (position 0..100, attenuation %)
    QList<QPointF> curve_b;       // "crossfader_deck_b"
    int eq_type = 0;              // "eq_type"
    bool autogain = false;        // "autogain"
    int gain_lower_limit = 0;     // "gain_lower_limit", dB
    int gain_upper_limit = 0;     // "gain_upper_limit", dB

    bool operator==(const cfg_mixer&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_mixer)
