/*
 * Registers every audio payload type with Qt's meta-type system, under the names that queued
 * signal connections look up, so the values can be copied between threads. The error types and the
 * vocabulary types come first, through their own helpers.
 */
#include "audio/engine/types/audio_meta_types.h"

#include "app/vocabulary/control_value.h"

namespace dj {

void registerAudioMetaTypes()
{
    registerErrorMetaTypes();
    registerVocabularyMetaTypes();
    // The enum is registered unqualified as "AUDIOEnum", while the structs carry the dj:: prefix;
    // a signal signature must spell the type the same way for a queued connection to find it.
    qRegisterMetaType<AUDIOEnum>("AUDIOEnum");
    qRegisterMetaType<AudioProp>("dj::AudioProp");
    qRegisterMetaType<AudioSongPos>("dj::AudioSongPos");
    qRegisterMetaType<VisualsSource>("dj::VisualsSource");
    qRegisterMetaType<AudioRecord>("dj::AudioRecord");
    qRegisterMetaType<AudioPeak>("dj::AudioPeak");
    qRegisterMetaType<AUDIOLength>("dj::AUDIOLength");
    qRegisterMetaType<AudioCue>("dj::AudioCue");
    qRegisterMetaType<AUDIOLoop>("dj::AUDIOLoop");
    qRegisterMetaType<AUDIOKeyResults>("dj::AUDIOKeyResults");
    qRegisterMetaType<AUDIOBPMResults>("dj::AUDIOBPMResults");
    qRegisterMetaType<AUDIOSamples>("dj::AUDIOSamples");
    qRegisterMetaType<AUDIOEffects>("dj::AUDIOEffects");
    qRegisterMetaType<AudioMediaInfo>("dj::AudioMediaInfo");
    qRegisterMetaType<AudioAnalyzeData>("dj::AudioAnalyzeData");
    qRegisterMetaType<AudioEncodeData>("dj::AudioEncodeData");
    qRegisterMetaType<AUDIOEffectLimitInfo>("dj::AUDIOEffectLimitInfo");
    qRegisterMetaType<AUDIOEffectBankActivationStatus>("dj::AUDIOEffectBankActivationStatus");
    qRegisterMetaType<AUDIOArrangerSampleConfig>("dj::AUDIOArrangerSampleConfig");
    qRegisterMetaType<AUDIOCircularBufferStatus>("dj::AUDIOCircularBufferStatus");
    qRegisterMetaType<Panel_info>("dj::Panel_info");
    qRegisterMetaType<AUDIOTrackInfo>("dj::AUDIOTrackInfo");
}

} // namespace dj
