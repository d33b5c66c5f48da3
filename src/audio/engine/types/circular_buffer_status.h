#pragma once
// Fill state of the live-input recording buffer, sent with AUDIO_record_buffer_status.
#include <QtCore/QMetaType>

namespace dj {

struct AUDIOCircularBufferStatus {
    double level = 0.0;  // bytes written / buffer size

    bool operator==(const AUDIOCircularBufferStatus&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOCircularBufferStatus)
