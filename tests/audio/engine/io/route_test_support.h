#pragma once
// Route lists in a line that a failing test prints:
// "Master stereo alsa:a:0 ch0 | Deck A mono1 alsa:a:1 ch2 in".
#include "audio/engine/io/audio_element.h"

#include <QtCore/QStringList>

#include <string>

namespace orvane::test::audio {

inline std::string joined(const QStringList& lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

inline std::string described(const dj::audio::AudioElementList& list)
{
    QStringList all;
    for (const dj::audio::AudioElement& e : list) {
        const QString line = QStringLiteral("%1 %2 %3 ch%4")
                                 .arg(dj::audio::AudioElementDescriptors.value(e.type))
                                 .arg(e.mono ? QStringLiteral("mono%1").arg(e.mono_type) : QStringLiteral("stereo"))
                                 .arg(e.device->driver())
                                 .arg(e.channel);
        all << (e.isInput() ? line + QStringLiteral(" in") : line);
    }
    return joined(all);
}

} // namespace orvane::test::audio
