#pragma once
// The effects of one effect bank, sent with AUDIO_effects.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace dj {

struct AUDIOEffectParam {
    double uiValue = 0.0;   // control position 0..32766
    double value = 0.0;     // parameter value
    double spare = 0.0;     // left 0
    bool spareFlags[2] = {};

    bool operator==(const AUDIOEffectParam&) const = default;
};

struct AUDIOEffect {
    int number = 0;
    QString name;
    bool active = false;
    AUDIOEffectParam params[6];

    bool operator==(const AUDIOEffect&) const = default;
};

struct AUDIOEffects {
    QVector<AUDIOEffect> effects;
    int current = 0;        // index of the current effect
    QVector<int> order;     // the bank's order list

    bool operator==(const AUDIOEffects&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOEffects)
