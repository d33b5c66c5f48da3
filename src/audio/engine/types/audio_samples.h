#pragma once
// The sample slots of a deck, sent with AUDIO_samples.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

namespace dj {

struct AUDIOSample {
    int slot = 0;
    QString name;
    QString path;
    double length = 0.0;    // seconds
    double volumeUi = 0.0;  // control position 0..32766
    double volume = 0.0;    // 0..100
    qint64 spare = 0;       // written as 0
    qint16 spareShort = 0;  // written as 0
    bool loop = false;
    bool playing = false;
    bool recording = false;

    bool operator==(const AUDIOSample&) const = default;
};

struct AUDIOSamples {
    QVector<AUDIOSample> samples;
    int selected = 0;  // selected slot number

    bool operator==(const AUDIOSamples&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOSamples)
