#pragma once
// Length and waveform arrays of a loaded track or sample, sent with AUDIO_length.
// The arrays are shared with the peak scanner that fills them.
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace dj {

// A zeroed array of `count` elements. Taken from calloc, which hands out
// large blocks as fresh pages without clearing them: a waveform's pages
// become resident only where its scan writes.
template <typename T>
QSharedPointer<T> makeSharedArray(std::size_t count)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "plain values only");
    T* data = static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T)));
    if (!data)
        throw std::bad_alloc();
    return QSharedPointer<T>(data, [](T* p) { std::free(p); });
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
