#pragma once
// Length and waveform arrays of a loaded track or sample, sent with AUDIO_length.
// The arrays are shared with the peak scanner that fills them.
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

#include <cstddef>

namespace dj {

// A zeroed array of `count` elements that frees itself with delete[].
template <typename T>
QSharedPointer<T> makeSharedArray(std::size_t count)
{
    return QSharedPointer<T>(new T[count](), [](T* p) { delete[] p; });
}

struct AUDIOLength {
    double length = 0.0;                // seconds
    QSharedPointer<float> peaks;        // left and right peak per point
    QSharedPointer<float> averages;     // one per point
    QSharedPointer<unsigned int> colours;  // 0xAARRGGBB, one per point
    int count = 0;                      // points
    bool reanalysed = false;
    QString path;

    bool operator==(const AUDIOLength&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOLength)
