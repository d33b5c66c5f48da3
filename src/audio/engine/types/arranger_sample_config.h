#pragma once
// The pattern of one sequencer row, sent with AUDIO_arranger_sample_config.
#include <QtCore/QMetaType>

namespace dj {

struct AUDIOArrangerSampleConfig {
    unsigned char steps[16] = {};  // step i + 1 plays when steps[i] is 1

    bool operator==(const AUDIOArrangerSampleConfig&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOArrangerSampleConfig)
