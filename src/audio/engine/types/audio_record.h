#pragma once
// Master recording state sent with AUDIO_record.
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct AudioRecord {
    QString path;
    int recording = 0;  // 1 while the recorder thread runs

    bool operator==(const AudioRecord&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioRecord)
